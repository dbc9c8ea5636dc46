/*
 * Parse turns a full path into a drive or share and a list of names, and Root, Path and Parent
 * work from those fields alone. The name tests build on each other: IsBadNameChar serves
 * IsValidName, which Parse applies to the names it keeps, and IsCreatableName adds stricter rules
 * that Parse does not ask for. A path to an entry called "NUL" therefore parses, though that name
 * is not creatable.
 */
#include "WinPathParts.h"

#include "WinPath.h"

bool WinPathParts::IsBadNameChar(char16_t u)
{
    switch (u) {
    case u'\\':
    case u'/':
    case u':':
    case u'*':
    case u'?':
    case u'"':
    case u'<':
    case u'>':
    case u'|':
        return true;
    default:
        return u < 0x20;
    }
}

bool WinPathParts::IsValidName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (QChar c : name) {
        if (IsBadNameChar(c.unicode()))
            return false;
    }
    return true;
}

bool WinPathParts::IsDeviceName(const QString& base)
{
    static const QStringList fixed = {QStringLiteral("CON"), QStringLiteral("PRN"),    QStringLiteral("AUX"),
                                      QStringLiteral("NUL"), QStringLiteral("CONIN$"), QStringLiteral("CONOUT$")};
    // Trimming matters for names like "nul .txt", whose part before the point is "nul " with a
    // blank.
    const QString upper = base.trimmed().toUpper();
    if (fixed.contains(upper))
        return true;
    // The size must be exactly 4, so "COM1" is a device while "COM" and "COM10" are not.
    return upper.size() == 4 && (upper.startsWith(QLatin1String("COM")) || upper.startsWith(QLatin1String("LPT"))) &&
           upper[3] >= u'0' && upper[3] <= u'9';
}

bool WinPathParts::IsCreatableName(const QString& name)
{
    if (!IsValidName(name) || name.endsWith(u'.') || name.endsWith(u' '))
        return false;
    // Windows reads "NUL.x" and "COM1.x" as the device, whatever follows.
    return !IsDeviceName(name.section(u'.', 0, 0));
}

QString WinPathParts::Root() const
{
    return drive >= 0 ? DrivePath(drive) : share + u'\\';
}

QString WinPathParts::Path() const
{
    // A bare share is written without the closing separator that Root adds, whereas a bare drive
    // keeps it: "\\srv\sh" but "C:\".
    if (names.isEmpty())
        return drive >= 0 ? Root() : share;
    return Root() + names.join(u'\\');
}

WinPathParts WinPathParts::Parent() const
{
    WinPathParts p = *this;
    if (!p.names.isEmpty())
        p.names.removeLast();
    return p;
}

std::optional<WinPathParts> WinPathParts::Parse(const QString& path)
{
    // The length is that of the path as given, so one that "." or ".." would shorten to fit is
    // still refused.
    if (path.isEmpty() || path.size() > MAX_PATH)
        return std::nullopt;
    WinPathParts parts;
    qsizetype pos = 0;
    if (path.size() >= 2 && path[1] == u':' && GetDrive(path[0]) >= 0) {
        if (path.size() > 2 && !IsSep(path[2]))
            return std::nullopt; // "C:a" is relative to a current folder we do not keep
        parts.drive = GetDrive(path[0]);
        pos = 2;
    } else if (IsNetworkPath(path)) {
        const QString root = UncRoot(path);
        if (root.isEmpty())
            return std::nullopt;
        // Both slash kinds are made one before splitting, so "\\srv/sh" also gives exactly two
        // names.
        const QStringList rootNames = QString(root.mid(2)).replace(u'/', u'\\').split(u'\\');
        if (rootNames.size() != 2 || !IsValidName(rootNames[0]) || !IsValidName(rootNames[1]))
            return std::nullopt; // also refuses "\\.\" and "\\?\" device paths
        parts.share = QStringLiteral("\\\\") + rootNames[0] + u'\\' + rootNames[1];
        pos = root.size();
    } else {
        return std::nullopt;
    }
    while (pos < path.size()) {
        // Runs of separators count as one, and trailing ones lead to the break below.
        while (pos < path.size() && IsSep(path[pos]))
            ++pos;
        qsizetype end = pos;
        while (end < path.size() && !IsSep(path[end]))
            ++end;
        if (end == pos)
            break;
        const QString name = path.mid(pos, end - pos);
        pos = end;
        if (name == QLatin1String("."))
            continue;
        if (name == QLatin1String("..")) {
            // "C:\a\..\..\b" becomes "C:\b": the second ".." finds the list empty and does
            // nothing.
            if (!parts.names.isEmpty()) // never above the root
                parts.names.removeLast();
            continue;
        }
        // This check must follow the two dot cases, because IsValidName refuses "." and "..".
        if (!IsValidName(name))
            return std::nullopt;
        parts.names.append(name);
    }
    return parts;
}
