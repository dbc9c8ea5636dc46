#pragma once
// What the settings dialog edits, as plain values: read from the option sets
// before the dialog opens and written back, in the order the options are
// applied, after OK.
#include <cstdint>

class AppOpts;

struct SettingsValues {
    // Protection page.
    bool safeMode = false;
    bool resumeOnLock = false;
    bool shellCommands = false;
    bool clearHistory = false;
    // Hot-key page.
    bool useHotKey = false;
    bool hotKeyAllUsers = false;
    uint16_t virtualKey = 0;
    uint16_t modifiers = 0;
    // Notification-icon page.
    bool hideWhenProtected = false;
    bool showIcon = false;
    bool flashWhenPaused = false;
    bool iconAllUsers = false;
    bool showNotifications = true;
    // Miscellaneous page.
    bool splash = false;
    bool alwaysResume = false;
    bool skipPauseResumePrompt = false;
    bool purgeSessions = false;
    int purgeHours = 0;
    bool promptKeepSkip = true;
    bool checkUpdates = false;
    int updateFrequency = 2;
    // The page shown first.
    int activePage = 0;

    bool operator==(const SettingsValues&) const = default;
};

// The values as the options hold them; safeModeRegistered is the driver's
// safe-mode registration as the system reports it (the options' safe-mode bit
// takes it at once).
SettingsValues ReadSettingsValues(AppOpts& opts, bool safeModeRegistered);

// Writes the values back after OK (the shell-commands bit excepted: it is set
// after the options were saved, see ApplyShellCommandsAfterSave), and the
// update-check settings.
void WriteSettingsValues(AppOpts& opts, const SettingsValues& values);

// The shell-commands bit, set once the options were saved: its stored form
// follows with the next save.
void ApplyShellCommandsAfterSave(AppOpts& opts, const SettingsValues& values);
