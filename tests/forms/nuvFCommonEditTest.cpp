#include "FormsTestSupport.h"

#include <QPushButton>

#include <gtest/gtest.h>

class EditHostTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        GShownErrors.clear();
        FWindow.Show();
        FHost.reset(nuvCreateForm<TlibFrmCommonEditHost>(FWindow.Widget()));
        FEdit = dynamic_cast<TTestEdit*>(FHost->CreateEditForm(&nuvFormClass<TTestEdit>()));
        FEdit->FRecords = &FRecords;
    }

    std::vector<TTestRecord> FRecords{{1, "Eins", {}}, {2, "Zwei", {}}};
    TTestWindow FWindow;
    std::unique_ptr<TlibFrmCommonEditHost> FHost;
    TTestEdit* FEdit = nullptr;
};

TEST_F(EditHostTest, HostTakesSizeCaptionAndButtons)
{
    EXPECT_EQ(FHost->windowTitle(), QStringLiteral("Testsatz"));
    EXPECT_EQ(FHost->width(), 300);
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
        std::unique_ptr<TlibFrmCommonEditHost> LHost(nuvCreateForm<TlibFrmCommonEditHost>(FWindow.Widget()));
        auto* LEdit = dynamic_cast<TTestEdit*>(LHost->CreateEditForm(&nuvFormClass<TTestEdit>()));
        LEdit->FRecords = &FRecords;
        LHost->FPKValue = TVariant(2);
        WhenModal([](QWidget*) {
            qobject_cast<QLineEdit*>(QApplication::focusWidget())->setText(QStringLiteral("verworfen"));
            PressKey(Qt::Key_Escape);
        });
        C.Mode == emBrowse ? LHost->ActionBrowse() : C.Mode == emEdit ? LHost->ActionEdit() : LHost->ActionNew();
        EXPECT_EQ(LHost->ModalResult(), mrCancel);
        EXPECT_EQ(LHost->FPKValue.IsEmpty() ? -1 : LHost->FPKValue.AsInteger(), C.ExpectedKey);
        EXPECT_EQ(FRecords.size(), 2u);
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
    for (const auto& C : {TValidateCase{true, "TTestEdit.Validate(): Es wurden Fehler festgestellt"},
                          TValidateCase{false, "TTestEdit.Validate(): "}})
    {
        SCOPED_TRACE(C.Expected);
        FEdit->FValid = false;
        FEdit->FCallInherited = C.CallInherited;
        FEdit->FLog.clear();
        try
        {
            FEdit->ActionSave();
            FAIL() << "no exception";
        }
        catch (const EnuvProtocolList& E)
        {
            EXPECT_STREQ(E.what(), C.Expected);
            EXPECT_EQ(E.RaisingObject(), FEdit);
            ASSERT_EQ(E.Protocol().Count(), 1);
            EXPECT_EQ(E.Protocol().Items(0).EntryMessage(), "Name fehlt");
        }
        EXPECT_EQ(FEdit->FLog.back(), "Rollback");
    }
}

TEST_F(EditHostTest, LoadErrorRollsBackAndShowsNoDialog)
{
    FEdit->FFailLoad = true;
    EXPECT_THROW(FHost->ActionEdit(), EnuvException);
    EXPECT_FALSE(FHost->isVisible());
    EXPECT_EQ(FEdit->FLog, (std::vector<std::string>{"Start", "DataLoad", "Rollback"}));
}

TEST(EditHostMessages, MisuseRaisesTheTexts)
{
    auto Message = [](const std::function<void()>& AProc) -> std::string {
        try
        {
            AProc();
        }
        catch (const EnuvException& E)
        {
            return E.what();
        }
        return "keine Ausnahme";
    };
    std::unique_ptr<TlibFrmCommonEditHost> LHost(nuvCreateForm<TlibFrmCommonEditHost>(nullptr));
    const std::string LNotEntered = "die Klasse für das Bearbeitungsformular wurde nicht eingetragen";
    EXPECT_EQ(Message([&] { LHost->ActionEdit(); }), "EditHost.ActionEdit(): " + LNotEntered);
    EXPECT_EQ(Message([&] { LHost->ActionBrowse(); }), "EditHost.ActionEdit(): " + LNotEntered);
    EXPECT_EQ(Message([&] { LHost->ActionNew(); }), "EditHost.ActionEdit(): " + LNotEntered);
    EXPECT_EQ(Message([&] { LHost->actOK->Execute(); }), "EditHost.ActionSave(): " + LNotEntered);
    EXPECT_EQ(Message([&] { LHost->actCancel->Execute(); }), "EditHost.ActionCancel(): " + LNotEntered);
    const std::string LNoClass = "EditHost.SetFrmEditClass(): die Klasse für das Bearbeitungsformular muss eine "
                                 "Ableitung von TnuvFrmCommonEdit sein";
    EXPECT_EQ(Message([&] { LHost->CreateEditForm(nullptr); }), LNoClass);
    EXPECT_EQ(Message([&] { LHost->CreateEditForm(&nuvFormClass<TTestList>()); }), LNoClass);
    EXPECT_EQ(LHost->FrmEdit(), nullptr);
    LHost->CreateEditForm(&nuvFormClass<TTestEdit>());
    EXPECT_EQ(Message([&] { LHost->CreateEditForm(&nuvFormClass<TTestEdit>()); }),
              "EditHost.SetFrmEditClass(): es gibt bereits ein Bearbeitungsfenster, die Klasse kann nicht "
              "zugewiesen werden");
}
