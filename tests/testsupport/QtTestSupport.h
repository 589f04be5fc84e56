#pragma once

// What the tests of the Qt programs share: the messages the replaced message boxes would have shown, a
// window to embed forms in, and helpers that drive real widgets and modal dialogs as a user does. The test
// main (QtTestMain.cpp) creates the application object and replaces the boxes.

#include "forms/nuvFCommon.h"
#include "forms/nuvFSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace nuv;

/// Every message the error and information boxes would have shown.
inline std::vector<std::string> GShownErrors;
inline std::vector<std::string> GShownInformations;

/// A top-level window to embed forms in; shown and active.
class TTestWindow
{
  public:
    explicit TTestWindow(int AWidth = 800, int AHeight = 600) : FWindow(std::make_unique<QWidget>())
    {
        FWindow->resize(AWidth, AHeight);
        new QHBoxLayout(FWindow.get());
    }
    QWidget* Widget() const { return FWindow.get(); }
    template <class T> T* Embed()
    {
        T* LForm = nuvCreateForm<T>(FWindow.get());
        LForm->DisplayInContainer(FWindow.get());
        return LForm;
    }
    void Show()
    {
        FWindow->show();
        FWindow->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(FWindow.get()));
    }
    /// Destroys the window and with it every form embedded in it.
    void Close() { FWindow.reset(); }

  private:
    std::unique_ptr<QWidget> FWindow;
};

/// Gives AWidget the focus and lets the focus-change signals run.
inline void FocusOn(QWidget* AWidget)
{
    AWidget->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
}

/// Presses a key on the widget that holds the focus, as a user does.
inline void PressKey(int AKey, Qt::KeyboardModifiers AModifiers = Qt::NoModifier)
{
    QWidget* LTarget = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    QTest::keyClick(LTarget, static_cast<Qt::Key>(AKey), AModifiers);
}

namespace nuvtest
{
/// How long WhenModal waits for the dialog to appear, and how long a dialog may stay open after its action.
inline constexpr int ModalAppearMs = 10000;
inline constexpr int ModalCloseMs = 3000;

inline void WhenModalPoll(std::function<void(QWidget*)> AAction, const ::testing::TestInfo* ATest,
                          std::shared_ptr<QElapsedTimer> AWaited)
{
    QTimer::singleShot(10, [AAction = std::move(AAction), ATest, AWaited] {
        // A dialog of a later test is none of this one's business.
        if (::testing::UnitTest::GetInstance()->current_test_info() != ATest)
            return;
        QWidget* LModal = QApplication::activeModalWidget();
        if (!LModal || !LModal->isVisible())
        {
            if (AWaited->elapsed() < ModalAppearMs)
                WhenModalPoll(AAction, ATest, AWaited);
            else
                ADD_FAILURE() << "WhenModal: no modal dialog appeared within " << ModalAppearMs << " ms";
            return;
        }
        if (!QTest::qWaitForWindowActive(LModal))
        {
            ADD_FAILURE() << "WhenModal: the modal dialog did not become active";
            LModal->close();
            return;
        }
        // The dialog gives the focus to its first control when it becomes active; wait for it under load.
        (void)QTest::qWaitFor([LModal] { return LModal->isAncestorOf(QApplication::focusWidget()); }, 2000);
        AAction(LModal);
        // A test that fails to close the dialog must not hang the run.
        QTimer::singleShot(ModalCloseMs, [LGuard = QPointer<QWidget>(LModal)] {
            if (LGuard && LGuard->isVisible())
                LGuard->close();
        });
    });
}
} // namespace nuvtest

/// Runs AAction on the next modal dialog once it is shown, active and has the focus (from a timer, while
/// the dialog's loop runs). AAction closes the dialog as a user does; one left open is closed after a few
/// seconds, and a dialog that never appears fails the test.
inline void WhenModal(std::function<void(QWidget*)> AAction)
{
    auto LWaited = std::make_shared<QElapsedTimer>();
    LWaited->start();
    nuvtest::WhenModalPoll(std::move(AAction), ::testing::UnitTest::GetInstance()->current_test_info(), LWaited);
}
