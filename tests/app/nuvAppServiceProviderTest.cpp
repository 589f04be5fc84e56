/*
 * Tests for the application service provider. They cover deriving folders from the program path
 * and choosing the runtime and trace folders through environment variables. They check how
 * StoreASP and RetrieveASP own the single stored provider, and how TdmMainCommon starts up against
 * a real embedded Firebird database with configuration files written into a scratch folder.
 * Environment guards restore every variable they change. The StartupTest fixture builds a fresh
 * program folder for each test and clears the stored provider afterwards.
 */
#include "app/modMainCommon.h"
#include "app/nuvAppServiceProvider.h"
#include "app/nuvAppServiceProviderDB.h"

#include "dal/nuvDALConnection.h"
#include "dal/firebird/nuvDALConnectionFB_IB.h"
#include "dal/nuvIniFile.h"
#include "dataobject/nuvDataObject.h"
#include "dataobject/nuvSQLTrace.h"
#include "dod/nuvDataObjectDefinition.h"
#include "foundation/nuvOSProcedures.h"
#include "testsupport/FbTestDatabase.h"
#include "testsupport/ExpectRaises.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace nuv;

namespace
{

namespace fs = std::filesystem;

/// Sets (or, for nullptr, removes) an environment variable for the lifetime of the guard and restores the
/// previous value.
class TEnvironmentGuard
{
  public:
    // The old value is taken before anything is changed. An empty FOld means the variable was
    // unset, and the destructor then unsets it again.
    TEnvironmentGuard(const char* AName, const char* AValue) : FName(AName)
    {
        // The value is copied into a string because setenv may invalidate the pointer that getenv
        // returned.
        if (const char* Old = std::getenv(AName))
            FOld = Old;
        if (AValue)
            setenv(AName, AValue, 1);
        else
            unsetenv(AName);
    }
    ~TEnvironmentGuard()
    {
        if (FOld)
            setenv(FName, FOld->c_str(), 1);
        else
            unsetenv(FName);
    }
    // Copying is forbidden so that each guard restores the variable exactly once.
    TEnvironmentGuard(const TEnvironmentGuard&) = delete;
    TEnvironmentGuard& operator=(const TEnvironmentGuard&) = delete;

  private:
    // The pointer is not owned; the caller's name must outlive the guard, which string literals
    // do.
    const char* FName;
    std::optional<std::string> FOld;
};

/// Points $TMPDIR at AFolder and $XDG_CACHE_HOME at its "cache", with no $XDG_RUNTIME_DIR: the user's
/// runtime folder is then AFolder/nuv-user-<uid>, or the cache's "nuv" when that is not the user's.
class TTempDirGuard
{
  public:
    // setenv copies its value, so the temporary path built for the cache folder may go away after
    // construction.
    explicit TTempDirGuard(const fs::path& AFolder)
        : FTemp("TMPDIR", AFolder.c_str()), FCache("XDG_CACHE_HOME", (AFolder / "cache").c_str()),
          FRuntime("XDG_RUNTIME_DIR", nullptr)
    {
    }

