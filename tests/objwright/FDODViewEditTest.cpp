/*
 * Tests the view edit dialog against the fixture's definition. Each test sets a WhenModal callback
 * first and then lets a common edit host open the dialog, so the callback drives the dialog while
 * it is shown. Afterwards the test checks the view in the definition and the observer events
 * recorded in FEvents. SetUp registers for four view event types, so FEvents holds every batch and
 * object event in the order it arrived. OK writes the dialog's changes back to the view; Cancel
 * changes nothing and sends no event.
 */
#include "ObjwrightTestSupport.h"

#include "forms/libFCommonEditHost.h"
#include "foundation/nuvException.h"
#include "objwright/FDODEditView.h"
#include "objwright/FDODEditor.h"
#include "objwright/FDODViewEdit.h"
#include "objwright/FDODViewEditTableFieldList.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>

#include <filesystem>
#include <fstream>
#include <tuple>

using namespace nuv;

namespace
{
using namespace objwrighttest;
using TEvent = std::tuple<TDODObserverSenderOfEvent, TDODObserverTypeOfEvent, std::int32_t>;

class ViewEditTest : public ViewFixture
{
  protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        FWindow.Show();
        // Static, so the address passed with each registration stays valid for as long as the
        // observer can be called.
        static const char LKey = 0;
        // One registration per event type; each appends sender, type and ID to FEvents, so tests
        // can compare the whole sequence.
        for (auto LEvent : {TDODObserverTypeOfEvent::doeBeginBatchUpdate, TDODObserverTypeOfEvent::doeEndBatchUpdate,
                            TDODObserverTypeOfEvent::doeObjectAdd, TDODObserverTypeOfEvent::doeObjectUpdate})
            FDOD.RegisterObserver(TDODObserverSenderOfEvent::dosView, LEvent, -1,
                                  TDODObserverEvent(this, &LKey,
                                                    [this](TDODObserverSenderOfEvent S, TDODObserverTypeOfEvent E,
                                                           std::int32_t ID) { FEvents.emplace_back(S, E, ID); }));
    }

    /// Checks or unchecks the row of the table field AAlias as a click on its box does.
    static void SetChecked(TfrmDODViewEditTableFieldList& AList, const std::string& AAlias, bool AChecked)
    {
        TnuvVirtualTreeview* LGrid = AList.grdMain();
        for (TnuvVirtualNode* LNode = LGrid->GetFirst(); LNode; LNode = LGrid->GetNext(LNode))
            if (AList.NodeData(LNode)->TableField->GetData().GetAlias() == AAlias)
            {
                // Setting the state through the model with CheckStateRole goes the same way a
                // click on the box does; only the first row with the alias is changed.
                LGrid->model()->setData(LGrid->IndexOf(LNode, 0), AChecked ? Qt::Checked : Qt::Unchecked,
                                        Qt::CheckStateRole);
                return;
            }
        // A non-fatal failure, so the test goes on and reports the missing alias.
        ADD_FAILURE() << "no row " << AAlias;
    }
    // Returns the first row whose table field has alias AAlias, or nullptr when there is none.
    static TnuvVirtualNode* RowOf(TfrmDODViewEditTableFieldList& AList, const std::string& AAlias)
    {
        TnuvVirtualTreeview* LGrid = AList.grdMain();
        for (TnuvVirtualNode* LNode = LGrid->GetFirst(); LNode; LNode = LGrid->GetNext(LNode))
            if (AList.NodeData(LNode)->TableField->GetData().GetAlias() == AAlias)
                return LNode;
        return nullptr;
    }
    /// Opens the view dialog on AViewID (-1: a new view) and runs AAct on it while it is shown.
    void OpenDialog(std::int32_t AViewID, std::function<void(TfrmDODViewEdit&, TnuvFrmCommonEditHost&)> AAct)
    {
        // A fatal assertion inside this lambda leaves only the lambda, not the test; the check of
        // the callback's result happens after the dialog closes.
        WhenModal([AAct](QWidget* AModal) {
            auto* LHost = dynamic_cast<TnuvFrmCommonEditHost*>(AModal);
            ASSERT_NE(LHost, nullptr);
            AAct(*dynamic_cast<TfrmDODViewEdit*>(LHost->FrmEdit()), *LHost);
        });
        // The host is owned here and destroyed when OpenDialog returns, after the dialog has
        // closed.
        std::unique_ptr<TlibFrmCommonEditHost> LHost(nuvCreateForm<TlibFrmCommonEditHost>(FWindow.Widget()));
        auto* LEdit = dynamic_cast<TfrmDODViewEdit*>(LHost->CreateEditForm(&nuvFormClass<TfrmDODViewEdit>()));
        // Set before the host's action, so the dialog loads from and writes to the fixture's
        // definition.
        LEdit->FDODMain = &FDOD;
        if (AViewID >= 0)
        {
            // The key the edit action loads the view by.
            LHost->FPKValue = TVariant(AViewID);
            LHost->ActionEdit();
        }
        else
            LHost->ActionNew();
    }
    // The field names of the view's fields in their stored order, for comparing with one expected
    // vector.
    std::vector<std::string> FieldNames(const TDODLibEditView& AView) const
    {
        std::vector<std::string> Result;
        for (const auto& LField : AView.GetFields())
            Result.push_back(LField->GetData().GetFieldName());
        return Result;
    }

