// The protection wizard through its real pages: a QWizard driven with QTest
// through the modal seam, over a folder tree of drive C: with C:\Data,
// C:\Data\notes.txt and the locked-to-be C:\Vault. Each test ends on the
// folder item (its pairs, passwords, legacy lock value and bytes) or on the
// messages shown.
// Also covers ProtectionWizardDlg.cpp.
#include "dialogs/ProtectionWizardDlg.h"
#include "model/CheckFixture.h"
#include "platform/Crypto.h"
#include "platform/HistList.h"
#include "platform/RegKey.h"
#include "platform/Resource.h"
#include "platform/Texts.h"
#include "support/FakeBrowseService.h"
#include "support/FakeHelpService.h"
#include "support/ScriptedModalRunner.h"
#include "support/WizardScript.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <algorithm>
#include <functional>
#include <set>

namespace {

using checktest::CheckFixture;

// Tests compare a message's whole style value with these, so the button set and the icon both have
// to match.
constexpr uint32_t kInfo = MB_OK | MB_ICONINFORMATION;
constexpr uint32_t kWarn = MB_OK | MB_ICONEXCLAMATION;

// Plays the part of the window that hosts the wizard. Its state is public, so a test sets the
// selection, the view or a running label edit directly and reads back what the wizard did to them.
class TestWizardHost : public WizardHost {
public:
    explicit TestWizardHost(AttrCommands& attrs, UserList& users) : m_attrs(attrs), m_users(users) {}
    AttrCommands& Attrs() override { return m_attrs; }
    // With no selection set this gives the root item and not null. A run without an item then
    // starts on the path page, which several tests rely on.
    FolderNode* GetSelectedItem() const override
    {
        return m_selection ? m_selection : m_attrs.Checks().Tree().GetRootItem();
    }
    // Reports whether an edit was running and ends it, so only the first call after m_editing is
    // set returns true.
    bool EndLabelEditIfActive() override
    {
        const bool was = m_editing;
        m_editing = false;
        return was;
    }
    QString GetUserNameById(uint16_t id) const override
    {
        QString name;
        m_users.GetUserNameById(id, name, 65);
        return name;
    }
    ViewMode GetViewMode() const override { return m_viewMode; }
    void SwitchView(ViewMode mode) override { m_viewMode = mode; }
    void RunIdleLoop() override { ++m_idleLoops; }

    AttrCommands& m_attrs;
    UserList& m_users;
    FolderNode* m_selection = nullptr;
    bool m_editing = false;
    ViewMode m_viewMode = FolderTreeView;
    int m_idleLoops = 0;
};

// --- driving the sheet

using wizscript::Back;
using wizscript::Cancel;
using wizscript::Ctl;
using wizscript::Next;
using wizscript::PageOf;

// Replaces whatever the path page already shows, which may be a filled-in path, and stays on the
// page; the caller presses Next. A failed ASSERT here returns only from this helper, and the
// calling script goes on.
void TypePath(CProtectionSheet& s, const QString& path)
{
    auto* combo = Ctl<QComboBox>(s, IDC_WIZ_PATH_COMBO);
    ASSERT_NE(combo, nullptr);
    combo->lineEdit()->clear();
    QTest::keyClicks(combo->lineEdit(), path);
}

// Fills the password edit and then its confirmation, clearing each one first because a stored
// password may already be shown. Different texts are allowed, which is how the mismatch messages
// are reached.
void TypePasswords(CProtectionSheet& s, const QString& first, const QString& second)
{
    for (const auto& [id, text] : {std::pair{IDC_WIZ_PASSWORD, first}, std::pair{IDC_WIZ_CONFIRM, second}}) {
        auto* edit = Ctl<QLineEdit>(s, id);
        ASSERT_NE(edit, nullptr);
        edit->clear();
        QTest::keyClicks(edit, text);
    }
}

// Checks that the button exists and is enabled before clicking. A click on a disabled button does
// nothing, and the test would then fail much later, at a place that does not show the cause.
void Click(CProtectionSheet& s, int id)
{
    auto* b = Ctl<QAbstractButton>(s, id);
    ASSERT_NE(b, nullptr) << id;
    ASSERT_TRUE(b->isEnabled()) << id;
    wizscript::Click(s, id);
}

// Adds the real wizard service to the check fixture, with a test host and fakes for the modal
// loop, browsing and help. Scripts press the wizard's own buttons, and the tests then read the
// folder items.
class ProtectionWizardTest : public CheckFixture {
protected:
    void SetUp() override
    {
        CheckFixture::SetUp();
        // Loops of cases set up again: back to one user and a fresh host.
        m_users.ResetUserList();
        m_host.m_userCount = 1;
        m_host.m_modified = false;
        m_host.m_selected = nullptr;
        m_wizHost.m_selection = nullptr;
        m_wizHost.m_viewMode = FolderTreeView;
        m_msgs.Clear();
        // A question for which no answer was queued gets IDCANCEL, so nothing is agreed to by
        // accident. A test that needs a Yes has to queue it or change this default.
        m_msgs.SetDefaultAnswer(IDCANCEL);
        // In this mode a text comes back as its id in angle brackets, which is why the tests
        // compare with strings such as "<40289>" and do not depend on wording.
        SetTextTokenMode(true);
        // The path history is kept in the registry and would outlast a test. One test expects
        // exactly one path in it, so paths left by earlier runs have to go.
        RegKey::DeleteKey(QString::fromLatin1(CSHistList::kBaseKey));
    }
    // The token mode is set through a free function and not held by the fixture, so it is switched
    // off here before other tests use texts.
    void TearDown() override { SetTextTokenMode(false); }

    // The user list and the host's count are separate and have to agree, so both change here. Bob
    // gets id 1; id 0 is the entry that the user page shows as "<40107>".
    void AddUser()
    {
        m_users.AppendUser(1, QStringLiteral("bob"));
        m_host.m_userCount = 2;
    }
    // Gives the folder stored passwords (text may be empty: known only by
    // its digest).
    void SetPasswords(FolderNode* item, const std::vector<std::pair<QString, FolderPwHash>>& entries)
    {
        FolderItemData& d = EditData(item);
        // Old entries are cleared first, so a call replaces the folder's passwords and a test may
        // call this again for its next case.
        d.ClearPasswords();
        FolderPwList& list = d.EnsurePwList();
        for (size_t i = 0; i < entries.size(); ++i)
            list.SetEntry(uint32_t(i), FOLDER_PW_ANY_LOCAL_USER, entries[i].second, entries[i].first);
        // The legacy value is made from the text of the first entry alone, the same relation the
        // tests expect after the wizard has changed the passwords.
        if (!entries.empty())
            d.SetLegacyLock(Encode_New(entries[0].first));
        Recompute();
    }
    // Pairs a text with its own digest. An entry known only by its digest is written out by hand
    // instead, as an empty text with the digest of some other text.
    static std::pair<QString, FolderPwHash> Pw(const QString& text) { return {text, CalcFolderPWHash(text)}; }

    using Script = std::function<void(CProtectionSheet&)>;
    // Queues the script, then starts the wizard, and returns whether the wizard applied its
    // changes. The script runs while RunProtectionWizard is still on the stack, so it may capture
    // the test's locals by reference. The queue keeps a copy of the script itself. A script that
    // returns with the sheet still open ends the run without applying it.
    bool Run(const WizardRequest& request, Script script)
    {
        m_runner.Queue([script](QDialog& d) {
            auto* sheet = qobject_cast<CProtectionSheet*>(&d);
            ASSERT_NE(sheet, nullptr);
            script(*sheet);
        });
        return m_service.RunProtectionWizard(request);
    }
    // slotOrUser depends on the mask: a password slot counted from 0 for the password pages, a
    // user id for the restriction pages. With -1 none is given, and a password run then adds a new
    // password.
    static WizardRequest Request(unsigned mask, FolderNode* item, int slotOrUser = -1, const QString& path = {})
    {
        WizardRequest r;
        r.mask = mask;
        r.item = item;
        r.slotOrUser = slotOrUser;
        r.path = path;
        return r;
    }
    // Gives each shown message as its text id and style, in order. Comparing the whole list also
    // catches a message too many; the arguments are left out.
    std::vector<std::pair<int, uint32_t>> Msgs() const
    {
        std::vector<std::pair<int, uint32_t>> out;
        for (const MsgRequest& r : m_msgs.Requests())
            out.emplace_back(r.textId, r.style);
        return out;
    }

