/*
 * Lays out the toolbox's content: a fixed-height top panel, hidden from the start, above a client
 * panel that takes the rest of the height. FormCreate puts the navigator form into that client
 * panel.
 */
#include "codebench/FDODDevToolbox.h"

#include "codebench/DTBConsts.h"
#include "codebench/FDTBDODNavgator.h"

#include <QVBoxLayout>

namespace nuv
{

TfrmDODDevToolbox::TfrmDODDevToolbox(QWidget* AOwner) : TfrmCommon(AOwner)
{
    setWindowTitle(ToQt(SDTBToolboxCaption));
    auto* LLayout = new QVBoxLayout(pnlFormMain);
    LLayout->setContentsMargins(0, 0, 0, 0);
    LLayout->setSpacing(0);
    pnlMainTop = new QWidget(pnlFormMain);
    pnlMainTop->setFixedHeight(41);
    pnlMainTop->hide();
    pnlMainClient = new QWidget(pnlFormMain);
    LLayout->addWidget(pnlMainTop);
    LLayout->addWidget(pnlMainClient, 1);
}

void TfrmDODDevToolbox::FormCreate()
{
    TfrmCommon::FormCreate();
    FFrmDODNavigator = nuvCreateForm<TfrmDTBDODNavgator>(this);
    FFrmDODNavigator->DisplayInContainer(pnlMainClient);
}

} // namespace nuv
