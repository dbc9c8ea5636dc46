/*
 * Turns one table of special folders into Windows paths for an account, either a single path by
 * CSIDL or the whole folder list. Both go through the same expansion, which cleans the account
 * name first, so the two agree for the same account.
 */
#include "StandardLayout.h"

#include "WinFs.h"
#include "WinPath.h"

#include <QSet>

namespace {
struct SpecialFolder {
    int csidl;
    const char16_t* path; // "%P" stands for the profile folder
};

constexpr SpecialFolder kSpecialFolders[] = {
    {CSIDL_WINDOWS, u"C:\\Windows"},
    {CSIDL_SYSTEM, u"C:\\Windows\\System32"},
    {CSIDL_SYSTEMX86, u"C:\\Windows\\SysWOW64"},
    {CSIDL_PROGRAM_FILES, u"C:\\Program Files"},
    {CSIDL_PROGRAM_FILES_COMMON, u"C:\\Program Files\\Common Files"},
    {CSIDL_PROGRAM_FILESX86, u"C:\\Program Files (x86)"},
    {CSIDL_COMMON_APPDATA, u"C:\\ProgramData"},
    {CSIDL_COMMON_STARTMENU, u"C:\\ProgramData\\Microsoft\\Windows\\Start Menu"},
    {CSIDL_COMMON_PROGRAMS, u"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs"},
    {CSIDL_PROFILES, u"C:\\Users"},
    {CSIDL_COMMON_DESKTOPDIRECTORY, u"C:\\Users\\Public\\Desktop"},
    {CSIDL_COMMON_DOCUMENTS, u"C:\\Users\\Public\\Documents"},
    {CSIDL_PROFILE, u"%P"},
    {CSIDL_DESKTOP, u"%P\\Desktop"},
    {CSIDL_DESKTOPDIRECTORY, u"%P\\Desktop"},
    {CSIDL_PERSONAL, u"%P\\Documents"},
    {CSIDL_APPDATA, u"%P\\AppData\\Roaming"},
    {CSIDL_LOCAL_APPDATA, u"%P\\AppData\\Local"},
    {CSIDL_STARTMENU, u"%P\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu"},
    {CSIDL_PROGRAMS, u"%P\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs"},
    {CSIDL_STARTUP, u"%P\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup"},
};

QString Expand(const char16_t* path, const QString& account)
{
    QString s = QString::fromUtf16(path);
    // Paths without the mark pass through unchanged. For account "a/b", "%P\Desktop" becomes
    // "C:\Users\a_b\Desktop".
    s.replace(QLatin1String("%P"), QStringLiteral("C:\\Users\\") + SanitizeAccountName(account));
    return s;
}
} // namespace

QString SanitizeAccountName(const QString& name)
{
    QString s = name.left(64);
    for (QChar& c : s)
        if (c.unicode() < 0x20 || QStringLiteral("\"/\\[]:;|=,+*?<>").contains(c))
            c = u'_';
    // Trimming comes after the cut to 64, so a dot or space that the cut leaves at the end goes
    // too. "Bob. ." becomes "Bob", while "..." becomes empty and so gives "User".
    while (s.endsWith(u'.') || s.endsWith(u' '))
        s.chop(1);
    return s.isEmpty() ? QStringLiteral("User") : s;
}

QString StandardWindowsDirectory()
{
    return QStringLiteral("C:\\Windows");
}

QString StandardSystemDirectory()
{
    return QStringLiteral("C:\\Windows\\System32");
}

QString StandardSpecialFolder(int csidl, const QString& account)
{
    for (const SpecialFolder& f : kSpecialFolders)
        if (f.csidl == csidl)
            return Expand(f.path, account);
    return {};
}

std::vector<StandardFolder> StandardFolders(const QString& account)
{
    std::vector<StandardFolder> out;
    QSet<QString> seen;
    auto add = [&](const QString& path) {
        // Parents first, each folder once.
        QStringList chain;
        // Climbs towards the drive root, which is itself left out. "C:\Windows\System32" gives the
        // chain "C:\Windows", "C:\Windows\System32".
        for (QString p = path; !IsRootFolder(p); p = StripFileName(p))
            chain.prepend(p);
        for (const QString& p : chain) {
            // Keys are upper-cased because Windows names ignore case. The first spelling met is
            // the one listed, and shared parents such as "C:\Users" are not repeated.
            if (seen.contains(p.toUpper()))
                continue;
            seen.insert(p.toUpper());
            // Only these two folders get the system attribute; the others, parents included, get
            // 0.
            const bool system = PathEquals(p, StandardWindowsDirectory()) || PathEquals(p, StandardSystemDirectory());
            out.push_back({p, system ? FILE_ATTRIBUTE_SYSTEM : 0u});
        }
    };
    for (const SpecialFolder& f : kSpecialFolders)
        add(Expand(f.path, account));
    return out;
}
