/*
 * Copies settings between the option sets held by AppOpts and a plain SettingsValues struct.
 * Reading fills the struct from the administrator options, the protection options and the
 * update-check settings, and writing goes the other way. The shell-commands value is read with the
 * rest but written by a separate call, which has to come after the options were saved.
 */
#include "model/SettingsValues.h"

#include "platform/AppOpts.h"

SettingsValues ReadSettingsValues(AppOpts& opts, bool safeModeRegistered)
{
    CSOptsLoader& ao = opts.AdminOptions();
    const CSOptsLoader& po = opts.ProtectionOptions();
    ao.Set(AO_SAFE_MODE, safeModeRegistered);
    SettingsValues v;
    v.safeMode = safeModeRegistered;
    v.resumeOnLock = po.Get(PO_RESUME_ON_LOCK);
    v.shellCommands = po.Get(PO_SHELL_COMMANDS);
    v.clearHistory = po.Get(PO_CLEAR_HISTORY);
    v.useHotKey = po.Get(PO_HOT_KEY);
    v.virtualKey = opts.HotKeyVirtualKey();
    v.modifiers = opts.HotKeyModifiers();
    v.hotKeyAllUsers = po.Get(PO_HOT_KEY_ALL_USERS);
    v.showIcon = po.Get(PO_TRAY_ICON);
    v.flashWhenPaused = po.Get(PO_FLASH_WHEN_PAUSED);
    v.hideWhenProtected = po.Get(PO_HIDE_ICON_WHEN_PROTECTED);
    v.iconAllUsers = po.Get(PO_ICON_ALL_USERS);
    v.showNotifications = !po.Get(PO_NO_NOTIFICATIONS);
    v.splash = ao.Get(AO_SPLASH);
    v.alwaysResume = ao.Get(AO_RESUME_ON_EXIT);
    v.skipPauseResumePrompt = po.Get(PO_NO_PAUSE_RESUME_PROMPT);
    v.purgeSessions = po.Get(PO_PURGE_SESSIONS);
    v.purgeHours = opts.PurgeInterval();
    // One value stands for two options: the prompt is on only while neither is set. With "always
    // keep" set and "always skip" clear, the result is false.
    v.promptKeepSkip = !(ao.Get(AO_ALWAYS_KEEP_MISSING) || ao.Get(AO_ALWAYS_SKIP_MISSING));
    // Preset so that the frequency is 2 should the call below leave it alone.
    v.updateFrequency = 2;
    GetCheck4UpdatesSettings(&v.checkUpdates, &v.updateFrequency);
    v.activePage = opts.LastSettingsPage();
    return v;
}

void WriteSettingsValues(AppOpts& opts, const SettingsValues& v)
{
    CSOptsLoader& ao = opts.AdminOptions();
    CSOptsLoader& po = opts.ProtectionOptions();
    opts.SetLastSettingsPage(v.activePage);
    ao.Set(AO_SAFE_MODE, v.safeMode);
    // Switching the prompt back on forgets "always keep" and "always skip";
    // switching it off changes nothing.
    const bool promptWasOn = !(ao.Get(AO_ALWAYS_KEEP_MISSING) || ao.Get(AO_ALWAYS_SKIP_MISSING));
    // With "always keep" set, promptWasOn is false; if the value comes back true, both bits are
    // cleared. If it comes back false while both bits are clear, nothing is stored, because a
    // single bool cannot tell whether keeping or skipping is wanted.
    if (v.promptKeepSkip && !promptWasOn) {
        ao.Set(AO_ALWAYS_KEEP_MISSING, false);
        ao.Set(AO_ALWAYS_SKIP_MISSING, false);
    }
    po.Set(PO_RESUME_ON_LOCK, v.resumeOnLock);
    po.Set(PO_PURGE_SESSIONS, v.purgeSessions);
    opts.SetPurgeInterval(v.purgeHours);
    po.Set(PO_CLEAR_HISTORY, v.clearHistory);
    po.Set(PO_HOT_KEY, v.useHotKey);
    opts.SetHotKey(v.virtualKey, v.modifiers);
    po.Set(PO_HOT_KEY_ALL_USERS, v.hotKeyAllUsers);
    po.Set(PO_TRAY_ICON, v.showIcon);
    po.Set(PO_FLASH_WHEN_PAUSED, v.flashWhenPaused);
    po.Set(PO_HIDE_ICON_WHEN_PROTECTED, v.hideWhenProtected);
    po.Set(PO_ICON_ALL_USERS, v.iconAllUsers);
    // The option holds the opposite of the value, so the negation has to match the one in
    // ReadSettingsValues.
    po.Set(PO_NO_NOTIFICATIONS, !v.showNotifications);
    ao.Set(AO_SPLASH, v.splash);
    ao.Set(AO_RESUME_ON_EXIT, v.alwaysResume);
    po.Set(PO_NO_PAUSE_RESUME_PROMPT, v.skipPauseResumePrompt);
    SetCheck4UpdatesSettings(v.checkUpdates, v.updateFrequency);
}

void ApplyShellCommandsAfterSave(AppOpts& opts, const SettingsValues& values)
{
    opts.ProtectionOptions().Set(PO_SHELL_COMMANDS, values.shellCommands);
}
