#pragma once
// The settings dialog: four tabbed pages over plain members. The Settings
// command fills the members from the options before the dialog opens and
// writes them back after OK.
#include "controls/TabDlg.h"
#include "model/SettingsValues.h"

class CHotKeyCtrl;
class QCheckBox;
class QComboBox;

class PPSettingsProtection : public CPropertyPage {
    Q_OBJECT
public:
    explicit PPSettingsProtection(QWidget* parent = nullptr);
    bool m_bSafeMode = false;      // 1295
    bool m_bResumeOnLock = false;  // 3011
    bool m_bShellCommands = false; // 3237
    bool m_bClearHistory = false;  // 1293
    bool OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void OnSafeMode();
    void OnClearHistory();
};

class PPSettingsHotKey : public CPropertyPage {
    Q_OBJECT
public:
    explicit PPSettingsHotKey(QWidget* parent = nullptr);
    CHotKeyCtrl* m_hotKeyCtrl = nullptr; // 1280
    bool m_bUseHotKey = false;           // 1279
    bool m_bAllUsers = false;            // 1328
    quint16 m_wVirtualKey = 0;
    quint16 m_wModifiers = 0;
    bool OnInitDialog() override;
    bool OnKillActive() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void EnableControls();
};

class PPSettingsTaskbarIcon : public CPropertyPage {
    Q_OBJECT
public:
    explicit PPSettingsTaskbarIcon(QWidget* parent = nullptr);
    bool m_bHideWhenProtected = false; // 1283
    bool m_bShowIcon = false;          // 1281
    bool m_bFlashWhenPaused = false;   // 1282
    bool m_bAllUsers = false;          // 1328
    bool m_bShowNotifications = true;  // 1284
    bool OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void EnableControls();
};

class PPSettingsOptions : public CPropertyPage {
    Q_OBJECT
public:
    explicit PPSettingsOptions(QWidget* parent = nullptr);
    bool m_bSplash = false;                // 3005
    bool m_bAlwaysResume = false;          // 1331
    bool m_bSkipPauseResumePrompt = false; // 1358
    bool m_bPurgeSessions = false;         // 1359
    int m_nPurgeHours = 0;                 // 1360
    bool m_bPromptKeepSkip = true;         // 1332
    bool m_bCheckUpdates = false;          // 1311
    int m_nUpdateFrequency = 0;            // the selected index of 1312
    bool OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void EnableControls();
};

// Fills the update-frequency list; an entry's index is the frequency value.
// The stored frequency is selected.
void PopulateFreqList(QComboBox* list, int frequency);

class DlgSettings : public CTabDlg {
    Q_OBJECT
public:
    explicit DlgSettings(QWidget* parent = nullptr);

    // The four pages, added in tab order.
    PPSettingsProtection m_protection;
    PPSettingsHotKey m_hotKey;
    PPSettingsTaskbarIcon m_icon;
    PPSettingsOptions m_options;
    // Fills the pages' members and the page to open with.
    void SetValues(const SettingsValues& values);
    // The members as the pages left them, and the page that was active.
    SettingsValues GetValues() const;

protected:
    bool OnInitDialog() override;
};
