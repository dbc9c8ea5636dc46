#pragma once
// The eight texts of a filter, in column order: the name, six pattern lists
// and the comment.
#include <QString>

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

// The element name of each column in the configuration tree ("Name" is an
// attribute; the other seven are child elements of a filter "Item").
inline QString FilterColumnName(int column)
{
    static const char* const names[FC_Count] = {
        "Name",           "ApplyToFiles",    "ExcludeFiles",    "ApplyToFolders",
        "ExcludeFolders", "ApplyToPrograms", "ExcludePrograms", "Comment"};
    if (column < 0 || column >= FC_Count)
        return {};
    return QString::fromLatin1(names[column]);
}
