// The problems pane of the main window: a definition's problems as rows, mended by an edit, opened by a
// double-click, the checks against the database, and the View menu entry that shows and hides the pane.

#include "ObjwrightTestSupport.h"

#include "objwright/FDODEditor.h"
#include "objwright/FDODProblemList.h"
#include "objwright/FDODTableFieldEdit.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QMenu>
#include <QTreeWidget>

using namespace nuv;
using namespace objwrighttest;

namespace
{
class ProblemPaneTest : public EditorFixture
{
  protected:
    /// The main window, shown, with AFile opened at start.
    std::unique_ptr<TfrmDODEditMain> StartMain(const std::string& AFile)
    {
        auto LMain = std::make_unique<TfrmDODEditMain>();
        LMain->SetStartupFile(QString::fromStdString(AFile));
        LMain->show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !LMain->tiStartupDelay->isActive(); }, 5000));
        QApplication::processEvents();
        return LMain;
    }
    /// The rows of the pane once the checks after the last change ran: severity, message, place.
    static std::vector<std::vector<std::string>> Rows(TfrmDODProblemList& APane)
    {
        QTest::qWait(400);
        std::vector<std::vector<std::string>> LRows;
        for (int I = 0; I < APane.grdProblems->topLevelItemCount(); ++I)
        {
            const QTreeWidgetItem* LItem = APane.grdProblems->topLevelItem(I);
            LRows.push_back({LItem->text(0).toStdString(), LItem->text(1).toStdString(), LItem->text(2).toStdString()});
        }
        return LRows;
    }
    static void DoubleClickRow(TfrmDODProblemList& APane, int ARow)
    {
        QTreeWidgetItem* LItem = APane.grdProblems->topLevelItem(ARow);
        const QPoint LPoint = APane.grdProblems->visualItemRect(LItem).center();
        QTest::mouseClick(APane.grdProblems->viewport(), Qt::LeftButton, {}, LPoint);
        QTest::mouseDClick(APane.grdProblems->viewport(), Qt::LeftButton, {}, LPoint);
    }
    /// ArtikelDOD with AFrom replaced by ATo, as a file.
    std::string ArticleFileWith(const std::string& AFrom, const std::string& ATo)
    {
        std::string LText = ArtikelDOD;
        EXPECT_NE(LText.find(AFrom), std::string::npos) << AFrom;
        LText.replace(LText.find(AFrom), AFrom.size(), ATo);
        return WriteFile("Artikel.dod", LText);
    }
};
} // namespace

TEST_F(ProblemPaneTest, AnUnknownDataTypeIsListedOpenedByDoubleClickAndGoesWhenMended)
{
    const std::string LFile = ArticleFileWith(R"(Name="NAME" Caption="" Expression="" DataType="String")",
                                              R"(Name="NAME" Caption="" Expression="" DataType="Geld")");
    auto LMain = StartMain(LFile);
    TfrmDODProblemList& LPane = *LMain->FrmProblems();
    ASSERT_TRUE(LPane.isVisible());
    EXPECT_EQ(Rows(LPane), (std::vector<std::vector<std::string>>{
                               {"Fehler",
                                R"(Datentyp "Geld" ist unbekannt (erlaubt: "String", "Int", "IntDate", "IntTime", )"
                                R"("Date", "Time", "DateTime", "Boolean", "Float", "Money", "Memo"))",
                                "Feld A_NAME, Zeile 8, Spalte 82"}}));

    // A double-click opens the field's dialog, which shows the text as the file has it; choosing a data type
    // mends the definition, and the pane empties.
    EXPECT_EQ(LPane.lblStatus->text().toStdString(), "Probleme: 1 (mit Datenbank geprüft)");
    std::string LShownAlias;
    std::string LShownType;
    WhenModal([&](QWidget* AModal) {
        auto* LEdit = EditFormOf<TfrmDODTableFieldEdit>(AModal);
        ASSERT_NE(LEdit, nullptr);
        LShownAlias = LEdit->txtAlias->text().toStdString();
        LShownType = LEdit->cboDataType->currentText().toStdString();
        LEdit->cboDataType->setCurrentIndex(LEdit->cboDataType->findText(QStringLiteral("String")));
        ClickOK(AModal);
    });
    DoubleClickRow(LPane, 0);
    EXPECT_TRUE(GShownErrors.empty()) << GShownErrors.front();
    EXPECT_EQ(LShownAlias, "A_NAME");
    EXPECT_EQ(LShownType, "Geld");
    EXPECT_TRUE(Rows(LPane).empty());
    EXPECT_EQ(LPane.lblStatus->text().toStdString(), "Keine Probleme");

    // Undo brings the text, and the problem, back.
    LMain->FrmEditor()->Undo();
    EXPECT_EQ(Rows(LPane).size(), 1u);
}

TEST_F(ProblemPaneTest, DatabaseFindingsComeAfterOpeningAndOpenTheirView)
{
    // The database has no column NAME2: the field and the selects of both views that show it are refused.
    const std::string LFile =
        ArticleFileWith(R"(TblAlias="A" Name="NAME" Caption="")", R"(TblAlias="A" Name="NAME2" Caption="")");
    auto LMain = StartMain(LFile);
    TfrmDODProblemList& LPane = *LMain->FrmProblems();
    const auto LRows = Rows(LPane);
    ASSERT_EQ(LRows.size(), 3u);
    EXPECT_EQ(LRows[0], (std::vector<std::string>{"Fehler", R"(Spalte "NAME2" existiert in Tabelle "ARTIKEL" nicht)",
                                                  "Feld A_NAME"}));
    EXPECT_EQ(LRows[1][2], "View Main");
    EXPECT_EQ(LRows[2][2], "View Namen");

    DoubleClickRow(LPane, 2);
    EXPECT_TRUE(GShownErrors.empty()) << GShownErrors.front();
    ASSERT_NE(LMain->FrmEditor()->ActiveViewPage(), nullptr);
    EXPECT_EQ(LMain->FrmEditor()->pgcMain->tabText(LMain->FrmEditor()->pgcMain->currentIndex()).toStdString(),
              "View #2 Namen");

    // An edit drops the findings of the database until they are checked again.
    LMain->FrmEditor()->DODMain().SetMainTablePKSequenceName("X");
    LMain->FrmEditor()->DODMain().NotifyObservers(TDODObserverSenderOfEvent::dosDOD,
                                                  TDODObserverTypeOfEvent::doeObjectUpdate, -1);
    EXPECT_TRUE(Rows(LPane).empty());
    QTest::mouseClick(LPane.cmdCheckDatabase, Qt::LeftButton);
    EXPECT_EQ(Rows(LPane).size(), 3u);
}

TEST_F(ProblemPaneTest, TheViewMenuShowsAndHidesThePane)
{
    auto LMain = StartMain(WriteFile("Artikel.dod", ArtikelDOD));
    TfrmDODProblemList& LPane = *LMain->FrmProblems();
    EXPECT_TRUE(Rows(LPane).empty());
    QAction* LToggle = LPane.toggleViewAction();
    ASSERT_TRUE(LMain->mnuView->actions().contains(LToggle));
    EXPECT_EQ(LToggle->text().toStdString(), "Probleme");
    LToggle->trigger();
    EXPECT_FALSE(LPane.isVisible());
    LToggle->trigger();
    EXPECT_TRUE(LPane.isVisible());
}
