// A run of the protection wizard without its windows: the start from the
// caller's request, the walk of the page mask and the end of the run.
#include "model/WizardRun.h"
#include "model/CheckFixture.h"

namespace {

using checktest::CheckFixture;

// Gives the run fixed answers: no selected item and no user names, so the host offers nothing in
// place of the request's item. The one answer a test varies is m_editing.
class Host : public WizardHost {
public:
    explicit Host(AttrCommands& attrs) : m_attrs(attrs) {}
    AttrCommands& Attrs() override { return m_attrs; }
    FolderNode* GetSelectedItem() const override { return nullptr; }
    bool EndLabelEditIfActive() override { return m_editing; }
    QString GetUserNameById(uint16_t) const override { return {}; }
    AttrCommands& m_attrs;
    bool m_editing = false;
};

class WizardRunTest : public CheckFixture {
protected:
    // m_attrs is inherited, so it exists before this host binds to it and outlives it.
    Host m_wizHost{m_attrs};
};

TEST_F(WizardRunTest, StartDerivesThePagesAndTheMethod)
{
    struct Case {
        const char* name;
        unsigned mask;
        int users;
        const char* item; // "" the root, null none
        const char* path;
        unsigned pages;
        WizardMethod method;
    };
    // On C:\Data with two users, 255 loses bits 1 and 32 and becomes 222; on the locked folder it
    // loses 1 alone. With a single user bit 4 goes too, so 28 becomes 24 and 0x1FF ends at 255 - 1
    // - 4 - 32 = 218. Rows that keep both 8/16 and 64/128 leave the method None; one group alone
    // settles it.
    const Case cases[] = {
        {"255 on the root", 255, 1, "", nullptr, 251, WizardMethod::None},
        {"255 on a folder", 255, 2, "C:\\Data", nullptr, 222, WizardMethod::None},
        {"255 on a locked folder", 255, 2, "C:\\Vault", nullptr, 254, WizardMethod::None},
        {"255 with a path", 255, 2, "C:\\Data", "C:\\Data\\notes.txt", 255, WizardMethod::None},
        {"24", 24, 1, "C:\\Data", nullptr, 24, WizardMethod::Restrict},
        {"28 with one user", 28, 1, "C:\\Data", nullptr, 24, WizardMethod::Restrict},
        {"29 without an item", 29, 2, nullptr, nullptr, 29, WizardMethod::Restrict},
        {"64", 64, 1, "C:\\Vault", nullptr, 64, WizardMethod::Lock},
        {"128", 128, 1, "C:\\Vault", nullptr, 128, WizardMethod::Lock},
        {"192 plus 32 on a folder without passwords", 224, 1, "C:\\Data", nullptr, 192, WizardMethod::Lock},
        {"193 without an item", 193, 1, nullptr, nullptr, 193, WizardMethod::Lock},
        {"a mask above the pages", 0x1FF, 1, "C:\\Data", nullptr, 218, WizardMethod::None},
    };
    Lock(m_vault);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_host.m_userCount = c.users;
        ProtectionWizardRun run(m_wizHost);
        WizardRequest r;
        r.mask = c.mask;
        r.item = c.item ? (*c.item ? Item(c.item) : m_tree.GetRootItem()) : nullptr;
        r.path = c.path ? QString::fromLatin1(c.path) : QString();
        ASSERT_TRUE(run.Start(r));
        EXPECT_EQ(run.State().mask, c.pages);
        EXPECT_EQ(run.State().method, c.method);
        // Only an item's own path makes its data known at the start.
        EXPECT_EQ(run.State().data != nullptr, c.item && *c.item && !c.path);
    }
}

TEST_F(WizardRunTest, BackSkipsWhatTheLockMethodSkipped)
{
    struct Case {
        unsigned mask;
        unsigned from;
        int back;
    };
    // Bit 32 is page 539: with 255 the step back from kWizSetPassword finds it, with 223 (255 -
    // 32) it goes on to 532. 252 lacks bits 1 and 2, so kWizSelectPassword steps back to 526
    // instead. 0 means no page lies before.
    const Case cases[] = {
        {255, kWizSelectPassword, 532}, {255, kWizSetPassword, 539},    {223, kWizSetPassword, 532},
        {255, kWizUser, 532},           {255, kWizAccess, 525},         {192, kWizPasswordProps, 537},
        {64, kWizSetPassword, 0},       {252, kWizSelectPassword, 526},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mask << " from " << c.from);
        ProtectionWizardRun run(m_wizHost);
        m_host.m_userCount = 2;
        WizardRequest r;
        r.mask = c.mask;
        r.item = m_data;
        ASSERT_TRUE(run.Start(r));
        // Start trims the mask to the item, as 255 to 222 above, so the row's own bits are put
        // back to test the walk alone.
        run.MutableState().mask = c.mask;
        EXPECT_EQ(run.OnWizBack(c.from), c.back);
    }
    ProtectionWizardRun run(m_wizHost);
    WizardRequest r;
    r.mask = 255;
    r.item = m_data;
    ASSERT_TRUE(run.Start(r));
    EXPECT_EQ(run.GetNextPageId(kWizAccess), 537); // 539 dropped: no passwords
    EXPECT_EQ(run.GetNextPageId(kWizPasswordProps), 0);
    EXPECT_EQ(WizardPageBitToDialogId(kWizSelectPassword), 539);
    // 3 is two page bits at once, so it has no dialog.
    EXPECT_EQ(WizardPageBitToDialogId(3), 0);
}

TEST_F(WizardRunTest, NothingStartsDuringALabelEdit)
{
    // The same request starts in the test above, so the refusal comes from this flag.
    m_wizHost.m_editing = true;
    ProtectionWizardRun run(m_wizHost);
    WizardRequest r;
    r.mask = 255;
    r.item = m_data;
    EXPECT_FALSE(run.Start(r));
}

TEST_F(WizardRunTest, ThePasswordTextLeavesTheStateWhenTheRunEnds)
{
    EditData(m_vault).EnsurePwList().SetPassword(0, u"stored secret", FOLDER_PW_ANY_LOCAL_USER);
    ProtectionWizardRun run(m_wizHost);
    WizardRequest r;
    r.mask = 128;
    r.item = m_vault;
    r.slotOrUser = 0;
    ASSERT_TRUE(run.Start(r));
    // Checked before the cancel, or the isEmpty below could pass on a text that was never loaded.
    EXPECT_EQ(run.State().password, QStringLiteral("stored secret"));
    run.OnQueryCancel();
    EXPECT_FALSE(run.Apply(false));
    EXPECT_TRUE(run.State().password.isEmpty());
    // Clearing the run's text must not reach the folder's own entry.
    EXPECT_EQ(m_vault->Data().GetPwList()->GetEntry(0)->GetText(), QStringLiteral("stored secret"));
}

} // namespace
