#include "model/FoldersSection.h"

#include "model/FolderItemData.h"
#include "model/FolderTree.h"
#include "model/MasterPassword.h"
#include "model/MissingItemService.h"
#include "platform/AppOpts.h"
#include "platform/Crypto.h"
#include "platform/WinFs.h"
#include "platform/WinPath.h"
#include "platform/WinPathParts.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

namespace {
const QString kItem = QStringLiteral("Item");
const QString kPassword = QStringLiteral("Password");
const QString kName = QStringLiteral("Name");
const QString kFlags = QStringLiteral("Flags");
const QString kAttr = QStringLiteral("Attr");
const QString kLegacy = QStringLiteral("Legacy");
const QString kHash = QStringLiteral("Hash");
const QString kData = QStringLiteral("Data");

constexpr int kMaxNameChars = 259;
constexpr int kHashDigits = int(FOLDER_PW_HASH_SIZE) * 2;
// Below this many children a scan is as quick as a lookup table.
constexpr int kIndexThreshold = 16;

// Case folding of the letters A to Z only, as the stored names are matched.
char16_t FoldAscii(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? char16_t(c - (u'a' - u'A')) : c;
}

// Whether every unit of text is ASCII: four units at a time.
bool IsAsciiOnly(QStringView text)
{
    constexpr uint64_t kAboveAscii = 0xFF80FF80FF80FF80ull;
    const char16_t* p = text.utf16();
    const qsizetype n = text.size();
    uint64_t seen = 0;
    qsizetype i = 0;
    for (uint64_t w; i + 4 <= n; i += 4) {
        std::memcpy(&w, p + i, sizeof w);
        seen |= w;
    }
    for (; i < n; ++i)
        seen |= p[i];
    return (seen & kAboveAscii) == 0;
}

bool EqualsAsciiNoCase(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    // Stored names mostly have the case of the disk's.
    if (a.isEmpty() || std::memcmp(a.utf16(), b.utf16(), size_t(a.size()) * sizeof(char16_t)) == 0)
        return true;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i].unicode()) != FoldAscii(b[i].unicode()))
            return false;
    return true;
}

// True when a and b differ in more than the case of letters: other
// lengths, or units apart in a bit other than the one case sets. Names of
// ASCII only that it does not tell apart may still differ.
bool SurelyApart(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return true;
    constexpr uint64_t kCaseBits = 0x0020002000200020ull;
    const char16_t* x = a.utf16();
    const char16_t* y = b.utf16();
    const qsizetype n = a.size();
    qsizetype i = 0;
    for (uint64_t wx, wy; i + 4 <= n; i += 4) {
        std::memcpy(&wx, x + i, sizeof wx);
        std::memcpy(&wy, y + i, sizeof wy);
        if ((wx ^ wy) & ~kCaseBits)
            return true;
    }
    for (; i < n; ++i)
        if ((x[i] ^ y[i]) & ~0x20u)
            return true;
    return false;
}

bool IsDotName(QStringView name)
{
    return name == u"." || name == u"..";
}

bool HasSep(QStringView name)
{
    return std::any_of(name.begin(), name.end(), IsSep);
}

// "C:".
bool IsDriveName(QStringView name)
{
    return name.size() == 2 && IsAlphaChar(name[0]) && name[1] == u':';
}

// A stored name must be one path component: below the root a plain name, at
// the first level a drive or a network share. Anything else could make the
// item stand for another place than its parent's child.
bool IsValidStoredName(QStringView name, bool topLevel)
{
    if (topLevel)
        return IsDriveName(name) || IsNetworkRootName(name.toString());
    return !name.isEmpty() && !IsDotName(name) && !HasSep(name);
}

bool IsAllZero(const uint8_t* bytes, size_t length)
{
    return std::all_of(bytes, bytes + length, [](uint8_t b) { return b == 0; });
}

// The password text as 16-bit little-endian units at the start of the
// cipher buffer.
void PutText(QStringView text, uint8_t* buffer)
{
    const qsizetype n = std::min<qsizetype>(text.size(), FOLDER_PW_MAX_TEXT);
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text[i].unicode();
        buffer[2 * i] = uint8_t(u & 0xFF);
        buffer[2 * i + 1] = uint8_t(u >> 8);
    }
}

// The units up to the first 0, at most 64, into a fixed buffer that the
// caller wipes.
qsizetype GetText(const uint8_t* buffer, std::array<char16_t, FOLDER_PW_MAX_TEXT>& out)
{
    qsizetype n = 0;
    for (; n < FOLDER_PW_MAX_TEXT; ++n) {
        const char16_t u = char16_t(buffer[2 * n] | (buffer[2 * n + 1] << 8));
        if (u == 0)
            break;
        out[size_t(n)] = u;
    }
    return n;
}

// Closes the progress window that a load or a refresh opened, also when it
// ends with an exception.
class ProgressScope {
public:
    ProgressScope(DocProgressHost& progress, bool always) : m_progress(progress)
    {
        if (always || !m_progress.HasProgressWindow()) {
            m_progress.CreateProgressWindow();
            m_created = true;
        }
    }
    ~ProgressScope()
    {
        if (m_created)
            m_progress.DestroyProgressWindow();
    }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

private:
    DocProgressHost& m_progress;
    bool m_created = false;
};
} // namespace

