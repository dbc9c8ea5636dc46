/*
 * Supplies the built-in trusted users and programs and answers whether an account name is trusted.
 * The default programs are fixed paths filtered through the file system, so the result depends on
 * the computer, whereas the default users are taken as they are. Each reset replaces a list
 * instead of merging into it.
 */
#include "model/TrustedLists.h"

#include "model/UserList.h"
#include "platform/Resource.h"
#include "platform/Texts.h"
#include "platform/WinFs.h"

QStringList GetDefaultTrustedUsersList()
{
    return {QStringLiteral("SYSTEM"), QStringLiteral("LOCAL SERVICE"), QStringLiteral("NETWORK SERVICE")};
}

QStringList GetDefaultTrustedProgramsList()
{
    // Fixed text: drive C: and folder Windows whatever this computer uses.
    return {
        QStringLiteral("C:\\Windows\\System32\\smss.exe"),
        QStringLiteral("C:\\Windows\\System32\\csrss.exe"),
        QStringLiteral("C:\\Windows\\System32\\winlogon.exe"),
        QStringLiteral("C:\\Windows\\System32\\wininit.exe"),
        QStringLiteral("C:\\Windows\\System32\\services.exe"),
        QStringLiteral("C:\\Windows\\System32\\lsass.exe"),
        QStringLiteral("C:\\Windows\\System32\\lsm.exe"),
        QStringLiteral("C:\\Windows\\System32\\msiexec.exe"),
        QStringLiteral("C:\\Windows\\System32\\svchost.exe"),
        QStringLiteral("C:\\Windows\\System32\\dfrgfat.exe"),
        QStringLiteral("C:\\Windows\\System32\\dfrgntfs.exe"),
        QStringLiteral("C:\\Windows\\System32\\sdclt.exe"),
        QStringLiteral("C:\\Windows\\System32\\wuauaclt.exe"),
        QStringLiteral("C:\\Windows\\System32\\wuauclt.exe"),
        QStringLiteral("C:\\Windows\\servicing\\TrustedInstaller.exe"),
        QStringLiteral("C:\\Windows\\System32\\msdtc.exe"),
        QStringLiteral("C:\\Windows\\System32\\VSSVC.exe"),
        QStringLiteral("C:\\Windows\\System32\\WBENGINE.EXE"),
    };
}

void AddIfFileExists(QStringList& list, const WinFs& fs, const QString& path)
{
    // There is no check for an equal path, so adding the same existing file twice lists it twice.
    if (fs.FileExists(path))
        list.append(path);
}

void ResetTrustedProgramsToDefaults(QStringList& list, const WinFs& fs)
{
    // Without this, a second reset would double the entries and earlier additions would survive.
    list.clear();
    for (const QString& path : GetDefaultTrustedProgramsList())
        AddIfFileExists(list, fs, path);
}

TrustedLists::TrustedLists()
{
    // The programs stay empty here, because filtering them needs a file system that the
    // constructor is not given.
    ResetTrustedUsers();
}

void TrustedLists::ResetTrustedProgramsToDefaults(const WinFs& fs)
{
    ::ResetTrustedProgramsToDefaults(m_programs, fs);
    // The flag has to go back together with the list: left at 1, the default programs would become
    // the very ones that are not trusted.
    m_trustedNotListed = 0;
}

void TrustedLists::ResetTrustedUsers()
{
    m_users = GetDefaultTrustedUsersList();
}

bool TrustedLists::IsTrustedUser(const QString& name) const
{
    if (name.isEmpty())
        return false;
    // Tested before the search, so that an entry with the same text in m_users cannot make the
    // Default entry trusted.
    if (name.compare(GetLangString(IDL_DEFAULT_USER), Qt::CaseInsensitive) == 0)
        return false;
    // Whole names are compared: "system" matches "SYSTEM", a name with a domain in front does not.
    for (const QString& user : m_users)
        if (user.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}
