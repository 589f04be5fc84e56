/*
 * Edits one table of the definition on a working copy. DataLoad copies the table with the key from
 * the definition, and DataDisplay fills the controls. DataValidate checks the alias, the name and
 * the column types, and DataSave writes the copy back or adds it as a new table. The embedded
 * native field list shows the chosen table's columns. It is reloaded when the alias, table name or
 * prefix it last used differs from the boxes; this is checked when a box loses focus or a table is
 * picked. Before saving, the user must confirm deleting fields whose check was removed, or the
 * save is aborted.
 */
#include "objwright/FDODTableEdit.h"

#include "dodedit/DODLibEditMessages.h"
#include "app/nuvAppServiceProviderDB.h"
#include "dod/nuvDataObjectTypes.h"
#include "dodedit/DODLibDataObjectDefinition.h"
#include "forms/nuvFApplication.h"
#include "foundation/nuvString.h"
#include "objwright/DODEditTexts.h"
#include "objwright/FDODTableNativeFieldList.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace nuv
{

TfrmDODTableEdit::TfrmDODTableEdit(QWidget* AOwner)
    : TfrmDODLibCommonEdit(AOwner), FDODTable(std::make_unique<TDODLibEditTable>())
{
    FEditStepObject = SDODEditObjectTable;
    setWindowTitle(ToQt(SDODTableEditCaption));
    resize(668, 503);
    auto* LLayout = new QVBoxLayout(pnlFormMain);
    LLayout->setContentsMargins(0, 0, 0, 0);
    pnlTable = new QWidget(pnlFormMain);
    pnlTable->setFixedHeight(193);
    pnlNativeFields = new QWidget(pnlFormMain);
    LLayout->addWidget(pnlTable);
    LLayout->addWidget(pnlNativeFields, 1);

    auto* LGrid = new QGridLayout(pnlTable);
    txtAlias = new QLineEdit(pnlTable);
    cboTableName = new QComboBox(pnlTable);
    // With an editable box and NoInsert, a name missing from the database's list can be typed but
    // is never added to the list.
    cboTableName->setEditable(true);
    cboTableName->setInsertPolicy(QComboBox::NoInsert);
    txtFieldPrefix = new QLineEdit(pnlTable);
    cboJoinType = new QComboBox(pnlTable);
    cboJoinType->setEditable(true);
    cboJoinType->setInsertPolicy(QComboBox::NoInsert);
    txtJoinCondition = new QLineEdit(pnlTable);
    txtDescription = new QPlainTextEdit(pnlTable);
    txtDescription->setTabChangesFocus(true);
    AddRow(LGrid, 0, "Tabellen-&Alias:", txtAlias, "Der Tabellen-Alias muss im Datenobjekt eindeutig sein");
    AddRow(LGrid, 1, "&Tabellenname:", cboTableName);
    AddRow(LGrid, 2, "Feldpräfix:", txtFieldPrefix, "Den Feldern der Tabelle wird der Feldräfix vorangestellt");
    AddRow(LGrid, 3, "&Join-Art:", cboJoinType);
    AddRow(LGrid, 4, "Join-Bedingung:", txtJoinCondition, "SQL-Text der Join-Bedingung");
    AddRow(LGrid, 5, "Beschreibung:", txtDescription);
    LGrid->setColumnStretch(1, 1);
    // A table chosen from the list shows its columns at once, not only when the box is left.
    connect(cboTableName, &QComboBox::activated, this, [this] { nuvRunGuarded([this] { cboTableNameExit(); }); });
    // Both the combo and its inner line edit are watched, because focus can leave from either of
    // them.
    for (QWidget* LWatched :
         std::initializer_list<QWidget*>{txtAlias, cboTableName, cboTableName->lineEdit(), txtFieldPrefix})
        LWatched->installEventFilter(this);
}

TfrmDODTableEdit::~TfrmDODTableEdit() = default;

void TfrmDODTableEdit::FormCreate()
{
    TfrmDODLibCommonEdit::FormCreate();
    // Without a main connection the list stays empty and a name can only be typed. CompareText
    // sorts the names ignoring case, so "adresse" falls between "ADR" and "BANK".
    if (GetASP() && GetASP()->Connection())
    {
        std::vector<std::string> LTables;
        GetASP()->Connection()->RetrieveTableList(LTables);
        std::sort(LTables.begin(), LTables.end(),
                  [](const std::string& A, const std::string& B) { return CompareText(A, B) < 0; });
        for (const std::string& LTable : LTables)
            cboTableName->addItem(ToQt(LTable));
    }
    for (std::string_view LJoinType : TableJoinTypeArray)
        cboJoinType->addItem(ToQt(std::string(LJoinType)));
    // The field list is only created here, and DataLoad, DataDisplay and the Exit handlers all use
    // FFrmNativeFields.
    FFrmNativeFields = nuvCreateForm<TfrmDODTableNativeFieldList>(this);
    FFrmNativeFields->DisplayInContainer(pnlNativeFields);
}

bool TfrmDODTableEdit::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AEvent->type() == QEvent::FocusOut)
    {
        // Leaving the box as the user does; opening a combo's list or switching windows does not count.
        const Qt::FocusReason LReason = static_cast<QFocusEvent*>(AEvent)->reason();
        if (LReason != Qt::PopupFocusReason && LReason != Qt::ActiveWindowFocusReason)
        {
            // The event is never consumed here; after any handler it goes on to the base class
            // filter.
            if (AWatched == txtAlias)
                nuvRunGuarded([this] { txtAliasExit(); });
            else if (AWatched == txtFieldPrefix)
                nuvRunGuarded([this] { txtFieldPrefixExit(); });
            else if (AWatched == cboTableName || AWatched == cboTableName->lineEdit())
                nuvRunGuarded([this] { cboTableNameExit(); });
        }
    }
    return TfrmDODLibCommonEdit::eventFilter(AWatched, AEvent);
}