    TestWizardHost m_wizHost{m_attrs, m_users};
    // The service asks for its host through a function at the time of the run, so changes a test
    // makes to m_wizHost after construction are seen. The second function gives the parent widget,
    // and there is none here.
    QtProtectionWizard m_service{[this]() -> WizardHost* { return &m_wizHost; }, []() -> QWidget* { return nullptr; }};
    ScriptedModalRunner m_runner;
    ScopedModalRunner m_useRunner{&m_runner};
    FakeBrowseService m_browse;
    ScopedBrowseService m_useBrowse{&m_browse};
    FakeHelpService m_help;
    ScopedHelpService m_useHelp{&m_help};
};

// --- the masks: first page, the pages Next visits, where Back returns

struct MaskCase {
    const char* name;
    // Each bit of the mask allows pages. The cases show 1 for the path page, 4 for the user page,
    // 8 and 16 together for visibility and access, 32 for the password choice, 64 for the password
    // text and 128 for its properties. So 224 = 32 + 64 + 128 gives the three password pages,
    // while 255 allows them all and the chosen method decides which branch is walked.
    unsigned mask;
    bool twoUsers;
    const char* item; // null: none given (the tree's selection is C:\Data)
    const char* path; // a dropped path
    bool lockedVault; // C:\Vault carries two passwords
    // For masks 24 and 28 this is a user id, for 64, 128, 192 and 224 a password slot.
    int slotOrUser;
    bool chooseRestrict; // on the method page
    // Each page is listed once, in the order of its first visit, so the return to a page after
    // Back adds nothing.
    std::vector<int> pages;
    int backFrom; // 0: no Back
    // The page Back has to land on. It stays 0 when backFrom is 0, because the test then never
    // presses Back and its own landing value is still 0.
    int backTo;
};

// clang-format off
const MaskCase kMaskCases[] = {
    {"255 on the root", 255, false, "", nullptr, false, -1, false,
     {IDD_WIZ_SELECT_FOLDER, IDD_WIZ_METHOD, IDD_WIZ_SELECT_PASSWORD, IDD_WIZ_SET_PASSWORD, IDD_WIZ_PASSWORD_PROPS},
     IDD_WIZ_SELECT_PASSWORD, IDD_WIZ_METHOD},
    {"255 on a folder, restrict, two users", 255, true, "C:\\Data", nullptr, false, -1, true,
     {IDD_WIZ_METHOD, IDD_WIZ_USER, IDD_WIZ_VISIBILITY, IDD_WIZ_ACCESS}, IDD_WIZ_USER, IDD_WIZ_METHOD},
    {"255 on a locked folder", 255, false, "C:\\Vault", nullptr, true, -1, false,
     {IDD_WIZ_METHOD, IDD_WIZ_SELECT_PASSWORD, IDD_WIZ_SET_PASSWORD, IDD_WIZ_PASSWORD_PROPS},
     IDD_WIZ_SET_PASSWORD, IDD_WIZ_SELECT_PASSWORD},
    {"255 with a dropped file", 255, true, nullptr, "C:\\Data\\notes.txt", false, -1, false,
     {IDD_WIZ_SELECT_FOLDER, IDD_WIZ_METHOD, IDD_WIZ_USER, IDD_WIZ_VISIBILITY, IDD_WIZ_ACCESS},
     IDD_WIZ_VISIBILITY, IDD_WIZ_USER},
    {"24, one user", 24, false, "C:\\Data", nullptr, false, 0, false,
     {IDD_WIZ_VISIBILITY, IDD_WIZ_ACCESS}, IDD_WIZ_ACCESS, IDD_WIZ_VISIBILITY},
    {"28, one user drops the user page", 28, false, "C:\\Data", nullptr, false, 0, false,
     {IDD_WIZ_VISIBILITY, IDD_WIZ_ACCESS}, 0, 0},
    {"28, two users", 28, true, "C:\\Data", nullptr, false, 1, false,
     {IDD_WIZ_USER, IDD_WIZ_VISIBILITY, IDD_WIZ_ACCESS}, IDD_WIZ_VISIBILITY, IDD_WIZ_USER},
    {"29 without an item: the selection", 29, true, nullptr, nullptr, false, -1, false,
     {IDD_WIZ_USER, IDD_WIZ_VISIBILITY, IDD_WIZ_ACCESS}, IDD_WIZ_VISIBILITY, IDD_WIZ_USER},
    {"64 on a locked folder", 64, false, "C:\\Vault", nullptr, true, 0, false,
     {IDD_WIZ_SET_PASSWORD}, 0, 0},
    {"128 on a locked folder", 128, false, "C:\\Vault", nullptr, true, 1, false,
     {IDD_WIZ_PASSWORD_PROPS}, 0, 0},
    {"192, a new password", 192, false, "C:\\Data", nullptr, false, 0, false,
     {IDD_WIZ_SET_PASSWORD, IDD_WIZ_PASSWORD_PROPS}, IDD_WIZ_PASSWORD_PROPS, IDD_WIZ_SET_PASSWORD},
    {"193 without an item: the selection", 193, false, nullptr, nullptr, false, -1, false,
     {IDD_WIZ_SET_PASSWORD, IDD_WIZ_PASSWORD_PROPS}, IDD_WIZ_PASSWORD_PROPS, IDD_WIZ_SET_PASSWORD},
    {"224 on a locked folder", 224, true, "C:\\Vault", nullptr, true, 0, false,
     {IDD_WIZ_SELECT_PASSWORD, IDD_WIZ_SET_PASSWORD, IDD_WIZ_PASSWORD_PROPS},
     IDD_WIZ_PASSWORD_PROPS, IDD_WIZ_SET_PASSWORD},
};
// clang-format on

TEST_F(ProtectionWizardTest, MasksGiveTheirPagesInOrderAndBackReturnsWhereItShould)
{
    for (const MaskCase& c : kMaskCases) {
        SCOPED_TRACE(c.name);
        // All cases share one fixture object, so the state is built again for each of them; gtest
        // itself calls SetUp only once for the whole loop.
        SetUp();
        if (c.twoUsers)
            AddUser();
        if (c.lockedVault)
            SetPasswords(m_vault, {Pw(QStringLiteral("alpha")), Pw(QStringLiteral("beta"))});
        // Set for every case but used only by those that pass no item, such as 29 and 193, where
        // it takes the place of the item.
        m_wizHost.m_selection = m_data;
        // Null stays null, so that the run falls back on the selection or the dropped path. A
        // string without characters gives the root, and other strings are looked up in the tree.
        FolderNode* item = c.item ? (*c.item ? Item(c.item) : m_tree.GetRootItem()) : nullptr;
        std::vector<int> visited;
        int backLanded = 0;
        bool closed = false;
        const bool applied = Run(Request(c.mask, item, c.slotOrUser, c.path ? QString::fromLatin1(c.path) : QString()),
                                 [&](CProtectionSheet& s) {
                                     // The limit ends the loop if a page refuses to let go. The
                                     // longest case needs far fewer steps: 255 on the root visits
                                     // five pages and spends one more step on Back, six in all.
                                     for (int step = 0; step < 12 && s.isVisible(); ++step) {
                                         const int page = PageOf(s);
                                         if (std::find(visited.begin(), visited.end(), page) == visited.end())
                                             visited.push_back(page);
                                         // Back is pressed once only. backLanded is 0 until then;
                                         // without that test the loop would go back each time it
                                         // reached this page and never get to the end.
                                         if (page == c.backFrom && !backLanded) {
                                             Back(s);
                                             backLanded = PageOf(s);
                                             // Next returns to the page Back came from, and the
                                             // next step of the loop then handles that page in the
                                             // ordinary way.
                                             Next(s);
                                             continue;
                                         }
                                         // The path is typed only into an empty box. With a
                                         // dropped file the page already shows its path, and
                                         // typing C:\Data would replace what the case is about.
                                         if (page == IDD_WIZ_SELECT_FOLDER &&
                                             Ctl<QComboBox>(s, IDC_WIZ_PATH_COMBO)->currentText().isEmpty())
                                             TypePath(s, QStringLiteral("C:\\Data"));
                                         if (page == IDD_WIZ_METHOD && c.chooseRestrict)
                                             Click(s, IDC_WIZ_RESTRICT);
                                         // "gamma" is neither of the vault's stored "alpha" and
                                         // "beta". A text equal to another stored password would
                                         // be refused with a message and the page would stay.
                                         if (page == IDD_WIZ_SET_PASSWORD)
                                             TypePasswords(s, QStringLiteral("gamma"), QStringLiteral("gamma"));
                                         Next(s);
                                     }
                                     // Read at the end of the script, so that leaving the loop by
                                     // its step limit with the sheet still open counts as a
                                     // failure.
                                     closed = !s.isVisible();
                                 });
        EXPECT_EQ(visited, c.pages);
        EXPECT_EQ(backLanded, c.backTo);
        EXPECT_TRUE(closed);
        EXPECT_TRUE(applied);
        // gtest evaluates the streamed part only when the check fails, and then the list has at
        // least one entry, so front() is not called on an empty list.
        EXPECT_TRUE(m_msgs.Requests().empty()) << m_msgs.Requests().front().textId;
        TearDown();
        m_msgs.Clear();
    }
}

// --- end to end on the item

TEST_F(ProtectionWizardTest, LockFromTheRootTypedFolderKeptInHistory)
{
    const bool applied = Run(Request(255, m_tree.GetRootItem()), [&](CProtectionSheet& s) {
        EXPECT_EQ(PageOf(s), IDD_WIZ_SELECT_FOLDER);
        // The root has no folder path of its own, so the path box starts empty and the user has to
        // name a folder.
        EXPECT_EQ(Ctl<QComboBox>(s, IDC_WIZ_PATH_COMBO)->currentText(), QString());
        TypePath(s, QStringLiteral("C:\\Vault"));
        Next(s);
        ASSERT_EQ(PageOf(s), IDD_WIZ_METHOD);
        EXPECT_TRUE(Ctl<QRadioButton>(s, IDC_WIZ_LOCK)->isChecked());
        Next(s);
        // The password choice is shown even though this folder has no password yet; Next accepts
        // it as it stands and goes on to the new password.
        ASSERT_EQ(PageOf(s), IDD_WIZ_SELECT_PASSWORD);
        Next(s);
        ASSERT_EQ(PageOf(s), IDD_WIZ_SET_PASSWORD);
        EXPECT_EQ(Ctl<QLineEdit>(s, IDC_WIZ_PASSWORD)->echoMode(), QLineEdit::Password);
        // There is nothing stored in this slot to delete, so the button is hidden. A run on a
        // stored password shows it, as the deletion test relies on.
        EXPECT_FALSE(Ctl<QPushButton>(s, IDC_WIZ_DELETE)->isVisible());
        TypePasswords(s, QStringLiteral("Open Sesame"), QStringLiteral("Open Sesame"));
        Next(s);
        ASSERT_EQ(PageOf(s), IDD_WIZ_PASSWORD_PROPS);
        Click(s, IDC_WIZ_NETWORK);     // any network user too
        Click(s, IDC_WIZ_READ_ONLY);   // read-only
        Click(s, IDC_WIZ_LOCK_SCREEN); // lock with the screen
        Next(s);
    });
    EXPECT_TRUE(applied);
    const FolderItemData& d = m_vault->Data();
    ASSERT_TRUE(d.HasPasswords());
    const FolderPwList& list = *d.GetPwList();
    ASSERT_EQ(list.GetCount(), 1u);
    EXPECT_EQ(list.GetEntry(0)->GetText(), QStringLiteral("Open Sesame"));
    EXPECT_EQ(list.GetEntry(0)->GetHash(), CalcFolderPWHash(QStringLiteral("Open Sesame")));
    // Local users are allowed from the start and were not clicked; the three clicks on the page
    // add the other three flags.
    EXPECT_EQ(list.GetEntry(0)->GetFlags(), FOLDER_PW_ANY_LOCAL_USER | FOLDER_PW_ANY_NETWORK_USER |
                                                FOLDER_PW_READ_ONLY | FOLDER_PW_LOCK_ON_SCREEN_LOCK);
    EXPECT_EQ(d.GetLegacyLock(), Encode_New(QStringLiteral("Open Sesame")));
    // The first number of a pair is the access and the second the visibility. A lock stores 3 and
    // 2, which is no access and shown empty, for user 0.
    EXPECT_EQ(d.GetUserAttr(0), (AttrPair{3, 2}));
    EXPECT_TRUE(m_host.m_modified);
    EXPECT_EQ(m_host.m_selected, m_vault);
    EXPECT_FALSE(m_host.m_switched);
    CSHistList history;
    history.Load(QStringLiteral("QSW_SelectFolder"));
    EXPECT_EQ(history.Items(), QStringList{QStringLiteral("C:\\Vault")});
}

// The command's own checks come first and hand their request to the queued function, which starts
// the real wizard with it. This covers the path from RestrictItem through the pages to the stored
// pair.
TEST_F(ProtectionWizardTest, RestrictForTheSecondUserThroughRestrictItem)
{
    AddUser();
    // The run starts in another view, so finding RestrictedView at the end shows that the wizard
    // switched it.
    m_wizHost.m_viewMode = LockedView;
    bool applied = false;
    m_wizard.QueueFinish([&](const WizardRequest& r) {
        applied = Run(r, [&](CProtectionSheet& s) {
            ASSERT_EQ(PageOf(s), IDD_WIZ_USER);
            auto* list = Ctl<QListWidget>(s, IDC_WIZ_USERS);
            ASSERT_EQ(list->count(), 2);
            // Rows take mouse events through the list's viewport, so the click goes there, at the
            // middle of the second row's rectangle.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
            Next(s);
            ASSERT_EQ(PageOf(s), IDD_WIZ_VISIBILITY);
            // The question is put together from two texts and the user's name. With only one user
            // the name part is left out and the line is just "<40289>:".
            EXPECT_EQ(Ctl<QLabel>(s, IDC_WIZ_VIS_QUESTION)->text(), QStringLiteral("<40289> <40274> 'bob':"));
            Click(s, IDC_VIS_HIDDEN);
            // The description follows the choice at once, before Next is pressed.
            EXPECT_EQ(Ctl<QLabel>(s, IDC_WIZ_DESCRIPTION)->text(), QStringLiteral("<40291>"));
            Next(s);
            ASSERT_EQ(PageOf(s), IDD_WIZ_ACCESS);
            Click(s, IDC_ACC_READ_ONLY);
            Next(s);
            EXPECT_FALSE(s.isVisible());
        });
        return applied;
    });
    EXPECT_TRUE(m_checks.RestrictItem(m_data, nullptr, kCurrentUser));
    EXPECT_TRUE(applied);
    // Read-only is 2 and hidden is 3, stored for bob alone. The pair of user 0 stays at 0 and 0,
    // which is Default for both.
    EXPECT_EQ(m_data->Data().GetUserAttr(1), (AttrPair{2, 3}));
    EXPECT_EQ(m_data->Data().GetUserAttr(0), (AttrPair{0, 0}));
    EXPECT_EQ(m_wizHost.m_viewMode, RestrictedView);
    EXPECT_TRUE(m_host.m_modified);
}

TEST_F(ProtectionWizardTest, AFileOffersRestrictOnlyAndNoEmpty)
{
    // The arguments are the user, the access and the visibility. Empty cannot be chosen for a
    // file, so the page has to fall back to Default even though this value is stored.
    EditData(m_file).SetUserAttr(0, 0, 2); // a stored Empty
    const QString path = QStringLiteral("C:\\Data\\notes.txt");
    // No item is given, only a path, as when a file is dropped. The path page therefore comes
    // first with the path already filled in.
    const bool applied = Run(Request(255, nullptr, -1, path), [&](CProtectionSheet& s) {
        ASSERT_EQ(PageOf(s), IDD_WIZ_SELECT_FOLDER);
        EXPECT_EQ(Ctl<QComboBox>(s, IDC_WIZ_PATH_COMBO)->currentText(), path);
        Next(s);
        ASSERT_EQ(PageOf(s), IDD_WIZ_METHOD);
        // Only folders can carry passwords, so Lock is disabled for a file and Restrict is already
        // chosen; Next needs no click here.
        EXPECT_FALSE(Ctl<QRadioButton>(s, IDC_WIZ_LOCK)->isEnabled());
        EXPECT_TRUE(Ctl<QRadioButton>(s, IDC_WIZ_RESTRICT)->isChecked());
        EXPECT_TRUE(Ctl<QLabel>(s, IDC_WIZ_FILE_NOTE)->isVisible());
        Next(s);
        ASSERT_EQ(PageOf(s), IDD_WIZ_VISIBILITY);
        EXPECT_FALSE(Ctl<QRadioButton>(s, IDC_VIS_EMPTY)->isEnabled());
        EXPECT_TRUE(Ctl<QRadioButton>(s, IDC_VIS_DEFAULT)->isChecked());
        EXPECT_EQ(Ctl<QLabel>(s, IDC_WIZ_DESCRIPTION)->text(), QStringLiteral("<40290>"));
        Click(s, IDC_VIS_HIDDEN);
        // A hidden file has its own description, 40292, where a hidden folder shows 40291.
        EXPECT_EQ(Ctl<QLabel>(s, IDC_WIZ_DESCRIPTION)->text(), QStringLiteral("<40292>"));
        Next(s);
        Click(s, IDC_ACC_NO_ACCESS);
        EXPECT_EQ(Ctl<QLabel>(s, IDC_WIZ_DESCRIPTION)->text(), QStringLiteral("<40302>"));
        Next(s);
    });
    EXPECT_TRUE(applied);
    // No access and hidden, 3 and 3, replace the stored pair of 0 and 2.
    EXPECT_EQ(m_file->Data().GetUserAttr(0), (AttrPair{3, 3}));
}

// --- password edits

TEST_F(ProtectionWizardTest, DeletingPasswords)
{
    struct Case {
        const char* name;
        std::vector<std::pair<QString, FolderPwHash>> stored;
        // The slot counts from 0, so 1 deletes the second password.
        int slot;
        std::vector<QString> left; // texts left, in order
        // The legacy value belongs to the password that is first after the deletion. Deleting
        // "alpha" before "beta" gives the value of "beta"; with no password left it is 0.
        uint32_t legacy;
    };
    // A digest whose text the folder does not know. The wizard can keep such a password but cannot
    // show it.
    const FolderPwHash digestOnly = CalcFolderPWHash(QStringLiteral("hidden"));
    const Case cases[] = {
        {"the first of two", {Pw("alpha"), Pw("beta")}, 0, {"beta"}, Encode_New(QStringLiteral("beta"))},
        {"the second of two", {Pw("alpha"), Pw("beta")}, 1, {"alpha"}, Encode_New(QStringLiteral("alpha"))},
        {"the only one", {Pw("alpha")}, 0, {}, 0},
        // The folder stays locked by the digest; the legacy value is 0.
        {"the first before a digest-only one", {Pw("alpha"), {QString(), digestOnly}}, 0, {""}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Writing the entries anew is enough to restore the folder, so this loop does not need the
        // full SetUp for each case.
        SetPasswords(m_vault, c.stored);
        m_msgs.Clear();
        m_msgs.QueueAnswer(IDYES);
        const bool applied = Run(Request(64, m_vault, c.slot), [&](CProtectionSheet& s) {
            ASSERT_EQ(PageOf(s), IDD_WIZ_SET_PASSWORD);
            // 40308 is the header for a stored password; a new one shows 40307. Headers are bold
            // rich text, so the angle brackets of the token arrive escaped.
            EXPECT_EQ(Ctl<QLabel>(s, IDC_WIZ_HEADER)->text(), QStringLiteral("<b>&lt;40308&gt;</b>"));
            // After the Yes the deletion is applied and the sheet closes by itself; no Next
            // follows, and the run still counts as applied.
            Click(s, IDC_WIZ_DELETE);
            EXPECT_FALSE(s.isVisible());
        });
        EXPECT_TRUE(applied);
        EXPECT_EQ(Msgs(), (std::vector<std::pair<int, uint32_t>>{{40334, MB_YESNO | MB_ICONQUESTION}}));
        const FolderItemData& d = m_vault->Data();
        // Counts entries and not texts. In the last case left holds one empty text, which stands
        // for the digest-only entry, so the folder must still have passwords.
        EXPECT_EQ(d.HasPasswords(), !c.left.empty());
        for (size_t i = 0; i < c.left.size(); ++i)
            EXPECT_EQ(d.GetPwList()->GetEntry(uint32_t(i))->GetText(), c.left[i]);
        // The list is read only while there are passwords; after the only one has been deleted
        // there may be no list to read.
        if (d.HasPasswords()) {
            EXPECT_EQ(d.GetPwList()->GetCount(), c.left.size());
        }
        EXPECT_EQ(d.GetLegacyLock(), c.legacy);
    }
}

TEST_F(ProtectionWizardTest, ADigestOnlyPasswordAsksBeforeItIsReplaced)
{
    const FolderPwHash digest = CalcFolderPWHash(QStringLiteral("forgotten"));
    for (int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer);
        // Each answer starts from the digest-only entry, because the run answered Yes replaces it.
        SetPasswords(m_vault, {{QString(), digest}});
        m_msgs.Clear();
        m_msgs.QueueAnswer(answer);
        int pageAfter = 0;
        const bool applied = Run(Request(192, m_vault, 0), [&](CProtectionSheet& s) {
            ASSERT_EQ(PageOf(s), IDD_WIZ_SET_PASSWORD);
            TypePasswords(s, QStringLiteral("newer"), QStringLiteral("newer"));
            Next(s);
            // The page after Next depends on the answer: No stays on the text page, Yes moves on
            // to the properties. The script therefore finishes the wizard only in the second case.
            pageAfter = PageOf(s);
            if (pageAfter == IDD_WIZ_PASSWORD_PROPS)
                Next(s);
        });
        // One question is expected for both answers, so agreeing must not make the wizard ask a
        // second time when it finishes.
        EXPECT_EQ(Msgs(), (std::vector<std::pair<int, uint32_t>>{{40332, MB_YESNO | MB_ICONEXCLAMATION}}));
        const FolderPwEntry& e = *m_vault->Data().GetPwList()->GetEntry(0);
        if (answer == IDYES) {
            EXPECT_EQ(pageAfter, IDD_WIZ_PASSWORD_PROPS);
            EXPECT_TRUE(applied);
            EXPECT_EQ(e.GetText(), QStringLiteral("newer"));
            EXPECT_EQ(e.GetHash(), CalcFolderPWHash(QStringLiteral("newer")));
        } else {
            EXPECT_EQ(pageAfter, IDD_WIZ_SET_PASSWORD);
            EXPECT_FALSE(applied);
            // The entry had no text, so the unchanged digest is what proves that the old password
            // is still there.
            EXPECT_EQ(e.GetHash(), digest);
        }
    }
}

TEST_F(ProtectionWizardTest, PropertiesOfALongStoredPasswordKeepItsWholeText)
{
    // 40 letters and "-end" make 44 characters, more than the 32 a new password may have. Such a
    // text can already be stored, and editing its properties must neither cut nor refuse it.
    const QString stored = QString(40, u'k') + QStringLiteral("-end");
    SetPasswords(m_vault, {Pw(stored)});
    EXPECT_TRUE(Run(Request(128, m_vault, 0), [&](CProtectionSheet& s) {
        ASSERT_EQ(PageOf(s), IDD_WIZ_PASSWORD_PROPS);
        Click(s, IDC_WIZ_READ_ONLY);
        Next(s);
    }));
    const FolderPwEntry& e = *m_vault->Data().GetPwList()->GetEntry(0);
    EXPECT_EQ(e.GetText(), stored);
    EXPECT_EQ(e.GetHash(), CalcFolderPWHash(stored));
    // Local users were already allowed; the click adds read-only and the change does not touch the
    // text, the digest or the legacy value.
    EXPECT_EQ(e.GetFlags(), FOLDER_PW_ANY_LOCAL_USER | FOLDER_PW_READ_ONLY);
    EXPECT_EQ(m_vault->Data().GetLegacyLock(), Encode_New(stored));

    // Its text page passes the stored text unchanged; a new long one is refused.
    m_msgs.Clear();
    EXPECT_TRUE(Run(Request(64, m_vault, 0), [&](CProtectionSheet& s) {
        EXPECT_EQ(Ctl<QLineEdit>(s, IDC_WIZ_PASSWORD)->text(), stored);
        // One letter more makes a new text of 45 characters, which is refused and keeps the page.
        // The stored 44 characters typed next are accepted, since the length limit does not apply
        // to an unchanged password.
        TypePasswords(s, stored + u'x', stored + u'x');
        Next(s);
        EXPECT_EQ(PageOf(s), IDD_WIZ_SET_PASSWORD);
        TypePasswords(s, stored, stored);
        Next(s);
    }));
    // Exactly one message, so the second Next raised none.
    EXPECT_EQ(Msgs(), (std::vector<std::pair<int, uint32_t>>{{40406, kWarn}}));
    EXPECT_EQ(m_vault->Data().GetPwList()->GetEntry(0)->GetText(), stored);
}

TEST_F(ProtectionWizardTest, ARunGivenNoSlotAddsAPasswordAndNeverReplacesOne)
{
    SetPasswords(m_vault, {Pw("alpha")});
    EXPECT_TRUE(Run(Request(64, m_vault, -1), [&](CProtectionSheet& s) {
        ASSERT_EQ(PageOf(s), IDD_WIZ_SET_PASSWORD);
        EXPECT_EQ(Ctl<QLabel>(s, IDC_WIZ_HEADER)->text(), QStringLiteral("<b>&lt;40307&gt;</b>"));
        // The empty edit shows that slot 0 was not taken as a default. Otherwise "alpha" would
        // stand here and be overwritten.
        EXPECT_EQ(Ctl<QLineEdit>(s, IDC_WIZ_PASSWORD)->text(), QString());
        TypePasswords(s, QStringLiteral("omega"), QStringLiteral("omega"));
        Next(s);
    }));
    const FolderPwList& list = *m_vault->Data().GetPwList();
    ASSERT_EQ(list.GetCount(), 2u);
    // The new password goes behind the stored one, so the first entry, on which the legacy value
    // depends, stays where it was.
    EXPECT_EQ(list.GetEntry(0)->GetText(), QStringLiteral("alpha"));
    EXPECT_EQ(list.GetEntry(1)->GetText(), QStringLiteral("omega"));
}

TEST_F(ProtectionWizardTest, DisplayPasswordsSwitchesBothEdits)
{
    // The result of the run is not checked: the script leaves the sheet open, so nothing is
    // applied and only the edits matter.
    Run(Request(64, m_data, 0), [&](CProtectionSheet& s) {
        Click(s, IDC_WIZ_SHOW_PASSWORDS);
        EXPECT_EQ(Ctl<QLineEdit>(s, IDC_WIZ_PASSWORD)->echoMode(), QLineEdit::Normal);
        EXPECT_EQ(Ctl<QLineEdit>(s, IDC_WIZ_CONFIRM)->echoMode(), QLineEdit::Normal);
        Click(s, IDC_WIZ_SHOW_PASSWORDS);
        EXPECT_EQ(Ctl<QLineEdit>(s, IDC_WIZ_PASSWORD)->echoMode(), QLineEdit::Password);
        EXPECT_EQ(Ctl<QLineEdit>(s, IDC_WIZ_CONFIRM)->echoMode(), QLineEdit::Password);
    });
}

TEST_F(ProtectionWizardTest, NetworkUserIsOffAndDisabledOnANetworkPath)
{
    // The share has to exist before the folder below it is added, and both before the tree is
    // asked for the path.
    m_fs.AddShare(QStringLiteral("\\\\srv\\docs"));
    m_fs.AddFolder(QStringLiteral("\\\\srv\\docs\\Team"));
    FolderNode* team = m_tree.FindItemByPath(QStringLiteral("\\\\srv\\docs\\Team"), true);
    ASSERT_NE(team, nullptr);
    Run(Request(128, team, 0), [&](CProtectionSheet& s) {
        ASSERT_EQ(PageOf(s), IDD_WIZ_PASSWORD_PROPS);
        // On a folder that is itself on the network this kind of user is not offered, so the box
        // is both cleared and disabled, which leaves local users as the only kind.
        EXPECT_FALSE(Ctl<QCheckBox>(s, IDC_WIZ_NETWORK)->isChecked());
        EXPECT_FALSE(Ctl<QCheckBox>(s, IDC_WIZ_NETWORK)->isEnabled());
        EXPECT_TRUE(Ctl<QCheckBox>(s, IDC_WIZ_LOCAL)->isChecked());
        // The only kind left stays checked.
        Click(s, IDC_WIZ_LOCAL);
        EXPECT_TRUE(Ctl<QCheckBox>(s, IDC_WIZ_LOCAL)->isChecked());
    });
}

TEST_F(ProtectionWizardTest, ThePasswordChoiceOffersANewOneOnlyWhileThereIsRoom)
{
    // Four passwords fill all four radio buttons, so none is left to stand for a new password.
    SetPasswords(m_vault, {Pw("a1"), Pw("a2"), Pw("a3"), Pw("a4")});
    Run(Request(224, m_vault, 2), [&](CProtectionSheet& s) {
        ASSERT_EQ(PageOf(s), IDD_WIZ_SELECT_PASSWORD);
        // The radio buttons have consecutive ids, so a slot's button is the first id plus the
        // slot.
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(Ctl<QRadioButton>(s, IDC_WIZ_FIRST_PASSWORD_RADIO + i)->isVisible()) << i;
        EXPECT_EQ(Ctl<QRadioButton>(s, IDC_WIZ_FIRST_PASSWORD_RADIO)->text(), QStringLiteral("1. <40111>, <40114>"));
        // The requested slot 2 is preselected. Slots count from 0 while the labels count from 1,
        // so this is the third button, and the first one's label starts with "1.".
        EXPECT_TRUE(Ctl<QRadioButton>(s, IDC_WIZ_FIRST_PASSWORD_RADIO + 2)->isChecked());
        Click(s, IDC_WIZ_FIRST_PASSWORD_RADIO + 3);
        Next(s);
        ASSERT_EQ(PageOf(s), IDD_WIZ_SET_PASSWORD);
        // The text belongs to the button chosen last, slot 3, and not to the slot named in the
        // request.
        EXPECT_EQ(Ctl<QLineEdit>(s, IDC_WIZ_PASSWORD)->text(), QStringLiteral("a4"));
    });
}

TEST_F(ProtectionWizardTest, APathOnANetworkDriveIsKeptInItsUniversalForm)
{
    m_fs.AddShare(QStringLiteral("\\\\srv\\docs"));
    m_fs.AddFolder(QStringLiteral("\\\\srv\\docs\\Team"));
    m_fs.MapNetworkDrive(u'N', QStringLiteral("\\\\srv\\docs"));
    // No item and no selection leave the root, so the run starts on the path page. Mask 29 is the
    // restriction branch, and with one user it goes from there straight to visibility.
    Run(Request(29, nullptr), [&](CProtectionSheet& s) {
        TypePath(s, QStringLiteral("N:\\Team"));
        Next(s);
        EXPECT_EQ(PageOf(s), IDD_WIZ_VISIBILITY);
        EXPECT_EQ(Ctl<QLabel>(s, IDC_WIZ_VIS_QUESTION)->text(), QStringLiteral("<40289>:"));
    });
    // The folder is selected on leaving the path page, so this holds although the script ends the
    // run without finishing it.
    ASSERT_NE(m_host.m_selected, nullptr);
    // N: stands for \\srv\docs, so N:\Team becomes \\srv\docs\Team. The item is found under its
    // share, whichever drive letter was typed.
    EXPECT_EQ(m_tree.GetItemPath(m_host.m_selected), QStringLiteral("\\\\srv\\docs\\Team"));
    EXPECT_TRUE(m_msgs.Requests().empty());
}

// --- the messages of the pages

struct MessageCase {
    const char* name;
    unsigned mask;
    const char* item; // null: none
    int slot;
    // Prepares the folders after SetUp and before the run; null when the plain tree is enough.
    std::function<void(ProtectionWizardTest&)> setUp;
    std::function<void(CProtectionSheet&)> act; // on the first page
    int textId;
    uint32_t style;
    // The texts put into the message, such as the path as it was typed or the length limit "32".
    QStringList args;
};

TEST_F(ProtectionWizardTest, EachCheckShowsItsMessageAndKeepsThePage)
{
    // 8 characters of folder and 260 more make 268. Such a path gets the same message as one that
    // does not exist, with the whole text as its argument.
    const QString longPath = QStringLiteral("C:\\Data\\") + QString(260, u'x');
    auto typeAndNext = [](const QString& path) {
        // The path is captured by value, because the script runs long after typeAndNext has
        // returned.
        return [path](CProtectionSheet& s) {
            TypePath(s, path);
            Next(s);
        };
    };
    auto passwords = [](const QString& a, const QString& b) {
        return [a, b](CProtectionSheet& s) {
            TypePasswords(s, a, b);
            Next(s);
        };
    };
    // Works through the captured this and ignores its parameter: SetPasswords is protected, and
    // the test's derived class may not call it through a reference to the base class.
    auto lockVault = [this](ProtectionWizardTest&) { SetPasswords(m_vault, {Pw("alpha"), Pw("beta")}); };
    // The mask decides which message a bad path gets: the missing C:\Nowhere gives 40326 when
    // locking with 193 and 40327 when restricting with 29. A different length and a different last
    // letter both give 40407. In "same as another" slot 0 is given the text of slot 1.
    const std::vector<MessageCase> cases = {
        {"empty path", 29, nullptr, -1, nullptr, typeAndNext(QString()), 40330, kInfo, {}},
        {"lock: a file",
         193,
         nullptr,
         -1,
         nullptr,
         typeAndNext("C:\\Data\\notes.txt"),
         40325,
         kInfo,
         {"C:\\Data\\notes.txt"}},
        {"lock: no such folder", 193, nullptr, -1, nullptr, typeAndNext("C:\\Nowhere"), 40326, kInfo, {"C:\\Nowhere"}},
        {"restrict: nothing there",
         29,
         nullptr,
         -1,
         nullptr,
         typeAndNext("C:\\Nowhere"),
         40327,
         kInfo,
         {"C:\\Nowhere"}},
        {"lock: already locked", 193, nullptr, -1, lockVault, typeAndNext("C:\\Vault"), 40328, kInfo, {}},
        {"lock: too long a path", 193, nullptr, -1, nullptr, typeAndNext(longPath), 40326, kInfo, {longPath}},
        {"restrict: too long a path", 29, nullptr, -1, nullptr, typeAndNext(longPath), 40327, kInfo, {longPath}},
        {"empty password", 64, "C:\\Data", 0, nullptr, passwords("", ""), 40331, kWarn, {}},
        {"lengths differ", 64, "C:\\Data", 0, nullptr, passwords("abc", "abcd"), 40407, kWarn, {}},
        {"33 characters",
         64,
         "C:\\Data",
         0,
         nullptr,
         passwords(QString(33, u'a'), QString(33, u'a')),
         40406,
         kWarn,
         {"32"}},
        {"texts differ", 64, "C:\\Data", 0, nullptr, passwords("abcd", "abce"), 40407, kWarn, {}},
        {"same as another", 64, "C:\\Vault", 0, lockVault, passwords("beta", "beta"), 40333, kWarn, {}},
        {"no kind of user",
         128,
         "C:\\Vault",
         0,
         lockVault,
         [](CProtectionSheet& s) {
             // The boxes are set directly and not clicked, since a click on the only kind still
             // checked leaves it checked. Next then has to catch the state with no kind at all.
             Ctl<QCheckBox>(s, IDC_WIZ_LOCAL)->setChecked(false);
             Ctl<QCheckBox>(s, IDC_WIZ_NETWORK)->setChecked(false);
             Next(s);
         },
         40335,
         kWarn,
         {}},
        {"delete, answered No",
         64,
         "C:\\Vault",
         0,
         lockVault,
         [](CProtectionSheet& s) { Click(s, IDC_WIZ_DELETE); },
         40334,
         MB_YESNO | MB_ICONQUESTION,
         {}},
    };
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        if (c.setUp)
            c.setUp(*this);
        // Taken after the case's own preparation, so the comparison at the end sees only what the
        // run itself did to the vault.
        const QByteArray before = Item("C:\\Vault")->Data().GetData();
        int firstPage = 0;
        int pageAfter = 0;
        bool open = false;
        QString focus;
        const bool applied = Run(Request(c.mask, c.item ? Item(c.item) : nullptr, c.slot), [&](CProtectionSheet& s) {
            firstPage = PageOf(s);
            c.act(s);
            pageAfter = PageOf(s);
            open = s.isVisible();
            // A control's object name is its id written as a number, so the focus can be compared
            // after the sheet is gone. The widget itself may not be kept that long.
            focus = s.focusWidget() ? s.focusWidget()->objectName() : QString();
        });
        // An ASSERT, because the next line reads the first message; a second message would fail
        // here as well.
        ASSERT_EQ(m_msgs.Requests().size(), 1u);
        const MsgRequest& m = m_msgs.Requests()[0];
        EXPECT_EQ(m.textId, c.textId);
        EXPECT_EQ(m.style, c.style);
        EXPECT_EQ(m.args, c.args);
        // A refused check must leave the user on the page with the sheet open. The delete case
        // gets here with the default IDCANCEL, since no answer was queued; anything but Yes keeps
        // the password.
        EXPECT_EQ(pageAfter, firstPage);
        EXPECT_TRUE(open);
        EXPECT_FALSE(applied);
        EXPECT_EQ(Item("C:\\Vault")->Data().GetData(), before);
        // After a refused password the focus goes to the first edit and not to the confirmation,
        // so both can be typed again. The delete question refuses no text and is left out.
        if (firstPage == IDD_WIZ_SET_PASSWORD && c.textId != 40334) {
            EXPECT_EQ(focus, QString::number(IDC_WIZ_PASSWORD));
        }
        TearDown();
        m_msgs.Clear();
    }
}