// ---------------------------------------------------------------- helpers

namespace {
// The same decimal text as SetAttrUInt, without a formatted print per item;
// it lives in digits.
QString FlagsText(uint32_t flags, char16_t (&digits)[10])
{
    char16_t* end = digits + sizeof digits / sizeof digits[0];
    char16_t* p = end;
    do {
        *--p = char16_t(u'0' + flags % 10);
        flags /= 10;
    } while (flags != 0);
    return QString::fromRawData(reinterpret_cast<const QChar*>(p), end - p);
}
} // namespace

XmlTreeItem* AddFolderItem(XmlTree& tree, const QString& name, uint32_t flags, const QString& attr)
{
    XmlTreeItem* item = tree.AddItem(kItem);
    item->SetAttr(kName, name);
    char16_t digits[10];
    item->SetAttr(kFlags, FlagsText(flags, digits));
    item->SetAttr(kAttr, attr);
    return item;
}

int ReadFolderItem(const XmlTreeItem& item, QString* name, uint32_t* flags, QString* attr)
{
    const QStringView a = item.GetAttrView(kAttr);
    if (name)
        *name = item.GetAttrView(kName).left(kMaxNameChars).toString();
    if (flags)
        *flags = item.GetAttrUInt(kFlags);
    if (attr)
        *attr = a.toString();
    return int(a.size());
}

// What ReadFolderItem reads, in one pass over the item's attributes and
// without a copy: the views point into the configuration tree. The first
// attribute of each name counts, as with GetAttr. A tree read from text
// holds each attribute name once, so after the first items the names are
// known by their address.
class FoldersSection::ItemFields {
public:
    QStringView name;
    QStringView attr;
    // Read as a number only where it is used: for an item the disk does not
    // hold as listed.
    QStringView flagsText;
    uint32_t Flags() const { return XmlTreeItem::ParseUInt(flagsText); }

    enum class Kind : uint8_t { Other, Item, Password };
    // Which of the level's elements this is, by its name.
    Kind KindOf(const XmlTreeItem& element)
    {
        const QString* elementName = &element.Name();
        if (elementName == m_itemName)
            return Kind::Item;
        if (elementName == m_passwordName)
            return Kind::Password;
        if (IsPasswordNode(element)) {
            m_passwordName = elementName;
            return Kind::Password;
        }
        if (IsItemNode(element)) {
            m_itemName = elementName;
            return Kind::Item;
        }
        return Kind::Other;
    }

    void Read(const XmlTreeItem& item)
    {
        bool haveName = false;
        bool haveFlags = false;
        bool haveAttr = false;
        name = attr = flagsText = QStringView();
        for (int k = 0; k < item.AttrCount(); ++k) {
            switch (RoleOf(item.AttrNameAt(k))) {
            case Role::Name:
                if (!haveName) {
                    haveName = true;
                    name = item.AttrValueAt(k).left(kMaxNameChars);
                }
                break;
            case Role::Flags:
                if (!haveFlags) {
                    haveFlags = true;
                    flagsText = item.AttrValueAt(k);
                }
                break;
            case Role::Attr:
                if (!haveAttr) {
                    haveAttr = true;
                    attr = item.AttrValueAt(k);
                }
                break;
            case Role::Other:
                break;
            }
        }
    }

private:
    enum class Role : uint8_t { Other, Name, Flags, Attr };
    Role RoleOf(const QString& attrName)
    {
        for (const Known& k : m_known)
            if (k.name == &attrName)
                return k.role;
        const Role role = attrName == kName    ? Role::Name
                          : attrName == kFlags ? Role::Flags
                          : attrName == kAttr  ? Role::Attr
                                               : Role::Other;
        m_known[m_nextKnown++ % m_known.size()] = {&attrName, role};
        return role;
    }
    struct Known {
        const QString* name = nullptr;
        Role role = Role::Other;
    };
    // Names live as long as their tree, and one reader serves one tree.
    std::array<Known, 4> m_known{};
    size_t m_nextKnown = 0;
    const QString* m_itemName = nullptr;
    const QString* m_passwordName = nullptr;
};

XmlTreeItem* AddLegacyPassword(XmlTree& tree, uint32_t value)
{
    XmlTreeItem* item = tree.AddItem(kPassword);
    item->SetAttrUInt(kLegacy, value);
    return item;
}

bool ReadLegacyPassword(const XmlTreeItem& item, uint32_t* value)
{
    const uint32_t v = item.GetAttrUInt(kLegacy);
    if (value)
        *value = v;
    return v != 0;
}

XmlTreeItem* AddPasswordItem(XmlTree& tree, uint32_t flags, const QString& hash)
{
    XmlTreeItem* item = tree.AddItem(kPassword);
    item->SetAttrUInt(kFlags, flags);
    if (!hash.isEmpty())
        item->SetAttr(kHash, hash);
    return item;
}

