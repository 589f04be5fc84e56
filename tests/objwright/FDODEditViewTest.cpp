/*
 * Drives the view field page of the definition editor against the fixture's definition. It covers
 * the seven-column field grid, the order-by and group-by lists below it, and the field dialog for
 * new and edited fields. It also covers deletion with its question, refresh on observer events,
 * the read-only SQL pane, and the view test window with its list and SQL. ViewPageTest embeds the
 * page, points it at the first view and shows it. Dialogs are answered through WhenModal or
 * AnswerWithKey, set up before the action that opens them.
 */
#include "ObjwrightTestSupport.h"

#include "dataobject/nuvMemTable.h"
#include "forms/libFCommonEditHost.h"
#include "foundation/nuvException.h"
#include "objwright/FDODEditView.h"
#include "objwright/FDODViewFieldEdit.h"
#include "objwright/FDODViewGroupByList.h"
#include "objwright/FDODViewOrderByList.h"
#include "objwright/FDODViewTestContainer.h"
#include "objwright/FDODViewTestList.h"
#include "objwright/FDODViewTestSQL.h"
#include "testsupport/ExpectRaises.h"

#include <QCheckBox>
#include <QClipboard>
#include <QFontMetrics>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSplitter>

using namespace nuv;

namespace
{
using namespace objwrighttest;

class ViewPageTest : public ViewFixture
{
  protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        FWindow.Widget()->resize(1000, 700);
        FPage = FWindow.Embed<TfrmDODViewFieldList>();
        FPage->SetDODMain(&FDOD);
        FPage->SetDODView(&View(0));
        FWindow.Show();
    }
    QString Cell(int ARow, int AColumn) const
    {
        TnuvVirtualTreeview* LGrid = FPage->grdMain();
        TnuvVirtualNode* LNode = LGrid->GetFirst();
        // Steps ARow times from the first node, so row 0 is the first row.
        for (int I = 0; I < ARow && LNode; ++I)
            LNode = LGrid->GetNext(LNode);
        return LGrid->IndexOf(LNode, AColumn).data(Qt::DisplayRole).toString();
    }
    std::vector<QString> Row(int ARow) const
    {
        std::vector<QString> Result;
        for (int C = 0; C < FPage->grdMain()->ColumnCount(); ++C)
            Result.push_back(Cell(ARow, C));
        return Result;
    }
    TfrmDODViewTestContainer* OpenTest()
    {
        // Returns the last test window among the page's children, or null when there is none.
        FPage->actViewTestExecute();
        const auto LWindows = FPage->findChildren<TfrmDODViewTestContainer*>();
        return LWindows.isEmpty() ? nullptr : LWindows.back();
    }
    /// Opens the view field dialog with AEditMode and lets AFill set its controls before "OK".
    void EditField(TnuvEditMode AEditMode, std::function<void(TfrmDODViewFieldEdit&)> AFill)
    {
        // The handler is registered before ActionEdit opens the dialog, which blocks until closed;
        // it fills the form and then triggers OK from inside.
        WhenModal([AFill](QWidget* AModal) {
            auto* LHost = dynamic_cast<TnuvFrmCommonEditHost*>(AModal);
            ASSERT_NE(LHost, nullptr);
            AFill(*dynamic_cast<TfrmDODViewFieldEdit*>(LHost->FrmEdit()));
            LHost->actOK->trigger();
        });
        FPage->ActionEdit(AEditMode);
    }

    TTestWindow FWindow;
    TfrmDODViewFieldList* FPage = nullptr;
};

TEST_F(ViewPageTest, ShowsTheFieldsInSevenColumnsWithCaptionsFallingBackToTheTableField)
{
    FPage->ActionRefresh();
    ASSERT_EQ(FPage->grdMain()->ColumnCount(), 7);
    EXPECT_EQ(FPage->grdMain()->Column(6).Text, "Tabellenfeld Name");
    // The columns are name, caption, width, type, list visibility, aggregate and table field;
    // K_ORT shows its field name in the caption column.
    EXPECT_EQ(Row(0), (std::vector<QString>{"K_ID", "Nummer", "60", "Int", "ja", "", "K_ID"}));
    EXPECT_EQ(Row(1), (std::vector<QString>{"K_NAME", "Name", "200", "String", "ja", "", "K_NAME"}));
    EXPECT_EQ(Row(2), (std::vector<QString>{"K_ORT", "K_ORT", "120", "String", "nein", "", "K_ORT"}));
    EXPECT_EQ(FPage->txtName->text(), "Main");
    EXPECT_EQ(FPage->txtDescription->toPlainText(), "Alle Kunden");
    EXPECT_EQ(FPage->FFrmOrderBy->grdMain()->RootNodeCount(), 1);
    EXPECT_EQ(FPage->FFrmGroupBy->grdMain()->RootNodeCount(), 0);
    EXPECT_EQ(FPage->windowTitle(), "View");
    EXPECT_EQ(FPage->actViewTest->text(), "View Testen");
}

