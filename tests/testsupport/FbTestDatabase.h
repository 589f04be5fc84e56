#pragma once

// Shared fixtures for tests that need a real Firebird database: a per-process scratch folder for the
// embedded engine's lock and temporary files, and a database file created for one test and dropped
// after it, also when the test fails, with the embedded engine or on the test server (FbTestServer.h).
// Tests link nuv_dal.

#include "dal/nuvDALConnection.h"
#include "dal/firebird/nuvDALConnectionFB_IB.h"
#include "dal/nuvDALQuery.h"
#include "dal/nuvDALStandardConnections.h"
#include "testsupport/FbTestServer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <unistd.h>

using namespace nuv;

namespace nuvtest
{

/// Creates the scratch folder and points the embedded engine's lock and temporary files at it. The
/// engine reads FIREBIRD_LOCK and FIREBIRD_TMP when it starts, so this runs before the first attach.
class TFbTestEnvironment : public ::testing::Environment
{
  public:
    void SetUp() override
    {
        RemoveAbandonedFolders();
        const std::filesystem::path Folder = ScratchFolder();
        std::filesystem::create_directories(Folder);
        setenv("FIREBIRD_LOCK", Folder.c_str(), 1);
        setenv("FIREBIRD_TMP", Folder.c_str(), 1);
    }
    void TearDown() override
    {
        RunningFbTestServer().reset();
        std::error_code Error;
        std::filesystem::remove_all(ScratchFolder(), Error);
    }

  private:
    /// A test program that was killed or crashed (a timeout, a signal) never tears down: its folder, with
    /// the database of the test that was running, stays behind. The next run removes the folders of test
    /// programs that no longer run.
    static void RemoveAbandonedFolders()
    {
        std::error_code Error;
        for (const auto& Entry : std::filesystem::directory_iterator(std::filesystem::temp_directory_path(), Error))
        {
            const std::string Name = Entry.path().filename().string();
            if (Name.size() <= 4 || Name.compare(0, 4, "nuv-") != 0 ||
                Name.find_first_not_of("0123456789", 4) != std::string::npos || Name.size() > 14)
                continue;
            const pid_t Pid = static_cast<pid_t>(std::stoll(Name.substr(4)));
            if (Pid == getpid() || kill(Pid, 0) == 0 || errno != ESRCH)
                continue;
            std::error_code RemoveError;
            std::filesystem::remove_all(Entry.path(), RemoveError);
        }
    }
};

inline ::testing::Environment* const FbTestEnvironment = ::testing::AddGlobalTestEnvironment(new TFbTestEnvironment);

/// Where a test's database lives: a file of the embedded engine, or a file on the test server.
enum class TFbTarget
{
    Embedded,
    Server
};

/// Both targets, for the Firebird cases that hold for either (INSTANTIATE_TEST_SUITE_P).
inline const auto FbTargets = ::testing::Values(TFbTarget::Embedded, TFbTarget::Server);
/// The embedded engine alone, for the cases of such a fixture that a server would only repeat: every
/// server case starts a server of its own (one test program per case).
inline const auto FbEmbeddedOnly = ::testing::Values(TFbTarget::Embedded);

inline const char* FbTargetText(TFbTarget ATarget)
{
    return ATarget == TFbTarget::Server ? "Server" : "Embedded";
}

/// "Embedded" or "Server": the last part of a case's name.
inline std::string FbTargetName(const ::testing::TestParamInfo<TFbTarget>& AInfo)
{
    return FbTargetText(AInfo.param);
}

/// Prints the target in test results, rather than its bytes.
inline void PrintTo(TFbTarget ATarget, std::ostream* AOut)
{
    *AOut << FbTargetText(ATarget);
}

/// How a connection names the file AFile on ATarget.
inline std::string FbDatabaseName(TFbTarget ATarget, const std::filesystem::path& AFile)
{
    return ATarget == TFbTarget::Server ? FbTestServer().DatabaseName(AFile) : AFile.string();
}

/// Parameters of a "Firebird-IB" connection to ADatabase (dialect 3): the test server's user for a
/// database on it, else SYSDBA (the embedded engine checks no password).
inline void FillFbParameters(TnuvDALConnection& AConnection, const std::string& ADatabase)
{
    const bool OnServer = OnFbTestServer(ADatabase);
    AConnection.Parameters().SetValue("ConnectionType", "Firebird-IB");
    AConnection.Parameters().SetValue("User_Name", OnServer ? FbTestServer().UserName() : "SYSDBA");
    AConnection.Parameters().SetValue("Password", OnServer ? FbTestServer().Password() : "masterkey");
    AConnection.Parameters().SetValue("Database", ADatabase);
    AConnection.Parameters().SetValue("SQLDialect", "3");
}

/// A set-up "Firebird-IB" connection to ADatabase, not opened.
inline std::unique_ptr<TnuvDALConnection> NewFbConnection(const std::string& ADatabase)
{
    RegisterStandardConnections();
    auto Connection = TnuvDALConnectionFactory::CreateInstance(nullptr, "Firebird-IB");
    FillFbParameters(*Connection, ADatabase);
    Connection->Setup();
    return Connection;
}

/// The first column of the first row of ASQL, read over an attachment of its own, which sees only what
/// was committed.
inline TVariant CommittedValue(const std::string& ADatabase, const std::string& ASQL)
{
    auto Other = NewFbConnection(ADatabase);
    Other->Open();
    auto Query = Other->DAOQueryCreate();
    Query->SetSQL(ASQL);
    Query->Open();
    return Query->DataSet().Fields()[0].AsVariant();
}

/// A "Firebird-IB" connection that counts the transaction commands that reach the server; hand one to
/// TFbTestDatabase (NewSetUp).
class TCountingFbConnection : public TnuvDALConnectionFB_IB
{
    friend class TnuvDALConnection;

