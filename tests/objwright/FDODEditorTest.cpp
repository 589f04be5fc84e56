// The workspace and the editor's lists and dialogs on a definition over a real Firebird database.

#include "ObjwrightTestSupport.h"

#include "dodedit/DODLibDataObjectDefinition.h"
#include "objwright/FDODDataEdit.h"
#include "objwright/FDODEditView.h"
#include "objwright/FDODEditor.h"
#include "objwright/FDODPersistanceEdit.h"
#include "objwright/FDODTableEdit.h"
#include "objwright/FDODTableFieldEdit.h"
#include "objwright/FDODTableFieldList.h"
#include "objwright/FDODTableList.h"
#include "objwright/FDODViewEdit.h"
#include "objwright/FDODTableNativeFieldList.h"
#include "objwright/FDODViewGroupByEdit.h"
#include "objwright/FDODViewGroupByList.h"
#include "objwright/FDODViewOrderByEdit.h"
#include "objwright/FDODViewOrderByList.h"
#include "objwright/FDODViewTestContainer.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>

#include <functional>

using namespace nuv;

using namespace objwrighttest;

namespace
{
// Fixture that embeds a TfrmDODEditor in a shown TTestWindow and loads the Artikel definition into
// it. Each test drives the editor the way a user would, through actions, list selections, keys and
// modal dialogs. It then checks the live definition returned by DOD(), the list grids and
// GShownErrors, where the shown error messages are collected.
class WorkspaceTest : public EditorFixture
{
  protected:
    // The base SetUp runs first because WriteFile and the other fixture helpers rely on it. Show
    // comes before LoadFromFile, so every test starts with the editor visible and already holding
    // the Artikel definition with its persistence page and two view pages.
    void SetUp() override
    {
        EditorFixture::SetUp();
        FEditor = FWindow.Embed<TfrmDODEditor>();
        FWindow.Show();
        FEditor->LoadFromFile(WriteFile("Artikel.dod", ArtikelDOD));
    }
    // This asks the editor again on every call rather than caching a reference. Tests that call
    // LoadFromFile later therefore read whatever DODMain returns after the reload.
    TDODLibDataObjectDefinition& DOD() { return FEditor->DODMain(); }
    // FFrmPersistance is the page that holds the table list and the table field list. Most tests
    // reach those lists through it.
    TfrmDODPersistanceEdit& Persistance() { return *FEditor->FFrmPersistance; }
    /// The rows of the table field list by field alias.
    std::vector<std::string> FieldAliases() { return ColumnTexts(Persistance().FFrmTableFields->grdMain(), 0); }
    // This is a linear search with an exact, case-sensitive std::string compare, so "A_Name" and
    // "A_NAME" are different aliases. The pointer refers into the definition's own field data, and
    // it is nullptr when no alias matches. Several tests ASSERT_NE on it before they dereference
    // it.
    TnuvDODefTableField* FieldByAlias(const std::string& AAlias)
    {
        for (const auto& LField : DOD().GetTableFields())
            if (LField->GetData().GetAlias() == AAlias)
                return &LField->GetData();
        return nullptr;
    }
    /// Gives AWidget the focus, types AText into it and leaves it with Tab.
    static void TypeAndLeave(QWidget* AWidget, const QString& AText)
    {
        // The widget gets the focus first, so that the key clicks and the Tab go to it. Tab then
        // moves the focus away, which fires the widget's leave handling. For example, the alias
        // box proposes the field prefix only on leaving. processEvents lets queued handlers finish
        // before the caller reads any result.
        FocusOn(AWidget);
        QTest::keyClicks(AWidget, AText);
        PressKey(Qt::Key_Tab);
        QApplication::processEvents();
    }
    /// Toggles the check of the row ARow of a check list with the space bar.
    static void ToggleRow(TnuvFrmCommonList& AList, int ARow)
    {
        // ARow counts from 0 for the first row, and the walk follows the grid's own GetNext order.
        // The caller must keep ARow below the row count.
        TnuvVirtualNode* LNode = AList.grdMain()->GetFirst();
        for (int I = 0; I < ARow; ++I)
            LNode = AList.grdMain()->GetNext(LNode);
        // The check is toggled by the keyboard on the selected node, as a user would do it, so the
        // list's own key handling and its row looks are exercised too.
        FocusOn(AList.grdMain());
        AList.SelectNode(LNode);
        PressKey(Qt::Key_Space);
    }

    /// The definition as a .dod file would hold it.
    std::string SavedForm()
    {
        // Serialising with SaveToDODStream gives a byte-exact picture of the definition. Comparing
        // two results taken before and after an action tells whether the action changed anything
        // at all.
        std::ostringstream LStream;
        DOD().SaveToDODStream(LStream);
        return LStream.str();
    }
    /// Opens the table dialog on the first table and runs AAction on it; the dialog is closed with
    /// "Abbrechen" when AAction leaves it open. AOpenedAfter tells whether it was still open after AAction.
    void EditFirstTable(const std::function<void(QWidget*, TfrmDODTableEdit&)>& AAction, bool* AOpenedAfter = nullptr)
    {
        // The persistence page is activated and the first table (alias A) is selected first,
        // because actEdit edits the selected node of the table list.
        FEditor->ActivateForm(FEditor->FFrmPersistance);
        TfrmDODTableList& LTables = *Persistance().FFrmTables;
        LTables.SelectNode(LTables.grdMain()->GetFirst());
        RunTableDialog([&] { LTables.actEdit->trigger(); }, AAction, AOpenedAfter);
    }
    static void RunTableDialog(const std::function<void()>& AOpen,
                               const std::function<void(QWidget*, TfrmDODTableEdit&)>& AAction, bool* AOpenedAfter)
    {
        // The modal handler is registered before AOpen is called, because AOpen blocks inside the
        // dialog's modal loop. The handler runs while the dialog is open, and the call returns
        // only after the dialog has closed.
        WhenModal([&](QWidget* AModal) {
            auto* LEdit = EditFormOf<TfrmDODTableEdit>(AModal);
            ASSERT_NE(LEdit, nullptr);
            AAction(AModal, *LEdit);
            // processEvents lets a confirmed dialog actually hide before isVisible is read. An OK
            // that fails validation leaves the dialog visible.
            QApplication::processEvents();
            if (AOpenedAfter)
                *AOpenedAfter = AModal->isVisible();
            // A dialog that is still open is cancelled here so that AOpen can return. Without this
            // step the test would stay blocked in the modal loop.
            if (AModal->isVisible())
                ClickCancel(AModal);
        });
        AOpen();
    }
    /// Replaces the text of an editable combo box by typing, as a user does.
    static void RetypeCombo(QComboBox* ACombo, const QString& AText)
    {
        // selectAll followed by key clicks replaces the whole text of the combo box. No key is
        // sent to leave or commit the box, so the caller decides whether Tab, Return or OK commits
        // the new name.
        FocusOn(ACombo);
        ACombo->lineEdit()->selectAll();
        QTest::keyClicks(ACombo->lineEdit(), AText);
    }

    // FWindow hosts the editor, and FEditor is a plain pointer into it that is set in SetUp.
    TTestWindow FWindow;
    TfrmDODEditor* FEditor = nullptr;
};
} // namespace

TEST_F(WorkspaceTest, ViewCommandsAreEnabledOnViewPagesOnlyAndThePersistencePageCannotBeClosed)
{
    // mnuPopPagesPopup recomputes which actions are enabled for the current page, so it is called
    // again after every page change before the actions are checked.
    FEditor->ActivateForm(FEditor->FFrmPersistance);
    FEditor->mnuPopPagesPopup();
    EXPECT_FALSE(FEditor->actEditView->isEnabled());
    EXPECT_FALSE(FEditor->actDeleteView->isEnabled());
    EXPECT_FALSE(FEditor->actPageClose->isEnabled());
    EXPECT_TRUE(FEditor->actNewView->isEnabled());
    EXPECT_TRUE(FEditor->actEditDOD->isEnabled());
    // The page order is the persistence page at index 0, then "View #1 Main" at 1 and "View #2
    // Namen" at 2.
    FEditor->pgcMain->setCurrentIndex(2);
    FEditor->mnuPopPagesPopup();
    EXPECT_TRUE(FEditor->actEditView->isEnabled());
    EXPECT_TRUE(FEditor->actDeleteView->isEnabled());
    EXPECT_TRUE(FEditor->actPageClose->isEnabled());
}

