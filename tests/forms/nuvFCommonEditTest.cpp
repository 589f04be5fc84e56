/*
 * Tests the host dialog that wraps an edit form, using two in-memory records and a test edit form
 * that logs each step it takes. The fixture creates the host under a shown test window, creates
 * the edit form from its registered class and points that form at the records. Each dialog is
 * driven by a WhenModal callback that runs while the modal loop is open, so the callback must be
 * registered before the action that opens the dialog. The tests then check the modal result, the
 * key value, the records, the step log and the errors collected in GShownErrors.
 */
#include "FormsTestSupport.h"
#include "testsupport/ExpectRaises.h"

#include <QPushButton>

#include <gtest/gtest.h>

using namespace nuv;

class EditHostTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // GShownErrors is global and gathers messages across tests, so every test starts from an
        // empty list.
        GShownErrors.clear();
        FWindow.Show();
        FHost.reset(nuvCreateForm<TlibFrmCommonEditHost>(FWindow.Widget()));
        // CreateEditForm returns the base type, and the cast reaches the test fields; the fixture
        // assumes the cast succeeds.
        FEdit = dynamic_cast<TTestEdit*>(FHost->CreateEditForm(&nuvFormClass<TTestEdit>()));
        // The edit form reads and writes through this pointer, so saved edits show up in FRecords.
        FEdit->FRecords = &FRecords;
    }

    // Keys 1 and 2, with key 2 at index 1. The tests load it through FPKValue = 2 and check
    // FRecords[1].
    std::vector<TTestRecord> FRecords{{1, "Eins", {}}, {2, "Zwei", {}}};
    TTestWindow FWindow;
    std::unique_ptr<TlibFrmCommonEditHost> FHost;
    TTestEdit* FEdit = nullptr;
};

TEST_F(EditHostTest, HostTakesSizeCaptionAndButtons)
{
    EXPECT_EQ(FHost->windowTitle(), QStringLiteral("Testsatz"));
    EXPECT_EQ(FHost->width(), 300);
    // 120 + 32 = 152: the edit form's height plus the bottom panel; the hidden top panel adds
    // nothing.
    EXPECT_EQ(FHost->height(), 120 + 32) << "pnlTop hidden: edit form + pnlBottom";
    EXPECT_EQ(FEdit->parentWidget(), FHost->pnlMain);
    EXPECT_EQ(FHost->cmdOK->text(), QStringLiteral("OK"));
    EXPECT_EQ(FHost->cmdCancel->text(), QStringLiteral("Abbruch"));
    EXPECT_TRUE(FHost->actOK->shortcuts().contains(QKeySequence(Qt::Key_Return)));
    EXPECT_TRUE(FHost->actCancel->shortcut().isEmpty());
}

TEST_F(EditHostTest, EnterSavesAndClosesLikeOK)
{
    FHost->FPKValue = TVariant(2);
    // The callback runs inside the modal loop that ActionEdit opens, and ActionEdit returns only
    // after Return closes the dialog.
    WhenModal([](QWidget*) {
        auto* LEdit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(LEdit, nullptr);
        EXPECT_EQ(LEdit->text(), QStringLiteral("Zwei"));
        LEdit->setText(QStringLiteral("Zwo"));
        PressKey(Qt::Key_Return);
    });
    FHost->ActionEdit();
    EXPECT_EQ(FHost->ModalResult(), mrOk);
    EXPECT_EQ(FRecords[1].Name, "Zwo");
    EXPECT_EQ(FHost->FPKValue.AsInteger(), 2);
    EXPECT_EQ(FEdit->FEditMode, emEdit);
    EXPECT_TRUE(GShownErrors.empty());
    // The first four entries are the load when the dialog opens. The rest is the save triggered by
    // Return: store, a nested validate transaction, then the data save and the outer commit.
    const std::vector<std::string> LExpected{"Start", "DataLoad",     "DataDisplay", "Commit",   "Start", "DataStore",
                                             "Start", "DataValidate", "Commit",      "DataSave", "Commit"};
    EXPECT_EQ(FEdit->FLog, LExpected) << "the validation nests inside the save";
}

TEST_F(EditHostTest, EscRunsAbbruchAndKeepsTheKey)
{
    struct TCancelCase
    {
        TnuvEditMode Mode;
        int ExpectedKey;
    };
    for (const TCancelCase C : {TCancelCase{emBrowse, 2}, TCancelCase{emEdit, 2}, TCancelCase{emNew, -1}})
    {
        SCOPED_TRACE(C.Mode);
        // Each case needs its own host, because a host that already has an edit form refuses a
        // second one (see the last test).
        std::unique_ptr<TlibFrmCommonEditHost> LHost(nuvCreateForm<TlibFrmCommonEditHost>(FWindow.Widget()));
        auto* LEdit = dynamic_cast<TTestEdit*>(LHost->CreateEditForm(&nuvFormClass<TTestEdit>()));
        LEdit->FRecords = &FRecords;
        LHost->FPKValue = TVariant(2);
        WhenModal([](QWidget*) {
            qobject_cast<QLineEdit*>(QApplication::focusWidget())->setText(QStringLiteral("verworfen"));
            PressKey(Qt::Key_Escape);
        });
        // Picks the open action that matches the case's mode.
        C.Mode == emBrowse ? LHost->ActionBrowse() : C.Mode == emEdit ? LHost->ActionEdit() : LHost->ActionNew();
        EXPECT_EQ(LHost->ModalResult(), mrCancel);
        EXPECT_EQ(LHost->FPKValue.IsEmpty() ? -1 : LHost->FPKValue.AsInteger(), C.ExpectedKey);
        EXPECT_EQ(FRecords.size(), 2u);
        // The typed "verworfen" is discarded, and no record is added or changed.
        EXPECT_EQ(FRecords[1].Name, "Zwei");
    }
}

