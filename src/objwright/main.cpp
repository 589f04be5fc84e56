// The definition editor: start-up on the main connection, then the main window.

#include "objwright/DODEditTexts.h"
#include "objwright/FdodEditMain.h"

#include "forms/nuvFApplication.h"
#include "forms/nuvFSupport.h"

int main(int AArgc, char** AArgv)
{
    return nuv::nuvRunProgram(AArgc, AArgv, nuv::ToQt(nuv::SDODApplicationTitle),
                              [] { return new nuv::TfrmDODEditMain(); });
}
