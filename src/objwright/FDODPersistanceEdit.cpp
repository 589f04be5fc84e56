/*
 * Builds the persistence page: a vertical splitter with the table list above and the table field
 * list below. Both lists are created in FormCreate and placed in their panels. The definition and
 * refreshes are passed on to both lists, and the definition is read back from the table list.
 */
#include "objwright/FDODPersistanceEdit.h"

#include "objwright/DODEditTexts.h"
#include "objwright/FDODTableFieldList.h"
#include "objwright/FDODTableList.h"

#include <QSplitter>
#include <QVBoxLayout>

namespace nuv
{

TfrmDODPersistanceEdit::TfrmDODPersistanceEdit(QWidget* AOwner) : TfrmCommon(AOwner)
{
    setWindowTitle(ToQt(SDODPersistanceCaption));
    resize(width(), 542);
    auto* LLayout = new QVBoxLayout(pnlFormMain);
    LLayout->setContentsMargins(0, 0, 0, 0);
    spTableHeight = new QSplitter(Qt::Vertical, pnlFormMain);
    spTableHeight->setHandleWidth(3);
    spTableHeight->setChildrenCollapsible(false);
    pnlTableList = new QWidget(spTableHeight);
    pnlFieldList = new QWidget(spTableHeight);
    spTableHeight->addWidget(pnlTableList);
    spTableHeight->addWidget(pnlFieldList);
    // The table list starts at 289 px and the field list at 250 px; the stretch factors 0 and 1
    // give any extra height to the field list only.
    spTableHeight->setSizes({289, 250});
    spTableHeight->setStretchFactor(0, 0);
    spTableHeight->setStretchFactor(1, 1);
    LLayout->addWidget(spTableHeight);
}

void TfrmDODPersistanceEdit::FormCreate()
{
    TfrmCommon::FormCreate();
    // SetDODMain, GetDODMain and ActionRefresh dereference these lists, so none of them may run
    // before FormCreate.
    FFrmTables = nuvCreateForm<TfrmDODTableList>(this);
    FFrmTables->DisplayInContainer(pnlTableList);
    FFrmTableFields = nuvCreateForm<TfrmDODTableFieldList>(this);
    FFrmTableFields->DisplayInContainer(pnlFieldList);
}

void TfrmDODPersistanceEdit::SetDODMain(TDODLibDataObjectDefinition* ADODMain)
{
    FFrmTables->SetDODMain(ADODMain);
    FFrmTableFields->SetDODMain(ADODMain);
}

TDODLibDataObjectDefinition* TfrmDODPersistanceEdit::GetDODMain() const
{
    return FFrmTables->GetDODMain();
}

void TfrmDODPersistanceEdit::ActionRefresh()
{
    FFrmTables->ActionRefresh();
    FFrmTableFields->ActionRefresh();
}

} // namespace nuv
