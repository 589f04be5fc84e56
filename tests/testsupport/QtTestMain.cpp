// The main of the Qt programs' tests: the application object exists before the first test, on Qt's
// offscreen platform unless the caller chose another, and no test shows a real message box or file dialog.

#include "testsupport/QtTestSupport.h"

#include "dal/nuvDALStandardConnections.h"
#include "forms/nuvFApplication.h"

#include <gtest/gtest.h>

using namespace nuv;

int main(int AArgc, char** AArgv)
{
    // Test discovery runs the program outside ctest's environment as well.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TnuvApplication LApplication(AArgc, AArgv);
    nuvSetShowErrorProc([](const std::string& AMessage) { GShownErrors.push_back(AMessage); });
    nuvSetShowInformationProc([](const QString& AMessage) { GShownInformations.push_back(FromQt(AMessage)); });
    nuvSetOpenFileProc([](const TnuvOpenFileRequest&, QString&) { return false; });
    nuvSetSaveFileProc([](const TnuvOpenFileRequest&, QString&) { return false; });
    RegisterStandardConnections();
    ::testing::InitGoogleTest(&AArgc, AArgv);
    return RUN_ALL_TESTS();
}
