// What every dialog of the editor does with Enter, driven with real keys: in an editable combo box Enter
// takes the typed text and leaves the dialog open, in a multi-line box it makes a new line.

#include "ObjwrightTestSupport.h"

#include "objwright/FDODEditView.h"
#include "objwright/FDODEditor.h"
#include "objwright/FDODPersistanceEdit.h"
#include "objwright/FDODTableFieldList.h"
#include "objwright/FDODTableList.h"
#include "objwright/FDODViewGroupByList.h"
#include "objwright/FDODViewOrderByList.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <functional>

namespace objwrighttest
{
namespace
{

class DialogKeysTest : public EditorFixture
{
  protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        FEditor = FWindow.Embed<TfrmDODEditor>();
        FWindow.Show();
        std::string LText = ArtikelDOD;
        const std::string LMainFieldsEnd = "</Fields>\n    </View>";
        LText.replace(LText.find(LMainFieldsEnd), LMainFieldsEnd.size(),
                      "</Fields><OrderBy><Field TblFieldAlias=\"A_NAME\" Direction=\"DESC\"/></OrderBy>"
                      "<GroupBy><Field TblFieldAlias=\"A_ID\"/></GroupBy></View>");
        FEditor->LoadFromFile(WriteFile("Sortiert.dod", LText));
    }

    TfrmDODPersistanceEdit& Persistance() { return *FEditor->FFrmPersistance; }

    TTestWindow FWindow;
    TfrmDODEditor* FEditor = nullptr;
};

/// The text of a multi-line box.
QString TextOf(QWidget* ABox)
{
    if (auto* LPlain = qobject_cast<QPlainTextEdit*>(ABox))
        return LPlain->toPlainText();
    return static_cast<QTextEdit*>(ABox)->toPlainText();
}

/// The boxes of ADialog where Enter belongs to the box: editable combo boxes and multi-line boxes that the
/// user can reach.
std::vector<QWidget*> EnterBoxes(QWidget* ADialog, bool AMultiLine)
{
    std::vector<QWidget*> LBoxes;
    for (QWidget* LWidget : ADialog->findChildren<QWidget*>())
    {
        if (!LWidget->isVisible() || !LWidget->isEnabled())
            continue;
        const auto* LCombo = qobject_cast<QComboBox*>(LWidget);
        const bool LMultiLine = qobject_cast<QPlainTextEdit*>(LWidget) || qobject_cast<QTextEdit*>(LWidget);
        if (AMultiLine ? LMultiLine : LCombo && LCombo->isEditable())
            LBoxes.push_back(LWidget);
    }
    return LBoxes;
}

TEST_F(DialogKeysTest, EnterStaysInItsBoxInEveryDialog)
{
    FEditor->pgcMain->setCurrentIndex(1); // View #1 Main
    TfrmDODViewFieldList* LPage = FEditor->ActiveViewPage();
    ASSERT_NE(LPage, nullptr);
    const auto LEditRow = [](TfrmDODLibCommonList* AList, int ARow) {
        return [AList, ARow] {
            TnuvVirtualNode* LNode = AList->grdMain()->GetFirst();
            for (int I = 0; I < ARow; ++I)
                LNode = AList->grdMain()->GetNext(LNode);
            AList->SelectNode(LNode);
            AList->actEdit->trigger();
        };
    };
    struct TCase
    {
        const char* Dialog;
        std::function<void()> Open;
        int EditableCombos; ///< how many the dialog has, so that none is passed over
        int MultiLineBoxes;
    };
    const TCase LCases[] = {
        {"Tabelle", LEditRow(Persistance().FFrmTables, 0), 2, 1},
        {"Tabellenfeld (berechnet)", LEditRow(Persistance().FFrmTableFields, 2), 0, 1},
        {"View-Feld", LEditRow(LPage, 0), 0, 0},
        {"Order By", LEditRow(LPage->FFrmOrderBy, 0), 0, 0},
        {"Group By", LEditRow(LPage->FFrmGroupBy, 0), 0, 0},
        {"View", [this] { FEditor->actEditView->trigger(); }, 0, 1},
        {"DOD", [this] { FEditor->actEditDOD->trigger(); }, 1, 0},
    };
    for (const TCase& LCase : LCases)
    {
        SCOPED_TRACE(LCase.Dialog);
        bool LOpenAfterEnters = false;
        std::vector<QWidget*> LCombos, LMemos;
        WhenModal([&](QWidget* AModal) {
            LCombos = EnterBoxes(AModal, false);
            LMemos = EnterBoxes(AModal, true);
            for (QWidget* LCombo : LCombos)
            {
                FocusOn(LCombo);
                PressKey(Qt::Key_Return);
            }
            for (QWidget* LMemo : LMemos)
            {
                const QString LBefore = TextOf(LMemo);
                FocusOn(LMemo);
                PressKey(Qt::Key_End, Qt::ControlModifier);
                PressKey(Qt::Key_Return);
                EXPECT_EQ(TextOf(LMemo), LBefore + "\n");
                PressKey(Qt::Key_Backspace);
            }
            LOpenAfterEnters = AModal->isVisible();
            ClickOK(AModal);
        });
        LCase.Open();
        EXPECT_EQ(LCombos.size(), static_cast<std::size_t>(LCase.EditableCombos));
        EXPECT_EQ(LMemos.size(), static_cast<std::size_t>(LCase.MultiLineBoxes));
        EXPECT_TRUE(LOpenAfterEnters);
        // The boxes took Enter and nothing else: the dialog confirmed with OK changed nothing.
        EXPECT_FALSE(FEditor->IsModified());
        EXPECT_TRUE(GShownErrors.empty()) << GShownErrors[0];
    }
}

} // namespace
} // namespace objwrighttest
