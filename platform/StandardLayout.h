#pragma once
// The standard folders of a Windows installation on drive C: for one account,
// shared by the in-memory file system and the host sandbox so that both look
// the same to the program.
#include <QString>

#include <cstdint>
#include <vector>

struct StandardFolder {
    QString path;        // full Windows path
    uint32_t attributes; // FILE_ATTRIBUTE_* beyond FILE_ATTRIBUTE_DIRECTORY
};

// Every standard folder for the account, parents before children.
std::vector<StandardFolder> StandardFolders(const QString& account);
// The standard path of a special folder (CSIDL_*); empty when it has none.
QString StandardSpecialFolder(int csidl, const QString& account);
QString StandardWindowsDirectory();
QString StandardSystemDirectory();
// An account name usable as a Windows account and profile folder name: the
// characters Windows refuses become '_', at most 64 characters, "User" when
// nothing is left.
QString SanitizeAccountName(const QString& name);