TEST_F(WorkspaceTest, PagesPopupActsOnTheClickedTabAndAClosedViewPageOpensAgain)
{
    FEditor->pgcMain->setCurrentIndex(1); // View #1 Main is active
    // RetrieveContainerForm maps a tab widget to its container, and FForm is the page's inner
    // form. The dynamic_cast succeeds only when tab 2 is a view page.
    auto* LNamen =
        dynamic_cast<TfrmDODViewFieldList*>(FEditor->RetrieveContainerForm(FEditor->pgcMain->widget(2))->FForm.data());
    ASSERT_NE(LNamen, nullptr);
    // The popup point lies over tab 2, mapped from tab bar coordinates into pgcMain coordinates,
    // while tab 1 stays the current page. This is what separates the clicked page from the active
    // one.
    const QPoint LTab = FEditor->pgcMain->tabBar()->tabRect(2).center();
    FEditor->PopupPagesAt(FEditor->pgcMain->tabBar()->mapTo(FEditor->pgcMain, LTab));
    // qWaitFor keeps processing events for up to 2000 ms until the menu becomes visible.
    ASSERT_TRUE(QTest::qWaitFor([this] { return FEditor->mnuPopPages->isVisible(); }, 2000));
    EXPECT_EQ(FEditor->TargetViewPage(), LNamen);
    FEditor->actViewTest->trigger(); // tests the clicked tab's view
    EXPECT_EQ(LNamen->findChildren<TfrmDODViewTestContainer*>().size(), 1);
    // Closing tab 2 leaves two tabs, and the target page then falls back to the active page.
    FEditor->actPageClose->trigger(); // closes the clicked tab, not the active one
    FEditor->mnuPopPages->hide();
    QApplication::processEvents();
    ASSERT_EQ(FEditor->pgcMain->count(), 2);
    EXPECT_EQ(FEditor->pgcMain->tabText(1).toStdString(), "View #1 Main");
    EXPECT_EQ(FEditor->TargetViewPage(), FEditor->ActiveViewPage());

    // The view menu lists every view; a closed one gets a page again.
    FEditor->mnuOpenView->popup(QPoint(0, 0));
    const QList<QAction*> LViews = FEditor->mnuOpenView->actions();
    ASSERT_EQ(LViews.size(), 2);
    EXPECT_EQ(LViews[1]->text().toStdString(), "Namen");
    LViews[1]->trigger();
    FEditor->mnuOpenView->hide();
    ASSERT_EQ(FEditor->pgcMain->count(), 3);
    ASSERT_NE(FEditor->ActiveViewPage(), nullptr);
    EXPECT_EQ(FEditor->ActiveViewPage()->GetDODView()->GetName(), "Namen");
    // Opening the already shown Main view adds no tab. It only switches to that tab's index 1.
    ASSERT_TRUE(FEditor->OpenViewPage(DOD().GetViews().GetItem(0).GetID()));
    EXPECT_EQ(FEditor->pgcMain->count(), 3); // an open page is only shown
    EXPECT_EQ(FEditor->pgcMain->currentIndex(), 1);
}

TEST_F(WorkspaceTest, DeletingAViewAsksFirstAndRemovesItsPageOnYesOnly)
{
    FEditor->pgcMain->setCurrentIndex(2); // View #2 Namen
    std::string LQuestion;
    // The handler is registered before the action is triggered. It records the message box text
    // and answers No, so both views and all three pages must remain.
    WhenModal([&](QWidget* AModal) {
        LQuestion = qobject_cast<QMessageBox*>(AModal)->text().toStdString();
        ClickMessageButton(AModal, QMessageBox::No);
    });
    FEditor->actDeleteView->trigger();
    EXPECT_EQ(LQuestion, "Wollen Sie die View \"Namen\" wirklich löschen?");
    EXPECT_EQ(DOD().GetViews().GetCount(), 2);
    EXPECT_EQ(FEditor->pgcMain->count(), 3);

    // A fresh handler answers Yes for the second trigger. The view and its page go, and Main is
    // left as the only view page at index 1.
    WhenModal([](QWidget* AModal) { ClickMessageButton(AModal, QMessageBox::Yes); });
    FEditor->actDeleteView->trigger();
    EXPECT_EQ(DOD().GetViews().GetCount(), 1);
    EXPECT_EQ(DOD().GetViews().GetItem(0).GetName(), "Main");
    ASSERT_EQ(FEditor->pgcMain->count(), 2);
    EXPECT_EQ(FEditor->pgcMain->tabText(1).toStdString(), "View #1 Main");
    EXPECT_TRUE(GShownErrors.empty());
}

TEST_F(WorkspaceTest, SettingsDialogMakesAnotherViewTheMainViewAndKeepsItWithoutAChoice)
{
    const std::int32_t LNamenID = DOD().GetViews().GetItem(1).GetID();
    // The dialog opens with Main chosen as the main view. One Down key moves the combo box to the
    // next view, Namen, and OK makes it the main view.
    WhenModal([](QWidget* AModal) {
        auto* LEdit = EditFormOf<TfrmDODDataEdit>(AModal);
        ASSERT_NE(LEdit, nullptr);
        EXPECT_EQ(LEdit->cboPKValueMode->currentText().toStdString(), "DO spezifisch");
        FocusOn(LEdit->cboMainView);
        PressKey(Qt::Key_Down);
        ClickOK(AModal);
    });
    FEditor->actEditDOD->trigger();
    EXPECT_EQ(DOD().GetMainViewID(), LNamenID);
    EXPECT_EQ(FEditor->txtMainViewName->text().toStdString(), "Namen");

    // After the main view is gone the list has no choice: confirming keeps MainViewID.
    DOD().GetViews().Delete(1);
    WhenModal([](QWidget* AModal) {
        EXPECT_EQ(EditFormOf<TfrmDODDataEdit>(AModal)->cboMainView->currentIndex(), -1);
        ClickOK(AModal);
    });
    FEditor->actEditDOD->trigger();
    EXPECT_EQ(DOD().GetMainViewID(), LNamenID);
    EXPECT_TRUE(GShownErrors.empty());

    std::string LMessage;
    EXPECT_FALSE(FEditor->Validate(LMessage));
    // rfind with position 0 is used here as a starts-with check: only the leading part of the
    // exception message is fixed.
    EXPECT_EQ(LMessage.rfind("Eine Exception der Klasse ", 0), 0u) << LMessage;
}

TEST_F(WorkspaceTest, SaveToFileReplacesALongerFileWithExactlyTheSerialisation)
{
    // The target file is filled with 100000 'x' characters, far longer than the serialisation. An
    // equal read-back proves that no tail of the old content survives the save.
    const std::string LPath = WriteFile("Ziel.dod", std::string(100000, 'x'));
    FEditor->SaveToFile(LPath);
    std::ostringstream LExpected;
    DOD().SaveToDODStream(LExpected);
    EXPECT_EQ(ReadFile(LPath), LExpected.str());
}

