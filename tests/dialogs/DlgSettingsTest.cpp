// The settings dialog on its real widgets: tabs, enabling rules, checks,
// confirmations and what OK and Cancel hand back.
// Also covers controls/HotKeyCtrl.cpp (the hot-key page's control).
#include "dialogs/DlgSettings.h"
#include "controls/HotKeyCtrl.h"
#include "controls/WindowHelpers.h"
#include "platform/AppOpts.h"
#include "platform/Resource.h"
#include "platform/Texts.h"
#include "support/FakeHelpService.h"
#include "support/FakeMsgService.h"
#include "support/ScriptedModalRunner.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

namespace {

// A settings dialog with its services replaced by fakes. A test sets members of the pages, queues
// a script in runner and calls DoModal; the script then works the open dialog and the checks
// follow afterwards. The scopes are declared before the dialog, so the fakes are in place while it
// is built and until it is destroyed.
struct Settings {
    FakeMsgService msgs;
    ScopedMsgService msgScope{&msgs};
    FakeHelpService help;
    ScopedHelpService helpScope{&help};
    ScriptedModalRunner runner;
    ScopedModalRunner runScope{&runner};
    DlgSettings dlg;
    PPSettingsProtection& prot = dlg.m_protection;
    PPSettingsHotKey& hot = dlg.m_hotKey;
    PPSettingsTaskbarIcon& icon = dlg.m_icon;
    PPSettingsOptions& opts = dlg.m_options;
    // Gives null both for a missing id and for a control of another class, so T has to fit the
    // real widget.
    template <class T = QWidget> T* Item(QWidget* page, int id) { return qobject_cast<T*>(GetDlgItem(page, id)); }
    void Click(QWidget* page, int id)
    {
        // Clicks near the left edge. The default is the middle, which on a wide check box can lie
        // beyond the part that reacts to the mouse.
        QWidget* w = GetDlgItem(page, id);
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(6, w->height() / 2));
    }
    void Ok() { QTest::mouseClick(GetDlgItem(&dlg, IDOK), Qt::LeftButton); }
};

// In token mode a text reads as its id in angle brackets, which makes the check independent of the
// language. The expected ids are not in rising order: 40370 comes before 40369.
TEST(DlgSettings, TabsReadTheirTextsInOrder)
{
    // Switched on before the dialog is built, so that texts read during construction are tokens
    // too.
    SetTextTokenMode(true);
    Settings s;
    QStringList tabs;
    QString caption;
    // The script runs inside DoModal, while the sheet is filled, and copies what the checks need.
    s.runner.Queue([&](QDialog&) {
        for (int i = 0; i < s.dlg.GetSheet().count(); ++i)
            tabs << s.dlg.GetSheet().tabText(i);
        caption = s.dlg.windowTitle();
    });
    s.dlg.DoModal();
    // The mode outlasts the test, so it is switched off before the checks.
    SetTextTokenMode(false);
    EXPECT_EQ(tabs, (QStringList{"<40368>", "<40370>", "<40369>", "<40371>"}));
    EXPECT_EQ(caption, "<40367>");
}

TEST(DlgSettings, IconPageUncheckDisablesFourBoxesKeepingTheirMarks)
{
    Settings s;
    s.icon.m_bShowIcon = true;
    s.icon.m_bFlashWhenPaused = true;
    // The page must be the active one, or the clicks would go to hidden controls.
    s.dlg.m_nActiveIndex = 2;
    std::vector<bool> enabled;
    s.runner.Queue([&](QDialog&) {
        // The box starts checked, so this click takes the mark away, and the four dependent boxes
        // must be disabled at once, before OK.
        s.Click(&s.icon, IDC_SETTINGS_SHOW_ICON);
        for (int id : {IDC_SETTINGS_NOTIFICATIONS, IDC_SETTINGS_FLASH_WHEN_PAUSED, IDC_SETTINGS_HIDE_WHEN_PROTECTED,
                       IDC_SETTINGS_ALL_USERS})
            enabled.push_back(s.Item(&s.icon, id)->isEnabled());
        s.Ok();
    });
    EXPECT_EQ(s.dlg.DoModal(), IDOK);
    EXPECT_EQ(enabled, (std::vector<bool>{false, false, false, false}));
    EXPECT_FALSE(s.icon.m_bShowIcon);
    // Disabling must not clear: the mark set above and the one that is on by default both come
    // back through OK.
    EXPECT_TRUE(s.icon.m_bFlashWhenPaused);
    EXPECT_TRUE(s.icon.m_bShowNotifications);
}