  private:
    TEnvironmentGuard FTemp, FCache, FRuntime;
};

// One row per program path, giving every folder and name the provider is expected to derive from
// it.
struct TFolderCase
{
    const char* ExeName;
    const char* AppName;
    const char* BinPath;
    const char* ProgPath;
    const char* CfgPath;
    const char* DataPath;
    const char* RptPath;
    const char* DOCfgPath;
};

TEST(AppServiceProvider, DerivesFoldersFromTheProgramFile)
{
    // The ".exe" suffix is dropped from the application name. ProgPath is the parent of BinPath
    // with a trailing slash, and the Config and Data folders are built on ProgPath.
    const TFolderCase Cases[] = {
        {"/opt/App/bin/Objwright", "Objwright", "/opt/App/bin/", "/opt/App/", "/opt/App/Config", "/opt/App/Data",
         "/opt/App/Config/Report", "/opt/App/Config/DOD"},
        {"/opt/App/bin/Codebench.exe", "Codebench", "/opt/App/bin/", "/opt/App/", "/opt/App/Config", "/opt/App/Data",
         "/opt/App/Config/Report", "/opt/App/Config/DOD"},
        // A program at the root: the installation folder is empty, the others hang off the root.
        {"/Objwright", "Objwright", "/", "", "/Config", "/Data", "/Config/Report", "/Config/DOD"},
        {"/bin/Objwright", "Objwright", "/bin/", "/", "/Config", "/Data", "/Config/Report", "/Config/DOD"},
    };
    // The guard is set before any provider exists, so every derived runtime path lies under this
    // scratch folder.
    const fs::path Temp = nuvtest::ScratchFolder() / "derive-tmp";
    fs::create_directories(Temp);
    const TTempDirGuard TempDir(Temp);
    for (const TFolderCase& Case : Cases)
    {
        SCOPED_TRACE(Case.ExeName);
        TnuvAppServiceProviderDB Provider;
        Provider.SetAppExeName(Case.ExeName);
        EXPECT_EQ(Provider.AppExeName(), Case.ExeName);
        EXPECT_EQ(Provider.AppName(), Case.AppName);
        EXPECT_EQ(Provider.BinPath(), Case.BinPath);
        EXPECT_EQ(Provider.ProgPath(), Case.ProgPath);
        EXPECT_EQ(Provider.CfgPath(), Case.CfgPath);
        EXPECT_EQ(Provider.DataPath(), Case.DataPath);
        EXPECT_EQ(Provider.RptPath(), Case.RptPath);
        EXPECT_EQ(Provider.DOCfgPath(), Case.DOCfgPath);
        ASSERT_NE(Provider.AppConfig(), nullptr);
        EXPECT_EQ(Provider.AppConfig()->FileName(), std::string(Case.CfgPath) + "/AppConfig.ini");
        EXPECT_EQ(Provider.ConnectionManager().GetCfgFileName(), Provider.AppConfig()->FileName());
        // A missing configuration file reads as empty: the main connection is then named Main.
        EXPECT_EQ(Provider.ConnectionName(), "Main");
        // The expected runtime folder is nuv-user-<uid> under Temp, because the guard removed
        // XDG_RUNTIME_DIR.
        const fs::path Runtime = Temp / ("nuv-user-" + std::to_string(::geteuid()));
        EXPECT_EQ(Provider.DOTraceFileName(),
                  (Runtime / "TARN" / "DOTrace" / (std::string(Case.AppName) + "-Trace.sql")).string());
        // Deriving the trace file name must not create any folder.
        EXPECT_FALSE(fs::exists(Runtime / "TARN")) << "no trace folder while tracing is off";
        // Setting the program name also moves the trace file name used by data objects.
        EXPECT_EQ(TnuvDOTraceSettings::GetTraceFileName(), Provider.DOTraceFileName()) << "data objects trace there";
    }
}

// A freshly built provider has derived nothing yet: no paths, no configuration object and no
// connection.
TEST(AppServiceProvider, NewProviderHasOnlyTheConfigurationFileName)
{
    TnuvAppServiceProviderDB Provider;
    EXPECT_EQ(Provider.AppConfigFileName(), "AppConfig.ini");
    EXPECT_EQ(Provider.AppConfig(), nullptr);
    EXPECT_EQ(Provider.CfgPath(), "");
    EXPECT_EQ(Provider.Connection(), nullptr);
    EXPECT_FALSE(Provider.DOTraceEnabled());
}

// Another local user creates, in the shared temporary folder, every name the user's programs might take:
// the start goes on in the user's cache folder.
TEST(AppServiceProvider, FoldersAnotherUserCreatedFirstDoNotStopTheStart)
{
    const fs::path Temp = nuvtest::ScratchFolder() / "shared-tmp";
    fs::create_directories(Temp);
    // Full permissions with the sticky bit make the scratch folder behave like a shared temporary
    // folder.
    fs::permissions(Temp, fs::perms::all | fs::perms::sticky_bit);
    const fs::path Theirs = Temp / ("nuv-user-" + std::to_string(::geteuid()));
    // These are exactly the names the provider would otherwise choose for its runtime and trace
    // folders.
    for (const fs::path& Folder : {Temp / "TARN", Temp / "TARN" / "DOTrace", Theirs})
    {
        fs::create_directory(Folder);
        fs::permissions(Folder, fs::perms::all);
        // As root the folders go to the user nobody; any other user finds them its own but open to all.
        if (::geteuid() == 0)
        {
            // ASSERT_EQ stops the test if the ownership change fails, instead of testing with
            // folders the user still owns.
            ASSERT_EQ(::chown(Folder.c_str(), 65534, 65534), 0);
        }
    }
    const TTempDirGuard TempDir(Temp);
    TnuvAppServiceProviderDB Provider;
    // Choosing the folders must not throw, even though every candidate name in Temp is taken.
    ASSERT_NO_THROW(Provider.SetAppExeName("/opt/App/bin/Objwright"));
    // The fallback is the "nuv" folder below XDG_CACHE_HOME, which the guard set to Temp/cache.
    const fs::path Private = Temp / "cache" / "nuv";
    EXPECT_EQ(Provider.DOTraceFileName(), (Private / "TARN" / "DOTrace" / "Objwright-Trace.sql").string());
    EXPECT_FALSE(fs::exists(Private / "TARN"));
    Provider.SetDOTraceEnabled(true);
    EXPECT_TRUE(fs::is_directory(Private / "TARN" / "DOTrace")) << "made when the trace is switched on";
    // The folder created for the trace is open to its owner only.
    EXPECT_EQ(fs::status(Private / "TARN" / "DOTrace").permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_TRUE(fs::is_empty(Theirs)) << "nothing goes into the other user's folder";
    // Tracing is switched off again so that later tests do not trace.
    Provider.SetDOTraceEnabled(false);
}

// XDG_RUNTIME_DIR is used only while the folder it names is open to its owner alone. Adding group
// read and exec makes the per-user folder in Temp win. Both results end in a slash.
TEST(AppServiceProvider, TheRuntimeFolderComesFromXdgRuntimeDirWhenItIsTheUsersAlone)
{
    const fs::path Temp = nuvtest::ScratchFolder() / "runtime-tmp";
    const fs::path Runtime = Temp / "run-user";
    fs::create_directories(Runtime);
    const TTempDirGuard TempDir(Temp);
    const struct
    {
        fs::perms Mode;
        fs::path Expected;
    } Cases[] = {
        {fs::perms::owner_all, Runtime},
        {fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec,
         Temp / ("nuv-user-" + std::to_string(::geteuid()))},
    };
    // This guard is destroyed before TempDir, so XDG_RUNTIME_DIR first returns to the unset state
    // TempDir made, and TempDir then restores the original value.
    const TEnvironmentGuard Variable("XDG_RUNTIME_DIR", Runtime.c_str());
    for (const auto& Case : Cases)
    {
        fs::permissions(Runtime, Case.Mode);
        EXPECT_EQ(GetUserRuntimePath(), Case.Expected.string() + "/");
    }
}

/// Counts how many providers of this class are alive.
class TCountedProvider : public TnuvAppServiceProvider
{
  public:
    // The counter is shared by every instance and shows whether StoreASP destroyed the provider it
    // replaced.
    static inline int Alive = 0;
    TCountedProvider() { ++Alive; }
    ~TCountedProvider() override { --Alive; }
};

TEST(AppServiceProvider, StoreASPFreesThePreviousProvider)
{
    // StoreASP takes ownership. Storing a second provider destroys the first, so Alive stays 1.
    StoreASP(std::make_unique<TCountedProvider>());
    TnuvAppServiceProvider* First = RetrieveASP();
    ASSERT_NE(First, nullptr);
    EXPECT_EQ(TCountedProvider::Alive, 1);
    // RetrieveASPDB returns null when the stored provider is not a TnuvAppServiceProviderDB.
    EXPECT_EQ(RetrieveASPDB(), nullptr) << "not a database provider";

    StoreASP(std::make_unique<TCountedProvider>());
    EXPECT_EQ(TCountedProvider::Alive, 1);
    EXPECT_NE(RetrieveASP(), nullptr);

    // Storing null frees the current provider and leaves no provider stored.
    StoreASP(nullptr);
    EXPECT_EQ(TCountedProvider::Alive, 0);
    EXPECT_EQ(RetrieveASP(), nullptr);
}

TEST(AppServiceProvider, DefinitionsTakeTheirFolderFromTheStoredProvider)
{
    // The definition folder is the stored provider's CfgPath plus "/DOD/". With no stored provider
    // it falls back to the relative "DOD/".
    auto Provider = std::make_unique<TnuvAppServiceProviderDB>();
    Provider->SetCfgPath("/opt/App/Config");
    StoreASP(std::move(Provider));
    EXPECT_EQ(TnuvDataObjectDefinition().GetDefinitionFilePath(), "/opt/App/Config/DOD/");
    StoreASP(nullptr);
    EXPECT_EQ(TnuvDataObjectDefinition().GetDefinitionFilePath(), "DOD/");
}

// ---------------------------------------------------------------------------------------------------------
// Start-up from a program folder on a real embedded database

/// A main data module whose program lives in a temporary installation folder.
class TTestMainModule : public TdmMainCommon
{
  public:
    // The overrides fix the program path, count the hook calls and decide what InternalExecute
    // returns.
    explicit TTestMainModule(std::string AExeName) : FExeName(std::move(AExeName)) {}
    bool ExecuteResult = true;
    bool ConnectedBeforeOpen = true;
    int BeforeOpenCalls = 0;

  protected:
    std::string RetrieveApplicationExeName() override { return FExeName; }
    void DoBeforeOpenConnectionMain() override
    {
        ++BeforeOpenCalls;
        // A null connection counts as connected. ConnectedBeforeOpen therefore becomes false only
        // when the hook sees a connection object that is not yet open.
        auto* Connection = dynamic_cast<TnuvDALConnectionFB_IB*>(ServiceProvider()->Connection());
        ConnectedBeforeOpen = Connection == nullptr || Connection->Connected();
    }
    bool InternalExecute() override { return ExecuteResult; }

  private:
    std::string FExeName;
};

class StartupTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        FProgFolder = nuvtest::ScratchFolder() / "prog";
        // Leftovers from an earlier run are removed so that no old configuration file is read.
        fs::remove_all(FProgFolder);
        fs::create_directories(FProgFolder / "bin");
        fs::create_directories(FProgFolder / "Config");
    }
    void TearDown() override
    {
        // The stored provider is freed here so that no test sees another test's provider.
        StoreASP(nullptr);
        std::error_code Error;
        // The error_code overload keeps TearDown from throwing when removal fails.
        fs::remove_all(FProgFolder, Error);
    }
    void WriteConfig(const std::string& AText) const
    {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // ActionStartup reads it.
        std::ofstream(FProgFolder / "Config" / "AppConfig.ini") << AText;
    }
    // The section points at this test's database and ends with a newline, so callers can append
    // further keys such as SQLTrace.
    std::string Section(const std::string& AName) const
    {
        return "[" + AName +
               "]\nConnectionType=Firebird-IB\nDescription=Testdatenbank\nUser_Name=SYSDBA\nPassword=masterkey\n"
               "SQLDialect=3\nDatabase=" +
               FDatabase.Path() + "\n";
    }
    // The program sits in bin, so ProgPath is FProgFolder and the default configuration folder is
    // FProgFolder/Config.
    std::string ExeName() const { return (FProgFolder / "bin" / "Objwright").string(); }

