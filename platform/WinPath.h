#pragma once
// Helpers for Windows paths (drive letters, backslashes, UNC names), as the
// model and every file format use them. Paths are compared without regard to
// case and are at most MAX_PATH characters.
#include <QString>

constexpr int MAX_PATH = 260;

// True for '\\' and '/'. Inline: name checks call it for every unit.
inline bool IsSep(QChar c)
{
    return c == u'\\' || c == u'/';
}

// True for an ASCII letter.
bool IsAlphaChar(QChar c);
// Drive number of a drive letter: 0 for A, 25 for Z, -1 for anything else.
int GetDrive(QChar letter);
// "C:\\" for drive number 2.
QString DrivePath(int driveNumber);
// "C:" or "C:\\" (a drive and nothing more).
bool IsDrivePath(const QString& path);
// Cuts a path to at most max characters.
QString CutPath(const QString& path, int max = MAX_PATH);

// Removes one trailing separator, except from a bare root ("C:\\" stays).
QString StripBackSlash(const QString& path);
// Appends a backslash unless the path is empty or already ends with one.
QString AppendBackSlash(const QString& path);
// Removes the last component and the separator before it ("C:\\a\\b" ->
// "C:\\a", "C:\\a" -> "C:\\").
QString StripFileName(const QString& path);
// Removes the extension of the last component ("a\\b.txt" -> "a\\b").
QString StripExtension(const QString& path);
// Joins a folder and a name with exactly one backslash between them.
QString MakePath(const QString& folder, const QString& name);
// The last component ("C:\\a\\b.txt" -> "b.txt"; "C:\\" -> "C:\\").
QString LastComponent(const QString& path);
// Offset of the last component in the path.
int LastComponentOffset(const QString& path);
// The extension with its dot, or an empty string.
QString GetExtension(const QString& path);

// "\\\\server\\share..." (two leading separators).
bool IsNetworkPath(const QString& path);
// "C:\\", "C:" or "\\\\server\\share[\\]". flags is kept for callers that pass
// 0; no other value is defined.
bool IsRootFolder(const QString& path, int flags = 0);
// "\\\\server\\share" of a UNC path, or an empty string.
QString UncRoot(const QString& path);
// "\\\\server\\share" and nothing more, as a network location under the
// folder tree's root is named: neither part empty or a dot name, and no
// "\\\\?\\" or "\\\\.\\" device prefix. The tree and the configuration
// reader both go by this, so that whatever the tree holds can be stored and
// read back.
bool IsNetworkRootName(const QString& name);

// Case-insensitive comparison as the file system does it.
bool PathEquals(const QString& a, const QString& b);
int PathCompare(const QString& a, const QString& b);
// True when child is parent or lies below it.
bool PathIsUnder(const QString& child, const QString& parent);
