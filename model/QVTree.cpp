/*
 * Converts between the configuration's element tree and plain values: named sections, users,
 * string lists, filters and byte blocks cut into hex elements. The section finders return null
 * when there is nothing to read, while the adders return a subtree ready to be filled. Writers and
 * readers come in pairs that share element and attribute names, so a change to one side must be
 * matched on the other.
 */
#include "model/QVTree.h"

#include <cstring>

namespace {
constexpr int kMaxNameChars = 259;     // names are held in 260-character buffers
constexpr int kMaxHexChunkDigits = 32; // 16 bytes per "Data" element
constexpr size_t kHexChunkBytes = 16;

const QString kString = QStringLiteral("String");
const QString kUser = QStringLiteral("User");
const QString kItem = QStringLiteral("Item");
const QString kId = QStringLiteral("ID");
const QString kName = QStringLiteral("Name");
const QString kStd = QStringLiteral("Std");
const QString kAttr = QStringLiteral("Attr");
const QString kTrustedNotListed = QStringLiteral("TrustedNotListed");
} // namespace

XmlTreeItem* QVTree::CreateItem(const QString& name, const QString& body)
{
    return NewItem<QVTreeItem>(name, body);
}

// Null means either that the element is missing or that it has no subtree; a caller that must tell
// these apart has to look at the element itself, as ReadStringList does.
XmlTree* FindTreeSection(const XmlTree& tree, const QString& name)
{
    XmlTreeItem* item = tree.FindItem(name);
    return item ? item->SubTree() : nullptr;
}

XmlTree* AddTreeSection(XmlTree& tree, const QString& name)
{
    // The subtree is created even if nothing is added later, so the caller can use the pointer
    // without a null check.
    return &tree.AddItem(name)->EnsureSubTree();
}

XmlTree* FindRootSection(const XmlTree& tree)
{
    return FindTreeSection(tree, kRootName);
}
XmlTree* AddRootSection(XmlTree& tree)
{
    return AddTreeSection(tree, kRootName);
}
XmlTree* FindPasswordSection(const XmlTree& root)
{
    return FindTreeSection(root, kPasswordSection);
}
XmlTree* AddPasswordSection(XmlTree& root)
{
    return AddTreeSection(root, kPasswordSection);
}
XmlTree* FindUserListSection(const XmlTree& root)
{
    return FindTreeSection(root, kUserListSection);
}
XmlTree* AddUserListSection(XmlTree& root)
{
    return AddTreeSection(root, kUserListSection);
}
XmlTree* FindFoldersSection(const XmlTree& root)
{
    return FindTreeSection(root, kFoldersSection);
}
XmlTree* AddFoldersSection(XmlTree& root)
{
    return AddTreeSection(root, kFoldersSection);
}
XmlTree* FindFiltersSection(const XmlTree& root)
{
    return FindTreeSection(root, kFiltersSection);
}
XmlTree* AddFiltersSection(XmlTree& root)
{
    return AddTreeSection(root, kFiltersSection);
}

XmlTreeItem* AddUserItem(XmlTree& list, int id, const QString& name)
{
    XmlTreeItem* item = list.AddItem(kUser);
    item->SetAttrInt(kId, id);
    item->SetAttr(kName, name);
    return item;
}

// pos is the caller's cursor: start it at 0 and call until false. It moves on by one element per
// success, and at the end id and name keep their last values. The element's own name is not
// checked.
bool GetNextUserItem(const XmlTree& list, int& pos, int16_t& id, QString& name)
{
    if (pos < 0 || pos >= list.Count())
        return false;
    const XmlTreeItem* item = list.At(pos++);
    // Ids are held in 16 bits, so a stored 65535 reads as -1.
    id = static_cast<int16_t>(item->GetAttrInt(kId));
    name = item->GetAttr(kName).left(kMaxNameChars);
    return true;
}

XmlTreeItem* WriteStringList(XmlTree& root, const QString& section, const QStringList& list)
{
    XmlTreeItem* item = root.AddItem(section);
    XmlTree& sub = item->EnsureSubTree();
    for (const QString& s : list)
        sub.AddItem(kString, s);
    return item;
}

// A missing section returns null and leaves list alone, so values set beforehand survive; a
// present one replaces the whole list.
XmlTreeItem* ReadStringList(const XmlTree& root, const QString& section, QStringList& list)
{
    // The element counts, not its subtree: an empty section empties the list.
    XmlTreeItem* item = root.FindItem(section);
    if (!item)
        return nullptr;
    list.clear();
    if (const XmlTree* sub = item->SubTree())
        for (const auto& child : *sub)
            list.append(child->Body());
    return item;
}