bool ReadPasswordItem(const XmlTreeItem& item, uint32_t* flags, QString* hash)
{
    const uint32_t f = item.GetAttrUInt(kFlags);
    const QString h = item.GetAttr(kHash);
    if (flags)
        *flags = f;
    if (hash)
        *hash = h;
    return f != 0 && (h.isEmpty() || h.size() == kHashDigits);
}

void WritePasswordData(XmlTreeItem& item, const uint8_t* bytes, size_t length)
{
    WriteHexChunks(item.EnsureSubTree(), kData, bytes, length);
}

bool ReadPasswordData(const XmlTreeItem& item, uint8_t* out, size_t length)
{
    return ReadHexChunks(item.SubTree(), kData, out, length);
}

bool IsPasswordNode(const XmlTreeItem& item)
{
    return item.Name() == kPassword;
}

// ---------------------------------------------------------------- matching

// Finds the first child of a parent whose path component equals a stored
// name (letters A to Z without regard to case). Large levels get a hash table
// of the first child of each folded name. A child appended to the level (a
// kept missing item) joins the table; any other change of the level rebuilds
// it. Stored items usually come in the children's own order, so the child
// after the last one found is tried first, and a level whose items all come
// in that order never makes the table.
class FoldersSection::ChildIndex {
public:
    ChildIndex(const FolderTree& tree, FolderNode* parent, int& builds)
        : m_tree(tree), m_parent(parent), m_builds(builds)
    {
    }

    FolderNode* Find(QStringView name)
    {
        if (m_parent->ChildCount() <= kIndexThreshold) {
            for (FolderNode* c : m_parent->Children())
                if (EqualsAsciiNoCase(m_tree.ItemPathComponent(c, m_scratch), name))
                    return c;
            return nullptr;
        }
        if (m_count < 0 && InOrder(name))
            return m_parent->Child(int(m_next++));
        if (m_count != m_parent->ChildCount())
            Build();
        if (m_next < m_names.size() && m_first[m_next] && EqualsAsciiNoCase(m_names[m_next], name))
            return Found(m_next);
        const uint32_t* slot = Slot(FoldHash(name), name);
        return *slot ? Found(*slot - 1) : nullptr;
    }

    // item has just been added to the parent. When it is the only change
    // since the table was made, it joins the table.
    void Added(const FolderNode* item)
    {
        if (m_count < 0 || item->Parent() != m_parent || m_parent->ChildCount() != m_count + 1 ||
            m_parent->Child(m_count) != item)
            return;
        Add(item);
        ++m_count;
    }

private:
    // Before any table is made: the first child of that name at or after the
    // child after the last one found, passing over children that come
    // between. A sorted level is in PathCompare's order, so for a name of
    // ASCII only the search ends at the first child that sorts after it, and
    // the child found is the first of its name unless one that compares
    // equal just before it has the name too. Stored items in the children's
    // own order, with or without the children between them, thus never need
    // the table.
    bool InOrder(QStringView name)
    {
        if (!m_parent->ChildrenSorted() || !IsAsciiOnly(name))
            return false;
        const int count = m_parent->ChildCount();
        for (int at = int(m_next); at < count; ++at) {
            const QStringView component = m_tree.ItemPathComponent(m_parent->Child(at), m_scratch);
            // One comparison orders the child and tells a match: names equal
            // but for the case of A-Z compare equal (others may too).
            const int order = FolderTree::CompareSiblingNames(component, name);
            if (order > 0)
                return false;
            if (order == 0 && EqualsAsciiNoCase(component, name)) {
                // The children passed on the way do not have the name, and
                // in a sorted level those before the start sort no later
                // than they do: an earlier child of the name is looked for
                // back from the start. The child there, when the order
                // found it last by a name of ASCII that surely differs from
                // this one, sorts apart from it, and the search ends there.
                const int start = std::min(at, int(m_next)) - 1;
                const bool apart = start >= 0 && m_parent->Child(start) == m_lastFound && SurelyApart(m_lastName, name);
                for (int before = apart ? -1 : start; before >= 0; --before) {
                    const QStringView earlier = m_tree.ItemPathComponent(m_parent->Child(before), m_scratch);
                    if (FolderTree::CompareSiblingNames(earlier, name) != 0)
                        break;
                    if (EqualsAsciiNoCase(earlier, name))
                        return false;
                }
                m_next = size_t(at);
                m_lastFound = m_parent->Child(at);
                m_lastName = name;
                return true;
            }
        }
        return false;
    }

    // FNV-1a over the folded units.
    static uint64_t FoldHash(QStringView text)
    {
        uint64_t h = 14695981039346656037ull;
        for (const QChar c : text) {
            h ^= FoldAscii(c.unicode());
            h *= 1099511628211ull;
        }
        return h;
    }

    FolderNode* Found(size_t index)
    {
        m_next = index + 1;
        m_lastFound = nullptr;
        return m_parent->Child(int(index));
    }

