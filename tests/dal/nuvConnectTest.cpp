/*
 * Checks Connect, which builds a connection from a type name and the keys of a connection section
 * and returns it already open, so a query runs without the caller calling Open(). An unregistered
 * type name or a database file that does not exist raises instead of returning a connection.
 */
#include "dal/nuvConnect.h"

#include "dal/nuvDALQuery.h"
#include "dataset/nuvDataSet.h"
#include "testsupport/ExpectRaises.h"
#include "testsupport/FbTestDatabase.h"

#include <gtest/gtest.h>

using namespace nuv;

namespace
{

TEST(Connect, OpensAnEmbeddedDatabaseFromParametersAlone)
{
    nuvtest::TFbTestDatabase Db;
    Db.Execute("create table T (X integer); insert into T values (42)");
    // The keys of a connection section, "SQLTrace" among them.
    auto Connection = Connect(
        "firebird-ib", {{"Database", Db.Path()}, {"User_Name", "SYSDBA"}, {"SQLDialect", "3"}, {"SQLTrace", "True"}});
    EXPECT_TRUE(Connection->TraceEnabled());
    // The type is kept exactly as the caller wrote it, here in lower case.
    EXPECT_EQ(Connection->Parameters().Value("ConnectionType"), "firebird-ib");
    auto Query = Connection->DAOQueryCreate();
    Query->SetSQL("select X from T");
    Query->Open(); // open: no Open() of the caller's own
    EXPECT_EQ(Query->DataSet().FieldByName("X").AsInteger(), 42);
}

TEST(Connect, AnUnknownTypeOrAMissingDatabaseRaises)
{
    nuvtest::ExpectRaises(
        [] { Connect("Firebird-XY", {}); }, "Exception",
        "TnuvDALConnectionFactory.RetriveConnectionClass(): die Connection-Klasse \"Firebird-XY\" ist "
        "nicht registriert");
    // A missing embedded database must raise rather than be created in its place; the file check
    // after the call is what tells these two outcomes apart.
    const std::string Missing = (nuvtest::ScratchFolder() / "missing.fdb").string();
    EXPECT_THROW(Connect("Firebird-IB", {{"Database", Missing}, {"User_Name", "SYSDBA"}}), std::exception);
    EXPECT_FALSE(std::filesystem::exists(Missing)); // nothing was created in its place
}

} // namespace
