#pragma once
// The markup of the rows of the locked-folders and restricted lists. Every
// outside text (path, user name, language text) is escaped; only the lists'
// own tags are markup. A description that outgrows its limit loses whole
// entries (a password, a user) at its end, marked by "…", and keeps its
// trailing link whole.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class AttrItemData;
class FolderPwList;

namespace lockedrow {

// Limits of the markup, in characters.
constexpr int kDescriptionLimit = 259;
constexpr int kPathLimit = 259;
constexpr int kSummaryLimit = 255;

// Head, then as many whole entries as fit within limit together with the
// tail; "…" marks entries left out. The tail is never cut.
QString JoinWithinLimit(const QString& head, const QStringList& entries, const QString& tail, int limit);

// The description of a locked folder's passwords (no list or an empty one:
// one password for local users with full access).
QString LockedDescription(const FolderPwList* passwords);

// The user list as a restricted row sees it: the count (Default included)
// and the name of an id (0 gives language text 40107).
struct UserNames {
    int count = 1;
    std::function<QString(uint16_t)> nameOf;
};
// The description of a restricted item: with one user its effective values,
// else each user's own values and the change link.
QString RestrictedDescription(const AttrItemData& data, uint8_t access, uint8_t visibility, const UserNames& users);

// "<a>path</a><br>description".
QString RowText(const QString& path, const QString& description);
// The summary row of the locked-folders list (locked) or the restricted
// list, for a list holding count rows before it.
QString SummaryText(bool locked, int count);

} // namespace lockedrow