    TTestWindow FWindow;
    std::vector<TEvent> FEvents;
};

TEST_F(ViewEditTest, EditingAViewReplacesUncheckedFieldsAppendsNewOnesAndRefreshesItsPageOnce)
{
    TDODLibEditView& LView = View(1); // Orte: K_ORT, K_ID_Count; grouped by K_ORT
    auto* LPage = FWindow.Embed<TfrmDODViewFieldList>();
    LPage->SetDODMain(&FDOD);
    LPage->SetDODView(&LView);
    LPage->ActionRefresh();
    // The count field's ID, used later to show that a field left checked keeps its identity after
    // OK.
    const std::int32_t LCountID = LView.GetFields().GetItem(1).GetID();
    OpenDialog(LView.GetID(), [](TfrmDODViewEdit& AEdit, TnuvFrmCommonEditHost& AHost) {
        EXPECT_EQ(AEdit.txtName->text(), "Orte");
        EXPECT_EQ(AEdit.cboPKField->count(), 2);
        EXPECT_EQ(AEdit.cboPKField->currentText(), "K_ORT");
        // A key other than the main table's may repeat in the rows: the dialog says so.
        EXPECT_TRUE(AEdit.lblPKWarning->isVisibleTo(&AEdit));
        EXPECT_TRUE(AEdit.lblPKWarning->text().contains("\"K_ORT\" ist nicht das PK-Feld der Haupttabelle (\"K_ID\")"))
            << AEdit.lblPKWarning->text().toStdString();
        TfrmDODViewEditTableFieldList& LList = *AEdit.FFrmDODFields;
        // A field used only with count leaves its table field's row unchecked.
        EXPECT_EQ(RowOf(LList, "K_ID")->CheckState, TnuvCheckState::csUncheckedNormal);
        EXPECT_EQ(RowOf(LList, "K_ORT")->CheckState, TnuvCheckState::csCheckedNormal);
        // K_ORT is removed and K_NAME added; the row styles below show both pending changes.
        SetChecked(LList, "K_ORT", false);
        SetChecked(LList, "K_NAME", true);
        TnuvVirtualTreeview* LGrid = LList.grdMain();
        // With no row focused, the font and color read below come from each row's change state
        // alone.
        LGrid->SetFocusedNode(nullptr);
        const QFont LRemoved = LGrid->IndexOf(RowOf(LList, "K_ORT"), 0).data(Qt::FontRole).value<QFont>();
        // A row to be removed is drawn bold, italic and struck out.
        EXPECT_TRUE(LRemoved.bold() && LRemoved.italic() && LRemoved.strikeOut());
        // A row to be added is drawn blue.
        EXPECT_EQ(LGrid->IndexOf(RowOf(LList, "K_NAME"), 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));
        // Index -1 clears the key field, which hides the warning and leaves the view's key name
        // empty after OK.
        AEdit.cboPKField->setCurrentIndex(-1);
        EXPECT_FALSE(AEdit.lblPKWarning->isVisibleTo(&AEdit));
        AHost.actOK->trigger();
    });
    // The kept count field stays first and the newly checked K_NAME is appended after it; the
    // unchecked K_ORT is gone.
    EXPECT_EQ(FieldNames(LView), (std::vector<std::string>{"K_ID_Count", "K_NAME"}));
    EXPECT_EQ(LView.GetFields().GetItem(0).GetID(), LCountID);
    EXPECT_EQ(LView.GetFields().GetItem(0).GetData().GetColumnWidth(), 60);
    EXPECT_TRUE(LView.GetFields().GetItem(1).GetData().GetVisibleInList());
    // The group-by list keeps its one entry although K_ORT was unchecked.
    EXPECT_EQ(LView.GetGroupByFields().GetCount(), 1);
    EXPECT_EQ(LView.GetName(), "Orte");
    EXPECT_EQ(LView.GetViewPKName(), "");
    const std::int32_t LID = LView.GetID();
    using enum TDODObserverTypeOfEvent;
    const auto V = TDODObserverSenderOfEvent::dosView;
    // Begin, the view's own update from the copy back, the dialog's update, end.
    EXPECT_EQ(FEvents, (std::vector<TEvent>{{V, doeBeginBatchUpdate, LID},
                                            {V, doeObjectUpdate, LID},
                                            {V, doeObjectUpdate, LID},
                                            {V, doeEndBatchUpdate, LID}}));
    // The page refreshed on the end of the batch.
    EXPECT_EQ(LPage->grdMain()->RootNodeCount(), 2);
    EXPECT_EQ(LPage->grdMain()->IndexOf(LPage->grdMain()->GetFirst(), 0).data().toString(), "K_ID_Count");
}

