#pragma once

// A real Firebird server for the tests of one test program: started at first use from the system's
// server binary with a configuration root of its own in the program's scratch folder (listening only on
// 127.0.0.1 on a free port, its own security database with one user whose password is made up for the
// run), and stopped when the program ends. The server runs as a child that the kernel kills when the test
// program dies, so a crashed or killed program leaves no server behind; its folder goes with the scratch
// folder (see FbTestDatabase.h).

#include "dal/firebird/nuvFbConfigRoot.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace nuv;

extern char** environ;

namespace nuvtest
{

/// <tmp>/nuv-<pid>: created before the first test, removed after the last.
inline std::filesystem::path ScratchFolder()
{
    return std::filesystem::temp_directory_path() / ("nuv-" + std::to_string(getpid()));
}

namespace fbserver
{

inline constexpr const char* ServerProgram = "/usr/sbin/firebird";
inline constexpr const char* IsqlProgram = "/usr/bin/isql-fb";
inline constexpr auto StartTimeout = std::chrono::seconds(15);

/// A port on 127.0.0.1 that nobody listens on right now.
inline int FreePort()
{
    const int Socket = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in Address{};
    Address.sin_family = AF_INET;
    Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t Length = sizeof Address;
    const bool Bound = bind(Socket, reinterpret_cast<sockaddr*>(&Address), sizeof Address) == 0 &&
                       getsockname(Socket, reinterpret_cast<sockaddr*>(&Address), &Length) == 0;
    close(Socket);
    if (!Bound)
        throw std::runtime_error("Testserver: kein freier Port auf 127.0.0.1");
    return ntohs(Address.sin_port);
}

inline std::string RandomPassword()
{
    std::ifstream Random("/dev/urandom", std::ios::binary);
    unsigned char Bytes[12] = {};
    Random.read(reinterpret_cast<char*>(Bytes), sizeof Bytes);
    if (!Random)
        throw std::runtime_error("Testserver: /dev/urandom nicht lesbar");
    std::string Result;
    for (const unsigned char Byte : Bytes)
    {
        char Hex[3];
        std::snprintf(Hex, sizeof Hex, "%02x", Byte);
        Result += Hex;
    }
    return Result;
}

inline std::string ReadFile(const std::filesystem::path& APath)
{
    std::ifstream In(APath);
    std::ostringstream Text;
    Text << In.rdbuf();
    return Text.str();
}

/// A user and group a child runs as instead of this process's (servers that refuse to run as root).
struct TRunAs
{
    uid_t Uid;
    gid_t Gid;
};

/// Starts AArgs[0] in a child process that the kernel kills when this process dies, with this process's
/// environment plus AEnv (later entries win), standard input from /dev/null and both outputs into AOutput;
/// as ARunAs when given.
inline pid_t SpawnChild(const std::vector<std::string>& AArgs, const std::vector<std::string>& AEnv,
                        const std::filesystem::path& AOutput, const TRunAs* ARunAs = nullptr)
{
    // Everything the child needs is prepared before fork: between fork and exec only plain system
    // calls are safe in a process that may run other threads.
    std::vector<std::string> Env;
    for (char** Entry = environ; *Entry; ++Entry)
    {
        const std::string Text = *Entry;
        bool Replaced = false;
        for (const std::string& Own : AEnv)
            Replaced = Replaced || Text.compare(0, Own.find('=') + 1, Own, 0, Own.find('=') + 1) == 0;
        if (!Replaced)
            Env.push_back(Text);
    }
    Env.insert(Env.end(), AEnv.begin(), AEnv.end());
    std::vector<char*> Argv, Envp;
    for (const std::string& Arg : AArgs)
        Argv.push_back(const_cast<char*>(Arg.c_str()));
    Argv.push_back(nullptr);
    for (const std::string& Entry : Env)
        Envp.push_back(const_cast<char*>(Entry.c_str()));
    Envp.push_back(nullptr);
    const std::string Output = AOutput.string();
    const pid_t Parent = getpid();

    const pid_t Pid = fork();
    if (Pid < 0)
        throw std::runtime_error("Firebird-Testserver: fork fehlgeschlagen");
    if (Pid == 0)
    {
        // A change of user clears the death signal: the user first.
        if (ARunAs && (setgroups(0, nullptr) != 0 || setgid(ARunAs->Gid) != 0 || setuid(ARunAs->Uid) != 0))
            _exit(126);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != Parent)
            _exit(126); // the parent died before the line above took effect
        const int In = open("/dev/null", O_RDONLY);
        const int Out = open(Output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (In < 0 || Out < 0)
            _exit(126);
        dup2(In, 0);
        dup2(Out, 1);
        dup2(Out, 2);
        close_range(3, ~0U, 0); // nothing of this process's, such as the engine's lock files
        execve(Argv[0], Argv.data(), Envp.data());
        _exit(127);
    }
    return Pid;
}

/// Whether process APid holds the socket that listens on 127.0.0.1:APort (and not some other program
/// that happened to take the port).
inline bool ListensOn(pid_t APid, int APort)
{
    char Local[16];
    std::snprintf(Local, sizeof Local, "0100007F:%04X", static_cast<unsigned>(APort));
    std::ifstream Table("/proc/net/tcp");
    std::string Line;
    std::string Inode;
    std::getline(Table, Line); // column titles
    while (std::getline(Table, Line))
    {
        std::istringstream Fields(Line);
        std::string Slot, Address, Remote, State, Queues, Timer, Retransmits, Uid, Timeout, LineInode;
        Fields >> Slot >> Address >> Remote >> State >> Queues >> Timer >> Retransmits >> Uid >> Timeout >> LineInode;
        if (Address == Local && State == "0A") // 0A: listening
            Inode = LineInode;
    }
    if (Inode.empty())
        return false;
    const std::string Socket = "socket:[" + Inode + "]";
    std::error_code Error;
    for (const auto& Fd : std::filesystem::directory_iterator("/proc/" + std::to_string(APid) + "/fd", Error))
        if (std::filesystem::read_symlink(Fd.path(), Error).string() == Socket)
            return true;
    return false;
}

/// Ends a child: politely first (ASignal), then for sure; never throws.
inline void EndChild(pid_t APid, int ASignal = SIGTERM) noexcept
{
    kill(APid, ASignal);
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < Deadline)
    {
        if (waitpid(APid, nullptr, WNOHANG) == APid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(APid, SIGKILL);
    waitpid(APid, nullptr, 0);
}

} // namespace fbserver

class TFbTestServer
{
  public:
    TFbTestServer() : FRoot(ScratchFolder() / "fbserver"), FPassword(fbserver::RandomPassword())
    {
        std::filesystem::create_directories(ScratchFolder());
        CreateSecurityDatabase();
        // Another program may take the free port before the server binds it: then a new port.
        for (int Attempt = 0; Attempt < 3 && !FPid; ++Attempt)
            Start(fbserver::FreePort());
        if (!FPid)
            throw std::runtime_error("Firebird-Testserver startet nicht: " + fbserver::ReadFile(FRoot / "server.out"));
    }
    ~TFbTestServer()
    {
        if (FPid)
            fbserver::EndChild(FPid);
    }
    TFbTestServer(const TFbTestServer&) = delete;
    TFbTestServer& operator=(const TFbTestServer&) = delete;