    // The slot that holds the first child of that name, or the empty slot
    // where it would go. Slots hold a child index plus one; 0 is empty.
    uint32_t* Slot(uint64_t hash, QStringView name)
    {
        const size_t mask = m_slots.size() - 1;
        for (size_t i = size_t(hash) & mask;; i = (i + 1) & mask) {
            uint32_t& slot = m_slots[i];
            if (!slot || (m_hashes[slot - 1] == hash && EqualsAsciiNoCase(m_names[slot - 1], name)))
                return &slot;
        }
    }

    // A child whose name an earlier child has too is never found: the first
    // of equal names wins.
    void Add(const FolderNode* child)
    {
        const size_t index = m_names.size();
        m_names.push_back(Component(child));
        m_hashes.push_back(FoldHash(m_names.back()));
        if ((m_used + 1) * 2 > m_slots.size())
            Grow();
        uint32_t* slot = Slot(m_hashes.back(), m_names.back());
        m_first.push_back(*slot == 0);
        if (!*slot) {
            *slot = uint32_t(index + 1);
            ++m_used;
        }
    }

    void Grow()
    {
        std::vector<uint32_t> old(std::max<size_t>(64, m_slots.size() * 2), 0);
        old.swap(m_slots);
        const size_t mask = m_slots.size() - 1;
        for (const uint32_t entry : old) {
            if (!entry)
                continue;
            size_t i = size_t(m_hashes[entry - 1]) & mask;
            while (m_slots[i])
                i = (i + 1) & mask;
            m_slots[i] = entry;
        }
    }

    void Build()
    {
        ++m_builds;
        const int n = m_parent->ChildCount();
        m_names.clear();
        m_hashes.clear();
        m_first.clear();
        m_names.reserve(size_t(n));
        m_hashes.reserve(size_t(n));
        m_used = 0;
        m_slots.assign(std::bit_ceil(size_t(n) * 2 + 2), 0);
        for (int i = 0; i < n; ++i)
            Add(m_parent->Child(i));
        m_count = n;
        m_next = 0;
    }

    QString Component(const FolderNode* c) const
    {
        return c->Data().GetKind() == 0 ? c->Data().GetName() : m_tree.GetItemPathComponent(c);
    }

    const FolderTree& m_tree;
    FolderNode* m_parent;
    int& m_builds;
    QString m_scratch;            // the component of an item not stored by its name
    std::vector<QString> m_names; // by child index
    std::vector<uint64_t> m_hashes;
    std::vector<bool> m_first;
    std::vector<uint32_t> m_slots; // a power of two, at most half used
    size_t m_used = 0;
    size_t m_next = 0;
    int m_count = -1;
    // The child the order found last, and the name (of ASCII only) it was
    // found by.
    const FolderNode* m_lastFound = nullptr;
    QStringView m_lastName;
};

// ---------------------------------------------------------------- section

FoldersSection::FoldersSection(FolderTree& tree, const KPWD& key, const WinFs& fs, AppOpts& options,
                               MissingItemService* missingItems, DocHosts hosts, TrustedLists* trusted)
    : m_tree(tree), m_key(key), m_fs(fs), m_options(options), m_missingItems(missingItems), m_hosts(hosts),
      m_trusted(trusted)
{
}

// Where the items go: the levels of a configuration tree, or the text form
// written straight from the folder tree.
class FoldersSection::TreeOut {
public:
    explicit TreeOut(XmlTree& level) : m_levels{&level} {}
    void Item(const FolderTree& tree, const FolderNode* item, uint32_t flags, const QString& attr)
    {
        m_last = AddFolderItem(*m_levels.back(), tree.GetItemPathComponent(item), flags, attr);
    }
    void OpenChildren() { m_levels.push_back(&m_last->EnsureSubTree()); }
    template <typename F> void Passwords(F&& write) { write(*m_levels.back()); }
    void CloseChildren() { m_levels.pop_back(); }
    void EndItem() {}

private:
    std::vector<XmlTree*> m_levels;
    XmlTreeItem* m_last = nullptr;
};

class FoldersSection::TextOut {
public:
    explicit TextOut(XmlTextWriter& out) : m_out(out) {}
    void Item(const FolderTree& tree, const FolderNode* item, uint32_t flags, const QString& attr)
    {
        m_out.Start(kItem);
        m_out.Attr(kName, tree.ItemPathComponent(item, m_name));
        char16_t digits[10];
        m_out.Attr(kFlags, FlagsText(flags, digits));
        m_out.Attr(kAttr, attr);
    }
    void OpenChildren() {}
    // Rare: made as elements of a small tree, then written.
    template <typename F> void Passwords(F&& write)
    {
        XmlTree level;
        write(level);
        for (const XmlTreeItem* element : level)
            m_out.Element(*element);
    }
    void CloseChildren() {}
    void EndItem() { m_out.End(); }

private:
    XmlTextWriter& m_out;
    QString m_name; // the few names that are not stored as they are written
};

