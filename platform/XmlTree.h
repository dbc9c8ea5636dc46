#pragma once
// The configuration tree: named elements in insertion order, each with an
// optional body text, attributes (text, signed or unsigned) and an optional
// subtree of child elements. Its text form is XML 1.0 in UTF-8.
#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <utility>
#include <vector>

class XmlTree;
// The memory of one tree: every item, subtree, attribute array and text of a
// tree and all its subtrees lives in its root's store and goes with it at
// once (defined in XmlTree.cpp).
struct XmlTreeStore;

class XmlTreeItem {
public:
    // An item of its own, outside any tree.
    XmlTreeItem(QString name, QString body = {});
    // An item in a tree's store; trees make them (see XmlTree::NewItem).
    XmlTreeItem(XmlTreeStore& store, const QString& name, const QString& body);
    virtual ~XmlTreeItem();
    XmlTreeItem(const XmlTreeItem&) = delete;
    XmlTreeItem& operator=(const XmlTreeItem&) = delete;

    const QString& Name() const { return *m_name; }
    const QString& Body() const { return *m_body; }
    void SetBody(const QString& body);

    // Attributes keep the order in which they were first set; setting one
    // again replaces its value in place. Absent ones read as "" or 0.
    void SetAttr(const QString& name, const QString& value);
    void SetAttrInt(const QString& name, int32_t value);
    void SetAttrUInt(const QString& name, uint32_t value);
    QString GetAttr(const QString& name) const;
    // The same text without a copy ("" when absent). It points into the tree's
    // store, so it must not outlive the tree (or the item of its own); setting
    // the attribute again leaves it showing the old text.
    QStringView GetAttrView(const QString& name) const;
    int32_t GetAttrInt(const QString& name) const;
    uint32_t GetAttrUInt(const QString& name) const;
    bool HasAttr(const QString& name) const;
    // A copy of all of them, in order.
    std::vector<std::pair<QString, QString>> Attrs() const;
    // The same by position, without a copy; the views live as GetAttrView's.
    // A tree read from text holds each name once, so the names of two items
    // may be told apart by address.
    int AttrCount() const { return static_cast<int>(m_attrCount); }
    const QString& AttrNameAt(int k) const { return *m_attrs[k].name; }
    QStringView AttrValueAt(int k) const;
    // A value as GetAttrUInt reads it: plain decimal digits within 32 bits,
    // 0 for anything else.
    static uint32_t ParseUInt(QStringView text);

    // Child elements; the subtree is created on first use.
    XmlTree* SubTree() const { return m_sub; }
    XmlTree& EnsureSubTree();

private:
    friend struct XmlTreeIo;

    // An item read from a text, its name held by the store already, without
    // a body (defined in XmlTreeStore.h).
    inline XmlTreeItem(XmlTreeStore& store, const QString* name);

    // The value is a text of the store: UTF-16 units after their count.
    struct Attr {
        const QString* name;
        const char16_t* value;
    };
    const Attr* FindAttr(const QString& name) const;
    void SetAttrText(const QString& name, const char16_t* value);

    XmlTreeStore* m_store;
    const QString* m_name;
    const QString* m_body;
    Attr* m_attrs = nullptr;
    uint32_t m_attrCount = 0;
    uint32_t m_attrCapacity = 0;
    XmlTree* m_sub = nullptr;
};

class XmlTree {
public:
    XmlTree();
    virtual ~XmlTree();
    XmlTree(const XmlTree&) = delete;
    XmlTree& operator=(const XmlTree&) = delete;

    // Makes a new item in this tree's store; a derived tree returns its own
    // item class through NewItem.
    virtual XmlTreeItem* CreateItem(const QString& name, const QString& body);

    // Appends a new element and returns it (owned by the tree).
    XmlTreeItem* AddItem(const QString& name, const QString& body = {});
    // First element of that name at this level (case-sensitive), or null.
    XmlTreeItem* FindItem(const QString& name) const;
    int Count() const { return static_cast<int>(m_count); }
    XmlTreeItem* At(int i) const { return m_items[static_cast<size_t>(i)]; }
    // Empties this level. On a root the whole store is freed; a subtree's
    // items stay in the store until the root goes.
    void Clear();

