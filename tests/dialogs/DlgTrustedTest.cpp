/*
 * Drives the trusted-programs dialog through its controls and checks list edits, button states,
 * messages, browser requests and help. Each test queues a lambda on m_runner and then calls
 * DoModal, during which the lambda receives the open dialog, works on it and closes it with Cancel
 * or OK. The fixture's fakes stand in for the user: browser picks and message answers are queued
 * on m_browse and m_msgs before the click that uses them, and what the dialog asked for is read
 * back from the same objects. DlgTrusted takes its start state from m_programs and m_listMode,
 * which therefore have to be set before DoModal.
 */
#include "DialogTestHelpers.h"

#include "dialogs/DlgTrusted.h"
#include "model/TrustedLists.h"
#include "platform/MemWinFs.h"
#include "platform/Resource.h"
#include "support/FakeAdvisor.h"
#include "support/FakeMsgService.h"

#include <QListWidget>
#include <QRadioButton>
#include <QToolButton>

namespace {

using DlgTrustedTest = DialogTest;

QStringList Rows(QDialog& d)
{
    auto* list = DlgItem<QListWidget>(d, IDC_TRUSTED_LIST);
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out.append(list->item(i)->text());
    return out;
}
// Gives -1 when no row is current, which is the value the cases use for "none".
int Current(QDialog& d)
{
    return DlgItem<QListWidget>(d, IDC_TRUSTED_LIST)->currentRow();
}
// A row of -1 clears the current row, so a case can start without a selection.
void SetCurrent(QDialog& d, int row)
{
    DlgItem<QListWidget>(d, IDC_TRUSTED_LIST)->setCurrentRow(row);
}
// The arrows have no ids of their own: they are tool buttons inside the spin control, found by the
// object names "up" and "down".
void Arrow(QDialog& d, const char* which)
{
    QTest::mouseClick(DlgItem<QWidget>(d, IDC_TRUSTED_SPIN)->findChild<QToolButton*>(which), Qt::LeftButton);
}

// The edge cases as one table: each row starts from the same list, runs
// its steps and checks the rows, the selection and the buttons.
TEST_F(DlgTrustedTest, EdgeCases)
{
    MemWinFs fs;
    fs.CreateStandardLayout();
    struct Case {
        const char* what;
        QStringList start;
        int select; // -1: none
        // The steps get the fixture as well as the dialog because they queue answers on its fakes
        // before they click.
        std::function<void(DlgTrustedTest&, QDialog&)> steps;
        QStringList rows;
        // The row expected at the end, or -1 for none. The marker -2 means that the default
        // programs are expected instead of rows, and that the current row, the buttons and the
        // members after Cancel are not compared.
        int current;
        bool buttons; // remove and the spin enabled
        // The ids of the messages shown, in order; an empty vector demands that there was none.
        std::vector<int> msgs;
    };
    const QStringList abc = {"C:\\a.exe", "C:\\b.exe", "C:\\c.exe"};
    const std::vector<Case> cases = {
        {"add without selection appends, unselected",
         abc,
         -1,
         [](DlgTrustedTest& t, QDialog& d) {
             // The pick has to be queued before the click, as the click itself runs the browser. A
             // case that queues nothing gets a cancelled browser.
             t.m_browse.files.push_back(QStringLiteral("C:\\new.exe"));
             Click(d, IDC_TRUSTED_ADD);
         },
         {"C:\\a.exe", "C:\\b.exe", "C:\\c.exe", "C:\\new.exe"},
         -1,
         false,
         {}},
        {"add with selection goes before it, selected",
         abc,
         1,
         [](DlgTrustedTest& t, QDialog& d) {
             // Running programs come from a queue of their own, modules. With row 1 (b.exe)
             // selected, run.exe takes index 1 and b.exe moves to 2, so the current row number
             // stays 1 but now names the new program.
             t.m_browse.modules.push_back(QStringLiteral("C:\\run.exe"));
             Click(d, IDC_TRUSTED_ADD_RUNNING);
         },
         {"C:\\a.exe", "C:\\run.exe", "C:\\b.exe", "C:\\c.exe"},
         1,
         true,
         {}},
        {"a path in other letter case is a duplicate",
         abc,
         0,
         [](DlgTrustedTest& t, QDialog& d) {
             // This matches C:\c.exe at row 2 apart from letter case, so nothing is added, a
             // message says so and the selection jumps from row 0 to the existing row 2.
             t.m_browse.files.push_back(QStringLiteral("c:\\C.EXE"));
             Click(d, IDC_TRUSTED_ADD);
         },
         abc,
         2,
         true,
         {IDL_TRUSTED_ALREADY_LISTED}},
        {"a cancelled browser adds nothing",
         abc,
         0,
         [](DlgTrustedTest&, QDialog& d) { Click(d, IDC_TRUSTED_ADD); },
         abc,
         0,
         true,
         {}},
        {"up on the first changes nothing",
         abc,
         0,
         [](DlgTrustedTest&, QDialog& d) { Arrow(d, "up"); },
         abc,
         0,
         true,
         {}},
        {"down on the last changes nothing",
         abc,
         2,
         [](DlgTrustedTest&, QDialog& d) { Arrow(d, "down"); },
         abc,
         2,
         true,
         {}},
        {"down moves the selected program down",
         abc,
         0,
         [](DlgTrustedTest&, QDialog& d) { Arrow(d, "down"); },
         {"C:\\b.exe", "C:\\a.exe", "C:\\c.exe"},
         1,
         true,
         {}},
        {"up moves it up",
         abc,
         2,
         [](DlgTrustedTest&, QDialog& d) { Arrow(d, "up"); },
         {"C:\\a.exe", "C:\\c.exe", "C:\\b.exe"},
         1,
         true,
         {}},
        {"removing the last selects the one before",
         abc,
         2,
         [](DlgTrustedTest& t, QDialog& d) {
             // Remove asks first, so the answer must be waiting. Without row 2 the list ends at
             // row 1, which becomes current.
             t.m_msgs.QueueAnswer(IDYES);
             Click(d, IDC_TRUSTED_REMOVE);
         },
         {"C:\\a.exe", "C:\\b.exe"},
         1,
         true,
         {IDL_TRUSTED_REMOVE_QUESTION}},
        {"remove answered No keeps it",
         abc,
         2,
         [](DlgTrustedTest& t, QDialog& d) {
             t.m_msgs.QueueAnswer(IDNO);
             Click(d, IDC_TRUSTED_REMOVE);
         },
         abc,
         2,
         true,
         {IDL_TRUSTED_REMOVE_QUESTION}},
        {"removing the only entry disables remove and the spin",
         {"C:\\a.exe"},
         0,
         [](DlgTrustedTest& t, QDialog& d) {
             t.m_msgs.QueueAnswer(IDYES);
             Click(d, IDC_TRUSTED_REMOVE);
         },
         {},
         -1,
         false,
         {IDL_TRUSTED_REMOVE_QUESTION}},
        {"restore defaults",
         abc,
         0,
         [](DlgTrustedTest& t, QDialog& d) {
             // Restoring also asks first. The rows of this case stay empty because the -2 below
             // replaces them with defaults.
             t.m_msgs.QueueAnswer(IDYES);
             Click(d, IDC_TRUSTED_RESTORE);
         },
         QStringList(),
         -2,
         true,
         {IDL_TRUSTED_RESTORE_QUESTION}},
    };
    // The expected defaults are computed with the same file system the dialog gets, so this test
    // need not be changed when the default list does.
    QStringList defaults;
    ResetTrustedProgramsToDefaults(defaults, fs);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh fakes for each case: a leftover answer or a recorded message would otherwise count
        // in the next one, since MsgIds() is compared with the messages of this case alone.
        m_msgs = FakeMsgService();
        m_browse = FakeBrowseService();
        DlgTrusted dlg(fs);
        dlg.m_programs = c.start;
        // Starting from 1 makes the change to 0 by a restore visible.
        dlg.m_listMode = 1;
        // The lambda holds c, dlg's surroundings and defaults by reference; this is sound because
        // it runs inside the DoModal call below, in the same pass of the loop.
        m_runner.Queue([&](QDialog& d) {
            SetCurrent(d, c.select);
            c.steps(*this, d);
            const QStringList expected = c.current == -2 ? defaults : c.rows;
            EXPECT_EQ(Rows(d), expected);
            if (c.current != -2) {
                EXPECT_EQ(Current(d), c.current);
                EXPECT_EQ(DlgItem<QWidget>(d, IDC_TRUSTED_REMOVE)->isEnabled(), c.buttons);
                EXPECT_EQ(DlgItem<QWidget>(d, IDC_TRUSTED_SPIN)->isEnabled(), c.buttons);
            } else {
                EXPECT_TRUE(DlgItem<QRadioButton>(d, IDC_TRUSTED_LISTED)->isChecked()); // the list mode became 0
            }
            EXPECT_EQ(MsgIds(), c.msgs);
            Click(d, IDCANCEL);
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        if (c.current != -2) {
            EXPECT_EQ(dlg.m_programs, c.start); // Cancel takes nothing from the list
            EXPECT_EQ(dlg.m_listMode, 1);
        }
    }
}

TEST_F(DlgTrustedTest, TextsBrowsersAndHelp)
{
    MemWinFs fs;
    DlgTrusted dlg(fs);
    dlg.m_listMode = 0;
    m_runner.Queue([&](QDialog& d) {
        // The expected texts are ids in angle brackets, so these checks pin which text a control
        // uses and the & and dots around it, not the wording.
        EXPECT_EQ(d.windowTitle(), "<40437>");
        EXPECT_EQ(Item<QAbstractButton>(d, IDC_TRUSTED_ADD_RUNNING)->text(), "&<50035>...");
        EXPECT_EQ(Item<QAbstractButton>(d, IDC_TRUSTED_ADD)->text(), "&<50032>...");
        EXPECT_EQ(Item<QAbstractButton>(d, IDC_TRUSTED_REMOVE)->text(), "&<50010>...");
        EXPECT_EQ(Item<QAbstractButton>(d, IDC_TRUSTED_ALL_EXCEPT)->text(), "<40441>");
        // Nothing is queued on m_browse, so both browsers come back without a pick and only their
        // requests are recorded, to be checked after DoModal. Help leaves the dialog open, since
        // OK is still clicked after it.
        Click(d, IDC_TRUSTED_ADD_RUNNING);
        Click(d, IDC_TRUSTED_ADD);
        Click(d, IDHELP);
        Click(d, IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(m_browse.moduleFilters, std::vector<QString>{"QVANTA64|QV64"});
    // Asserted rather than expected because the checks below index the first request.
    ASSERT_EQ(m_browse.fileRequests.size(), 1u);
    EXPECT_EQ(m_browse.fileRequests[0].filter, "<40123> (*.exe)|*.exe");
    EXPECT_EQ(m_browse.fileRequests[0].title, "<40124>");
    EXPECT_FALSE(m_browse.fileRequests[0].save);
    EXPECT_EQ(m_help.DialogIds(), std::vector<int>{510});
}

} // namespace
