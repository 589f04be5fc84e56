// The second process of the shared-database test: opens the database named on the command line with
// the embedded engine, inserts one row into PEER_LOG, commits, and prints "OK <rows in PEER_LOG>", or
// "ERR <message>" when anything fails.

#include "dal/nuvDALConnection.h"
#include "dal/nuvDALQuery.h"
#include "dal/nuvDALStandardConnections.h"
#include "dataset/nuvDataSet.h"

#include <iostream>

int main(int AArgc, char** AArgv)
{
    if (AArgc != 2)
    {
        std::cerr << "Aufruf: test_dal_fbpeer <database>\n";
        return 2;
    }
    try
    {
        RegisterStandardConnections();
        auto Connection = TnuvDALConnectionFactory::CreateInstance(nullptr, "Firebird-IB");
        Connection->Parameters().SetValue("User_Name", "SYSDBA");
        Connection->Parameters().SetValue("Database", AArgv[1]);
        Connection->Parameters().SetValue("SQLDialect", "3");
        Connection->Setup();
        Connection->Open();
        Connection->TranStart();
        auto Query = Connection->DAOQueryCreate();
        Query->SetSQL("insert into PEER_LOG (WHO) values ('peer')");
        Query->Execute();
        Connection->TranCommit();
        Query->SetSQL("select count(*) as N from PEER_LOG");
        Query->Open();
        std::cout << "OK " << Query->DataSet().FieldByName("N").AsInteger() << std::endl;
        Query.reset();
        Connection->Close();
        return 0;
    }
    catch (const std::exception& Error)
    {
        std::cout << "ERR " << Error.what() << std::endl;
        return 1;
    }
}
