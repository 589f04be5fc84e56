#include "objwright/FDODEditView.h"

#include "dodedit/DODLibEditMessages.h"
#include "dod/nuvDataObjectDefinition.h"
#include "dod/nuvDataObjectTypes.h"
#include "dodedit/DODLibDataObjectDefinition.h"
#include "foundation/nuvException.h"
#include "objwright/DODEditTexts.h"
#include "objwright/FDODViewFieldEdit.h"
#include "objwright/FDODViewGroupByList.h"
#include "objwright/FDODViewOrderByList.h"
#include "objwright/FDODViewTestContainer.h"
#include "objwright/FDODViewTestList.h"
#include "objwright/FDODViewTestSQL.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

#include <exception>
#include <filesystem>
#include <sstream>
#include <string_view>

namespace nuv
{

namespace
{
using TRow = TDODLibEditViewField;

inline constexpr const char* SViewPageCaption = "View";
inline constexpr const char* SViewPageTitle = "View Felder";
inline constexpr const char* SActViewTestCaption = "View Testen";
inline constexpr const char* SViewTestViewGone =
    "TfrmDODViewFieldList: die getestete View ist nicht mehr in der Definition enthalten";
inline constexpr const char* SActViewTestHint = "Öffnet ein Listenformular in dem die View ausgeführt wird";
inline constexpr const char* SNewDefinitionTitle = "(neue Definition)";
inline constexpr const char* SViewSQLLabel = "SQL der View:";
inline constexpr const char* SViewSQLFailed = "Das SQL der View kann nicht erstellt werden: ";
/// The class name the select's definition goes by in its messages.
inline constexpr const char* SViewSQLClassName = "TfrmDODViewFieldList";

/// The select of the view AViewName of ADODMain as it stands (with its CR LF line breaks as LF), as the
/// definition would give it once saved.
std::string ViewSelect(const TDODLibDataObjectDefinition& ADODMain, std::string_view AViewName)
{
    std::stringstream LStream;
    ADODMain.SaveToDODStream(LStream);
    TnuvDataObjectDefinition LDefinition;
    LDefinition.InitDefinition(SViewSQLClassName, LStream);
    LDefinition.SelectActiveView(AViewName);
    std::string LSQL = LDefinition.GetSQLSelect();
    std::erase(LSQL, '\r');
    return LSQL;
}

struct TColumnSpec
{
    const char* Caption;
    int Width;
};
constexpr TColumnSpec ViewFieldColumns[] = {{"Feld Name", 150},        {"Beschriftung", 150}, {"Spaltenbreite", 100},
                                            {"Datentyp", 100},         {"Sichtbar", 150},     {"Aggregatfunktion", 100},
                                            {"Tabellenfeld Name", 150}};

void ReadOnlyInPanelColour(QWidget* AControl)
{
    QPalette LPalette = AControl->palette();
    LPalette.setColor(QPalette::Base, LPalette.color(QPalette::Window));
    AControl->setPalette(LPalette);
}

/// A display copy of a view field whose table field is gone: copied against a stand-in table field of the
/// same alias, which unlinks the copy when it goes, so the copy shows the field as one without table field.
std::shared_ptr<TRow> UnlinkedCopy(const TRow& AField)
{
    auto LCopy = std::make_shared<TRow>();
    TDODLibTableFieldRefList LStandInList;
    TDODLibEditTableField LStandIn;
    LStandIn.GetData().SetAlias(AField.GetData().GetTblFieldAlias());
    LStandInList.Append(LStandIn);
    LCopy->Assign(AField, LStandInList);
    return LCopy;
}
/// The definition as a window title names it: its file name without folder, or "(neu)" before it has one.
std::string DefinitionTitle(const TDODLibDataObjectDefinition& ADODMain)
{
    const std::string& LFileName = ADODMain.GetDODFileName();
    return LFileName.empty() ? std::string(SNewDefinitionTitle) : std::filesystem::path(LFileName).filename().string();
}

/// Places AWindow at the centre of AOwnerWindow.
void CentreOn(QWidget& AWindow, const QWidget& AOwnerWindow)
{
    const QRect LFrame = AWindow.frameGeometry();
    AWindow.move(AOwnerWindow.frameGeometry().center() - QPoint(LFrame.width() / 2, LFrame.height() / 2));
}
} // namespace

TfrmDODViewFieldList::TfrmDODViewFieldList(QWidget* AOwner) : TfrmDODLibCommonList(AOwner)
{
    FEditStepObject = SDODEditObjectViewField;
    setWindowTitle(ToQt(SViewPageCaption));
    actViewTest = alMain->Add(ToQt(SActViewTestCaption), ToQt(SActViewTestHint), QKeySequence(),
                              [this] { actViewTestExecute(); });
    actViewTest->setIcon(actRefresh->icon()); // image index 3
    ShowToolBar({actNew, actEdit, actDelete, nullptr, actViewTest});
    lblTitel->setText(ToQt(SViewPageTitle)); // the base's "Titel" would tell the user nothing
    pnlTitle->show();
}

TfrmDODViewFieldList::~TfrmDODViewFieldList()
{
    // A notification must never reach a page that is going; the view itself may be gone already.
    if (FDODMain)
    {
        FDODMain->UnRegisterObserver(TDODObserverEvent::Bind<&TfrmDODViewFieldList::OnEndUpdateViewNotification>(this));
        FDODMain->UnRegisterObserver(
            TDODObserverEvent::Bind<&TfrmDODViewFieldList::OnDefinitionChangeNotification>(this));
    }
}

void TfrmDODViewFieldList::InternalAfterConstruction()
{
    TfrmDODLibCommonList::InternalAfterConstruction();
    CreateLayout();
    grdMain()->OnGetText = [this](TnuvVirtualNode* ANode, int AColumn, std::string& AText) {
        grdMainGetText(ANode, AColumn, AText);
    };
    FFrmOrderBy = nuvCreateForm<TfrmDODViewOrderByList>(this);
    FFrmOrderBy->DisplayInContainer(pnlOrderByList);
    FFrmGroupBy = nuvCreateForm<TfrmDODViewGroupByList>(this);
    FFrmGroupBy->DisplayInContainer(pnlGroupByList);
}

void TfrmDODViewFieldList::CreateLayout()
{
    pnlViewData = new QWidget(pnlFormMain);
    pnlViewData->setFixedHeight(75);
    auto* LDataLayout = new QFormLayout(pnlViewData);
    LDataLayout->setContentsMargins(6, 4, 6, 4);
    txtName = new QLineEdit(pnlViewData);
    txtName->setReadOnly(true);
    txtDescription = new QPlainTextEdit(pnlViewData);
    txtDescription->setReadOnly(true);
    txtDescription->setTabChangesFocus(true);
    ReadOnlyInPanelColour(txtName);
    ReadOnlyInPanelColour(txtDescription);
    LDataLayout->addRow(QStringLiteral("Name:"), txtName);
    LDataLayout->addRow(QStringLiteral("Beschreibung:"), txtDescription);
    static_cast<QVBoxLayout*>(pnlFormMain->layout())->insertWidget(0, pnlViewData);

    // The grid and the bottom panel share pnlMain through a vertical splitter.
    spFieldListBottomHeight = new QSplitter(Qt::Vertical, pnlMain);
    spFieldListBottomHeight->setHandleWidth(3);
    spFieldListBottomHeight->setChildrenCollapsible(false);
    pnlMain->layout()->removeWidget(grdMain());
    spFieldListBottomHeight->addWidget(grdMain());
    pnlFieldListBottom = new QWidget;
    auto* LBottomLayout = new QHBoxLayout(pnlFieldListBottom);
    LBottomLayout->setContentsMargins(0, 0, 0, 0);
    spOrderByWidth = new QSplitter(Qt::Horizontal, pnlFieldListBottom);
    LBottomLayout->addWidget(spOrderByWidth);
    pnlOrderByList = new QWidget;
    pnlGroupByList = new QWidget;
    for (QWidget* LPanel : {pnlOrderByList, pnlGroupByList})
    {
        new QVBoxLayout(LPanel);
        LPanel->layout()->setContentsMargins(0, 0, 0, 0);
        spOrderByWidth->addWidget(LPanel);
    }
    spOrderByWidth->setSizes({321, 321});
    spFieldListBottomHeight->addWidget(pnlFieldListBottom);
    pnlSQL = new QWidget;
    auto* LSQLLayout = new QVBoxLayout(pnlSQL);
    LSQLLayout->setContentsMargins(0, 2, 0, 0);
    LSQLLayout->setSpacing(2);
    auto* LSQLLabel = new QLabel(ToQt(SViewSQLLabel), pnlSQL);
    txtSQL = new QPlainTextEdit(pnlSQL);
    SetupSQLMemo(*txtSQL);
    ReadOnlyInPanelColour(txtSQL);
    LSQLLabel->setBuddy(txtSQL);
    LSQLLayout->addWidget(LSQLLabel);
    LSQLLayout->addWidget(txtSQL);
    spFieldListBottomHeight->addWidget(pnlSQL);
    spFieldListBottomHeight->setSizes({300, 140, 110});
    pnlMain->layout()->addWidget(spFieldListBottomHeight);
    pnlFieldListBottom->installEventFilter(this);
    resize(width(), 550);
}

bool TfrmDODViewFieldList::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AWatched == pnlFieldListBottom && AEvent->type() == QEvent::Resize)
        pnlFieldListBottomResize();
    return TfrmDODLibCommonList::eventFilter(AWatched, AEvent);
}

