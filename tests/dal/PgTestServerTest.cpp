// The private PostgreSQL server of the tests: password login only, and nothing left running once it ends.

#include "testsupport/PgTestServer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

using nuvtest::TPgTestServer;

namespace
{

/// The processes whose parent is AParent.
std::set<pid_t> ChildrenOf(pid_t AParent)
{
    // Scans /proc. Each numeric entry is a process, and its stat line holds the parent pid.
    std::set<pid_t> Result;
    for (const auto& Entry : std::filesystem::directory_iterator("/proc"))
    {
        const std::string Name = Entry.path().filename().string();
        // Skips entries such as "self" or "sys" that are not process ids.
        if (Name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream Stat(Entry.path() / "stat");
        std::string Line;
        std::getline(Stat, Line);
        // pid (comm) state ppid ...: the command may hold blanks and parentheses, the last ")" ends it.
        const auto Close = Line.rfind(')');
        if (Close == std::string::npos)
            continue;
        std::istringstream Rest(Line.substr(Close + 1));
        std::string State;
        pid_t Parent = 0;
        // After the last ")" come the state and then the parent pid. A process that vanished
        // mid-scan reads an empty line and keeps Parent at 0.
        Rest >> State >> Parent;
        if (Parent == AParent)
            Result.insert(static_cast<pid_t>(std::stoi(Name)));
    }
    return Result;
}

bool Running(pid_t APid)
{
    // Signal 0 only tests for existence. Any error other than ESRCH, such as EPERM, still means
    // the process exists.
    return kill(APid, 0) == 0 || errno != ESRCH;
}

std::string CommandLine(pid_t APid)
{
    // cmdline holds the arguments separated by NUL bytes. A substring search still finds "idle"
    // inside them.
    std::ifstream In("/proc/" + std::to_string(APid) + "/cmdline");
    std::ostringstream Text;
    Text << In.rdbuf();
    return Text.str();
}

/// Waits until a child of APostmaster serves an idle session; false after ten seconds.
bool WaitForIdleSession(pid_t APostmaster)
{
    // 200 rounds of 50 ms give the ten-second limit.
    for (int Round = 0; Round < 200; ++Round)
    {
        for (const pid_t Child : ChildrenOf(APostmaster))
            if (CommandLine(Child).find("idle") != std::string::npos)
                return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

TEST(PgTestServerTest, RefusesAWrongPassword)
{
    const TPgTestServer& Server = nuvtest::PgTestServer();
    EXPECT_NO_THROW(Server.Psql("select 1"));
    // A password with "wrong" put in front must be refused. RunToEnd reports the failed psql run
    // as std::runtime_error.
    EXPECT_THROW(nuvtest::pgserver::RunToEnd({(nuvtest::pgserver::BinFolder() / "psql").string(), "-X", "-h",
                                              Server.Host(), "-p", std::to_string(Server.Port()), "-U",
                                              Server.UserName(), "-d", "postgres", "-c", "select 1"},
                                             {"PGPASSWORD=wrong" + Server.Password()},
                                             nuvtest::ScratchFolder() / "wrong.out", nullptr, "login"),
                 std::runtime_error);
    // The server also listens on a Unix socket in its socket folder, named after its port.
    EXPECT_TRUE(std::filesystem::exists(Server.SocketFolder() / (".s.PGSQL." + std::to_string(Server.Port()))));
}

TEST(PgTestServerTest, StopsWithAllItsProcessesAlsoWithASessionOpen)
{
    // This test runs its own server in its own folder, apart from the shared one used by the first
    // test.
    const std::filesystem::path Root = nuvtest::ScratchFolder() / "pg-own";
    pid_t Postmaster = 0;
    std::set<pid_t> Processes;
    pid_t Session = 0;
    {
        TPgTestServer Server(Root);
        Postmaster = Server.Pid();
        // "sleep 60" keeps psql's stdin open, so the session stays connected and idle until the
        // shell is ended.
        Session =
            nuvtest::fbserver::SpawnChild({"/bin/sh", "-c",
                                           "sleep 60 | PGPASSWORD=\"$P\" \"$B/psql\" -X -q -h 127.0.0.1 -p " +
                                               std::to_string(Server.Port()) + " -U nuvtest -d postgres"},
                                          {"P=" + Server.Password(), "B=" + nuvtest::pgserver::BinFolder().string()},
                                          nuvtest::ScratchFolder() / "session.out");
        ASSERT_TRUE(WaitForIdleSession(Postmaster))
            << nuvtest::fbserver::ReadFile(nuvtest::ScratchFolder() / "session.out");
        // The children are recorded while the server runs, so they can be checked after it is
        // gone.
        Processes = ChildrenOf(Postmaster);
    }
    // The server's destructor ran at the end of the scope above, with the session still open. The
    // client shell is only ended afterwards.
    nuvtest::fbserver::EndChild(Session);
    EXPECT_FALSE(Running(Postmaster));
    for (const pid_t Child : Processes)
        EXPECT_FALSE(Running(Child)) << "process " << Child << " of the server still runs: " << CommandLine(Child);
}

} // namespace
