// The toolbox program: start-up on the main connection, then the main window.

#include "codebench/DTBConsts.h"
#include "codebench/FDODDevToolboxMain.h"

#include "forms/nuvFApplication.h"
#include "forms/nuvFSupport.h"

int main(int AArgc, char** AArgv)
{
    return nuvRunProgram(AArgc, AArgv, ToQt(SDTBAppTitle), [] { return new TfrmDODDevToolboxMain(); });
}
