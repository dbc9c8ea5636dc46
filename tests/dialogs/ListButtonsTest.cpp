// Which buttons of the dialogs that edit a list are enabled, by the row that
// is current (none, the first, a middle one, the last, the only one) and
// after the edits that move the current row: the user manager in both its
// modes and the trusted programs. Rows are chosen by clicking them.
#include "DialogTestHelpers.h"

#include "dialogs/DlgTrusted.h"
#include "dialogs/DlgUserMgr.h"
#include "model/UserListEdit.h"
#include "platform/MemWinFs.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>

#include <functional>

namespace {

QListWidget* List(QDialog& d, int id)
{
    return DlgItem<QListWidget>(d, id);
}

// Scrolls first because visualItemRect gives viewport coordinates, and the centre of a row out of
// view would not be a point the click can hit. The click goes to the viewport, which is where an
// item view takes its mouse input. A failed ASSERT leaves only this helper, not the test that
// called it.
void ClickRow(QListWidget* list, int row)
{
    QListWidgetItem* item = list->item(row);
    ASSERT_NE(item, nullptr) << row;
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

// Buttons by the names the cases use: the control with the id, or its child
// of that object name (the arrows of a spin control).
struct Button {
    const char* name;
    int id;
    const char* child = nullptr;
};
using Buttons = std::vector<Button>;

// The names of the enabled buttons.
std::string Enabled(QDialog& d, const Buttons& buttons)
{
    // Names are collected in the order of the buttons table, so the expected string of a case must
    // list them in that same order, with one space between them.
    QStringList on;
    for (const Button& b : buttons) {
        QWidget* w = DlgItem<QWidget>(d, b.id);
        if (w && b.child)
            w = w->findChild<QWidget*>(QString::fromLatin1(b.child));
        // EXPECT and not ASSERT, which cannot be used in a function that returns a value. A
        // control that is not found fails the test and is left out of the result.
        EXPECT_NE(w, nullptr) << b.name;
        if (w && w->isEnabled())
            on.append(QString::fromLatin1(b.name));
    }
    return on.join(u' ').toStdString();
}

// Declared ahead because Case and the fixture need each other: the steps take the fixture by
// reference, and QueueCheck takes a Case.
class ListButtonsTest;
// One row of a table: a list with this many entries, what is done to it, and the state that must
// follow.
struct Case {
    const char* what;
    int rows;
    // May be empty, in which case the dialog is checked just as it opens.
    std::function<void(ListButtonsTest&, QDialog&)> steps;
    // The row expected to be current after the steps, -1 for none.
    int current;
    const char* enabled;
};
class ListButtonsTest : public DialogTest {
public:
    // The next dialog runs the case's steps, shows its current row in the
    // list and its enabled buttons, and is cancelled.
    void QueueCheck(const Case& c, int list, const Buttons& buttons)
    {
        // c and buttons are held by reference and used only when the dialog runs, so the caller
        // must keep both alive until then; a temporary Case would dangle.
        m_runner.Queue([this, &c, list, &buttons](QDialog& d) {
            // Calling an empty std::function would throw, so cases without steps are tested for
            // here.
            if (c.steps)
                c.steps(*this, d);
            EXPECT_EQ(List(d, list)->currentRow(), c.current);
            EXPECT_EQ(Enabled(d, buttons), c.enabled);
            // Cancel comes last, as the checks need the open dialog, and it ends the run without
            // taking over the edits.
            Click(d, IDCANCEL);
        });
    }
};

void TypeName(QDialog& d, const char* name)
{
    auto* combo = DlgItem<QComboBox>(d, IDC_USERS_NAME);
    combo->lineEdit()->clear();
    QTest::keyClicks(combo->lineEdit(), QString::fromLatin1(name));
}

TEST_F(ListButtonsTest, UserManagerByRow)
{
    // Being constexpr and passed by value, kList can be used in the lambdas below without a
    // capture.
    constexpr int kList = IDC_USERS_LIST;
    const Buttons buttons = {{"add", IDC_USERS_ADD},
                             {"rename", IDC_USERS_RENAME},
                             {"remove", IDC_USERS_REMOVE},
                             {"up", IDC_USERS_UP},
                             {"down", IDC_USERS_DOWN}};
    // Builds the steps of a case that only clicks a row. The number is captured by value because
    // the steps run long after this call has returned.
    auto row = [](int r) { return [r](ListButtonsTest&, QDialog& d) { ClickRow(List(d, kList), r); }; };
    auto then = [](int r, int id) {
        return [r, id](ListButtonsTest&, QDialog& d) {
            ClickRow(List(d, kList), r);
            Click(d, id);
        };
    };
    // The row clicked (none for -1), then a name typed and the button pressed.
    auto named = [](int r, const char* name, int id) {
        // Only the pointer to the name is copied, so name must be a string literal or otherwise
        // outlive the run.
        return [r, name, id](ListButtonsTest&, QDialog& d) {
            if (r >= 0)
                ClickRow(List(d, kList), r);
            TypeName(d, name);
            Click(d, id);
        };
    };
    // Add is enabled in each case, rename and remove need a current row, up needs a row above it
    // and down one below. So after the middle of three is removed, the former last row stands at
    // index 1 of two: up is on and down is off. A name added to three rows becomes current at
    // index 3, again the last.
    const std::vector<Case> cases = {
        {"an empty list", 0, {}, -1, "add"},
        {"opens on the first row", 3, {}, 0, "add rename remove down"},
        {"the first row", 3, row(0), 0, "add rename remove down"},
        {"a middle row", 3, row(1), 1, "add rename remove up down"},
        {"the last row", 3, row(2), 2, "add rename remove up"},
        {"the only row", 1, row(0), 0, "add rename remove"},
        {"back to the first from the last", 3,
         [](ListButtonsTest&, QDialog& d) {
             // Going through the last row first shows that the arrows follow each change of the
             // current row: down, off at row 2, comes back at row 0, and up goes off.
             ClickRow(List(d, kList), 2);
             ClickRow(List(d, kList), 0);
         },
         0, "add rename remove down"},
        {"the middle moved down is last", 3, then(1, IDC_USERS_DOWN), 2, "add rename remove up"},
        {"the middle moved up is first", 3, then(1, IDC_USERS_UP), 0, "add rename remove down"},
        {"the first moved down is in the middle", 3, then(0, IDC_USERS_DOWN), 1, "add rename remove up down"},
        {"removing the last makes the one before current", 3, then(2, IDC_USERS_REMOVE), 1, "add rename remove up"},
        {"removing the first makes the next current and first", 3, then(0, IDC_USERS_REMOVE), 0,
         "add rename remove down"},
        {"removing the middle of three", 3, then(1, IDC_USERS_REMOVE), 1, "add rename remove up"},
        {"removing the only row", 1, then(0, IDC_USERS_REMOVE), -1, "add"},
        {"renaming keeps the row", 3, named(1, "renamed", IDC_USERS_RENAME), 1, "add rename remove up down"},
        {"a name added to an empty list is current", 0, named(-1, "eve", IDC_USERS_ADD), 0, "add rename remove"},
        {"a name added below the first is the new last", 3, named(0, "eve", IDC_USERS_ADD), 3, "add rename remove up"},
    };
    MemWinFs fs;
    // The whole table runs in both modes, so a button rule that came to differ between them would
    // show.
    for (const int mode : {int(DlgUserMgr::UsersMode), int(DlgUserMgr::TrustedUsersMode)}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << ": " << c.what);
            std::vector<UserEditItem> in;
            // Keys count from 1 like the names: three rows give user1 to user3 with keys 1 to 3.
            for (int i = 0; i < c.rows; ++i)
                in.push_back({QStringLiteral("user%1").arg(i + 1), i + 1});
            // Queued before Do, which opens the dialog and returns only when it has closed.
            QueueCheck(c, kList, buttons);
            DlgUserMgr::Do(nullptr, mode, in, fs);
            // No case may bring up a message. That includes the removals, which are not confirmed
            // here as they are in the trusted programs dialog.
            EXPECT_EQ(MsgIds(), std::vector<int>{});
        }
    }
}

