/*
 * Moves the options between their members and the registry through one table of rows, so
 * resetting, loading and saving all walk the same list. Load starts from the defaults and
 * overwrites them with the stored values that pass the row's limit. Save writes each row and then
 * the editor placement, a binary value handled outside the table. The update check uses two free
 * functions and a key of its own.
 */
#include "AppOpts.h"

#include "RegKey.h"

#include <QtEndian>

#include <algorithm>
#include <iterator>

namespace {
const QString kPlacementValue = QStringLiteral("FilterEditorPlacement");
constexpr qsizetype kPlacementSize = 5 * 4;
constexpr int kSettingsPages = 4;

// Writes five little-endian 32-bit integers, 20 bytes in all. PlacementFromBytes reads them in the
// same order, so the two must change together.
QByteArray PlacementToBytes(const FilterEditorPlacement& p)
{
    QByteArray bytes(kPlacementSize, '\0');
    const int32_t fields[] = {p.showState, p.left, p.top, p.right, p.bottom};
    for (int i = 0; i < 5; ++i)
        qToLittleEndian<int32_t>(fields[i], bytes.data() + 4 * i);
    return bytes;
}

// Anything but exactly one record, or a show state out of range, reads as
// no placement.
FilterEditorPlacement PlacementFromBytes(const QByteArray& bytes)
{
    FilterEditorPlacement p;
    if (bytes.size() != kPlacementSize)
        return p;
    int32_t fields[5];
    for (int i = 0; i < 5; ++i)
        fields[i] = qFromLittleEndian<int32_t>(bytes.constData() + 4 * i);
    if (fields[0] < 0 || fields[0] > 2)
        return p;
    p.showState = fields[0];
    p.left = fields[1];
    p.top = fields[2];
    p.right = fields[3];
    p.bottom = fields[4];
    return p;
}
} // namespace

// The lambdas capture nothing, so they convert to the plain function pointers of Field. The
// setters cast without checking; a row's max must therefore fit its member, as 0xFFFF does for the
// 16-bit hot key fields.
const AppOpts::Field* AppOpts::Fields(int* count)
{
    static const Field fields[] = {
        {"AdminOptions", AO_SPLASH | AO_USER_BAR_VISIBLE, UINT32_MAX,
         [](const AppOpts& o) { return o.m_admin.Value(); }, [](AppOpts& o, uint32_t v) { o.m_admin.SetValue(v); }},
        {"ProtectionOptions", PO_TRAY_ICON | PO_SHELL_COMMANDS, UINT32_MAX,
         [](const AppOpts& o) { return o.m_protection.Value(); },
         [](AppOpts& o, uint32_t v) { o.m_protection.SetValue(v); }},
        {"HotKeyVirtualKey", 0, 0xFFFF, [](const AppOpts& o) { return uint32_t(o.m_hotKeyVk); },
         [](AppOpts& o, uint32_t v) { o.m_hotKeyVk = uint16_t(v); }},
        {"HotKeyModifiers", 0, 0xFFFF, [](const AppOpts& o) { return uint32_t(o.m_hotKeyModifiers); },
         [](AppOpts& o, uint32_t v) { o.m_hotKeyModifiers = uint16_t(v); }},
        {"PurgeInterval", 24, kMaxPurgeHours, [](const AppOpts& o) { return uint32_t(o.m_purgeHours); },
         [](AppOpts& o, uint32_t v) { o.m_purgeHours = int(v); }},
        {"LastSettingsPage", 0, kSettingsPages - 1, [](const AppOpts& o) { return uint32_t(o.m_lastPage); },
         [](AppOpts& o, uint32_t v) { o.m_lastPage = int(v); }},
    };
    *count = int(std::size(fields));
    return fields;
}

AppOpts::AppOpts(const QString& key) : m_key(key)
{
    // The member initialisers are zeros; the table's defaults, such as 24 for the purge interval,
    // arrive only through this call.
    ResetToDefaults();
}

void AppOpts::ResetToDefaults()
{
    int count = 0;
    const Field* fields = Fields(&count);
    for (int i = 0; i < count; ++i)
        fields[i].set(*this, fields[i].def);
    m_editorPlacement = FilterEditorPlacement();
}

bool AppOpts::Load()
{
    // Done before the key is opened, so that a failed or partial load leaves defaults and not
    // values from earlier.
    ResetToDefaults();
    const RegKey key(m_key, false);
    if (!key.IsOpen())
        return false;
    int count = 0;
    const Field* fields = Fields(&count);
    for (int i = 0; i < count; ++i) {
        const QString name = QLatin1String(fields[i].name);
        if (!key.HasValue(name))
            continue;
        const uint32_t v = key.GetDWORD(name, fields[i].def);
        // A value that is too large falls back to the default and is not clamped: a stored
        // PurgeInterval of 40000 loads as 24, while SetPurgeInterval(40000) keeps 32000.
        fields[i].set(*this, v <= fields[i].max ? v : fields[i].def);
    }
    m_editorPlacement = PlacementFromBytes(key.GetBinary(kPlacementValue));
    return true;
}

bool AppOpts::Save() const
{
    RegKey key(m_key, true);
    if (!key.IsOpen())
        return false;
    bool ok = true;
    int count = 0;
    const Field* fields = Fields(&count);
    // The write stands left of && so that one failure does not keep the later options from being
    // written.
    for (int i = 0; i < count; ++i)
        ok = key.SetDWORD(QLatin1String(fields[i].name), fields[i].get(*this)) && ok;
    ok = key.SetBinary(kPlacementValue, PlacementToBytes(m_editorPlacement)) && ok;
    return ok;
}

void AppOpts::SetHotKey(uint16_t virtualKey, uint16_t modifiers)
{
    m_hotKeyVk = virtualKey;
    m_hotKeyModifiers = modifiers;
}

void AppOpts::SetPurgeInterval(int hours)
{
    m_purgeHours = std::clamp(hours, 0, kMaxPurgeHours);
}

void AppOpts::SetLastSettingsPage(int page)
{
    m_lastPage = std::clamp(page, 0, kSettingsPages - 1);
}

void GetCheck4UpdatesSettings(bool* check, int* frequency, const QString& keyPath)
{
    const RegKey key(keyPath, false);
    if (!key.IsOpen())
        return;
    // Either pointer may be null when the caller does not want that value.
    if (check && key.HasValue(QStringLiteral("Check")))
        *check = key.GetDWORD(QStringLiteral("Check")) != 0;
    // The frequency is an index into the core's list; a value that cannot
    // be one is not taken.
    if (frequency && key.HasValue(QStringLiteral("Frequency"))) {
        const uint32_t f = key.GetDWORD(QStringLiteral("Frequency"));
        if (f <= 1000)
            *frequency = int(f);
    }
}

bool SetCheck4UpdatesSettings(bool check, int frequency, const QString& keyPath)
{
    RegKey key(keyPath, true);
    // A negative index would wrap when stored, -1 to 4294967295, and the reader above would then
    // ignore it.
    if (!key.IsOpen() || frequency < 0)
        return false;
    // Both writes are tried before their results are combined.
    const bool a = key.SetDWORD(QStringLiteral("Check"), check ? 1 : 0);
    const bool b = key.SetDWORD(QStringLiteral("Frequency"), uint32_t(frequency));
    return a && b;
}