    nuvtest::TFbTestDatabase FDatabase;
    fs::path FProgFolder;
};

TEST_F(StartupTest, WithoutAppStandardOpensSectionMain)
{
    WriteConfig(Section("Main"));
    TTestMainModule Module(ExeName());
    ASSERT_TRUE(Module.ActionStartup());

    TnuvAppServiceProviderDB* Provider = RetrieveASPDB();
    ASSERT_NE(Provider, nullptr);
    EXPECT_EQ(Provider, Module.ServiceProvider());
    EXPECT_EQ(Provider->CfgPath(), (FProgFolder / "Config").string());
    EXPECT_EQ(Provider->ConnectionName(), "Main");
    EXPECT_EQ(Provider->Owner(), &Module);
    EXPECT_EQ(Module.BeforeOpenCalls, 1);
    // The hook ran once, after the connection object existed but before it was opened.
    EXPECT_FALSE(Module.ConnectedBeforeOpen);
    auto* Connection = dynamic_cast<TnuvDALConnectionFB_IB*>(Provider->Connection());
    ASSERT_NE(Connection, nullptr);
    EXPECT_TRUE(Connection->Connected());
    EXPECT_EQ(Connection->Parameters().Value("Description"), "Testdatenbank");
    EXPECT_FALSE(fs::exists(Provider->DOTraceFileName())) << "nothing was traced";
}