TEST_F(ViewPageTest, BottomListsShareTheBottomPanelHalfEach)
{
    for (int LWidth : {900, 1201})
    {
        SCOPED_TRACE(LWidth);
        FWindow.Widget()->resize(LWidth, 700);
        QApplication::processEvents();
        // The panel's content width minus the splitter handle is split: the order-by list gets the
        // lower half and the group-by list the rest, so an odd pixel goes to the group-by list.
        const int LAvailable = FPage->pnlFieldListBottom->contentsRect().width() - FPage->spOrderByWidth->handleWidth();
        EXPECT_EQ(FPage->pnlOrderByList->width(), LAvailable / 2);
        EXPECT_EQ(FPage->pnlGroupByList->width(), LAvailable - LAvailable / 2);
    }
}

TEST_F(ViewPageTest, NewFieldWithCountIsNamedAfterTheAggregateAndShowsInt)
{
    FPage->ActionRefresh();
    EditField(emNew, [](TfrmDODViewFieldEdit& AEdit) {
        AEdit.cboTableFields->setCurrentIndex(AEdit.cboTableFields->findText("K_NAME"));
        AEdit.cboAggFunc->setCurrentIndex(AEdit.cboAggFunc->findText("count"));
        AEdit.txtColumnWidth->setText("80");
    });
    // The new field is appended as the fourth.
    ASSERT_EQ(View(0).GetFields().GetCount(), 4);
    // With count chosen and no name typed, the field is named after the table field alias plus
    // _Count.
    EXPECT_EQ(View(0).GetFields().GetItem(3).GetData().GetFieldName(), "K_NAME_Count");
    // A count over the String field K_NAME shows as Int.
    EXPECT_EQ(Row(3), (std::vector<QString>{"K_NAME_Count", "Kundenname", "80", "Int", "nein", "count", "K_NAME"}));
    // The new field is focused after the dialog.
    EXPECT_EQ(FPage->GetPKValue().AsInteger(), View(0).GetFields().GetItem(3).GetID());
}

TEST_F(ViewPageTest, EditedFieldKeepsItsPlaceAndANonNumericWidthKeepsTheDialogOpen)
{
    FPage->ActionRefresh();
    FPage->SetPKValue(TVariant(View(0).GetFields().GetItem(1).GetID()));
    EditField(emEdit, [](TfrmDODViewFieldEdit& AEdit) {
        EXPECT_EQ(AEdit.txtCaptionTblField->text(), "Kundenname");
        EXPECT_EQ(AEdit.txtCaption->text(), "Name");
        AEdit.txtCaption->setText("");
        AEdit.txtColumnWidth->setText("breit");
        AEdit.chkVisible->setChecked(false);
        // OK fails on the width; the dialog stays, is corrected and confirmed.
        QTimer::singleShot(0, [&AEdit] {
            EXPECT_TRUE(AEdit.isVisible());
            AEdit.txtColumnWidth->setText("150");
            dynamic_cast<TnuvFrmCommonEditHost*>(AEdit.window())->actOK->trigger();
        });
    });
    // Exactly one error was shown, for the width "breit".
    EXPECT_EQ(GShownErrors.size(), 1u);
    // With its own caption cleared, the row shows the table field's caption and stays at row 1.
    EXPECT_EQ(Row(1), (std::vector<QString>{"K_NAME", "Kundenname", "150", "String", "nein", "", "K_NAME"}));
    EXPECT_TRUE(FDOD.GetModified());
}

TEST_F(ViewPageTest, DeletingAFieldAsksFirstAndLeavesItsOrderByEntry)
{
    FPage->ActionRefresh();
    FPage->SetPKValue(TVariant(View(0).GetFields().GetItem(1).GetID()));
    std::string LQuestion;
    // Escape declines the question, so nothing is deleted and the definition stays unmodified.
    AnswerWithKey(Qt::Key_Escape, &LQuestion);
    FPage->ActionDelete();
    EXPECT_EQ(LQuestion, "Wollen Sie das View-Feld \"K_NAME\" wirklich löschen?");
    EXPECT_EQ(View(0).GetFields().GetCount(), 3);
    EXPECT_FALSE(FDOD.GetModified());

    // The key J confirms the same question.
    AnswerWithKey(Qt::Key_J);
    FPage->ActionDelete();
    EXPECT_TRUE(FDOD.GetModified());
    ASSERT_EQ(View(0).GetFields().GetCount(), 2);
    EXPECT_EQ(Cell(1, 0), "K_ORT");
    // The order-by entry survives the deletion of the field it sorts by.
    EXPECT_EQ(View(0).GetOrderByFields().GetCount(), 1);
    EXPECT_EQ(FPage->FFrmOrderBy->grdMain()->RootNodeCount(), 1);
}

