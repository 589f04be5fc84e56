#include "dal/nuvDALConnectionFB_IB.h"

#include "dal/nuvDALQueryFB_IB.h"
#include "dataset/nuvDataSet.h"
#include "foundation/nuvDateTime.h"
#include "testsupport/FbTestDatabase.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>

using nuvtest::TFbTestDatabase;

namespace
{

std::unique_ptr<TnuvDALQuery> OpenQuery(TnuvDALConnection& AConnection, const std::string& ASQL)
{
    auto Query = AConnection.DAOQueryCreate();
    Query->SetSQL(ASQL);
    Query->Open();
    return Query;
}

int CountRows(TnuvDALConnection& AConnection, const std::string& ATable)
{
    auto Query = OpenQuery(AConnection, "select count(*) as N from " + ATable);
    return Query->DataSet().FieldByName("N").AsInteger();
}

} // namespace

TEST(FbConnection, CreatesOpensAndDropsADatabaseFile)
{
    std::string Path;
    {
        TFbTestDatabase Db;
        Path = Db.Path();
        EXPECT_TRUE(std::filesystem::exists(Path));
        EXPECT_TRUE(Db.Connection().DatabaseExists(Path));
        EXPECT_EQ(Db.Connection().ActiveDatabase(), Path);
        // The database was created with the clauses of the create statement.
        auto Query = OpenQuery(Db.Connection(), "select MON$PAGE_SIZE as PS, MON$SQL_DIALECT as D, "
                                                "trim(RDB$CHARACTER_SET_NAME) as CS "
                                                "from MON$DATABASE cross join RDB$DATABASE");
        TDataSet& Data = Query->DataSet();
        EXPECT_EQ(Data.FieldByName("PS").AsInteger(), 4096);
        EXPECT_EQ(Data.FieldByName("D").AsInteger(), 3);
        EXPECT_EQ(Data.FieldByName("CS").AsString(), "WIN1251");
    }
    EXPECT_FALSE(std::filesystem::exists(Path));
}

TEST(FbConnection, DropOfAMissingFileDoesNothing)
{
    auto Connection = nuvtest::NewFbConnection((nuvtest::ScratchFolder() / "none.fdb").string());
    EXPECT_NO_THROW(Connection->DatabaseDrop((nuvtest::ScratchFolder() / "none.fdb").string()));
    EXPECT_FALSE(Connection->DatabaseExists((nuvtest::ScratchFolder() / "none.fdb").string()));
    // A server path is looked up on the local file system only.
    EXPECT_FALSE(Connection->DatabaseExists("localhost:/no/such/db.fdb"));
}