TEST_F(EditHostTest, RefusedValidationKeepsTheDialogOpen)
{
    FEdit->FValid = false;
    FHost->FPKValue = TVariant(1);
    bool LStillOpen = false;
    WhenModal([&](QWidget* ADialog) {
        PressKey(Qt::Key_Return);
        // Read after Return has been handled. The dialog is still visible, so the refused
        // validation did not close it, and Escape then ends the loop.
        LStillOpen = ADialog->isVisible();
        PressKey(Qt::Key_Escape);
    });
    FHost->ActionEdit();
    EXPECT_TRUE(LStillOpen);
    EXPECT_EQ(FHost->ModalResult(), mrCancel);
    ASSERT_EQ(GShownErrors.size(), 1u);
    EXPECT_EQ(GShownErrors[0], "TTestEdit.Validate(): Es wurden Fehler festgestellt");
    EXPECT_EQ(FEdit->FLog.back(), "Rollback");
}

TEST_F(EditHostTest, ValidationErrorCarriesClassNameMessageAndProtocol)
{
    struct TValidateCase
    {
        bool CallInherited;
        const char* Expected;
    };
    // Without the inherited call the message has only the class and method prefix. In both cases
    // the protocol carries the one entry "Name fehlt".
    for (const auto& C : {TValidateCase{true, "TTestEdit.Validate(): Es wurden Fehler festgestellt"},
                          TValidateCase{false, "TTestEdit.Validate(): "}})
    {
        SCOPED_TRACE(C.Expected);
        FEdit->FValid = false;
        FEdit->FCallInherited = C.CallInherited;
        FEdit->FLog.clear();
        const auto Raised =
            nuvtest::ExpectRaises<EnuvProtocolList>([&] { FEdit->ActionSave(); }, "EnuvProtocolList", C.Expected);
        ASSERT_TRUE(Raised);
        EXPECT_EQ(Raised->RaisingObject(), FEdit);
        ASSERT_EQ(Raised->Protocol().Count(), 1);
        EXPECT_EQ(Raised->Protocol().Items(0).EntryMessage(), "Name fehlt");
        EXPECT_EQ(FEdit->FLog.back(), "Rollback");
    }
}

TEST_F(EditHostTest, LoadErrorRollsBackAndShowsNoDialog)
{
    FEdit->FFailLoad = true;
    // The load fails before the dialog is shown, so the log stops at Rollback with no DataDisplay.
    EXPECT_THROW(FHost->ActionEdit(), EnuvException);
    EXPECT_FALSE(FHost->isVisible());
    EXPECT_EQ(FEdit->FLog, (std::vector<std::string>{"Start", "DataLoad", "Rollback"}));
}

TEST(EditHostMessages, MisuseRaisesTheTexts)
{
    // No edit form class is set, and the host has no parent, so the unique_ptr owns it.
    std::unique_ptr<TlibFrmCommonEditHost> LHost(nuvCreateForm<TlibFrmCommonEditHost>(nullptr));
    const std::string LNotEntered = "die Klasse für das Bearbeitungsformular wurde nicht eingetragen";
    // Browse and New report the same ActionEdit prefix as Edit itself.
    nuvtest::ExpectRaises<EnuvException>([&] { LHost->ActionEdit(); }, "EnuvException",
                                         "EditHost.ActionEdit(): " + LNotEntered);
    nuvtest::ExpectRaises<EnuvException>([&] { LHost->ActionBrowse(); }, "EnuvException",
                                         "EditHost.ActionEdit(): " + LNotEntered);
    nuvtest::ExpectRaises<EnuvException>([&] { LHost->ActionNew(); }, "EnuvException",
                                         "EditHost.ActionEdit(): " + LNotEntered);
    nuvtest::ExpectRaises<EnuvException>([&] { LHost->actOK->Execute(); }, "EnuvException",
                                         "EditHost.ActionSave(): " + LNotEntered);
    nuvtest::ExpectRaises<EnuvException>([&] { LHost->actCancel->Execute(); }, "EnuvException",
                                         "EditHost.ActionCancel(): " + LNotEntered);
    const std::string LNoClass = "EditHost.SetFrmEditClass(): die Klasse für das Bearbeitungsformular muss eine "
                                 "Ableitung von TnuvFrmCommonEdit sein";
    // A null class and a non-edit form class are rejected with the same message, and the host
    // stays without an edit form.
    nuvtest::ExpectRaises<EnuvException>([&] { LHost->CreateEditForm(nullptr); }, "EnuvException", LNoClass);
    nuvtest::ExpectRaises<EnuvException>([&] { LHost->CreateEditForm(&nuvFormClass<TTestList>()); }, "EnuvException",
                                         LNoClass);
    EXPECT_EQ(LHost->FrmEdit(), nullptr);
    LHost->CreateEditForm(&nuvFormClass<TTestEdit>());
    // After one successful creation, a second assignment is refused.
    nuvtest::ExpectRaises<EnuvException>(
        [&] { LHost->CreateEditForm(&nuvFormClass<TTestEdit>()); }, "EnuvException",
        "EditHost.SetFrmEditClass(): es gibt bereits ein Bearbeitungsfenster, die Klasse kann nicht "
        "zugewiesen werden");
}