// Remove and the arrows need a current program, wherever it stands; adding
// and restoring the defaults never do.
TEST_F(ListButtonsTest, TrustedProgramsByRow)
{
    constexpr int kList = IDC_TRUSTED_LIST;
    // Both arrows share the id of the spin control and are told apart by the child name.
    const Buttons buttons = {{"task", IDC_TRUSTED_ADD_RUNNING},  {"file", IDC_TRUSTED_ADD},
                             {"remove", IDC_TRUSTED_REMOVE},     {"up", IDC_TRUSTED_SPIN, "up"},
                             {"down", IDC_TRUSTED_SPIN, "down"}, {"defaults", IDC_TRUSTED_RESTORE}};
    auto row = [](int r) { return [r](ListButtonsTest&, QDialog& d) { ClickRow(List(d, kList), r); }; };
    // Expected for every case with a current row, even the first, the last and the only one:
    // unlike in the user manager, the arrows here do not go off at the ends of the list.
    const char* const all = "task file remove up down defaults";
    const std::vector<Case> cases = {
        {"an empty list", 0, {}, -1, "task file defaults"},
        {"opens on the first row", 3, {}, 0, all},
        {"the first row", 3, row(0), 0, all},
        {"a middle row", 3, row(1), 1, all},
        {"the last row", 3, row(2), 2, all},
        {"the only row", 1, row(0), 0, all},
        {"a program added to an empty list is not current", 0,
         [](ListButtonsTest& t, QDialog& d) {
             // With no row current the new program is appended and not selected, so remove and the
             // arrows stay off. In the user manager a name added to an empty list does become
             // current.
             t.m_browse.files.push_back(QStringLiteral("C:\\new.exe"));
             Click(d, IDC_TRUSTED_ADD);
         },
         -1, "task file defaults"},
        {"the middle moved down is last", 3,
         [](ListButtonsTest&, QDialog& d) {
             ClickRow(List(d, kList), 1);
             QTest::mouseClick(DlgItem<QWidget>(d, IDC_TRUSTED_SPIN)->findChild<QToolButton*>("down"), Qt::LeftButton);
         },
         2, all},
        {"removing the only row", 1,
         [](ListButtonsTest& t, QDialog& d) {
             // The question is answered in advance. Once the only program is gone no row is
             // current, which turns off remove and both arrows together.
             t.m_msgs.QueueAnswer(IDYES);
             Click(d, IDC_TRUSTED_REMOVE);
         },
         -1, "task file defaults"},
    };
    MemWinFs fs;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each case without picks left over from the one before.
        m_browse = FakeBrowseService();
        DlgTrusted dlg(fs);
        // The list is filled before DoModal, so the dialog opens with it: three rows give p1.exe
        // to p3.exe, and zero rows leave whatever a new DlgTrusted holds.
        for (int i = 0; i < c.rows; ++i)
            dlg.m_programs.append(QStringLiteral("C:\\p%1.exe").arg(i + 1));
        dlg.m_listMode = 0;
        QueueCheck(c, kList, buttons);
        dlg.DoModal();
    }
}

} // namespace
