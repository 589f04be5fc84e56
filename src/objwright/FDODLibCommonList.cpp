#include "objwright/FDODLibCommonList.h"

#include "app/nuvAppServiceProviderDB.h"
#include "forms/libFCommonEditHost.h"
#include "forms/modMainGui.h"
#include "objwright/FDODLibCommonEdit.h"

#include <QLayout>
#include <QToolBar>

TfrmDODLibCommonList::TfrmDODLibCommonList(QWidget* AOwner) : TnuvFrmCommonList(AOwner)
{
    tbMain = new QToolBar(pnlMainTop);
    tbMain->setFixedHeight(29);
    tbMain->setIconSize(QSize(16, 16));
    tbMain->setToolButtonStyle(Qt::ToolButtonIconOnly);
    pnlMainTop->layout()->addWidget(tbMain);
    actRefresh->setIcon(nuvImage(iiRefresh));
    actEdit->setIcon(nuvImage(iiEdit));
    actNew->setIcon(nuvImage(iiNew));
    actDelete->setIcon(nuvImage(iiDelete));
}

void TfrmDODLibCommonList::SetDODMain(TDODLibDataObjectDefinition* ADODMain)
{
    FDODMain = ADODMain;
}

TnuvAppServiceProviderDB* TfrmDODLibCommonList::GetASP() noexcept
{
    return RetrieveASPDB();
}

void TfrmDODLibCommonList::ShowToolBar(std::initializer_list<QAction*> AActions)
{
    for (QAction* LAction : AActions)
    {
        if (LAction)
            tbMain->addAction(LAction);
        else
            tbMain->addSeparator();
    }
    pnlMainTop->show();
}

void TfrmDODLibCommonList::DoBeforeEdit(TnuvFrmCommonEdit* AEditForm, TnuvEditMode AEditMode)
{
    TnuvFrmCommonList::DoBeforeEdit(AEditForm, AEditMode);
    if (auto* LEdit = dynamic_cast<TfrmDODLibCommonEdit*>(AEditForm))
        LEdit->FDODMain = FDODMain;
}

const TnuvFormClass* TfrmDODLibCommonList::RetrieveEditHostClass()
{
    return &nuvFormClass<TlibFrmCommonEditHost>();
}
