// The columns a connection reports for a table: their declared types as the database writes them, their
// lengths, and the definition data type each is proposed with, on real Firebird and PostgreSQL tables.

#include "dal/nuvDALConnection.h"
#include "dal/nuvDALQuery.h"
#include "dod/nuvDataObjectTypes.h"
#include "testsupport/FbTestDatabase.h"
#if NUV_WITH_ODBC
#include "testsupport/PgTestDatabase.h"
#endif

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace nuv;

namespace
{

struct TColumnCase
{
    const char* Firebird;     ///< the column's type in Firebird's DDL
    const char* PostgreSQL;   ///< the same column in PostgreSQL's DDL
    const char* FirebirdText; ///< the declared type Firebird reports
    const char* PostgreSQLText;
    TnuvDODefDataType DataType;
    int Width; ///< for text columns: the length in characters; 0 for the others (not compared)
};

using enum TnuvDODefDataType;

const TColumnCase ColumnCases[] = {
    {"smallint", "smallint", "SMALLINT", "smallint", dodtInteger, 0},
    {"integer", "integer", "INTEGER", "integer", dodtInteger, 0},
    {"bigint", "bigint", "BIGINT", "bigint", dodtInteger, 0},
    // Exact numbers with up to four decimals are amounts of money; more decimals are only kept as Float.
    {"numeric(18,2)", "numeric(18,2)", "NUMERIC(18,2)", "numeric(18,2)", dodtMoney, 0},
    {"decimal(9,3)", "decimal(9,3)", "DECIMAL(9,3)", "numeric(9,3)", dodtMoney, 0},
    {"numeric(4,1)", "numeric(4,1)", "NUMERIC(4,1)", "numeric(4,1)", dodtMoney, 0},
    {"numeric(18,6)", "numeric(18,6)", "NUMERIC(18,6)", "numeric(18,6)", dodFloat, 0},
    {"double precision", "double precision", "DOUBLE PRECISION", "double precision", dodFloat, 0},
    {"float", "real", "FLOAT", "real", dodFloat, 0},
    {"varchar(80)", "varchar(80)", "VARCHAR(80)", "character varying(80)", dodtString, 80},
    {"char(8)", "char(8)", "CHAR(8)", "character(8)", dodtString, 8},
    {"date", "date", "DATE", "date", dodtDate, 0},
    {"time", "time", "TIME", "time without time zone", dodtTime, 0},
    {"timestamp", "timestamp", "TIMESTAMP", "timestamp without time zone", dodtDateTime, 0},
    {"boolean", "boolean", "BOOLEAN", "boolean", dodtBoolean, 0},
    {"blob sub_type text", "text", "BLOB SUB_TYPE TEXT", "text", dodtMemo, 0},
    {"blob sub_type binary", "bytea", "BLOB SUB_TYPE BINARY", "bytea", dodtMemo, 0},
};

/// "create table TYPEN (C0 <type>, C1 <type>, ...)" with the types of one database.
std::string CreateTable(const char* TColumnCase::*AType)
{
    std::string Columns;
    for (std::size_t I = 0; I < std::size(ColumnCases); ++I)
        Columns += (I ? ", C" : "C") + std::to_string(I) + " " + ColumnCases[I].*AType;
    return "create table TYPEN (" + Columns + ")";
}

void ExpectColumns(TnuvDALConnection& AConnection, const char* TColumnCase::*AText)
{
    TnuvNativeDatabaseFieldList Columns;
    AConnection.RetrieveTableFieldList("TYPEN", Columns);
    ASSERT_EQ(Columns.Count(), static_cast<int>(std::size(ColumnCases)));
    for (int I = 0; I < Columns.Count(); ++I)
    {
        const TColumnCase& Case = ColumnCases[I];
        const TnuvNativeDatabaseField& Column = Columns[I];
        SCOPED_TRACE(Case.*AText);
        EXPECT_EQ(Column.TypeText(), Case.*AText);
        EXPECT_EQ(DODefDataTypeFromDBFieldType(Column.DataType()), Case.DataType);
        if (Case.Width)
        {
            EXPECT_EQ(Column.Width(), Case.Width);
        }
    }
}

TEST(ColumnTypes, FirebirdColumnsReportTheirDeclaredTypesAndMapToADataType)
{
    nuvtest::TFbTestDatabase Db;
    Db.Execute(CreateTable(&TColumnCase::Firebird));
    ExpectColumns(Db.Connection(), &TColumnCase::FirebirdText);
    // The name is found as a statement finds it: written without quotes, in any letter case.
    TnuvNativeDatabaseFieldList Columns;
    Db.Connection().RetrieveTableFieldList("typen", Columns);
    ASSERT_GT(Columns.Count(), 3);
    EXPECT_EQ(Columns[3].TypeText(), "NUMERIC(18,2)");
}

#if NUV_WITH_ODBC
void RunSQL(TnuvDALConnection& AConnection, const std::string& ASQL)
{
    auto Query = AConnection.DAOQueryCreate();
    Query->SetSQL(ASQL);
    Query->Execute();
}

TEST(ColumnTypes, PostgreSQLColumnsReportTheirDeclaredTypesAndMapToADataType)
{
    nuvtest::TPgTestDatabase Db;
    Db.Connection().Open();
    RunSQL(Db.Connection(), CreateTable(&TColumnCase::PostgreSQL));
    ExpectColumns(Db.Connection(), &TColumnCase::PostgreSQLText);
}
#endif

} // namespace
