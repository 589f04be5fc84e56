/*
 * Implements the view dialog. It loads a copy of a view from the definition and shows the name,
 * key field and description above an embedded check list of table fields. It checks the name
 * against the other views and writes the copy back inside one dosView batch. DataLoad points the
 * check list at the copy's fields, so the list's ActionSave changes only the copy; WriteBack then
 * assigns the copy to the definition's view or adds it as a new one. A red label warns when the
 * chosen key field differs from the main table's key field.
 */
#include "objwright/FDODViewEdit.h"

#include "dodedit/DODLibEditMessages.h"
#include "objwright/DODEditTexts.h"
#include "dodedit/DODLibDataObjectDefinition.h"
#include "foundation/nuvString.h"
#include "objwright/FDODViewEditTableFieldList.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QVBoxLayout>

#include <vector>

namespace nuv
{

namespace
{
inline constexpr const char* SViewEditCaption = "View bearbeiten";
// ShowPKWarning fills %1 with the chosen key field and %2 with the main table's key field.
inline constexpr const char* SPKNotMainTableKey =
    "Achtung: \"%1\" ist nicht das PK-Feld der Haupttabelle (\"%2\"). Kommt ein Wert im Ergebnis mehrfach vor "
    "(etwa nach einem left join), unterscheidet die Liste die Zeilen nach ihrer Position; ein Datenobjekt kann "
    "sie nicht einzeln schreiben.";

/// Sends dosView begin of a batch update at construction and its end when destroyed, also after an error.
class TViewBatch
{
  public:
    TViewBatch(TDODLibDataObjectDefinition& ADODMain, std::int32_t AViewID) : FDODMain(ADODMain), FViewID(AViewID)
    {
        FDODMain.NotifyObservers(TDODObserverSenderOfEvent::dosView, TDODObserverTypeOfEvent::doeBeginBatchUpdate,
                                 FViewID);
    }
    // noexcept(false) lets Notify's error leave the destructor; throwing while another exception
    // unwinds would call std::terminate, hence the check below.
    ~TViewBatch() noexcept(false)
    {
        // May throw: the page refresh on this notification may fail (a broken view field); that error must
        // reach the user unless another one is already on its way.
        if (std::uncaught_exceptions() > 0)
        {
            try
            {
                Notify();
            }
            catch (...)
            {
                // The first error is reported.
            }
            return;
        }
        Notify();
    }
    TViewBatch(const TViewBatch&) = delete;
    TViewBatch& operator=(const TViewBatch&) = delete;