TEST_F(StartupTest, AppStandardNamesTheMainConnection)
{
    // The Main section names a database that does not exist, so the start succeeds only if
    // App-Standard redirects it to Test. SQLTrace on Test should create the trace folder.
    WriteConfig("[App-Standard]\nConnectionMain=Test\n\n" + Section("Test") +
                "SQLTrace=True\n\n[Main]\nConnectionType=Firebird-IB\nDatabase=/nowhere/x.fdb\nSQLDialect=3\n");
    TTestMainModule Module(ExeName());
    ASSERT_TRUE(Module.ActionStartup());
    TnuvAppServiceProviderDB* Provider = RetrieveASPDB();
    EXPECT_EQ(Provider->ConnectionName(), "Test");
    EXPECT_TRUE(fs::is_directory(fs::path(Provider->DOTraceFileName()).parent_path())) << "the connection traces";
    EXPECT_EQ(Provider->Connection()->Parameters().Value("Database"), FDatabase.Path());
    const auto& Names = Provider->ConnectionManager().ConnectionNames();
    ASSERT_EQ(Names.size(), 2u);
    EXPECT_EQ(Names[0].first, "Test");
}

TEST_F(StartupTest, WithoutConfigurationTheStartFailsAtConnectionMain)
{
    TTestMainModule Module(ExeName());
    // Without any configuration file the start stops when it looks up the Main connection.
    nuvtest::ExpectRaises<EnuvDALConnectionManager>(
        [&] { Module.ActionStartup(); }, "EnuvDALConnectionManager",
        "ConnectionManager.RetriveConnection('Main'): die angegebene Connection ist nicht konfiguriert");
    // The provider was stored before the failing step and stays until the module goes.
    EXPECT_NE(RetrieveASP(), nullptr);
    EXPECT_EQ(RetrieveASPDB()->Connection(), nullptr);
    // The hook is not called when the connection could not be set up.
    EXPECT_EQ(Module.BeforeOpenCalls, 0);
}

