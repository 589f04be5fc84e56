#include "codebench/FDODDevToolboxMain.h"

#include "codebench/DTBConsts.h"
#include "codebench/FDODDevToolbox.h"

#include "forms/nuvFSupport.h"

#include <QStatusBar>

TfrmDODDevToolboxMain::TfrmDODDevToolboxMain(QWidget* AOwner) : QMainWindow(AOwner)
{
    setWindowTitle(ToQt(SDTBMainCaption));
    resize(800, 548);
    sbMain = new QStatusBar(this);
    sbMain->setMinimumWidth(50);
    setStatusBar(sbMain);

    auto* LClient = new QWidget(this);
    setCentralWidget(LClient);
    FFrmDODDevToolbox = nuvCreateForm<TfrmDODDevToolbox>(this);
    FFrmDODDevToolbox->DisplayInContainer(LClient);
}
