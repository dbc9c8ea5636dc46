#pragma once
// The edits of the user list and the per-user commands over the holders: the
// user manager's result with the renumbering of user ids, the checks of the
// names the user manager takes, removing all values of the current user and
// copying all values of one user to another.
#include "model/UserList.h"
#include "platform/Resource.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class FilterList;
class FolderTree;

// Makes the user list the users of items, in their order, with the ids 1..n
// (Default keeps 0), and renumbers every per-user value in the tree and the
// filters with its user in one walk. Values of ids that no kept user carries
// are dropped first, in every item (items with passwords included) and every
// filter, so a new user starts without values and no user inherits a removed
// one's. Kept users that shared one id each keep the shared values. The
// current user follows its user; when it was removed, its id stays current:
// the user that carries the id now, or Default when the id is not below the
// new count. Nothing is recomputed.
void ModifyUserList(UserList& users, FolderTree& tree, FilterList& filters, const std::vector<UserEditItem>& items);

// Why a list of names cannot be taken: the string id of the message and the
// offending name (and the other name for a clash); id 0 when all are good.
struct UserNameProblem {
    int m_textId = 0;
    QString m_name;
    QString m_other;
    int m_index = -1; // the offending item
};

// The most characters of a user name.
constexpr int kMaxUserNameChars = 64;

// The checks of the user manager, for the users with restrictions and the
// trusted users alike: a name is not empty, has at most kMaxUserNameChars
// characters, is a name Windows allows for an account ("DOMAIN\account"
// included), differs (ignoring
// case) from every other name and from "Default" and language text 40107;
// for the user list (forUsers) it must also name a rule file of its own.
UserNameProblem CheckUserNames(const QStringList& names, bool forUsers);

// Removes the values of user from every item that the restricted list
// selects for it (each item alone; the root counts too; items with
// passwords keep theirs) and from every filter, whatever view is shown;
// recomputes the tree and the filter rows for user when an item changed.
// The tree's effective pairs must be those of user (the frame keeps them for
// the current user). Returns the number of items and filters changed.
int RemoveAllRestrictionsForUser(FolderTree& tree, FilterList& filters, uint16_t user);

// Every item (passwords included) and filter where fromUser's own pair
// differs from toUser's gets fromUser's pair for toUser.
void CopyAllRestrictions(FolderTree& tree, FilterList& filters, uint16_t fromUser, uint16_t toUser);