void FoldersSection::SaveFolders(QVTree& tree)
{
    XmlTree* root = FindRootSection(tree);
    ThrowBadIndexIfFalse(root != nullptr, "the configuration has no root element");
    XmlTree* section = AddFoldersSection(*root);
    if (FolderNode* rootItem = m_tree.GetRootItem())
        SaveFolderNodes(*section, rootItem);
}

XmlTreeItem* FoldersSection::AddEmptyFoldersSection(QVTree& tree)
{
    XmlTree* root = FindRootSection(tree);
    ThrowBadIndexIfFalse(root != nullptr, "the configuration has no root element");
    AddFoldersSection(*root);
    return root->At(root->Count() - 1);
}

// What a save carries from item to item: scratch room for the attribute
// text, and the items without settings of their own whose element is written
// only once something below them is (outermost first).
struct FoldersSection::SaveState {
    QString attr;
    std::vector<FolderNode*> pending;
};

void FoldersSection::WriteFolders(XmlTextWriter& out)
{
    FolderNode* rootItem = m_tree.GetRootItem();
    if (!rootItem)
        return;
    TextOut text(out);
    SaveState state;
    SaveChildrenTo(text, rootItem, state);
}

void FoldersSection::SaveFolderNodes(XmlTree& level, FolderNode* item)
{
    if (!item)
        return;
    TreeOut out(level);
    SaveState state;
    if (!item->Parent())
        SaveChildrenTo(out, item, state);
    else
        SaveNodeTo(out, item, state);
}

// An item is written when it or something below it carries settings. The
// tree is walked once: an item without settings of its own waits on the
// pending list and is written, with its ancestors waiting there, just before
// the first item below it that has settings.
template <class Out> void FoldersSection::SaveNodeTo(Out& out, FolderNode* item, SaveState& state)
{
    if (!FolderTree::CarriesSettings(item->Data())) {
        if (item->ChildCount() == 0)
            return;
        state.pending.push_back(item);
        SaveChildrenTo(out, item, state);
        if (!state.pending.empty() && state.pending.back() == item) {
            state.pending.pop_back(); // nothing below it was written
            return;
        }
        out.CloseChildren();
        out.EndItem();
        return;
    }
    for (FolderNode* waiting : state.pending) {
        WriteItem(out, waiting, state.attr);
        out.OpenChildren();
    }
    state.pending.clear();
    const FolderItemData& d = item->Data();
    WriteItem(out, item, state.attr);
    if (item->ChildCount() > 0 || d.HasPasswords()) {
        out.OpenChildren();
        if (d.HasPasswords())
            out.Passwords([&](XmlTree& level) { WritePasswords(level, item); });
        SaveChildrenTo(out, item, state);
        out.CloseChildren();
    }
    out.EndItem();
}

// The children a few at a time, each group's memory asked for before the
// group is written: the nodes of a large tree lie all over the heap.
template <class Out> void FoldersSection::SaveChildrenTo(Out& out, FolderNode* item, SaveState& state)
{
    constexpr ptrdiff_t kAhead = 16;
    const FolderChildren& children = item->Children();
    for (FolderNode* const* p = children.begin(); p != children.end();) {
        FolderNode* const* group = p + std::min(kAhead, children.end() - p);
        PrefetchItems(p, group);
        for (; p != group; ++p)
            SaveNodeTo(out, *p, state);
    }
}

// attr is scratch room for the attribute text, re-used from item to item.
template <class Out> void FoldersSection::WriteItem(Out& out, FolderNode* item, QString& attr)
{
    const FolderItemData& d = item->Data();
    attr.resize(0);
    d.AppendAttrText(attr);
    out.Item(m_tree, item, d.GetFlags(), attr);
}

void FoldersSection::WritePasswords(XmlTree& level, const FolderNode* item)
{
    const FolderItemData& d = item->Data();
    if (d.GetLegacyLock() != 0)
        AddLegacyPassword(level, d.GetLegacyLock());
    const FolderPwList* set = d.GetPwList();
    const uint8_t* key = m_key.data() + KPWD_FOLDER_KEY_OFFSET;
    // Without a master password the key is all zero: a text enciphered under
    // it would be as good as stored in the clear, and a load could not read
    // it back anyway, so the text is not stored at all.
    const bool haveKey = !IsAllZero(key, KPWD_FOLDER_KEY_SIZE);
    for (uint32_t n = 0; n < set->GetCount(); ++n) {
        const FolderPwEntry* e = set->GetEntry(n);
        if (!e)
            break;
        const FolderPwHash& digest = e->GetHash();
        const bool hasDigest = !IsAllZero(digest.data(), digest.size());
        XmlTreeItem* element =
            AddPasswordItem(level, e->GetFlags(), hasDigest ? BinToHex(digest.data(), digest.size()) : QString());
        if (e->GetText().isEmpty() || !haveKey)
            continue;
        std::array<uint8_t, CIPHER_BLOCK_SIZE> buffer{};
        PutText(e->GetText(), buffer.data());
        if (EncryptData(digest.data(), key, buffer.data()))
            WritePasswordData(*element, buffer.data(), buffer.size());
        SecureWipe(buffer.data(), buffer.size());
    }
}