void TfrmDODTableEdit::DoRefreshNativeFields()
{
    // The field list keeps the three values it was last refreshed with, and the Exit handlers
    // compare against them so that an unchanged box causes no reload.
    FFrmNativeFields->FTableName = FromQt(cboTableName->currentText());
    FFrmNativeFields->FTableAlias = FromQt(txtAlias->text());
    FFrmNativeFields->FTableFieldPrefix = FromQt(txtFieldPrefix->text());
    FFrmNativeFields->ActionRefresh();
}

void TfrmDODTableEdit::txtAliasExit()
{
    // An empty prefix is filled from the alias in upper case, so alias kd gives prefix KD; a
    // prefix already typed is kept.
    if (!txtAlias->text().isEmpty() && txtFieldPrefix->text().isEmpty())
        txtFieldPrefix->setText(ToQt(UpperCase(FromQt(txtAlias->text()))));
    if (FromQt(txtAlias->text()) != FFrmNativeFields->FTableAlias)
        DoRefreshNativeFields();
}

void TfrmDODTableEdit::cboTableNameExit()
{
    if (FromQt(cboTableName->currentText()) != FFrmNativeFields->FTableName)
        DoRefreshNativeFields();
}

void TfrmDODTableEdit::txtFieldPrefixExit()
{
    if (FromQt(txtFieldPrefix->text()) != FFrmNativeFields->FTableFieldPrefix)
        DoRefreshNativeFields();
}

void TfrmDODTableEdit::DataLoad()
{
    std::int32_t LID = 0;
    // The working copy stays as it was built in any of these cases: new mode, no definition, a key
    // that is no ID, or an ID not found.
    if (FEditMode != emNew && FDODMain && DODKeyToID(FPKValue, LID))
        if (const TDODLibEditTable* LTable = FDODMain->GetTables().GetItemByID(LID))
            FDODTable->Assign(*LTable);
    FFrmNativeFields->SetDODMain(FDODMain);
}

void TfrmDODTableEdit::DataDisplay()
{
    const TnuvDODefTable& LTable = FDODTable->GetData();
    txtAlias->setText(ToQt(LTable.GetAlias()));
    cboTableName->setCurrentText(ToQt(LTable.GetName()));
    txtFieldPrefix->setText(ToQt(LTable.GetFieldPrefix()));
    cboJoinType->setCurrentText(ToQt(LTable.GetJoinType()));
    txtJoinCondition->setText(ToQt(LTable.GetJoinCondition()));
    txtDescription->setPlainText(ToQt(LTable.GetDescription()));
    // Loads the columns for the displayed values, which also records them as the last used ones.
    DoRefreshNativeFields();
}

void TfrmDODTableEdit::DataStore()
{
    TnuvDODefTable& LTable = FDODTable->GetData();
    LTable.SetAlias(FromQt(txtAlias->text()));
    LTable.SetName(FromQt(cboTableName->currentText()));
    LTable.SetFieldPrefix(FromQt(txtFieldPrefix->text()));
    LTable.SetJoinType(FromQt(cboJoinType->currentText()));
    LTable.SetJoinCondition(FromQt(txtJoinCondition->text()));
    LTable.SetDescription(FromQt(txtDescription->toPlainText()));
    // Keeps the field list's recorded values equal to what was just stored in the working copy.
    FFrmNativeFields->FTableName = LTable.GetName();
    FFrmNativeFields->FTableAlias = LTable.GetAlias();
    FFrmNativeFields->FTableFieldPrefix = LTable.GetFieldPrefix();
}

