// Every command that opens a dialog able to change the configuration, given
// through the router as a menu item gives it: a change made in the dialog
// and OK leave the document modified (the settings sheet changes only the
// options); Cancel takes nothing and leaves it unmodified.
#include "CommandRun.h"

#include "support/DlgItem.h"
#include "support/FakeBrowseService.h"
#include "views/AdminViewFilters.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace {

// Sends a real mouse press and release, so the button reacts as it would to a user. The enabled
// check comes first because Qt gives no mouse input to a disabled widget, and the click would be
// lost without a trace. A failed assertion returns from this helper only, and the calling test
// goes on.
void Click(QWidget& dlg, int id)
{
    auto* b = DlgItem<QAbstractButton>(dlg, id);
    ASSERT_NE(b, nullptr) << id;
    ASSERT_TRUE(b->isEnabled()) << id;
    // On the left, where a check box has its box.
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
}

// The old text is cleared first, since typed keys would otherwise be added to whatever the combo
// box already shows. The combo has to be editable: lineEdit() is null for one that is not.
void AddName(QDialog& d, const QString& name)
{
    auto* combo = DlgItem<QComboBox>(d, IDC_USERS_NAME);
    ASSERT_NE(combo, nullptr);
    combo->lineEdit()->clear();
    QTest::keyClicks(combo->lineEdit(), name);
    Click(d, IDC_USERS_ADD);
}

// Each case runs twice with a fresh CommandRun, once ending in OK and once in Cancel. The edit is
// the same both times, so the closing button alone decides what is expected.
TEST(DialogCommands, OkMarksTheDocumentCancelLeavesItAsItWas)
{
    // Captured by reference in the trusted programs case, so it has to be declared before the
    // table and outlive it.
    const QStringList programs = {QStringLiteral("C:\\a.exe"), QStringLiteral("C:\\b.exe")};
    struct Case {
        const char* what;
        int command;
        // May be empty. It runs before the modified flag and the startup log are cleared, so what
        // it changes does not count as the dialog's work.
        std::function<void(CommandRun&)> before;
        std::function<void(CommandRun&, QDialog&)> edit;
        // Checked after the command has returned, and expected to be false after Cancel. A new
        // case therefore needs a condition that does not hold yet once its preparation is done.
        std::function<bool(CommandRun&)> taken; // the change reached the program
        bool modifies;
    };
    const std::vector<Case> cases = {
        {"user manager",
         ID_MODIFY_USER_LIST,
         {},
         [](CommandRun&, QDialog& d) { AddName(d, QStringLiteral("eve")); },
         [](CommandRun& r) { return r.Settings().m_users.GetUserCount() == 2; },
         true},
        {"trusted users",
         ID_TRUSTED_USERS,
         {},
         [](CommandRun&, QDialog& d) { AddName(d, QStringLiteral("eve")); },
         [](CommandRun& r) { return r.Settings().m_trusted.m_users.contains(QStringLiteral("eve")); },
         true},
        {"trusted programs", ID_TRUSTED_PROGRAMS, [&](CommandRun& r) { r.Settings().m_trusted.m_programs = programs; },
         [](CommandRun&, QDialog& d) {
             // The first program one place down.
             QTest::mouseClick(DlgItem<QWidget>(d, IDC_TRUSTED_SPIN)->findChild<QToolButton*>("down"), Qt::LeftButton);
         },
         [&](CommandRun& r) {
             // From {a.exe, b.exe} the move down gives {b.exe, a.exe}; Cancel has to keep the
             // first order.
             return r.Settings().m_trusted.m_programs == QStringList{programs[1], programs[0]};
         },
         true},
        {"copy all restrictions", ID_COPY_ALL_RESTRICTIONS,
         [](CommandRun& r) {
             r.Settings().m_users.AppendUser(1, QStringLiteral("alice"));
             // Makes user 1 differ from user 0 on the first filter, so that the two can become
             // equal only through the copy.
             r.Settings().m_filters.GetRowItemData(0)->SetUserAttr(1, 2, 1);
             r.Frame()->FillUserCombo();
         },
         [](CommandRun&, QDialog& d) { DlgItem<QComboBox>(d, IDC_COPY_SOURCE)->setCurrentIndex(1); }, // from alice
         [](CommandRun& r) {
             const FilterItemData* data = r.Settings().m_filters.GetRowItemData(0);
             return data->GetUserAttr(0) == data->GetUserAttr(1);
         },
         true},
        {"stealth mode", ID_STEALTH_MODE, [](CommandRun& r) { r.advisor.answers = {1, 1, 1, 1, 1, 1}; },
         [](CommandRun&, QDialog&) {}, // hiding is offered
         [](CommandRun& r) { return r.startup.Log().contains(QStringLiteral("UpdateStealthUninstallInfo 1")); }, true},
        {"new filter", ID_FILTER_NEW, [](CommandRun& r) { r.Frame()->SwitchView(CMainFrame::FiltersView); },
         [](CommandRun&, QDialog&) {},
         [](CommandRun& r) {
             // The list starts with just the built-in filters, so OK gives one row more and Cancel
             // leaves the count equal to the built-in one.
             return r.Settings().m_filters.GetRowCount() == int(r.Settings().m_filters.BuiltInList().size()) + 1;
         },
         true},
        {"filter properties", ID_FILTER_PROPERTIES,
         [](CommandRun& r) {
             // The view is switched before the row is selected, and row 0 is also the row whose
             // comment is read back at the end.
             r.Frame()->SwitchView(CMainFrame::FiltersView);
             r.Frame()->GetFiltersView()->SelectRow(0);
         },
         [](CommandRun& r, QDialog& d) {
             // A comment through its editor.
             r.runner.Queue([](QDialog& editor) {
                 // This answer is queued before the click that opens the editor, because that
                 // click does not return until the editor is closed. The editor is confirmed even
                 // in the Cancel run, so there the note has already reached the outer dialog,
                 // which must drop it.
                 editor.findChild<QPlainTextEdit*>(QStringLiteral("text"))->setPlainText(QStringLiteral("note"));
                 Click(editor, IDOK);
             });
             Click(d, IDC_FILTER_COMMENT_BUTTON);
         },
         [](CommandRun& r) { return r.Settings().m_filters.GetRowTexts(0)->at(FC_Comment) == QStringLiteral("note"); },
         true},
        {"settings change the options only", ID_SETTINGS, [](CommandRun& r) { r.app->m_opts.SetLastSettingsPage(0); },
         [](CommandRun&, QDialog& d) { Click(d, IDC_SETTINGS_RESUME_ON_LOCK); },
         [](CommandRun& r) { return r.startup.Log().contains(QStringLiteral("SetupPW_Cache")); }, false},
    };
    for (const Case& c : cases) {
        for (const bool ok : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.what << (ok ? " OK" : " Cancel"));
            CommandRun run;
            if (c.before)
                c.before(run);
            // Setting up the case may itself have modified the document; from here on the flag can
            // be set only by the command.
            run.Doc()->SetModifiedFlag(false);
            // Two cases look for an entry in this log, so entries from the start of the program
            // must not be left in it.
            run.startup.ClearLog();
            bool shown = false;
            // Runs while the command is still inside its modal dialog. Capturing locals by
            // reference works because Run returns before they go out of scope.
            run.runner.Queue([&](QDialog& d) {
                shown = true;
                c.edit(run, d);
                Click(d, ok ? IDOK : IDCANCEL);
                // A dialog that refused the button would still be open here.
                EXPECT_FALSE(d.isVisible());
            });
            EXPECT_EQ(run.Run(c.command), CmdResult::Ran);
            // Without this a command that opened no dialog would skip every check in the handler,
            // and its Cancel run would pass.
            EXPECT_TRUE(shown);
            // True only for OK in a case that modifies: the settings case expects false both
            // times, although its change is taken on OK.
            EXPECT_EQ(run.Doc()->IsModified(), ok && c.modifies);
            EXPECT_EQ(c.taken(run), ok);
            EXPECT_EQ(run.MsgIds(), std::vector<int>{});
        }
    }
}

