// The user bar's list and the commands of the user list and the trusted
// lists, on the whole program: real dialogs driven through the modal-run
// seam, ending on the saved configuration.
// Also covers MainFrameUsers.cpp.
#include "ProgramFixture.h"
#include "support/DlgItem.h"
#include "support/FolderTreeTestAccess.h"

#include "app/MainBars.h"
#include "model/UserListEdit.h"
#include "support/FakeAdvisor.h"
#include "support/FakeBrowseService.h"
#include "support/ScriptedModalRunner.h"
#include "views/AdminViewLocked.h"

#include "controls/MenuService.h"
#include "platform/Resource.h"
#include "support/FakeMenuService.h"
#include "support/FakeMsgService.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>

namespace {

// The constants go to RunCommand, and four of them are also the ids expected in the menu of the
// user button.
constexpr int kModifyUsers = ID_MODIFY_USER_LIST;
constexpr int kTrustedUsers = ID_TRUSTED_USERS;
constexpr int kTrustedPrograms = ID_TRUSTED_PROGRAMS;
constexpr int kCopyAll = ID_COPY_ALL_RESTRICTIONS;
constexpr int kRemoveAll = ID_REMOVE_ALL_RESTRICTIONS;

// Presses the button with a real mouse event, so its own click handling runs. A missing button
// fails the test and leaves only this helper: the calling script goes on with its next step.
void Click(QWidget& dlg, int id)
{
    auto* b = DlgItem<QAbstractButton>(dlg, id);
    ASSERT_NE(b, nullptr) << id;
    QTest::mouseClick(b, Qt::LeftButton);
}

// Writes the values as "id:access visibility" with the two numbers run together, so user 2 with
// access 0 and visibility 3 becomes "2:03". Entries are joined by blanks, and an item without any
// gives an empty string.
QString Entries(const AttrItemData& d)
{
    std::vector<AttrUserEntry> v = d.GetUserEntries();
    // Sorting the local list by user id makes the text independent of the order in which the
    // entries are kept, which matters after users have been reordered.
    std::sort(v.begin(), v.end(),
              [](const AttrUserEntry& a, const AttrUserEntry& b) { return a.m_userId < b.m_userId; });
    QStringList parts;
    for (const AttrUserEntry& e : v)
        parts.append(QStringLiteral("%1:%2%3").arg(e.m_userId).arg(e.m_access).arg(e.m_visibility));
    return parts.join(u' ');
}

// The program with alice 1, bob 2 and carol 3, values of each on a folder,
// a locked folder and the first filter, bob current.
struct UsersRun : FirstRun {
    // Holds the scripts that play the person in each modal dialog. It is declared before
    // useRunner, and so destroyed after it, because the scoped object points at it.
    ScriptedModalRunner runner;
    ScopedModalRunner useRunner{&runner};
    // Both pointers lead into the settings' folder tree. ApplyAndReload looks them up again after
    // the document is opened anew.
    FolderNode* folder = nullptr;
    FolderNode* locked = nullptr;