// A drive typed with or without its separator, or handed back by Browse,
// is the same item of the tree: each spelling meets what the drive meets
// (the advice on the Windows drive, the page kept), never "cannot be found".
TEST_F(ProtectionWizardTest, ADriveRootIsFoundInEverySpelling)
{
    for (const unsigned mask : {193u, 29u}) {
        // Each spelling is reduced to one line with its page, messages and advice. Equal lines
        // fall together in the set, so a size of 1 means that all four spellings behaved alike.
        std::set<std::string> outcomes;
        for (const char* typed : {"C:", "C:\\", "c:/", "browse C:\\"}) {
            SCOPED_TRACE(std::to_string(mask) + " " + typed);
            SetUp();
            // Without this the advice of the previous spelling would be counted again in this
            // one's outcome.
            m_advisor.calls.clear();
            // The prefix marks the case where the drive comes from the browse dialog. Its answer
            // is queued below, and the text itself is not typed.
            const bool browse = QByteArray(typed).startsWith("browse");
            if (browse)
                m_browse.folders.push_back(QStringLiteral("C:\\"));
            int page = 0;
            Run(Request(mask, nullptr), [&](CProtectionSheet& s) {
                if (browse) {
                    Click(s, IDC_WIZ_BROWSE_FOLDER); // Browse for a folder, which moves on by itself
                } else {
                    TypePath(s, QString::fromUtf8(typed));
                    Next(s);
                }
                page = PageOf(s);
            });
            std::string outcome = "page " + std::to_string(page);
            for (const MsgRequest& r : m_msgs.Requests())
                outcome += " msg " + std::to_string(r.textId);
            for (const FakeAdvisor::Call& c : m_advisor.calls)
                outcome += " advice " + std::to_string(c.textId);
            // The first check rules out the message about a path not found, the second requires
            // the advice. Comparing the outcomes alone would pass if all spellings failed in the
            // same way.
            EXPECT_EQ(outcome.find("msg 40329"), std::string::npos) << outcome;
            EXPECT_NE(outcome.find("advice"), std::string::npos) << outcome;
            outcomes.insert(outcome);
            TearDown();
        }
        EXPECT_EQ(outcomes.size(), 1u) << *outcomes.begin();
    }
}