TEST_F(WorkspaceTest, TableDialogCreatesFieldsFromCheckedColumnsWithPrefixTypesAndWidths)
{
    int LEndBatches = 0;
    // The observer is identified by the pair (&LEndBatches, &LKey). LKey is static so that its
    // address stays the same, and the identical pair passed to UnRegisterObserver at the end
    // removes it.
    static char LKey = 0;
    DOD().RegisterObserver(TDODObserverSenderOfEvent::dosTableField, TDODObserverTypeOfEvent::doeEndBatchUpdate, -1,
                           TDODObserverEvent(&LEndBatches, &LKey, [&](auto, auto, auto) {
                               ++LEndBatches;
                               // The field list registered first: it has refreshed once the batch ends.
                               EXPECT_EQ(FieldAliases().size(), 5u);
                           }));
    // These values are captured inside the dialog and checked only after it has closed, because
    // the dialog's modal loop holds the test until then.
    std::string LPrefix;
    std::vector<std::string> LWidths;
    WhenModal([&](QWidget* AModal) {
        auto* LEdit = EditFormOf<TfrmDODTableEdit>(AModal);
        ASSERT_NE(LEdit, nullptr);
        // Leaving the alias box with "l" proposes the field prefix. The check below expects it in
        // upper case as "L", while the table alias itself stays "l".
        TypeAndLeave(LEdit->txtAlias, QStringLiteral("l"));
        LPrefix = LEdit->txtFieldPrefix->text().toStdString();
        LEdit->cboTableName->setFocus();
        // Leaving the table name box with a name the database knows fills FFrmNativeFields with
        // that table's columns. Column 2 holds the width.
        TypeAndLeave(LEdit->cboTableName, QStringLiteral("LIEFERANT"));
        LWidths = ColumnTexts(LEdit->FFrmNativeFields->grdMain(), 2);
        // Ticking rows 0 and 1 (ID and FIRMA) asks for two new fields. They are created in one
        // batch, so exactly one end-of-batch event is expected.
        ToggleRow(*LEdit->FFrmNativeFields, 0);
        ToggleRow(*LEdit->FFrmNativeFields, 1);
        ClickOK(AModal);
    });
    Persistance().FFrmTables->actNew->trigger();
    EXPECT_TRUE(GShownErrors.empty()) << (GShownErrors.empty() ? "" : GShownErrors[0]);
    EXPECT_EQ(LPrefix, "L");
    EXPECT_EQ(LWidths, (std::vector<std::string>{"", "60"})); // an integer has no width, a text its length
    ASSERT_EQ(DOD().GetTables().GetCount(), 2);
    EXPECT_EQ(DOD().GetTables().GetItem(1).GetData().GetName(), "LIEFERANT");
    // The new fields are appended after the three A fields. Their aliases are built from the
    // prefix and the column name, for example L plus ID gives L_ID.
    EXPECT_EQ(FieldAliases(), (std::vector<std::string>{"A_ID", "A_NAME", "A_BRUTTO", "L_ID", "L_FIRMA"}));
    EXPECT_EQ(FieldByAlias("L_FIRMA")->GetDataType(), TnuvDODefDataType::dodtString);
    EXPECT_EQ(FieldByAlias("L_FIRMA")->GetWidth(), 60);
    EXPECT_EQ(FieldByAlias("L_ID")->GetDataType(), TnuvDODefDataType::dodtInteger);
    EXPECT_EQ(FieldByAlias("L_ID")->GetTblAlias(), "l");
    EXPECT_EQ(LEndBatches, 1);
    DOD().UnRegisterObserver(TDODObserverEvent(&LEndBatches, &LKey, nullptr));
}

TEST_F(WorkspaceTest, TableDialogRowLooksAndBooleanColumnAndUncheckedFieldIsDeleted)
{
    // The table list is left as it is and its first node, table A, is selected below before
    // actEdit.
    FEditor->ActivateForm(FEditor->FFrmPersistance);
    std::vector<TDODRowLook> LLooks;
    std::vector<std::string> LNames, LTypes, LWidths;
    WhenModal([&](QWidget* AModal) {
        auto* LEdit = EditFormOf<TfrmDODTableEdit>(AModal);
        ASSERT_NE(LEdit, nullptr);
        TfrmDODTableNativeFieldList& LColumns = *LEdit->FFrmNativeFields;
        LNames = ColumnTexts(LColumns.grdMain(), 0);
        LTypes = ColumnTexts(LColumns.grdMain(), 1);
        LWidths = ColumnTexts(LColumns.grdMain(), 2);
        // Row 1 is NAME, which is already mapped; removing its tick asks for the field to be
        // deleted. Row 2 is AKTIV, which gets a new field. The row looks read below reflect both
        // changes.
        ToggleRow(LColumns, 1); // NAME: mapped, check removed
        ToggleRow(LColumns, 2); // AKTIV: new
        for (TnuvVirtualNode* N = LColumns.grdMain()->GetFirst(); N; N = LColumns.grdMain()->GetNext(N))
            LLooks.push_back(LColumns.RowLook(N));
        // The answer key is registered before ClickOK because the deletion question for A_NAME
        // shows modally during OK. J answers it with yes.
        AnswerWithKey(Qt::Key_J);
        ClickOK(AModal);
    });
    Persistance().FFrmTables->SelectNode(Persistance().FFrmTables->grdMain()->GetFirst());
    Persistance().FFrmTables->actEdit->trigger();
    ASSERT_TRUE(GShownErrors.empty()) << GShownErrors[0];
    EXPECT_EQ(LNames, (std::vector<std::string>{"ID", "NAME", "AKTIV", "PREIS", "KURZ", "NOTIZ"}));
    EXPECT_EQ(LTypes, (std::vector<std::string>{"INTEGER", "VARCHAR(40)", "BOOLEAN", "NUMERIC(15,2)", "CHAR(8)",
                                                "BLOB SUB_TYPE TEXT"}));
    // Only the VARCHAR and CHAR columns get a width. INTEGER, BOOLEAN, NUMERIC and the text blob
    // leave the width empty.
    EXPECT_EQ(LWidths, (std::vector<std::string>{"", "40", "", "", "8", ""}));
    using enum TDODRowLook;
    EXPECT_EQ(LLooks,
              (std::vector<TDODRowLook>{rlMapped, rlMappedUnchecked, rlUnmappedChecked, rlNormal, rlNormal, rlNormal}));
    // A_NAME is removed and A_AKTIV is appended at the end, with the data type Boolean and the
    // display option "x;-".
    EXPECT_EQ(FieldAliases(), (std::vector<std::string>{"A_ID", "A_BRUTTO", "A_AKTIV"}));
    EXPECT_EQ(FieldByAlias("A_AKTIV")->GetDataType(), TnuvDODefDataType::dodtBoolean);
    EXPECT_EQ(FieldByAlias("A_AKTIV")->GetDisplayOption(), "x;-");
    EXPECT_EQ(FieldByAlias("A_BRUTTO")->GetExpression(), "A.PREIS * 1.2"); // expressions stay untouched
}

TEST_F(WorkspaceTest, TableDialogWithAnUnknownTableStaysOpenWithTheMessageAndChangesNothing)
{
    const std::string LBefore = SavedForm();
    bool LOpenAfterOK = false;
    std::size_t LErrorsAfterLeaving = 0;
    EditFirstTable(
        [&](QWidget* AModal, TfrmDODTableEdit& AEdit) {
            // ARTIKELN is a table the database does not know. Retyping the box and leaving it with
            // Tab makes the dialog ask the database, which shows the first error.
            RetypeCombo(AEdit.cboTableName, QStringLiteral("ARTIKELN"));
            PressKey(Qt::Key_Tab);
            // The error count is taken before OK, so the message shown on leaving the box and the
            // one shown on OK can be told apart.
            LErrorsAfterLeaving = GShownErrors.size();
            ClickOK(AModal);
        },
        &LOpenAfterOK);
    EXPECT_EQ(LErrorsAfterLeaving, 1u);
    ASSERT_EQ(GShownErrors.size(), 2u); // leaving the box, then OK: the database's message both times
    EXPECT_NE(GShownErrors[1].find("ARTIKELN"), std::string::npos) << GShownErrors[1];
    EXPECT_TRUE(LOpenAfterOK);
    // The rejected confirmation must leave the definition byte for byte as it was and must not set
    // the modified mark. Saving and reloading afterwards gives the same text again.
    EXPECT_EQ(SavedForm(), LBefore);
    EXPECT_FALSE(FEditor->IsModified());
    // Saved and read again, the definition is whole.
    const std::string LPath = (FFolder / "Wieder.dod").string();
    FEditor->SaveToFile(LPath);
    FEditor->LoadFromFile(LPath);
    EXPECT_EQ(SavedForm(), LBefore);
}

TEST_F(WorkspaceTest, TableDialogRefusesAnEmptyOrTakenAliasAndAnEmptyTableName)
{
    const std::string LBefore = SavedForm();
    struct TCase
    {
        const char* Alias;
        const char* Table;
        const char* Message;
    };
    // There are three cases. "a" collides with the existing alias A regardless of case, a single
    // blank counts as an empty alias, and an empty table name is refused. In each case the dialog
    // must stay open and the definition must stay unchanged.
    for (const TCase& LCase :
         {TCase{"a", "ARTIKEL", "Der Tabellen-Alias \"a\" ist im Datenobjekt bereits vergeben."},
          TCase{" ", "LIEFERANT", "Der Tabellen-Alias darf nicht leer sein."},
          TCase{"L", "", "Der Tabellenname darf nicht leer sein."}})
    {
        SCOPED_TRACE(LCase.Alias);
        // Clearing the list first makes back() this case's own message.
        GShownErrors.clear();
        bool LOpenAfterOK = false;
        RunTableDialog([this] { Persistance().FFrmTables->actNew->trigger(); },
                       [&](QWidget*, TfrmDODTableEdit& AEdit) {
                           TypeAndLeave(AEdit.txtAlias, QString::fromUtf8(LCase.Alias));
                           RetypeCombo(AEdit.cboTableName, QString::fromUtf8(LCase.Table));
                           PressKey(Qt::Key_Tab);
                           // Return in the single-line join condition box confirms the dialog,
                           // just as OK does.
                           FocusOn(AEdit.txtJoinCondition);
                           PressKey(Qt::Key_Return);
                       },
                       &LOpenAfterOK);
        EXPECT_TRUE(LOpenAfterOK);
        ASSERT_FALSE(GShownErrors.empty());
        EXPECT_NE(GShownErrors.back().find(LCase.Message), std::string::npos) << GShownErrors.back();
        EXPECT_EQ(SavedForm(), LBefore);
    }
    EXPECT_FALSE(FEditor->IsModified());
}

