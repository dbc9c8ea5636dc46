// A dialog opened while the splash is up outlives the splash: the splash
// closes on its own timer while the dialog waits for an answer, and nothing
// it owns may go with it.
#include "app/QtMsgService.h"
#include "app/Splash.h"
#include "controls/AdvisorDlg.h"
#include "controls/ModalRunner.h"
#include "dialogs/EnableProtectionDlg.h"
#include "dialogs/MasterPasswordDlg.h"
#include "platform/RegKey.h"
#include "platform/Resource.h"
#include "support/FakeKeyState.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace {

// One way of opening a modal dialog. Since open blocks until the dialog is answered, the answer
// has to come from a timer that was started before the call.
struct OpenedDialog {
    const char* name;
    // Opens the dialog through the program's own call and returns once it
    // has been answered.
    std::function<void()> open;
};

class DialogOwnerTest : public ::testing::TestWithParam<OpenedDialog> {
protected:
    void SetUp() override
    {
        // The environment is given the address of m_keys, a member of this fixture, so TearDown
        // replaces it before the member is destroyed.
        SetSplashEnvironment({&m_keys, [] {}, 50});
    }
    void TearDown() override
    {
        StopSplash();
        // Deletions still pending are carried out here, while the environment is in place, so that
        // no splash object is left over for the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetSplashEnvironment({});
    }
    FakeKeyState m_keys;
};

TEST_P(DialogOwnerTest, SurvivesTheSplashClosingWhileItIsOpen)
{
    StartSplash(499);
    // Becomes null when the window is really deleted, which is how the poll below tells a deleted
    // splash from one that has only closed.
    QPointer<CSplashWndEx> splash = GetSplashWindow();
    ASSERT_TRUE(splash);

    bool sawDialog = false;
    bool ownedBySplash = false;
    bool aliveAfterSplash = false;
    QPointer<QWidget> dialog;
    QTimer poll;
    poll.setInterval(5);
    // Runs in the dialog's own event loop, in two stages: the first ticks look for the modal
    // dialog and note who owns it, later ones wait for the splash to go and then answer the
    // dialog.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!dialog) {
            dialog = QApplication::activeModalWidget();
            if (!dialog)
                return;
            sawDialog = true;
            // Has to be found out while both windows exist; once the splash is gone the parent
            // link can no longer be read.
            ownedBySplash = splash && splash->isAncestorOf(dialog);
            // Answered at once rather than freed twice by the splash.
            if (ownedBySplash) {
                static_cast<QDialog*>(dialog.data())->reject();
                poll.stop();
            }
            return;
        }
        if (splash) // closing on its timer, deleted later
            return;
        // Whatever was set to be deleted along with the splash goes now, so the next line sees the
        // final state of the dialog.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        aliveAfterSplash = !dialog.isNull();
        // Without an answer open would never return and the test would hang. A dialog that is
        // already gone has nothing to reject.
        if (dialog)
            static_cast<QDialog*>(dialog.data())->reject();
        poll.stop();
    });
    poll.start();
    // Blocks here while the poll does its work; the results are read only after it returns.
    GetParam().open();

    // Shows that the poll met a dialog at all, since ownedBySplash is also false when none
    // appeared.
    EXPECT_TRUE(sawDialog);
    EXPECT_FALSE(ownedBySplash);
    EXPECT_TRUE(aliveAfterSplash);
    EXPECT_FALSE(IsSplashShown());
}

// The name of each entry becomes the end of the test's name, so it must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    EveryModalService, DialogOwnerTest,
    ::testing::Values(OpenedDialog{"MessageBox",
                                   [] {
                                       QtMsgService msg;
                                       MsgRequest request;
                                       request.text = QStringLiteral("text");
                                       request.style = MB_YESNO;
                                       msg.Show(request);
                                   }},
                      OpenedDialog{"NewMasterPassword",
                                   [] { QtPasswordPrompt().AskNewPassword(nullptr, NewPasswordKind::First); }},
                      OpenedDialog{"MasterPassword", [] { QtPasswordPrompt().AskPassword(nullptr, false); }},
                      OpenedDialog{"EnableProtection", [] { EnableProtectionDlg::Ask(true); }},
                      OpenedDialog{"Advisor",
                                   [] {
                                       QtAdvisor advisor(QStringLiteral("HKCU\\Software\\QvTest\\DialogOwner"));
                                       advisor.Show(IDL_PASSWORDS_LABEL, 5, 0);
                                   }}),
    [](const ::testing::TestParamInfo<OpenedDialog>& info) { return std::string(info.param.name); });

} // namespace
