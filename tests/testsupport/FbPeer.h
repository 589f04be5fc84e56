#pragma once

// The frame of a helper process that a test starts beside itself on the same embedded database: it opens
// the database named first on the command line as SYSDBA, runs the process's work on that connection and
// prints the work's result line, or "ERR <message>" when anything fails.

#include "dal/nuvDALConnection.h"
#include "dal/nuvDALStandardConnections.h"

#include <exception>
#include <functional>
#include <iostream>
#include <string>

using namespace nuv;

namespace nuvtest
{

/// AArgCount: the arguments the process takes, the database included; AUsage: shown when they are not
/// given. AWork returns the line to print ("OK ..."); the connection is closed before it is printed.
/// Exit code 0 on success, 1 on failure, 2 on a wrong command line.
inline int RunFbPeer(int AArgc, char** AArgv, int AArgCount, const char* AUsage,
                     const std::function<std::string(TnuvDALConnection&)>& AWork)
{
    if (AArgc != AArgCount + 1)
    {
        std::cerr << "Aufruf: " << AUsage << "\n";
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
        const std::string Result = AWork(*Connection);
        Connection->Close();
        std::cout << Result << std::endl;
        return 0;
    }
    catch (const std::exception& Error)
    {
        std::cout << "ERR " << Error.what() << std::endl;
        return 1;
    }
}

} // namespace nuvtest