    int Port() const noexcept { return FPort; }
    const std::string& UserName() const noexcept { return FUserName; }
    const std::string& Password() const noexcept { return FPassword; }
    /// "127.0.0.1/<port>:" : what a database name on this server begins with.
    std::string Prefix() const { return "127.0.0.1/" + std::to_string(FPort) + ":"; }
    /// The name of the database file AFile on this server.
    std::string DatabaseName(const std::filesystem::path& AFile) const { return Prefix() + AFile.string(); }

  private:
    std::string Config(int APort) const
    {
        return "# A Firebird server of one test program: only on 127.0.0.1, with users of its own.\n"
               "ServerMode = Super\n"
               "RemoteBindAddress = 127.0.0.1\n"
               "RemoteServicePort = " +
               std::to_string(APort) +
               "\n"
               "SecurityDatabase = " +
               (FRoot / "security3.fdb").string() +
               "\n"
               "AuthServer = Srp\n"
               "UserManager = Srp\n"
               "WireCrypt = Required\n"
               "DatabaseAccess = Restrict " +
               ScratchFolder().string() + "\n";
    }
    std::vector<std::string> Environment() const
    {
        return {"FIREBIRD=" + FRoot.string(), "FIREBIRD_LOCK=" + (FRoot / "lock").string(),
                "FIREBIRD_TMP=" + (FRoot / "lock").string()};
    }

