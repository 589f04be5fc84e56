// The definition editor: start-up, the main connection (without it the editor works offline), then the main
// window. A file given as argument (a double-click on a .dod file) is opened at start in place of the open
// dialog.

#include "objwright/DODEditTexts.h"
#include "objwright/FdodEditMain.h"

#include "app/nuvAppServiceProviderDB.h"
#include "foundation/nuvString.h"
#include "forms/nuvFApplication.h"
#include "forms/nuvFSupport.h"

#include <QApplication>
#include <QStringList>

#include <string>

namespace
{

/// Why the editor works without the database, for the user; empty when the main connection is open.
QString OpenMainConnection()
{
    nuv::TnuvAppServiceProviderDB* LASP = nuv::GetASP();
    const std::string LProblem = LASP ? LASP->OpenMainConnection() : std::string();
    if (LProblem.empty())
        return {};
    return nuv::ToQt(nuv::nuvFormat(nuv::SDODOfflineNote, {LASP->ConnectionName(), LProblem}));
}

} // namespace

int main(int AArgc, char** AArgv)
{
    const bool LOpenMainConnection = false; // opened below: a definition can be edited without the database
    return nuv::nuvRunProgram(
        AArgc, AArgv, nuv::ToQt(nuv::SDODApplicationTitle),
        [] {
            const QString LOfflineNote = OpenMainConnection();
            auto* LMain = new nuv::TfrmDODEditMain();
            LMain->SetOffline(LOfflineNote);
            const QStringList LArgs = QApplication::arguments();
            if (LArgs.size() > 1)
                LMain->SetStartupFile(LArgs.at(1));
            return LMain;
        },
        LOpenMainConnection);
}