    XmlTreeItem* const* begin() const { return m_items; }
    XmlTreeItem* const* end() const { return m_items + m_count; }

protected:
    // An item of class Item in this tree's store. Its destructor is never
    // run (the store is freed as a whole), so Item may add no members.
    template <class Item> Item* NewItem(const QString& name, const QString& body)
    {
        static_assert(sizeof(Item) == sizeof(XmlTreeItem), "items in a store hold nothing of their own");
        return new (AllocateItem(sizeof(Item), alignof(Item))) Item(*m_store, name, body);
    }

private:
    friend struct XmlTreeIo;
    friend class XmlTreeItem;

    explicit XmlTree(XmlTreeStore& store);
    void* AllocateItem(size_t size, size_t align);
    void Reserve(uint32_t capacity);

    XmlTreeStore* m_store;
    XmlTreeItem** m_items = nullptr;
    uint32_t m_count = 0;
    uint32_t m_capacity = 0;
};

// Deepest nesting that ReadTree accepts.
constexpr int XMLTREE_MAX_DEPTH = 256;
// Largest text that ReadTree accepts, and most elements plus attributes in it.
constexpr qint64 XMLTREE_MAX_SIZE = 256 * 1024 * 1024;
constexpr qint64 XMLTREE_MAX_NODES = 10'000'000;
// The memory a tree read from a text may take, in bytes of the text, and
// whatever the text's size: a text whose elements and attributes would take
// more (many tiny ones) is refused as having too many of them, when the
// reading reaches the bound.
constexpr qint64 XMLTREE_MEMORY_PER_BYTE = 4;
constexpr qint64 XMLTREE_MEMORY_FLOOR = 16 * 1024 * 1024;

// Text form. Reading fills an empty tree; on failure the tree is left empty
// and error (when given) says why.
QByteArray WriteTreeToBuffer(const XmlTree& tree);

// The text form written element by element, for data held elsewhere than in
// a tree: Start, the element's attributes, its children, End. Names are
// taken by the address of their characters for the whole write: pass names
// that live (unchanged) until the text is written, such as constants.
class XmlTextWriter {
public:
    virtual ~XmlTextWriter() = default;
    virtual void Start(const QString& name) = 0;
    virtual void Attr(const QString& name, QStringView value) = 0;
    virtual void End() = 0;
    // A whole element of a tree with everything below it, as a child of the
    // open element.
    virtual void Element(const XmlTreeItem& item) = 0;
};
// The text form of tree, where the children of streamed (an item of tree
// without children) are those that writeChildren writes; streamedSize is
// about the size of their text, when known (the output is made once).
QByteArray WriteTreeToBuffer(const XmlTree& tree, const XmlTreeItem* streamed,
                             const std::function<void(XmlTextWriter&)>& writeChildren, size_t streamedSize = 0);
bool ReadTreeFromBuffer(XmlTree& tree, const QByteArray& data, QString* error = nullptr);
// The same, taking the text: its memory is handed back as it is read, so
// that the text and the tree are not held whole at once. data is left empty.
bool ReadTreeFromBuffer(XmlTree& tree, QByteArray&& data, QString* error = nullptr);
// The same on a host file; writing replaces the file atomically. format is
// kept for callers that pass 2 (the only form there is).
bool WriteTreeToFile(const XmlTree& tree, const QString& hostPath, int format = 2);
bool ReadTreeFromFile(XmlTree& tree, const QString& hostPath, QString* error = nullptr);

// Bytes as upper-case hex digits; HexToBin accepts either case and fails on
// an odd length or a non-hex digit.
QString BinToHex(const uint8_t* data, size_t length);
QString BinToHex(const QByteArray& data);
bool HexToBin(const QString& hex, QByteArray& out);