void FoldersSection::StartAnswers()
{
    m_answers = Answers();
    const CSOptsLoader& bits = m_options.AdminOptions();
    const bool keep = bits.Get(AO_ALWAYS_KEEP_MISSING);
    const bool skip = bits.Get(AO_ALWAYS_SKIP_MISSING);
    if (keep != skip) {
        m_answers.keepAll = keep;
        m_answers.skipAll = skip;
    }
}

void FoldersSection::StoreAlwaysAnswers()
{
    if (m_answers.alwaysKeepAll)
        m_options.AdminOptions().Set(AO_ALWAYS_KEEP_MISSING, true);
    else if (m_answers.alwaysSkipAll)
        m_options.AdminOptions().Set(AO_ALWAYS_SKIP_MISSING, true);
}

void FoldersSection::SetProgressLine(int line, const QString& text)
{
    m_hosts.Progress().SetProgressLine(line, text);
}

void FoldersSection::MarkModifiedOnLoad()
{
    m_hosts.App().SetMarkModifiedOnLoad(true);
}

void FoldersSection::LoadFolders(QVTree& tree)
{
    StartAnswers();
    ProgressScope progress(m_hosts.Progress(), false);
    SetProgressLine(1, kConnectingText);

    XmlTree* root = FindRootSection(tree);
    ThrowBadIndexIfFalse(root != nullptr, "the configuration has no root element");
    XmlTree* section = FindFoldersSection(*root);

    if (!m_tree.GetRootItem())
        m_tree.ResetTree(m_trusted);
    FolderNode* rootItem = m_tree.GetRootItem();
    ThrowBadIndexIfFalse(rootItem != nullptr, "the folder tree has no root");
    m_tree.ExpandItem(rootItem);

    // The effective values are kept as the read goes; a damaged section that
    // stops it has the whole tree computed again.
    const uint16_t user = m_tree.GetCurrentUser();
    m_tree.BeginStoredRead(user);
    try {
        if (section)
            LoadFolderNodes(*section, rootItem);
    } catch (...) {
        m_tree.ComputeEffectiveAttributes(nullptr, user, 1, 1);
        throw;
    }
    StoreAlwaysAnswers();
    m_tree.EndStoredRead(user);
}

void FoldersSection::LoadFolderNodes(const XmlTree& elements, FolderNode* parent)
{
    if (!parent)
        return;
    // Many stored items may be missing from one large folder: each is looked
    // for in other spellings, which the held listing answers.
    const WinFsListingHold held(m_fs);
    ItemFields fields;
    const LevelPaths paths{m_tree.BuildItemPath(parent), m_tree.BuildItemFullPath(parent)};
    LoadLevel(elements, parent, paths, false, fields);
}

// One level of stored items: its parent with the table of its children, and
// what every item of the level shares: the parent's paths, each level's made
// from the one above it, and whether the parent is a kept item that the disk
// does not hold, so that nothing below it can exist there either.
struct FoldersSection::Level {
    Level(FolderTree& tree, FolderNode* p, const LevelPaths& parentPaths, bool missing, int& builds, ItemFields& f)
        : parent(p), index(tree, p, builds), fields(&f), paths(parentPaths), parentMissing(missing)
    {
    }
    FolderNode* parent;
    ChildIndex index;
    ItemFields* fields; // shared by the levels of one load
    const LevelPaths& paths;
    bool parentMissing;
};

const QString& FoldersSection::FullPathOf(const LevelPaths& paths) const
{
    if (!paths.full)
        paths.full = paths.above ? m_tree.ChildFullPath(FullPathOf(*paths.above), paths.item)
                                 : m_tree.BuildItemFullPath(paths.item);
    return *paths.full;
}

QString FoldersSection::ItemPath(Level& level, const QString& name) const
{
    const QString& parentPath = FullPathOf(level.paths);
    QString path;
    path.reserve(parentPath.size() + 1 + name.size());
    path += parentPath;
    if (!path.isEmpty())
        path += u'\\';
    path += name;
    return path;
}

void FoldersSection::LoadLevel(const XmlTree& elements, FolderNode* parent, const LevelPaths& paths, bool parentMissing,
                               ItemFields& fields)
{
    Level level(m_tree, parent, paths, parentMissing, m_indexBuilds, fields);
    uint32_t counter = 0;
    // The read left the configuration tree a while ago: each element, with
    // its attributes after it, is asked for a few ahead.
    constexpr ptrdiff_t kAhead = 4;
    for (XmlTreeItem* const* at = elements.begin(); at != elements.end(); ++at) {
        if (elements.end() - at > kAhead) {
            __builtin_prefetch(at[kAhead]);
            __builtin_prefetch(reinterpret_cast<const char*>(at[kAhead]) + 64);
        }
        const XmlTreeItem* element = *at;
        const ItemFields::Kind kind = fields.KindOf(*element);
        if (kind == ItemFields::Kind::Password) {
            ReadPassword(*element, parent, counter);
        } else if (kind == ItemFields::Kind::Item) {
            bool missing = false;
            FolderNode* item = ReadItem(*element, level, missing);
            m_tree.ComputeStoredItem(item);
            const XmlTree* children = element->SubTree();
            if (item && missing)
                m_tree.ExpandItemWithoutFill(item);
            if (item && children && children->Count() > 0) {
                // A relocated item may lie anywhere in the tree.
                const bool child = item->Parent() == parent;
                const LevelPaths itemPaths{child ? FolderTree::ChildItemPath(paths.fill, item)
                                                 : m_tree.BuildItemPath(item),
                                           std::nullopt, child ? &paths : nullptr, item};
                if (!missing)
                    m_tree.ExpandItem(item, itemPaths.fill);
                LoadLevel(*children, item, itemPaths, missing, fields);
            }
        }
    }
}