TEST_F(ViewPageTest, FieldWhoseTableFieldIsGoneFailsThePageAndCanBeDeletedFromIt)
{
    FPage->ActionRefresh();
    auto& LTableFields = FDOD.GetTableFields();
    LTableFields.Delete(LTableFields.GetCount() - 1); // K_ORT
    // The row built before keeps showing, named by its field.
    EXPECT_EQ(Cell(2, 1), "K_ORT");
    // The next refresh rebuilds the field attributes and raises for the field whose table field
    // alias no longer resolves.
    nuvtest::ExpectRaises([&] { FPage->ActionRefresh(); }, "EnuvDataObjectDefinition",
                          "Init ViewField Attributes: Feld kann nicht erstellt werden, für den "
                          "Tabellenfeld-Alias \"K_ORT\" ist kein Tabellenfeld vorhanden");
    // Every field is listed anyway, so the broken one can be focused and deleted.
    ASSERT_EQ(FPage->grdMain()->RootNodeCount(), 3);
    EXPECT_EQ(Row(2), (std::vector<QString>{"K_ORT", "K_ORT", "120", "String", "nein", "", "K_ORT"}));
    FPage->SetPKValue(TVariant(View(0).GetFields().GetItem(2).GetID()));
    AnswerWithKey(Qt::Key_Return);
    // Return confirms, and deleting the broken field must not raise.
    ASSERT_NO_THROW(FPage->ActionDelete());
    EXPECT_EQ(View(0).GetFields().GetCount(), 2);
    EXPECT_EQ(FPage->grdMain()->RootNodeCount(), 2);
}

TEST_F(ViewPageTest, RefreshesOnTheEndOfABatchUpdateOfItsOwnViewOnly)
{
    FPage->ActionRefresh();
    View(0).SetName("Kunden");
    // An end-of-batch-update for another view is ignored, so the page keeps its old name.
    FDOD.NotifyObservers(TDODObserverSenderOfEvent::dosView, TDODObserverTypeOfEvent::doeEndBatchUpdate,
                         View(1).GetID());
    EXPECT_EQ(FPage->txtName->text(), "Main");
    FDOD.NotifyObservers(TDODObserverSenderOfEvent::dosView, TDODObserverTypeOfEvent::doeEndBatchUpdate,
                         View(0).GetID());
    EXPECT_EQ(FPage->txtName->text(), "Kunden");
}

TEST_F(ViewPageTest, SqlPaneShowsTheSelectOfTheViewAsItStandsAfterEachEdit)
{
    FPage->ActionRefresh();
    const auto SQL = [this] { return FPage->txtSQL->toPlainText().toStdString(); };
    // Each field is selected under its alias, one per line, and the view's order by follows.
    EXPECT_EQ(SQL(), "select K.ID as K_ID,\n  K.NAME as K_NAME,\n  K.ORT as K_ORT\nfrom KUNDE K\norder by K.NAME asc");
    // Read-only, and copied as it stands.
    EXPECT_TRUE(FPage->txtSQL->isReadOnly());
    FPage->txtSQL->selectAll();
    FPage->txtSQL->copy();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), SQL());

    // A field deleted on the page.
    FPage->SetPKValue(TVariant(View(0).GetFields().GetItem(2).GetID()));
    AnswerWithKey(Qt::Key_J);
    FPage->ActionDelete();
    EXPECT_EQ(SQL().find("K.ORT"), std::string::npos) << SQL();
    // A field added through the dialog.
    EditField(emNew, [](TfrmDODViewFieldEdit& AEdit) {
        AEdit.cboTableFields->setCurrentIndex(AEdit.cboTableFields->findText("K_ORT"));
    });
    EXPECT_NE(SQL().find("K.ORT as K_ORT"), std::string::npos) << SQL();
    // A table field renamed elsewhere in the editor.
    FDOD.GetTableFields().GetItem(1).GetData().SetName("NACHNAME");
    FDOD.NotifyObservers(TDODObserverSenderOfEvent::dosTableField, TDODObserverTypeOfEvent::doeObjectUpdate,
                         FDOD.GetTableFields().GetItem(1).GetID());
    EXPECT_NE(SQL().find("K.NACHNAME as K_NAME"), std::string::npos) << SQL();
    EXPECT_NE(SQL().find("order by K.NACHNAME"), std::string::npos) << SQL();
}