// OK is pressed twice in one script. 40000 is refused with a message and the dialog stays; 0 is
// accepted and closes it.
TEST(DlgSettings, HoursOutsideTheRangeKeepTheDialogWithFocusOnTheEdit)
{
    Settings s;
    s.opts.m_bPurgeSessions = true;
    s.opts.m_nPurgeHours = 24;
    s.dlg.m_nActiveIndex = 3;
    bool open = false;
    QWidget* focus = nullptr;
    s.runner.Queue([&](QDialog& d) {
        auto* edit = s.Item<QLineEdit>(&s.opts, IDC_SETTINGS_PURGE_HOURS);
        edit->clear();
        QTest::keyClicks(edit, "40000");
        s.Ok();
        // Read right after the refused OK. Once DoModal has returned, the dialog is closed in
        // either case.
        open = d.isVisible();
        focus = QApplication::focusWidget();
        edit->clear();
        QTest::keyClicks(edit, "0"); // the arrows stop at 1, typing may give 0
        s.Ok();
    });
    EXPECT_EQ(s.dlg.DoModal(), IDOK);
    EXPECT_TRUE(open);
    EXPECT_EQ(focus, GetDlgItem(&s.opts, IDC_SETTINGS_PURGE_HOURS));
    // One request in total shows that 40000 was refused and that 0 raised no message.
    ASSERT_EQ(s.msgs.Requests().size(), 1u);
    EXPECT_EQ(s.msgs.Requests()[0].textId, 61714);
    EXPECT_EQ(s.opts.m_nPurgeHours, 0);
}

// Three clicks go past each limit: from 2 down the values are 1, 1, 1, and from 998 up they are
// 999, 999, 999.
TEST(DlgSettings, UpDownStopsAtOneAndNineHundredNinetyNine)
{
    Settings s;
    s.opts.m_bPurgeSessions = true;
    s.opts.m_nPurgeHours = 2;
    s.dlg.m_nActiveIndex = 3;
    QString low, high;
    s.runner.Queue([&](QDialog&) {
        auto* spin = GetDlgItem(&s.opts, IDC_SETTINGS_PURGE_SPIN);
        auto* down = spin->findChild<QToolButton*>("down");
        auto* up = spin->findChild<QToolButton*>("up");
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(down, Qt::LeftButton);
        low = s.Item<QLineEdit>(&s.opts, IDC_SETTINGS_PURGE_HOURS)->text();
        // Writing into the edit is enough, as the arrows start from the text that stands there.
        s.Item<QLineEdit>(&s.opts, IDC_SETTINGS_PURGE_HOURS)->setText("998");
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(up, Qt::LeftButton);
        high = s.Item<QLineEdit>(&s.opts, IDC_SETTINGS_PURGE_HOURS)->text();
    });
    s.dlg.DoModal();
    EXPECT_EQ(low, "1");
    EXPECT_EQ(high, "999");
}