TEST_F(StartupTest, UnknownConnectionTypeAndRefusedConnectionLeaveTheStart)
{
    const struct
    {
        const char* Config;
        const char* ClassName;
        const char* Message; // nullptr: the database engine's text, not checked
    } Cases[] = {
        {"[Main]\nConnectionType=Oracle\n", "Exception",
         "TnuvDALConnectionFactory.RetriveConnectionClass(): die Connection-Klasse \"Oracle\" ist nicht registriert"},
        {"[Main]\nConnectionType=Firebird-IB\nSQLDialect=3\nUser_Name=SYSDBA\nDatabase=/nowhere/missing.fdb\n",
         "EnuvDALConnectionLost", nullptr}, // the engine's SQLSTATE 08001: no connection could be made
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Config);
        WriteConfig(Case.Config);
        TTestMainModule Module(ExeName());
        // Catching the common base lets both cases run through one call; the class is told apart
        // by its name string.
        nuvtest::ExpectRaises<std::exception>([&] { Module.ActionStartup(); }, Case.ClassName,
                                              Case.Message ? ::testing::Matcher<const std::string&>(Case.Message)
                                                           : ::testing::A<const std::string&>());
    }
}

TEST_F(StartupTest, StartupStepsAfterTheConnection)
{
    WriteConfig(Section("Main"));
    {
        TTestMainModule Module(ExeName());
        // With AutoConnect off and InternalExecute returning false, the start reports false and
        // leaves the main connection unopened.
        Module.SetAutoConnect(false);
        Module.ExecuteResult = false;
        EXPECT_FALSE(Module.ActionStartup());
        EXPECT_EQ(Module.BeforeOpenCalls, 0);
        EXPECT_EQ(RetrieveASPDB()->Connection(), nullptr) << "left to the program";
        // OpenMainConnection returns an empty reason when it connects.
        EXPECT_EQ(RetrieveASPDB()->OpenMainConnection(), "");
        auto* Connection = dynamic_cast<TnuvDALConnectionFB_IB*>(RetrieveASPDB()->Connection());
        ASSERT_NE(Connection, nullptr);
        EXPECT_TRUE(Connection->Connected());
    }
    // Destroying the module frees the provider and with it the main connection.
    EXPECT_EQ(RetrieveASP(), nullptr);
}