void TfrmDODViewFieldList::pnlFieldListBottomResize()
{
    const int LAvailable = pnlFieldListBottom->contentsRect().width() - spOrderByWidth->handleWidth();
    const int LOrderBy = LAvailable / 2;
    spOrderByWidth->setSizes({LOrderBy, LAvailable - LOrderBy});
}

void TfrmDODViewFieldList::SetDODMain(TDODLibDataObjectDefinition* ADODMain)
{
    TfrmDODLibCommonList::SetDODMain(ADODMain);
    FFrmOrderBy->SetDODMain(ADODMain);
    FFrmGroupBy->SetDODMain(ADODMain);
}

void TfrmDODViewFieldList::SetDODView(TDODLibEditView* ADODView)
{
    FDODView = ADODView;
    if (!FDODView || !FDODMain)
        return;
    FDODMain->RegisterObserver(TDODObserverSenderOfEvent::dosView, TDODObserverTypeOfEvent::doeEndBatchUpdate,
                               FDODView->GetID(),
                               TDODObserverEvent::Bind<&TfrmDODViewFieldList::OnEndUpdateViewNotification>(this));
    // Any change may change the select: a table, a table field, this view or one of its fields.
    const auto LChanged = TDODObserverEvent::Bind<&TfrmDODViewFieldList::OnDefinitionChangeNotification>(this);
    FDODMain->UnRegisterObserver(LChanged);
    for (const auto LSender : {TDODObserverSenderOfEvent::dosDOD, TDODObserverSenderOfEvent::dosTable,
                               TDODObserverSenderOfEvent::dosTableField, TDODObserverSenderOfEvent::dosView,
                               TDODObserverSenderOfEvent::dosViewField})
        for (const auto LEvent : {TDODObserverTypeOfEvent::doeEndBatchUpdate, TDODObserverTypeOfEvent::doeObjectAdd,
                                  TDODObserverTypeOfEvent::doeObjectUpdate, TDODObserverTypeOfEvent::doeObjectDelete})
            FDODMain->RegisterObserver(LSender, LEvent, -1, LChanged);
    ShowSQL();
}

