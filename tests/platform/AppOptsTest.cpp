/*
 * Checks how the option store keeps its values in memory and in the registry. A value goes in
 * through a setter, Save writes it under the test's own key, and a second AppOpts loads it, so
 * nothing but the registry links the two. Damaged values are written past the store with RegKey
 * and must fall back to their defaults without spoiling their neighbours. The update-check
 * settings go through free functions and a second key, which the store leaves alone.
 */
#include "platform/AppOpts.h"
#include "platform/RegKey.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Each test works in a key of its own.
QString TestKey()
{
    // current_test_info() is null outside a running test, so TestKey can be called from a fixture
    // or test body but not while statics are set up.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return QStringLiteral("HKCU\\Software\\Arkenvalle\\QvTest\\AppOpts\\%1").arg(QString::fromUtf8(info->name()));
}

class AppOptsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegKey::DeleteKey(TestKey());
        // This key is a sibling of TestKey(), not a subkey, since no backslash is added, so the
        // delete above does not remove it.
        RegKey::DeleteKey(TestKey() + QStringLiteral("Updates"));
    }
    void TearDown() override { SetUp(); }
};

void ExpectDefaults(const AppOpts& o)
{
    EXPECT_EQ(o.AdminOptions().Value(), AO_SPLASH | AO_USER_BAR_VISIBLE);
    EXPECT_EQ(o.ProtectionOptions().Value(), PO_TRAY_ICON | PO_SHELL_COMMANDS);
    EXPECT_EQ(o.HotKeyVirtualKey(), 0);
    EXPECT_EQ(o.HotKeyModifiers(), 0);
    EXPECT_EQ(o.PurgeInterval(), 24);
    EXPECT_EQ(o.LastSettingsPage(), 0);
    EXPECT_FALSE(o.EditorPlacement().IsSet());
}

TEST_F(AppOptsTest, MissingKeyLeavesDefaults)
{
    AppOpts opts(TestKey());
    ExpectDefaults(opts);
    // Load must do more than return false on a missing key: 5 has to go back to 24.
    opts.SetPurgeInterval(5);
    EXPECT_FALSE(opts.Load());
    ExpectDefaults(opts);
}

TEST_F(AppOptsTest, EveryOptionRoundTripsThroughTheRegistry)
{
    AppOpts opts(TestKey());
    // The unnamed top bit shows that the set is stored as a whole 32-bit number and not cut down
    // to known options.
    opts.AdminOptions().SetValue(AO_RESUME_ON_EXIT | AO_SAFE_MODE | AO_NO_DRIVE_NOTICE | 0x80000000u);
    opts.ProtectionOptions().SetValue(PO_HOT_KEY | PO_NO_NOTIFICATIONS | PO_NO_PAUSE_RESUME_PROMPT);
    opts.SetHotKey(0xFFFF, 0x0003);
    opts.SetPurgeInterval(kMaxPurgeHours);
    opts.SetLastSettingsPage(3);
    opts.SetEditorPlacement({2, -10, 20, 640, 480});
    ASSERT_TRUE(opts.Save());

    AppOpts back(TestKey());
    ASSERT_TRUE(back.Load());
    EXPECT_EQ(back.AdminOptions().Value(), opts.AdminOptions().Value());
    EXPECT_EQ(back.ProtectionOptions().Value(), opts.ProtectionOptions().Value());
    EXPECT_EQ(back.HotKeyVirtualKey(), 0xFFFF);
    EXPECT_EQ(back.HotKeyModifiers(), 0x0003);
    EXPECT_EQ(back.PurgeInterval(), kMaxPurgeHours);
    EXPECT_EQ(back.LastSettingsPage(), 3);
    EXPECT_EQ(back.EditorPlacement(), (FilterEditorPlacement{2, -10, 20, 640, 480}));

    // Zero is a value of its own, not "missing".
    back.AdminOptions().SetValue(0);
    back.SetPurgeInterval(0);
    ASSERT_TRUE(back.Save());
    AppOpts again(TestKey());
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(again.AdminOptions().Value(), 0u);
    EXPECT_EQ(again.PurgeInterval(), 0);
}

