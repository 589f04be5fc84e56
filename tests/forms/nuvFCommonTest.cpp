/*
 * Tests behaviour shared by all forms and by the page container. The shared-form tests cover
 * shortcuts that follow the focus between embedded forms, filling a parent container, the class
 * registry, a modal form freed during its loop, the application-level error handler, the error box
 * width and nested hourglass cursors. The container tests use a subclass that records each change
 * notification and a fixture with three list pages added without activation. They check first-show
 * refreshes and their retry after a failure, the page popup menu, page moves at the ends, a form
 * that cannot be created, closing pages, lookups of forms that do not belong, and refusing to
 * leave a page that has no entry.
 */
#include "FormsTestSupport.h"

#include "forms/nuvFCommonContainer.h"
#include "testsupport/ExpectRaises.h"

#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QTabBar>
#include <QTabWidget>

#include <gtest/gtest.h>

using namespace nuv;

class FormsTest : public ::testing::Test
{
  protected:
    void SetUp() override { GShownErrors.clear(); }
    std::vector<TTestRecord> FRecords{{1, "Eins", {}}, {2, "Zwei", {}}, {3, "Drei", {}}};
};

// --- Shortcuts follow the focus ---

TEST_F(FormsTest, F5ReachesOnlyTheFocusedOfTwoEmbeddedLists)
{
    TTestWindow LWindow;
    auto* A = LWindow.Embed<TTestList>();
    auto* B = LWindow.Embed<TTestList>();
    // Both lists share one record vector through the chained assignment.
    A->FRecords = B->FRecords = &FRecords;
    LWindow.Show();

    // Focus decides which of the two lists gets F5: the other list has given up its shortcut.
    FocusOn(A->grdMain());
    PressKey(Qt::Key_F5);
    EXPECT_EQ(A->FRefreshCount, 1);
    EXPECT_EQ(B->FRefreshCount, 0);

    FocusOn(B->grdMain());
    EXPECT_TRUE(A->actRefresh->shortcut().isEmpty()) << "taken away when the focus left";
    PressKey(Qt::Key_F5);
    EXPECT_EQ(A->FRefreshCount, 1);
    EXPECT_EQ(B->FRefreshCount, 1);

    FocusOn(A->grdMain());
    EXPECT_EQ(A->actRefresh->shortcut(), QKeySequence(Qt::Key_F5)) << "given back when the focus entered";
    EXPECT_EQ(A->actEdit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));
    PressKey(Qt::Key_F5);
    EXPECT_EQ(A->FRefreshCount, 2);
    EXPECT_EQ(B->FRefreshCount, 1);
    EXPECT_TRUE(GShownErrors.empty());
}

TEST_F(FormsTest, NeverFocusedFormReactsToItsShortcut)
{
    TTestWindow LWindow;
    // The editor outside the list lets the focus rest somewhere other than the list.
    auto* LOutside = new QLineEdit(LWindow.Widget());
    LWindow.Widget()->layout()->addWidget(LOutside);
    auto* LList = LWindow.Embed<TTestList>();
    LList->FRecords = &FRecords;
    LWindow.Show();
    FocusOn(LOutside);

    // The list never held the focus, so it never gave up its shortcut, and F5 still reaches it.
    PressKey(Qt::Key_F5);
    EXPECT_EQ(LList->FRefreshCount, 1);
    EXPECT_EQ(LList->actRefresh->shortcut(), QKeySequence(Qt::Key_F5));
}