void TfrmDODViewFieldList::OnEndUpdateViewNotification(TDODObserverSenderOfEvent, TDODObserverTypeOfEvent, std::int32_t)
{
    ActionRefresh();
}

void TfrmDODViewFieldList::OnDefinitionChangeNotification(TDODObserverSenderOfEvent, TDODObserverTypeOfEvent,
                                                          std::int32_t)
{
    ShowSQL();
}

void TfrmDODViewFieldList::ShowSQL()
{
    // A view deleted before its page goes shows nothing.
    if (!FDODMain || !FDODView || !FDODMain->GetViews().GetItemByID(FDODView->GetID()))
        return txtSQL->clear();
    QString LText;
    try
    {
        LText = ToQt(ViewSelect(*FDODMain, FDODView->GetName()));
    }
    catch (const std::exception& E)
    {
        LText = ToQt(SViewSQLFailed) + ToQt(E.what());
    }
    // Unchanged text keeps the reader's place and selection.
    if (txtSQL->toPlainText() != LText)
        txtSQL->setPlainText(LText);
}

void TfrmDODViewFieldList::InternalActionInitGridMain()
{
    TfrmDODLibCommonList::InternalActionInitGridMain();
    for (const TColumnSpec& LColumn : ViewFieldColumns)
        AddGridMainColumn(ToQt(LColumn.Caption), LColumn.Width);
}

void TfrmDODViewFieldList::InternalActionRefresh()
{
    TfrmDODLibCommonList::InternalActionRefresh();
}

void TfrmDODViewFieldList::InternalActionDisplay()
{
    TfrmDODLibCommonList::InternalActionDisplay();
    if (!FDODView || !FDODMain)
        return;
    TDODLibTableFieldRefList LTableFields;
    FDODMain->GetTableFields().AssignToDODTableFieldList(LTableFields);
    std::exception_ptr LFirstError;
    for (const auto& LField : FDODView->GetFields())
    {
        auto LCopy = std::make_shared<TRow>();
        try
        {
            LCopy->Assign(*LField, LTableFields);
        }
        catch (...)
        {
            // The field's table field is gone: show the field anyway so that it can be deleted, and
            // report the model's error once all rows are there.
            if (!LFirstError)
                LFirstError = std::current_exception();
            LCopy = UnlinkedCopy(*LField);
        }
        DODAddRow(grdMain(), std::move(LCopy));
    }
    if (LFirstError)
        std::rethrow_exception(LFirstError);
    txtName->setText(ToQt(FDODView->GetName()));
    txtDescription->setPlainText(ToQt(FDODView->GetDescription()));
    FFrmOrderBy->SetDODView(FDODView);
    FFrmOrderBy->ActionRefresh();
    FFrmGroupBy->SetDODView(FDODView);
    FFrmGroupBy->ActionRefresh();
    ShowSQL();
}

