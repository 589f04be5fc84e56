#pragma once

// A real PostgreSQL server for the tests of one test program: a cluster made by initdb in the program's
// scratch folder at first use, password login only (scram-sha-256) for one user whose password is made
// up for the run, listening on 127.0.0.1 on a free port and on a socket in its own folder, and stopped
// when the program ends. The server refuses to run as root, so under root it runs as "nobody". Like the
// Firebird test server it is a child that the kernel kills when the test program dies.

#include "testsupport/FbTestDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace nuvtest
{

namespace pgserver
{

inline constexpr auto StartTimeout = std::chrono::seconds(30);

/// The bin folder of the newest PostgreSQL installed (/usr/lib/postgresql/<version>/bin), or empty.
inline std::filesystem::path BinFolder()
{
    std::filesystem::path Best;
    int BestVersion = -1;
    std::error_code Error;
    for (const auto& Entry : std::filesystem::directory_iterator("/usr/lib/postgresql", Error))
    {
        const std::string Name = Entry.path().filename().string();
        if (Name.empty() || Name.find_first_not_of("0123456789") != std::string::npos ||
            !std::filesystem::exists(Entry.path() / "bin" / "postgres"))
            continue;
        if (const int Version = std::stoi(Name); Version > BestVersion)
        {
            BestVersion = Version;
            Best = Entry.path() / "bin";
        }
    }
    return Best;
}

/// Root may not run the server: it runs as "nobody" then, as this process's user otherwise.
inline std::optional<fbserver::TRunAs> ServerUser()
{
    if (geteuid() != 0)
        return std::nullopt;
    const passwd* Nobody = getpwnam("nobody");
    if (!Nobody)
        throw std::runtime_error("PostgreSQL-Testserver: kein Benutzer \"nobody\" für den Server");
    return fbserver::TRunAs{Nobody->pw_uid, Nobody->pw_gid};
}

/// Runs AArgs to its end as ARunAs (when given); raises with the output when it fails.
inline void RunToEnd(const std::vector<std::string>& AArgs, const std::vector<std::string>& AEnv,
                     const std::filesystem::path& AOutput, const fbserver::TRunAs* ARunAs, const std::string& AWhat)
{
    const pid_t Pid = fbserver::SpawnChild(AArgs, AEnv, AOutput, ARunAs);
    int Status = 0;
    waitpid(Pid, &Status, 0);
    if (!WIFEXITED(Status) || WEXITSTATUS(Status) != 0)
        throw std::runtime_error("PostgreSQL-Testserver: " + AWhat + ": " + fbserver::ReadFile(AOutput));
}

} // namespace pgserver

class TPgTestServer
{
  public:
    /// A new cluster in ARoot (removed first), started.
    explicit TPgTestServer(std::filesystem::path ARoot = ScratchFolder() / "pgserver")
        : FRoot(std::move(ARoot)), FBin(pgserver::BinFolder()), FPassword(fbserver::RandomPassword()),
          FRunAs(pgserver::ServerUser())
    {
        if (FBin.empty())
            throw std::runtime_error("PostgreSQL-Testserver: kein PostgreSQL unter /usr/lib/postgresql "
                                     "(scripts/setup installiert postgresql)");
        std::filesystem::remove_all(FRoot);
        std::filesystem::create_directories(FRoot);
        GiveToServerUser(FRoot);
        InitCluster();
        // Another program may take the free port before the server binds it: then a new port.
        for (int Attempt = 0; Attempt < 3 && !FPid; ++Attempt)
            Start(fbserver::FreePort());
        if (!FPid)
            throw std::runtime_error("PostgreSQL-Testserver startet nicht: " +
                                     fbserver::ReadFile(FRoot / "server.out"));
    }
    /// Fast shutdown: open sessions are ended, the server and all its processes are gone afterwards.
    ~TPgTestServer()
    {
        if (FPid)
            fbserver::EndChild(FPid, SIGINT);
    }
    TPgTestServer(const TPgTestServer&) = delete;
    TPgTestServer& operator=(const TPgTestServer&) = delete;

    const std::string& Host() const noexcept { return FHost; }
    int Port() const noexcept { return FPort; }
    const std::string& UserName() const noexcept { return FUserName; }
    const std::string& Password() const noexcept { return FPassword; }
    /// The postmaster's process id.
    pid_t Pid() const noexcept { return FPid; }
    /// The folder of the server's unix socket.
    std::filesystem::path SocketFolder() const { return FRoot / "socket"; }

    /// Creates the database AName (a plain identifier) with psql over TCP, with the password.
    void CreateDatabase(const std::string& AName) const { Psql("create database " + AName); }
    /// Drops the database AName if it exists, ending the sessions still on it.
    void DropDatabase(const std::string& AName) const { Psql("drop database if exists " + AName + " with (force)"); }
    /// Runs ASQL in the database "postgres" as the test user; raises with psql's output when it fails.
    void Psql(const std::string& ASQL, const std::string& ADatabase = "postgres") const
    {
        pgserver::RunToEnd({(FBin / "psql").string(), "-X", "-q", "-v", "ON_ERROR_STOP=1", "-h", FHost, "-p",
                            std::to_string(FPort), "-U", FUserName, "-d", ADatabase, "-c", ASQL},
                           {"PGPASSWORD=" + FPassword, "PGCONNECT_TIMEOUT=10"}, FRoot / "psql.out", nullptr,
                           "psql scheitert");
    }

  private:
    const fbserver::TRunAs* RunAs() const { return FRunAs ? &*FRunAs : nullptr; }

    void GiveToServerUser(const std::filesystem::path& APath) const
    {
        if (FRunAs && chown(APath.c_str(), FRunAs->Uid, FRunAs->Gid) != 0)
            throw std::runtime_error("PostgreSQL-Testserver: " + APath.string() + " nicht übertragbar");
    }

    /// initdb with the test user as the cluster's owner and its password from a file only the server user
    /// reads; the file goes again.
    void InitCluster()
    {
        const std::filesystem::path PasswordFile = FRoot / "password";
        std::ofstream(PasswordFile) << FPassword << "\n";
        std::filesystem::permissions(PasswordFile,
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        GiveToServerUser(PasswordFile);
        std::filesystem::create_directories(SocketFolder());
        GiveToServerUser(SocketFolder());
        try
        {
            pgserver::RunToEnd({(FBin / "initdb").string(), "-D", (FRoot / "data").string(), "-U", FUserName,
                                "--pwfile=" + PasswordFile.string(), "--auth=scram-sha-256", "-E", "UTF8",
                                "--no-locale", "--no-sync", "--no-instructions"},
                               {"LC_ALL=C", "TZ=UTC"}, FRoot / "initdb.out", RunAs(), "initdb scheitert");
        }
        catch (...)
        {
            std::filesystem::remove(PasswordFile);
            throw;
        }
        std::filesystem::remove(PasswordFile);
    }

    void Start(int APort)
    {
        // Durability is of no use to a cluster that lives for one test program.
        const pid_t Pid = fbserver::SpawnChild({(FBin / "postgres").string(), "-D", (FRoot / "data").string(), "-p",
                                                std::to_string(APort), "-c", "listen_addresses=" + FHost, "-c",
                                                "unix_socket_directories=" + SocketFolder().string(), "-c", "fsync=off",
                                                "-c", "synchronous_commit=off", "-c", "full_page_writes=off", "-c",
                                                "max_connections=40", "-c", "timezone=UTC"},
                                               {"LC_ALL=C"}, FRoot / "server.out", RunAs());
        const auto Deadline = std::chrono::steady_clock::now() + pgserver::StartTimeout;
        while (std::chrono::steady_clock::now() < Deadline)
        {
            if (waitpid(Pid, nullptr, WNOHANG) == Pid)
                return; // ended by itself: not started
            if (fbserver::ListensOn(Pid, APort) && Accepts(APort))
            {
                FPid = Pid;
                FPort = APort;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        fbserver::EndChild(Pid, SIGINT);
    }

    /// Whether the server on APort accepts connections (it listens before it finished its start).
    bool Accepts(int APort) const
    {
        const pid_t Pid = fbserver::SpawnChild({(FBin / "pg_isready").string(), "-q", "-h", FHost, "-p",
                                                std::to_string(APort), "-U", FUserName, "-d", "postgres"},
                                               {}, FRoot / "isready.out");
        int Status = 0;
        waitpid(Pid, &Status, 0);
        return WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
    }

    std::filesystem::path FRoot;
    std::filesystem::path FBin;
    std::string FHost = "127.0.0.1";
    std::string FUserName = "nuvtest";
    std::string FPassword;
    std::optional<fbserver::TRunAs> FRunAs;
    pid_t FPid = 0;
    int FPort = 0;
};

/// The server of this test program, if started.
inline std::unique_ptr<TPgTestServer>& RunningPgTestServer()
{
    static std::unique_ptr<TPgTestServer> Server;
    return Server;
}

/// The server of this test program, started at the first call.
inline TPgTestServer& PgTestServer()
{
    std::unique_ptr<TPgTestServer>& Server = RunningPgTestServer();
    if (!Server)
        Server = std::make_unique<TPgTestServer>();
    return *Server;
}

/// Stops the server after the last test, before the scratch folder goes (environments tear down in the
/// reverse order of their registration, and the Firebird environment registers first: see the include).
class TPgTestEnvironment : public ::testing::Environment
{
  public:
    void TearDown() override { RunningPgTestServer().reset(); }
};

inline ::testing::Environment* const PgTestEnvironment = ::testing::AddGlobalTestEnvironment(new TPgTestEnvironment);

} // namespace nuvtest