  private:
    void Notify()
    {
        FDODMain.NotifyObservers(TDODObserverSenderOfEvent::dosView, TDODObserverTypeOfEvent::doeEndBatchUpdate,
                                 FViewID);
    }
    TDODLibDataObjectDefinition& FDODMain;
    std::int32_t FViewID;
};
} // namespace

TfrmDODViewEdit::TfrmDODViewEdit(QWidget* AOwner)
    : TfrmDODLibCommonEdit(AOwner), FDODView(std::make_unique<TDODLibEditView>())
{
    // The splitter sizes 108 and 415 add up to the dialog height of 523, so the upper panel starts
    // at 108 pixels.
    FEditStepObject = SDODEditObjectView;
    setWindowTitle(ToQt(SViewEditCaption));
    resize(779, 523);
    auto* LLayout = new QVBoxLayout(pnlFormMain);
    LLayout->setContentsMargins(0, 0, 0, 0);
    spViewHeight = new QSplitter(Qt::Vertical, pnlFormMain);
    spViewHeight->setHandleWidth(3);
    LLayout->addWidget(spViewHeight);
    pnlView = new QWidget;
    auto* LGrid = new QGridLayout(pnlView);
    txtName = new QLineEdit(pnlView);
    cboPKField = new QComboBox(pnlView);
    txtDescription = new QPlainTextEdit(pnlView);
    txtDescription->setTabChangesFocus(true);
    AddRow(LGrid, 0, "Name:", txtName);
    AddRow(LGrid, 1, "PK-Feld:", cboPKField);
    lblPKWarning = new QLabel(pnlView);
    lblPKWarning->setWordWrap(true);
    QPalette LPalette = lblPKWarning->palette();
    LPalette.setColor(QPalette::WindowText, QColor(0xB0, 0x00, 0x00));
    lblPKWarning->setPalette(LPalette);
    // Hidden until ShowPKWarning finds a mismatch; it sits in column 1 of row 2, directly under
    // the key combo.
    lblPKWarning->hide();
    LGrid->addWidget(lblPKWarning, 2, 1);
    AddRow(LGrid, 3, "Beschreibung:", txtDescription);
    // Also fires when UpdatePKFieldList or DataDisplay changes the selection, so the warning
    // always matches the current key.
    connect(cboPKField, &QComboBox::currentTextChanged, this, [this] { ShowPKWarning(); });
    LGrid->setColumnStretch(1, 1);
    pnlDODFields = new QWidget;
    new QVBoxLayout(pnlDODFields);
    pnlDODFields->layout()->setContentsMargins(0, 0, 0, 0);
    spViewHeight->addWidget(pnlView);
    spViewHeight->addWidget(pnlDODFields);
    spViewHeight->setSizes({108, 415});
}

TfrmDODViewEdit::~TfrmDODViewEdit() = default;

void TfrmDODViewEdit::FormCreate()
{
    TfrmDODLibCommonEdit::FormCreate();
    FFrmDODFields = nuvCreateForm<TfrmDODViewEditTableFieldList>(this);
    FFrmDODFields->DisplayInContainer(pnlDODFields);
    // Each check change rebuilds the key list from the fields the view would have after saving.
    FFrmDODFields->OnChecksChanged = [this] { UpdatePKFieldList(); };
    cboPKField->clear();
}

void TfrmDODViewEdit::UpdatePKFieldList()
{
    // The text is read before clear() drops the selection; findText is case-sensitive and returns
    // -1 when the name is gone, which leaves no key chosen.
    const QString LCurrent = cboPKField->currentText();
    cboPKField->clear();
    for (const std::string& LName : FFrmDODFields->ResultingFieldNames())
        cboPKField->addItem(ToQt(LName));
    cboPKField->setCurrentIndex(cboPKField->findText(LCurrent));
}

void TfrmDODViewEdit::ShowPKWarning()
{
    // With no selected item the chosen key counts as empty, and an empty key never warns.
    const std::string LChosen = cboPKField->currentIndex() < 0 ? std::string() : FromQt(cboPKField->currentText());
    const std::string LMainKey = FDODMain ? FDODMain->GetMainTablePKName() : std::string();
    // Example: "KundeID" against the main key "ID" warns, but "id" against "ID" does not, because
    // the names are compared ignoring case.
    const bool LWarn = !LChosen.empty() && !LMainKey.empty() && !SameText(LChosen, LMainKey);
    lblPKWarning->setText(LWarn ? ToQt(SPKNotMainTableKey).arg(ToQt(LChosen), ToQt(LMainKey)) : QString());
    lblPKWarning->setVisible(LWarn);
}

void TfrmDODViewEdit::DataLoad()
{
    std::int32_t LID = 0;
    // In new mode, or when the key has no ID or names no existing view, FDODView keeps its fresh
    // ID and empty contents.
    if (FEditMode != emNew && FDODMain && DODKeyToID(FPKValue, LID))
        if (const TDODLibEditView* LView = FDODMain->GetViews().GetItemByID(LID))
        {
            // Reference list of the definition's table fields, through which Assign links the
            // copied view fields to them.
            TDODLibTableFieldRefList LTableFields;
            FDODMain->GetTableFields().AssignToDODTableFieldList(LTableFields);
            FDODView->Assign(*LView, LTableFields);
        }
    cboPKField->clear();
    for (const auto& LField : FDODView->GetFields())
        cboPKField->addItem(ToQt(LField->GetData().GetFieldName()));
    FFrmDODFields->SetDODMain(FDODMain);
    // Points into the working copy, which the form owns, so the check list's saves change the copy
    // and not yet the definition.
    FFrmDODFields->FFields = &FDODView->GetFields();
}

void TfrmDODViewEdit::DataDisplay()
{
    txtName->setText(ToQt(FDODView->GetName()));
    txtDescription->setPlainText(ToQt(FDODView->GetDescription()));
    // Runs after DataLoad has filled the combo; a stored key name missing from the view's fields
    // leaves no key chosen.
    cboPKField->setCurrentIndex(DODFindComboText(cboPKField, FDODView->GetViewPKName()));
    // Refreshed last so that the rows reflect FFields as DataLoad set it.
    FFrmDODFields->ActionRefresh();
}

void TfrmDODViewEdit::DataStore()
{
    FDODView->SetName(FromQt(txtName->text()));
    FDODView->SetDescription(FromQt(txtDescription->toPlainText()));
    FDODView->SetViewPKName(cboPKField->currentIndex() < 0 ? std::string() : FromQt(cboPKField->currentText()));
}

bool TfrmDODViewEdit::DataValidate(std::string& AMessage, TnuvProtocolList& AProtocol)
{
    // The base's result is not used; the outcome rests only on the name check below.
    TfrmDODLibCommonEdit::DataValidate(AMessage, AProtocol);
    std::vector<std::string> LOthers;
    if (FDODMain)
        for (const auto& LOther : FDODMain->GetViews())
            if (LOther->GetID() != FDODView->GetID())
                LOthers.push_back(LOther->GetName());
    std::vector<std::string> LErrors;
    DODCheckName(LErrors, SDODViewNameWhat, FDODView->GetName(), LOthers, false);
    return DODReportErrors(LErrors, AMessage, AProtocol);
}

void TfrmDODViewEdit::DataSave()
{
    // The key is set before the early return, so the caller can find the entry even when no
    // definition is attached.
    FPKValue = TVariant(FDODView->GetID());
    if (!FDODMain)
        return;
    // Opens the batch before the field changes; its end is sent when the function leaves, after
    // WriteBack or after an error.
    TViewBatch LBatch(*FDODMain, FDODView->GetID());
    // Applies the checks to the copy's fields before the copy is written back.
    FFrmDODFields->ActionSave();
    WriteBack();
}

void TfrmDODViewEdit::WriteBack()
{
    TDODLibTableFieldRefList LTableFields;
    // Fresh references to the definition's table fields, needed by Assign to link the view fields.
    FDODMain->GetTableFields().AssignToDODTableFieldList(LTableFields);
    const std::int32_t LID = FDODView->GetID();
    if (FEditMode == emEdit)
    {
        if (TDODLibEditView* LView = FDODMain->GetViews().GetItemByID(LID))
            LView->Assign(*FDODView, LTableFields);
        // The update is announced even when the view no longer exists and nothing was assigned.
        FDODMain->NotifyObservers(TDODObserverSenderOfEvent::dosView, TDODObserverTypeOfEvent::doeObjectUpdate, LID);
    }
    else if (FEditMode == emNew)
    {
        auto LView = std::make_unique<TDODLibEditView>();
        LView->Assign(*FDODView, LTableFields);
        // The ID is read into LID before the move, so the add notification names the new view.
        FDODMain->GetViews().Add(std::move(LView));
        FDODMain->NotifyObservers(TDODObserverSenderOfEvent::dosView, TDODObserverTypeOfEvent::doeObjectAdd, LID);
    }
}

namespace
{
// Calls nuvFormClass for this dialog during static initialisation of this translation unit; the
// variable itself is never read.
[[maybe_unused]] const TnuvFormClass& GRegistered = nuvFormClass<TfrmDODViewEdit>();
} // namespace

} // namespace nuv