void FoldersSection::ReadPassword(const XmlTreeItem& element, FolderNode* parent, uint32_t& counter)
{
    m_tree.ChangeItemData(parent, [&](FolderItemData& p) {
        uint32_t legacy = 0;
        if (ReadLegacyPassword(element, &legacy)) {
            p.SetLegacyLock(legacy);
            return;
        }
        uint32_t flags = 0;
        QString hash;
        ThrowBadIndexIfFalse(ReadPasswordItem(element, &flags, &hash),
                             "a folder password has no flags or a bad digest");
        // A folder holds at most four passwords; a fifth entry would be dropped
        // without a word, so the section is taken as damaged.
        ThrowBadIndexIfFalse(counter < uint32_t(FOLDER_PW_MAX_ENTRIES), "a folder has more than four passwords");
        FolderPwList& set = p.EnsurePwList();

        FolderPwHash digest{};
        const bool hasHash = !hash.isEmpty();
        if (hasHash) {
            QByteArray bytes;
            ThrowBadIndexIfFalse(HexToBin(hash, bytes) && size_t(bytes.size()) == digest.size(),
                                 "a folder password digest is not hex");
            std::copy(bytes.begin(), bytes.end(), digest.begin());
        } else {
            ThrowBadIndexIfFalse(p.GetLegacyLock() != 0, "a folder password has no digest");
        }

        const uint8_t* key = m_key.data() + KPWD_FOLDER_KEY_OFFSET;
        std::array<uint8_t, CIPHER_BLOCK_SIZE> buffer{};
        std::array<char16_t, FOLDER_PW_MAX_TEXT> text{};
        qsizetype length = 0;
        if (ReadPasswordData(element, buffer.data(), buffer.size()) && hasHash &&
            !IsAllZero(key, KPWD_FOLDER_KEY_SIZE) && DecryptData(digest.data(), key, buffer.data()))
            length = GetText(buffer.data(), text);
        set.SetEntry(counter, flags, digest, QStringView(text.data(), length));
        SecureWipe(buffer.data(), buffer.size());
        SecureWipe(text.data(), sizeof(text));
        ++counter;
    });
}

FolderNode* FoldersSection::ReadItem(const XmlTreeItem& element, Level& level, bool& missing)
{
    FolderNode* parent = level.parent;
    // The texts stay in the configuration tree, which outlives the load.
    ItemFields& fields = *level.fields;
    fields.Read(element);
    const QStringView attr = fields.attr;
    ThrowBadIndexIfFalse(!attr.isEmpty(), "a folder item has no attributes");
    ThrowBadIndexIfFalse(IsValidStoredName(fields.name, parent->Parent() == nullptr),
                         "a folder item's name is not a single path component");
    if (m_hosts.progress) // the name is copied only for a window that shows it
        SetProgressLine(2, fields.name.toString());

    if (FolderNode* item = level.index.Find(fields.name)) {
        m_tree.ChangeItemData(item, [&](FolderItemData& d) {
            ThrowBadIndexIfFalse(d.ParseAttrText(attr), "a folder item's attributes are malformed");
        });
        return item;
    }
    const uint32_t flags = fields.Flags();
    const bool isFile = (flags & FOLDER_CLASS_FILE) != 0;
    FolderNode* item = MissingItem(level, fields.name.toString(), flags, attr, isFile, missing);
    if (item)
        level.index.Added(item);
    return item;
}

bool FoldersSection::PathExists(const QString& path, bool isFile) const
{
    const uint32_t a = m_fs.GetFileAttributes(path);
    if (a == INVALID_FILE_ATTRIBUTES || (a & FILE_ATTRIBUTE_REPARSE_POINT))
        return false;
    return ((a & FILE_ATTRIBUTE_DIRECTORY) == 0) == isFile;
}

bool FoldersSection::PathExistsWhole(const QString& path, bool isFile) const
{
    const std::optional<WinPathParts> parts = WinPathParts::Parse(path);
    if (!parts || parts->IsRoot())
        return parts && !isFile && PathExists(path, false);
    QString prefix = parts->Root();
    for (qsizetype i = 0; i + 1 < parts->names.size(); ++i) {
        prefix += parts->names[i];
        if (!PathExists(prefix, false))
            return false;
        prefix += u'\\';
    }
    return PathExists(prefix + parts->names.back(), isFile);
}

