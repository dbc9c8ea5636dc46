#include "RegKey.h"

#include "RegStore.h"

namespace {
bool ValidValueName(const QString& name)
{
    return name.size() <= RegStore::kMaxValueNameLength;
}
} // namespace

RegKey::RegKey(const QString& path, bool create) : m_path(path)
{
    RegStore& store = RegStore::Instance();
    auto lock = store.Lock();
    m_open = store.FindKey(m_path, create) != nullptr;
}

bool RegKey::IsOpen() const
{
    return m_open;
}

namespace {
// Every call finds the key again: another RegKey may have deleted it, or the
// hive file may have been changed and read again since this one was opened.
// The copy is cheap (implicitly shared) and safe to use outside the lock.
std::optional<RegValue> FindValue(const QString& path, bool open, const QString& name)
{
    if (!open)
        return std::nullopt;
    RegStore& store = RegStore::Instance();
    auto lock = store.Lock();
    const RegNode* key = store.FindKey(path, false);
    const RegValue* v = key ? key->FindValue(name) : nullptr;
    return v ? std::optional<RegValue>(*v) : std::nullopt;
}
} // namespace

uint32_t RegKey::GetDWORD(const QString& name, uint32_t def) const
{
    const auto v = FindValue(m_path, m_open, name);
    return v && v->type == REG_DWORD ? v->dword : def;
}

QString RegKey::GetString(const QString& name, const QString& def) const
{
    const auto v = FindValue(m_path, m_open, name);
    return v && v->type == REG_SZ ? v->text : def;
}

QByteArray RegKey::GetBinary(const QString& name) const
{
    const auto v = FindValue(m_path, m_open, name);
    return v && v->type == REG_BINARY ? v->bytes : QByteArray();
}

bool RegKey::HasValue(const QString& name) const
{
    return GetValueType(name) != REG_NONE;
}

uint32_t RegKey::GetValueType(const QString& name) const
{
    const auto v = FindValue(m_path, m_open, name);
    return v ? v->type : REG_NONE;
}

namespace {
// Stores one value and writes the hive; false when the key is gone or the
// hive could not be written.
template <typename Fill> bool PutValue(const QString& path, bool open, const QString& name, Fill fill)
{
    if (!open || !ValidValueName(name))
        return false;
    RegStore& store = RegStore::Instance();
    auto lock = store.Lock();
    RegNode* key = store.FindKey(path, false);
    if (!key)
        return false;
    RegValue next;
    fill(next);
    // A value set again as it is leaves a batch with nothing to write.
    if (const RegValue* old = key->FindValue(name); old && store.InBatch() && old->type == next.type &&
                                                    old->dword == next.dword && old->text == next.text &&
                                                    old->bytes == next.bytes)
        return true;
    RegValue& v = key->SetValue(name);
    v.type = next.type;
    v.dword = next.dword;
    v.text = std::move(next.text);
    v.bytes = std::move(next.bytes);
    return store.Commit(path);
}
} // namespace

bool RegKey::SetDWORD(const QString& name, uint32_t value)
{
    return PutValue(m_path, m_open, name, [&](RegValue& v) {
        v.type = REG_DWORD;
        v.dword = value;
    });
}

bool RegKey::SetString(const QString& name, const QString& value)
{
    return PutValue(m_path, m_open, name, [&](RegValue& v) {
        v.type = REG_SZ;
        v.text = value;
    });
}

bool RegKey::SetBinary(const QString& name, const QByteArray& value)
{
    return PutValue(m_path, m_open, name, [&](RegValue& v) {
        v.type = REG_BINARY;
        v.bytes = value;
    });
}

bool RegKey::DeleteValue(const QString& name)
{
    if (!m_open)
        return false;
    RegStore& store = RegStore::Instance();
    auto lock = store.Lock();
    RegNode* key = store.FindKey(m_path, false);
    return key && key->RemoveValue(name) && store.Commit(m_path);
}

namespace {
// The names that list gives of the key, read under the store's lock; none
// when the key is not open or is gone.
template <typename List> QStringList NamesOf(const QString& path, bool open, List list)
{
    QStringList names;
    if (!open)
        return names;
    RegStore& store = RegStore::Instance();
    auto lock = store.Lock();
    if (const RegNode* key = store.FindKey(path, false))
        list(*key, names);
    return names;
}
} // namespace

QStringList RegKey::ValueNames() const
{
    return NamesOf(m_path, m_open, [](const RegNode& key, QStringList& names) {
        for (const RegValue& v : key.values)
            names.append(v.name);
    });
}

QStringList RegKey::SubKeyNames() const
{
    return NamesOf(m_path, m_open, [](const RegNode& key, QStringList& names) {
        for (const auto& [folded, child] : key.keys)
            names.append(child->name);
    });
}

bool RegKey::DeleteSubKey(const QString& name)
{
    if (!m_open || name.isEmpty())
        return false;
    RegStore& store = RegStore::Instance();
    auto lock = store.Lock();
    return store.FindKey(m_path, false) && store.RemoveKey(m_path + u'\\' + name);
}

bool RegKey::DeleteKey(const QString& path)
{
    RegStore& store = RegStore::Instance();
    auto lock = store.Lock();
    return store.RemoveKey(path);
}