// The page checks its key before it lets the user go to another page. A bare K leaves the dialog
// on page 1 with a message; Ctrl+Alt+K is accepted by OK.
TEST(DlgSettings, HotKeyWithoutModifierIsRefusedAndCtrlAltKIsTaken)
{
    Settings s;
    s.dlg.m_nActiveIndex = 1;
    int stayedOn = -1;
    s.runner.Queue([&](QDialog&) {
        // The key control can be used once this box is checked, which the next check confirms.
        s.Click(&s.hot, IDC_SETTINGS_USE_HOT_KEY);
        auto* key = s.Item<CHotKeyCtrl>(&s.hot, IDC_SETTINGS_HOT_KEY);
        EXPECT_TRUE(key->isEnabled());
        QTest::keyClick(key, Qt::Key_K); // no modifier
        // Tries to leave the page with the invalid key still in the control.
        QTest::keyClick(s.dlg.GetSheet().tabBar(), Qt::Key_Tab, Qt::ControlModifier);
        stayedOn = s.dlg.GetSheet().GetActiveIndex();
        QTest::keyClick(key, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
        s.Ok();
    });
    EXPECT_EQ(s.dlg.DoModal(), IDOK);
    EXPECT_EQ(stayedOn, 1);
    // The first message is what matters here; further ones are allowed.
    ASSERT_GE(s.msgs.Requests().size(), 1u);
    EXPECT_EQ(s.msgs.Requests()[0].textId, IDL_SETTINGS_NO_HOT_KEY);
    EXPECT_TRUE(s.hot.m_bUseHotKey);
    // 0x4B is the virtual key of the letter K, the same number as its ASCII code.
    EXPECT_EQ(s.hot.m_wVirtualKey, 0x4B);
    EXPECT_EQ(s.hot.m_wModifiers, HOTKEYF_CONTROL | HOTKEYF_ALT);
    EXPECT_EQ(s.dlg.m_nActiveIndex, 1);
}

// Keys typed where the focus is, as a person types them.
QWidget* Type(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    // Looked up anew at each call, so a key goes to where the previous one moved the focus. The
    // result is the focus after the key, or null if there is none.
    QWidget* at = QApplication::focusWidget();
    EXPECT_NE(at, nullptr);
    if (at)
        QTest::keyClick(at, key, mods);
    return QApplication::focusWidget();
}

// Ctrl+Tab, Ctrl+Page Down and Ctrl+Page Up change the page from wherever the
// focus is and put it on the new page's first control; Tab goes round the
// tab strip, the page and the buttons and comes back.
TEST(DlgSettings, KeyboardChangesPagesAndTabGoesRound)
{
    Settings s;
    CTabSheet& sheet = s.dlg.GetSheet();
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int page; // the active page afterwards
    };
    // Collected while the dialog runs and compared afterwards, so a failure can't leave the script
    // half done.
    std::vector<std::pair<int, bool>> seen; // active page, focus on its first control
    std::vector<QWidget*> round;
    QWidget* backFromStrip = nullptr;
    s.runner.Queue([&](QDialog& d) {
        // QApplication::focusWidget() gives a widget of the active window, so the dialog has to be
        // active before keys are typed.
        d.activateWindow();
        sheet.tabBar()->setFocus(Qt::OtherFocusReason);
        Type(Qt::Key_Tab); // into the page
        // Starting on page 0, the pages go 1, 2, 1, 0, and Page Up from the first of the four
        // pages wraps round to page 3.
        const Step steps[] = {
            {Qt::Key_Tab, Qt::ControlModifier, 1},    {Qt::Key_PageDown, Qt::ControlModifier, 2},
            {Qt::Key_PageUp, Qt::ControlModifier, 1}, {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 0},
            {Qt::Key_PageUp, Qt::ControlModifier, 3},
        };
        for (const Step& step : steps) {
            QWidget* focus = Type(step.key, step.mods);
            seen.emplace_back(sheet.GetActiveIndex(),
                              focus && focus == CTabSheet::FirstTabStop(sheet.GetPage(step.page)));
        }
        // From the buttons too.
        GetDlgItem(&d, IDOK)->setFocus(Qt::TabFocusReason);
        // The last step left page 3 active, so Ctrl+Tab from the OK button wraps forward to page
        // 0.
        QWidget* focus = Type(Qt::Key_Tab, Qt::ControlModifier);
        seen.emplace_back(sheet.GetActiveIndex(), focus && focus == CTabSheet::FirstTabStop(sheet.GetPage(0)));
        // Tab all the way round from the tab strip.
        sheet.tabBar()->setFocus(Qt::OtherFocusReason);
        // Ends when the focus is back on the tab strip. The limit of 40 keeps a focus that never
        // returns from hanging the test.
        for (int i = 0; i < 40 && (round.empty() || round.back() != sheet.tabBar()); ++i)
            round.push_back(Type(Qt::Key_Tab));
        // One step back from the strip must land on the last stop of the round, the help button.
        backFromStrip = Type(Qt::Key_Backtab, Qt::ShiftModifier);
    });
    s.dlg.DoModal();
    const std::vector<std::pair<int, bool>> expected = {{1, true}, {2, true}, {1, true},
                                                        {0, true}, {3, true}, {0, true}};
    EXPECT_EQ(seen, expected);
    // front() and back() on an empty vector are undefined, so the test stops here first.
    ASSERT_FALSE(round.empty());
    EXPECT_EQ(round.back(), sheet.tabBar());
    EXPECT_EQ(round.front(), CTabSheet::FirstTabStop(sheet.GetPage(0)));
    QStringList buttons;
    // Sorts the stops: buttons of the button box are noted by name, the strip itself is passed
    // over, and whatever is left must belong to page 0. A stop on a hidden page would fail here.
    for (QWidget* w : round) {
        ASSERT_NE(w, nullptr);
        if (w->parentWidget() && qobject_cast<QDialogButtonBox*>(w->parentWidget()))
            buttons << w->objectName();
        else if (w != sheet.tabBar()) {
            EXPECT_TRUE(sheet.GetPage(0)->isAncestorOf(w)) << w->objectName().toStdString();
        }
    }
    EXPECT_EQ(buttons, (QStringList{"1", "2", "57670"}));
    EXPECT_EQ(backFromStrip, GetDlgItem(&s.dlg, ID_HELP));
}

