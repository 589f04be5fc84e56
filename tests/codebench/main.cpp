#include "CodebenchTestSupport.h"

#include "dal/nuvDALStandardConnections.h"

#include <gtest/gtest.h>

int main(int AArgc, char** AArgv)
{
    // Test discovery runs the program outside ctest's environment as well.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TnuvApplication LApplication(AArgc, AArgv);
    nuvSetShowErrorProc([](const std::string& AMessage) { GShownErrors.push_back(AMessage); });
    nuvSetShowInformationProc([](const QString& AMessage) { GShownInformations.push_back(FromQt(AMessage)); });
    // No test may open a real file dialog.
    nuvSetOpenFileProc([](const TnuvOpenFileRequest&, QString&) { return false; });
    RegisterStandardConnections();
    ::testing::InitGoogleTest(&AArgc, AArgv);
    return RUN_ALL_TESTS();
}
