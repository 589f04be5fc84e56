#pragma once

// A program folder with a main connection (never opened), a roaming folder of its own and copies of the
// fixture definitions, for the toolbox's forms.

#include "app/nuvAppServiceProviderDB.h"
#include "forms/nuvFApplication.h"
#include "forms/nuvFSupport.h"
#include "foundation/nuvOSProcedures.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

/// Every message the error and information boxes would have shown (both are replaced in main()).
inline std::vector<std::string> GShownErrors;
inline std::vector<std::string> GShownInformations;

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

/// Per test: <tmp>/nuv-codebench-<pid>/<test>/ with prog/bin, prog/Config/AppConfig.ini (main connection
/// "Main" with the given description), prog/Config/DOD with the fixture definitions, and xdg/ as the
/// roaming folder. The provider is stored for GetASP.
class TCodebenchTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        const auto* LInfo = ::testing::UnitTest::GetInstance()->current_test_info();
        FRoot = fs::temp_directory_path() / ("nuv-codebench-" + std::to_string(getpid())) /
                (std::string(LInfo->test_suite_name()) + "." + LInfo->name());
        fs::remove_all(FRoot);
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
        std::error_code LError;
        fs::remove_all(FRoot, LError);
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

    fs::path DODFolder() const
    {
        return FRoot / "prog" / "Config" / "DOD";
    }
    std::string DOD(const std::string& AName) const
    {
        return (DODFolder() / AName).string();
    }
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
};

/// A top-level window that embeds forms; shown and active.
class TTestWindow
{
  public:
    TTestWindow() : FWindow(std::make_unique<QWidget>())
    {
        FWindow->resize(900, 500);
        new QHBoxLayout(FWindow.get());
    }
    ~TTestWindow()
    {
        FWindow.reset();
    }
    QWidget* Widget() const
    {
        return FWindow.get();
    }
    void Show()
    {
        FWindow->show();
        FWindow->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(FWindow.get()));
    }
    /// Destroys the window and with it every form embedded in it.
    void Close()
    {
        FWindow.reset();
    }

  private:
    std::unique_ptr<QWidget> FWindow;
};

/// Runs AAction on the modal dialog once it is shown (from a timer, while its loop runs), then closes it.
inline void WhenModal(std::function<void(QWidget*)> AAction, int ATries = 300)
{
    QTimer::singleShot(10, [AAction, ATries] {
        QWidget* LModal = QApplication::activeModalWidget();
        if (!LModal || !LModal->isVisible())
        {
            if (ATries > 0)
                WhenModal(AAction, ATries - 1);
            return;
        }
        AAction(LModal);
        LModal->close();
    });
}
