#pragma once
// The configuration tree with this program's item class, and the element
// helpers that every section reader and writer shares. The helpers take the
// level they work on (the tree itself for the root, the root's subtree for a
// section, a section's subtree for its elements).
#include "model/ArchiveException.h"
#include "model/FilterTexts.h"
#include "platform/XmlTree.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <memory>

class QVTreeItem : public XmlTreeItem {
public:
    using XmlTreeItem::XmlTreeItem;
};

class QVTree : public XmlTree {
public:
    QVTree() = default;
    XmlTreeItem* CreateItem(const QString& name, const QString& body) override;
};

// Element names of the root and the sections.
inline const QString kRootName = QStringLiteral("Quorvanta");
inline const QString kPasswordSection = QStringLiteral("Password");
inline const QString kUserListSection = QStringLiteral("UserList");
inline const QString kFoldersSection = QStringLiteral("Folders");
inline const QString kFiltersSection = QStringLiteral("Filters");
inline const QString kTrustedProgramsSection = QStringLiteral("TrustedPrograms");
inline const QString kTrustedUsersSection = QStringLiteral("TrustedUsers");

// The subtree of the first element of that name at this level; null when
// there is none or it has no subtree.
XmlTree* FindTreeSection(const XmlTree& tree, const QString& name);
// Appends an element of that name and returns its new, empty subtree.
XmlTree* AddTreeSection(XmlTree& tree, const QString& name);

// The root "Quorvanta" (on the whole tree).
XmlTree* FindRootSection(const XmlTree& tree);
XmlTree* AddRootSection(XmlTree& tree);
// Sections (on the root's subtree).
XmlTree* FindPasswordSection(const XmlTree& root);
XmlTree* AddPasswordSection(XmlTree& root);
XmlTree* FindUserListSection(const XmlTree& root);
XmlTree* AddUserListSection(XmlTree& root);
XmlTree* FindFoldersSection(const XmlTree& root);
XmlTree* AddFoldersSection(XmlTree& root);
XmlTree* FindFiltersSection(const XmlTree& root);
XmlTree* AddFiltersSection(XmlTree& root);

// A "User" element with "ID" and "Name".
XmlTreeItem* AddUserItem(XmlTree& list, int id, const QString& name);
// Reads the element at pos and advances pos; false at the end of the list.
// The element's name is not checked; the id is held as 16 bits and the name
// cut at 259 characters.
bool GetNextUserItem(const XmlTree& list, int& pos, int16_t& id, QString& name);

// The section with one "String" element per string, in list order.
XmlTreeItem* WriteStringList(XmlTree& root, const QString& section, const QStringList& list);
// When the section element exists the list is emptied and receives the body
// of every child element in order, and the element is returned; otherwise the
// list is left as it was and null is returned.
XmlTreeItem* ReadStringList(const XmlTree& root, const QString& section, QStringList& list);

void WriteTrustedPrograms(XmlTree& root, const QStringList& list, bool notListed);
// notListed := 1 when the section's "TrustedNotListed" is non-zero; it is
// left alone when the section is missing (the caller zeroes it first).
XmlTreeItem* ReadTrustedPrograms(const XmlTree& root, QStringList& list, int& notListed);
void WriteTrustedUsers(XmlTree& root, const QStringList& list);
XmlTreeItem* ReadTrustedUsers(const XmlTree& root, QStringList& list);

// A filter "Item": "Std" = index when index is not empty, else "Name" = name;
// then "Attr".
XmlTreeItem* AddFilterItem(XmlTree& filters, const QString& index, const QString& name, const QString& attr);
// The seven texts of texts (the name is not used), each that is not empty as
// a child element named after its column, in column order.
void AddFilterFields(XmlTreeItem& item, const FilterTexts& texts);
// "Std", "Name" (cut at 259 characters) and "Attr" of a filter "Item";
// returns the length of "Attr". A "Std" longer than 2 characters gives 0
// with all three outputs emptied.
int ReadFilterItem(const XmlTreeItem& item, QString& index, QString& name, QString& attr);

// The element's name is exactly "Item".
bool IsItemNode(const XmlTreeItem& item);

// One element of that name per piece of at most 16 bytes, its body the
// piece in hex. A length of 0 writes nothing.
void WriteHexChunks(XmlTree& tree, const QString& name, const uint8_t* bytes, size_t length);
// out (length bytes) is zeroed, then filled from the bodies of the elements
// in order. True only when every element was used and exactly length bytes
// were filled; a body of more than 32 digits, one that is not hex, or more
// bytes than wanted gives false. Element names are not checked; elements may
// be null (no children).
bool ReadHexChunks(const XmlTree* elements, const QString& name, uint8_t* out, size_t length);
