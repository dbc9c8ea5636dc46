// The browsers of a real run over a mapped host folder, driven through the
// modal-run seam.
// Also covers BrowseService.cpp, the seam the dialogs reach the browsers
// through (the dialog tests install their fake there).
#include "controls/QtBrowseService.h"
#include "platform/HostWinFs.h"
#include "platform/MsgService.h"
#include "platform/Resource.h"
#include "platform/Texts.h"
#include "support/FakeMsgService.h"
#include "support/ScriptedModalRunner.h"

#include "TestEnv.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Types the host path into the dialog's name field, as a person may, and
// accepts.
void Choose(QDialog& d, const QString& hostPath)
{
    // Qt gives this name to the edit in its own file dialog. A native dialog has no such child,
    // and the assertion would then return before accepting.
    auto* edit = d.findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(edit, nullptr);
    edit->setText(hostPath);
    d.accept();
}

class QtBrowseServiceTest : public ::testing::Test {
protected:
    QtBrowseServiceTest()
    {
        // The host folder C stands for the drive, and Tools is the one folder on it; several tests
        // rely on that count.
        QDir(m_dir.path()).mkpath("C/Tools");
        QFile f(m_dir.file("C/Tools/a.exe"));
        // Opening for writing is enough to create the file; it stays empty.
        f.open(QIODevice::WriteOnly);
        HostMapping mapping;
        // Drives are indexed by letter, so C is entry 2. The second member is the host folder that
        // the drive shows.
        mapping.drives['C' - 'A'] = {DRIVE_FIXED, m_dir.file("C"), {}};
        m_fs = std::make_unique<HostWinFs>(mapping);
        // This setting is not held by the fixture, so the destructor has to turn it off again or
        // it would carry over into later tests.
        SetTextTokenMode(true);
    }
    ~QtBrowseServiceTest() override { SetTextTokenMode(false); }

    testenv::KeptTempDir m_dir;
    std::unique_ptr<HostWinFs> m_fs;
    ScriptedModalRunner m_runner;
    // Declared after the runner it points to. Members are destroyed in reverse order, so the scope
    // ends before its runner does; the message pair below follows the same rule.
    ScopedModalRunner m_useRunner{&m_runner};
    FakeMsgService m_msgs;
    ScopedMsgService m_useMsgs{&m_msgs};
};

TEST_F(QtBrowseServiceTest, FileChoiceComesBackAsAWindowsPath)
{
    QtBrowseService browse(*m_fs);
    // Queued before the browse call, because that call blocks in the modal run and the function
    // works on the dialog from within it.
    m_runner.Queue([&](QDialog& d) {
        auto& fd = static_cast<QFileDialog&>(d);
        EXPECT_EQ(QDir::cleanPath(fd.directory().path()), QDir::cleanPath(m_dir.file("C/Tools")));
        EXPECT_EQ(fd.windowTitle(), "Pick");
        // The request's "Programs|*.exe" pair has to arrive in Qt's own form, with the pattern in
        // brackets after the name.
        EXPECT_EQ(fd.nameFilters(), QStringList{"Programs (*.exe)"});
        Choose(d, m_dir.file("C/Tools/a.exe"));
    });
    BrowseFileRequest r;
    r.startFolder = "C:\\Tools";
    r.filter = "Programs|*.exe";
    r.title = "Pick";
    EXPECT_EQ(browse.BrowseForFile(nullptr, r), std::optional<QString>("C:\\Tools\\a.exe"));
    m_runner.QueueReject();
    EXPECT_EQ(browse.BrowseForFile(nullptr, r), std::nullopt);
}

TEST_F(QtBrowseServiceTest, ChoicesNoDriveHoldsOrTooLongAreACancelWithAMessage)
{
    HostMapping mapping = m_fs->Mapping();
    // Lies on drive C, so it is the 300-character name that gets it refused and not a missing
    // drive.
    const QString longName = m_dir.file("C/") + QString(300, u'n');
    struct Case {
        QString host;
        // Empty means refused. The loop then expects exactly one message, and none for a path that
        // can be mapped.
        std::optional<QString> path;
    } cases[] = {
        {m_dir.file("C/Tools/a.exe"), "C:\\Tools\\a.exe"},
        {m_dir.file("C"), "C:\\"},
        {"/elsewhere/x", std::nullopt},
        {longName, std::nullopt},
        {m_dir.file("C/Tools/back\\slash.exe"), std::nullopt}, // never C:\Tools\back\slash.exe
        {m_dir.file("C/Tools/a<b>c.exe"), std::nullopt},
    };
    for (const Case& c : cases) {
        // Assigning keeps the object in place, so the installed pointer stays valid while the
        // requests of the previous case are dropped.
        m_msgs = FakeMsgService();
        EXPECT_EQ(QtBrowseService::MapChoice(nullptr, mapping, c.host), c.path) << c.host.toStdString();
        EXPECT_EQ(m_msgs.Requests().size(), c.path ? 0u : 1u);
        if (!c.path) {
            EXPECT_EQ(m_msgs.Requests()[0].textId, IDS_BROWSE_OUTSIDE);
        }
    }
}

