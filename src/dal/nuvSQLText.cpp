/*
 * Scans SQL text one part at a time: SQLPartAt decides whether a quoted text, a quoted name, a
 * comment or a single statement character starts at a position, and returns its length.
 * SkipBlanksAndComments and TranslateNamedParams both move through the text by these lengths, so
 * quoted and commented parts are passed over whole and their insides are never looked at again. An
 * unclosed quote or block comment raises with the line where it began.
 */
#include "dal/nuvSQLText.h"

#include "dal/nuvDALConnection.h"
#include "dal/nuvDALMessages.h"
#include "foundation/nuvString.h"

#include <algorithm>
#include <cctype>

namespace nuv
{

namespace nuvdal
{

namespace
{

bool IsNameStart(char AChar)
{
    // Only ASCII letters and "_" count, so bytes of UTF-8 letters never start a parameter name.
    return (AChar >= 'A' && AChar <= 'Z') || (AChar >= 'a' && AChar <= 'z') || AChar == '_';
}

bool IsNameChar(char AChar, const TSQLDialect& ADialect)
{
    return IsNameStart(AChar) || (AChar >= '0' && AChar <= '9') ||
           ADialect.ExtraNameChars.find(AChar) != std::string_view::npos;
}

bool IsBlank(char AChar)
{
    // The cast keeps bytes above 127 from reaching std::isspace as negative values.
    return std::isspace(static_cast<unsigned char>(AChar)) != 0;
}

// A statement that is cut off is refused before it reaches the server: otherwise the rest of a script, or
// a parameter after the cut, would silently become part of the text.
[[noreturn]] void RaiseUnterminated(const char* AMessage, std::string_view ASQL, std::size_t APos)
{
    // The line is one plus the line breaks before APos: for "a\n'b" with APos 2 it is 2.
    const auto LLine = 1 + std::count(ASQL.begin(), ASQL.begin() + static_cast<std::ptrdiff_t>(APos), '\n');
    throw EnuvDALDatabaseError(nuvFormat(AMessage, {std::to_string(LLine)}), "42000", 0);
}

// The quoted part from APos up to its closing AClose; a doubled AClose inside stands for itself.
TSQLPart QuotedPart(std::string_view ASQL, std::size_t APos, char AClose, TSQLPartKind AKind)
{
    // The search starts after the opening character; for 'it''s' at position 0 the doubled quote
    // at 3 and 4 is skipped and the close at 6 gives length 7.
    for (std::size_t I = APos + 1; I < ASQL.size(); ++I)
    {
        if (ASQL[I] != AClose)
            continue;
        if (I + 1 < ASQL.size() && ASQL[I + 1] == AClose)
            ++I;
        else
            return {AKind, I + 1 - APos};
    }
    RaiseUnterminated(AKind == TSQLPartKind::QuotedText ? SUnterminatedText : SUnterminatedName, ASQL, APos);
}

bool IsCommentStart(std::string_view ASQL, std::size_t APos)
{
    const std::string_view LPair = ASQL.substr(APos, 2);
    return LPair == "--" || LPair == "/*";
}

TSQLPart CommentPart(std::string_view ASQL, std::size_t APos, const TSQLDialect& ADialect)
{
    if (ASQL[APos + 1] == '-')
    {
        // The line break is not part of the comment and stays in the statement text; a "--"
        // comment at the end of the text runs to its end and never raises.
        const std::size_t LEnd = ASQL.find('\n', APos);
        return {TSQLPartKind::Comment, (LEnd == std::string_view::npos ? ASQL.size() : LEnd) - APos};
    }
    int LDepth = 1;
    for (std::size_t I = APos + 2; I + 1 < ASQL.size(); ++I)
    {
        if (ASQL[I] == '*' && ASQL[I + 1] == '/')
        {
            ++I;
            if (--LDepth == 0)
                return {TSQLPartKind::Comment, I + 1 - APos};
        }
        else if (ADialect.NestedComments && ASQL[I] == '/' && ASQL[I + 1] == '*')
        {
            ++I;
            ++LDepth;
        }
    }
    RaiseUnterminated(SUnterminatedComment, ASQL, APos);
}

// The length of the parameter name after the colon at APos; 0 when no parameter starts there.
std::size_t ParamNameLength(std::string_view ASQL, std::size_t APos, const TSQLDialect& ADialect)
{
    // At the second colon of "a::int" or after the "L" of "LBL:x" no parameter starts.
    if (ASQL[APos] != ':' || APos + 1 >= ASQL.size() || !IsNameStart(ASQL[APos + 1]))
        return 0;
    if (APos > 0 && (ASQL[APos - 1] == ':' || IsNameChar(ASQL[APos - 1], ADialect)))
        return 0;
    // The first name character is already checked; for ":Id2 " at position 0 the scan stops at 4
    // and the length is 3.
    std::size_t LEnd = APos + 2;
    while (LEnd < ASQL.size() && IsNameChar(ASQL[LEnd], ADialect))
        ++LEnd;
    return LEnd - APos - 1;
}

} // namespace

TSQLPart SQLPartAt(std::string_view ASQL, std::size_t APos, const TSQLDialect& ADialect)
{
    const char LChar = ASQL[APos];
    if (LChar == '\'')
        return QuotedPart(ASQL, APos, LChar, TSQLPartKind::QuotedText);
    if (ADialect.NameQuotes.find(LChar) != std::string_view::npos)
        return QuotedPart(ASQL, APos, LChar, TSQLPartKind::QuotedName);
    // For Firebird "[" stays a statement character, since its brackets are array subscripts.
    if (LChar == '[' && ADialect.BracketNames)
        return QuotedPart(ASQL, APos, ']', TSQLPartKind::QuotedName);
    if (IsCommentStart(ASQL, APos))
        return CommentPart(ASQL, APos, ADialect);
    // A single character, so that every position in the statement is checked for a parameter
    // again.
    return {TSQLPartKind::Statement, 1};
}

std::size_t SkipBlanksAndComments(std::string_view ASQL, std::size_t APos, const TSQLDialect& ADialect)
{
    while (APos < ASQL.size())
    {
        if (IsBlank(ASQL[APos]))
            ++APos;
        else if (IsCommentStart(ASQL, APos))
            APos += CommentPart(ASQL, APos, ADialect).Length;
        else
            break;
    }
    return APos;
}

TSQLParamText TranslateNamedParams(std::string_view ASQL, const TSQLDialect& ADialect)
{
    TSQLParamText LResult;
    // The result is never longer than the input: each ":Name" of at least two characters becomes
    // one "?".
    LResult.SQL.reserve(ASQL.size());
    std::size_t I = 0;
    while (I < ASQL.size())
    {
        // The parameter check comes first; colons inside quoted parts are never reached, because
        // SQLPartAt hands those over whole. Example: "x=:A or y=':B' or z=:A" gives "x=? or y=':B'
        // or z=?" with the names A, A.
        if (const std::size_t LNameLength = ParamNameLength(ASQL, I, ADialect))
        {
            LResult.Names.emplace_back(ASQL.substr(I + 1, LNameLength));
            LResult.SQL += '?';
            I += 1 + LNameLength;
            continue;
        }
        const TSQLPart LPart = SQLPartAt(ASQL, I, ADialect);
        LResult.SQL.append(ASQL.substr(I, LPart.Length));
        I += LPart.Length;
    }
    return LResult;
}

} // namespace nuvdal

} // namespace nuv