void FoldersSection::ApplyStored(FolderNode* item, uint32_t flags, QStringView attr)
{
    m_tree.ChangeItemData(item, [&](FolderItemData& d) {
        ThrowBadIndexIfFalse(d.ParseAttrText(attr), "a folder item's attributes are malformed");
        d.SetFlags(flags);
    });
}

FolderNode* FoldersSection::MissingItem(Level& level, const QString& name, uint32_t flags, QStringView attr,
                                        bool isFile, bool& missing)
{
    FolderNode* parent = level.parent;
    const QString path = ItemPath(level, name);

    auto insert = [&]() -> FolderNode* {
        FolderNode* item = isFile ? m_tree.InsertFileItem(parent, FolderInsertPos::AtLast(), name)
                                  : m_tree.InsertFolderItem(parent, FolderInsertPos::AtLast(), name);
        if (item)
            ApplyStored(item, flags, attr);
        return item;
    };

    if (!level.parentMissing && PathExists(path, isFile))
        return insert();

    bool skip = m_answers.skipAll;
    bool keep = m_answers.keepAll;
    while (!skip && !keep) {
        if (!m_missingItems) {
            // Nobody to ask: keep what was stored.
            keep = true;
            break;
        }
        m_hosts.Progress().ShowProgressWindow(false);
        const FindFolderAnswer answer = m_missingItems->AskMissingItem(path, isFile);
        m_hosts.Progress().ShowProgressWindow(true);
        m_fs.ForgetListings(); // the disk may have changed while the question was shown
        if (answer.relocated) {
            if (!answer.path.isEmpty() && PathExistsWhole(answer.path, isFile))
                return Relocate(answer.path, flags, attr, isFile);
            continue; // no such place: ask again
        }
        m_answers.keepAll = answer.keepAll;
        m_answers.skipAll = answer.skipAll;
        m_answers.alwaysKeepAll = answer.alwaysKeepAll;
        m_answers.alwaysSkipAll = answer.alwaysSkipAll;
        skip = m_answers.skipAll || answer.skipIt;
        keep = m_answers.keepAll || answer.keepIt;
        // An answer that chose nothing would ask forever; keep the item.
        if (!skip && !keep)
            keep = true;
    }
    if (skip) {
        MarkModifiedOnLoad();
        return nullptr;
    }
    missing = true;
    return insert();
}

FolderNode* FoldersSection::Relocate(const QString& path, uint32_t flags, QStringView attr, bool isFile)
{
    MarkModifiedOnLoad();
    if (!isFile) {
        FolderNode* item = m_tree.FindItemByPath(path, true);
        if (item)
            ApplyStored(item, flags, attr);
        return item;
    }
    QString folderPath = StripFileName(path);
    if (!folderPath.isEmpty() && IsSep(folderPath.back()))
        folderPath.chop(1);
    const QString fileName = LastComponent(path);
    FolderNode* folder = m_tree.FindItemByPath(folderPath, true);
    if (!folder || fileName.isEmpty())
        return nullptr;
    const std::optional<FolderInsertPos> pos = m_tree.FindFileInsertPos(folder, fileName);
    if (!pos)
        return nullptr; // the folder lists that file already
    FolderNode* item = m_tree.InsertFileItem(folder, *pos, fileName);
    if (!item)
        return nullptr;
    m_tree.SetItemHasChildren(folder, 1);
    ApplyStored(item, flags, attr);
    return item;
}

// ---------------------------------------------------------------- branch refresh

void FoldersSection::ResetBranchChildren(FolderNode* item)
{
    if (!item)
        return;
    while (item->ChildCount() > 0)
        if (!m_tree.DeleteItem(item->Child(item->ChildCount() - 1)))
            return;
    m_tree.SetItemHasChildren(item, 1);
    m_tree.ExpandItem(item);
}

void FoldersSection::OnRefreshBranch(FolderNode* item)
{
    if (!item || !item->Parent())
        return;
    DocWaitCursor wait(m_hosts.Views());
    StartAnswers();
    {
        DocBuildSuspension suspended(m_hosts.App());
        ProgressScope progress(m_hosts.Progress(), true);
        SetProgressLine(1, kConnectingText);
        m_hosts.Progress().ShowProgressWindow(true);
        m_tree.BeginRefresh(item);

        QVTree scratch;
        SaveFolderNodes(scratch, item);
        FolderNode* parent = item->Parent();
        ResetBranchChildren(item);
        LoadFolderNodes(scratch, parent);

        const FolderItemData& p = parent->Data();
        const uint8_t visibility = p.GetEffectiveVisibility() == 2 ? 3 : p.GetEffectiveVisibility();
        m_tree.ComputeEffectiveAttributes(item, m_tree.ComputedUser(), p.GetEffectiveAccess(), visibility);
        // The lists refill themselves at the end.
        m_tree.EndRefresh(item);
    }
    if (m_setModified)
        m_setModified(true);
    StoreAlwaysAnswers();
}
