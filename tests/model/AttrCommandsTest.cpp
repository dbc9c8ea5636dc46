// The attribute command layer: command states, clamping, the guards and the
// store, the lock preset and the submenu captions.
#include "CheckFixture.h"

#include "platform/CmdTarget.h"
#include "platform/Texts.h"

using namespace checktest;

namespace {

using AttrCommandsTest = CheckFixture;

TEST(AttrCommandOf, SetAndToggleCommands)
{
    struct Case {
        int id;
        bool vis;
        uint8_t value;
        bool toggle;
    };
    const Case cases[] = {{34001, true, 0, false}, {34003, true, 1, false},  {34005, true, 2, false},
                          {34007, true, 3, false}, {34009, false, 0, false}, {34015, false, 3, false},
                          {34017, true, 1, true},  {34021, true, 3, true},   {34023, false, 1, true},
                          {34027, false, 3, true}};
    for (const Case& c : cases) {
        const auto args = AttrCommandOf(c.id);
        ASSERT_TRUE(args) << c.id;
        EXPECT_EQ(args->isVisibility, c.vis) << c.id;
        EXPECT_EQ(args->value, c.value) << c.id;
        EXPECT_EQ(args->toggle, c.toggle) << c.id;
    }
    EXPECT_FALSE(AttrCommandOf(34002));
    EXPECT_FALSE(AttrCommandOf(34016));
    EXPECT_FALSE(AttrCommandOf(34029));
}

TEST(AttrClamp, FilesCapsAndToggles)
{
    FolderItemData folder(QStringLiteral("f"));
    FolderItemData file(QStringLiteral("a.txt"));
    file.SetClassBits(FOLDER_CLASS_FILE);
    FolderItemData capped(QStringLiteral("c"));
    capped.SetCaps(2, 2);
    capped.SetUserAttr(4, 0, 1);
    folder.SetUserAttr(4, 2, 3);
    struct Case {
        const AttrItemData* data;
        bool vis;
        uint8_t value;
        bool toggle;
        uint8_t expected;
    };
    const Case cases[] = {
        {&folder, true, 2, false, 2}, {&file, true, 2, false, 3},    {&file, false, 2, false, 2},
        {&capped, true, 3, false, 2}, {&capped, false, 3, false, 2}, {&capped, true, 1, true, 0},
        {&capped, true, 2, true, 2},  {&folder, true, 3, true, 0},   {&folder, true, 1, true, 1},
        {&folder, false, 2, true, 0}, {&folder, false, 3, true, 3},  {&folder, true, 0, false, 0},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(AttrCommands::ClampAttrValue(4, c.data, c.vis, c.value, c.toggle), c.expected) << i;
    }
    // Another user's own values do not make a toggle Default.
    EXPECT_EQ(AttrCommands::ClampAttrValue(5, &folder, true, 3, true), 3);
}

TEST_F(AttrCommandsTest, CommandStatesCheckTheOwnValueAndDisableAboveTheCap)
{
    m_users.SetCurrentUser(2);
    FolderItemData& d = EditData(m_data);
    d.SetCaps(0, 2);
    d.SetUserAttr(2, 0, 3);
    struct Case {
        bool vis;
        uint8_t value;
        bool enable;
        bool check;
    };
    // The cap lowered the own hidden to empty.
    const Case cases[] = {{true, 0, true, false},  {true, 1, true, false}, {true, 2, true, true},
                          {true, 3, false, false}, {false, 0, true, true}, {false, 3, true, false}};
    for (const Case& c : cases) {
        bool enable = !c.enable;
        bool check = !c.check;
        m_attrs.GetAttrCmdState(&d, c.vis, c.value, &enable, &check);
        EXPECT_EQ(enable, c.enable) << c.vis << int(c.value);
        EXPECT_EQ(check, c.check) << c.vis << int(c.value);
        CCmdUI ui(34001);
        m_attrs.UpdateAttrCmdUI(&ui, &d, c.vis, c.value);
        EXPECT_EQ(ui.IsEnabled(), c.enable);
        EXPECT_EQ(ui.Check(), c.check ? 1 : 0);
    }
    bool enable = true, check = true;
    m_attrs.GetAttrCmdState(nullptr, true, 0, &enable, &check);
    EXPECT_FALSE(enable);
    EXPECT_FALSE(check);
}

TEST_F(AttrCommandsTest, SetStoresForTheUserAndRecomputesForTheCurrentOne)
{
    m_users.SetCurrentUser(0);
    EditData(m_data).SetUserAttr(3, 2, 0);
    EXPECT_TRUE(m_attrs.SetAttr(m_data, 3, &m_data->Data(), true, 3, false));
    // The other half keeps the user's own value.
    EXPECT_EQ(m_data->Data().GetUserAttr(3), (AttrPair{2, 3}));
    EXPECT_EQ(m_data->Data().GetUserAttr(0), (AttrPair{0, 0}));
    // Computed for the current user (Default), not for user 3.
    EXPECT_EQ(m_data->Data().GetEffectiveVisibility(), 1);
    EXPECT_TRUE(m_host.m_modified);
    EXPECT_EQ(m_host.m_refreshes, 1);

    EXPECT_TRUE(m_attrs.SetAttr(m_data, 0, &m_data->Data(), false, 2, false));
    EXPECT_EQ(m_data->Data().GetEffectiveAccess(), 2);
    EXPECT_EQ(m_reports->Data().GetEffectiveAccess(), 2);
    // Default removes a user's entry when the other half is unset.
    EXPECT_TRUE(m_attrs.SetAttr(m_data, 3, &m_data->Data(), false, 0, false));
    EXPECT_TRUE(m_attrs.SetAttr(m_data, 3, &m_data->Data(), true, 0, false));
    EXPECT_FALSE(m_data->Data().HasUserEntries());
}

TEST_F(AttrCommandsTest, GuardsRefuseInOrderAndARefusalChangesNothing)
{
    FolderNode* root = m_tree.GetRootItem();
    FolderNode* drive = Drive(u'E');
    EditData(m_inner).SetUserAttr(0, 0, 1); // a visible item with own values below
    Recompute();
    const QByteArray before = m_vault->Data().GetData();

    // 1. the root, whatever the value
    EXPECT_FALSE(m_attrs.SetAttr(root, 0, &root->Data(), true, 0, false));
    // 2. hidden on a drive
    EXPECT_FALSE(m_attrs.SetAttr(drive, 0, &drive->Data(), true, 3, false));
    // 3. the advisor's question about the settings below, answered No
    EXPECT_FALSE(m_attrs.SetAttr(m_vault, 0, &m_vault->Data(), true, 3, false));
    EXPECT_EQ(MsgIds(), (std::vector<int>{40469, 40468}));
    EXPECT_EQ(m_msgs.Requests()[0].style, MB_OK | MB_ICONINFORMATION);
    EXPECT_EQ(AdviceIds(), std::vector<unsigned>{40336});
    EXPECT_EQ(m_advisor.calls[0].kind, 5);
    EXPECT_EQ(m_advisor.calls[0].option, 1);
    EXPECT_EQ(m_vault->Data().GetData(), before);
    EXPECT_FALSE(m_host.m_modified);
    EXPECT_EQ(m_host.m_refreshes, 0);

    // Visible and empty on a drive pass the drive guard.
    EXPECT_TRUE(m_attrs.SetAttr(drive, 0, &drive->Data(), true, 2, false));

    // 4. showing below a hidden folder asks 40337.
    EditData(m_data).SetUserAttr(0, 0, 3);
    Recompute();
    m_advisor.calls.clear();
    EXPECT_FALSE(m_attrs.SetAttr(m_reports, 0, &m_reports->Data(), true, 1, false));
    EXPECT_EQ(AdviceIds(), std::vector<unsigned>{40337});
    m_advisor.answers = {1};
    EXPECT_TRUE(m_attrs.SetAttr(m_reports, 0, &m_reports->Data(), true, 2, false));
    EXPECT_EQ(m_reports->Data().GetUserAttr(0), (AttrPair{0, 2}));
}

// The rows a filter list reports changed.
struct ChangedRows : FilterListObserver {
    void RowsChanged(int first, int last) override
    {
        for (int i = first; i <= last; ++i)
            rows.push_back(i);
    }
    std::vector<int> rows;
};

TEST_F(AttrCommandsTest, DefaultNeverAsksAndAFilterRowOnlyClamps)
{
    EditData(m_data).SetUserAttr(0, 0, 3);
    EditData(m_windows).SetUserAttr(0, 3, 0);
    Recompute();
    EXPECT_TRUE(m_attrs.SetAttr(m_reports, 0, &m_reports->Data(), true, 0, false));
    EXPECT_TRUE(m_attrs.SetAttr(m_windows, 0, &m_windows->Data(), false, 0, false));
    EXPECT_TRUE(m_msgs.Requests().empty());
    EXPECT_TRUE(m_advisor.calls.empty());

    m_filters.AppendRow(nullptr, FilterTexts{});
    auto row = std::make_unique<FilterItemData>();
    row->SetCaps(2, 0);
    const int index = m_filters.AppendRow(std::move(row), FilterTexts{});
    const FilterItemData& filter = *m_filters.GetRowItemData(index);
    ChangedRows changed;
    m_filters.AddObserver(&changed);
    EXPECT_TRUE(m_attrs.SetAttr(nullptr, 0, &filter, false, 3, false));
    EXPECT_EQ(filter.GetUserAttr(0), (AttrPair{2, 0}));
    EXPECT_TRUE(m_attrs.SetAttr(nullptr, 0, &filter, true, 3, false));
    EXPECT_TRUE(m_msgs.Requests().empty());
    EXPECT_TRUE(m_advisor.calls.empty());
    EXPECT_TRUE(m_host.m_modified);
    // The list told its views about each change of the row.
    EXPECT_EQ(changed.rows, (std::vector<int>{index, index}));
    m_filters.RemoveObserver(&changed);
}

TEST_F(AttrCommandsTest, WithoutItemDataNothingIsSet)
{
    EXPECT_FALSE(m_attrs.SetAttr(nullptr, 0, nullptr, true, 3, false));
    EXPECT_FALSE(m_attrs.SetAttr(m_tree.GetRootItem(), 0, nullptr, true, 3, false));
    EXPECT_TRUE(m_msgs.Requests().empty());
}

TEST_F(AttrCommandsTest, SystemFolderAdviceGuardsTheClampedValue)
{
    EXPECT_FALSE(m_attrs.SetAttr(m_windows, 0, &m_windows->Data(), false, 3, false));
    EXPECT_EQ(AdviceIds(), std::vector<unsigned>{40342});
    // Capped to full access, no question remains.
    EditData(m_windows).SetCaps(1, 0);
    m_advisor.calls.clear();
    EXPECT_TRUE(m_attrs.SetAttr(m_windows, 0, &m_windows->Data(), false, 3, false));
    EXPECT_TRUE(m_advisor.calls.empty());
    EXPECT_EQ(m_windows->Data().GetUserAttr(0).m_access, 1);
}

TEST_F(AttrCommandsTest, ALockedFolderLosesItsPasswordsOnlyWhenEveryGuardPassed)
{
    Lock(m_vault);
    EditData(m_inner).SetUserAttr(0, 0, 1);
    Recompute();

    // Yes to 40132, then No to the advisor: the passwords stay.
    m_msgs.QueueAnswer(IDYES);
    EXPECT_FALSE(m_attrs.SetAttr(m_vault, 0, &m_vault->Data(), true, 3, false));
    EXPECT_EQ(MsgIds(), std::vector<int>{40132});
    EXPECT_EQ(AdviceIds(), std::vector<unsigned>{40336});
    EXPECT_TRUE(m_vault->Data().HasPasswords());
    EXPECT_FALSE(m_host.m_modified);

    // Yes to both: reset, then hidden stored (the reset pair is not
    // written back).
    EditData(m_vault).SetUserAttr(0, 3, 0);
    Recompute();
    m_msgs.QueueAnswer(IDYES);
    m_advisor.answers = {1};
    EXPECT_TRUE(m_attrs.SetAttr(m_vault, 0, &m_vault->Data(), true, 3, false));
    EXPECT_FALSE(m_vault->Data().HasPasswords());
    EXPECT_EQ(m_vault->Data().GetUserAttr(0), (AttrPair{0, 3}));
}

TEST_F(AttrCommandsTest, AToggleBackToDefaultOnALockedFolderNeverAsksNorResets)
{
    Lock(m_vault);
    EditData(m_vault).SetUserAttr(0, 0, 2);
    Recompute();
    // Toggle empty (34019) on an item whose own value is empty: a removal.
    EXPECT_TRUE(m_attrs.SetAttr(m_vault, 0, &m_vault->Data(), true, 2, true));
    EXPECT_TRUE(m_msgs.Requests().empty());
    EXPECT_TRUE(m_vault->Data().HasPasswords());
    EXPECT_EQ(m_vault->Data().GetUserAttr(0), (AttrPair{0, 0}));
}

TEST_F(AttrCommandsTest, ADecisionIsStoredLaterWithoutAskingAgain)
{
    Lock(m_vault);
    m_msgs.QueueAnswer(IDYES);
    const auto decision = m_attrs.DecideAttr(m_vault, 0, &m_vault->Data(), false, 2, false);
    ASSERT_TRUE(decision);
    EXPECT_EQ(decision->m_value, 2);
    EXPECT_EQ(decision->m_resets, (ItemResets{{m_vault, ItemReset::Kind::Item}}));
    EXPECT_TRUE(m_vault->Data().HasPasswords()); // nothing changed yet
    m_attrs.StoreAttr(m_vault, 0, &m_vault->Data(), false, *decision);
    EXPECT_EQ(m_msgs.Requests().size(), 1u);
    EXPECT_FALSE(m_vault->Data().HasPasswords());
    EXPECT_EQ(m_vault->Data().GetUserAttr(0), (AttrPair{2, 0}));
    EXPECT_EQ(m_vault->Data().GetEffectiveAccess(), 2);
}

TEST_F(AttrCommandsTest, LockPresetIsNoAccessAndEmptyWithoutGuards)
{
    EXPECT_EQ(m_attrs.ApplyLockPreset(m_windows, &m_windows->Data()), 1);
    EXPECT_EQ(m_windows->Data().GetUserAttr(0), (AttrPair{3, 2}));
    EXPECT_TRUE(m_host.m_modified);
    EXPECT_TRUE(m_advisor.calls.empty());
}

TEST_F(AttrCommandsTest, CaptionsWithOneAndTwoUsers)
{
    EXPECT_EQ(m_attrs.GetAttrCaption(true, QString(), 1), GetLangString(40349));
    EXPECT_EQ(m_attrs.GetAttrCaption(false, QStringLiteral("PC\\bob"), 1), GetLangString(40351));
    const QString defaultName = GetLangString(40107);
    EXPECT_EQ(m_attrs.GetAttrCaption(true, QString(), 2), GetLangString(40350).replace("%s", defaultName));
    EXPECT_EQ(m_attrs.GetAttrCaption(false, QStringLiteral("PC\\bob"), 3),
              GetLangString(40352).replace("%s", "PC\\bob"));
    // A name is inserted as it stands, never read as a format.
    EXPECT_EQ(m_attrs.GetAttrCaption(true, QStringLiteral("%s %1"), 2), GetLangString(40350).replace("%s", "%s %1"));
    EXPECT_EQ(m_attrs.GetAttrCaption(true, QStringLiteral("PC\\bob"), 2, 5).size(), 4);
}

} // namespace
