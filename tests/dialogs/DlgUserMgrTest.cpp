/*
 * Runs the user manager through DlgUserMgr::Do and checks the list it hands back: edits and their
 * order, refused names, Enter in the name field, and Cancel. A lambda queued on m_runner edits the
 * open dialog while Do is running, and Do then returns the edited items, or nothing after Cancel.
 * Facts that hold only while the dialog is open are copied to local flags by the lambda and
 * checked afterwards. Each item carries an optional key, by which a renamed user can be told from
 * a new one.
 */
#include "DialogTestHelpers.h"

#include "dialogs/DlgUserMgr.h"
#include "model/UserListEdit.h"
#include "platform/MemWinFs.h"
#include "support/FakeMsgService.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

using DlgUserMgrTest = DialogTest;

// Writes each item as name#key, or name#new when it has no key, joined by spaces, so that names,
// keys and order are compared in one string such as "Guest#new alicia#1".
QString Describe(const std::vector<UserEditItem>& items)
{
    QStringList out;
    for (const UserEditItem& i : items)
        out.append(i.m_name + (i.m_key ? QStringLiteral("#%1").arg(*i.m_key) : QStringLiteral("#new")));
    return out.join(u' ');
}

// The name goes in as key strokes, so the dialog sees it as typed by the user. An empty name sends
// no keys and leaves the field cleared.
void TypeName(QDialog& d, const QString& name)
{
    auto* combo = DlgItem<QComboBox>(d, IDC_USERS_NAME);
    combo->lineEdit()->clear();
    QTest::keyClicks(combo->lineEdit(), name);
}

void Select(QDialog& d, int row)
{
    DlgItem<QListWidget>(d, IDC_USERS_LIST)->setCurrentRow(row);
}

TEST_F(DlgUserMgrTest, EditsGiveNamesInOrderWithTheirKeys)
{
    MemWinFs fs;
    fs.SetUserAccounts({QStringLiteral("Admin"), QStringLiteral("Guest")});
    const std::vector<UserEditItem> in = {{QStringLiteral("alice"), 1}, {QStringLiteral("bob"), 2}};
    // The list goes from alice, bob to alice, bob, Guest, then alicia, bob, Guest, then alicia,
    // Guest and finally Guest, alicia. Up needs no new selection, because removing bob at row 1
    // makes Guest the current row there.
    m_runner.Queue([&](QDialog& d) {
        auto* combo = DlgItem<QComboBox>(d, IDC_USERS_NAME);
        EXPECT_EQ(combo->count(), 2); // the host accounts are offered
        combo->setCurrentIndex(1);    // Guest
        Click(d, IDC_USERS_ADD);
        Select(d, 0);
        TypeName(d, QStringLiteral("alicia"));
        Click(d, IDC_USERS_RENAME); // rename alice
        Select(d, 1);
        Click(d, IDC_USERS_REMOVE); // remove bob
        Click(d, IDC_USERS_UP);     // Guest up
        Click(d, IDOK);
    });
    const auto out = DlgUserMgr::Do(nullptr, DlgUserMgr::UsersMode, in, fs);
    ASSERT_TRUE(out);
    // alicia still has alice's key 1, so a rename keeps the identity, while the added Guest has
    // none.
    EXPECT_EQ(Describe(*out), QStringLiteral("Guest#new alicia#1"));
    EXPECT_TRUE(m_msgs.Requests().empty());
}

