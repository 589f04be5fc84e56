#include "dal/firebird/nuvFbScript.h"

#include "dal/firebird/nuvFbDatabase.h"
#include "dal/nuvDALConnection.h"
#include "dal/nuvSQLText.h"
#include "foundation/nuvString.h"

#include <cctype>
#include <cstdlib>

namespace nuv
{

namespace nuvfb
{

namespace
{

// The length of AText's beginning that spells AWords: letters compared ignoring ASCII case, a blank in AWords
// standing for one or more white-space characters. npos when AText does not begin so.
std::size_t WordsPrefixLength(std::string_view AText, std::string_view AWords)
{
    std::size_t LPos = 0;
    for (const char LWord : AWords)
    {
        if (LWord == ' ')
        {
            if (LPos >= AText.size() || !std::isspace(static_cast<unsigned char>(AText[LPos])))
                return std::string_view::npos;
            while (LPos < AText.size() && std::isspace(static_cast<unsigned char>(AText[LPos])))
                ++LPos;
            continue;
        }
        if (LPos >= AText.size() || UpperCase(AText[LPos]) != LWord)
            return std::string_view::npos;
        ++LPos;
    }
    return LPos;
}

bool StartsWithWordsCI(std::string_view AText, std::string_view AWords)
{
    return WordsPrefixLength(AText, AWords) != std::string_view::npos;
}

bool SameWords(std::string_view AText, std::string_view AWords)
{
    return StartsWithWordsCI(AText, AWords) && Trim(AText).size() >= AWords.size() && [&] {
        // Equal apart from the amount of blank between the words.
        std::string Folded;
        bool Blank = false;
        for (const char C : Trim(AText))
        {
            if (std::isspace(static_cast<unsigned char>(C)))
                Blank = true;
            else
            {
                if (Blank && !Folded.empty())
                    Folded += ' ';
                Blank = false;
                Folded += UpperCase(C);
            }
        }
        return Folded == AWords;
    }();
}

bool IsDDL(std::string_view AStatement)
{
    for (const char* Word :
         {"CREATE ", "ALTER ", "DROP ", "RECREATE ", "DECLARE ", "COMMENT ", "GRANT ", "REVOKE ", "SET GENERATOR "})
        if (StartsWithWordsCI(AStatement, Word))
            return true;
    return false;
}

} // namespace

std::vector<std::string> SplitScript(std::string_view AScript)
{
    std::vector<std::string> Result;
    std::string Terminator = ";";
    std::size_t Start = 0;
    std::size_t I = 0;
    auto Flush = [&](std::size_t AEnd) {
        std::string Statement = Trim(AScript.substr(Start, AEnd - Start));
        if (const std::size_t LWordsEnd = WordsPrefixLength(Statement, "SET TERM "); LWordsEnd != std::string::npos)
        {
            // "SET TERM <new> <old>": the new terminator is the first word after TERM.
            std::string Rest = Trim(std::string_view(Statement).substr(LWordsEnd));
            Terminator = Rest.substr(0, Rest.find_first_of(" \t\r\n"));
            if (Terminator.empty())
                throw EnuvDALDatabaseError("SET TERM ohne Abschlusszeichen", "42000", 0);
        }
        else if (!Statement.empty())
            Result.push_back(std::move(Statement));
    };
    while (I < AScript.size())
    {
        const nuvdal::TSQLPart LPart = nuvdal::SQLPartAt(AScript, I, nuvdal::FirebirdSQL);
        if (LPart.Kind == nuvdal::TSQLPartKind::Statement && AScript.compare(I, Terminator.size(), Terminator) == 0)
        {
            Flush(I);
            I += Terminator.size();
            Start = I;
            continue;
        }
        I += LPart.Length;
    }
    Flush(AScript.size());
    // Statements that are nothing but comments are not statements.
    std::erase_if(Result, [](const std::string& AStatement) {
        return nuvdal::SkipBlanksAndComments(AStatement, 0, nuvdal::FirebirdSQL) == AStatement.size();
    });
    return Result;
}

void RunScript(TFbDatabase& ADatabase, std::string_view AScript)
{
    const std::vector<std::string> Statements = SplitScript(AScript);
    ADatabase.Transaction(); // connects and starts the default transaction when needed
    const bool Explicit = ADatabase.InExplicitTransaction();
    try
    {
        for (const std::string& Text : Statements)
        {
            // The statement from its first word on: blanks and comments before it skipped.
            const std::string_view Statement =
                std::string_view(Text).substr(nuvdal::SkipBlanksAndComments(Text, 0, nuvdal::FirebirdSQL));
            if (StartsWithWordsCI(Statement, "SET SQL DIALECT "))
                ADatabase.SQLDialect =
                    std::atoi(std::string(Statement.substr(Statement.find_last_of(" \t\r\n") + 1)).c_str());
            else if (StartsWithWordsCI(Statement, "SET AUTODDL"))
                continue;
            else if (SameWords(Statement, "COMMIT") || SameWords(Statement, "COMMIT WORK"))
                ADatabase.CommitRetaining();
            else if (SameWords(Statement, "ROLLBACK") || SameWords(Statement, "ROLLBACK WORK"))
                ADatabase.RollbackRetaining();
            else
            {
                ADatabase.ExecuteImmediate(Text);
                // Metadata changes take effect at commit; outside an explicit transaction they are
                // committed at once, so that the following statements can use them.
                if (!Explicit && IsDDL(Statement))
                    ADatabase.CommitRetaining();
            }
        }
        if (!Explicit)
            ADatabase.CommitRetaining();
    }
    catch (...)
    {
        if (!Explicit)
        {
            try
            {
                ADatabase.RollbackRetaining();
            }
            catch (...)
            {
                // The statement's own error is the one to report.
            }
        }
        throw;
    }
}

} // namespace nuvfb

} // namespace nuv