TEST_F(ViewPageTest, ViewTestOpensOnTheRowsOfTheUnfilteredViewAndItsSql)
{
    FPage->ActionRefresh();
    TfrmDODViewTestContainer* LTest = OpenTest();
    ASSERT_NE(LTest, nullptr);
    EXPECT_TRUE(LTest->isVisible());
    EXPECT_EQ(LTest->windowTitle(), "View Testformular - View \"Main\" - (neue Definition)");
    TfrmDODViewTestList* LList = LTest->FFrmViewList;
    ASSERT_EQ(LList->grdMain()->ColumnCount(), 2); // K_ORT is hidden from lists
    EXPECT_EQ(LList->grdMain()->Column(0).Text, "Nummer");
    EXPECT_EQ(LList->grdMain()->Column(1).Text, "Name");
    // Rows come ordered by name.
    EXPECT_EQ(ColumnTexts(LList->grdMain(), 1), (std::vector<std::string>{"Anna", "Bruno", "Carla"}));
    EXPECT_EQ(LList->txtFilter->text(), "");
    const std::string LSQL = LTest->FFrmViewSQL->GetSQL();
    EXPECT_EQ(LSQL.find("where"), std::string::npos) << LSQL;
    EXPECT_NE(LSQL.find("KUNDE"), std::string::npos) << LSQL;
    // A fixed width, measured: some monospaced fonts do not report themselves as fixed-pitch.
    const QFontMetrics LMetrics(LTest->FFrmViewSQL->txtSQL->font());
    EXPECT_EQ(LMetrics.horizontalAdvance("iiii"), LMetrics.horizontalAdvance("WWWW"));
    // The statement can be selected and copied, but not edited.
    EXPECT_TRUE(LTest->FFrmViewSQL->txtSQL->isReadOnly());
    LTest->FFrmViewSQL->txtSQL->selectAll();
    LTest->FFrmViewSQL->txtSQL->copy();
    EXPECT_EQ(QApplication::clipboard()->text(), LTest->FFrmViewSQL->txtSQL->toPlainText());

    // A filter of blanks counts as empty; Enter in the filter field refreshes.
    LList->txtFilter->setText("   ");
    // Showing all fields brings K_ORT in as a third column.
    LList->chkVisibleFieldsOnly->setChecked(false);
    FocusOn(LList->txtFilter);
    PressKey(Qt::Key_Return);
    ASSERT_EQ(LList->grdMain()->RootNodeCount(), 3);
    ASSERT_EQ(LList->grdMain()->ColumnCount(), 3);
    TnuvVirtualNode* LFirst = LList->grdMain()->GetFirst();
    EXPECT_EQ(LList->grdMain()->IndexOf(LFirst, 1).data().toString(), "Anna"); // ordered by name
    EXPECT_EQ(LList->grdMain()->IndexOf(LFirst, 2).data().toString(), "Bern");

    // The window follows the editor: a refresh runs the view as it is now, as does a new test.
    View(0).GetFields().GetItem(0).GetData().SetCaption("Kennung");
    LList->ActionRefresh();
    EXPECT_EQ(LList->grdMain()->Column(0).Text, "Kennung");
    TfrmDODViewTestContainer* LSecond = OpenTest();
    // A second test opens a new window rather than reusing the first.
    ASSERT_NE(LSecond, LTest);
    EXPECT_EQ(LSecond->FFrmViewList->grdMain()->Column(0).Text, "Kennung");

    // A closed test window is freed, not kept hidden with its rows until the page goes.
    const QPointer<TfrmDODViewTestContainer> LClosed(LTest);
    LTest->close();
    // The closed window is removed by a posted deferred delete, so those events are sent before
    // the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(LClosed.isNull());
    // Only the second window remains a child of the page.
    EXPECT_EQ(FPage->findChildren<TfrmDODViewTestContainer*>().size(), 1);
}

TEST_F(ViewPageTest, ViewTestOfAGroupedViewWithCount)
{
    // The second view is the grouped one with a count.
    FPage->SetDODView(&View(1));
    FPage->ActionRefresh();
    TfrmDODViewTestContainer* LTest = OpenTest();
    ASSERT_NE(LTest, nullptr);
    // The filter is cleared and the list refreshed so every group shows: two rows.
    LTest->FFrmViewList->txtFilter->clear();
    LTest->FFrmViewList->ActionRefresh();
    TnuvVirtualTreeview* LGrid = LTest->FFrmViewList->grdMain();
    ASSERT_EQ(LGrid->RootNodeCount(), 2);
    LTest->FFrmViewList->SetPKValue(TVariant(std::string("Bern")));
    // Focusing the Bern row by its key, the count column shows the two rows grouped under it.
    EXPECT_EQ(LGrid->IndexOf(LGrid->FocusedNode(), 1).data().toString(), "2");
}

} // namespace
