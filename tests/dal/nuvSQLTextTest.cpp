// The SQL-text scanner both connection types use, for both dialects from one table.

#include "dal/nuvSQLText.h"

#include "dal/nuvDALConnection.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace nuv;

namespace
{

using nuvdal::FirebirdSQL;
using nuvdal::OdbcSQL;
using nuvdal::TSQLDialect;

struct TDialectCase
{
    const char* Name;
    const TSQLDialect& Dialect;
};
const TDialectCase Dialects[] = {{"Firebird", FirebirdSQL}, {"ODBC", OdbcSQL}};

/// What one dialect makes of a text: the text with markers and the names, or the error message.
struct TOutcome
{
    std::string SQL;
    std::vector<std::string> Names;
    std::string Error;
};

TOutcome Translate(const std::string& ASQL, const TSQLDialect& ADialect)
{
    try
    {
        nuvdal::TSQLParamText Text = nuvdal::TranslateNamedParams(ASQL, ADialect);
        return {std::move(Text.SQL), std::move(Text.Names), {}};
    }
    catch (const EnuvDALDatabaseError& E)
    {
        EXPECT_EQ(E.SQLState(), "42000");
        return {{}, {}, E.what()};
    }
}

TOutcome Markers(std::string ASQL, std::vector<std::string> ANames)
{
    return {std::move(ASQL), std::move(ANames), {}};
}

TOutcome Unchanged(std::string ASQL)
{
    return Markers(std::move(ASQL), {});
}

TOutcome Refused(std::string AMessage)
{
    return {{}, {}, std::move(AMessage)};
}

struct TScanCase
{
    std::string SQL;
    TOutcome Firebird;
    std::optional<TOutcome> Odbc = std::nullopt; ///< where ODBC's outcome differs from Firebird's
};

TEST(SQLText, NamedParametersQuotesAndCommentsInBothDialects)
{
    const TScanCase Cases[] = {
        {"select * from T where A = :A and B = :b_2 or C in (:A,:c)",
         Markers("select * from T where A = ? and B = ? or C in (?,?)", {"A", "b_2", "A", "c"})},
        {"select 'it''s :A', \"N\"\":B\" from T -- :D\r\nwhere X = :X /* :E\r\n */",
         Markers("select 'it''s :A', \"N\"\":B\" from T -- :D\r\nwhere X = ? /* :E\r\n */", {"X"})},
        // A colon after a name character or another colon, or before no name, is part of the statement.
        {"select a::int, ::b, :1, : A, LBL:x, '':y from T",
         Markers("select a::int, ::b, :1, : A, LBL:x, ''? from T", {"y"})},
        {"select 1 -- :A", Unchanged("select 1 -- :A")},
        {"select 1/*:A*/:B", Markers("select 1/*:A*/?", {"B"})},
        // "[" is an array subscript in Firebird, a quoted name in ODBC.
        {"select A[:I], [x]]:y] from T", Markers("select A[?], [x]]?] from T", {"I", "y"}),
         Unchanged("select A[:I], [x]]:y] from T")},
        {"select [:C from T", Markers("select [? from T", {"C"}),
         Refused("Nicht abgeschlossener Bezeichner im SQL-Text (Zeile 1)")},
        // "$" belongs to Firebird names only.
        {"where ID = :ID$2 and A$:Y = 1", Markers("where ID = ? and A$:Y = 1", {"ID$2"}),
         Markers("where ID = ?$2 and A$? = 1", {"ID", "Y"})},
        // A part cut off is refused, naming the line where it begins.
        {"select 'a' -- it's no text\r\n, 'b from T",
         Refused("Nicht abgeschlossene Zeichenkette im SQL-Text (Zeile 2)")},
        {"select \"N from T", Refused("Nicht abgeschlossener Bezeichner im SQL-Text (Zeile 1)")},
        {"select 1\n\n/* :A", Refused("Nicht abgeschlossener Kommentar im SQL-Text (Zeile 3)")},
        {"select 1 /**/ :A /*/ :B */", Markers("select 1 /**/ ? /*/ :B */", {"A"})},
        // SQL Server nests "/*" comments; Firebird ends a comment at its first "*/".
        {"select 1 /* a /* b */ :C */ :D", Markers("select 1 /* a /* b */ ? */ ?", {"C", "D"}),
         Markers("select 1 /* a /* b */ :C */ ?", {"D"})},
        {"select 1 /* a /* b */ :C", Markers("select 1 /* a /* b */ ?", {"C"}),
         Refused("Nicht abgeschlossener Kommentar im SQL-Text (Zeile 1)")},
    };
    for (const TScanCase& Case : Cases)
        for (const TDialectCase& Dialect : Dialects)
        {
            SCOPED_TRACE(std::string(Dialect.Name) + ": " + Case.SQL);
            const TOutcome& Expected = (&Dialect.Dialect == &OdbcSQL && Case.Odbc) ? *Case.Odbc : Case.Firebird;
            const TOutcome Actual = Translate(Case.SQL, Dialect.Dialect);
            EXPECT_EQ(Actual.Error, Expected.Error);
            EXPECT_EQ(Actual.SQL, Expected.SQL);
            EXPECT_EQ(Actual.Names, Expected.Names);
        }
}

TEST(SQLText, LeadingBlanksAndCommentsAreSkippedUpToTheStatement)
{
    EXPECT_EQ(nuvdal::SkipBlanksAndComments(" -- a\r\n\t/* b */ select", 0, FirebirdSQL), 16u);
    EXPECT_EQ(nuvdal::SkipBlanksAndComments("-- only a comment", 0, FirebirdSQL), 17u);
    EXPECT_EQ(nuvdal::SkipBlanksAndComments("'-- a text' -- b", 0, FirebirdSQL), 0u);
    EXPECT_THROW(nuvdal::SkipBlanksAndComments("  /* open", 0, FirebirdSQL), EnuvDALDatabaseError);
    EXPECT_EQ(nuvdal::SkipBlanksAndComments("/* a /* b */ c */ select", 0, OdbcSQL), 18u);
}

} // namespace
