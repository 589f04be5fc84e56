// The toolbox program: start-up on the main connection, then the main window.

#include "codebench/DTBConsts.h"
#include "codebench/FDODDevToolboxMain.h"

#include "forms/nuvFApplication.h"
#include "forms/nuvFSupport.h"

int main(int AArgc, char** AArgv)
{
    return nuv::nuvRunProgram(AArgc, AArgv, nuv::ToQt(nuv::SDTBAppTitle),
                              [] { return new nuv::TfrmDODDevToolboxMain(); });
}
