/*
 * Produces the markup strings for rows of two lists: a path line, a description of passwords or
 * restrictions, and a closing summary row. Descriptions are gathered as separate entries and put
 * together by JoinWithinLimit, which drops whole entries and so never cuts through a tag. Texts
 * are shortened before they are escaped, and escaped before they are placed between tags. The
 * functions keep no state.
 */
#include "views/LockedRowText.h"

#include "controls/DrawHTML.h"
#include "model/AttrItemData.h"
#include "model/FolderPwList.h"
#include "platform/Resource.h"
#include "platform/Texts.h"

namespace lockedrow {

namespace {
constexpr QChar kCutMark(0x2026);
constexpr uint32_t kPwLocal = 1;
constexpr uint32_t kPwNetwork = 2;
constexpr uint32_t kPwReadOnly = 4;

QString Lang(int id)
{
    return EscapeHTML(GetLangString(id));
}
} // namespace

// Tags and escapes count towards the limit, since lengths are taken from the finished markup. With
// limit 10, no head, a tail of 1 and entries of 4, 4 and 2: the first two fit, each with room for
// the mark, the third would make 11, so the mark replaces it and the result has exactly 10. Head
// and tail come out whole even if they alone exceed the limit.
QString JoinWithinLimit(const QString& head, const QStringList& entries, const QString& tail, int limit)
{
    QString out = head;
    qsizetype used = head.size() + tail.size();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // An entry that is not the last keeps room for the mark after it.
        const qsizetype need = entries[i].size() + (i + 1 < entries.size() ? 1 : 0);
        if (used + need > limit) {
            out += kCutMark;
            break;
        }
        out += entries[i];
        used += entries[i].size();
    }
    return out + tail;
}

QString LockedDescription(const FolderPwList* passwords)
{
    // At least 1, so a null or empty list still yields one entry, which gets the local flag below.
    const uint32_t count = passwords && passwords->GetCount() > 0 ? passwords->GetCount() : 1;
    QStringList entries;
    for (uint32_t i = 0; i < count; ++i) {
        const FolderPwEntry* entry = passwords ? passwords->GetEntry(i) : nullptr;
        const uint32_t flags = entry && passwords->GetCount() > 0 ? entry->GetFlags() : kPwLocal;
        bool local = flags & kPwLocal;
        const bool network = flags & kPwNetwork;
        // With neither user bit set, the entry is described as local.
        if (!local && !network)
            local = true;
        const int who = local && network ? IDL_PW_ANY_USER : local ? IDL_PW_ANY_LOCAL_USER : IDL_PW_ANY_NETWORK_USER;
        const int access = (flags & kPwReadOnly) ? IDL_PW_READ_ONLY : IDL_PW_FULL_ACCESS;
        // Two links per entry, one for the password and one for its rights: entry 0 has A1 and A2,
        // entry 3 has A7 and A8. A9 stays free for the add link, which appears only below four
        // entries.
        const int number = int(i) * 2 + 1;
        // The two language texts go in through one call, so that a percent sign with a digit in
        // the first is not taken for a placeholder of the second.
        entries << QStringLiteral("<A%1>%2.</A%1> <A%3>%4, %5</A%3>, ")
                       .arg(number)
                       .arg(i + 1)
                       .arg(number + 1)
                       .arg(Lang(who), Lang(access));
    }
    const QString tail = count < 4 ? QStringLiteral("<A9>%1...</A9>").arg(Lang(IDL_ADD_PASSWORD)) : QString();
    return JoinWithinLimit(Lang(IDL_PASSWORDS_LABEL) + QStringLiteral(": "), entries, tail, kDescriptionLimit);
}

QString RestrictedDescription(const AttrItemData& data, uint8_t access, uint8_t visibility, const UserNames& users)
{
    // With only one user, the values passed in are described and the whole description is the
    // link.
    if (users.count < 2) {
        QString words;
        AttrItemData::DescribeAttr(words, 260, true, access, visibility);
        return QStringLiteral("<A1>%1</A1>.").arg(EscapeHTML(words));
    }
    QStringList entries;
    for (int j = 0; j < users.count; ++j) {
        const AttrPair pair = data.GetUserAttr(uint16_t(j));
        // A user without own values gets no entry.
        if (pair.m_access == 0 && pair.m_visibility == 0)
            continue;
        const QString name =
            j == 0 ? GetLangString(IDL_DEFAULT_USER) : (users.nameOf ? users.nameOf(uint16_t(j)) : QString());
        QString words;
        AttrItemData::DescribeAttr(words, 260, j == 0, pair.m_access, pair.m_visibility);
        // Cutting the name before escaping keeps an escape such as &amp; from being split.
        entries << QStringLiteral("%1: %2. ").arg(EscapeHTML(name.left(256)), EscapeHTML(words));
    }
    return JoinWithinLimit(QString(), entries, QStringLiteral("<A1>%1...</A1>").arg(Lang(IDL_CHANGE_RESTRICTIONS)),
                           kDescriptionLimit);
}

QString RowText(const QString& path, const QString& description)
{
    return QStringLiteral("<a>%1</a><br>%2").arg(EscapeHTML(path.left(kPathLimit)), description);
}

QString SummaryText(bool locked, int count)
{
    const int id = locked ? (count == 0 ? IDL_LOCK_FIRST_FOLDER : IDL_LOCK_ANOTHER_FOLDER)
                          : (count == 0 ? IDL_RESTRICT_FIRST_ITEM : IDL_RESTRICT_ANOTHER_ITEM);
    // "<a>" + text + "...</a>" within the limit.
    const QString text = GetLangString(id).left(kSummaryLimit - 11);
    // The text has at most 244 characters (255 - 11). Tags and dots add 10, making 254 if nothing
    // had to be escaped.
    return QStringLiteral("<a>%1...</a>").arg(EscapeHTML(text));
}

} // namespace lockedrow