TEST_F(DlgUserMgrTest, BadNamesKeepTheDialogOpen)
{
    MemWinFs fs;
    // A name of the most characters a user name can have, and one more.
    const QString longest = QStringLiteral("DOMAIN\\") + QString(kMaxUserNameChars - 7, u'n');
    const QString tooLong = longest + u'n';
    // Each name is added to a list that already holds alice and DOM\x. ALICE therefore counts as a
    // duplicate in either mode, whatever its letter case, while DOM.x is refused beside DOM\x in
    // UsersMode but accepted in TrustedUsersMode.
    struct Case {
        int mode;
        QString name;
        // The id of the one message expected, or 0 when the name must be accepted.
        int textId;
    } cases[] = {
        {DlgUserMgr::UsersMode, "", IDS_USER_NAME_EMPTY},
        {DlgUserMgr::UsersMode, "ALICE", IDS_USER_NAME_TWICE},
        {DlgUserMgr::UsersMode, "default", IDS_USER_NAME_DEFAULT},
        {DlgUserMgr::UsersMode, "<40107>", IDS_USER_NAME_DEFAULT},
        {DlgUserMgr::UsersMode, "a*b", IDS_USER_NAME_BAD_CHARS},
        {DlgUserMgr::UsersMode, "CON", IDS_USER_NAME_NO_FILE},
        {DlgUserMgr::UsersMode, "DOM.x", IDS_USER_NAME_SAME_FILE},
        {DlgUserMgr::TrustedUsersMode, "DOM.x", 0},
        // The trusted users follow the same rules for an account's name.
        {DlgUserMgr::TrustedUsersMode, "a<b>&\"c", IDS_USER_NAME_BAD_CHARS},
        {DlgUserMgr::TrustedUsersMode, "ALICE", IDS_USER_NAME_TWICE},
        {DlgUserMgr::UsersMode, tooLong, IDS_USER_NAME_TOO_LONG},
        {DlgUserMgr::TrustedUsersMode, tooLong, IDS_USER_NAME_TOO_LONG},
        {DlgUserMgr::TrustedUsersMode, longest, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // A message service for this case alone, so that the count of requests starts at zero. It
        // is declared before the scope object that refers to it and so outlives it.
        FakeMsgService msgs;
        ScopedMsgService useMsgs(&msgs);
        bool stayedOpen = false;
        m_runner.Queue([&](QDialog& d) {
            TypeName(d, c.name);
            Click(d, IDC_USERS_ADD);
            // Read between Add and OK, since the dialog is closed by the time Do returns. It must
            // be true for accepted names too.
            stayedOpen = d.isVisible();
            // OK hands back the list as it stands; a refused name still in the field is neither
            // added nor reported a second time.
            Click(d, IDOK);
        });
        const auto out =
            DlgUserMgr::Do(nullptr, c.mode, {{QStringLiteral("alice"), 1}, {QStringLiteral("DOM\\x"), 2}}, fs);
        ASSERT_TRUE(out);
        EXPECT_TRUE(stayedOpen);
        if (c.textId) {
            ASSERT_EQ(msgs.Requests().size(), 1u);
            EXPECT_EQ(msgs.Requests()[0].textId, c.textId);
            EXPECT_EQ(out->size(), 2u); // nothing was added
        } else {
            EXPECT_TRUE(msgs.Requests().empty());
            ASSERT_EQ(out->size(), 3u);
            EXPECT_EQ(out->back().m_name, c.name); // as typed, every character
        }
    }
}

// Enter in the name field adds the typed name and leaves the dialog open;
// with nothing new typed, Enter is OK.
TEST_F(DlgUserMgrTest, EnterInTheNameFieldAddsTheName)
{
    MemWinFs fs;
    bool openAfterAdd = false;
    bool addIsDefault = false;
    bool okIsDefault = false;
    m_runner.Queue([&](QDialog& d) {
        auto* combo = DlgItem<QComboBox>(d, IDC_USERS_NAME);
        okIsDefault = Item<QPushButton>(d, IDOK)->isDefault();
        TypeName(d, QStringLiteral("carol"));
        // Typing a new name moves the default button from OK to Add, and that is what makes the
        // next Enter add instead of close.
        addIsDefault = Item<QPushButton>(d, IDC_USERS_ADD)->isDefault() && !Item<QPushButton>(d, IDOK)->isDefault();
        // The main Return key adds and the keypad's Enter below confirms, so both keys are
        // covered. The second press must not add carol again.
        QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
        openAfterAdd = d.isVisible();
        QTest::keyClick(combo->lineEdit(), Qt::Key_Enter); // the field shows the new row: OK
    });
    const auto out = DlgUserMgr::Do(nullptr, DlgUserMgr::TrustedUsersMode, {{QStringLiteral("alice"), 1}}, fs);
    EXPECT_TRUE(okIsDefault);
    EXPECT_TRUE(addIsDefault);
    EXPECT_TRUE(openAfterAdd);
    ASSERT_TRUE(out);
    EXPECT_EQ(Describe(*out), QStringLiteral("alice#1 carol#new"));
    EXPECT_TRUE(m_msgs.Requests().empty());
}

TEST_F(DlgUserMgrTest, CancelGivesNothing)
{
    MemWinFs fs;
    m_runner.Queue([&](QDialog& d) {
        // An edit is made first so that Cancel has something to discard.
        Click(d, IDC_USERS_REMOVE);
        Click(d, IDCANCEL);
    });
    // The result is empty rather than an empty list, so a caller can tell Cancel from a list whose
    // users were all removed.
    EXPECT_FALSE(DlgUserMgr::Do(nullptr, 0, {{QStringLiteral("alice"), 1}}, fs));
}

} // namespace