TEST_F(WorkspaceTest, TableDialogDeletesUncheckedFieldsOnlyAfterAQuestionNamingThemAndTheirViews)
{
    const std::string LBefore = SavedForm();
    std::string LQuestion;
    bool LOpenAfterNo = false;
    EditFirstTable(
        [&](QWidget* AModal, TfrmDODTableEdit& AEdit) {
            // Removing the ticks of ID and NAME asks to delete A_ID and A_NAME, and the question
            // names both views that use them.
            ToggleRow(*AEdit.FFrmNativeFields, 0); // ID
            ToggleRow(*AEdit.FFrmNativeFields, 1); // NAME
            // The question's default button is "Nein", so Return refuses the deletion. The dialog
            // then stays open and nothing is deleted.
            AnswerWithKey(Qt::Key_Return, &LQuestion); // "Nein" is the default
            ClickOK(AModal);
        },
        &LOpenAfterNo);
    EXPECT_EQ(LQuestion, "Wollen Sie die Tabellenfelder \"A_ID\", \"A_NAME\" wirklich löschen? Die Felder werden "
                         "in diesen Views verwendet: \"Main\", \"Namen\"");
    EXPECT_TRUE(LOpenAfterNo);
    EXPECT_TRUE(GShownErrors.empty()) << GShownErrors[0];
    EXPECT_EQ(SavedForm(), LBefore);

    EditFirstTable([&](QWidget* AModal, TfrmDODTableEdit& AEdit) {
        // Ticking row 4, KURZ, adds the field A_KURZ. Removing the tick in the next dialog deletes
        // it again after a singular question without a view list, because no view uses the field.
        ToggleRow(*AEdit.FFrmNativeFields, 4); // KURZ: new
        ClickOK(AModal);
    });
    EXPECT_EQ(FieldAliases(), (std::vector<std::string>{"A_ID", "A_NAME", "A_BRUTTO", "A_KURZ"}));
    EditFirstTable([&](QWidget* AModal, TfrmDODTableEdit& AEdit) {
        ToggleRow(*AEdit.FFrmNativeFields, 4);
        AnswerWithKey(Qt::Key_J, &LQuestion);
        ClickOK(AModal);
    });
    EXPECT_EQ(LQuestion, "Wollen Sie das Tabellenfeld \"A_KURZ\" wirklich löschen?");
    // Adding the field and deleting it again restores the loaded serialisation byte for byte.
    EXPECT_EQ(SavedForm(), LBefore);
}

TEST_F(WorkspaceTest, ConfirmingTheTableDialogWithoutAChangeKeepsDisplayOptionsDataTypesAndWidths)
{
    std::string LText = ArtikelDOD;
    // Each AOld must occur in LText. Otherwise find returns npos and std::string::replace throws
    // std::out_of_range.
    const auto LReplace = [&LText](const std::string& AOld, const std::string& ANew) {
        LText.replace(LText.find(AOld), AOld.size(), ANew);
    };
    // The definition is given values that differ from what the database columns would propose:
    // IntDate for A_ID, width 60 for A_NAME, and a display option of its own for A_Aktiv. A
    // confirmation without change must keep all three.
    LReplace("Caption=\"Nummer\" Expression=\"\" DataType=\"Int\"", "Caption=\"Nummer\" Expression=\"\" DataType=\"IntDate\"");
    LReplace("DataType=\"String\" Width=\"40\"", "DataType=\"String\" Width=\"60\"");
    const std::string LFieldsEnd = "  </Fields>\n  <Views>";
    LReplace(LFieldsEnd, "    <Field FieldAlias=\"A_Aktiv\" TblAlias=\"A\" Name=\"AKTIV\" Caption=\"\" Expression=\"\" "
                         "DataType=\"Boolean\" Width=\"0\" DisplayOption=\"aktiv;gesperrt\"/>\n" +
                             LFieldsEnd);
    const std::string LPath = WriteFile("Eigen.dod", LText);
    FEditor->LoadFromFile(LPath);
    const std::string LBefore = SavedForm();
    EditFirstTable([](QWidget*, TfrmDODTableEdit& AEdit) {
        // Return in the join condition box confirms without anything else having been touched.
        FocusOn(AEdit.txtJoinCondition);
        PressKey(Qt::Key_Return);
    });
    EXPECT_TRUE(GShownErrors.empty()) << GShownErrors[0];
    EXPECT_FALSE(FEditor->IsModified());
    EXPECT_EQ(FieldByAlias("A_Aktiv")->GetDisplayOption(), "aktiv;gesperrt");
    EXPECT_EQ(FieldByAlias("A_ID")->GetDataType(), TnuvDODefDataType::dodtIntDate);
    EXPECT_EQ(FieldByAlias("A_NAME")->GetWidth(), 60);
    FEditor->SaveToFile(LPath);
    FEditor->LoadFromFile(LPath);
    EXPECT_EQ(SavedForm(), LBefore);
}

TEST_F(WorkspaceTest, TableDialogKeepsFieldsWhoseColumnIsNotShown)
{
    // A field of the table whose column the database does not report, and a new table under another
    // alias over the same database table: neither confirmation removes a field.
    std::string LText = ArtikelDOD;
    const std::string LFieldsEnd = "  </Fields>\n  <Views>";
    // The field A_ALT points at the column ALT, which the database does not report for the table.
    // Confirming the table dialog unchanged must keep it.
    LText.replace(LText.find(LFieldsEnd), LFieldsEnd.size(),
                  "    <Field FieldAlias=\"A_ALT\" TblAlias=\"A\" Name=\"ALT\" Caption=\"\" Expression=\"\" "
                  "DataType=\"Int\" Width=\"0\" DisplayOption=\"\"/>\n" +
                      LFieldsEnd);
    FEditor->LoadFromFile(WriteFile("Alt.dod", LText));
    EditFirstTable([](QWidget* AModal, TfrmDODTableEdit&) { ClickOK(AModal); });
    EXPECT_TRUE(GShownErrors.empty()) << GShownErrors[0];
    EXPECT_EQ(FieldAliases(), (std::vector<std::string>{"A_ID", "A_NAME", "A_BRUTTO", "A_ALT"}));
}

TEST_F(WorkspaceTest, EnterInTheTableNameBoxCommitsTheBoxAndCtrlEnterConfirmsFromAMultiLineBox)
{
    const std::string LBefore = SavedForm();
    bool LOpenAfterEnter = false;
    std::vector<std::string> LColumns;
    std::string LDescription;
    RunTableDialog([this] { Persistance().FFrmTables->actNew->trigger(); },
                   [&](QWidget* AModal, TfrmDODTableEdit& AEdit) {
                       TypeAndLeave(AEdit.txtAlias, QStringLiteral("L"));
                       // LIEFERANTX is unknown. Return in the combo box commits the name, which
                       // shows the database's error and keeps the dialog open instead of
                       // confirming.
                       RetypeCombo(AEdit.cboTableName, QStringLiteral("LIEFERANTX"));
                       PressKey(Qt::Key_Return); // the unknown table's message; the dialog stays
                       LOpenAfterEnter = AModal->isVisible();
                       // With a known name, Return fills the column list (ID and FIRMA), and only
                       // ID gets a tick.
                       RetypeCombo(AEdit.cboTableName, QStringLiteral("LIEFERANT"));
                       PressKey(Qt::Key_Return); // the columns of the table
                       LColumns = ColumnTexts(AEdit.FFrmNativeFields->grdMain(), 0);
                       ToggleRow(*AEdit.FFrmNativeFields, 0);
                       FocusOn(AEdit.txtDescription);
                       QTest::keyClicks(AEdit.txtDescription, QStringLiteral("Zeile 1"));
                       // In the multi-line description a plain Return inserts a line break, giving
                       // "Zeile 1\nZeile 2". Ctrl+Return confirms the dialog.
                       PressKey(Qt::Key_Return);
                       QTest::keyClicks(AEdit.txtDescription, QStringLiteral("Zeile 2"));
                       LDescription = AEdit.txtDescription->toPlainText().toStdString();
                       PressKey(Qt::Key_Return, Qt::ControlModifier);
                   },
                   nullptr);
    EXPECT_TRUE(LOpenAfterEnter);
    ASSERT_EQ(GShownErrors.size(), 1u);
    EXPECT_NE(GShownErrors[0].find("LIEFERANTX"), std::string::npos) << GShownErrors[0];
    EXPECT_EQ(LColumns, (std::vector<std::string>{"ID", "FIRMA"}));
    EXPECT_EQ(LDescription, "Zeile 1\nZeile 2");
    ASSERT_EQ(DOD().GetTables().GetCount(), 2);
    EXPECT_EQ(DOD().GetTables().GetItem(1).GetData().GetName(), "LIEFERANT");
    // Only L_ID is added, because FIRMA was left without a tick.
    EXPECT_EQ(FieldAliases(), (std::vector<std::string>{"A_ID", "A_NAME", "A_BRUTTO", "L_ID"}));
    EXPECT_NE(SavedForm(), LBefore);
}