TEST_F(ProtectionWizardTest, NoRowChosenOnTheUserPageIsDefault)
{
    AddUser();
    // Gives bob's row a value to show, "bob: <40105>", and makes an accidental write to bob
    // visible at the end.
    EditData(m_data).SetUserAttr(1, 2, 0); // bob's own read-only
    const bool applied = Run(Request(28, m_data, 1), [&](CProtectionSheet& s) {
        auto* list = Ctl<QListWidget>(s, IDC_WIZ_USERS);
        ASSERT_EQ(PageOf(s), IDD_WIZ_USER);
        ASSERT_EQ(list->count(), 2);
        EXPECT_EQ(list->item(0)->text(), QStringLiteral("<40107>"));
        EXPECT_EQ(list->item(1)->text(), QStringLiteral("bob: <40105>"));
        // The request named user 1, so bob's row starts selected and has to be deselected for this
        // test.
        ASSERT_TRUE(list->item(1)->isSelected());
        // A click with Ctrl takes the selection off the row; a plain click would only select it
        // again.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          list->visualItemRect(list->item(1)).center());
        ASSERT_TRUE(list->selectedItems().isEmpty());
        Next(s);
        ASSERT_EQ(PageOf(s), IDD_WIZ_VISIBILITY);
        // With no row selected the question names the default entry, user 0, and the values chosen
        // next are stored there.
        EXPECT_EQ(Ctl<QLabel>(s, IDC_WIZ_VIS_QUESTION)->text(), QStringLiteral("<40289> <40274> '<40107>':"));
        Click(s, IDC_VIS_HIDDEN);
        Next(s);
        ASSERT_EQ(PageOf(s), IDD_WIZ_ACCESS);
        Click(s, IDC_ACC_NO_ACCESS);
        Next(s);
    });
    EXPECT_TRUE(applied);
    EXPECT_EQ(m_data->Data().GetUserAttr(0), (AttrPair{3, 3}));
    // Bob keeps read-only with default visibility, 2 and 0, just as it was stored before the run.
    EXPECT_EQ(m_data->Data().GetUserAttr(1), (AttrPair{2, 0}));
    EXPECT_TRUE(m_host.m_modified);
    EXPECT_TRUE(m_msgs.Requests().empty());
}

