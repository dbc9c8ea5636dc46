#pragma once
// The eight texts of a filter, in column order: the name, six pattern lists
// and the comment.
#include <QString>
#include <QStringView>

#include <array>

enum FilterColumn {
    FC_Name = 0,
    FC_ApplyToFiles,
    FC_ExcludeFiles,
    FC_ApplyToFolders,
    FC_ExcludeFolders,
    FC_ApplyToPrograms,
    FC_ExcludePrograms,
    FC_Comment,
    FC_Count
};

using FilterTexts = std::array<QString, FC_Count>;

// The characters between the items of a filter's lists: TAB, LF, CR, space,
// ',' and ';'.
inline bool IsFilterListSeparator(QChar c)
{
    return c == u'\t' || c == u'\n' || c == u'\r' || c == u' ' || c == u',' || c == u';';
}

// Calls f(item) for each item of a filter list in order: separators between
// items are skipped; an item that starts with a double quote runs to the
// next double quote (the quotes are not part of it), any other item to the
// next separator. f returns false to stop; the result is false when it did.
template <typename F> bool ForEachFilterListItem(QStringView text, F&& f)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    for (;;) {
        while (i < n && IsFilterListSeparator(text[i]))
            ++i;
        if (i >= n)
            return true;
        QStringView token;
        if (text[i] == u'"') {
            const qsizetype from = ++i;
            while (i < n && text[i] != u'"')
                ++i;
            token = text.mid(from, i - from);
            if (i < n)
                ++i; // the closing quote
        } else {
            const qsizetype from = i;
            while (i < n && !IsFilterListSeparator(text[i]))
                ++i;
            token = text.mid(from, i - from);
        }
        if (!f(token))
            return false;
    }
}

// The element name of each column in the configuration tree ("Name" is an
// attribute; the other seven are child elements of a filter "Item").
inline QLatin1StringView FilterColumnName(int column)
{
    static constexpr QLatin1StringView names[FC_Count] = {QLatin1StringView("Name"),
                                                          QLatin1StringView("ApplyToFiles"),
                                                          QLatin1StringView("ExcludeFiles"),
                                                          QLatin1StringView("ApplyToFolders"),
                                                          QLatin1StringView("ExcludeFolders"),
                                                          QLatin1StringView("ApplyToPrograms"),
                                                          QLatin1StringView("ExcludePrograms"),
                                                          QLatin1StringView("Comment")};
    if (column < 0 || column >= FC_Count)
        return {};
    return names[column];
}
