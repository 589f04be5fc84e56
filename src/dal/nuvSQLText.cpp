#include "dal/nuvSQLText.h"

#include "dal/nuvDALConnection.h"
#include "dal/nuvDALMessages.h"
#include "foundation/nuvString.h"

#include <algorithm>
#include <cctype>

namespace nuvdal
{

namespace
{

bool IsNameStart(char AChar)
{
    return (AChar >= 'A' && AChar <= 'Z') || (AChar >= 'a' && AChar <= 'z') || AChar == '_';
}

bool IsNameChar(char AChar, const TSQLDialect& ADialect)
{
    return IsNameStart(AChar) || (AChar >= '0' && AChar <= '9') ||
           ADialect.ExtraNameChars.find(AChar) != std::string_view::npos;
}

bool IsBlank(char AChar)
{
    return std::isspace(static_cast<unsigned char>(AChar)) != 0;
}

// A statement that is cut off is refused before it reaches the server: otherwise the rest of a script, or
// a parameter after the cut, would silently become part of the text.
[[noreturn]] void RaiseUnterminated(const char* AMessage, std::string_view ASQL, std::size_t APos)
{
    const auto Line = 1 + std::count(ASQL.begin(), ASQL.begin() + static_cast<std::ptrdiff_t>(APos), '\n');
    throw EnuvDALDatabaseError(nuvFormat(AMessage, {std::to_string(Line)}), "42000", 0);
}

// The quoted part from APos up to its closing AClose; a doubled AClose inside stands for itself.
TSQLPart QuotedPart(std::string_view ASQL, std::size_t APos, char AClose, TSQLPartKind AKind)
{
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
    const std::string_view Pair = ASQL.substr(APos, 2);
    return Pair == "--" || Pair == "/*";
}

TSQLPart CommentPart(std::string_view ASQL, std::size_t APos)
{
    if (ASQL[APos + 1] == '-')
    {
        const std::size_t End = ASQL.find('\n', APos);
        return {TSQLPartKind::Comment, (End == std::string_view::npos ? ASQL.size() : End) - APos};
    }
    const std::size_t End = ASQL.find("*/", APos + 2);
    if (End == std::string_view::npos)
        RaiseUnterminated(SUnterminatedComment, ASQL, APos);
    return {TSQLPartKind::Comment, End + 2 - APos};
}

// The length of the parameter name after the colon at APos; 0 when no parameter starts there.
std::size_t ParamNameLength(std::string_view ASQL, std::size_t APos, const TSQLDialect& ADialect)
{
    if (ASQL[APos] != ':' || APos + 1 >= ASQL.size() || !IsNameStart(ASQL[APos + 1]))
        return 0;
    if (APos > 0 && (ASQL[APos - 1] == ':' || IsNameChar(ASQL[APos - 1], ADialect)))
        return 0;
    std::size_t End = APos + 2;
    while (End < ASQL.size() && IsNameChar(ASQL[End], ADialect))
        ++End;
    return End - APos - 1;
}

} // namespace

TSQLPart SQLPartAt(std::string_view ASQL, std::size_t APos, const TSQLDialect& ADialect)
{
    const char C = ASQL[APos];
    if (C == '\'')
        return QuotedPart(ASQL, APos, C, TSQLPartKind::QuotedText);
    if (ADialect.NameQuotes.find(C) != std::string_view::npos)
        return QuotedPart(ASQL, APos, C, TSQLPartKind::QuotedName);
    if (C == '[' && ADialect.BracketNames)
        return QuotedPart(ASQL, APos, ']', TSQLPartKind::QuotedName);
    if (IsCommentStart(ASQL, APos))
        return CommentPart(ASQL, APos);
    return {TSQLPartKind::Statement, 1};
}

std::size_t SkipBlanksAndComments(std::string_view ASQL, std::size_t APos)
{
    while (APos < ASQL.size())
    {
        if (IsBlank(ASQL[APos]))
            ++APos;
        else if (IsCommentStart(ASQL, APos))
            APos += CommentPart(ASQL, APos).Length;
        else
            break;
    }
    return APos;
}

TSQLParamText TranslateNamedParams(std::string_view ASQL, const TSQLDialect& ADialect)
{
    TSQLParamText Result;
    Result.SQL.reserve(ASQL.size());
    std::size_t I = 0;
    while (I < ASQL.size())
    {
        if (const std::size_t NameLength = ParamNameLength(ASQL, I, ADialect))
        {
            Result.Names.emplace_back(ASQL.substr(I + 1, NameLength));
            Result.SQL += '?';
            I += 1 + NameLength;
            continue;
        }
        const TSQLPart Part = SQLPartAt(ASQL, I, ADialect);
        Result.SQL.append(ASQL.substr(I, Part.Length));
        I += Part.Length;
    }
    return Result;
}

} // namespace nuvdal
