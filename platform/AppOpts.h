#pragma once
// The option store: the AdminOptions and ProtectionOptions bit sets, the hot
// key, the purge interval, the settings dialog's last page and the window
// placement of the filter-text editor, kept in the registry store.
#include <QString>

#include <cstdint>

// AdminOptions bits.
constexpr uint32_t AO_SPLASH = 0x1;                // splash at start-up
constexpr uint32_t AO_RESUME_ON_EXIT = 0x2;        // resume on exit without asking
constexpr uint32_t AO_START_WITH_WINDOWS = 0x20;   // driver and monitor start with Windows
constexpr uint32_t AO_SAFE_MODE = 0x40;            // driver registered for safe mode
constexpr uint32_t AO_ALWAYS_KEEP_MISSING = 0x200; // always keep missing items
constexpr uint32_t AO_ALWAYS_SKIP_MISSING = 0x400; // always skip missing items
constexpr uint32_t AO_USER_BAR_VISIBLE = 0x800;    // user bar visible
constexpr uint32_t AO_NO_DRIVE_NOTICE = 0x1000;    // restricted-drive notice not shown again

// ProtectionOptions bits.
constexpr uint32_t PO_HOT_KEY = 0x1;
constexpr uint32_t PO_CLEAR_HISTORY = 0x8; // clear the Explorer history on resume
constexpr uint32_t PO_TRAY_ICON = 0x10;    // notification icon
constexpr uint32_t PO_FLASH_WHEN_PAUSED = 0x20;
constexpr uint32_t PO_HIDE_ICON_WHEN_PROTECTED = 0x40;
constexpr uint32_t PO_NO_NOTIFICATIONS = 0x80;
constexpr uint32_t PO_ICON_ALL_USERS = 0x400;
constexpr uint32_t PO_HOT_KEY_ALL_USERS = 0x800;
constexpr uint32_t PO_SHELL_COMMANDS = 0x80000;  // Lock/Unlock in the Explorer shortcut menu
constexpr uint32_t PO_RESUME_ON_LOCK = 0x100000; // resume on screen lock or log-off
constexpr uint32_t PO_PURGE_SESSIONS = 0x400000; // purge inactive user sessions
constexpr uint32_t PO_NO_PAUSE_RESUME_PROMPT = 0x800000;

// The purge interval's range in hours.
constexpr int kMaxPurgeHours = 32000;

// A bit set of the option store.
class CSOptsLoader {
public:
    explicit CSOptsLoader(uint32_t bits = 0) : m_bits(bits) {}
    // True when every bit of mask is set.
    bool Get(uint32_t mask) const { return (m_bits & mask) == mask; }
    void Set(uint32_t mask, bool on) { m_bits = on ? (m_bits | mask) : (m_bits & ~mask); }
    uint32_t Value() const { return m_bits; }
    void SetValue(uint32_t bits) { m_bits = bits; }

private:
    uint32_t m_bits;
};

// Where the filter-text editor's window was: show state (0 normal,
// 1 minimised, 2 maximised) and its rectangle in screen coordinates. A
// rectangle whose top equals its bottom means that none was saved.
struct FilterEditorPlacement {
    int32_t showState = 0;
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    bool IsSet() const { return top != bottom; }
    bool operator==(const FilterEditorPlacement&) const = default;
};

class AppOpts {
public:
    static constexpr const char* kDefaultKey = "HKCU\\Software\\Arkenvalle\\Quorvanta\\Options";

    explicit AppOpts(const QString& key = QString::fromLatin1(kDefaultKey));
    virtual ~AppOpts() = default;

    // Reads every option; a missing or out-of-range value gives its default.
    // False when the key cannot be opened (everything is then at default).
    virtual bool Load();
    // Writes every option; false when any write failed.
    virtual bool Save() const;
    void ResetToDefaults();

    CSOptsLoader& AdminOptions() { return m_admin; }
    const CSOptsLoader& AdminOptions() const { return m_admin; }
    CSOptsLoader& ProtectionOptions() { return m_protection; }
    const CSOptsLoader& ProtectionOptions() const { return m_protection; }

    uint16_t HotKeyVirtualKey() const { return m_hotKeyVk; }
    uint16_t HotKeyModifiers() const { return m_hotKeyModifiers; }
    void SetHotKey(uint16_t virtualKey, uint16_t modifiers);

    int PurgeInterval() const { return m_purgeHours; }
    // Clamped to 0..kMaxPurgeHours.
    void SetPurgeInterval(int hours);

    int LastSettingsPage() const { return m_lastPage; }
    void SetLastSettingsPage(int page);

    const FilterEditorPlacement& EditorPlacement() const { return m_editorPlacement; }
    void SetEditorPlacement(const FilterEditorPlacement& placement) { m_editorPlacement = placement; }

    const QString& Key() const { return m_key; }

private:
    // The table of the DWORD options: value name, default, largest value
    // accepted when read, and how the value reaches its member.
    struct Field {
        const char* name;
        uint32_t def;
        uint32_t max;
        uint32_t (*get)(const AppOpts&);
        void (*set)(AppOpts&, uint32_t);
    };
    static const Field* Fields(int* count);

    QString m_key;
    CSOptsLoader m_admin;
    CSOptsLoader m_protection;
    uint16_t m_hotKeyVk = 0;
    uint16_t m_hotKeyModifiers = 0;
    int m_purgeHours = 0;
    int m_lastPage = 0;
    FilterEditorPlacement m_editorPlacement;
};

// The automatic update check, kept apart from the option store. Values that
// were never stored leave the arguments as the caller preset them.
constexpr const char* kUpdateCheckKey = "HKCU\\Software\\Arkenvalle\\Quorvanta\\UpdateCheck";
void GetCheck4UpdatesSettings(bool* check, int* frequency, const QString& key = QString::fromLatin1(kUpdateCheckKey));
bool SetCheck4UpdatesSettings(bool check, int frequency, const QString& key = QString::fromLatin1(kUpdateCheckKey));
