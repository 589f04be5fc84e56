// The toolbox program: start-up, the main connection (without it the toolbox works offline), then the main
// window; definition files (or folders
// of them) named on the command line are added to the list, and the first of them is shown.

#include "codebench/DTBConsts.h"
#include "codebench/FDODDevToolbox.h"
#include "codebench/FDODDevToolboxMain.h"
#include "codebench/FDTBDODNavgator.h"

#include "forms/nuvFApplication.h"
#include "forms/nuvFSupport.h"

#include <QCoreApplication>

#include <string>
#include <vector>

int main(int AArgc, char** AArgv)
{
    // The toolbox opens the main connection itself: without the database it still shows definitions.
    const bool LOpenMainConnection = false;
    return nuv::nuvRunProgram(
        AArgc, AArgv, nuv::ToQt(nuv::SDTBAppTitle),
        [] {
            const std::string LOfflineReason = nuv::DTBOpenMainConnection();
            auto* LWindow = new nuv::TfrmDODDevToolboxMain();
            LWindow->SetOffline(LOfflineReason);
            std::vector<std::string> LFiles;
            for (const QString& LArgument : QCoreApplication::arguments().mid(1))
                LFiles.push_back(nuv::FromQt(LArgument));
            if (!LFiles.empty())
                nuv::nuvRunGuarded([&] { LWindow->FrmDODDevToolbox()->FrmDODNavigator()->OpenDODFiles(LFiles); });
            return LWindow;
        },
        LOpenMainConnection);
}
