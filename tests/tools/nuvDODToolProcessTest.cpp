// dodtool as a separate process: what a shell sees of lost output and of a save killed half-way. "dodtool
// run" into a full disk and a closed pipe is tested on the demo database (demo/test/dodtool-run-demo.sh).

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{

namespace fs = std::filesystem;

const fs::path DemoFolder = NUV_DEMO_DIR;

std::string ReadFile(const fs::path& AFile)
{
    std::ifstream In(AFile, std::ios::binary);
    std::ostringstream Text;
    Text << In.rdbuf();
    return Text.str();
}

void WriteFile(const fs::path& AFile, const std::string& AText)
{
    std::ofstream(AFile, std::ios::binary) << AText;
}

struct TExit
{
    int Status = -1; // as waitpid gives it
    std::string Err;
    bool Exited(int ACode) const { return WIFEXITED(Status) && WEXITSTATUS(Status) == ACode; }
    bool Killed() const { return WIFSIGNALED(Status) && WTERMSIG(Status) == SIGKILL; }
};

/// A scratch folder of the test, removed afterwards.
class DODToolProcessTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        FFolder = fs::temp_directory_path() / ("nuv-dodtool-" + std::to_string(getpid()));
        fs::remove_all(FFolder);
        fs::create_directories(FFolder);
    }
    void TearDown() override
    {
        std::error_code Error;
        fs::remove_all(FFolder, Error);
    }

    /// Runs AArgv (the program looked up in PATH) with its output on the handle AOut and its errors in a
    /// file; waits for it to end.
    TExit Spawn(const std::vector<std::string>& AArgv, int AOut) const
    {
        const fs::path ErrFile = FFolder / "stderr.txt";
        posix_spawn_file_actions_t Actions;
        posix_spawn_file_actions_init(&Actions);
        posix_spawn_file_actions_adddup2(&Actions, AOut, STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&Actions, STDERR_FILENO, ErrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<char*> Argv;
        for (const std::string& Arg : AArgv)
            Argv.push_back(const_cast<char*>(Arg.c_str())); // posix_spawn's signature only; nothing is changed
        Argv.push_back(nullptr);
        // The child starts with SIGPIPE's default action, whatever the test runner chose: the program has to
        // deal with a closed pipe itself.
        posix_spawnattr_t Attributes;
        posix_spawnattr_init(&Attributes);
        sigset_t Default;
        sigemptyset(&Default);
        sigaddset(&Default, SIGPIPE);
        posix_spawnattr_setsigdefault(&Attributes, &Default);
        posix_spawnattr_setflags(&Attributes, POSIX_SPAWN_SETSIGDEF);
        pid_t Child = 0;
        TExit Result;
        if (posix_spawnp(&Child, Argv[0], &Actions, &Attributes, Argv.data(), environ) == 0)
            waitpid(Child, &Result.Status, 0);
        posix_spawnattr_destroy(&Attributes);
        posix_spawn_file_actions_destroy(&Actions);
        Result.Err = ReadFile(ErrFile);
        return Result;
    }
    /// Runs dodtool with AArgs and its output going to AOut.
    TExit DODTool(std::vector<std::string> AArgs, int AOut) const
    {
        AArgs.insert(AArgs.begin(), NUV_DODTOOL);
        return Spawn(AArgs, AOut);
    }
    /// Runs dodtool with its output going to a pipe whose reading end is closed already.
    TExit DODToolIntoClosedPipe(const std::vector<std::string>& AArgs) const
    {
        int Pipe[2];
        if (pipe2(Pipe, O_CLOEXEC) != 0)
            return {};
        close(Pipe[0]);
        const TExit Result = DODTool(AArgs, Pipe[1]);
        close(Pipe[1]);
        return Result;
    }
    /// Runs dodtool with its output going to /dev/full.
    TExit DODToolIntoFullDisk(const std::vector<std::string>& AArgs) const
    {
        const int Full = open("/dev/full", O_WRONLY | O_CLOEXEC);
        const TExit Result = DODTool(AArgs, Full);
        close(Full);
        return Result;
    }

    fs::path FFolder;
};