bool TfrmDODTableEdit::DataValidate(std::string& AMessage, TnuvProtocolList& AProtocol)
{
    // The base check runs first, but the result here depends only on the errors gathered below.
    TfrmDODLibCommonEdit::DataValidate(AMessage, AProtocol);
    const TnuvDODefTable& LTable = FDODTable->GetData();
    std::vector<std::string> LOtherAliases;
    // The edited table is left out by its ID, so keeping its own alias is no duplicate.
    if (FDODMain)
        for (const auto& LOther : FDODMain->GetTables())
            if (LOther->GetID() != FDODTable->GetID())
                LOtherAliases.push_back(LOther->GetData().GetAlias());
    std::vector<std::string> LErrors;
    DODCheckName(LErrors, SDODTableAliasWhat, LTable.GetAlias(), LOtherAliases, true);
    // A blank or whitespace-only name is an error. Otherwise the columns are reloaded when
    // ColumnsMatch reports false, so the type check sees the current table.
    if (Trim(LTable.GetName()).empty())
        LErrors.emplace_back(SDODTableNameEmpty);
    else if (!FFrmNativeFields->ColumnsMatch())
        DoRefreshNativeFields();
    FFrmNativeFields->CheckColumnTypes(LErrors);
    if (!DODReportErrors(LErrors, AMessage, AProtocol))
        return false;
    // This is reached only when no error was found; if the user declines, the call throws
    // EnuvAbort rather than returning false.
    ConfirmDeleteUncheckedFields();
    return true;
}

void TfrmDODTableEdit::ConfirmDeleteUncheckedFields() const
{
    const std::vector<TDODLibEditTableField*> LFields = FFrmNativeFields->UncheckedTableFields();
    // With no unchecked fields, or no definition to search for views, nothing is asked.
    if (LFields.empty() || !FDODMain)
        return;
    std::vector<std::string> LAliases;
    std::string LQuoted;
    for (const TDODLibEditTableField* LField : LFields)
    {
        LAliases.push_back(LField->GetData().GetAlias());
        // For aliases A and B, LQuoted becomes "A", "B". For one field the question instead uses
        // the bare alias between the single-field texts.
        LQuoted += (LQuoted.empty() ? "\"" : ", \"") + LAliases.back() + "\"";
    }
    const bool LSingle = LAliases.size() == 1;
    std::string LQuestion = LSingle ? SDODDeleteTableFieldQuestion + LAliases.front() + SDODDeleteQuestionEnd
                                    : SDODDeleteTableFieldsQuestion + LQuoted + SDODDeleteTableFieldsQuestionEnd;
    // The views showing any of these aliases are appended, so the user sees what the deletion
    // affects.
    if (const std::string LViews = DODViewNamesUsing(*FDODMain, LAliases); !LViews.empty())
        LQuestion += (LSingle ? SDODTableFieldUsedByViews : SDODTableFieldsUsedByViews) + LViews;
    // "Nein" is the default: a second Enter must not delete fields.
    if (!nuvConfirm(ToQt(LQuestion), false))
        throw EnuvAbort();
}

void TfrmDODTableEdit::DataSave()
{
    // The key is set before the definition is checked, so the saved table's ID is known even when
    // there is no definition.
    FPKValue = TVariant(FDODTable->GetID());
    if (!FDODMain)
        return;
    if (FEditMode == emEdit)
    {
        // The old alias is read before Assign, so RenameTableAlias receives both the old and the
        // new alias. If the ID is no longer in the definition, nothing is written back.
        if (TDODLibEditTable* LTable = FDODMain->GetTables().GetItemByID(FDODTable->GetID()))
        {
            const std::string LOldAlias = LTable->GetData().GetAlias();
            LTable->Assign(*FDODTable);
            FDODMain->RenameTableAlias(LOldAlias, LTable->GetData().GetAlias());
        }
    }
    else if (FEditMode == emNew)
    {
        // The new table is a separate object built from the working copy; the working copy stays
        // with the dialog.
        auto LTable = std::make_unique<TDODLibEditTable>();
        LTable->Assign(*FDODTable);
        FDODMain->GetTables().Add(std::move(LTable));
    }
    // The field list saves its changes in every mode once a definition exists, after the table
    // itself.
    FFrmNativeFields->ActionSave();
}

namespace
{
// The variable exists only so that nuvFormClass<TfrmDODTableEdit>() runs during static
// initialization.
[[maybe_unused]] const TnuvFormClass& GRegistered = nuvFormClass<TfrmDODTableEdit>();
} // namespace

} // namespace nuv
