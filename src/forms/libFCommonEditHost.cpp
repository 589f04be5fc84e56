/*
 * Lays out the edit host inside pnlFormMain as a hidden top strip, a stretching pnlMain that
 * receives the edit form, and a bottom strip with OK and Cancel buttons bound to the base class's
 * actions; the Retrieve overrides size the host around the edit form.
 */
#include "forms/libFCommonEditHost.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace nuv
{

namespace
{
QPushButton* NewButton(QWidget* AParent, QAction* AAction)
{
    auto* LButton = new QPushButton(AParent);
    LButton->setFixedSize(75, 25);
    // Not auto-default, so focusing the button does not make it the dialog's default button.
    LButton->setAutoDefault(false);
    nuvBindButtonToAction(LButton, AAction);
    AParent->layout()->addWidget(LButton);
    return LButton;
}
} // namespace

TlibFrmCommonEditHost::TlibFrmCommonEditHost(QWidget* AOwner) : TnuvFrmCommonEditHost(AOwner)
{
    auto* LLayout = new QVBoxLayout(pnlFormMain);
    LLayout->setContentsMargins(0, 0, 0, 0);
    LLayout->setSpacing(0);
    pnlTop = new QWidget(pnlFormMain);
    pnlTop->setFixedHeight(41);
    pnlTop->hide();
    pnlMain = new QWidget(pnlFormMain);
    pnlBottom = new QWidget(pnlFormMain);
    pnlBottom->setFixedHeight(32);
    LLayout->addWidget(pnlTop);
    LLayout->addWidget(pnlMain, 1);
    LLayout->addWidget(pnlBottom);

    auto* LBottomLayout = new QHBoxLayout(pnlBottom);
    LBottomLayout->setContentsMargins(0, 0, 0, 0);
    LBottomLayout->addStretch(1);
    pnlBottomButtons = new QWidget(pnlBottom);
    // Two 75-pixel buttons, the 4-pixel gap and the 4-pixel right margin take 75 + 4 + 75 + 4 =
    // 158, which fits in 159.
    pnlBottomButtons->setFixedWidth(159);
    LBottomLayout->addWidget(pnlBottomButtons);
    auto* LButtonLayout = new QHBoxLayout(pnlBottomButtons);
    LButtonLayout->setContentsMargins(0, 3, 4, 4);
    LButtonLayout->setSpacing(4);
    cmdOK = NewButton(pnlBottomButtons, actOK);
    cmdCancel = NewButton(pnlBottomButtons, actCancel);
    SetCancelButton(cmdCancel);
}

QWidget* TlibFrmCommonEditHost::RetrieveEditFormContainer()
{
    return pnlMain;
}

int TlibFrmCommonEditHost::RetrieveFormClientWidth()
{
    return FFrmEdit->width();
}

int TlibFrmCommonEditHost::RetrieveFormClientHeight()
{
    // A hidden top strip adds nothing; a 300-high form with the strip hidden gives 300 + 0 + 32 =
    // 332.
    return FFrmEdit->height() + (pnlTop->isHidden() ? 0 : pnlTop->height()) + pnlBottom->height();
}

namespace
{
// Registered by name at start-up, so that hosts can be looked up by their class name.
[[maybe_unused]] const TnuvFormClass& GRegistered = nuvFormClass<TlibFrmCommonEditHost>();
} // namespace

} // namespace nuv