    /// The security database with the test user, made by the embedded engine of isql in a child process
    /// (this process's engine keeps its own configuration).
    void CreateSecurityDatabase()
    {
        nuvfb::LayOutConfigRoot(FRoot.string(), Config(0));
        std::filesystem::create_directories(FRoot / "lock");
        const std::filesystem::path Script = FRoot / "users.sql";
        {
            std::ofstream Out(Script);
            std::filesystem::permissions(Script,
                                         std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
            Out << "create database '" << (FRoot / "security3.fdb").string() << "' user SYSDBA;\n"
                << "create user " << FUserName << " password '" << FPassword << "' using plugin Srp;\n"
                << "grant create database to user " << FUserName << ";\n"
                << "commit;\n";
        }
        const pid_t Isql = fbserver::SpawnChild({fbserver::IsqlProgram, "-q", "-b", "-i", Script.string()},
                                                Environment(), FRoot / "isql.out");
        int Status = 0;
        waitpid(Isql, &Status, 0);
        std::filesystem::remove(Script);
        if (!WIFEXITED(Status) || WEXITSTATUS(Status) != 0)
            throw std::runtime_error("Firebird-Testserver: Sicherheitsdatenbank nicht angelegt: " +
                                     fbserver::ReadFile(FRoot / "isql.out"));
    }

    void Start(int APort)
    {
        nuvfb::LayOutConfigRoot(FRoot.string(), Config(APort));
        const pid_t Pid = fbserver::SpawnChild({fbserver::ServerProgram}, Environment(), FRoot / "server.out");
        const auto Deadline = std::chrono::steady_clock::now() + fbserver::StartTimeout;
        while (std::chrono::steady_clock::now() < Deadline)
        {
            if (waitpid(Pid, nullptr, WNOHANG) == Pid)
                return; // ended by itself: not started
            if (fbserver::ListensOn(Pid, APort))
            {
                FPid = Pid;
                FPort = APort;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        fbserver::EndChild(Pid);
    }

    std::filesystem::path FRoot;
    std::string FUserName = "NUVTEST";
    std::string FPassword;
    pid_t FPid = 0;
    int FPort = 0;
};

/// The server of this test program, if started.
inline std::unique_ptr<TFbTestServer>& RunningFbTestServer()
{
    static std::unique_ptr<TFbTestServer> Server;
    return Server;
}

/// The server of this test program, started at the first call.
inline TFbTestServer& FbTestServer()
{
    std::unique_ptr<TFbTestServer>& Server = RunningFbTestServer();
    if (!Server)
        Server = std::make_unique<TFbTestServer>();
    return *Server;
}

/// Whether ADatabase names a database on the running test server.
inline bool OnFbTestServer(const std::string& ADatabase)
{
    const std::unique_ptr<TFbTestServer>& Server = RunningFbTestServer();
    return Server && ADatabase.starts_with(Server->Prefix());
}

} // namespace nuvtest