TEST_F(StartupTest, ProgramThatOpensItsConnectionStartsWithoutTheDatabase)
{
    // A program that can work offline starts whatever is wrong with its connection, and learns why.
    const struct
    {
        const char* Config; // nullptr: no configuration file at all, as after installing a package
        const char* Reason;
        bool ConnectionSetUp;
    } Cases[] = {
        {nullptr, "die angegebene Connection ist nicht konfiguriert", false},
        {"[Other]\nConnectionType=Firebird-IB\n", "die angegebene Connection ist nicht konfiguriert", false},
        {"[Main]\nConnectionType=Firebird-IB\nSQLDialect=3\nUser_Name=SYSDBA\nDatabase=/nowhere/missing.fdb\n", "",
         true},
    };
    // XDG_CONFIG_HOME points at a folder that does not exist, so no user configuration file can
    // stand in for the missing program file.
    const TEnvironmentGuard NoUserConfiguration("XDG_CONFIG_HOME", (FProgFolder / "empty-config-home").c_str());
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Config ? Case.Config : "no file");
        // fs::remove returns false rather than throwing when the file is absent, so each case
        // starts with no file.
        fs::remove(FProgFolder / "Config" / "AppConfig.ini");
        if (Case.Config)
            WriteConfig(Case.Config);
        TTestMainModule Module(ExeName());
        Module.SetAutoConnect(false);
        ASSERT_TRUE(Module.ActionStartup());
        const std::string Reason = RetrieveASPDB()->OpenMainConnection();
        // In the third case the empty reason matches any text; the next check still demands that
        // the engine gave one.
        EXPECT_THAT(Reason, ::testing::HasSubstr(Case.Reason));
        EXPECT_FALSE(Reason.empty());
        // A known but unreachable database still leaves a connection object behind; a missing
        // section leaves none.
        EXPECT_EQ(RetrieveASPDB()->Connection() != nullptr, Case.ConnectionSetUp);
    }
}

TEST_F(StartupTest, UsersOwnConfigurationWhenTheProgramHasNone)
{
    // An installed program's Config is the machine's, often empty; the user's own file then serves.
    const fs::path UserConfigHome = FProgFolder / "home-config";
    // The user's file lies in the "nuvdod" folder under XDG_CONFIG_HOME.
    fs::create_directories(UserConfigHome / "nuvdod");
    std::ofstream(UserConfigHome / "nuvdod" / "AppConfig.ini") << "[App-Standard]\nConnectionMain=Mine\n";
    const TEnvironmentGuard ConfigHome("XDG_CONFIG_HOME", UserConfigHome.c_str());
    {
        TTestMainModule Module(ExeName());
        Module.SetAutoConnect(false);
        ASSERT_TRUE(Module.ActionStartup());
        EXPECT_EQ(RetrieveASPDB()->CfgPath(), (UserConfigHome / "nuvdod").string());
        EXPECT_EQ(RetrieveASPDB()->ConnectionName(), "Mine");
        // The DOD folder follows the configuration file that was actually used.
        EXPECT_EQ(RetrieveASPDB()->DOCfgPath(), (UserConfigHome / "nuvdod" / "DOD").string());
    }
    // The program's own file comes first: a build or installation that carries one is never redirected.
    WriteConfig("[App-Standard]\nConnectionMain=Program\n");
    TTestMainModule Module(ExeName());
    Module.SetAutoConnect(false);
    ASSERT_TRUE(Module.ActionStartup());
    EXPECT_EQ(RetrieveASPDB()->CfgPath(), (FProgFolder / "Config").string());
    EXPECT_EQ(RetrieveASPDB()->ConnectionName(), "Program");
}

