/*
 * Turns string-table entries into filter records whose folder texts hold the paths of this
 * computer. BuildBuiltInFilters computes the macro values once and passes each non-empty entry
 * through ParseBuiltInEntry, which splits it into columns and has ExpandBuiltInMacros fill in the
 * two folder columns. The macro values do not change after they are computed, so the records of
 * one build share the same paths.
 */
#include "model/BuiltInFilter.h"

#include "platform/Texts.h"
#include "platform/WinFs.h"
#include "platform/WinPath.h"

#include <array>
#include <utility>

namespace {
// The limit is 259 characters, which leaves room for the terminating null in a MAX_PATH buffer.
QString Bounded(const QString& path)
{
    return CutPath(path, MAX_PATH - 1);
}
} // namespace

BuiltInMacros BuiltInMacros::Compute(const WinFs& fs, const QString& programFolder)
{
    BuiltInMacros m;
    m.m_home = Bounded(StripBackSlash(programFolder));
    // Derived from the stripped and bounded m_home, so that line has to run first; m_programsShort
    // depends on m_programs in the same way.
    m.m_homeShort = Bounded(fs.ConvertToShortPath(m.m_home));
    m.m_windows = Bounded(fs.GetWindowsDirectory());
    m.m_system = Bounded(fs.GetSystemDirectory());
    m.m_programs = Bounded(fs.GetSpecialFolderPath(CSIDL_PROGRAM_FILES));
    m.m_programsShort = Bounded(fs.ConvertToShortPath(m.m_programs));
    return m;
}

QString ExpandBuiltInMacros(const QString& text, const BuiltInMacros& macros)
{
    // Longer macros first, so that "%hs" is not read as "%h" followed by "s".
    const std::array<std::pair<QString, const QString*>, 6> table = {{
        {QStringLiteral("%hs"), &macros.m_homeShort},
        {QStringLiteral("%h"), &macros.m_home},
        {QStringLiteral("%w"), &macros.m_windows},
        {QStringLiteral("%s"), &macros.m_system},
        {QStringLiteral("%pfs"), &macros.m_programsShort},
        {QStringLiteral("%pf"), &macros.m_programs},
    }};
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        bool replaced = false;
        if (text[i] == u'%') {
            for (const auto& [macro, value] : table) {
                if (QStringView(text).mid(i).startsWith(macro)) {
                    out += *value;
                    i += macro.size();
                    replaced = true;
                    break;
                }
            }
        }
        // A '%' that starts no macro is ordinary text: "%x" comes out unchanged, one character per
        // pass.
        if (!replaced)
            out += text[i++];
    }
    return out;
}

BuiltInFilter ParseBuiltInEntry(const QString& entry, const BuiltInMacros& macros)
{
    const QStringList fields = entry.split(u'\t');
    BuiltInFilter f;
    for (int col = 0; col < FC_Count; ++col) {
        // Column 0 (the name) comes from field 3 and column 7 (the comment) from field 10.
        const int field = col + 3; // fields 0 to 2 are not used
        if (field < fields.size())
            f.m_texts[static_cast<size_t>(col)] = fields[field];
    }
    // Expanded after the split, so an inserted path cannot shift the columns.
    for (int col : {FC_ApplyToFolders, FC_ExcludeFolders})
        f.m_texts[static_cast<size_t>(col)] = ExpandBuiltInMacros(f.m_texts[static_cast<size_t>(col)], macros);
    return f;
}

std::vector<BuiltInFilter> BuildBuiltInFilters(const WinFs& fs, const QString& programFolder)
{
    const BuiltInMacros macros = BuiltInMacros::Compute(fs, programFolder);
    std::vector<BuiltInFilter> list;
    for (int id = BUILTIN_FILTER_FIRST_ID; id <= BUILTIN_FILTER_LAST_ID; ++id) {
        const QString entry = LoadString(id);
        if (entry.isEmpty())
            continue;
        BuiltInFilter f = ParseBuiltInEntry(entry, macros);
        // The list size before the append: if only 8003 is empty, 8004 gets index 2.
        f.m_index = static_cast<int>(list.size());
        list.push_back(std::move(f));
    }
    return list;
}
