#pragma once
// The built-in filters: seven ready-made filters kept in the string table
// (ids 8001-8007) and completed with the folders of this computer.
#include "model/FilterTexts.h"

#include <QString>

#include <vector>

class WinFs;

constexpr int BUILTIN_FILTER_FIRST_ID = 8001;
constexpr int BUILTIN_FILTER_LAST_ID = 8007;

struct BuiltInFilter {
    // Number in the built-in list, from 0 in string-table order; -1 while the
    // record is not filled.
    int m_index = -1;
    // Name, ApplyToFiles, ExcludeFiles, ApplyToFolders, ExcludeFolders,
    // ApplyToPrograms, ExcludePrograms, Comment.
    FilterTexts m_texts;
};

// The values of the path macros, computed once per build.
struct BuiltInMacros {
    QString m_home;          // %h: the program's own folder
    QString m_homeShort;     // %hs: its 8.3 form
    QString m_windows;       // %w: the Windows folder
    QString m_system;        // %s: the System folder
    QString m_programs;      // %pf: the Program Files folder
    QString m_programsShort; // %pfs: its 8.3 form

    // programFolder is the Windows path of the folder that holds the running
    // program (a trailing backslash is removed).
    static BuiltInMacros Compute(const WinFs& fs, const QString& programFolder);
};

// Replaces %hs, %h, %w, %s, %pfs and %pf (case-sensitive; at each place the
// longer macro wins). Inserted values are not scanned again, so a folder name
// that itself contains a macro is kept as it is.
QString ExpandBuiltInMacros(const QString& text, const BuiltInMacros& macros);

// Fields 3 to 10 of a TAB-separated string-table entry as the eight texts (a
// missing field gives an empty text), with the macros expanded in
// ApplyToFolders and ExcludeFolders. The index is left to the caller.
BuiltInFilter ParseBuiltInEntry(const QString& entry, const BuiltInMacros& macros);

// Reads entries 8001 to 8007 in order; a missing or empty entry is passed
// over, so the indexes are consecutive from 0 among the entries that exist.
std::vector<BuiltInFilter> BuildBuiltInFilters(const WinFs& fs, const QString& programFolder);
