// The definition editor: start-up on the main connection, then the main window. A file given as argument (a
// double-click on a .dod file) is opened at start in place of the open dialog.

#include "objwright/DODEditTexts.h"
#include "objwright/FdodEditMain.h"

#include "forms/nuvFApplication.h"
#include "forms/nuvFSupport.h"

#include <QApplication>
#include <QStringList>

int main(int AArgc, char** AArgv)
{
    return nuv::nuvRunProgram(AArgc, AArgv, nuv::ToQt(nuv::SDODApplicationTitle), [] {
        auto* LMain = new nuv::TfrmDODEditMain();
        const QStringList LArgs = QApplication::arguments();
        if (LArgs.size() > 1)
            LMain->SetStartupFile(LArgs.at(1));
        return LMain;
    });
}