// The two questions treat the answer in opposite ways. Yes leaves the safe mode box unchecked and
// opens its help, and No leaves it checked; the history box ends up checked after Yes and
// unchecked after No.
TEST(DlgSettings, ConfirmationsOfSafeModeAndHistory)
{
    struct Case {
        int box;
        int answer;
        bool checkedAfter;
        std::vector<int> helpIds;
    };
    const Case cases[] = {
        {IDC_SETTINGS_SAFE_MODE, IDYES, false, {IDC_SETTINGS_SAFE_MODE}},
        {IDC_SETTINGS_SAFE_MODE, IDNO, true, {}},
        {IDC_SETTINGS_CLEAR_HISTORY, IDNO, false, {}},
        {IDC_SETTINGS_CLEAR_HISTORY, IDYES, true, {}},
    };
    for (const Case& c : cases) {
        Settings s;
        // Queued before the click, since the message box opens during the click and takes its
        // answer from here.
        s.msgs.QueueAnswer(c.answer);
        bool checked = false;
        s.runner.Queue([&](QDialog&) {
            s.Click(&s.prot, c.box);
            checked = s.Item<QCheckBox>(&s.prot, c.box)->isChecked();
        });
        s.dlg.DoModal();
        EXPECT_EQ(checked, c.checkedAfter) << c.box << " " << c.answer;
        ASSERT_EQ(s.msgs.Requests().size(), 1u);
        EXPECT_EQ(s.msgs.Requests()[0].textId,
                  c.box == IDC_SETTINGS_SAFE_MODE ? IDL_SETTINGS_SAFE_MODE_QUESTION : IDS_CLEAR_HISTORY_QUESTION);
        // The first part of a recorded call is the help id. An empty list means that help was not
        // opened.
        std::vector<int> helpIds;
        for (const auto& call : s.help.Calls())
            helpIds.push_back(int(call.first));
        EXPECT_EQ(helpIds, c.helpIds);
    }
}

// While the prompt is on, the box shows checked but can't be changed; with the prompt off it is
// unchecked and free.
TEST(DlgSettings, PromptKeepSkipBoxDisabledWhileThePromptIsOn)
{
    for (bool prompt : {true, false}) {
        Settings s;
        s.opts.m_bPromptKeepSkip = prompt;
        s.dlg.m_nActiveIndex = 3;
        bool enabled = false, checked = false;
        s.runner.Queue([&](QDialog&) {
            enabled = s.Item(&s.opts, IDC_SETTINGS_PROMPT_KEEP_SKIP)->isEnabled();
            checked = s.Item<QCheckBox>(&s.opts, IDC_SETTINGS_PROMPT_KEEP_SKIP)->isChecked();
        });
        s.dlg.DoModal();
        EXPECT_EQ(enabled, !prompt);
        EXPECT_EQ(checked, prompt);
    }
}