TEST_F(DODToolProcessTest, LostOutputOfEveryCommandIsAnErrorWithAMessage)
{
    const std::string Definition = (DemoFolder / "dod" / "Artikel.dod").string();
    const std::vector<std::vector<std::string>> Commands = {
        {"--help"}, {"check", Definition}, {"sql", Definition, "--view", "Detail"}};
    for (const auto& Args : Commands)
    {
        SCOPED_TRACE(Args.front());
        const TExit Full = DODToolIntoFullDisk(Args);
        EXPECT_TRUE(Full.Exited(1)) << Full.Status;
        EXPECT_EQ(Full.Err, "Die Ausgabe kann nicht geschrieben werden: No space left on device\n");
        const TExit Pipe = DODToolIntoClosedPipe(Args);
        EXPECT_TRUE(Pipe.Exited(1)) << Pipe.Status; // not a death by SIGPIPE
        EXPECT_EQ(Pipe.Err, "Die Ausgabe kann nicht geschrieben werden: Broken pipe\n");
    }
}

/// A save into a file with a second hard link, killed at each write, sync, cut and rename of the save in
/// turn (strace delivers SIGKILL as the call starts): the file is the old or the new definition, or, when
/// the kill came while it was rewritten in place, the old one is whole in the backup beside it. The next
/// save then finishes the job and leaves nothing behind.
TEST_F(DODToolProcessTest, ASaveKilledAtAnyStepLeavesTheOldContentWholeOrTheNewOne)
{
    const fs::path In = FFolder / "Kunde.dod";
    const fs::path Target = FFolder / "Ziel.dod";
    const fs::path Link = FFolder / "Zweitname.dod";
    fs::copy_file(DemoFolder / "dod" / "Kunde.dod", In);
    ASSERT_TRUE(DODTool({"save", In.string(), (FFolder / "Neu.dod").string()}, STDOUT_FILENO).Exited(0));
    const std::string New = ReadFile(FFolder / "Neu.dod");
    fs::remove(FFolder / "Neu.dod");
    // Longer than the new text, so that a rewrite cut short keeps an old tail.
    const std::string Old = ReadFile(In) + "<!--" + std::string(200000, 'a') + "-->\n";
    const auto Backups = [this] {
        std::vector<fs::path> Result;
        for (const fs::directory_entry& Entry : fs::directory_iterator(FFolder))
            if (Entry.path().filename().string().starts_with(".nuv-"))
                Result.push_back(Entry.path());
        return Result;
    };

    bool SawMixed = false;
    for (const char* Call : {"write", "fsync", "ftruncate", "fallocate", "rename", "unlink"})
        for (int When = 1; When <= 3; ++When)
        {
            SCOPED_TRACE(std::string(Call) + " #" + std::to_string(When));
            for (const fs::path& Leftover : Backups())
                fs::remove(Leftover);
            fs::remove(Target);
            fs::remove(Link);
            WriteFile(Target, Old);
            fs::create_hard_link(Target, Link);

            const TExit Killed = Spawn({"strace", "-f", "-qq", "-o", "/dev/null", "-e",
                                        "inject=" + std::string(Call) + ":signal=KILL:when=" + std::to_string(When),
                                        NUV_DODTOOL, "save", In.string(), Target.string()},
                                       STDOUT_FILENO);
            ASSERT_TRUE(Killed.Killed() || Killed.Exited(0)) << Killed.Status << Killed.Err;
            const std::string Content = ReadFile(Target);
            if (Content != Old && Content != New)
            {
                SawMixed = true;
                const std::vector<fs::path> Kept = Backups();
                ASSERT_EQ(Kept.size(), 1u);
                EXPECT_EQ(ReadFile(Kept.front()), Old);
            }
            EXPECT_TRUE(fs::equivalent(Target, Link));

            ASSERT_TRUE(DODTool({"save", In.string(), Target.string()}, STDOUT_FILENO).Exited(0));
            EXPECT_EQ(ReadFile(Target), New);
            EXPECT_TRUE(fs::equivalent(Target, Link));
            EXPECT_TRUE(Backups().empty());
        }
    EXPECT_TRUE(SawMixed); // the kills did reach the rewrite itself
}

} // namespace
