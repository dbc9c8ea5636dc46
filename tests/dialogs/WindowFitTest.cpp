// Every window of the program as a person first sees it: a title of its own
// (or the program's name) without access-key marks, and a sensible width
// however long the names and paths it shows.
#include "controls/AdvisorDlg.h"
#include "controls/FilterTextEditor.h"
#include "controls/FolderBrowserDlg.h"
#include "controls/ModalRunner.h"
#include "controls/QtBrowseService.h"
#include "dialogs/DlgAbout.h"
#include "dialogs/DlgCopyUser.h"
#include "dialogs/DlgFilterProp.h"
#include "dialogs/DlgFindFolder.h"
#include "dialogs/DlgSaveCFG.h"
#include "dialogs/DlgSettings.h"
#include "dialogs/DlgSpecFolder.h"
#include "dialogs/DlgStealth.h"
#include "dialogs/DlgTrusted.h"
#include "dialogs/DlgUserMgr.h"
#include "dialogs/EnableProtectionDlg.h"
#include "dialogs/MasterPasswordDlg.h"
#include "platform/HostWinFs.h"
#include "platform/MemWinFs.h"
#include "platform/MsgService.h"
#include "platform/Texts.h"
#include "support/FakeMsgService.h"

#include "TestEnv.h"
#include "platform/Resource.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Shows each dialog run, notes what a person sees first, and cancels it.
class LookingRunner : public ModalRunner {
public:
    // One record per dialog run. The two lists stay empty unless Run finds a stray button or a
    // drop-down list, so an empty buttonsOutside means that the buttons fitted.
    struct Look {
        QString name;
        QString title;
        int width = 0;
        QStringList buttonsOutside; // buttons not wholly inside the window
        QStringList toolTips;       // of the drop-down lists
    };
    // Takes the place of a blocking modal loop: the dialog is shown, measured and hidden again
    // without waiting for input. Returning Rejected makes the calling code see a cancelled dialog,
    // so it goes on at once.
    int Run(QDialog& d) override
    {
        d.show();
        // Pending show and layout events have to run first, or the width and the button positions
        // read below could be those from before the layout.
        QApplication::processEvents();
        // The class name stands in when a dialog has no object name. LookAt later overwrites this
        // with the label of the window. The width is that of the frame, not of the client area.
        Look look{d.objectName().isEmpty() ? QString::fromLatin1(d.metaObject()->className()) : d.objectName(),
                  d.windowTitle(),
                  d.frameGeometry().width(),
                  {},
                  {}};
        for (QAbstractButton* b : d.findChildren<QAbstractButton*>()) {
            // Buttons may sit in nested widgets, so their corner is mapped into dialog coordinates
            // first. In a dialog 400 wide, a button at x 350 that is 80 wide would end at 430 and
            // be noted. Hidden buttons don't count.
            if (b->isVisible() && !d.rect().contains(QRect(b->mapTo(&d, QPoint(0, 0)), b->size())))
                look.buttonsOutside << b->objectName();
        }
        for (QComboBox* c : d.findChildren<QComboBox*>())
            look.toolTips << c->toolTip();
        looks.push_back(look);
        d.hide();
        return QDialog::Rejected;
    }
    std::vector<Look> looks;
};

class WindowFitTest : public ::testing::Test {
protected:
    WindowFitTest()
    {
        m_fs.CreateStandardLayout();
        // The folder has to be on disk for the mapping below, where it serves twice: as C:\Tools
        // and as the target of the network share.
        QDir(m_dir.path()).mkpath("C/Tools");
        HostMapping mapping;
        // Drives are indexed by letter from A, so C is entry 2.
        mapping.drives['C' - 'A'] = {DRIVE_FIXED, m_dir.file("C"), {}};
        // The server name alone is 60 characters, which gives a share path of 68 (2 + 60 + 6). The
        // network location window thus has a long name to show in both tests.
        mapping.shares.push_back(
            {QStringLiteral("\\\\") + QString(60, u's') + QStringLiteral("\\share"), m_dir.file("C/Tools")});
        m_host = std::make_unique<HostWinFs>(mapping);
    }