// The click changes the check box on the page, but the member takes the new state on OK alone, so
// after reject it is still true.
TEST(DlgSettings, CancelLeavesTheMembers)
{
    Settings s;
    s.prot.m_bResumeOnLock = true;
    s.runner.Queue([&](QDialog& d) {
        s.Click(&s.prot, IDC_SETTINGS_RESUME_ON_LOCK);
        d.reject();
    });
    EXPECT_EQ(s.dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(s.prot.m_bResumeOnLock);
}

TEST(HotKeyCtrlTest, QtKeysMapToVirtualKeys)
{
    struct Case {
        int key;
        bool keypad;
        quint16 vk;
        bool ext;
    };
    // The same digit differs by its place: 7 is 0x37 in the main row and 0x67 on the keypad. Home,
    // Left and Delete off the keypad and the slash on it carry the extended flag. Shift by itself
    // has no virtual key here and gives 0.
    const Case cases[] = {
        {Qt::Key_A, false, 0x41, false},     {Qt::Key_7, false, 0x37, false},   {Qt::Key_7, true, 0x67, false},
        {Qt::Key_F12, false, 0x7B, false},   {Qt::Key_Home, false, 0x24, true}, {Qt::Key_Left, false, 0x25, true},
        {Qt::Key_Delete, false, 0x2E, true}, {Qt::Key_Slash, true, 0x6F, true}, {Qt::Key_Space, false, 0x20, false},
        {Qt::Key_Shift, false, 0, false},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected value, so a function that leaves the flag unset
        // fails.
        bool ext = !c.ext;
        EXPECT_EQ(VirtualKeyOfQtKey(c.key, c.keypad, &ext), c.vk) << c.key;
        EXPECT_EQ(ext, c.ext) << c.key;
    }
}

} // namespace

namespace {

// The options through the dialog and back: what a user changes on the pages
// lands in the option sets, in the meaning each bit has.
TEST(SettingsValuesTest, OptionsRoundTripThroughTheDialog)
{
    // A key of its own for this test, apart from the settings of the program.
    AppOpts opts(QStringLiteral("HKCU\\Software\\QvTest\\Options"));
    opts.AdminOptions().SetValue(AO_ALWAYS_SKIP_MISSING | AO_SPLASH);
    opts.ProtectionOptions().SetValue(PO_NO_NOTIFICATIONS | PO_HOT_KEY);
    opts.SetHotKey(0x41, HOTKEYF_CONTROL);
    opts.SetPurgeInterval(12);
    opts.SetLastSettingsPage(3);
    // Reading also writes: safe mode is not among the bits set above, yet it is on in opts after
    // this call.
    SettingsValues in = ReadSettingsValues(opts, true);
    EXPECT_TRUE(opts.AdminOptions().Get(AO_SAFE_MODE)); // taken at once
    // The stored bits have the opposite sense of the dialog's values. PO_NO_NOTIFICATIONS gives
    // showNotifications false, and AO_ALWAYS_SKIP_MISSING gives promptKeepSkip false.
    EXPECT_FALSE(in.showNotifications);
    EXPECT_FALSE(in.promptKeepSkip);
    EXPECT_EQ(in.activePage, 3);

    Settings s;
    s.dlg.SetValues(in);
    // Page 3, taken over from the values, is the options page, so both boxes can be clicked
    // without changing the page first.
    s.runner.Queue([&](QDialog&) {
        s.Click(&s.opts, IDC_SETTINGS_PROMPT_KEEP_SKIP); // the prompt back on
        s.Click(&s.opts, IDC_SETTINGS_SPLASH);           // splash off
        s.Ok();
    });
    ASSERT_EQ(s.dlg.DoModal(), IDOK);
    const SettingsValues out = s.dlg.GetValues();
    WriteSettingsValues(opts, out);
    // The prompt is on again, and because of the opposite sense that means a cleared bit.
    EXPECT_FALSE(opts.AdminOptions().Get(AO_ALWAYS_SKIP_MISSING));
    EXPECT_FALSE(opts.AdminOptions().Get(AO_SPLASH));
    // What the user did not touch has to survive the whole way: option bits, hot key, purge
    // interval and last page.
    EXPECT_TRUE(opts.ProtectionOptions().Get(PO_NO_NOTIFICATIONS));
    EXPECT_TRUE(opts.ProtectionOptions().Get(PO_HOT_KEY));
    EXPECT_EQ(opts.HotKeyVirtualKey(), 0x41);
    EXPECT_EQ(opts.PurgeInterval(), 12);
    EXPECT_EQ(opts.LastSettingsPage(), 3);
    EXPECT_FALSE(opts.ProtectionOptions().Get(PO_SHELL_COMMANDS));
    // The shell commands have a step of their own after the save. A changed copy of the values
    // shows that this step sets the bit, which was still off just before.
    SettingsValues shell = out;
    shell.shellCommands = true;
    ApplyShellCommandsAfterSave(opts, shell);
    EXPECT_TRUE(opts.ProtectionOptions().Get(PO_SHELL_COMMANDS));
}

} // namespace
