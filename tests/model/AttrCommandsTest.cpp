// The attribute command layer: command states, clamping, the guards and the
// store, the lock preset and the submenu captions.
#include "CheckFixture.h"

#include "platform/CmdTarget.h"
#include "platform/Resource.h"
#include "platform/Texts.h"

using namespace checktest;

namespace {

using AttrCommandsTest = CheckFixture;

// The same numbers serve both halves: 0 is Default, 1 visible or full access, 3 hidden or no
// access. The half therefore has to travel with the value.
TEST(AttrCommandOf, SetAndToggleCommands)
{
    struct Case {
        int id;
        AttrHalf half;
        uint8_t value;
        AttrChange change;
    };
    constexpr AttrHalf V = AttrHalf::Visibility, A = AttrHalf::Access;
    constexpr AttrChange S = AttrChange::Set, T = AttrChange::Toggle;
    const Case cases[] = {{ID_VISIBILITY_DEFAULT, V, 0, S}, {ID_VISIBILITY_VISIBLE, V, 1, S},
                          {ID_VISIBILITY_EMPTY, V, 2, S},   {ID_VISIBILITY_HIDDEN, V, 3, S},
                          {ID_ACCESS_DEFAULT, A, 0, S},     {ID_ACCESS_NONE, A, 3, S},
                          {ID_TOGGLE_VISIBLE, V, 1, T},     {ID_TOGGLE_HIDDEN, V, 3, T},
                          {ID_TOGGLE_FULL_ACCESS, A, 1, T}, {ID_TOGGLE_NO_ACCESS, A, 3, T}};
    for (const Case& c : cases) {
        const auto args = AttrCommandOf(c.id);
        ASSERT_TRUE(args) << c.id;
        EXPECT_EQ(args->half, c.half) << c.id;
        EXPECT_EQ(args->value, c.value) << c.id;
        EXPECT_EQ(args->change, c.change) << c.id;
    }
    // Ids without a mapping give an empty result. ID_ACCESS_NONE_FILTER is one of them, although
    // ID_ACCESS_NONE is mapped.
    EXPECT_FALSE(AttrCommandOf(34002));
    EXPECT_FALSE(AttrCommandOf(ID_ACCESS_NONE_FILTER));
    EXPECT_FALSE(AttrCommandOf(34029));
}

// ClampAttrValue turns a requested value into the one to store: a toggle of the value the user
// already has becomes 0, a file cannot be empty, and a cap lowers what lies above it.
TEST(AttrClamp, FilesCapsAndToggles)
{
    FolderItemData folder(QStringLiteral("f"));
    FolderItemData file(QStringLiteral("a.txt"));
    file.SetClassBits(FOLDER_CLASS_FILE);
    FolderItemData capped(QStringLiteral("c"));
    // The access cap comes first, then the visibility cap; 0 leaves that half uncapped.
    // SetUserAttr likewise takes the user, then access, then visibility.
    capped.SetCaps(2, 2);
    capped.SetUserAttr(4, 0, 1);
    folder.SetUserAttr(4, 2, 3);
    struct Case {
        const AttrItemData* data;
        AttrCommandArgs args;
        uint8_t expected;
    };
    constexpr AttrHalf V = AttrHalf::Visibility, A = AttrHalf::Access;
    constexpr AttrChange S = AttrChange::Set, T = AttrChange::Toggle;
    // For user 4 the folder holds access 2 and visibility 3, so toggling exactly these gives 0,
    // while toggling visibility 1 or access 3 gives the requested value. Setting empty (2) on the
    // file gives hidden (3), but access 2 stays 2 there. On the capped item a request for 3 ends
    // at 2 in both halves.
    const Case cases[] = {
        {&folder, {V, 2, S}, 2}, {&file, {V, 2, S}, 3},   {&file, {A, 2, S}, 2},   {&capped, {V, 3, S}, 2},
        {&capped, {A, 3, S}, 2}, {&capped, {V, 1, T}, 0}, {&capped, {V, 2, T}, 2}, {&folder, {V, 3, T}, 0},
        {&folder, {V, 1, T}, 1}, {&folder, {A, 2, T}, 0}, {&folder, {A, 3, T}, 3}, {&folder, {V, 0, S}, 0},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(AttrCommands::ClampAttrValue(4, c.data, c.args), c.expected) << i;
    }
    // Another user's own values do not make a toggle Default.
    EXPECT_EQ(AttrCommands::ClampAttrValue(5, &folder, {V, 3, T}), 3);
}

// No user is passed to GetAttrCmdState; it works for the current one, here user 2. A value above
// the cap is disabled, so with a visibility cap of 2 only hidden (3) is greyed. Access has no cap
// and no own value, so 3 stays enabled and Default is checked.
TEST_F(AttrCommandsTest, CommandStatesCheckTheOwnValueAndDisableAboveTheCap)
{
    m_users.SetCurrentUser(2);
    FolderItemData& d = EditData(m_data);
    d.SetCaps(0, 2);
    d.SetUserAttr(2, 0, 3);
    struct Case {
        AttrHalf half;
        uint8_t value;
        bool enable;
        bool check;
    };
    constexpr AttrHalf V = AttrHalf::Visibility, A = AttrHalf::Access;
    // The cap lowered the own hidden to empty.
    const Case cases[] = {{V, 0, true, false},  {V, 1, true, false}, {V, 2, true, true},
                          {V, 3, false, false}, {A, 0, true, true},  {A, 3, true, false}};
    for (const Case& c : cases) {
        const AttrCmdState state = m_attrs.GetAttrCmdState(&d, c.half, c.value);
        EXPECT_EQ(state.enable, c.enable) << int(c.half) << int(c.value);
        EXPECT_EQ(state.check, c.check) << int(c.half) << int(c.value);
        // A new object for each row keeps the state of the previous one out. The id can stay the
        // same because half and value are passed separately.
        CCmdUI ui(ID_VISIBILITY_DEFAULT);
        m_attrs.UpdateAttrCmdUI(&ui, &d, c.half, c.value);
        EXPECT_EQ(ui.IsEnabled(), c.enable);
        EXPECT_EQ(ui.Check(), c.check ? 1 : 0);
    }
    // Without an item even Default is disabled and unchecked.
    const AttrCmdState none = m_attrs.GetAttrCmdState(nullptr, AttrHalf::Visibility, 0);
    EXPECT_FALSE(none.enable);
    EXPECT_FALSE(none.check);
}

TEST_F(AttrCommandsTest, SetStoresForTheUserAndRecomputesForTheCurrentOne)
{
    // The current user differs from user 3, for whom the value is stored next, so that storing and
    // computing can be told apart.
    m_users.SetCurrentUser(0);
    EditData(m_data).SetUserAttr(3, 2, 0);
    EXPECT_TRUE(m_attrs.SetAttr(m_data, 3, &m_data->Data(), {AttrHalf::Visibility, 3}));
    // The other half keeps the user's own value.
    EXPECT_EQ(m_data->Data().GetUserAttr(3), (AttrPair{2, 3}));
    EXPECT_EQ(m_data->Data().GetUserAttr(0), (AttrPair{0, 0}));
    // Computed for the current user (Default), not for user 3.
    EXPECT_EQ(m_data->Data().GetEffectiveVisibility(), 1);
    EXPECT_TRUE(m_host.m_modified);
    EXPECT_EQ(m_host.m_refreshes, 1);

    EXPECT_TRUE(m_attrs.SetAttr(m_data, 0, &m_data->Data(), {AttrHalf::Access, 2}));
    EXPECT_EQ(m_data->Data().GetEffectiveAccess(), 2);
    // The recompute reaches the items below: m_reports was given no access of its own and takes
    // over the 2 from m_data.
    EXPECT_EQ(m_reports->Data().GetEffectiveAccess(), 2);
    // Default removes a user's entry when the other half is unset.
    EXPECT_TRUE(m_attrs.SetAttr(m_data, 3, &m_data->Data(), {AttrHalf::Access, 0}));
    EXPECT_TRUE(m_attrs.SetAttr(m_data, 3, &m_data->Data(), {AttrHalf::Visibility, 0}));
    // User 0 still holds access 2 at this point, so HasUserEntries does not count the default
    // pair. User 3 went from {2, 3} over {0, 3} to {0, 0}, and only the last step removed the
    // entry.
    EXPECT_FALSE(m_data->Data().HasUserEntries());
}

// Each refusal below is caused by a different guard. The root and drive guards show a message box,
// while the third question goes to the advisor, so the two logs together show which guard stopped
// the change.
TEST_F(AttrCommandsTest, GuardsRefuseInOrderAndARefusalChangesNothing)
{
    FolderNode* root = m_tree.GetRootItem();
    FolderNode* drive = Drive(u'E');
    EditData(m_inner).SetUserAttr(0, 0, 1); // a visible item with own values below
    Recompute();
    // A snapshot of the item's data, compared after the refusals to prove that nothing was
    // written.
    const QByteArray before = m_vault->Data().GetData();

    // 1. the root, whatever the value
    EXPECT_FALSE(m_attrs.SetAttr(root, 0, &root->Data(), {AttrHalf::Visibility, 0}));
    // 2. hidden on a drive
    EXPECT_FALSE(m_attrs.SetAttr(drive, 0, &drive->Data(), {AttrHalf::Visibility, 3}));
    // 3. the advisor's question about the settings below, answered No
    EXPECT_FALSE(m_attrs.SetAttr(m_vault, 0, &m_vault->Data(), {AttrHalf::Visibility, 3}));
    // Two messages for three refusals: the root first, then the drive. No advisor answer was
    // queued, and its question then ends in a refusal.
    EXPECT_EQ(MsgIds(), (std::vector<int>{40469, 40468}));
    EXPECT_EQ(m_msgs.Requests()[0].style, MB_OK | MB_ICONINFORMATION);
    EXPECT_EQ(AdviceIds(), std::vector<unsigned>{40336});
    EXPECT_EQ(m_advisor.calls[0].kind, 5);
    EXPECT_EQ(m_advisor.calls[0].option, 1);
    EXPECT_EQ(m_vault->Data().GetData(), before);
    EXPECT_FALSE(m_host.m_modified);
    EXPECT_EQ(m_host.m_refreshes, 0);

    // Visible and empty on a drive pass the drive guard.
    EXPECT_TRUE(m_attrs.SetAttr(drive, 0, &drive->Data(), {AttrHalf::Visibility, 2}));

    // 4. showing below a hidden folder asks 40337.
    EditData(m_data).SetUserAttr(0, 0, 3);
    Recompute();
    // Drops the earlier question, so that AdviceIds() shows only the one asked from here on.
    m_advisor.calls.clear();
    EXPECT_FALSE(m_attrs.SetAttr(m_reports, 0, &m_reports->Data(), {AttrHalf::Visibility, 1}));
    EXPECT_EQ(AdviceIds(), std::vector<unsigned>{40337});
    // The answer 1 lets the change through, where the same kind of request was refused just
    // before.
    m_advisor.answers = {1};
    EXPECT_TRUE(m_attrs.SetAttr(m_reports, 0, &m_reports->Data(), {AttrHalf::Visibility, 2}));
    EXPECT_EQ(m_reports->Data().GetUserAttr(0), (AttrPair{0, 2}));
}

// The rows a filter list reports changed.
struct ChangedRows : FilterListObserver {
    // Both ends of the range are included: a report of 4 to 6 adds 4, 5 and 6.
    void RowsChanged(int first, int last) override
    {
        for (int i = first; i <= last; ++i)
            rows.push_back(i);
    }
    // Kept in order of arrival with repeats, so two changes of one row show as two entries.
    std::vector<int> rows;
};

TEST_F(AttrCommandsTest, DefaultNeverAsksAndAFilterRowOnlyClamps)
{
    // A hidden parent for m_reports and no access on m_windows: places where other values can
    // raise a question, so the silence below is due to the value being Default.
    EditData(m_data).SetUserAttr(0, 0, 3);
    EditData(m_windows).SetUserAttr(0, 3, 0);
    Recompute();
    EXPECT_TRUE(m_attrs.SetAttr(m_reports, 0, &m_reports->Data(), {AttrHalf::Visibility, 0}));
    EXPECT_TRUE(m_attrs.SetAttr(m_windows, 0, &m_windows->Data(), {AttrHalf::Access, 0}));
    EXPECT_TRUE(m_msgs.Requests().empty());
    EXPECT_TRUE(m_advisor.calls.empty());

    // Puts another row ahead of the tested one, so a notification for a fixed first row would not
    // match.
    m_filters.AppendRow(nullptr, FilterTexts{});
    auto row = std::make_unique<FilterItemData>();
    row->SetCaps(2, 0);
    const int index = m_filters.AppendRow(std::move(row), FilterTexts{});
    const FilterItemData& filter = *m_filters.GetRowItemData(index);
    ChangedRows changed;
    m_filters.AddObserver(&changed);
    // A filter row has no folder node, hence the null first argument. The cap of 2 still lowers
    // the requested 3.
    EXPECT_TRUE(m_attrs.SetAttr(nullptr, 0, &filter, {AttrHalf::Access, 3}));
    EXPECT_EQ(filter.GetUserAttr(0), (AttrPair{2, 0}));
    EXPECT_TRUE(m_attrs.SetAttr(nullptr, 0, &filter, {AttrHalf::Visibility, 3}));
    EXPECT_TRUE(m_msgs.Requests().empty());
    EXPECT_TRUE(m_advisor.calls.empty());
    EXPECT_TRUE(m_host.m_modified);
    // The list told its views about each change of the row.
    EXPECT_EQ(changed.rows, (std::vector<int>{index, index}));
    // The observer is a local object and the list belongs to the fixture, so it must be detached
    // before it goes out of scope.
    m_filters.RemoveObserver(&changed);
}

// Missing item data is refused silently, even on the root, where a call with data would show a
// message.
TEST_F(AttrCommandsTest, WithoutItemDataNothingIsSet)
{
    EXPECT_FALSE(m_attrs.SetAttr(nullptr, 0, nullptr, {AttrHalf::Visibility, 3}));
    EXPECT_FALSE(m_attrs.SetAttr(m_tree.GetRootItem(), 0, nullptr, {AttrHalf::Visibility, 3}));
    EXPECT_TRUE(m_msgs.Requests().empty());
}

// Clamping comes before the guards. On the same folder, access 3 asks 40342, but with an access
// cap of 1 the request has already become 1 when the advisor's turn comes, and nothing is left to
// ask.
TEST_F(AttrCommandsTest, SystemFolderAdviceGuardsTheClampedValue)
{
    EXPECT_FALSE(m_attrs.SetAttr(m_windows, 0, &m_windows->Data(), {AttrHalf::Access, 3}));
    EXPECT_EQ(AdviceIds(), std::vector<unsigned>{40342});
    // Capped to full access, no question remains.
    EditData(m_windows).SetCaps(1, 0);
    m_advisor.calls.clear();
    EXPECT_TRUE(m_attrs.SetAttr(m_windows, 0, &m_windows->Data(), {AttrHalf::Access, 3}));
    EXPECT_TRUE(m_advisor.calls.empty());
    EXPECT_EQ(m_windows->Data().GetUserAttr(0).m_access, 1);
}

TEST_F(AttrCommandsTest, ALockedFolderLosesItsPasswordsOnlyWhenEveryGuardPassed)
{
    Lock(m_vault);
    // A visible item below the vault makes hiding the vault raise the advisor's question after the
    // one about the lock.
    EditData(m_inner).SetUserAttr(0, 0, 1);
    Recompute();

    // Yes to 40132, then No to the advisor: the passwords stay.
    m_msgs.QueueAnswer(IDYES);
    // The reset of the passwords must wait for the last guard; done right after the first Yes, it
    // would unlock a folder whose change is then refused.
    EXPECT_FALSE(m_attrs.SetAttr(m_vault, 0, &m_vault->Data(), {AttrHalf::Visibility, 3}));
    EXPECT_EQ(MsgIds(), std::vector<int>{IDL_UNRESTRICT_LOCKED_QUESTION});
    EXPECT_EQ(AdviceIds(), std::vector<unsigned>{40336});
    EXPECT_TRUE(m_vault->Data().HasPasswords());
    EXPECT_FALSE(m_host.m_modified);

    // Yes to both: reset, then hidden stored (the reset pair is not
    // written back).
    EditData(m_vault).SetUserAttr(0, 3, 0);
    Recompute();
    // The first attempt used up its answer, so both questions need a new one.
    m_msgs.QueueAnswer(IDYES);
    m_advisor.answers = {1};
    EXPECT_TRUE(m_attrs.SetAttr(m_vault, 0, &m_vault->Data(), {AttrHalf::Visibility, 3}));
    EXPECT_FALSE(m_vault->Data().HasPasswords());
    // The access 3 set before the call is gone: the reset cleared the pair and only the visibility
    // was stored. A result of {3, 3} would mean that the old access had been put back.
    EXPECT_EQ(m_vault->Data().GetUserAttr(0), (AttrPair{0, 3}));
}

// The toggle is resolved to 0 before the lock question is considered, and going back to Default
// does not count as unrestricting the folder. The passwords therefore survive although the stored
// value changes.
TEST_F(AttrCommandsTest, AToggleBackToDefaultOnALockedFolderNeverAsksNorResets)
{
    Lock(m_vault);
    EditData(m_vault).SetUserAttr(0, 0, 2);
    Recompute();
    // Toggle empty (34019) on an item whose own value is empty: a removal.
    EXPECT_TRUE(m_attrs.SetAttr(m_vault, 0, &m_vault->Data(), {AttrHalf::Visibility, 2, AttrChange::Toggle}));
    EXPECT_TRUE(m_msgs.Requests().empty());
    EXPECT_TRUE(m_vault->Data().HasPasswords());
    EXPECT_EQ(m_vault->Data().GetUserAttr(0), (AttrPair{0, 0}));
}

// DecideAttr asks the questions and returns the clamped value with the resets to carry out;
// StoreAttr applies them later. Between the two calls the item must still be untouched.
TEST_F(AttrCommandsTest, ADecisionIsStoredLaterWithoutAskingAgain)
{
    Lock(m_vault);
    m_msgs.QueueAnswer(IDYES);
    const auto decision = m_attrs.DecideAttr(m_vault, 0, &m_vault->Data(), {AttrHalf::Access, 2});
    // A refusal would give an empty result, so this has to stop the test before the decision is
    // dereferenced.
    ASSERT_TRUE(decision);
    EXPECT_EQ(decision->m_value, 2);
    EXPECT_EQ(decision->m_resets, (ItemResets{{m_vault, ItemReset::Kind::Item}}));
    EXPECT_TRUE(m_vault->Data().HasPasswords()); // nothing changed yet
    m_attrs.StoreAttr(m_vault, 0, &m_vault->Data(), AttrHalf::Access, *decision);
    // Still the single request from DecideAttr: storing asked nothing more.
    EXPECT_EQ(m_msgs.Requests().size(), 1u);
    EXPECT_FALSE(m_vault->Data().HasPasswords());
    EXPECT_EQ(m_vault->Data().GetUserAttr(0), (AttrPair{2, 0}));
    EXPECT_EQ(m_vault->Data().GetEffectiveAccess(), 2);
}

// SetAttr with access 3 on this same folder would ask the advisor first. The preset writes both
// halves, access 3 and visibility 2, without any question.
TEST_F(AttrCommandsTest, LockPresetIsNoAccessAndEmptyWithoutGuards)
{
    EXPECT_EQ(m_attrs.ApplyLockPreset(m_windows, &m_windows->Data()), 1);
    EXPECT_EQ(m_windows->Data().GetUserAttr(0), (AttrPair{3, 2}));
    EXPECT_TRUE(m_host.m_modified);
    EXPECT_TRUE(m_advisor.calls.empty());
}

// With one user the plain caption is used, even when a name is passed. From two users on, the name
// replaces %s, and an empty name stands for the default user.
TEST_F(AttrCommandsTest, CaptionsWithOneAndTwoUsers)
{
    EXPECT_EQ(m_attrs.GetAttrCaption(AttrHalf::Visibility, QString(), 1), GetLangString(IDL_VISIBILITY_MENU));
    EXPECT_EQ(m_attrs.GetAttrCaption(AttrHalf::Access, QStringLiteral("PC\\bob"), 1), GetLangString(IDL_ACCESS_MENU));
    const QString defaultName = GetLangString(IDL_DEFAULT_USER);
    EXPECT_EQ(m_attrs.GetAttrCaption(AttrHalf::Visibility, QString(), 2),
              GetLangString(IDL_VISIBILITY_MENU_OF_USER).replace("%s", defaultName));
    EXPECT_EQ(m_attrs.GetAttrCaption(AttrHalf::Access, QStringLiteral("PC\\bob"), 3),
              GetLangString(IDL_ACCESS_MENU_OF_USER).replace("%s", "PC\\bob"));
    // A name is inserted as it stands, never read as a format.
    EXPECT_EQ(m_attrs.GetAttrCaption(AttrHalf::Visibility, QStringLiteral("%s %1"), 2),
              GetLangString(IDL_VISIBILITY_MENU_OF_USER).replace("%s", "%s %1"));
    // The last argument limits the length: 5 leaves 4 characters, one place fewer than the number
    // given.
    EXPECT_EQ(m_attrs.GetAttrCaption(AttrHalf::Visibility, QStringLiteral("PC\\bob"), 2, 5).size(), 4);
}

} // namespace
