#include "model/UserListEdit.h"

#include "model/DataFilesBuild.h"
#include "model/FilterList.h"
#include "model/FolderTree.h"
#include "platform/Resource.h"
#include "platform/Texts.h"

#include <QHash>

void ModifyUserList(UserList& users, FolderTree& tree, FilterList& filters, const std::vector<UserEditItem>& items)
{
    const int oldCount = users.GetUserCount();
    std::vector<bool> taken(size_t(oldCount), false);
    std::vector<UserEditItem> resolved = items;
    UserIdMap map;
    const uint16_t current = users.GetCurrentUser();
    uint16_t newCurrent = 0;
    for (size_t i = 0; i < resolved.size(); ++i) {
        UserEditItem& item = resolved[i];
        const uint16_t newId = uint16_t(i + 1);
        if (item.m_key && *item.m_key > 0 && *item.m_key < oldCount && !taken[size_t(*item.m_key)]) {
            taken[size_t(*item.m_key)] = true;
            const uint16_t oldId = users.GetUser(*item.m_key)->Id();
            // A stored id of 0 would be the Default pair: such a user has no
            // entries of its own to carry over.
            if (oldId != 0)
                map.Add(oldId, newId);
            if (oldId == current && current != 0 && newCurrent == 0)
                newCurrent = newId;
        } else {
            item.m_key.reset();
        }
    }
    tree.RemapUserIds(map);
    filters.RemapUserIds(map);
    users.RebuildUsers(resolved);
    for (int i = 1; i < users.GetUserCount(); ++i)
        users.GetUser(i)->m_id = int16_t(i);
    // A removed current user leaves its id current: the user that carries it
    // now, or Default when none does.
    if (newCurrent == 0 && current < users.GetUserCount())
        newCurrent = current;
    users.SetCurrentUser(newCurrent);
}

namespace {
// An account name as Windows allows it: none of " / \ [ ] : ; | = , + * ? < >
// or a control character, not only dots and blanks; "DOMAIN\account" holds
// one backslash between two such names.
bool IsAccountNamePart(QStringView part)
{
    if (part.isEmpty())
        return false;
    bool onlyDotsAndBlanks = true;
    for (QChar c : part) {
        if (c.unicode() < 0x20 || QStringView(u"\"/\\[]:;|=,+*?<>").contains(c))
            return false;
        onlyDotsAndBlanks = onlyDotsAndBlanks && (c == u'.' || c == u' ');
    }
    return !onlyDotsAndBlanks;
}

bool IsAccountName(const QString& name)
{
    const qsizetype slash = name.indexOf(u'\\');
    if (slash < 0)
        return IsAccountNamePart(name);
    return IsAccountNamePart(QStringView(name).left(slash)) && IsAccountNamePart(QStringView(name).mid(slash + 1));
}
} // namespace

UserNameProblem CheckUserNames(const QStringList& names, bool forUsers)
{
    const QString defaultText = GetLangString(IDL_DEFAULT_USER);
    QHash<QString, int> seen;     // folded name -> index
    QHash<QString, int> fileSeen; // upper-case file name -> index
    for (int i = 0; i < names.size(); ++i) {
        const QString& name = names[i];
        if (name.trimmed().isEmpty())
            return {IDS_USER_NAME_EMPTY, name, {}, i};
        if (name.size() > kMaxUserNameChars)
            return {IDS_USER_NAME_TOO_LONG, name, QString::number(kMaxUserNameChars), i};
        if (name.compare(QLatin1String("Default"), Qt::CaseInsensitive) == 0 ||
            name.compare(defaultText, Qt::CaseInsensitive) == 0)
            return {IDS_USER_NAME_DEFAULT, name, {}, i};
        if (!IsAccountName(name))
            return {IDS_USER_NAME_BAD_CHARS, name, {}, i};
        const QString folded = name.toCaseFolded();
        if (const auto it = seen.constFind(folded); it != seen.constEnd())
            return {IDS_USER_NAME_TWICE, name, names[*it], i};
        seen.insert(folded, i);
        if (!forUsers)
            continue;
        const std::optional<QString> file = DataFilesBuild::DataFileName(name);
        if (!file)
            return {IDS_USER_NAME_NO_FILE, name, {}, i};
        const QString key = file->toUpper();
        if (const auto it = fileSeen.constFind(key); it != fileSeen.constEnd())
            return {IDS_USER_NAME_SAME_FILE, name, names[*it], i};
        fileSeen.insert(key, i);
    }
    return {};
}

int RemoveAllRestrictionsForUser(FolderTree& tree, FilterList& filters, uint16_t user)
{
    int items = 0;
    if (FolderNode* root = tree.GetRootItem()) {
        std::vector<FolderNode*> changed;
        for (const FolderListRow& row : tree.CollectListRows(false, user))
            if (tree.RemoveUserAttributes(row.m_item, user, false) > 0)
                changed.push_back(row.m_item);
        items = int(changed.size());
        if (tree.RemoveUserAttributes(root, user, false) > 0) {
            ++items;
            tree.ComputeEffectiveAttributes(nullptr, user, 0, 0);
        } else {
            // Only the subtrees of changed items inherit anything new. The
            // rows come in tree order, so an item below one just recomputed
            // lies below the last one recomputed.
            const FolderNode* last = nullptr;
            for (FolderNode* item : changed) {
                bool inside = false;
                for (const FolderNode* p = item; p && last && !inside; p = p->Parent())
                    inside = p == last;
                if (inside)
                    continue;
                tree.RecomputeFromParent(item, user);
                last = item;
            }
        }
    }
    const int rows = filters.RemoveUserAttributes(user);
    if (rows > 0)
        filters.RefreshAllRows(user);
    return items + rows;
}

void CopyAllRestrictions(FolderTree& tree, FilterList& filters, uint16_t fromUser, uint16_t toUser)
{
    tree.CopyUserAttributes(nullptr, fromUser, toUser);
    filters.CopyUserAttributes(fromUser, toUser);
}