TEST_F(WorkspaceTest, EnterInTheExpressionMakesANewLineAndCtrlEnterConfirms)
{
    FEditor->ActivateForm(FEditor->FFrmPersistance);
    TfrmDODTableFieldList& LFields = *Persistance().FFrmTableFields;
    // Stepping twice from the first row selects row index 2, A_BRUTTO, the field with an
    // expression.
    LFields.SelectNode(LFields.grdMain()->GetNext(LFields.grdMain()->GetNext(LFields.grdMain()->GetFirst())));
    bool LOpenAfterEnter = false;
    WhenModal([&](QWidget* AModal) {
        auto* LEdit = EditFormOf<TfrmDODTableFieldEdit>(AModal);
        ASSERT_NE(LEdit, nullptr);
        FocusOn(LEdit->txtExpression);
        // Ctrl+End puts the cursor at the end of the expression, and Return adds a line there
        // without closing the dialog. Ctrl together with keypad Enter then confirms.
        PressKey(Qt::Key_End, Qt::ControlModifier);
        PressKey(Qt::Key_Return);
        QTest::keyClicks(LEdit->txtExpression, QStringLiteral("+ 1"));
        LOpenAfterEnter = AModal->isVisible();
        PressKey(Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
    });
    LFields.actEdit->trigger();
    EXPECT_TRUE(GShownErrors.empty()) << GShownErrors[0];
    EXPECT_TRUE(LOpenAfterEnter);
    const std::string LPath = (FFolder / "Ausdruck.dod").string();
    FEditor->SaveToFile(LPath);
    FEditor->LoadFromFile(LPath);
    ASSERT_NE(FieldByAlias("A_BRUTTO"), nullptr);
    // After a save and a reload, the two lines of the expression are joined by "\r\n".
    EXPECT_EQ(FieldByAlias("A_BRUTTO")->GetExpression(), "A.PREIS * 1.2\r\n+ 1");
}

TEST_F(WorkspaceTest, ExactNumberBigintAndBinaryColumnsGetDataTypesAndAFailedConfirmationAddsNoTable)
{
    // ATickArray ticks rows 0 to 5 instead of 0 to 4. The sixth row, index 5, is the only
    // difference between the failing run and the passing one.
    const auto LNewPriceTable = [this](bool ATickArray, bool* AOpenAfterOK) {
        RunTableDialog([this] { Persistance().FFrmTables->actNew->trigger(); },
                       [&](QWidget* AModal, TfrmDODTableEdit& AEdit) {
                           TypeAndLeave(AEdit.txtAlias, QStringLiteral("P"));
                           RetypeCombo(AEdit.cboTableName, QStringLiteral("PREISE"));
                           PressKey(Qt::Key_Return);
                           for (int LRow = 0; LRow < (ATickArray ? 6 : 5); ++LRow)
                               ToggleRow(*AEdit.FFrmNativeFields, LRow);
                           ClickOK(AModal);
                           // A second OK is sent only in the failing run, while the dialog is
                           // still open. It fails the same way, which gives the two expected
                           // errors.
                           if (ATickArray)
                               ClickOK(AModal); // a retry fails the same way and adds nothing either
                       },
                       AOpenAfterOK);
    };
    const std::string LBefore = SavedForm();
    bool LOpenAfterOK = false;
    LNewPriceTable(true, &LOpenAfterOK);
    EXPECT_TRUE(LOpenAfterOK);
    ASSERT_EQ(GShownErrors.size(), 2u);
    // An array column is the one kind of column that no data type holds.
    EXPECT_NE(GShownErrors[0].find("WERTE: DODefDataTypeFromDBFieldType() FieldType Variant wird nicht abgebildet"),
              std::string::npos)
        << GShownErrors[0];
    // Neither failed OK may add the table or any of its fields.
    EXPECT_EQ(SavedForm(), LBefore);

    GShownErrors.clear();
    LNewPriceTable(false, nullptr);
    EXPECT_TRUE(GShownErrors.empty()) << GShownErrors[0];
    ASSERT_EQ(DOD().GetTables().GetCount(), 2);
    using enum TnuvDODefDataType;
    // The expected types pair each new field with its model type. For instance, P_BETRAG becomes
    // Money and P_BILD, a binary column, becomes Memo.
    const std::pair<const char*, TnuvDODefDataType> LExpected[] = {{"P_ID", dodtInteger},
                                                                   {"P_BETRAG", dodtMoney},
                                                                   {"P_KURS", dodFloat},
                                                                   {"P_GILT", dodtDateTime},
                                                                   {"P_BILD", dodtMemo}};
    for (const auto& [LAlias, LDataType] : LExpected)
    {
        SCOPED_TRACE(LAlias);
        ASSERT_NE(FieldByAlias(LAlias), nullptr);
        EXPECT_EQ(FieldByAlias(LAlias)->GetDataType(), LDataType);
    }
    // A save and reload round trip must reproduce the definition with the new table exactly.
    const std::string LAfter = SavedForm();
    const std::string LPath = (FFolder / "Preise.dod").string();
    FEditor->SaveToFile(LPath);
    FEditor->LoadFromFile(LPath);
    EXPECT_EQ(SavedForm(), LAfter);
}

TEST_F(WorkspaceTest, DeletingATableAsksFirstNamingItsFieldsAndTheirViewsAndTakesThemWithIt)
{
    FEditor->ActivateForm(FEditor->FFrmPersistance);
    TfrmDODTableList& LTables = *Persistance().FFrmTables;
    LTables.SelectNode(LTables.grdMain()->GetFirst());
    std::string LQuestion;
    // The answer key is registered before the delete is triggered. N refuses, so the table stays
    // and the modified mark stays cleared.
    AnswerWithKey(Qt::Key_N, &LQuestion);
    LTables.actDelete->trigger();
    EXPECT_EQ(LQuestion, "Wollen Sie die Tabelle \"A\" wirklich löschen? Diese Felder werden mit gelöscht: A_ID, "
                         "A_NAME, A_BRUTTO; sie werden in diesen Views verwendet: \"Main\", \"Namen\"");
    EXPECT_EQ(DOD().GetTables().GetCount(), 1);
    EXPECT_FALSE(FEditor->IsModified());

    // Return takes the default answer "Ja". The table goes, together with its three fields, and
    // the definition is marked modified.
    AnswerWithKey(Qt::Key_Return); // "Ja" is the default
    LTables.actDelete->trigger();
    EXPECT_EQ(DOD().GetTables().GetCount(), 0);
    EXPECT_EQ(LTables.grdMain()->RootNodeCount(), 0);
    EXPECT_TRUE(FEditor->IsModified());
    // The field list is refreshed explicitly before it is read. Afterwards it must be empty.
    Persistance().ActionRefresh();
    EXPECT_TRUE(FieldAliases().empty());
    // What is left saves and loads again.
    const std::string LFile = (FFolder / "OhneTabelle.dod").string();
    FEditor->SaveToFile(LFile);
    // The saved file is read into a separate definition, so the check sees what was written to the
    // file. The Main view has no fields left.
    TDODLibDataObjectDefinition LReloaded;
    LReloaded.LoadFromDODFile(LFile);
    EXPECT_EQ(LReloaded.GetViews().GetItem(0).GetFields().GetCount(), 0);
}

TEST_F(WorkspaceTest, DeletingATableFieldAsksFirstNamingTheViewsThatShowIt)
{
    FEditor->ActivateForm(FEditor->FFrmPersistance);
    TfrmDODTableFieldList& LFields = *Persistance().FFrmTableFields;
    struct TCase
    {
        int Row;
        const char* Question;
    };
    // A_NAME is shown in both views, so its question lists them. A_BRUTTO is shown in no view, so
    // its question stops after the first sentence.
    for (const TCase& LCase :
         {TCase{1, "Wollen Sie das Tabellenfeld \"A_NAME\" wirklich löschen? Das Feld wird in diesen Views "
                   "verwendet: \"Main\", \"Namen\""},
          TCase{2, "Wollen Sie das Tabellenfeld \"A_BRUTTO\" wirklich löschen?"}})
    {
        SCOPED_TRACE(LCase.Row);
        TnuvVirtualNode* LNode = LFields.grdMain()->GetFirst();
        for (int I = 0; I < LCase.Row; ++I)
            LNode = LFields.grdMain()->GetNext(LNode);
        LFields.SelectNode(LNode);
        std::string LQuestion;
        // Escape cancels the question, so all three fields must remain.
        AnswerWithKey(Qt::Key_Escape, &LQuestion);
        LFields.actDelete->trigger();
        EXPECT_EQ(LQuestion, LCase.Question);
        EXPECT_EQ(DOD().GetTableFields().GetCount(), 3);
    }
    // The selection is still on the last case's row, A_BRUTTO. J confirms, and A_ID and A_NAME are
    // left.
    AnswerWithKey(Qt::Key_J);
    LFields.actDelete->trigger();
    EXPECT_EQ(FieldAliases(), (std::vector<std::string>{"A_ID", "A_NAME"}));
    EXPECT_TRUE(FEditor->IsModified());
}

TEST_F(WorkspaceTest, ConfirmingTheTableAndTableFieldDialogsKeepsTheLetterCaseOfExistingFieldNames)
{
    std::string LMixed = ArtikelDOD;
    // Every occurrence of each pair is replaced with a case-sensitive match. Because LNew does not
    // contain LOld, searching again from the same position cannot loop.
    for (const auto& [LOld, LNew] : {std::pair<std::string, std::string>{"A_NAME", "A_Name"},
                                     std::pair<std::string, std::string>{"Name=\"NAME\"", "Name=\"Name\""}})
        for (std::size_t LPos = LMixed.find(LOld); LPos != std::string::npos; LPos = LMixed.find(LOld, LPos))
            LMixed.replace(LPos, LOld.size(), LNew);
    FEditor->LoadFromFile(WriteFile("Gemischt.dod", LMixed));
    std::ostringstream LBefore;
    DOD().SaveToDODStream(LBefore);
    FEditor->ActivateForm(FEditor->FFrmPersistance);
    TfrmDODTableList& LTables = *Persistance().FFrmTables;
    LTables.SelectNode(LTables.grdMain()->GetFirst());
    // OK is clicked without any change. The check below expects the field name to keep its mixed
    // case, "Name".
    WhenModal([](QWidget* AModal) { ClickOK(AModal); });
    LTables.actEdit->trigger();
    EXPECT_TRUE(GShownErrors.empty()) << (GShownErrors.empty() ? "" : GShownErrors[0]);
    EXPECT_NE(FieldByAlias("A_Name"), nullptr);
    EXPECT_EQ(FieldByAlias("A_Name")->GetName(), "Name");
    TfrmDODTableFieldList& LFields = *Persistance().FFrmTableFields;
    // The second row is the field A_Name. Confirming its dialog unchanged must not alter the name
    // either.
    LFields.SelectNode(LFields.grdMain()->GetNext(LFields.grdMain()->GetFirst()));
    WhenModal([](QWidget* AModal) { ClickOK(AModal); });
    LFields.actEdit->trigger();
    EXPECT_EQ(FieldByAlias("A_Name")->GetName(), "Name");
    std::ostringstream LAfter;
    DOD().SaveToDODStream(LAfter);
    // The definition must be identical byte for byte to its state before both confirmations.
    EXPECT_EQ(LAfter.str(), LBefore.str());
}

// Every demo definition opened and saved without changes is the library's own writing of it, byte for byte.
TEST_F(WorkspaceTest, DemoDefinitionsOpenedAndSavedAreTheLibrarysOwnWriting)
{
    int LCount = 0;
    // NUV_DEMO_DOD_DIR is walked for .dod files in the order of the directory iterator. Any other
    // file is skipped.
    for (const auto& LEntry : std::filesystem::directory_iterator(NUV_DEMO_DOD_DIR))
    {
        if (LEntry.path().extension() != ".dod")
            continue;
        SCOPED_TRACE(LEntry.path().string());
        ++LCount;
        // The library reads the demo file itself and writes it out with SaveToStream. The result
        // is the expected text.
        TnuvDataObjectDefinition LLibrary;
        LLibrary.InitDefinition("TDemo", LEntry.path().string());
        std::ostringstream LExpected;
        LLibrary.SaveToStream(LExpected);

        // The file is copied into the test folder before it is loaded and saved, so the demo files
        // themselves are never written to.
        const std::string LCopy = WriteFile(LEntry.path().filename().string(), ReadFile(LEntry.path().string()));
        FEditor->LoadFromFile(LCopy);
        EXPECT_FALSE(FEditor->IsModified());
        FEditor->SaveToFile(LCopy);
        EXPECT_EQ(ReadFile(LCopy), LExpected.str());
    }
    // At least eight files must be found, so an empty or wrong directory cannot pass without
    // checking anything.
    EXPECT_GE(LCount, 8);
}

TEST_F(WorkspaceTest, TableFieldDialogProposesAliasAndWidthFromTheChosenColumn)
{
    FEditor->ActivateForm(FEditor->FFrmPersistance);
    std::string LAfterTable, LAfterColumn, LWidth, LColumn;
    WhenModal([&](QWidget* AModal) {
        auto* LEdit = EditFormOf<TfrmDODTableFieldEdit>(AModal);
        ASSERT_NE(LEdit, nullptr);
        FocusOn(LEdit->cboTable);
        // Down in the empty table box picks table A. That proposes the alias A_ID from its first
        // column, ID.
        PressKey(Qt::Key_Down); // the table A: its first column ID
        LAfterTable = LEdit->txtAlias->text().toStdString();
        LColumn = LEdit->cboTableField->currentText().toStdString();
        FocusOn(LEdit->cboTableField);
        // End jumps to the last column and Up moves one column back. Only the final choice, KURZ,
        // counts, giving the alias A_KURZ and the width 8.
        PressKey(Qt::Key_End); // NOTIZ, a text blob: no width proposed
        PressKey(Qt::Key_Up);  // KURZ, char(8)
        LAfterColumn = LEdit->txtAlias->text().toStdString();
        LWidth = LEdit->txtWidth->text().toStdString();
        ClickOK(AModal);
    });
    Persistance().FFrmTableFields->actNew->trigger();
    ASSERT_TRUE(GShownErrors.empty()) << GShownErrors[0];
    EXPECT_EQ(LAfterTable, "A_ID");
    EXPECT_EQ(LColumn, "ID");
    EXPECT_EQ(LAfterColumn, "A_KURZ");
    EXPECT_EQ(LWidth, "8");
    ASSERT_NE(FieldByAlias("A_KURZ"), nullptr);
    EXPECT_EQ(FieldByAlias("A_KURZ")->GetName(), "KURZ");
    EXPECT_EQ(FieldByAlias("A_KURZ")->GetCaption(), "KURZ"); // proposed from the column, as the data type
    // The new field is appended as the last row of the field list.
    EXPECT_EQ(FieldAliases().back(), "A_KURZ");
}

TEST_F(WorkspaceTest, ConfirmingATableFieldDialogMarksTheDefinitionModifiedOnlyAfterARealChange)
{
    FEditor->ActivateForm(FEditor->FFrmPersistance);
    TfrmDODTableFieldList& LFields = *Persistance().FFrmTableFields;
    LFields.SelectNode(LFields.grdMain()->GetFirst());
    // Cancel leaves the definition unmodified.
    WhenModal([](QWidget* AModal) { ClickCancel(AModal); });
    LFields.actEdit->trigger();
    EXPECT_FALSE(FEditor->IsModified());
    WhenModal([](QWidget* AModal) {
        // TypeAndLeave does not clear the box, so "neu" is added after the existing caption
        // "Nummer", which gives "Nummerneu".
        TypeAndLeave(EditFormOf<TfrmDODTableFieldEdit>(AModal)->txtCaption, QStringLiteral("neu"));
        ClickOK(AModal);
    });
    LFields.actEdit->trigger();
    EXPECT_TRUE(FEditor->IsModified());
    EXPECT_EQ(FieldByAlias("A_ID")->GetCaption(), "Nummerneu");
    EXPECT_TRUE(GShownErrors.empty()) << (GShownErrors.empty() ? "" : GShownErrors[0]);
}

TEST_F(WorkspaceTest, ConfirmingADialogWithoutAChangeLeavesTheDefinitionUnmodified)
{
    std::string LText = ArtikelDOD;
    const std::string LMainFieldsEnd = "</Fields>\n    </View>";
    // find takes the first match, the end of the first view in the file, Main. Main thereby gets
    // one order-by entry (A_NAME, descending) and one group-by entry (A_ID), so every list has a
    // first row to edit.
    LText.replace(LText.find(LMainFieldsEnd), LMainFieldsEnd.size(),
                  "</Fields><OrderBy><Field TblFieldAlias=\"A_NAME\" Direction=\"DESC\"/></OrderBy>"
                  "<GroupBy><Field TblFieldAlias=\"A_ID\"/></GroupBy></View>");
    FEditor->LoadFromFile(WriteFile("Sortiert.dod", LText));
    FEditor->pgcMain->setCurrentIndex(1); // View #1 Main
    TfrmDODViewFieldList* LPage = FEditor->ActiveViewPage();
    ASSERT_NE(LPage, nullptr);
    // The outer lambda fixes which list to use, and the returned closure selects that list's first
    // row and then triggers edit. One closure can therefore open any of the four list dialogs.
    const auto LEditFirst = [](TfrmDODLibCommonList* AList) {
        return [AList] {
            AList->SelectNode(AList->grdMain()->GetFirst());
            AList->actEdit->trigger();
        };
    };
    struct TCase
    {
        const char* Dialog;
        std::function<void()> Open;
    };
    const TCase LCases[] = {
        {"Tabellenfeld", LEditFirst(Persistance().FFrmTableFields)},
        {"Tabelle", LEditFirst(Persistance().FFrmTables)},
        {"Order By", LEditFirst(LPage->FFrmOrderBy)},
        {"Group By", LEditFirst(LPage->FFrmGroupBy)},
        {"View", [this] { FEditor->actEditView->trigger(); }},
        {"DOD", [this] { FEditor->actEditDOD->trigger(); }},
    };
    for (const TCase& LCase : LCases)
    {
        SCOPED_TRACE(LCase.Dialog);
        bool LOpened = false;
        // LOpened shows that each closure really opened a dialog. Without it, a case that opened
        // nothing would still pass the modified check.
        WhenModal([&](QWidget* AModal) {
            LOpened = true;
            ClickOK(AModal);
        });
        LCase.Open();
        EXPECT_TRUE(LOpened);
        EXPECT_FALSE(FEditor->IsModified());
    }
    EXPECT_TRUE(GShownErrors.empty()) << (GShownErrors.empty() ? "" : GShownErrors[0]);

    // A change back and forth in one dialog is no change; a real one marks the definition.
    WhenModal([](QWidget* AModal) {
        auto* LEdit = EditFormOf<TfrmDODViewOrderByEdit>(AModal);
        FocusOn(LEdit->cboDirection);
        // Up followed by Down returns the direction box to DESC. A confirmation that changes a
        // value and then changes it back must not mark the definition.
        PressKey(Qt::Key_Up);
        PressKey(Qt::Key_Down);
        ClickOK(AModal);
    });
    LEditFirst(LPage->FFrmOrderBy)();
    EXPECT_FALSE(FEditor->IsModified());
    WhenModal([](QWidget* AModal) {
        FocusOn(EditFormOf<TfrmDODViewOrderByEdit>(AModal)->cboDirection);
        // A single Up changes the direction from DESC to ASC. This is a real change, and it shows
        // in column 1 of the order-by grid.
        PressKey(Qt::Key_Up); // ASC
        ClickOK(AModal);
    });
    LEditFirst(LPage->FFrmOrderBy)();
    EXPECT_TRUE(FEditor->IsModified());
    EXPECT_EQ(ColumnTexts(LPage->FFrmOrderBy->grdMain(), 1), (std::vector<std::string>{"ASC"}));
}

TEST_F(WorkspaceTest, OrderByAndGroupByDialogsAppendEntriesAndGroupByRefusesAnEmptyChoice)
{
    TDODLibEditView& LMain = DOD().GetViews().GetItem(0);
    TTestWindow LWindow;
    // The two lists are embedded on their own, outside the editor. They are bound directly to the
    // editor's definition and to its Main view, so changes made through them mark the editor as
    // modified.
    auto* LOrderBy = LWindow.Embed<TfrmDODViewOrderByList>();
    auto* LGroupBy = LWindow.Embed<TfrmDODViewGroupByList>();
    LWindow.Show();
    for (TfrmDODLibCommonList* LList : std::initializer_list<TfrmDODLibCommonList*>{LOrderBy, LGroupBy})
        LList->SetDODMain(&DOD());
    LOrderBy->SetDODView(&LMain);
    LGroupBy->SetDODView(&LMain);

    WhenModal([](QWidget* AModal) {
        auto* LEdit = EditFormOf<TfrmDODViewOrderByEdit>(AModal);
        ASSERT_NE(LEdit, nullptr);
        EXPECT_EQ(LEdit->cboDirection->currentText().toStdString(), "ASC");
        FocusOn(LEdit->cboViewFields);
        // Starting from no choice, one Down gives A_ID (as the group-by case below shows), so two
        // Downs give A_NAME.
        PressKey(Qt::Key_Down);
        PressKey(Qt::Key_Down); // A_NAME
        FocusOn(LEdit->cboDirection);
        PressKey(Qt::Key_Down); // DESC
        ClickOK(AModal);
    });
    LOrderBy->actNew->trigger();
    ASSERT_EQ(LMain.GetOrderByFields().GetCount(), 1);
    EXPECT_EQ(ColumnTexts(LOrderBy->grdMain(), 0), (std::vector<std::string>{"A_NAME"}));
    EXPECT_EQ(ColumnTexts(LOrderBy->grdMain(), 1), (std::vector<std::string>{"DESC"}));

    bool LStillOpen = false;
    WhenModal([&](QWidget* AModal) {
        // OK without a chosen field shows the model's error and keeps the dialog open. The same
        // dialog then confirms once A_ID is chosen.
        ClickOK(AModal); // nothing chosen: the model's error, the dialog stays
        LStillOpen = AModal->isVisible();
        auto* LEdit = EditFormOf<TfrmDODViewGroupByEdit>(AModal);
        FocusOn(LEdit->cboViewFields);
        PressKey(Qt::Key_Down); // A_ID
        ClickOK(AModal);
    });
    LGroupBy->actNew->trigger();
    EXPECT_TRUE(LStillOpen);
    ASSERT_EQ(GShownErrors.size(), 1u);
    EXPECT_EQ(GShownErrors[0], "DO-Definition: Group By Feld \"\" kann nicht hinzu gefügt werden, das Feld ist in "
                               "der View nicht definiert");
    ASSERT_EQ(LMain.GetGroupByFields().GetCount(), 1);
    EXPECT_EQ(ColumnTexts(LGroupBy->grdMain(), 0), (std::vector<std::string>{"A_ID"}));

    EXPECT_TRUE(FEditor->IsModified());

    // Deleting an entry asks first; each answer by key.
    struct TCase
    {
        TfrmDODLibCommonList* List;
        const char* Question;
    };
    for (const TCase& LCase : {TCase{LOrderBy, "Wollen Sie den Order-By-Eintrag \"A_NAME\" wirklich löschen?"},
                               TCase{LGroupBy, "Wollen Sie den Group-By-Eintrag \"A_ID\" wirklich löschen?"}})
    {
        SCOPED_TRACE(LCase.Question);
        LCase.List->SelectNode(LCase.List->grdMain()->GetFirst());
        std::string LQuestion;
        // N refuses the first deletion, and the entry stays. The definition is then saved before
        // Return confirms the second deletion, so the modified mark checked afterwards comes after
        // a fresh save.
        AnswerWithKey(Qt::Key_N, &LQuestion);
        LCase.List->actDelete->trigger();
        EXPECT_EQ(LQuestion, LCase.Question);
        EXPECT_EQ(LCase.List->grdMain()->RootNodeCount(), 1);
        FEditor->SaveToFile(WriteFile("Zwischen.dod", ""));
        AnswerWithKey(Qt::Key_Return);
        LCase.List->actDelete->trigger();
        EXPECT_EQ(LCase.List->grdMain()->RootNodeCount(), 0);
        EXPECT_TRUE(FEditor->IsModified());
    }
    EXPECT_EQ(LMain.GetOrderByFields().GetCount(), 0);
    EXPECT_EQ(LMain.GetGroupByFields().GetCount(), 0);
}

TEST_F(WorkspaceTest, CtrlZAndCtrlYUndoAndRedoEachConfirmationAndDeleteAndTheMarkFollows)
{
    // Three undoable steps follow: a caption change, the deletion of A_BRUTTO (which no view uses)
    // and the deletion of the view Namen. LLoaded, LAfterCaption and LAfterViewDelete mark the
    // states between them.
    const std::string LLoaded = SavedForm();
    // A table field dialog confirmed with a new caption.
    FEditor->ActivateForm(FEditor->FFrmPersistance);
    TfrmDODTableFieldList& LFields = *Persistance().FFrmTableFields;
    LFields.SelectNode(LFields.grdMain()->GetFirst());
    WhenModal([](QWidget* AModal) {
        TypeAndLeave(EditFormOf<TfrmDODTableFieldEdit>(AModal)->txtCaption, QStringLiteral("neu"));
        ClickOK(AModal);
    });
    LFields.actEdit->trigger();
    const std::string LAfterCaption = SavedForm();
    // A deleted table field that no view shows.
    TnuvVirtualNode* LBrutto = LFields.grdMain()->GetNext(LFields.grdMain()->GetNext(LFields.grdMain()->GetFirst()));
    LFields.SelectNode(LBrutto);
    AnswerWithKey(Qt::Key_J);
    LFields.actDelete->trigger();
    // A deleted view, from its page.
    FEditor->pgcMain->setCurrentIndex(2); // View #2 Namen
    AnswerWithKey(Qt::Key_J);
    FEditor->actDeleteView->trigger();
    // processEvents lets the view deletion's queued updates finish before the state is serialised
    // and the undo text is read.
    QApplication::processEvents();
    const std::string LAfterViewDelete = SavedForm();
    EXPECT_EQ(FEditor->actUndo->text().toStdString(), "&Rückgängig: View löschen");
    EXPECT_FALSE(FEditor->actRedo->isEnabled());

    QWidget* LWindow = FEditor->window();
    // The window must be active for the Ctrl shortcuts to reach the editor, so the test waits for
    // activation before it sends keys.
    LWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(LWindow));
    FocusOn(FEditor->pgcMain);
    // Each Ctrl+Z undoes one step, newest first. The first brings back the view and its page, and
    // the labels move to the step before.
    PressKey(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(FEditor->pgcMain->count(), 3) << "the view's page is back";
    EXPECT_EQ(FEditor->actRedo->text().toStdString(), "&Wiederherstellen: View löschen");
    EXPECT_EQ(FEditor->actUndo->text().toStdString(), "&Rückgängig: Tabellenfeld löschen");
    PressKey(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(SavedForm(), LAfterCaption);
    EXPECT_EQ(FieldAliases(), (std::vector<std::string>{"A_ID", "A_NAME", "A_BRUTTO"}));
    EXPECT_TRUE(FEditor->IsModified());
    // The third undo reaches the loaded state. The modified mark clears there and undo becomes
    // disabled.
    PressKey(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(SavedForm(), LLoaded);
    EXPECT_FALSE(FEditor->IsModified()) << "undone back to the opened state";
    EXPECT_FALSE(FEditor->actUndo->isEnabled());

    PressKey(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(SavedForm(), LAfterCaption);
    // Ctrl+Shift+Z redoes the field deletion and the following Ctrl+Y redoes the view deletion.
    // Together with the earlier Ctrl+Y, three redos return to the last state with two pages.
    PressKey(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    PressKey(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(SavedForm(), LAfterViewDelete);
    EXPECT_EQ(FEditor->pgcMain->count(), 2);
    EXPECT_TRUE(GShownErrors.empty()) << (GShownErrors.empty() ? "" : GShownErrors[0]);
}

TEST_F(WorkspaceTest, TableFieldAndViewDialogsRefuseBadNamesAndARenamedAliasReachesTheViewsInTheFile)
{
    const std::string LBefore = SavedForm();
    FEditor->ActivateForm(FEditor->FFrmPersistance);
    TfrmDODTableFieldList& LFields = *Persistance().FFrmTableFields;
    struct TCase
    {
        const char* Alias;
        const char* Message; // empty: accepted
    };
    // There are four cases. "a_name" collides with A_NAME regardless of case, an empty alias is
    // refused, and a blank inside the alias or a leading digit is not a valid SQL name. In each
    // case the dialog must stay open and the definition must stay unchanged.
    for (const TCase& LCase : {TCase{"a_name", "Der Feld-Alias \"a_name\" ist im Datenobjekt bereits vergeben."},
                               TCase{"", "Der Feld-Alias darf nicht leer sein."},
                               TCase{"A Name", "Der Feld-Alias \"A Name\" ist kein gültiger SQL-Bezeichner"},
                               TCase{"1A", "Der Feld-Alias \"1A\" ist kein gültiger SQL-Bezeichner"}})
    {
        SCOPED_TRACE(LCase.Alias);
        GShownErrors.clear();
        bool LOpenAfterOK = false;
        LFields.SelectNode(LFields.grdMain()->GetFirst());
        WhenModal([&](QWidget* AModal) {
            auto* LEdit = EditFormOf<TfrmDODTableFieldEdit>(AModal);
            // The box is cleared first, so the alias is exactly the case's text. For the empty
            // case, TypeAndLeave types nothing and leaves the box empty.
            LEdit->txtAlias->clear();
            TypeAndLeave(LEdit->txtAlias, QString::fromUtf8(LCase.Alias));
            ClickOK(AModal);
            QApplication::processEvents();
            LOpenAfterOK = AModal->isVisible();
            if (LOpenAfterOK)
                ClickCancel(AModal);
        });
        LFields.actEdit->trigger();
        EXPECT_TRUE(LOpenAfterOK);
        ASSERT_FALSE(GShownErrors.empty());
        EXPECT_NE(GShownErrors.back().find(LCase.Message), std::string::npos) << GShownErrors.back();
        EXPECT_EQ(SavedForm(), LBefore);
    }

    // A view named like another one (ignoring case) is refused as well.
    FEditor->pgcMain->setCurrentIndex(2); // View #2 Namen
    GShownErrors.clear();
    WhenModal([](QWidget* AModal) {
        auto* LEdit = EditFormOf<TfrmDODViewEdit>(AModal);
        LEdit->txtName->clear();
        // "MAIN" differs from the existing view Main only in case, and is refused all the same.
        TypeAndLeave(LEdit->txtName, QStringLiteral("MAIN"));
        ClickOK(AModal);
        QApplication::processEvents();
        if (AModal->isVisible())
            ClickCancel(AModal);
    });
    FEditor->actEditView->trigger();
    ASSERT_FALSE(GShownErrors.empty());
    EXPECT_NE(GShownErrors.back().find("Der View-Name \"MAIN\" ist im Datenobjekt bereits vergeben."),
              std::string::npos);
    EXPECT_EQ(SavedForm(), LBefore);

    // A valid new alias of the key field reaches the views' fields and keys and the main key in the file.
    LFields.SelectNode(LFields.grdMain()->GetFirst());
    WhenModal([](QWidget* AModal) {
        auto* LEdit = EditFormOf<TfrmDODTableFieldEdit>(AModal);
        LEdit->txtAlias->clear();
        TypeAndLeave(LEdit->txtAlias, QStringLiteral("A_NR"));
        ClickOK(AModal);
    });
    LFields.actEdit->trigger();
    const std::string LFile = (FFolder / "Umbenannt.dod").string();
    FEditor->SaveToFile(LFile);
    TDODLibDataObjectDefinition LReloaded;
    // The file is read into a separate definition, so the checks see what SaveToFile wrote and not
    // the editor's memory.
    LReloaded.LoadFromDODFile(LFile);
    EXPECT_EQ(LReloaded.GetMainTablePKName(), "A_NR");
    const TDODLibEditView& LMain = LReloaded.GetViews().GetItem(0);
    EXPECT_EQ(LMain.GetViewPKName(), "A_NR");
    EXPECT_EQ(LMain.GetFields().GetItem(0).GetData().GetTblFieldAlias(), "A_NR");
}