    UsersRun() : FirstRun(false)
    {
        EXPECT_TRUE(Start());
        fs.CreateFolder("C:\\Data");
        fs.CreateFolder("C:\\Data\\Locked");
        AdminSettings& s = Settings();
        // The empty string fills place 0, so the id itself picks the name: 1 gives alice. Id 0 is
        // left out because it belongs to the Default user.
        for (uint16_t id : {1, 2, 3})
            s.m_users.AppendUser(id, QStringList{"", "alice", "bob", "carol"}[id]);
        folder = s.m_tree.FindItemByPath("C:\\Data", true);
        locked = s.m_tree.FindItemByPath("C:\\Data\\Locked", true);
        // The password entry is what sets this folder apart from its parent. The remove-all tests
        // count on it: carol's value here has to outlive the command.
        EditData(locked).EnsurePwList().SetPassword(0, u"pw", FOLDER_PW_ANY_LOCAL_USER);
        // The arguments are user, access and visibility. On the folder these three calls read
        // "1:20 2:03 3:33" in the form of Entries, the starting point for the expected strings in
        // the tests below.
        EditData(folder).SetUserAttr(1, 2, 0);
        EditData(folder).SetUserAttr(2, 0, 3);
        EditData(folder).SetUserAttr(3, 3, 3);
        EditData(locked).SetUserAttr(3, 2, 2);
        EditData(locked).SetUserAttr(1, 3, 0);
        s.m_filters.GetRowItemData(0)->SetUserAttr(1, 2, 0);
        s.m_filters.GetRowItemData(0)->SetUserAttr(3, 3, 0);
        // The combo is filled once the users exist and before bob is selected in it. The modified
        // flag is cleared last, so that a test which finds it set knows its own command did that.
        Frame()->FillUserCombo();
        Frame()->SelectUser(2);
        Doc()->SetModifiedFlag(false);
    }
    QComboBox* Combo() const { return Frame()->GetUserCombo(); }
    // Row 0 is the Default user, so callers that compare with Names() skip it first.
    QStringList ComboTexts() const
    {
        QStringList out;
        for (int i = 0; i < Combo()->count(); ++i)
            out.append(Combo()->itemText(i));
        return out;
    }
    // Gives "name=id" for the users in list order. The loop starts at 1 to leave out the Default
    // user at index 0.
    QString Names() const
    {
        QStringList out;
        const UserList& users = Settings().m_users;
        for (int i = 1; i < users.GetUserCount(); ++i)
            out.append(QStringLiteral("%1=%2").arg(users.GetUser(i)->m_name).arg(users.GetUser(i)->m_id));
        return out.join(u' ');
    }
    // Apply changes, then the saved file read back into the program.
    void ApplyAndReload()
    {
        // Applying leaves work in the queue, so the queue is run before the flag is checked and
        // the file is read back.
        EXPECT_EQ(RunCommand(*Frame(), kApplyChanges), CmdResult::Ran);
        RunPostedWork();
        EXPECT_FALSE(Doc()->IsModified());
        ASSERT_TRUE(Doc()->OnOpenDocument(kDocPath));
        // From here on the tests compare what came out of the saved file, not what the dialogs
        // left in memory.
        folder = Settings().m_tree.FindItemByPath("C:\\Data", false);
        locked = Settings().m_tree.FindItemByPath("C:\\Data\\Locked", false);
        ASSERT_TRUE(folder && locked);
    }
    // isHidden tells the label's own state. isVisible would also be false whenever a parent window
    // is not shown, which would hide the difference looked for here.
    bool TrustedLabelShown() const { return !Frame()->UserBar()->TrustedLabel()->isHidden(); }
};

TEST(UserBar, ChoosingAUserChangesTheCurrentUserItsValuesAndTheTrustedLabel)
{
    UsersRun run;
    // Written straight into the settings while bob is already current, so the label is checked
    // only after a key has changed the user. "BOB" has to match bob in spite of its case.
    run.Settings().m_trusted.m_users = QStringList{"BOB", "Default"};
    EXPECT_EQ(run.ComboTexts(), QStringList({GetLangString(IDL_DEFAULT_USER), "alice", "bob", "carol"}));
    // One key press and what must hold after it; the steps build on each other and cannot be
    // reordered.
    struct Step {
        int key;
        uint16_t user;
        uint8_t visibility; // the folder's effective visibility
        bool label;
    } steps[] = {
        {Qt::Key_Up, 1, 1, false},   // alice: no value of her own there
        {Qt::Key_Up, 0, 1, false},   // Default never shows the label
        {Qt::Key_Down, 1, 1, false}, //
        {Qt::Key_Down, 2, 3, true},  // bob, trusted as "BOB"
        {Qt::Key_Down, 3, 3, false}, // carol
    };
    // Starting from bob in row 2, two presses up reach Default in row 0 and three down end at
    // carol in row 3.
    for (const Step& s : steps) {
        QTest::keyClick(run.Combo(), Qt::Key(s.key));
        EXPECT_EQ(run.Frame()->GetCurrentUser(), s.user);
        EXPECT_EQ(run.folder->Data().GetEffectiveVisibility(), s.visibility) << s.user;
        EXPECT_EQ(run.TrustedLabelShown(), s.label) << s.user;
    }
}

// The program shown with the restricted list in front.
struct RestrictedListRun : UsersRun {
    // Set in the constructor; stays null if the view at that place is of another class.
    CAdminViewLocked* restricted = nullptr;

