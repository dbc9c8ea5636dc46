#pragma once
// The configuration tree: named elements in insertion order, each with an
// optional body text, attributes (text, signed or unsigned) and an optional
// subtree of child elements. Its text form is XML 1.0 in UTF-8.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class XmlTree;

class XmlTreeItem {
public:
    XmlTreeItem(QString name, QString body = {});
    virtual ~XmlTreeItem();

    const QString& Name() const { return m_name; }
    const QString& Body() const { return m_body; }
    void SetBody(const QString& body) { m_body = body; }

    // Attributes keep the order in which they were first set; setting one
    // again replaces its value in place. Absent ones read as "" or 0.
    void SetAttr(const QString& name, const QString& value);
    void SetAttrInt(const QString& name, int32_t value);
    void SetAttrUInt(const QString& name, uint32_t value);
    QString GetAttr(const QString& name) const;
    int32_t GetAttrInt(const QString& name) const;
    uint32_t GetAttrUInt(const QString& name) const;
    bool HasAttr(const QString& name) const;
    const std::vector<std::pair<QString, QString>>& Attrs() const { return m_attrs; }

    // Child elements; the subtree is created on first use.
    XmlTree* SubTree() const { return m_sub.get(); }
    XmlTree& EnsureSubTree();

private:
    friend struct XmlTreeIo;

    QString m_name;
    QString m_body;
    std::vector<std::pair<QString, QString>> m_attrs;
    std::unique_ptr<XmlTree> m_sub;
};

class XmlTree {
public:
    XmlTree();
    virtual ~XmlTree();
    XmlTree(const XmlTree&) = delete;
    XmlTree& operator=(const XmlTree&) = delete;

    // Makes a new item; a derived tree returns its own item class.
    virtual std::unique_ptr<XmlTreeItem> CreateItem(const QString& name, const QString& body);

    // Appends a new element and returns it (owned by the tree).
    XmlTreeItem* AddItem(const QString& name, const QString& body = {});
    // First element of that name at this level (case-sensitive), or null.
    XmlTreeItem* FindItem(const QString& name) const;
    int Count() const { return static_cast<int>(m_items.size()); }
    XmlTreeItem* At(int i) const { return m_items[static_cast<size_t>(i)].get(); }
    void Clear() { m_items.clear(); }

    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    friend struct XmlTreeIo;

    std::vector<std::unique_ptr<XmlTreeItem>> m_items;
};

// Deepest nesting that ReadTree accepts.
constexpr int XMLTREE_MAX_DEPTH = 256;
// Largest text that ReadTree accepts, and most elements plus attributes in it.
constexpr qint64 XMLTREE_MAX_SIZE = 256 * 1024 * 1024;
constexpr qint64 XMLTREE_MAX_NODES = 10'000'000;

// Text form. Reading fills an empty tree; on failure the tree is left empty
// and error (when given) says why.
QByteArray WriteTreeToBuffer(const XmlTree& tree);
bool ReadTreeFromBuffer(XmlTree& tree, const QByteArray& data, QString* error = nullptr);
// The same on a host file; writing replaces the file atomically. format is
// kept for callers that pass 2 (the only form there is).
bool WriteTreeToFile(const XmlTree& tree, const QString& hostPath, int format = 2);
bool ReadTreeFromFile(XmlTree& tree, const QString& hostPath, QString* error = nullptr);

// Bytes as upper-case hex digits; HexToBin accepts either case and fails on
// an odd length or a non-hex digit.
QString BinToHex(const uint8_t* data, size_t length);
QString BinToHex(const QByteArray& data);
bool HexToBin(const QString& hex, QByteArray& out);