void WriteTrustedPrograms(XmlTree& root, const QStringList& list, bool notListed)
{
    XmlTreeItem* item = WriteStringList(root, kTrustedProgramsSection, list);
    item->SetAttrInt(kTrustedNotListed, notListed ? 1 : 0);
}

// Any nonzero attribute becomes 1. Without the section, notListed keeps the caller's value, just
// as the list does.
XmlTreeItem* ReadTrustedPrograms(const XmlTree& root, QStringList& list, int& notListed)
{
    XmlTreeItem* item = ReadStringList(root, kTrustedProgramsSection, list);
    if (item)
        notListed = item->GetAttrInt(kTrustedNotListed) != 0 ? 1 : 0;
    return item;
}

void WriteTrustedUsers(XmlTree& root, const QStringList& list)
{
    WriteStringList(root, kTrustedUsersSection, list);
}

XmlTreeItem* ReadTrustedUsers(const XmlTree& root, QStringList& list)
{
    return ReadStringList(root, kTrustedUsersSection, list);
}

// An item is identified either by its index or by its name, never both: with an index given, the
// name is not written.
XmlTreeItem* AddFilterItem(XmlTree& filters, const QString& index, const QString& name, const QString& attr)
{
    XmlTreeItem* item = filters.AddItem(kItem);
    if (!index.isEmpty())
        item->SetAttr(kStd, index);
    else
        item->SetAttr(kName, name);
    item->SetAttr(kAttr, attr);
    return item;
}

// Empty texts leave no element, and the subtree is made only for the first text that is not empty,
// so an item without texts gets none here.
void AddFilterFields(XmlTreeItem& item, const FilterTexts& texts)
{
    for (int col = FC_ApplyToFiles; col < FC_Count; ++col) {
        const QString& text = texts[static_cast<size_t>(col)];
        if (!text.isEmpty())
            item.EnsureSubTree().AddItem(FilterColumnName(col), text);
    }
}

// Returns the length of attr, so 0 can mean a refused item or simply an empty attribute. An index
// of more than two characters refuses the item and clears all three outputs.
int ReadFilterItem(const XmlTreeItem& item, QString& index, QString& name, QString& attr)
{
    index = item.GetAttr(kStd);
    if (index.size() > 2) {
        index.clear();
        name.clear();
        attr.clear();
        return 0;
    }
    name = item.GetAttr(kName).left(kMaxNameChars);
    attr = item.GetAttr(kAttr);
    return static_cast<int>(attr.size());
}

bool IsItemNode(const XmlTreeItem& item)
{
    return item.Name() == kItem;
}

// The last element may be shorter: 40 bytes give elements of 32, 32 and 16 digits. A length of 0
// writes nothing.
void WriteHexChunks(XmlTree& tree, const QString& name, const uint8_t* bytes, size_t length)
{
    for (size_t pos = 0; pos < length; pos += kHexChunkBytes)
        tree.AddItem(name, BinToHex(bytes + pos, std::min(kHexChunkBytes, length - pos)));
}

// Succeeds only when the elements together give exactly length bytes; how they are split does not
// matter as long as none exceeds 16 bytes. After a failure out may hold the chunks read so far,
// followed by zeros, so callers must heed the result.
bool ReadHexChunks(const XmlTree* elements, const QString& name, uint8_t* out, size_t length)
{
    Q_UNUSED(name); // element names are not checked
    std::memset(out, 0, length);
    const int count = elements ? elements->Count() : 0;
    size_t filled = 0;
    int used = 0;
    for (; used < count && filled < length; ++used) {
        const QString& body = elements->At(used)->Body();
        if (body.size() > kMaxHexChunkDigits)
            return false;
        QByteArray bytes;
        if (!HexToBin(body, bytes))
            return false;
        // filled never exceeds length, so the subtraction cannot wrap, and testing before the copy
        // keeps it inside out.
        if (static_cast<size_t>(bytes.size()) > length - filled)
            return false;
        std::memcpy(out + filled, bytes.constData(), static_cast<size_t>(bytes.size()));
        filled += static_cast<size_t>(bytes.size());
    }
    // Both directions are checked: for 40 bytes, 16 + 16 falls short, and a fourth element after
    // 16 + 16 + 8 is left unused and fails too. No elements at all are right only for a length of
    // 0.
    return used == count && filled == length;
}