    RestrictedListRun()
    {
        restricted = qobject_cast<CAdminViewLocked*>(Frame()->GetView(CMainFrame::RestrictedView));
        // A constructor cannot use ASSERT, so failures are only recorded here. Tests using this
        // type check HasFailure first, before they touch the pointer or its list.
        EXPECT_NE(restricted, nullptr);
        Frame()->resize(800, 600);
        Frame()->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Frame()));
        // The switch comes after the window is exposed, and the posted work is run before the list
        // is asked for.
        Frame()->SwitchView(CMainFrame::RestrictedView);
        RunPostedWork();
        EXPECT_NE(restricted->List(), nullptr);
    }
    // Each row's picture and text.
    QStringList Shown() const
    {
        QStringList out;
        for (int i = 0; i < restricted->List()->GetItemCount(); ++i)
            out.append(QStringLiteral("%1 %2")
                           .arg(restricted->List()->GetItemImage(i))
                           .arg(restricted->List()->GetItemText(i)));
        return out;
    }
    // The list shown afresh.
    QStringList Afresh()
    {
        // Going to the folder tree and back makes the view fill its list again, which gives the
        // rows to hold against those a command left on the screen.
        Frame()->SwitchView(CMainFrame::FolderTreeView);
        Frame()->SwitchView(CMainFrame::RestrictedView);
        RunPostedWork();
        return Shown();
    }
    // The folder's row: the plain folder picture (1) or the hidden one (3).
    int FolderImage() const { return restricted->List()->GetItemImage(0); }
};

TEST(UserBar, ChoosingAUserRefillsTheShownRestrictedList)
{
    RestrictedListRun run;
    ASSERT_FALSE(testing::Test::HasFailure());
    // The pictures follow the visibility values: bob and carol have 3 on the folder and see it
    // hidden, alice has 0 and Default no entry, so both get the plain one. The keys visit alice,
    // Default, alice, bob, carol.
    const struct {
        int key;
        int image;
    } steps[] = {{Qt::Key_Up, 1}, {Qt::Key_Up, 1}, {Qt::Key_Down, 1}, {Qt::Key_Down, 3}, {Qt::Key_Down, 3}};
    EXPECT_EQ(run.FolderImage(), 3); // bob
    for (const auto& step : steps) {
        QTest::keyClick(run.Combo(), Qt::Key(step.key));
        // Names the current user in a failure message, as alice and bob are each passed more than
        // once on the way or at the start.
        SCOPED_TRACE(run.Frame()->GetCurrentUser());
        EXPECT_EQ(run.FolderImage(), step.image);
        EXPECT_EQ(run.Shown(), run.Afresh());
    }
}

TEST(UserBar, ButtonMenuPostsTheChosenCommand)
{
    UsersRun run;
    FakeMenuService menus;
    ScopedMenuService useMenus(&menus);
    // Both answers are queued before the click: the menu takes its choice at once, and the
    // rejection waits for the dialog that the chosen command opens.
    menus.QueueChoice(kTrustedUsers);
    run.runner.QueueReject();
    QTest::mouseClick(run.Frame()->UserBar()->UserButton(), Qt::LeftButton);
    ASSERT_EQ(menus.Shown().size(), 1u);
    std::vector<int> ids;
    for (const MenuItemState& item : menus.Shown()[0])
        ids.push_back(item.id);
    // Order counts here. The command for trusted programs is not part of this menu.
    EXPECT_EQ(ids, std::vector<int>({kModifyUsers, kTrustedUsers, kRemoveAll, kCopyAll}));
    // The menu only posts the command, so the dialog runs here and not during the click.
    RunPostedWork();
    EXPECT_EQ(run.runner.Runs(), std::vector<QString>{"Dlg560"});
}

// The user manager as a person uses it.
void TypeName(QDialog& d, const QString& name)
{
    // Types into the combo box's edit field key by key, after clearing what is there. An empty
    // name therefore just leaves the field empty, which the test of bad names uses.
    auto* edit = DlgItem<QComboBox>(d, IDC_USERS_NAME)->lineEdit();
    edit->clear();
    QTest::keyClicks(edit, name);
}
// Rows count from 0 and the list has no Default row, so with the starting users row 0 is alice,
// row 1 bob and row 2 carol: one less than their ids.
void SelectRow(QDialog& d, int row)
{
    DlgItem<QListWidget>(d, IDC_USERS_LIST)->setCurrentRow(row);
}

