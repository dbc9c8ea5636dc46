// Pictures of the user bar and the dialogs of the users and trusted lists,
// saved only when QV_SCREENSHOT_DIR names a folder (scripts/screenshot-users).
#include "ProgramFixture.h"

#include "app/MainBars.h"
#include "controls/QtBrowseService.h"
#include "dialogs/DlgCopyUser.h"
#include "dialogs/DlgFilterProp.h"
#include "dialogs/DlgFindFolder.h"
#include "dialogs/DlgSettings.h"
#include "dialogs/DlgTrusted.h"
#include "dialogs/DlgUserMgr.h"
#include "platform/HostWinFs.h"
#include "platform/Resource.h"
#include "support/DlgItem.h"
#include "support/ScriptedModalRunner.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabBar>
#include <QTest>

#include <cstdio>
#include <functional>

namespace {

// Saves the widget's picture as dir/name.png and prints its title and size.
void SaveShot(const QString& dir, QWidget& w, const char* name)
{
    // The .png suffix makes QPixmap write PNG. A failed save is a nonfatal failure, so the
    // remaining pictures are still taken.
    EXPECT_TRUE(w.grab().save(QDir(dir).filePath(QString::fromLatin1(name) + ".png"))) << name;
    std::printf("%s: \"%s\" %dx%d\n", name, qPrintable(w.windowTitle()), w.width(), w.height());
}

// A macro and not a function, because GTEST_SKIP returns from the function it stands in and so has
// to expand in the test body itself. It also leaves dir and save behind as locals of the test;
// save holds dir by reference, so neither may be used beyond that scope.
#define SCREENSHOT_DIR_OR_SKIP(dir)                                                                                    \
    const QString dir = qEnvironmentVariable("QV_SCREENSHOT_DIR");                                                     \
    if (dir.isEmpty())                                                                                                 \
        GTEST_SKIP() << "QV_SCREENSHOT_DIR not set";                                                                   \
    QDir().mkpath(dir);                                                                                                \
    auto save = [&](QWidget& w, const char* name) { SaveShot(dir, w, name); }

TEST(Screenshots, UsersAndTrustedLists)
{
    SCREENSHOT_DIR_OR_SKIP(dir);

    // With false the simulated driver starts neither loaded nor enabled, so the pictures show the
    // program with protection off.
    FirstRun run(false);
    ASSERT_TRUE(run.Start());
    AdminSettings& s = run.Settings();
    s.m_users.AppendUser(1, "OFFICE\\clerk");
    s.m_users.AppendUser(2, "backup");
    // The trusted name differs from user 2 only in case.
    s.m_trusted.m_users.append("BACKUP");
    run.Frame()->resize(900, 560);
    run.Frame()->show();
    // The users went straight into the settings after start-up, so the combo is refilled before
    // user 2 is selected in it.
    run.Frame()->FillUserCombo();
    run.Frame()->SelectUser(2);
    // Lets pending layout and paint work finish, so that the grabbed picture shows the final
    // state.
    QCoreApplication::processEvents();
    save(*run.Frame(), "users-main-window");
    save(*run.Frame()->UserBar(), "users-user-bar");

    ScriptedModalRunner runner;
    ScopedModalRunner useRunner(&runner);
    // Queues the picture for a dialog that is opened afterwards. Each call therefore stands before
    // the dialog it belongs to, and the two orders must match. The name is copied because shoot
    // has returned by the time the step runs; save is reached by reference and lives as long as
    // the test.
    auto shoot = [&](const char* name) {
        runner.Queue([&, name](QDialog& d) {
            QCoreApplication::processEvents();
            save(d, name);
        });
    };
    const WinFs& fs = run.fs;
    shoot("users-user-manager");
    DlgUserMgr::Do(nullptr, DlgUserMgr::UsersMode, {{"OFFICE\\clerk", 1}, {"backup", 2}}, fs);

    DlgTrusted trusted(fs);
    trusted.m_programs = {"C:\\Program Files\\Backup\\backup.exe", "C:\\Tools\\sync.exe",
                          "C:\\Windows\\System32\\svchost.exe"};
    trusted.m_listMode = 0;
    shoot("users-trusted-programs");
    trusted.DoModal();

    DlgCopyUser copy;
    copy.m_users = {GetLangString(IDL_DEFAULT_USER), "OFFICE\\clerk", "backup"};
    // The default user stands at position 0 in m_users, so positions 1 and 2 are OFFICE\clerk and
    // backup.
    copy.m_source = 1;
    copy.m_target = 2;
    shoot("users-copy-user");
    copy.DoModal();

    FilterEditorPlacement placement;
    DlgFilterProp filter(fs, placement);
    filter.m_strName = "Office documents";
    filter.m_strApplyToFiles = "*.docx;*.xlsx;*.pptx";
    filter.m_strExcludeFolders = "\"C:\\Users\\Public\\Documents\"";
    filter.m_strApplyToPrograms = "winword.exe";
    filter.m_strComment = "Keeps office documents where they belong.";
    shoot("users-filter-properties");
    filter.DoModal();

    DlgFindFolder find(fs);
    find.m_path = "C:\\Projects\\Old reports";
    shoot("users-missing-item");
    find.DoModal();
    // The queued step only takes a picture and gives no answer, so this dialog is ended
    // explicitly, with Cancel.
    find.EndDialog(IDCANCEL);
}

// The dialogs this program fits to the screen and titles itself, with a
// 64-character user name and long paths (scripts/screenshot-dialogs).
TEST(Screenshots, DialogsWithLongNames)
{
    SCREENSHOT_DIR_OR_SKIP(dir);
    FirstRun run(false);
    ASSERT_TRUE(run.Start());
    // The name has hyphens but no space, so a label cannot break it at a space.
    const QString longUser = QString::fromLatin1("Administrator-of-the-accounting-department-at-the-head-office-01");
    ScriptedModalRunner runner;
    ScopedModalRunner useRunner(&runner);
    // Like shoot in the test above, with an optional action before the picture. An empty
    // std::function tests as false, so a call without one goes straight to the picture. Both name
    // and then are copied into the step, since it runs after this call has ended.
    auto shoot = [&](const char* name, std::function<void(QDialog&)> then = {}) {
        runner.Queue([&, name, then](QDialog& d) {
            QCoreApplication::processEvents();
            if (then)
                then(d);
            // A second round, because the action may have changed the dialog after the first one
            // settled it.
            QCoreApplication::processEvents();
            save(d, name);
        });
    };

    DlgCopyUser copy;
    copy.m_users = {GetLangString(IDL_DEFAULT_USER), longUser, "backup"};
    copy.m_source = 1;
    copy.m_target = 2;
    shoot("dialogs-copy-user");
    copy.DoModal();

    shoot("dialogs-user-manager", [&](QDialog& d) {
        // The text typed into the combo's edit line matches neither of the users passed to the
        // dialog.
        auto* edit = DlgItem<QComboBox>(d, IDC_USERS_NAME)->lineEdit();
        edit->setText("new-user");
    });
    DlgUserMgr::Do(nullptr, DlgUserMgr::UsersMode, {{longUser, 1}, {"backup", 2}}, run.fs);

    DlgSettings settings;
    // The action works on settings itself and not on the QDialog it is given, so settings has to
    // outlive the step. The key is sent before the picture, which shows the page that
    // Ctrl+PageDown leaves in front.
    shoot("dialogs-settings",
          [&](QDialog&) { QTest::keyClick(settings.GetSheet().tabBar(), Qt::Key_PageDown, Qt::ControlModifier); });
    settings.DoModal();

    testenv::KeptTempDir host;
    QDir(host.path()).mkpath("C/Program Files/Backup Tools");
    QDir(host.path()).mkpath("C/Users/Public/Documents");
    HostMapping mapping;
    // Drives are indexed by letter from A, so C is entry 2. The share below maps to C/Users, which
    // makes \\fileserver\accounting\Public the same host folder as C:\Users\Public.
    mapping.drives['C' - 'A'] = {DRIVE_FIXED, host.file("C"), {}};
    mapping.shares.push_back({"\\\\fileserver\\accounting", host.file("C/Users")});
    HostWinFs hostFs(mapping);
    QtBrowseService browse(hostFs);
    shoot("dialogs-folder-browser");
    // The starting folder is one of those created above. The network call after it starts without
    // a path.
    browse.BrowseForFolder(nullptr, {GetLangString(IDL_BROWSE_FOLDER), "C:\\Program Files\\Backup Tools", false});
    shoot("dialogs-network-location");
    browse.BrowseForFolder(nullptr, {GetLangString(IDL_MENU_ADD_NETWORK_LOCATION), {}, true});

    DlgFindFolder find(run.fs);
    find.m_path = "C:\\Projects\\Old reports";
    shoot("dialogs-missing-item");
    find.DoModal();
    find.EndDialog(IDCANCEL);
}

} // namespace
