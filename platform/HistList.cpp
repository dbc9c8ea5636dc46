/*
 * Keeps a named list of recent texts in the registry, newest first. Load must accept a name before
 * Store can write; Update and RemoveAt change just the list in memory.
 */
#include "platform/HistList.h"

#include "platform/RegKey.h"

#include <algorithm>

namespace {
bool IsValidName(const QString& name)
{
    // One key name: no separator, no control characters.
    if (name.isEmpty() || name.size() > CSHistList::kMaxNameLength)
        return false;
    return std::none_of(name.begin(), name.end(), [](QChar c) { return c == u'\\' || c == u'/' || c < u' '; });
}
} // namespace

QString CSHistList::KeyPath() const
{
    return QString::fromLatin1(kBaseKey) + u'\\' + m_name;
}

bool CSHistList::Load(const QString& name, int max)
{
    m_items.clear();
    m_name.clear();
    if (!IsValidName(name))
        return false;
    // Kept even when nothing is stored yet, so that a first Store can create the key.
    m_name = name;
    m_max = std::clamp(max, 1, kMaxEntries);
    RegKey key(KeyPath(), false);
    if (!key.IsOpen())
        return true;
    for (int i = 1; i <= m_max; ++i) {
        const QString value = QString::number(i);
        if (key.GetValueType(value) != REG_SZ)
            break;
        const QString text = key.GetString(value);
        if (text.isEmpty())
            break;
        m_items.append(text);
    }
    return true;
}

bool CSHistList::Store() const
{
    if (m_name.isEmpty())
        return false;
    RegKey key(KeyPath(), true);
    if (!key.IsOpen())
        return false;
    bool ok = true;
    // SetString stands first so that a failed entry does not keep the later ones from being
    // written.
    for (int i = 0; i < m_items.size(); ++i)
        ok = key.SetString(QString::number(i + 1), m_items.at(i)) && ok;
    // Entries of a longer list stored before.
    for (int i = static_cast<int>(m_items.size()) + 1; i <= kMaxEntries; ++i)
        key.DeleteValue(QString::number(i));
    return ok;
}

// With a limit of 3, adding "b" to a, b, c gives b, a, c; adding "d" to that gives d, b, a.
// KeepPlace takes over the new spelling in place.
void CSHistList::Update(const QString& text, bool ignoreCase, bool keepPlace)
{
    if (text.isEmpty())
        return;
    const Qt::CaseSensitivity cs = ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const auto same =
        std::find_if(m_items.begin(), m_items.end(), [&](const QString& item) { return item.compare(text, cs) == 0; });
    if (same != m_items.end()) {
        if (keepPlace) {
            *same = text;
            return;
        }
        m_items.erase(same);
    }
    m_items.prepend(text);
    while (m_items.size() > m_max)
        m_items.removeLast();
}

void CSHistList::RemoveAt(int position)
{
    // Positions outside the list, -1 among them, are ignored.
    if (position >= 0 && position < GetCount())
        m_items.removeAt(position);
}
