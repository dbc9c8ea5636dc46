#pragma once
// The trusted programs (with the way the list is read) and the trusted users,
// which the restrictions do not affect.
#include <QString>
#include <QStringList>

class WinFs;

class TrustedLists {
public:
    // Program paths in list order.
    QStringList m_programs;
    // 0: the listed programs are the trusted ones; 1: every program is trusted
    // except the listed ones.
    int m_trustedNotListed = 0;
    // Account names in list order.
    QStringList m_users;

    // Starts with the default trusted users and no programs.
    TrustedLists();

    // The programs become the default trusted programs that exist on this
    // computer and TrustedNotListed becomes 0.
    void ResetTrustedProgramsToDefaults(const WinFs& fs);
    // The users become the default trusted users.
    void ResetTrustedUsers();
    // Ignoring case: false for an empty name and for the Default entry's
    // text (language text 40107), else whether a trusted user has the name.
    bool IsTrustedUser(const QString& name) const;
};

// The built-in trusted users: the Windows service accounts under which the
// system's own processes run.
QStringList GetDefaultTrustedUsersList();
// The default trusted programs, in their fixed order, whether they exist or not.
QStringList GetDefaultTrustedProgramsList();
// Empties list and appends every default trusted program that exists as a file.
void ResetTrustedProgramsToDefaults(QStringList& list, const WinFs& fs);
// Appends path when it names an existing file.
void AddIfFileExists(QStringList& list, const WinFs& fs, const QString& path);
