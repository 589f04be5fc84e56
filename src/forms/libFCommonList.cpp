/*
 * Puts an icon-only tool bar, tbMain, into the base list's top panel and shows the panel, so
 * derived lists can add actions there.
 */
#include "forms/libFCommonList.h"

#include <QLayout>
#include <QToolBar>

namespace nuv
{

TlibFrmCommonList::TlibFrmCommonList(QWidget* AOwner) : TnuvFrmCommonList(AOwner)
{
    tbMain = new QToolBar(pnlMainTop);
    tbMain->setObjectName(QStringLiteral("tbMain"));
    tbMain->setFixedHeight(29);
    tbMain->setIconSize(QSize(16, 16));
    tbMain->setToolButtonStyle(Qt::ToolButtonIconOnly);
    pnlMainTop->layout()->addWidget(tbMain);
    pnlMainTop->show();
}

} // namespace nuv
