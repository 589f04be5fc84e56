// The second process of the shared-database test: opens the database named on the command line with
// the embedded engine, inserts one row into PEER_LOG, commits, and prints "OK <rows in PEER_LOG>", or
// "ERR <message>" when anything fails.

#include "dal/nuvDALQuery.h"
#include "dataset/nuvDataSet.h"
#include "testsupport/FbPeer.h"

#include <string>

using namespace nuv;

int main(int AArgc, char** AArgv)
{
    return nuvtest::RunFbPeer(AArgc, AArgv, 1, "test_dal_fbpeer <database>", [](TnuvDALConnection& AConnection) {
        AConnection.TranStart();
        auto Query = AConnection.DAOQueryCreate();
        Query->SetSQL("insert into PEER_LOG (WHO) values ('peer')");
        Query->Execute();
        AConnection.TranCommit();
        Query->SetSQL("select count(*) as N from PEER_LOG");
        Query->Open();
        return "OK " + std::to_string(Query->DataSet().FieldByName("N").AsInteger());
    });
}