    using Open = std::function<void()>;
    struct Window {
        const char* what;
        Open open;
    };
    // Opens each window once through the runner and hands back what it saw.
    std::vector<LookingRunner::Look> LookAt(const std::vector<Window>& windows)
    {
        LookingRunner runner;
        // Declared after the runner, so it is destroyed first and the installed pointer doesn't
        // outlive its target.
        ScopedModalRunner use(&runner);
        for (const Window& w : windows) {
            const size_t before = runner.looks.size();
            w.open();
            // Exactly one dialog per entry: an opener that bypasses the runner, or runs a second
            // dialog, fails here under its label. The test after it keeps back() off an empty
            // vector and keeps an earlier window from being renamed.
            EXPECT_EQ(runner.looks.size(), before + 1) << w.what;
            if (runner.looks.size() > before)
                runner.looks.back().name = QString::fromUtf8(w.what);
        }
        return runner.looks;
    }

    MemWinFs m_fs;
    testenv::KeptTempDir m_dir;
    std::unique_ptr<HostWinFs> m_host;
    FakeMsgService m_msgs;
    // Must follow m_msgs, which it points to: members are built in this order and destroyed in
    // reverse.
    ScopedMsgService m_useMsgs{&m_msgs};
};

TEST_F(WindowFitTest, EveryWindowHasItsTitleWithoutAccessKeys)
{
    // DlgSaveCFG receives the address of this string, and the lambdas capture by reference. Both
    // hold because LookAt runs the openers before the test body ends.
    QString path = QStringLiteral("C:\\Qvanta.CFG");
    FilterEditorPlacement placement;
    QtBrowseService browse(*m_host);
    const std::vector<Window> windows = {
        {"about", [] { DlgAbout(DlgAbout::About).DoModal(); }},
        {"copy user",
         [] {
             DlgCopyUser d;
             d.m_users = {GetLangString(IDL_DEFAULT_USER)};
             d.DoModal();
         }},
        {"filter", [&] { DlgFilterProp(m_fs, placement).DoModal(); }},
        {"missing item", [&] { DlgFindFolder(m_fs).DoModal(); }},
        {"settings file", [&] { DlgSaveCFG(&path).DoModal(); }},
        {"settings", [] { DlgSettings().DoModal(); }},
        {"special folders", [&] { DlgSpecFolder(m_fs, 0).DoModal(); }},
        {"stealth", [] { DlgStealth({}, true).DoModal(); }},
        {"trusted programs", [&] { DlgTrusted(m_fs).DoModal(); }},
        {"users", [&] { DlgUserMgr(DlgUserMgr::UsersMode, {}, {}).DoModal(); }},
        {"trusted users", [&] { DlgUserMgr(DlgUserMgr::TrustedUsersMode, {}, {}).DoModal(); }},
        {"protection",
         [] {
             EnableProtectionDlg d(true);
             RunModal(d);
         }},
        {"master password",
         [] {
             MasterPasswordDlg d(MasterPasswordDlg::SetNew, false);
             RunModal(d);
         }},
        {"advisor question",
         [] {
             AdvisorDialog d("Go on?", true, true);
             RunModal(d);
         }},
        {"filter text",
         [] {
             FilterTextEditor d(nullptr, GetLangString(IDL_FILTER_FILES), {}, 8);
             RunModal(d);
         }},
        {"folder browser",
         [&] {
             browse.BrowseForFolder(nullptr, {GetLangString(IDL_BROWSE_FOLDER), {}, false});
         }},
        {"folder browser untitled", [&] { browse.BrowseForFolder(nullptr, {}); }},
        {"network location",
         [&] {
             browse.BrowseForFolder(nullptr, {GetLangString(IDL_MENU_ADD_NETWORK_LOCATION), {}, true});
         }},
        {"running programs", [&] { browse.BrowseForRunningModule(nullptr, "QV64"); }},
        {"file browser",
         [&] {
             browse.BrowseForFile(nullptr,
                                  {false, {}, {}, "Programs|*.exe", {}, GetLangString(IDL_TRUSTED_BROWSE_TITLE)});
         }},
    };
    for (const LookingRunner::Look& look : LookAt(windows)) {
        SCOPED_TRACE(look.name.toStdString());
        EXPECT_FALSE(look.title.trimmed().isEmpty());
        // The whole title is compared, in any letter case, so a longer title that contains the
        // word still passes.
        EXPECT_NE(look.title.compare(QStringLiteral("qvanta"), Qt::CaseInsensitive), 0);
        // Any ampersand fails, even a doubled one. This and the next check catch a menu or button
        // text that was used as a title unchanged.
        EXPECT_FALSE(look.title.contains(u'&')) << look.title.toStdString();
        EXPECT_FALSE(look.title.endsWith(QLatin1String("..."))) << look.title.toStdString();
    }
}