TEST_F(FormsTest, LeavingTwiceRecordsNothingMoreAndEnteringRestoresAll)
{
    TTestWindow LWindow;
    auto* LOutside = new QLineEdit(LWindow.Widget());
    LWindow.Widget()->layout()->addWidget(LOutside);
    auto* LOther = new QLineEdit(LWindow.Widget());
    LWindow.Widget()->layout()->addWidget(LOther);
    auto* LList = LWindow.Embed<TTestList>();
    LList->FRecords = &FRecords;
    LWindow.Show();

    FocusOn(LList->grdMain());
    FocusOn(LOutside);
    FocusOn(LOther); // outside to outside: no second exit
    EXPECT_TRUE(LList->actRefresh->shortcut().isEmpty());
    EXPECT_TRUE(LList->actNew->shortcut().isEmpty());
    PressKey(Qt::Key_F5);
    EXPECT_EQ(LList->FRefreshCount, 0);

    FocusOn(LList->grdMain());
    EXPECT_EQ(LList->actRefresh->shortcut(), QKeySequence(Qt::Key_F5));
    EXPECT_EQ(LList->actNew->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
    // actDelete has no shortcut by default, so restoring gives it none.
    EXPECT_TRUE(LList->actDelete->shortcut().isEmpty());
}

TEST_F(FormsTest, DisplayInContainerFillsTheParent)
{
    QWidget LParent;
    LParent.resize(400, 300);
    // Created without a parent; after DisplayInContainer, LParent is its parent and deletes it
    // with itself.
    auto* LList = nuvCreateForm<TTestList>(nullptr);
    LList->DisplayInContainer(&LParent);
    LParent.show();
    // Lets pending events run so the geometry is applied before it is compared.
    QApplication::processEvents();
    EXPECT_FALSE(LList->isWindow());
    EXPECT_EQ(LList->parentWidget(), &LParent);
    EXPECT_EQ(LList->geometry(), LParent.rect());
}

TEST_F(FormsTest, FormDefaultsAndClassRegistry)
{
    std::unique_ptr<TTestList> LList(nuvCreateForm<TTestList>(nullptr));
    EXPECT_EQ(LList->ClassName(), "TTestList");
    EXPECT_EQ(LList->GetShortCaption(), QStringLiteral("Testliste"));
    const TnuvFormClass& LClass = nuvFormClass<TTestList>();
    // The lookup ignores case. For an unknown name nuvFindFormClass returns nullptr, while
    // nuvGetFormClass raises.
    EXPECT_EQ(nuvFindFormClass("ttestlist"), &LClass);
    EXPECT_EQ(nuvFindFormClass("TNichtDa"), nullptr);
    nuvtest::ExpectRaises<EnuvException>([&] { nuvGetFormClass("TNichtDa"); }, "EnuvException",
                                         "Die Formularklasse \"TNichtDa\" ist nicht registriert");
}

TEST_F(FormsTest, ModalFormFreedWhileItsLoopRunsEndsAsCancelled)
{
    auto* LForm = nuvCreateForm<TTestList>(nullptr);
    // The form deletes itself while its modal loop runs, and ShowModal must still return,
    // reporting mrCancel.
    WhenModal([](QWidget* AModal) { AModal->deleteLater(); });
    EXPECT_EQ(LForm->ShowModal(), mrCancel);
}

// --- Application-level handler and hourglass ---

TEST_F(FormsTest, ExceptionFromAnEventHandlerIsShownAndTheLoopGoesOn)
{
    bool LLater = false;
    // The throwing timer runs inside the event loop. The later timer firing shows the loop went on
    // after the error was shown; QTRY waits up to 2000 ms for it.
    QTimer::singleShot(0, [] { throw EnuvException("Fehler im Ereignis"); });
    QTimer::singleShot(5, [&LLater] { LLater = true; });
    QTRY_VERIFY_WITH_TIMEOUT(LLater, 2000);
    ASSERT_EQ(GShownErrors.size(), 1u);
    EXPECT_EQ(GShownErrors[0], "Fehler im Ereignis");

    // A thrown value that is not an exception class is shown as "Unbekannte Ausnahme".
    nuvRunGuarded([] { throw 42; });
    ASSERT_EQ(GShownErrors.size(), 2u);
    EXPECT_EQ(GShownErrors[1], "Unbekannte Ausnahme");
}

TEST_F(FormsTest, ErrorBoxOfAShortMessageIsWideEnoughForItsTitle)
{
    // An empty procedure makes errors go to the real message box. The collector is put back before
    // the checks so that later tests keep collecting.
    nuvSetShowErrorProc({}); // the real box
    const QString LOldName = QGuiApplication::applicationDisplayName();
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Datenobjekt Definition Editor"));
    QString LTitle;
    QString LText;
    int LBoxWidth = 0;
    int LTitleWidth = 0;
    WhenModal([&](QWidget* AModal) {
        auto* LBox = qobject_cast<QMessageBox*>(AModal);
        ASSERT_NE(LBox, nullptr);
        LTitle = LBox->windowTitle();
        LText = LBox->text();
        LBoxWidth = LBox->width();
        LTitleWidth = LBox->fontMetrics().horizontalAdvance(LTitle);
        PressKey(Qt::Key_Return);
    });
    nuvRunGuarded([] { throw EnuvException("Fehler"); });
    QGuiApplication::setApplicationDisplayName(LOldName);
    nuvSetShowErrorProc([](const std::string& AMessage) { GShownErrors.push_back(AMessage); });
    EXPECT_EQ(LTitle.toStdString(), "Datenobjekt Definition Editor");
    EXPECT_EQ(LText.toStdString(), "Fehler");
    // The title bar also holds the window's icon and buttons beside the title.
    EXPECT_GE(LBoxWidth, LTitleWidth + 150);
    EXPECT_TRUE(GShownErrors.empty());
}

TEST_F(FormsTest, HourglassIsRestoredOnEveryPath)
{
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    {
        // The inner hourglass is destroyed by the unwinding throw, yet the outer one still holds
        // the wait cursor. Only when the outer one ends is no override cursor left.
        TnuvHourglass LOuter;
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        try
        {
            TnuvHourglass LInner;
            throw EnuvException("x");
        }
        catch (const EnuvException&)
        {
        }
        EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// --- Page container ---

class TTestContainer : public TfrmCommonContainer
{
  public:
    using TfrmCommonContainer::TfrmCommonContainer;
    // One entry per call of InternalAfterContainerChanged, holding the form that became current.
    std::vector<TfrmCommon*> FChanged;

  protected:
    void InternalAfterContainerChanged(TfrmCommon* ANewForm) override { FChanged.push_back(ANewForm); }
};

class ContainerTest : public FormsTest
{
  protected:
    void SetUp() override
    {
        FormsTest::SetUp();
        FContainer = FWindow.Embed<TTestContainer>();
        // A reference to the pointer, so that each array slot receives its added list. Passing
        // false adds the page without activating it.
        for (auto*& LList : FLists)
        {
            LList = FContainer->AddForm<TTestList>(false);
            LList->FRecords = &FRecords;
        }
        FWindow.Show();
    }
    // The tab widget's page at AIndex, which is the page container rather than the form itself.
    QWidget* Page(int AIndex) const { return FContainer->pgcMain->widget(AIndex); }

    TTestWindow FWindow;
    TTestContainer* FContainer = nullptr;
    TTestList* FLists[3] = {};
};

TEST_F(ContainerTest, AddFormWithoutActivationAndFirstShowRefresh)
{
    EXPECT_EQ(FContainer->pgcMain->count(), 3);
    EXPECT_EQ(FContainer->pgcMain->currentIndex(), 0) << "the first page received is the active one";
    EXPECT_EQ(FContainer->pgcMain->tabText(1), QStringLiteral("Testliste"));
    for (auto* LList : FLists)
        EXPECT_EQ(LList->FRefreshCount, 0);

    FContainer->ActivateForm(FLists[1]);
    EXPECT_EQ(FContainer->pgcMain->currentIndex(), 1);
    EXPECT_EQ(FLists[1]->FRefreshCount, 1);
    EXPECT_TRUE(FLists[1]->isAncestorOf(QApplication::focusWidget()));

    // Changing the tab bar's index takes the same path as a click on the tab.
    FContainer->pgcMain->tabBar()->setCurrentIndex(2); // as a click on the tab does
    EXPECT_EQ(FLists[2]->FRefreshCount, 1);

    FContainer->ActivateForm(FLists[1]);
    FContainer->pgcMain->tabBar()->setCurrentIndex(2);
    EXPECT_EQ(FLists[1]->FRefreshCount, 1) << "shown a second time: not refreshed again";
    EXPECT_EQ(FLists[2]->FRefreshCount, 1);
    EXPECT_EQ(FContainer->FChanged.size(), 4u);
}

TEST_F(ContainerTest, FailedFirstRefreshIsTriedAgain)
{
    FLists[1]->FFailRefresh = true;
    // The failed first refresh leaves FFormNeedsRefresh set, so the page is refreshed again on its
    // next visit.
    EXPECT_THROW(FContainer->ActivateForm(FLists[1]), EnuvException);
    EXPECT_TRUE(FContainer->RetrieveContainerForm(static_cast<const TfrmCommon*>(FLists[1]))->FFormNeedsRefresh);

    FLists[1]->FFailRefresh = false;
    FContainer->ActivateForm(FLists[0]);
    FContainer->pgcMain->tabBar()->setCurrentIndex(1);
    // 2 = the failed attempt plus the retry when the tab is selected again.
    EXPECT_EQ(FLists[1]->FRefreshCount, 2);
    EXPECT_FALSE(FContainer->RetrieveContainerForm(static_cast<const TfrmCommon*>(FLists[1]))->FFormNeedsRefresh);
    EXPECT_TRUE(GShownErrors.empty());
}

TEST_F(ContainerTest, AddFormWithActivationRefreshesAtOnce)
{
    auto* LList = FContainer->AddForm<TTestList>(true);
    EXPECT_EQ(LList->FRefreshCount, 1);
    // The fourth page, index 3, becomes current at once.
    EXPECT_EQ(FContainer->pgcMain->currentIndex(), 3);
}

TEST_F(ContainerTest, PopupMenuOfThePages)
{
    const auto LItems = FContainer->mnuPopPages->actions();
    ASSERT_EQ(LItems.size(), 4);
    EXPECT_EQ(LItems[0]->text(), QStringLiteral("&Links"));
    EXPECT_EQ(LItems[1]->text(), QStringLiteral("&Rechts"));
    EXPECT_TRUE(LItems[2]->isSeparator());
    EXPECT_EQ(LItems[3]->text(), QStringLiteral("&Schließen"));
    EXPECT_EQ(FContainer->actPageClose->property("category").toString(), QStringLiteral("ContainerNavigation"));
    EXPECT_TRUE(FContainer->pnlTop->isHidden());
}

TEST_F(ContainerTest, PageMovesStopAtTheEnds)
{
    // The first page cannot move further left, so page 0 still holds the first entry.
    FContainer->actPageMoveLeft->Execute();
    EXPECT_EQ(Page(0), FContainer->FFormList[0]->FContainer);
    FContainer->actPageMoveRight->Execute();
    EXPECT_EQ(Page(1), FContainer->FFormList[0]->FContainer);
    EXPECT_EQ(FContainer->pgcMain->currentIndex(), 1) << "the moved page stays the active one";
    FContainer->actPageMoveRight->Execute();
    FContainer->actPageMoveRight->Execute(); // already last
    EXPECT_EQ(Page(2), FContainer->FFormList[0]->FContainer);
    // After two moves right, the first entry's page is last and the second entry's page is first,
    // while FFormList keeps the order in which the forms were added.
    EXPECT_EQ(Page(0), FContainer->FFormList[1]->FContainer);
    EXPECT_EQ(FContainer->FFormList[0]->FForm, FLists[0]) << "the entry list keeps its order";
    FContainer->actPageMoveLeft->Execute();
    EXPECT_EQ(Page(1), FContainer->FFormList[0]->FContainer);
}

TEST_F(ContainerTest, FormThatCannotBeCreatedLeavesNoPage)
{
    // The factory throws before any form exists; AddForm must leave neither a tab nor a list entry
    // behind.
    const TnuvFormClass LFailing{"TFailing", [](QWidget*) -> TfrmCommon* { throw EnuvException("kaputt"); }};
    EXPECT_THROW(FContainer->AddForm(LFailing, true), EnuvException);
    EXPECT_EQ(FContainer->pgcMain->count(), 3);
    EXPECT_EQ(FContainer->FFormList.size(), 3u);
}

TEST_F(ContainerTest, ClosingPagesAndLookups)
{
    QPointer<TTestList> LFirst = FLists[0];
    // Closes the current page, index 0: the form is destroyed, and the next page shown gets its
    // first refresh.
    FContainer->actPageClose->Execute();
    EXPECT_TRUE(LFirst.isNull());
    EXPECT_EQ(FContainer->pgcMain->count(), 2);
    EXPECT_EQ(FContainer->FFormList.size(), 2u);
    EXPECT_EQ(FContainer->RetrieveContainerForm(static_cast<const TfrmCommon*>(FLists[0])), nullptr);
    EXPECT_EQ(FLists[1]->FRefreshCount, 1) << "the page shown after the close is loaded";

    // A list that is not in the container. Lookups by form or by widget find nothing, activating
    // it has no effect, a stray entry is not deleted, and activating null returns false.
    TTestList LForeign;
    EXPECT_EQ(FContainer->RetrieveContainerForm(&LForeign), nullptr);
    EXPECT_EQ(FContainer->RetrieveContainerForm(static_cast<const QWidget*>(&LForeign)), nullptr);
    FContainer->ActivateForm(&LForeign);
    TnuvContainerForm LStray(&LForeign, &LForeign);
    EXPECT_FALSE(FContainer->DeleteContainerForm(&LStray));
    EXPECT_FALSE(FContainer->DoActivateContainerForm(nullptr));

    FContainer->actPageClose->Execute();
    FContainer->actPageClose->Execute();
    EXPECT_EQ(FContainer->pgcMain->count(), 0);
    FContainer->actPageClose->Execute(); // no page: nothing happens
    FContainer->actPageMoveLeft->Execute();
    EXPECT_TRUE(FContainer->FFormList.empty());
}

TEST_F(ContainerTest, LeavingAPageWithoutEntryIsRefused)
{
    // A tab with no container entry. Switching away from it through the tab bar is refused, and
    // the current page stays the loose one.
    auto* LLoose = new QWidget;
    FContainer->pgcMain->insertTab(0, LLoose, QStringLiteral("lose"));
    FContainer->pgcMain->setCurrentWidget(LLoose);
    FContainer->pgcMain->tabBar()->setCurrentIndex(2);
    EXPECT_EQ(FContainer->pgcMain->currentWidget(), LLoose);
    EXPECT_FALSE(FContainer->ActivateContainerForm(FContainer->RetrieveContainerForm(Page(2))));
    EXPECT_EQ(FContainer->pgcMain->currentWidget(), LLoose);
}