TEST_F(AppOptsTest, DamagedValuesReadAsDefaults)
{
    struct Case {
        const char* what;
        std::function<void(RegKey&)> damage;
        std::function<void(const AppOpts&)> check;
    };
    // A bad value gives the default, not the nearest good one: kMaxPurgeHours + 1 reads as 24 and
    // page 4 as 0. Key code 0x10041 must not be cut to its low 16 bits, 0x0041. A placement is
    // five 32-bit fields, 20 bytes, so 19 are one short.
    const std::vector<Case> cases = {
        {"purge interval above range", [](RegKey& k) { k.SetDWORD("PurgeInterval", kMaxPurgeHours + 1); },
         [](const AppOpts& o) { EXPECT_EQ(o.PurgeInterval(), 24); }},
        {"negative purge interval", [](RegKey& k) { k.SetDWORD("PurgeInterval", uint32_t(-1)); },
         [](const AppOpts& o) { EXPECT_EQ(o.PurgeInterval(), 24); }},
        {"page beyond the four", [](RegKey& k) { k.SetDWORD("LastSettingsPage", 4); },
         [](const AppOpts& o) { EXPECT_EQ(o.LastSettingsPage(), 0); }},
        {"key code wider than 16 bits", [](RegKey& k) { k.SetDWORD("HotKeyVirtualKey", 0x10041); },
         [](const AppOpts& o) { EXPECT_EQ(o.HotKeyVirtualKey(), 0); }},
        {"option set stored as text", [](RegKey& k) { k.SetString("AdminOptions", "7"); },
         [](const AppOpts& o) { EXPECT_EQ(o.AdminOptions().Value(), AO_SPLASH | AO_USER_BAR_VISIBLE); }},
        {"short placement", [](RegKey& k) { k.SetBinary("FilterEditorPlacement", QByteArray(19, '\1')); },
         [](const AppOpts& o) { EXPECT_FALSE(o.EditorPlacement().IsSet()); }},
        {"placement with a bad show state",
         [](RegKey& k) {
             // Here the length is right, and the show state, the little-endian 7 in front, is what
             // is refused.
             k.SetBinary("FilterEditorPlacement", QByteArray::fromHex("07000000"
                                                                      "00000000"
                                                                      "01000000"
                                                                      "00000000"
                                                                      "05000000"));
         },
         [](const AppOpts& o) { EXPECT_FALSE(o.EditorPlacement().IsSet()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the row before, or its damaged value would stay beside the new one.
        RegKey::DeleteKey(TestKey());
        RegKey key(TestKey(), true);
        ASSERT_TRUE(key.IsOpen());
        key.SetDWORD("ProtectionOptions", PO_HOT_KEY); // a good value beside the bad one
        c.damage(key);
        AppOpts opts(TestKey());
        EXPECT_TRUE(opts.Load());
        c.check(opts);
        // PO_HOT_KEY differs from the default set, so this shows it was loaded although its
        // neighbour was bad.
        EXPECT_EQ(opts.ProtectionOptions().Value(), PO_HOT_KEY);
    }
}

// Setters clamp to the nearest limit, where Load falls back to the default: 40000 becomes
// kMaxPurgeHours here, while kMaxPurgeHours + 1 in the registry reads as 24.
TEST_F(AppOptsTest, SettersKeepValuesInRange)
{
    AppOpts opts(TestKey());
    opts.SetPurgeInterval(-3);
    EXPECT_EQ(opts.PurgeInterval(), 0);
    opts.SetPurgeInterval(40000);
    EXPECT_EQ(opts.PurgeInterval(), kMaxPurgeHours);
    opts.SetLastSettingsPage(7);
    EXPECT_EQ(opts.LastSettingsPage(), 3);
}

TEST_F(AppOptsTest, BitSetsSetAndClearSingleBits)
{
    AppOpts opts(TestKey());
    CSOptsLoader& ao = opts.AdminOptions();
    ao.SetValue(0);
    ao.Set(AO_ALWAYS_KEEP_MISSING | AO_ALWAYS_SKIP_MISSING, true);
    EXPECT_TRUE(ao.Get(AO_ALWAYS_KEEP_MISSING));
    ao.Set(AO_ALWAYS_SKIP_MISSING, false);
    EXPECT_EQ(ao.Value(), AO_ALWAYS_KEEP_MISSING);
    EXPECT_FALSE(ao.Get(AO_ALWAYS_KEEP_MISSING | AO_ALWAYS_SKIP_MISSING)) << "Get asks for every bit of the mask";
    opts.ProtectionOptions().Set(PO_SHELL_COMMANDS, false);
    EXPECT_FALSE(opts.ProtectionOptions().Get(PO_SHELL_COMMANDS));
    EXPECT_EQ(opts.AdminOptions().Value(), AO_ALWAYS_KEEP_MISSING) << "the two sets are apart";
}

TEST_F(AppOptsTest, UpdateCheckSettingsAreKeptApart)
{
    const QString key = TestKey() + QStringLiteral("Updates");
    bool check = true;
    int frequency = 2;
    GetCheck4UpdatesSettings(&check, &frequency, key);
    EXPECT_TRUE(check) << "nothing stored: the preset stays";
    EXPECT_EQ(frequency, 2);

    // Both values differ from the presets, so the next read cannot pass on what the variables
    // already held.
    ASSERT_TRUE(SetCheck4UpdatesSettings(false, 4, key));
    GetCheck4UpdatesSettings(&check, &frequency, key);
    EXPECT_FALSE(check);
    EXPECT_EQ(frequency, 4);
    // A negative frequency is refused with neither value written: the last read still finds false
    // and 4.
    EXPECT_FALSE(SetCheck4UpdatesSettings(true, -1, key));

    // The option store neither reads nor writes them.
    AppOpts opts(TestKey());
    ASSERT_TRUE(opts.Save());
    GetCheck4UpdatesSettings(&check, &frequency, key);
    EXPECT_FALSE(check);
    EXPECT_EQ(frequency, 4);
    EXPECT_FALSE(RegKey(TestKey(), false).HasValue("Check"));
}

} // namespace