TEST_F(WindowFitTest, LongNamesAreElidedNotMadeRoomFor)
{
    const QString longUser = QString(64, u'W');
    // 3 + 120 + 1 + 130 + 4 makes 258 characters, with each part short enough to be a legal file
    // name.
    const QString longPath = QStringLiteral("C:\\") + QString(120, u'd') + u'\\' + QString(130, u'f') + ".exe";
    // Only the folder part of the long path is created on disk. The folder browser below starts in
    // it, through the mapping of C: to this directory.
    QDir(m_dir.path()).mkpath("C/" + QString(120, u'd'));
    QtBrowseService browse(*m_host);
    DlgCopyUser copy;
    const std::vector<Window> windows = {
        {"copy user",
         [&] {
             // The long name is at position 1, between the default entry and a short name, and the
             // source is set to 1 so that the long one is in play.
             copy.m_users = {GetLangString(IDL_DEFAULT_USER), longUser, "bob"};
             copy.m_source = 1;
             copy.m_target = 2;
             copy.DoModal();
         }},
        {"users",
         [&] {
             // The long name comes in twice, as a plain user name and behind a domain prefix,
             // which makes it four characters longer still.
             DlgUserMgr(DlgUserMgr::UsersMode, {{longUser, 1}}, {QStringLiteral("DOM\\") + longUser}).DoModal();
         }},
        {"trusted programs",
         [&] {
             DlgTrusted d(m_fs);
             d.m_programs = {longPath};
             d.DoModal();
         }},
        {"missing item",
         [&] {
             DlgFindFolder d(m_fs);
             d.m_path = longPath;
             d.DoModal();
         }},
        {"folder browser",
         [&] {
             browse.BrowseForFolder(nullptr, {{}, "C:\\" + QString(120, u'd'), false});
         }},
        {"network location",
         [&] {
             browse.BrowseForFolder(nullptr, {GetLangString(IDL_MENU_ADD_NETWORK_LOCATION), {}, true});
         }},
    };
    const std::vector<LookingRunner::Look> looks = LookAt(windows);
    for (const LookingRunner::Look& look : looks) {
        SCOPED_TRACE(look.name.toStdString());
        // One fixed limit for all the windows, whatever they list: a window that grew with its
        // texts would pass 720 pixels.
        EXPECT_LE(look.width, 720);
        // Width alone could be kept by pushing buttons over the edge, so that is checked too.
        EXPECT_TRUE(look.buttonsOutside.isEmpty()) << look.buttonsOutside.join(u' ').toStdString();
    }
    // The whole name is in the tool tip of the list that shows it elided.
    ASSERT_FALSE(looks.empty());
    // LookAt keeps the order of the list, so entry 0 is the copy user window. A tool tip has to
    // equal the long name; a shortened or extended text doesn't match.
    EXPECT_TRUE(looks[0].toolTips.contains(longUser)) << looks[0].toolTips.join(u'|').toStdString();
}

} // namespace