void TfrmDODViewFieldList::grdMainGetText(TnuvVirtualNode* ANode, int AColumn, std::string& ACellText)
{
    const TRow* LRow = DODRowObject<TRow>(grdMain(), ANode);
    if (!LRow)
        return;
    const TnuvDODefViewField& LField = LRow->GetData();
    switch (AColumn)
    {
    case 0:
        ACellText = LField.GetFieldName();
        break;
    case 1:
        ACellText = LField.GetCaption().empty() ? LField.GetTblFieldCaption() : LField.GetCaption();
        break;
    case 2:
        ACellText = std::to_string(LField.GetColumnWidth());
        break;
    case 3:
        ACellText = std::string(DODefDataTypeIDArray.at(static_cast<std::size_t>(LField.GetDataType())));
        break;
    case 4:
        ACellText = LField.GetVisibleInList() ? "ja" : "nein";
        break;
    case 5:
        ACellText = std::string(DODefAggFuncIDArray.at(static_cast<std::size_t>(LField.GetAggFunc())));
        break;
    case 6:
        ACellText = LField.GetTblFieldAlias();
        break;
    default:
        break;
    }
}

TVariant TfrmDODViewFieldList::GetPKValue()
{
    return DODFocusedRowKey<TRow>(grdMain());
}

void TfrmDODViewFieldList::SetPKValue(const TVariant& AValue)
{
    DODSelectRowByKey<TRow>(*this, AValue);
}

void TfrmDODViewFieldList::InternalActionDelete()
{
    TfrmDODLibCommonList::InternalActionDelete();
    std::int32_t LID = 0;
    if (!FDODView || !DODKeyToID(GetPKValue(), LID))
        return;
    const int LIndex = FDODView->GetFields().GetIndexByID(LID);
    if (LIndex < 0 ||
        !DODConfirmDelete(SDODDeleteViewFieldQuestion, FDODView->GetFields().GetItem(LIndex).GetData().GetFieldName()))
        return;
    FDODView->GetFields().Delete(LIndex);
    DODNotifyChange(FDODMain, TDODObserverSenderOfEvent::dosViewField, TDODObserverTypeOfEvent::doeObjectDelete, LID);
}

void TfrmDODViewFieldList::DoBeforeEdit(TnuvFrmCommonEdit* AEditForm, TnuvEditMode AEditMode)
{
    TfrmDODLibCommonList::DoBeforeEdit(AEditForm, AEditMode);
    if (auto* LEdit = dynamic_cast<TfrmDODViewFieldEdit*>(AEditForm))
        LEdit->FDODView = FDODView;
}

const TnuvFormClass* TfrmDODViewFieldList::RetrieveEditClass()
{
    return &nuvFormClass<TfrmDODViewFieldEdit>();
}

void TfrmDODViewFieldList::actViewTestExecute()
{
    if (!FDODMain || !FDODView)
        return;
    std::unique_ptr<TfrmDODViewTestContainer> LContainer(nuvCreateForm<TfrmDODViewTestContainer>(this));
    LContainer->setWindowFlag(Qt::Window);
    // Each test is a window of its own: once closed, it frees its data object and rows.
    LContainer->setAttribute(Qt::WA_DeleteOnClose);
    {
        std::stringstream LStream;
        FDODMain->SaveToDODStream(LStream);
        LContainer->DODLoadFromStream(LStream, FDODView->GetName());
    }
    LContainer->SetTitle(FDODView->GetName(), DefinitionTitle(*FDODMain));
    CentreOn(*LContainer, *window());
    // From here on the window stays, also when its query fails: the SQL page then shows the statement
    // and the message, and the user can mend the filter and refresh.
    TfrmDODViewTestContainer* LWindow = LContainer.release();
    // Each refresh runs the view as the editor holds it then. The window is a child of this page, so the
    // page is there whenever the window asks.
    LWindow->FFrmViewList->OnRetrieveDefinition = [this, LViewID = FDODView->GetID()](std::ostream& AStream) {
        const TDODLibEditView* LView = FDODMain ? FDODMain->GetViews().GetItemByID(LViewID) : nullptr;
        if (!LView)
            throw EnuvException(this, SViewTestViewGone);
        FDODMain->SaveToDODStream(AStream);
        return LView->GetName();
    };
    LWindow->show();
    // The new window is not the active one yet: an error box of its first refresh would belong to the
    // editor, which comes to the front with it and hides the window the error is about.
    try
    {
        LWindow->ActionRefresh();
    }
    catch (...)
    {
        nuvHandleException(std::current_exception(), LWindow);
    }
}

} // namespace nuv