TEST_F(ProtectionWizardTest, ARunWithoutAnItemProtectsTheTreesSelection)
{
    AddUser();
    // Masks 29 and 193 allow the path page, but a selection that passes its checks makes it
    // unnecessary, so each run starts on the page after it.
    m_wizHost.m_selection = m_reports;
    EXPECT_TRUE(Run(Request(29, nullptr), [&](CProtectionSheet& s) {
        ASSERT_EQ(PageOf(s), IDD_WIZ_USER);
        auto* list = Ctl<QListWidget>(s, IDC_WIZ_USERS);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
        Next(s);
        ASSERT_EQ(PageOf(s), IDD_WIZ_VISIBILITY);
        Click(s, IDC_VIS_HIDDEN);
        Next(s);
        Click(s, IDC_ACC_READ_ONLY);
        Next(s);
    }));
    EXPECT_EQ(m_reports->Data().GetUserAttr(1), (AttrPair{2, 3}));
    EXPECT_TRUE(m_host.m_modified);

    // Cleared so that the flag found after the second run comes from that run and not from the
    // first.
    m_host.m_modified = false;
    m_wizHost.m_selection = m_vault;
    EXPECT_TRUE(Run(Request(193, nullptr), [&](CProtectionSheet& s) {
        ASSERT_EQ(PageOf(s), IDD_WIZ_SET_PASSWORD);
        EXPECT_EQ(Ctl<QLabel>(s, IDC_WIZ_HEADER)->text(), QStringLiteral("<b>&lt;40307&gt;</b>"));
        TypePasswords(s, QStringLiteral("gamma"), QStringLiteral("gamma"));
        Next(s);
        ASSERT_EQ(PageOf(s), IDD_WIZ_PASSWORD_PROPS);
        Next(s);
    }));
    ASSERT_TRUE(m_vault->Data().HasPasswords());
    EXPECT_EQ(m_vault->Data().GetPwList()->GetEntry(0)->GetText(), QStringLiteral("gamma"));
    // Locking stores the pair 3 and 2 for user 0 even with a second user in the list.
    EXPECT_EQ(m_vault->Data().GetUserAttr(0), (AttrPair{3, 2}));
    EXPECT_TRUE(m_host.m_modified);
    EXPECT_TRUE(m_msgs.Requests().empty());
}