TEST_F(QtBrowseServiceTest, FolderAndSeveralFiles)
{
    QtBrowseService browse(*m_fs);
    // The folder browser shows the program's drives and paths, never the
    // host folders behind them, and opens where it was asked to.
    QStringList tops;
    QString opened;
    m_runner.Queue([&](QDialog& d) {
        auto* tree = d.findChild<QTreeWidget*>("folders");
        ASSERT_NE(tree, nullptr);
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            tops << tree->topLevelItem(i)->text(0);
        // A missing current item becomes an empty string, so the comparison after the run fails
        // instead of the test crashing here.
        opened = tree->currentItem() ? tree->currentItem()->text(0) : QString();
        EXPECT_EQ(d.windowTitle(), "t");
        d.accept();
    });
    // The start path names a file in lower case. The browser opens the folder that holds it and
    // returns the spelling found on disk, so c:\tools\a.exe leads to C:\Tools.
    EXPECT_EQ(browse.BrowseForFolder(nullptr, {"t", "c:\\tools\\a.exe", false}), std::optional<QString>("C:\\Tools"));
    EXPECT_EQ(tops, QStringList{"C:\\"});
    EXPECT_EQ(opened, "Tools");
    m_runner.Queue([&](QDialog& d) {
        auto* tree = d.findChild<QTreeWidget*>("folders");
        ASSERT_NE(tree, nullptr);
        tree->topLevelItem(0)->setExpanded(true);
        // Tools is the sole entry beneath C:\, and selecting it must also update the path edit,
        // which is checked next.
        ASSERT_EQ(tree->topLevelItem(0)->childCount(), 1);
        tree->setCurrentItem(tree->topLevelItem(0)->child(0));
        EXPECT_EQ(d.findChild<QLineEdit*>("path")->text(), "C:\\Tools");
        d.accept();
    });
    EXPECT_EQ(browse.BrowseForFolder(nullptr, {"", "", false}), std::optional<QString>("C:\\Tools"));
    m_runner.QueueReject();
    EXPECT_EQ(browse.BrowseForFolder(nullptr, {"", "C:\\Tools", false}), std::nullopt);
    m_runner.Queue([&](QDialog& d) {
        auto& fd = static_cast<QFileDialog&>(d);
        EXPECT_EQ(fd.fileMode(), QFileDialog::ExistingFiles);
        Choose(d, m_dir.file("C/Tools/a.exe"));
    });
    EXPECT_EQ(browse.BrowseForFilesMulti(nullptr, "C:\\Tools"),
              std::optional<QStringList>(QStringList{"C:\\Tools\\a.exe"}));
}

