#include "codebench/FDODDevToolboxMain.h"

#include "codebench/DTBConsts.h"
#include "codebench/DTBLayout.h"
#include "codebench/DTBTerminationSignals.h"
#include "codebench/FDODDevToolbox.h"

#include "forms/nuvFSupport.h"

#include <QStatusBar>

namespace nuv
{

namespace
{
const QString SGeometryKey = QStringLiteral("MainWindow/Geometry");
} // namespace

TfrmDODDevToolboxMain::TfrmDODDevToolboxMain(QWidget* AOwner) : QMainWindow(AOwner)
{
    setWindowTitle(ToQt(SDTBMainCaption));
    sbMain = new QStatusBar(this);
    sbMain->setMinimumWidth(50);
    setStatusBar(sbMain);

    auto* LClient = new QWidget(this);
    setCentralWidget(LClient);
    FFrmDODDevToolbox = nuvCreateForm<TfrmDODDevToolbox>(this);
    FFrmDODDevToolbox->DisplayInContainer(LClient);
    if (!restoreGeometry(DTBReadSetting(SGeometryKey).toByteArray()))
        resize(sizeHint().expandedTo(QSize(800, 548)));
    new TDTBQuitOnTerminationSignals(this); // a child: it goes with the window
}

TfrmDODDevToolboxMain::~TfrmDODDevToolboxMain()
{
    DTBWriteSetting(SGeometryKey, saveGeometry());
}

} // namespace nuv