// --- cancelling

TEST_F(ProtectionWizardTest, CancelOnAnyPageChangesNothing)
{
    struct Case {
        const char* name;
        unsigned mask;
        bool restrict;
        // The page to cancel on. The walk stops there before pressing Next, so "restrict, on 540"
        // has passed the path page and the method page only.
        int cancelOn;
    };
    const Case cases[] = {
        {"lock, on 524", 255, false, IDD_WIZ_SELECT_FOLDER},   {"lock, on 532", 255, false, IDD_WIZ_METHOD},
        {"lock, on 539", 255, false, IDD_WIZ_SELECT_PASSWORD}, {"lock, on 537", 255, false, IDD_WIZ_SET_PASSWORD},
        {"lock, on 538", 255, false, IDD_WIZ_PASSWORD_PROPS},  {"restrict, on 540", 255, true, IDD_WIZ_USER},
        {"restrict, on 525", 255, true, IDD_WIZ_VISIBILITY},   {"restrict, on 526", 255, true, IDD_WIZ_ACCESS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        AddUser();
        SetPasswords(m_vault, {Pw("alpha")});
        m_host.m_modified = false;
        // Every question is answered Yes, so that the runs get as far as they can. What was agreed
        // to on the way must still be dropped by Cancel.
        m_msgs.SetDefaultAnswer(IDYES);
        // Both folders are recorded because the lock cases walk with C:\Data and the restrict
        // cases with the locked C:\Vault.
        const QByteArray before = m_vault->Data().GetData();
        const QByteArray dataBefore = m_data->Data().GetData();
        const bool applied = Run(Request(255, m_tree.GetRootItem()), [&](CProtectionSheet& s) {
            for (int step = 0; step < 10 && PageOf(s) != c.cancelOn; ++step) {
                const int page = PageOf(s);
                if (page == IDD_WIZ_SELECT_FOLDER)
                    TypePath(s, c.restrict ? QStringLiteral("C:\\Vault") : QStringLiteral("C:\\Data"));
                if (page == IDD_WIZ_METHOD && c.restrict)
                    Click(s, IDC_WIZ_RESTRICT);
                if (page == IDD_WIZ_SET_PASSWORD)
                    TypePasswords(s, QStringLiteral("gamma"), QStringLiteral("gamma"));
                // Choosing Hidden means that a changed value is waiting when the access page is
                // cancelled; with Default untouched the case would prove less.
                if (page == IDD_WIZ_VISIBILITY)
                    Click(s, IDC_VIS_HIDDEN);
                Next(s);
            }
            // If the loop ended at its limit on another page, this fails instead of letting a
            // Cancel in the wrong place pass.
            ASSERT_EQ(PageOf(s), c.cancelOn);
            Cancel(s);
            EXPECT_FALSE(s.isVisible());
        });
        EXPECT_FALSE(applied);
        EXPECT_EQ(m_vault->Data().GetData(), before);
        EXPECT_EQ(m_vault->Data().GetPwList()->GetEntry(0)->GetText(), QStringLiteral("alpha"));
        EXPECT_EQ(m_data->Data().GetData(), dataBefore);
        EXPECT_FALSE(m_host.m_modified);
        TearDown();
        m_msgs.Clear();
    }
}

TEST_F(ProtectionWizardTest, RestrictingALockedFolderAsksOnceAndAppliesBoth)
{
    SetPasswords(m_vault, {Pw("alpha")});
    // Only one Yes is queued. If the wizard asked again, the default IDCANCEL would answer and the
    // list of messages below would hold two ids.
    m_msgs.QueueAnswer(IDYES);
    m_advisor.answers.push_back(1);
    bool applied = false;
    // RestrictItem puts its question before this function is called, so the wizard starts with the
    // reset already agreed to and must not ask for it again.
    m_wizard.QueueFinish([&](const WizardRequest& r) {
        applied = Run(r, [&](CProtectionSheet& s) {
            ASSERT_EQ(PageOf(s), IDD_WIZ_VISIBILITY);
            Click(s, IDC_VIS_HIDDEN);
            Next(s);
            ASSERT_EQ(PageOf(s), IDD_WIZ_ACCESS);
            Click(s, IDC_ACC_NO_ACCESS);
            Next(s);
        });
        return applied;
    });
    EXPECT_TRUE(m_checks.RestrictItem(m_vault, nullptr, kCurrentUser));
    EXPECT_TRUE(applied);
    EXPECT_EQ(MsgIds(), std::vector<int>{IDL_UNRESTRICT_LOCKED_QUESTION});
    // The finished run does both parts: it removes the passwords with their legacy value, then
    // stores the new pair of no access and hidden.
    EXPECT_FALSE(m_vault->Data().HasPasswords());
    EXPECT_EQ(m_vault->Data().GetLegacyLock(), 0u);
    EXPECT_EQ(m_vault->Data().GetUserAttr(0), (AttrPair{3, 3}));
}

TEST_F(ProtectionWizardTest, TheValuePagesShowWhatTheAgreedResetLeaves)
{
    // Restricting a locked folder resets it once the wizard finishes: its
    // passwords and every pair go, so the pages offer Default for everyone.
    struct Case {
        const char* name;
        bool throughMethodPage;
    };
    // The question comes from two places: the restrict command asks before the wizard opens, while
    // the full wizard asks when Next leaves the method page with Restrict chosen. The pages after
    // it have to look the same.
    for (const Case& c : {Case{"restrict command", false}, Case{"method page", true}}) {
        SCOPED_TRACE(c.name);
        SetUp();
        AddUser();
        SetPasswords(m_vault, {Pw("alpha")});
        EditData(m_vault).SetUserAttr(0, 3, 2); // the lock's no access, empty
        EditData(m_vault).SetUserAttr(1, 2, 3); // bob's read-only, hidden
        m_msgs.QueueAnswer(IDYES);              // 40132
        auto script = [&](CProtectionSheet& s) {
            if (c.throughMethodPage) {
                ASSERT_EQ(PageOf(s), IDD_WIZ_METHOD);
                Click(s, IDC_WIZ_RESTRICT);
                Next(s);
            }
            ASSERT_EQ(PageOf(s), IDD_WIZ_USER);
            auto* list = Ctl<QListWidget>(s, IDC_WIZ_USERS);
            ASSERT_EQ(list->count(), 2);
            EXPECT_EQ(list->item(0)->text(), QStringLiteral("<40107>"));
            // The name stands alone although read-only is still stored for bob. The row already
            // shows the state after the reset; otherwise it would read "bob: <40105>".
            EXPECT_EQ(list->item(1)->text(), QStringLiteral("bob"));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
            Next(s);
            ASSERT_EQ(PageOf(s), IDD_WIZ_VISIBILITY);
            // Default is checked in place of the stored Hidden, so simply pressing Next does not
            // bring the old value back.
            EXPECT_TRUE(Ctl<QRadioButton>(s, IDC_VIS_DEFAULT)->isChecked());
            Next(s);
            ASSERT_EQ(PageOf(s), IDD_WIZ_ACCESS);
            EXPECT_TRUE(Ctl<QRadioButton>(s, IDC_ACC_DEFAULT)->isChecked());
            Next(s);
        };
        bool applied = false;
        if (c.throughMethodPage) {
            applied = Run(Request(255, m_vault), script);
        } else {
            // The command supplies the request and the real wizard runs with it, whereas the other
            // route starts the wizard directly with mask 255.
            m_wizard.QueueFinish([&](const WizardRequest& r) { return Run(r, script); });
            applied = m_checks.RestrictItem(m_vault, nullptr, kCurrentUser);
        }
        EXPECT_TRUE(applied);
        EXPECT_EQ(MsgIds(), std::vector<int>{IDL_UNRESTRICT_LOCKED_QUESTION});
        EXPECT_FALSE(m_vault->Data().HasPasswords());
        // All pairs end at Default, including that of user 0, for whom no page was filled in; this
        // comes from the reset and not from bob's choices.
        EXPECT_EQ(m_vault->Data().GetUserAttr(0), (AttrPair{0, 0}));
        EXPECT_EQ(m_vault->Data().GetUserAttr(1), (AttrPair{0, 0}));
        EXPECT_TRUE(m_host.m_modified);
        TearDown();
        m_msgs.Clear();
    }
}

TEST_F(ProtectionWizardTest, ASelectionTheChecksRefuseIsAskedForOnThePathPage)
{
    // Nobody checked the tree's selection before the run: when a check of the
    // path page refuses it, that page shows it, and its Next asks again.
    struct Case {
        const char* name;
        const char* selection;
        unsigned mask;
        int answer;                   // to the question, if any
        std::vector<int> msgs;        // on the page's Next
        std::vector<unsigned> advice; // before the run and on Next
    };
    const Case cases[] = {
        // Restricting a locked folder asks first; No keeps the page.
        {"a locked folder restricted", "C:\\Vault", 29, IDNO, {IDL_UNRESTRICT_LOCKED_QUESTION}, {}},
        // A folder inside a locked one gets no passwords of its own.
        {"below a locked folder", "C:\\Vault\\Inner", 193, IDOK, {40133}, {}},
        // The system folder's advice, answered No both times.
        {"the Windows folder", "C:\\Windows", 193, IDOK, {}, {40342, 40342}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        m_advisor.calls.clear();
        // The vault is locked in every case: the first case needs it for its question, the second
        // because Inner lies below it. It also gives the end of the loop something that must not
        // change.
        SetPasswords(m_vault, {Pw("alpha")});
        m_host.m_modified = false;
        m_wizHost.m_selection = Item(c.selection);
        m_msgs.QueueAnswer(c.answer);
        EXPECT_FALSE(Run(Request(c.mask, nullptr), [&](CProtectionSheet& s) {
            ASSERT_EQ(PageOf(s), IDD_WIZ_SELECT_FOLDER);
            EXPECT_EQ(Ctl<QComboBox>(s, IDC_WIZ_PATH_COMBO)->currentText(), QString::fromLatin1(c.selection));
            // Mask 193 can only lock, and only folders can be locked, so the page shows the header
            // for folders and hides the button that browses for files.
            if (c.mask == 193) {
                EXPECT_EQ(Ctl<QLabel>(s, IDC_WIZ_HEADER)->text(), QStringLiteral("<b>&lt;40278&gt;</b>"));
                EXPECT_FALSE(Ctl<QPushButton>(s, IDC_WIZ_BROWSE_FILE)->isVisible());
            }
            // The refused path is still in the box, so Next runs the same check again and the page
            // stays.
            Next(s);
            EXPECT_EQ(PageOf(s), IDD_WIZ_SELECT_FOLDER);
            Cancel(s);
        }));
        // The first check, before the run, shows no message of its own, so each appears once, from
        // Next. Advice is given both times, hence 40342 twice.
        EXPECT_EQ(MsgIds(), c.msgs);
        EXPECT_EQ(AdviceIds(), c.advice);
        EXPECT_EQ(m_vault->Data().GetPwList()->GetCount(), 1u);
        EXPECT_EQ(m_vault->Data().GetPwList()->GetEntry(0)->GetText(), QStringLiteral("alpha"));
        EXPECT_FALSE(m_inner->Data().HasPasswords());
        EXPECT_FALSE(m_windows->Data().HasPasswords());
        EXPECT_FALSE(m_host.m_modified);
        TearDown();
        m_msgs.Clear();
    }
}

TEST_F(ProtectionWizardTest, ResetsAgreedToAreMadeOnlyWhenTheRunFinishes)
{
    EditData(m_data).SetUserAttr(0, 2, 0); // a restriction of its own
    Recompute();
    // The cancelled run comes first and nothing is set up again in between, so the second run also
    // depends on the restriction having survived the first.
    for (bool finish : {false, true}) {
        SCOPED_TRACE(finish);
        m_msgs.Clear();
        m_msgs.QueueAnswer(IDYES); // 40130: its own values go
        // LockItem asks its question and only then calls this function. The agreed reset is
        // therefore pending while the pages are open, and the result returned here decides whether
        // it is made.
        m_wizard.QueueFinish([&](const WizardRequest& r) {
            return Run(r, [&](CProtectionSheet& s) {
                ASSERT_EQ(PageOf(s), IDD_WIZ_SET_PASSWORD);
                TypePasswords(s, QStringLiteral("gamma"), QStringLiteral("gamma"));
                Next(s);
                if (finish)
                    Next(s);
                else
                    Cancel(s);
            });
        });
        const bool locked = m_checks.LockItem(m_data, nullptr, 0, 192);
        EXPECT_EQ(MsgIds(), std::vector<int>{40130});
        // LockItem passes on the wizard's result, so a cancelled run must not be reported as a
        // lock.
        EXPECT_EQ(locked, finish);
        if (finish) {
            // Finishing replaces the old read-only pair, 2 and 0, with the lock's 3 and 2;
            // cancelling has to leave the old pair as it was.
            EXPECT_EQ(m_data->Data().GetUserAttr(0), (AttrPair{3, 2}));
            EXPECT_TRUE(m_data->Data().HasPasswords());
        } else {
            EXPECT_EQ(m_data->Data().GetUserAttr(0), (AttrPair{2, 0}));
            EXPECT_FALSE(m_data->Data().HasPasswords());
        }
    }
}

// --- entry point

TEST_F(ProtectionWizardTest, NoWizardDuringALabelEditOrASecondRun)
{
    m_wizHost.m_editing = true;
    // Called directly and not through Run, since no dialog opens and a queued script would be left
    // waiting for the next one. The call ends the label edit, so the run below is allowed to
    // start.
    EXPECT_FALSE(m_service.RunProtectionWizard(Request(255, m_data)));
    EXPECT_TRUE(m_runner.Runs().empty());
    // Starts as true so that the check further down fails if the script was not run at all.
    bool inner = true;
    Run(Request(255, m_data), [&](CProtectionSheet&) {
        EXPECT_TRUE(QtProtectionWizard::IsRunning());
        // A second run from inside the first has to be refused while the sheet is open; the count
        // of 1 below shows that it opened no dialog.
        inner = m_service.RunProtectionWizard(Request(255, m_data));
    });
    EXPECT_FALSE(inner);
    // Only the outer run is counted; the one refused during the label edit does not reach the
    // modal loop either.
    EXPECT_EQ(m_runner.Runs().size(), 1u);
    EXPECT_FALSE(QtProtectionWizard::IsRunning());
}

TEST_F(ProtectionWizardTest, SheetAndPageTextsAndHelp)
{
    AddUser();
    Run(Request(255, m_tree.GetRootItem()), [&](CProtectionSheet& s) {
        EXPECT_EQ(s.windowTitle(), QStringLiteral("Quorvanta"));
        EXPECT_EQ(s.button(QWizard::CancelButton)->text(), QStringLiteral("<50004>"));
        EXPECT_TRUE(s.button(QWizard::HelpButton)->isVisible());
        struct Text {
            int page;
            int control;
            QString text;
        };
        // The pages are read through the sheet without being visited, so only texts set when a
        // page is built belong here. Those that depend on the run, such as the header of the
        // password text page, are checked in the other tests.
        const Text texts[] = {
            {IDD_WIZ_SELECT_FOLDER, IDC_WIZ_HEADER, "<b>&lt;40277&gt;</b>"},
            {IDD_WIZ_SELECT_FOLDER, IDC_WIZ_PATH_LABEL, "<40279>"},
            {IDD_WIZ_SELECT_FOLDER, IDC_WIZ_DROP_NOTE, "<40280>"},
            {IDD_WIZ_SELECT_FOLDER, IDC_WIZ_BROWSE_FOLDER, "<50023>"},
            {IDD_WIZ_SELECT_FOLDER, IDC_WIZ_BROWSE_FILE, "<50024>"},
            {IDD_WIZ_METHOD, IDC_WIZ_HEADER, "<b>&lt;40282&gt;</b>"},
            {IDD_WIZ_METHOD, IDC_WIZ_METHOD_QUESTION, "<40283>"},
            {IDD_WIZ_METHOD, IDC_WIZ_LOCK, "<40284>"},
            {IDD_WIZ_METHOD, IDC_WIZ_FILE_NOTE, "<40285>"},
            {IDD_WIZ_METHOD, IDC_WIZ_RESTRICT, "<40286>"},
            {IDD_WIZ_METHOD, IDC_WIZ_RESTRICT_NOTE, "<40287>"},
            {IDD_WIZ_USER, IDC_WIZ_HEADER, "<b>&lt;40275&gt;</b>"},
            {IDD_WIZ_USER, IDC_WIZ_LABEL, "<40276>"},
            {IDD_WIZ_VISIBILITY, IDC_WIZ_HEADER, "<b>&lt;40288&gt;</b>"},
            {IDD_WIZ_VISIBILITY, IDC_WIZ_DESCRIPTION_TITLE, "<50027>"},
            {IDD_WIZ_VISIBILITY, IDC_VIS_DEFAULT, "<40100>"},
            {IDD_WIZ_VISIBILITY, IDC_VIS_VISIBLE, "<40101>"},
            {IDD_WIZ_VISIBILITY, IDC_VIS_EMPTY, "<40102>"},
            {IDD_WIZ_VISIBILITY, IDC_VIS_HIDDEN, "<40103>"},
            {IDD_WIZ_ACCESS, IDC_WIZ_HEADER, "<b>&lt;40296&gt;</b>"},
            {IDD_WIZ_ACCESS, IDC_ACC_DEFAULT, "<40100>"},
            {IDD_WIZ_ACCESS, IDC_ACC_FULL, "<40104>"},
            {IDD_WIZ_ACCESS, IDC_ACC_READ_ONLY, "<40105>"},
            {IDD_WIZ_ACCESS, IDC_ACC_NO_ACCESS, "<40106>"},
            {IDD_WIZ_SELECT_PASSWORD, IDC_WIZ_HEADER, "<b>&lt;40305&gt;</b>"},
            {IDD_WIZ_SET_PASSWORD, IDC_WIZ_PASSWORD_LABEL, "<40310>"},
            {IDD_WIZ_SET_PASSWORD, IDC_WIZ_CONFIRM_LABEL, "<40311>"},
            {IDD_WIZ_SET_PASSWORD, IDC_WIZ_DELETE, "<40312>"},
            {IDD_WIZ_SET_PASSWORD, IDC_WIZ_SHOW_PASSWORDS, "<40150>"},
            {IDD_WIZ_PASSWORD_PROPS, IDC_WIZ_HEADER, "<b>&lt;40313&gt;</b>"},
            {IDD_WIZ_PASSWORD_PROPS, IDC_WIZ_WHO_GROUP, "<40315>"},
            {IDD_WIZ_PASSWORD_PROPS, IDC_WIZ_LOCAL, "<40316>"},
            {IDD_WIZ_PASSWORD_PROPS, IDC_WIZ_NETWORK, "<40317>"},
            {IDD_WIZ_PASSWORD_PROPS, IDC_WIZ_ACCESS_GROUP, "<40318>"},
            {IDD_WIZ_PASSWORD_PROPS, IDC_WIZ_FULL, "<40319>"},
            {IDD_WIZ_PASSWORD_PROPS, IDC_WIZ_READ_ONLY, "<40320>"},
            {IDD_WIZ_PASSWORD_PROPS, IDC_WIZ_OPTIONS_GROUP, "<50026>"},
            {IDD_WIZ_PASSWORD_PROPS, IDC_WIZ_NOTIFY, "<40321>"},
            {IDD_WIZ_PASSWORD_PROPS, IDC_WIZ_LOCK_EXPLORER, "<40322>"},
            {IDD_WIZ_PASSWORD_PROPS, IDC_WIZ_LOCK_SCREEN, "<40323>"},
            {IDD_WIZ_PASSWORD_PROPS, IDC_WIZ_CLEAR_HISTORY, "<40324>"},
        };
        for (const Text& t : texts) {
            QSWPageCommon* page = s.Page(t.page);
            ASSERT_NE(page, nullptr) << t.page;
            QWidget* w = page->GetDlgItem(t.control);
            ASSERT_NE(w, nullptr) << t.page << " " << t.control;
            // Labels and buttons give their text and group boxes their title; radio buttons and
            // check boxes count as buttons. A control of another kind leaves the text empty and
            // fails the comparison.
            QString text;
            if (auto* l = qobject_cast<QLabel*>(w))
                text = l->text();
            else if (auto* b = qobject_cast<QAbstractButton*>(w))
                text = b->text();
            else if (auto* g = qobject_cast<QGroupBox*>(w))
                text = g->title();
            EXPECT_EQ(text, t.text) << t.page << " " << t.control;
        }
        // Help is asked for once by the button and once by F1. The wizard is still on its first
        // page, so both requests must carry that page's id.
        QTest::mouseClick(s.button(QWizard::HelpButton), Qt::LeftButton);
        QTest::keyClick(&s, Qt::Key_F1);
    });
    EXPECT_EQ(m_help.DialogIds(), (std::vector<int>{IDD_WIZ_SELECT_FOLDER, IDD_WIZ_SELECT_FOLDER}));
}

TEST_F(ProtectionWizardTest, BrowsingForAFileFillsThePathAndMovesOn)
{
    m_browse.files.push_back(QStringLiteral("C:\\Data\\notes.txt"));
    // An empty answer stands for a cancelled folder dialog, which must leave the page and the
    // typed path alone.
    m_browse.folders.push_back(std::nullopt);
    Run(Request(29, nullptr), [&](CProtectionSheet& s) {
        ASSERT_EQ(PageOf(s), IDD_WIZ_SELECT_FOLDER);
        TypePath(s, QStringLiteral("C:\\Data\\notes.txt"));
        Click(s, IDC_WIZ_BROWSE_FOLDER); // cancelled: nothing changes
        EXPECT_EQ(PageOf(s), IDD_WIZ_SELECT_FOLDER);
        Click(s, IDC_WIZ_BROWSE_FILE);
        // The chosen file goes through the same checks as a typed one and the page moves on
        // without Next. With one user the next page is visibility.
        EXPECT_EQ(PageOf(s), IDD_WIZ_VISIBILITY);
    });
    ASSERT_EQ(m_browse.fileRequests.size(), 1u);
    // The typed path names a file, so the file dialog starts in that file's folder, while the
    // folder dialog is given the whole path.
    EXPECT_EQ(m_browse.fileRequests[0].startFolder, QStringLiteral("C:\\Data"));
    EXPECT_EQ(m_browse.folderRequests[0].path, QStringLiteral("C:\\Data\\notes.txt"));
    EXPECT_EQ(m_host.m_selected, m_file);
}

} // namespace
