#pragma once
// A full Windows path taken apart for the file-system implementations: its
// root (a drive or a "\\server\share") and the names below it, with "." and
// ".." resolved the way Windows resolves them, lexically and never above the
// root.
#include <QString>
#include <QStringList>

#include <optional>

struct WinPathParts {
    int drive = -1;    // 0 for A: ... 25 for Z:, -1 for a share
    QString share;     // "\\server\share" as written, for a share
    QStringList names; // components below the root, as written

    bool IsShare() const { return drive < 0; }
    // "C:\" or "\\server\share\" (with the separator).
    QString Root() const;
    // The normalised full path: "C:\a\b", "C:\", "\\srv\sh\a".
    QString Path() const;
    // The parent folder; the root's parent is the root.
    WinPathParts Parent() const;
    bool IsRoot() const { return names.isEmpty(); }

    // nullopt for a relative path ("a\b", "C:a"), a path longer than MAX_PATH,
    // a device path ("\\.\", "\\?\"), or a name holding a character no Windows
    // name can hold (< > : " | ? * or a control character).
    static std::optional<WinPathParts> Parse(const QString& path);
    // True when a Windows folder entry may be called name.
    static bool IsValidName(const QString& name);
    // True when Windows would also make a new entry of that name: a valid
    // name that is no device (CON, PRN, AUX, NUL, COM0-9, LPT0-9, CONIN$,
    // CONOUT$, with or without an extension) and ends in no point or blank,
    // which Windows would drop.
    static bool IsCreatableName(const QString& name);
    // base (a name before its first point) names a device.
    static bool IsDeviceName(const QString& base);
    // A character that no file or folder name may hold (separators included).
    static bool IsBadNameChar(char16_t u);
};
