/*
 * Splits, joins and compares Windows path strings by their characters alone; nothing here asks a
 * disk. IsSep accepts both slash kinds, so scans stop at either, while separators that are added
 * are backslashes. IsDrivePath and UncRootLength settle where a root ends, and the splitting
 * functions lean on them to keep a root whole. The functions share no state and can be called in
 * any order.
 */
#include "WinPath.h"

bool IsAlphaChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

int GetDrive(QChar letter)
{
    const char16_t u = letter.unicode();
    if (u >= u'A' && u <= u'Z')
        return u - u'A';
    if (u >= u'a' && u <= u'z')
        return u - u'a';
    return -1;
}

QString DrivePath(int driveNumber)
{
    // A number outside 0 to 25, such as the -1 GetDrive gives for a non-letter, yields an empty
    // string.
    if (driveNumber < 0 || driveNumber > 25)
        return {};
    return QString(QChar(u'A' + driveNumber)) + QStringLiteral(":\\");
}

bool IsDrivePath(const QString& path)
{
    if (path.size() < 2 || path.size() > 3 || GetDrive(path[0]) < 0 || path[1] != u':')
        return false;
    return path.size() == 2 || IsSep(path[2]);
}

QString CutPath(const QString& path, int max)
{
    return path.size() > max ? path.left(max) : path;
}

bool IsNetworkPath(const QString& path)
{
    return path.size() >= 2 && IsSep(path[0]) && IsSep(path[1]);
}

// Length of the "\\server\share" prefix, 0 when the path is not UNC.
static int UncRootLength(const QString& path)
{
    // For "\\srv\sh\a" the first scan stops at 5, the share starts at 6 and the second scan ends
    // at 8, the length of "\\srv\sh". An empty server or share gives 0.
    if (!IsNetworkPath(path))
        return 0;
    int i = 2;
    while (i < path.size() && !IsSep(path[i]))
        ++i; // server
    if (i == 2 || i >= path.size())
        return 0;
    const int shareStart = ++i;
    while (i < path.size() && !IsSep(path[i]))
        ++i; // share
    return i == shareStart ? 0 : i;
}

QString UncRoot(const QString& path)
{
    return path.left(UncRootLength(path));
}

bool IsNetworkRootName(const QString& name)
{
    // The empty name needs its own test because its root length, 0, equals its size. A full match
    // also proves that a separator follows the server, so the loop below needs no bounds check.
    if (name.isEmpty() || UncRootLength(name) != name.size())
        return false;
    int sep = 2;
    while (!IsSep(name[sep]))
        ++sep;
    const QStringView server = QStringView(name).mid(2, sep - 2);
    const QStringView share = QStringView(name).mid(sep + 1);
    const auto isDotName = [](QStringView part) { return part == u"." || part == u".."; };
    return !isDotName(server) && server != u"?" && !isDotName(share);
}

bool IsRootFolder(const QString& path, int /*flags*/)
{
    if (IsDrivePath(path))
        return true;
    const int n = UncRootLength(path);
    // One trailing separator is allowed after the share. Testing n > 0 first keeps an empty path
    // from matching its own size.
    return n > 0 && (n == path.size() || (n + 1 == path.size() && IsSep(path[n])));
}

QString StripBackSlash(const QString& path)
{
    if (path.isEmpty() || !IsSep(path.back()))
        return path;
    if (path.size() == 3 && IsDrivePath(path))
        return path; // "C:\" keeps its separator
    if (path.size() == 1)
        return path;
    return path.left(path.size() - 1);
}

QString AppendBackSlash(const QString& path)
{
    if (path.isEmpty() || IsSep(path.back()))
        return path;
    return path + u'\\';
}

int LastComponentOffset(const QString& path)
{
    int end = path.size();
    while (end > 0 && IsSep(path[end - 1]))
        --end;
    int i = end;
    // A drive colon ends the scan like a separator, so "C:a" gives 2. Trailing separators were
    // skipped before: "C:\a\b\" gives 5.
    while (i > 0 && !IsSep(path[i - 1]) && !(i == 2 && path[1] == u':'))
        --i;
    return i;
}

QString LastComponent(const QString& path)
{
    if (IsRootFolder(path))
        return path;
    int end = path.size();
    while (end > 0 && IsSep(path[end - 1]))
        --end;
    const int start = LastComponentOffset(path);
    return path.mid(start, end - start);
}

QString StripFileName(const QString& path)
{
    if (IsRootFolder(path))
        return path;
    const int uncLen = UncRootLength(path);
    const int start = LastComponentOffset(path);
    // Directly below a share the parent is the share without a separator: "\\srv\sh\a" has length
    // 8 and start 9, and gives "\\srv\sh".
    if (uncLen > 0 && start <= uncLen + 1)
        return path.left(uncLen);
    if (start <= 3 && path.size() >= 2 && path[1] == u':')
        return path.left(2) + u'\\'; // parent is the drive root
    int cut = start;
    while (cut > 0 && IsSep(path[cut - 1]))
        --cut;
    return path.left(cut);
}

QString GetExtension(const QString& path)
{
    const int start = LastComponentOffset(path);
    const int dot = path.lastIndexOf(u'.');
    // A point before the last component belongs to a folder: in "C:\a.b\c" the point is at 4 and
    // the component starts at 7, so there is no extension.
    if (dot < start || dot < 0)
        return {};
    return path.mid(dot);
}

QString StripExtension(const QString& path)
{
    const QString ext = GetExtension(path);
    return ext.isEmpty() ? path : path.left(path.size() - ext.size());
}

QString MakePath(const QString& folder, const QString& name)
{
    if (folder.isEmpty())
        return name;
    // Leading separators of the name are dropped, so "C:\a" and "\b" give "C:\a\b". With an empty
    // folder the name comes back untouched.
    int start = 0;
    while (start < name.size() && IsSep(name[start]))
        ++start;
    return AppendBackSlash(folder) + name.mid(start);
}

int PathCompare(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive);
}

bool PathEquals(const QString& a, const QString& b)
{
    return a.size() == b.size() && PathCompare(a, b) == 0;
}

bool PathIsUnder(const QString& child, const QString& parent)
{
    const QString p = StripBackSlash(parent);
    if (PathEquals(StripBackSlash(child), p))
        return true;
    // The prefix ends in a separator so that only whole components match: "C:\ab" is not under
    // "C:\a".
    const QString prefix = AppendBackSlash(p);
    return child.size() > prefix.size() && PathEquals(child.left(prefix.size()), prefix);
}