TEST(UserManager, EditSequencesEndInTheSavedConfiguration)
{
    // One script for the dialog and the state expected after it. The names are in the form of
    // Names(), the last three strings in the form of Entries().
    struct Case {
        const char* what;
        std::function<void(QDialog&)> edit;
        const char* names;
        // The id expected to be current afterwards. Bob starts as current with 2; moved to third
        // place he takes the selection along to 3, while with bob and carol both removed no id 2
        // is left and it falls back to 0.
        uint16_t current;
        const char* folder;
        const char* locked;
        const char* filter;
    };
    // Each row number applies to the list as the earlier removals left it: {2, 1} takes carol,
    // then bob, and leaves alice. The rows are captured by value because the returned script runs
    // long after this call.
    auto removeRows = [](std::vector<int> rows) {
        return [rows](QDialog& d) {
            for (int row : rows) {
                SelectRow(d, row);
                Click(d, IDC_USERS_REMOVE);
            }
        };
    };
    const std::vector<Case> cases = {
        {"add",
         [](QDialog& d) {
             // The new user gets the next id, 4, and has no values, so the three value strings
             // stay as they were.
             TypeName(d, "dave");
             Click(d, IDC_USERS_ADD);
         },
         "alice=1 bob=2 carol=3 dave=4", 2, "1:20 2:03 3:33", "1:30 3:22", "1:20 3:30"},
        {"rename",
         [](QDialog& d) {
             // A rename keeps the id, so bob's values stay under 2 with the new name.
             SelectRow(d, 1);
             TypeName(d, "robert");
             Click(d, IDC_USERS_RENAME);
         },
         "alice=1 robert=2 carol=3", 2, "1:20 2:03 3:33", "1:30 3:22", "1:20 3:30"},
        {"reorder",
         [](QDialog& d) {
             // Ids follow the position in the list, and the values must move with them. Carol
             // climbs two places, so 3 becomes 1, alice's 1 becomes 2 and bob's 2 becomes 3: "1:20
             // 2:03 3:33" turns into "1:33 2:20 3:03". The second click relies on the selection
             // moving with the row.
             SelectRow(d, 2);
             Click(d, IDC_USERS_UP);
             Click(d, IDC_USERS_UP);
         },
         "carol=1 alice=2 bob=3", 3, "1:33 2:20 3:03", "1:22 2:30", "1:30 2:20"},
        {"remove the last", removeRows({2}), "alice=1 bob=2", 2, "1:20 2:03", "1:30", "1:20"},
        // bob's id stays current, and carol carries it now.
        {"remove the current", removeRows({1}), "alice=1 carol=2", 2, "1:20 2:33", "1:30 2:22", "1:20 2:30"},
        {"remove the current, the last id", removeRows({2, 1}), "alice=1", 0, "1:20", "1:30", "1:20"},
        {"combined",
         [](QDialog& d) {
             SelectRow(d, 0);
             Click(d, IDC_USERS_REMOVE); // alice
             TypeName(d, "eve");
             Click(d, IDC_USERS_ADD); // eve last
             // With alice gone the rows are bob, carol, eve, so row 1 is carol. After the move up
             // she has id 1 and bob is back at 2. The removed user's values vanish, and eve brings
             // none, which leaves "1:33 2:03" on the folder.
             SelectRow(d, 1);
             TypeName(d, "caroline");
             Click(d, IDC_USERS_RENAME);
             Click(d, IDC_USERS_UP); // caroline first
         },
         "caroline=1 bob=2 eve=3", 2, "1:33 2:03", "1:22", "1:30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UsersRun run;
        // The script has to be queued before the command is run, since the dialog opens and closes
        // inside RunCommand.
        run.runner.Queue([&](QDialog& d) {
            c.edit(d);
            Click(d, IDOK);
        });
        EXPECT_EQ(RunCommand(*run.Frame(), kModifyUsers), CmdResult::Ran);
        EXPECT_TRUE(run.msgs.Requests().empty());
        EXPECT_EQ(run.Names(), QString::fromUtf8(c.names));
        EXPECT_EQ(run.Frame()->GetCurrentUser(), c.current);
        // The combo index can be compared with a user id because Default sits in row 0 and the ids
        // run on from 1 without gaps.
        EXPECT_EQ(run.Combo()->currentIndex(), c.current);
        // Stripping "=1", "=2" and so on from the expected names leaves the plain texts, so
        // "alice=1 bob=2" is compared as "alice bob".
        EXPECT_EQ(run.ComboTexts().mid(1).join(u' '), QString::fromUtf8(c.names).remove(QRegularExpression("=\\d+")));
        EXPECT_TRUE(run.Doc()->IsModified());
        run.ApplyAndReload();
        EXPECT_EQ(run.Names(), QString::fromUtf8(c.names));
        EXPECT_EQ(Entries(run.folder->Data()), QString::fromUtf8(c.folder));
        EXPECT_EQ(Entries(run.locked->Data()), QString::fromUtf8(c.locked));
        EXPECT_EQ(Entries(*run.Settings().m_filters.GetRowItemData(0)), QString::fromUtf8(c.filter));
    }
}

TEST(UserManager, BadNamesKeepItOpenAndCancelChangesNothing)
{
    UsersRun run;
    // Starts as false and is set only inside the script, so a dialog that never opened fails the
    // test as well.
    bool stayedOpen = false;
    run.runner.Queue([&](QDialog& d) {
        // Differs from alice only in case, and still has to be refused as a name used twice.
        TypeName(d, "ALICE");
        Click(d, IDC_USERS_ADD);
        TypeName(d, "");
        Click(d, IDC_USERS_ADD);
        // A valid removal is made as well, so that Cancel has a real change to throw away.
        SelectRow(d, 0);
        Click(d, IDC_USERS_REMOVE);
        stayedOpen = d.isVisible();
        Click(d, IDCANCEL);
    });
    EXPECT_EQ(RunCommand(*run.Frame(), kModifyUsers), CmdResult::Ran);
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(run.msgs.Requests().size(), 2u);
    EXPECT_EQ(run.msgs.Requests()[0].textId, IDS_USER_NAME_TWICE);
    EXPECT_EQ(run.msgs.Requests()[1].textId, IDS_USER_NAME_EMPTY);
    EXPECT_EQ(run.Names(), "alice=1 bob=2 carol=3");
    EXPECT_FALSE(run.Doc()->IsModified());
}

// Enter in the account field adds the typed user; it never ends the dialog
// with the name thrown away.
TEST(UserManager, EnterInTheAccountFieldAddsTheUser)
{
    UsersRun run;
    run.runner.Queue([&](QDialog& d) {
        TypeName(d, "dave");
        // The add button is not clicked here: the key alone must add dave and leave the dialog
        // open for the OK that follows.
        QTest::keyClick(DlgItem<QComboBox>(d, IDC_USERS_NAME)->lineEdit(), Qt::Key_Return);
        EXPECT_TRUE(d.isVisible());
        Click(d, IDOK);
    });
    EXPECT_EQ(RunCommand(*run.Frame(), kModifyUsers), CmdResult::Ran);
    EXPECT_EQ(run.Names(), "alice=1 bob=2 carol=3 dave=4");
    run.ApplyAndReload();
    EXPECT_EQ(run.Names(), "alice=1 bob=2 carol=3 dave=4");
}

// A name no account can have is refused with its reason, as in the user
// manager, and never reaches the configuration.
TEST(TrustedUsers, ANameNoAccountCanHaveIsRefused)
{
    UsersRun run;
    const QStringList before = run.Settings().m_trusted.m_users;
    bool stayedOpen = false;
    run.runner.Queue([&](QDialog& d) {
        // The refused name leaves the dialog usable: Bob is added in the same run, and the single
        // message expected below belongs to the first name.
        TypeName(d, "a<b>&\"c");
        Click(d, IDC_USERS_ADD);
        stayedOpen = d.isVisible();
        TypeName(d, "Bob");
        Click(d, IDC_USERS_ADD);
        Click(d, IDOK);
    });
    EXPECT_EQ(RunCommand(*run.Frame(), kTrustedUsers), CmdResult::Ran);
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(run.msgs.Requests().size(), 1u);
    EXPECT_EQ(run.msgs.Requests()[0].textId, IDS_USER_NAME_BAD_CHARS);
    EXPECT_EQ(run.msgs.Requests()[0].args.value(0), "a<b>&\"c");
    // The saved starting list is copied before Bob is appended, so it can serve again after the
    // reload.
    EXPECT_EQ(run.Settings().m_trusted.m_users, QStringList(before) << "Bob");
    run.ApplyAndReload();
    EXPECT_EQ(run.Settings().m_trusted.m_users, QStringList(before) << "Bob");
    // Markup writes the character < as &lt;, so the text of the document is searched for the
    // escaped spelling.
    EXPECT_FALSE(run.DocText().contains("a&lt;b"));
}

TEST(TrustedUsers, AddedUserShowsTheLabelAndIsSaved)
{
    UsersRun run;
    EXPECT_FALSE(run.TrustedLabelShown());
    run.runner.Queue([&](QDialog& d) {
        TypeName(d, "Bob");
        Click(d, IDC_USERS_ADD);
        Click(d, IDOK);
    });
    EXPECT_EQ(RunCommand(*run.Frame(), kTrustedUsers), CmdResult::Ran);
    EXPECT_TRUE(run.Settings().m_trusted.m_users.contains("Bob"));
    // Bob is the current user, so the label has to appear as soon as the dialog is accepted,
    // without choosing him again. The typed "Bob" matches the listed "bob".
    EXPECT_TRUE(run.TrustedLabelShown());
    EXPECT_TRUE(run.Doc()->IsModified());
    run.ApplyAndReload();
    EXPECT_TRUE(run.Settings().m_trusted.m_users.contains("Bob"));
    EXPECT_TRUE(run.DocText().contains("Bob"));
}

TEST(TrustedPrograms, ListModeOneNeedsTheAdvisorAndEndsInDefaultQvd)
{
    UsersRun run;
    FakeAdvisor advisor;
    ScopedAdvisor useAdvisor(&advisor);
    FakeBrowseService browse;
    ScopedBrowseService useBrowse(&browse);
    run.fs.WriteFileAtomic("C:\\Data\\tool.exe", "x");
    browse.files = {QStringLiteral("C:\\Data\\tool.exe")};
    const QStringList before = run.Settings().m_trusted.m_programs;
    bool stayed = false;
    // One answer for each OK: 0 refuses the first and keeps the dialog open, 1 lets the second
    // through.
    advisor.answers = {0, 1};
    run.runner.Queue([&](QDialog& d) {
        // No row is selected when the program is added; the expected list has it after the
        // programs that were there before.
        DlgItem<QListWidget>(d, IDC_TRUSTED_LIST)->setCurrentRow(-1);
        Click(d, IDC_TRUSTED_ADD);
        QTest::mouseClick(DlgItem<QRadioButton>(d, IDC_TRUSTED_ALL_EXCEPT), Qt::LeftButton);
        Click(d, IDOK); // refused by the advisor
        stayed = d.isVisible();
        Click(d, IDOK);
    });
    EXPECT_EQ(RunCommand(*run.Frame(), kTrustedPrograms), CmdResult::Ran);
    EXPECT_TRUE(stayed);
    ASSERT_EQ(advisor.calls.size(), 2u);
    EXPECT_EQ(advisor.calls[0].textId, 40338u);
    EXPECT_EQ(advisor.calls[0].kind, 5);
    EXPECT_EQ(run.Settings().m_trusted.m_programs, QStringList(before) << "C:\\Data\\tool.exe");
    EXPECT_EQ(run.Settings().m_trusted.m_trustedNotListed, 1);
    run.ApplyAndReload();
    EXPECT_EQ(run.Settings().m_trusted.m_trustedNotListed, 1);
    const std::optional<RuleFileContent> rules = run.ReadRules("Default.QVD");
    ASSERT_TRUE(rules);
    EXPECT_EQ(rules->m_trustedNotListed, std::optional<uint16_t>(1));
    // Only the end of the path is compared, and without regard to case, so the check does not
    // depend on how the rules file writes the drive or its letters.
    EXPECT_TRUE(std::any_of(rules->m_trustedPrograms.begin(), rules->m_trustedPrograms.end(), [](const QString& p) {
        return p.endsWith("\\DATA\\TOOL.EXE", Qt::CaseInsensitive);
    })) << rules->m_trustedPrograms.join(u'|').toStdString();

    // Cancel changes nothing.
    run.runner.QueueReject();
    EXPECT_EQ(RunCommand(*run.Frame(), kTrustedPrograms), CmdResult::Ran);
    // The document was applied and opened again just before, so a set flag could only come from
    // the dialog just cancelled.
    EXPECT_FALSE(run.Doc()->IsModified());
}

// A path no Windows program can have is refused with a message, whichever
// browser it came from, and reaches neither the configuration nor the rules.
TEST(TrustedPrograms, NamesWindowsForbidsAreRefused)
{
    UsersRun run;
    FakeBrowseService browse;
    ScopedBrowseService useBrowse(&browse);
    const QStringList bad = {"C:\\Data\\a<b>c.exe", "C:\\Data\\col:on.exe", "C:\\Data\\star*q?.exe",
                             "C:\\Data\\pipe|d.exe", "Z:\\memfd:sealed-1 (deleted)"};
    // One path for each click on the add button. The good one comes last, which shows that four
    // refusals in a row do not stop a later addition. The fifth bad path comes through the list of
    // running programs instead.
    browse.files = {bad[0], bad[1], bad[2], bad[3], QStringLiteral("C:\\Data\\good.exe")};
    browse.modules = {bad[4]};
    const QStringList before = run.Settings().m_trusted.m_programs;
    run.runner.Queue([&](QDialog& d) {
        DlgItem<QListWidget>(d, IDC_TRUSTED_LIST)->setCurrentRow(-1);
        for (int i = 0; i < 5; ++i)
            Click(d, IDC_TRUSTED_ADD);
        Click(d, IDC_TRUSTED_ADD_RUNNING);
        Click(d, IDOK);
    });
    EXPECT_EQ(RunCommand(*run.Frame(), kTrustedPrograms), CmdResult::Ran);
    // Six clicks give five messages, in click order: four for the bad files, none for good.exe,
    // and the last for the running program.
    ASSERT_EQ(run.msgs.Requests().size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(run.msgs.Requests()[i].textId, IDS_PROGRAM_NAME_BAD) << i;
        EXPECT_EQ(run.msgs.Requests()[i].args.value(0), i < 4 ? bad[i] : bad[4]) << i;
    }
    EXPECT_EQ(run.Settings().m_trusted.m_programs, QStringList(before) << "C:\\Data\\good.exe");
    run.ApplyAndReload();
    EXPECT_EQ(run.Settings().m_trusted.m_programs, QStringList(before) << "C:\\Data\\good.exe");
    const std::optional<RuleFileContent> rules = run.ReadRules("Default.QVD");
    ASSERT_TRUE(rules);
    const QString all = rules->m_trustedPrograms.join(u'|');
    // Only the telling part of each name is searched for, in the whole joined list, so a path
    // stored in another form or case would still be found.
    for (const char* part : {"a<b>c", "col:on", "star*q", "pipe|d", "memfd"})
        EXPECT_FALSE(all.contains(QLatin1String(part), Qt::CaseInsensitive)) << part;
    EXPECT_TRUE(all.contains(QLatin1String("good.exe"), Qt::CaseInsensitive));
}

TEST(CopyAll, EqualUsersAreRefusedOtherwiseTheTargetGetsTheSourceValues)
{
    UsersRun run;
    run.runner.Queue([&](QDialog& d) {
        // The dialog opens with the current user on both sides, so an OK without any choice is a
        // copy from bob to himself.
        Click(d, IDOK); // bob to bob
        EXPECT_TRUE(d.isVisible());
        // Index 3 is carol because row 0 is Default.
        DlgItem<QComboBox>(d, IDC_COPY_SOURCE)->setCurrentIndex(3); // from carol
        Click(d, IDOK);
    });
    EXPECT_EQ(RunCommand(*run.Frame(), kCopyAll), CmdResult::Ran);
    ASSERT_EQ(run.msgs.Requests().size(), 1u);
    EXPECT_EQ(run.msgs.Requests()[0].textId, IDL_COPY_SAME_USER);
    // Bob's own 03 is replaced by carol's 33, not merged with it. Where he had no value he gains
    // hers: 22 on the locked folder, whose password does not hold the copy back, and 30 on the
    // filter.
    EXPECT_EQ(Entries(run.folder->Data()), "1:20 2:33 3:33");
    EXPECT_EQ(Entries(run.locked->Data()), "1:30 2:22 3:22");
    EXPECT_EQ(Entries(*run.Settings().m_filters.GetRowItemData(0)), "1:20 2:30 3:30");
    EXPECT_EQ(run.folder->Data().GetEffectiveAccess(), 3); // bob's tree recomputed
    EXPECT_TRUE(run.Doc()->IsModified());
}

TEST(RemoveAll, SameTrueCountInEveryView)
{
    // A new program is built for each view, so no pass sees what the one before removed.
    for (int view = 0; view < 4; ++view) {
        SCOPED_TRACE(view);
        UsersRun run;
        run.Frame()->SwitchView(view);
        run.Frame()->SelectUser(3);
        // Cancel does nothing.
        run.msgs.QueueAnswer(IDCANCEL);
        // Ran tells only that the command was carried out; that Cancel changed nothing is shown by
        // the flag and the values.
        EXPECT_EQ(RunCommand(*run.Frame(), kRemoveAll), CmdResult::Ran);
        EXPECT_FALSE(run.Doc()->IsModified());
        EXPECT_EQ(Entries(run.folder->Data()), "1:20 2:03 3:33");
        // OK: carol's folder value and filter value go; the locked folder
        // keeps hers.
        run.msgs = FakeMsgService();
        // The fresh fake has forgotten the cancelled question, so the two requests counted below
        // are this run's question and its closing report.
        run.msgs.QueueAnswer(IDOK);
        EXPECT_EQ(RunCommand(*run.Frame(), kRemoveAll), CmdResult::Ran);
        ASSERT_EQ(run.msgs.Requests().size(), 2u);
        EXPECT_EQ(run.msgs.Requests()[0].args, QStringList{"carol"});
        EXPECT_EQ(run.msgs.Requests()[1].textId, IDS_RESTRICTIONS_REMOVED);
        // The report counts only what was really removed: one value on the folder and one on the
        // filter make 2, and the one kept on the locked folder is left out.
        EXPECT_EQ(run.msgs.Requests()[1].args, QStringList({"2", "carol"}));
        EXPECT_EQ(Entries(run.folder->Data()), "1:20 2:03");
        EXPECT_EQ(Entries(run.locked->Data()), "1:30 3:22");
        EXPECT_TRUE(run.Doc()->IsModified());
    }
}

TEST(RemoveAll, TheShownRestrictedListFollows)
{
    RestrictedListRun run;
    ASSERT_FALSE(testing::Test::HasFailure());
    run.Frame()->SelectUser(3);
    EXPECT_EQ(run.FolderImage(), 3); // carol's own hidden folder
    run.msgs.QueueAnswer(IDOK);
    EXPECT_EQ(RunCommand(*run.Frame(), kRemoveAll), CmdResult::Ran);
    // Carol's own value was what hid the folder. With it gone, row 0 has to turn to the plain
    // picture without a change of view or user.
    EXPECT_EQ(run.FolderImage(), 1);
    EXPECT_EQ(run.Shown(), run.Afresh());
}

TEST(RemoveAll, DefaultIsNamedWithItsText)
{
    UsersRun run;
    run.Frame()->SelectUser(0);
    // The starting data holds nothing for Default, so a value is added to give the command
    // something to remove.
    EditData(run.folder).SetUserAttr(0, 2, 1);
    run.msgs.QueueAnswer(IDOK);
    EXPECT_EQ(RunCommand(*run.Frame(), kRemoveAll), CmdResult::Ran);
    ASSERT_EQ(run.msgs.Requests().size(), 2u);
    // Both messages must use the language text for Default, the same one that the user combo shows
    // in row 0.
    EXPECT_EQ(run.msgs.Requests()[0].args, QStringList{GetLangString(IDL_DEFAULT_USER)});
    EXPECT_EQ(run.msgs.Requests()[1].args[1], GetLangString(IDL_DEFAULT_USER));
    // A default pair here means that no value of the Default user is left on the folder.
    EXPECT_EQ(run.folder->Data().GetUserAttr(0), AttrPair{});
}

} // namespace