// The commands whose dialog is a browser: a choice that adds an item marks
// the document, a cancelled browser leaves it.
TEST(DialogCommands, ABrowsedItemMarksTheDocumentACancelledBrowserDoesNot)
{
    struct Case {
        const char* what;
        int command;
        QString path;
    };
    const Case cases[] = {
        {"add files", ID_ADD_FILES, QStringLiteral("C:\\Data\\tool.exe")},
        {"add network location", ID_ADD_NETWORK_LOCATION, QStringLiteral("\\\\srv\\share")},
    };
    for (const Case& c : cases) {
        for (const bool chosen : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.what << (chosen ? " chosen" : " cancelled"));
            // The fake is put in place before the program is built and, being declared first, is
            // destroyed after it.
            FakeBrowseService browse;
            ScopedBrowseService useBrowse(&browse);
            CommandRun run;
            run.fs.CreateFolder(QStringLiteral("C:\\Data"));
            run.fs.WriteFileAtomic(QStringLiteral("C:\\Data\\tool.exe"), "x");
            run.Frame()->SwitchView(CMainFrame::FolderTreeView);
            if (chosen) {
                // Both answers are filled whichever command runs, as one asks for files and the
                // other for a folder. Left empty, they stand for a cancelled browser.
                browse.multi = {QStringList{c.path}};
                browse.folders = {c.path};
            }
            run.Doc()->SetModifiedFlag(false);
            EXPECT_EQ(run.Run(c.command), CmdResult::Ran);
            // One browser of either kind, opened once: 1 + 0 or 0 + 1. This holds for the
            // cancelled run too, so a command that never asked does not pass as cancelled.
            EXPECT_EQ(browse.multiStarts.size() + browse.folderRequests.size(), 1u);
            EXPECT_EQ(run.Settings().m_tree.FindItemByPath(c.path, false) != nullptr, chosen);
            EXPECT_EQ(run.Doc()->IsModified(), chosen);
            EXPECT_EQ(run.MsgIds(), std::vector<int>{});
        }
    }
}

} // namespace