// What runs from memory, was deleted since it started, or has a name Windows
// cannot hold is no program on a drive.
TEST_F(QtBrowseServiceTest, RunningProgramsAreFilesOnADrive)
{
    HostMapping mapping = m_fs->Mapping();
    // Z: shows the host's root, so the memory and deleted entries below also lie under a drive.
    // They have to be dropped for what they are, not because no drive holds them.
    mapping.drives['Z' - 'A'] = {DRIVE_FIXED, "/", {}};
    for (const char* name : {"C/Tools/back\\slash.exe", "C/Tools/col:on.exe"}) {
        // The files really exist, so a missing file cannot be the reason these two are left out.
        QFile f(m_dir.file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << name;
    }
    const QStringList executables = {
        m_dir.file("C/Tools/a.exe"),
        "/memfd:sealed-x (deleted)",
        m_dir.file("C/Tools/gone.exe") + " (deleted)",
        m_dir.file("C/Tools/back\\slash.exe"),
        m_dir.file("C/Tools/col:on.exe"),
        m_dir.file("C/Tools"), // a folder
        QString(),
        m_dir.file("C/Tools/a.exe"),
    };
    // a.exe is listed twice but comes back once. It is also reachable through Z:, yet the result
    // uses C:, the drive mapped to the deeper folder.
    EXPECT_EQ(QtBrowseService::ProgramsOfExecutables(mapping, "QV64", executables), QStringList{"C:\\Tools\\a.exe"});
}

TEST_F(QtBrowseServiceTest, RunningModulesHaveWindowsPathsAndLeaveOutTheFilter)
{
    // Z: shows the host's root, so this test program is a running module.
    HostMapping mapping;
    mapping.drives['Z' - 'A'] = {DRIVE_FIXED, "/", {}};
    const QString self = QCoreApplication::applicationFilePath();
    const QString selfWin = WindowsPathOfHost(mapping, self);
    // Takes the last path component up to its first dot, so Z:\x\tests.exe would give tests.
    const QString selfBase = selfWin.section(u'\\', -1).section(u'.', 0, 0);
    EXPECT_TRUE(QtBrowseService::RunningModules(mapping, "QVANTA64|QV64").contains(selfWin));
    // The filter holds names separated by bars. The upper-case form shows that letter case is
    // ignored when they are compared.
    EXPECT_FALSE(QtBrowseService::RunningModules(mapping, "QV64|" + selfBase.toUpper()).contains(selfWin));

    HostWinFs fs(mapping);
    QtBrowseService browse(fs);
    m_runner.Queue([&](QDialog& d) {
        auto* list = d.findChild<QListWidget*>("list");
        // value(0) yields null when nothing matches, where plain indexing would run past the end;
        // the result check then fails in the ordinary way.
        list->setCurrentItem(list->findItems(selfWin, Qt::MatchExactly).value(0));
        d.accept();
    });
    EXPECT_EQ(browse.BrowseForRunningModule(nullptr, "QVANTA64|QV64"), std::optional<QString>(selfWin));
}

TEST_F(QtBrowseServiceTest, TheNetworkBrowserOffersTheMappedSharesOrATypedOne)
{
    HostMapping mapping = m_fs->Mapping();
    mapping.shares.push_back({QStringLiteral("\\\\srv\\docs"), m_dir.file("C/Tools")});
    HostWinFs fs(mapping);
    QtBrowseService browse(fs);
    BrowseFolderRequest request;
    // Replaces the folder tree with a combo box that lists the mapped shares and can be typed
    // into.
    request.networkOnly = true;
    // The ampersand and the dots suit a menu entry; the dialog is expected to strip both for its
    // window title.
    request.title = "&Add network location...";
    m_runner.Queue([](QDialog& d) {
        auto* combo = d.findChild<QComboBox*>("NetworkLocation");
        ASSERT_NE(combo, nullptr);
        // Its own title, and a label that says what to type.
        EXPECT_EQ(d.windowTitle(), "Add network location");
        auto* label = d.findChild<QLabel*>("NetworkLocationLabel");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), LoadString(IDS_NETWORK_LOCATION_LABEL));
        EXPECT_EQ(label->buddy(), combo);
        ASSERT_EQ(combo->count(), 1);
        EXPECT_EQ(combo->itemText(0), "\\\\srv\\docs");
        combo->setCurrentIndex(0);
        d.accept();
    });
    EXPECT_EQ(browse.BrowseForFolder(nullptr, request), std::optional<QString>("\\\\srv\\docs"));
    m_runner.Queue([](QDialog& d) {
        auto* combo = d.findChild<QComboBox*>("NetworkLocation");
        ASSERT_NE(combo, nullptr);
        combo->setFocus();
        // Typing replaces the selected text; without this the new path would be added to whatever
        // the edit already holds.
        combo->lineEdit()->selectAll();
        QTest::keyClicks(combo->lineEdit(), QStringLiteral(" \\\\other\\share "));
        d.accept();
    });
    // The spaces typed around the path are trimmed, and a share outside the mapping is accepted as
    // typed, without a message.
    EXPECT_EQ(browse.BrowseForFolder(nullptr, request), std::optional<QString>("\\\\other\\share"));
    m_runner.QueueReject();
    EXPECT_EQ(browse.BrowseForFolder(nullptr, request), std::nullopt);
    EXPECT_TRUE(m_msgs.Requests().empty());
}

} // namespace
