// The text prompt and the settings-file dialog, driven through their
// widgets by the modal-run seam.
// Also covers DlgStrPrompt.cpp and DlgSaveCFG.cpp.
#include "dialogs/DlgSaveCFG.h"
#include "dialogs/DlgStrPrompt.h"
#include "support/DlgItem.h"
#include "support/FakeBrowseService.h"
#include "support/FakeHelpService.h"
#include "support/ScriptedModalRunner.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

QPushButton* Button(QDialog& d, int id)
{
    return DlgItem<QPushButton>(d, id);
}

QLineEdit* Edit(QDialog& d, int id)
{
    return DlgItem<QLineEdit>(d, id);
}

// Each fake is declared before the scope that installs it. Members are destroyed in reverse order,
// so a scope lets go of its fake while the fake still exists.
class PromptDialogs : public ::testing::Test {
protected:
    ScriptedModalRunner m_runner;
    ScopedModalRunner m_useRunner{&m_runner};
    FakeHelpService m_help;
    ScopedHelpService m_useHelp{&m_help};
    FakeBrowseService m_browse;
    ScopedBrowseService m_useBrowse{&m_browse};
};

TEST_F(PromptDialogs, PromptGivesTheTypedTextOnOkAndNothingOnCancel)
{
    DlgStrPrompt dlg(DlgStrPrompt::kTemplateId, QStringLiteral("Rename"), QStringLiteral("New &name:"),
                     DlgStrPrompt::kPromptId, DlgStrPrompt::kEditId);
    dlg.m_value = QStringLiteral("old");
    // The script is queued before DoModal because it runs inside that call. A failed ASSERT leaves
    // only the script, so the checks after DoModal still run.
    m_runner.Queue([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Rename");
        EXPECT_EQ(DlgItem<QLabel>(d, DlgStrPrompt::kPromptId)->text(), "New &name:");
        QLineEdit* edit = Edit(d, DlgStrPrompt::kEditId);
        ASSERT_TRUE(edit);
        EXPECT_EQ(edit->text(), "old");
        // Selecting everything makes the first key replace "old"; without it the typed text would
        // join the old value.
        edit->selectAll();
        QTest::keyClicks(edit, "typed text");
        QTest::keyClick(&d, Qt::Key_F1);
        EXPECT_TRUE(d.isVisible()); // help keeps it open
        QTest::mouseClick(Button(d, IDOK), Qt::LeftButton);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_value, "typed text");
    EXPECT_EQ(m_help.DialogIds(), std::vector<int>{512});
    EXPECT_EQ(dlg.objectName(), "Dlg512");

    // The caller's ids; Cancel leaves the value.
    DlgStrPrompt other(512, QStringLiteral("T"), QStringLiteral("P"), 4001, 4002);
    m_runner.Queue([](QDialog& d) {
        QTest::keyClicks(Edit(d, 4002), "ignored");
        QTest::mouseClick(Button(d, IDCANCEL), Qt::LeftButton);
    });
    EXPECT_EQ(other.DoModal(), IDCANCEL);
    // Nothing was put into m_value before this run, so an empty value shows that "ignored" stayed
    // in the edit.
    EXPECT_TRUE(other.m_value.isEmpty());
    EXPECT_EQ(m_runner.Runs().size(), 2u);
}

TEST_F(PromptDialogs, SettingsFileRetryTakesTheBrowsedPath)
{
    const QString old = QStringLiteral("C:\\ProgramData\\Arkenvalle\\Quorvanta\\Qvanta.CFG");
    const QString chosen = QStringLiteral("D:\\Backup\\Qvanta.CFG");
    QString path = old;
    // The answers are used in order, one for each click on the browse button: the first is a
    // cancelled choice, the second a path.
    m_browse.files = {std::nullopt, chosen};
    m_runner.Queue([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Quorvanta");
        EXPECT_EQ(d.objectName(), "Dlg509");
        QLineEdit* edit = Edit(d, DlgSaveCFG::kPathEditId);
        ASSERT_TRUE(edit);
        EXPECT_EQ(edit->text(), old);
        QPushButton* browse = Button(d, DlgSaveCFG::kBrowseId);
        ASSERT_TRUE(browse);
        EXPECT_EQ(browse->text(), "&...");
        QTest::mouseClick(browse, Qt::LeftButton); // cancelled: nothing changes
        EXPECT_EQ(edit->text(), old);
        QTest::mouseClick(browse, Qt::LeftButton);
        EXPECT_EQ(edit->text(), chosen);
        // Help shows the dialog's help and keeps it open.
        QTest::mouseClick(Button(d, IDHELP), Qt::LeftButton);
        EXPECT_TRUE(d.isVisible());
        QTest::mouseClick(Button(d, 1), Qt::LeftButton);
    });
    // The result is the id of the button that closed the dialog: 1 for Retry, which writes the
    // edit's text back to path, and 2 for Ignore, which leaves path alone.
    EXPECT_EQ(PromptConfigFileLocation(path), 1);
    EXPECT_EQ(path, chosen);
    EXPECT_EQ(m_help.DialogIds(), std::vector<int>{509});
    ASSERT_EQ(m_browse.fileRequests.size(), 2u);
    // The first request was made while the edit still showed the old path, so that is the path it
    // has to carry.
    const BrowseFileRequest& r = m_browse.fileRequests[0];
    EXPECT_TRUE(r.save);
    EXPECT_EQ(r.path, old);
    EXPECT_TRUE(r.startFolder.isEmpty());
    EXPECT_EQ(r.filter, "Configuration files (*.CFG)|*.CFG");
    EXPECT_EQ(r.defaultExt, "CFG");
    EXPECT_EQ(r.title, "Save settings to file");
}

TEST_F(PromptDialogs, SettingsFileIgnoreKeepsThePathAndTypingStopsAt259)
{
    const QString old = QStringLiteral("C:\\Qvanta.CFG");
    QString path = old;
    m_browse.files = {QStringLiteral("D:\\x.CFG")};
    m_runner.Queue([](QDialog& d) {
        QTest::mouseClick(Button(d, DlgSaveCFG::kBrowseId), Qt::LeftButton);
        // The path is changed both by browsing and by typing, so Ignore has two edits to throw
        // away.
        QTest::keyClicks(Edit(d, DlgSaveCFG::kPathEditId), "more");
        QTest::mouseClick(Button(d, 2), Qt::LeftButton);
    });
    EXPECT_EQ(PromptConfigFileLocation(path), 2);
    EXPECT_EQ(path, old);

    m_runner.Queue([](QDialog& d) {
        QLineEdit* edit = Edit(d, DlgSaveCFG::kPathEditId);
        // This moves the cursor to the end without selecting, so the keys are added to the path
        // instead of replacing it.
        edit->end(false);
        QTest::keyClicks(edit, QString(300, u'a'));
        EXPECT_EQ(edit->text().size(), 259);
        QTest::keyClick(edit, Qt::Key_Return); // Retry is the default button
    });
    EXPECT_EQ(PromptConfigFileLocation(path), 1);
    // The old path has 13 characters, so 259 - 13 = 246 of the 300 typed letters fit and the last
    // 54 are dropped.
    EXPECT_EQ(path, old + QString(259 - old.size(), u'a'));

    // A dialog closed any other way counts as Ignore.
    m_runner.Queue([](QDialog&) {});
    EXPECT_EQ(PromptConfigFileLocation(path), 2);
    // The path still has the length the Retry run gave it, so closing the dialog did not write to
    // it.
    EXPECT_EQ(path.size(), 259);
}

} // namespace
