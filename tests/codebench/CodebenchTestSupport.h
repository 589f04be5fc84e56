#pragma once

// A program folder with a main connection (never opened), a roaming folder of its own and copies of the
// fixture definitions, for the toolbox's forms.

#include "app/nuvAppServiceProviderDB.h"
#include "forms/nuvFApplication.h"
#include "forms/nuvFSupport.h"
#include "foundation/nuvOSProcedures.h"
#include "testsupport/QtTestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace nuv;

namespace fs = std::filesystem;

inline std::string ReadFile(const fs::path& APath)
{
    std::ifstream LFile(APath, std::ios::binary);
    std::ostringstream LText;
    LText << LFile.rdbuf();
    return LText.str();
}

inline void WriteFile(const fs::path& APath, const std::string& AText)
{
    std::ofstream(APath, std::ios::binary) << AText;
}

/// Per test: a fresh <tmp>/nuv-codebench-XXXXXX/, removed after the test, with prog/bin, prog/Config/AppConfig.ini
/// (main connection "Main" with the given description), prog/Config/DOD with the fixture definitions, and xdg/ as the
/// roaming folder. The provider is stored for GetASP.
class TCodebenchTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(FFolder.isValid()) << FFolder.errorString().toStdString();
        FRoot = FFolder.path().toStdString();
        fs::create_directories(FRoot / "prog" / "bin");
        fs::create_directories(FRoot / "prog" / "Config" / "DOD");
        fs::create_directories(FRoot / "xdg");
        setenv("XDG_CONFIG_HOME", (FRoot / "xdg").c_str(), 1);
        for (const char* LName : {"Einfach.dod", "Mehrfach.dod"})
            fs::copy_file(fs::path(NUV_TEST_DATA_DIR) / LName, DODFolder() / LName);
        GShownErrors.clear();
        GShownInformations.clear();
        StoreProvider("Test DB");
    }
    void TearDown() override
    {
        StoreASP(nullptr);
        SetKeyStateFunction({});
    }

    /// Stores a new provider whose main connection has ADescription as "Description".
    void StoreProvider(const std::string& ADescription)
    {
        WriteFile(FRoot / "prog" / "Config" / "AppConfig.ini",
                  "[Main]\nConnectionType=Firebird-IB\nDescription=" + ADescription +
                      "\nUser_Name=SYSDBA\nPassword=\nSQLDialect=3\nDatabase=" + (FRoot / "none.fdb").string() + "\n");
        auto LProvider = std::make_unique<TnuvAppServiceProviderDB>();
        LProvider->SetAppExeName((FRoot / "prog" / "bin" / "Codebench").string());
        LProvider->InitMainConnection();
        StoreASP(std::move(LProvider));
    }

    fs::path DODFolder() const { return FRoot / "prog" / "Config" / "DOD"; }
    std::string DOD(const std::string& AName) const { return (DODFolder() / AName).string(); }
    fs::path ListFile(const std::string& ADescription = "Test DB") const
    {
        return FRoot / "xdg" / "TARN" / ADescription / "DODRecentFileList.xml";
    }
    /// Writes the list file with one DODFile element per (file name, date text or nullptr for none).
    void WriteListFile(const std::vector<std::pair<std::string, const char*>>& AEntries) const
    {
        std::string LText = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DODFileList>\n";
        for (const auto& [LFile, LDate] : AEntries)
            LText += "  <DODFile FileName=\"" + LFile + "\"" +
                     (LDate ? std::string(" DateAccessed=\"") + LDate + "\"" : std::string()) + "/>\n";
        fs::create_directories(ListFile().parent_path());
        WriteFile(ListFile(), LText + "</DODFileList>\n");
    }

    fs::path FRoot;

  private:
    QTemporaryDir FFolder{QDir::tempPath() + QStringLiteral("/nuv-codebench-XXXXXX")};
};
