#include "codebench/FDODDevToolboxMain.h"

#include "codebench/DTBConsts.h"
#include "codebench/DTBLayout.h"
#include "codebench/DTBTerminationSignals.h"
#include "codebench/FDODDevToolbox.h"

#include "app/nuvAppServiceProviderDB.h"
#include "forms/nuvFApplication.h"
#include "forms/nuvFSupport.h"
#include "foundation/nuvString.h"

#include <QLabel>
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

std::string DTBOpenMainConnection()
{
    TnuvAppServiceProviderDB* LASP = GetASP();
    const std::string LProblem = LASP ? LASP->OpenMainConnection() : std::string();
    return LProblem.empty() ? LProblem : nuvFormat(SDTBOfflineNote, {LASP->ConnectionName(), LProblem});
}

void TfrmDODDevToolboxMain::SetOffline(const std::string& AReason)
{
    if (AReason.empty() || FOfflineLabel)
        return;
    FOfflineLabel = new QLabel(ToQt(SDTBOfflineStatus), sbMain);
    FOfflineLabel->setToolTip(ToQt(AReason));
    sbMain->addPermanentWidget(FOfflineLabel);
    nuvShowInformation(ToQt(AReason));
}

TfrmDODDevToolboxMain::~TfrmDODDevToolboxMain()
{
    DTBWriteSetting(SGeometryKey, saveGeometry());
}

} // namespace nuv