  public:
    int Starts = 0;
    int Commits = 0;
    int Rollbacks = 0;

    /// A set-up counting connection, not opened; TFbTestDatabase names the database it creates.
    static std::unique_ptr<TnuvDALConnection> NewSetUp()
    {
        auto Connection = TnuvDALConnection::Construct<TCountingFbConnection>();
        FillFbParameters(*Connection, "unused.fdb");
        Connection->Setup();
        return Connection;
    }

  protected:
    TCountingFbConnection() = default;
    void InternalTranStart() override
    {
        ++Starts;
        TnuvDALConnectionFB_IB::InternalTranStart();
    }
    void InternalTranCommit() override
    {
        ++Commits;
        TnuvDALConnectionFB_IB::InternalTranCommit();
    }
    void InternalTranRollback(const std::exception* ACause) override
    {
        ++Rollbacks;
        TnuvDALConnectionFB_IB::InternalTranRollback(ACause);
    }
};

/// A fresh database file named after the running test, in the scratch folder, with a connection that
/// created it and stays connected. The destructor drops the database and removes the file.
class TFbTestDatabase
{
  public:
    /// AConnection: a set-up connection to use (for example of a counting subclass); by default a
    /// "Firebird-IB" connection from the factory.
    explicit TFbTestDatabase(std::unique_ptr<TnuvDALConnection> AConnection = nullptr)
        : TFbTestDatabase(TFbTarget::Embedded, std::move(AConnection))
    {
    }
    /// The database on ATarget; a connection handed in gets the login and database name for it.
    explicit TFbTestDatabase(TFbTarget ATarget, std::unique_ptr<TnuvDALConnection> AConnection = nullptr)
    {
        const auto* Info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string Name = Info ? std::string(Info->test_suite_name()) + "." + Info->name() : "scratch";
        for (char& C : Name)
            if (C == '/')
                C = '_';
        FFile = (ScratchFolder() / (Name + ".fdb")).string();
        FPath = FbDatabaseName(ATarget, FFile);
        std::filesystem::remove(FFile);
        if (AConnection)
        {
            FillFbParameters(*AConnection, FPath);
            AConnection->Setup();
        }
        else
            AConnection = NewFbConnection(FPath);
        FConnection = std::move(AConnection);
        try
        {
            FConnection->DatabaseCreate(FPath);
        }
        catch (...)
        {
            // No destructor runs for a half-made object: a file the failed creation left goes now.
            FConnection.reset();
            std::error_code Error;
            std::filesystem::remove(FFile, Error);
            throw;
        }
    }
    ~TFbTestDatabase()
    {
        try
        {
            FConnection.reset();
            auto Dropper = NewFbConnection(FPath);
            Dropper->DatabaseDrop(FPath);
        }
        catch (...)
        {
            // A drop that fails leaves a file in the scratch folder, which goes with the folder.
        }
        std::error_code Error;
        std::filesystem::remove(FFile, Error);
    }
    TFbTestDatabase(const TFbTestDatabase&) = delete;
    TFbTestDatabase& operator=(const TFbTestDatabase&) = delete;

    /// The name connections use: the file, or the server and the file.
    const std::string& Path() const noexcept { return FPath; }
    /// The database file on this machine (the test server runs here too).
    const std::string& File() const noexcept { return FFile; }
    TnuvDALConnection& Connection() const noexcept { return *FConnection; }
    /// Runs a script (statements separated by ";") on the connection.
    void Execute(const std::string& AScript) const
    {
        auto Query = FConnection->DAOQueryCreate();
        Query->SetSQL(AScript);
        Query->Execute();
    }

  private:
    std::string FFile;
    std::string FPath;
    std::unique_ptr<TnuvDALConnection> FConnection;
};

} // namespace nuvtest