TEST_F(StartupTest, ConfigurationFileGivenByPathWhereverItLies)
{
    // The program's own Config/AppConfig.ini names a database that does not exist: it must not be read.
    WriteConfig("[Main]\nConnectionType=Firebird-IB\nDatabase=/nowhere/x.fdb\nSQLDialect=3\n");
    const fs::path Elsewhere = FProgFolder / "elsewhere";
    fs::create_directories(Elsewhere);
    std::ofstream(Elsewhere / "Demo.ini") << "[App-Standard]\nConnectionMain=Demo\n\n" << Section("Demo");

    TTestMainModule Module(ExeName());
    // The ".." in the given path is resolved: CfgPath comes out as the plain Elsewhere folder.
    Module.SetAppConfigFile((FProgFolder / "bin" / ".." / "elsewhere" / "Demo.ini").string());
    ASSERT_TRUE(Module.ActionStartup());
    TnuvAppServiceProviderDB* Provider = RetrieveASPDB();
    EXPECT_EQ(Provider->CfgPath(), Elsewhere.string());
    EXPECT_EQ(Provider->AppConfigFileName(), "Demo.ini");
    EXPECT_EQ(Provider->AppConfig()->FileName(), (Elsewhere / "Demo.ini").string());
    EXPECT_EQ(Provider->DOCfgPath(), (Elsewhere / "DOD").string());
    EXPECT_EQ(Provider->RptPath(), (Elsewhere / "Report").string());
    EXPECT_EQ(Provider->ProgPath(), FProgFolder.string() + "/") << "the other folders follow the program";
    EXPECT_EQ(Provider->ConnectionName(), "Demo");
    auto* Connection = dynamic_cast<TnuvDALConnectionFB_IB*>(Provider->Connection());
    ASSERT_NE(Connection, nullptr);
    EXPECT_TRUE(Connection->Connected());
}

TEST_F(StartupTest, ConfigurationFileGivenByPathMustExist)
{
    // A missing file and a folder in place of the file are refused by different exception classes
    // with different texts.
    const std::string Missing = (FProgFolder / "fehlt.ini").string();
    const std::string Folder = (FProgFolder / "Config").string();
    const struct
    {
        std::string Given;
        std::string ClassName;
        std::string Message;
    } Cases[] = {
        {Missing, "EnuvException", "Konfigurationsdatei '" + Missing + "' existiert nicht"},
        {Folder, "EnuvIniFile", "Die Konfigurationsdatei '" + Folder + "' ist ein Verzeichnis, keine Datei"},
    };
    for (const auto& Case : Cases)
    {
        SCOPED_TRACE(Case.Given);
        TTestMainModule Module(ExeName());
        Module.SetAppConfigFile(Case.Given);
        nuvtest::ExpectRaises<EnuvException>([&] { Module.ActionStartup(); }, Case.ClassName, Case.Message);
        // The provider stays stored after the refused start, though it has no connection.
        EXPECT_EQ(RetrieveASPDB()->Connection(), nullptr);
    }
    TnuvAppServiceProviderDB Provider;
    // The check runs as soon as SetAppConfigFile is called, before any start, and an empty name
    // counts as missing.
    nuvtest::ExpectRaises<EnuvException>([&] { Provider.SetAppConfigFile(""); }, "EnuvException",
                                         "Konfigurationsdatei '' existiert nicht");
}

} // namespace