TEST_F(ViewEditTest, CancelChangesNothingAndSendsNothing)
{
    // Both the name and a field are changed before Cancel, so the checks show that neither edit
    // reaches the view.
    OpenDialog(View(0).GetID(), [](TfrmDODViewEdit& AEdit, TnuvFrmCommonEditHost& AHost) {
        AEdit.txtName->setText("Anders");
        SetChecked(*AEdit.FFrmDODFields, "K_ID", false);
        AHost.actCancel->trigger();
    });
    EXPECT_TRUE(FEvents.empty());
    EXPECT_EQ(View(0).GetName(), "Main");
    EXPECT_EQ(FieldNames(View(0)), (std::vector<std::string>{"K_ID", "K_NAME", "K_ORT"}));
}

TEST_F(ViewEditTest, ViewWithAFieldWhoseTableFieldIsGoneDoesNotOpen)
{
    auto& LTableFields = FDOD.GetTableFields();
    // View(0) still has a field for K_ORT, which now has no table field.
    LTableFields.Delete(LTableFields.GetCount() - 1); // K_ORT
    // A dialog that shows up anyway is recorded and closed, so that the test cannot hang on it.
    bool LShown = false;
    // No WhenModal here: a dialog is not expected, so a timer polls every 10 ms for any modal
    // widget instead.
    QTimer LWatch;
    LWatch.callOnTimeout([&LShown] {
        if (QWidget* LModal = QApplication::activeModalWidget())
        {
            LShown = true;
            LModal->close();
        }
    });
    LWatch.start(10);
    std::unique_ptr<TlibFrmCommonEditHost> LHost(nuvCreateForm<TlibFrmCommonEditHost>(FWindow.Widget()));
    auto* LEdit = dynamic_cast<TfrmDODViewEdit*>(LHost->CreateEditForm(&nuvFormClass<TfrmDODViewEdit>()));
    LEdit->FDODMain = &FDOD;
    LHost->FPKValue = TVariant(View(0).GetID());
    // ActionEdit must throw before any dialog appears.
    EXPECT_THROW(LHost->ActionEdit(), Exception);
    // 300 ms gives the 10 ms timer about 30 chances to find a modal widget that might have
    // appeared.
    QTest::qWait(300);
    EXPECT_FALSE(LShown);
}

TEST_F(ViewEditTest, NewViewFromTheWorkspaceGetsTwoCheckedFieldsAndAnActivePage)
{
    const std::filesystem::path LFile = nuvtest::ScratchFolder() / "Kunde.dod";
    // The editor loads CustomerDOD from a file in the scratch folder.
    std::ofstream(LFile) << CustomerDOD;
    auto* LEditor = FWindow.Embed<TfrmDODEditor>();
    LEditor->LoadFromFile(LFile.string());
    WhenModal([](QWidget* AModal) {
        auto* LHost = dynamic_cast<TnuvFrmCommonEditHost*>(AModal);
        auto& LEdit = *dynamic_cast<TfrmDODViewEdit*>(LHost->FrmEdit());
        // No field is checked yet, so there is no key candidate to offer.
        EXPECT_EQ(LEdit.cboPKField->count(), 0);
        LEdit.txtName->setText("Kunden");
        // K_NAME is checked before K_ID, but the view's fields come out in table field order.
        SetChecked(*LEdit.FFrmDODFields, "K_NAME", true);
        SetChecked(*LEdit.FFrmDODFields, "K_ID", true);
        LHost->actOK->trigger();
    });
    LEditor->actNewViewExecute();
    TDODLibDataObjectDefinition& LDOD = LEditor->DODMain();
    // Three views: the new one is appended after the definition's existing views, at index 2.
    ASSERT_EQ(LDOD.GetViews().GetCount(), 3);
    const TDODLibEditView& LView = LDOD.GetViews().GetItem(2);
    EXPECT_EQ(LView.GetName(), "Kunden");
    EXPECT_EQ(FieldNames(LView), (std::vector<std::string>{"K_ID", "K_NAME"})); // table field order
    for (const auto& LField : LView.GetFields())
    {
        EXPECT_TRUE(LField->GetData().GetVisibleInList());
        EXPECT_EQ(LField->GetData().GetAggFunc(), TnuvDODefAggFunc::doafNone);
    }
    TfrmDODViewFieldList* LPage = LEditor->ActiveViewPage();
    ASSERT_NE(LPage, nullptr);
    EXPECT_EQ(LPage->GetDODView(), &LView);
    const QString LTab = LEditor->pgcMain->tabText(LEditor->pgcMain->currentIndex());
    // The tab text starts with "View #" and ends with the view's name.
    EXPECT_TRUE(LTab.startsWith("View #") && LTab.endsWith(" Kunden")) << LTab.toStdString();
    EXPECT_EQ(LPage->grdMain()->RootNodeCount(), 2);
}

TEST_F(ViewEditTest, KeyboardChecksFieldsOffersThemAsKeyAndEnterSaves)
{
    // -1 makes OpenDialog call ActionNew, so OK appends a new view to the fixture's definition.
    OpenDialog(-1, [this](TfrmDODViewEdit& AEdit, TnuvFrmCommonEditHost&) {
        EXPECT_EQ(AEdit.window()->windowTitle(), "View bearbeiten");
        FocusOn(AEdit.txtDescription);
        QTest::keyClicks(AEdit.txtDescription, "Kurz");
        PressKey(Qt::Key_Tab); // leaves the description instead of inserting a tab
        EXPECT_EQ(AEdit.txtDescription->toPlainText(), "Kurz");
        EXPECT_NE(QApplication::focusWidget(), AEdit.txtDescription);
        // Space toggles the focused row's box, also when another cell of the row was clicked.
        TnuvVirtualTreeview* LGrid = AEdit.FFrmDODFields->grdMain();
        FocusOn(LGrid);
        // The current cell is in column 1, not on the check box, yet Space still toggles the row.
        LGrid->setCurrentIndex(LGrid->IndexOf(RowOf(*AEdit.FFrmDODFields, "K_NAME"), 1));
        PressKey(Qt::Key_Space);
        EXPECT_EQ(RowOf(*AEdit.FFrmDODFields, "K_NAME")->CheckState, TnuvCheckState::csCheckedNormal);
        // The new field is offered as key field at once.
        ASSERT_EQ(AEdit.cboPKField->count(), 1);
        EXPECT_EQ(AEdit.cboPKField->itemText(0), "K_NAME");
        // A second Space unchecks K_NAME and empties the key list.
        PressKey(Qt::Key_Space);
        EXPECT_EQ(AEdit.cboPKField->count(), 0);
        // A third Space checks K_NAME again, so index 0 below selects it as the key.
        PressKey(Qt::Key_Space);
        AEdit.cboPKField->setCurrentIndex(0);
        FocusOn(AEdit.txtName);
        QTest::keyClicks(AEdit.txtName, "Namen");
        PressKey(Qt::Key_Return); // OK, as everywhere in the dialogs
    });
    // GShownErrors[0] is read only when the assertion fails, that is, when the list is not empty.
    ASSERT_TRUE(GShownErrors.empty()) << GShownErrors[0];
    // The new view follows the fixture's existing views, at index 2.
    ASSERT_EQ(FDOD.GetViews().GetCount(), 3);
    const TDODLibEditView& LView = FDOD.GetViews().GetItem(2);
    EXPECT_EQ(LView.GetName(), "Namen");
    EXPECT_EQ(LView.GetDescription(), "Kurz");
    // The key chosen from the combo box is stored as the view's key name.
    EXPECT_EQ(LView.GetViewPKName(), "K_NAME");
    EXPECT_EQ(FieldNames(LView), std::vector<std::string>{"K_NAME"});
}

} // namespace
