/*
 * Keeps a tree of named items with bodies, attributes and optional subtrees, all drawing their
 * memory from one XmlTreeStore. An item or tree made on its own creates the store and is its
 * owner; items and subtrees made inside a tree borrow that store, and only the owner deletes it.
 * Attribute values are kept as text, which the numeric getters parse on each call. The hex
 * functions at the end stand apart and turn bytes into text and back.
 */
#include "platform/XmlTree.h"
#include "platform/XmlTreeStore.h"

#include "platform/XmlChars.h"

#include <cstdint>

namespace {
using xmlchars::HexValue;
using xmltree::TextView;
} // namespace

// ---------------------------------------------------------------- items

XmlTreeItem::XmlTreeItem(QString name, QString body) : m_store(new XmlTreeStore(this))
{
    // Hold needs the store, which the initialiser list has just created with this item as owner.
    m_name = m_store->Hold(name);
    m_body = m_store->Hold(body);
}

// An item made this way borrows the store, so it must not be used after the owner has gone.
XmlTreeItem::XmlTreeItem(XmlTreeStore& store, const QString& name, const QString& body)
    : m_store(&store), m_name(store.Hold(name)), m_body(store.Hold(body))
{
}

// Only an item of its own is ever destroyed: those of a tree go with its
// store.
XmlTreeItem::~XmlTreeItem()
{
    // Ownership is recognised by address, so an owning item has to stay where it was constructed.
    if (m_store->Owner() == this)
        delete m_store;
}

void XmlTreeItem::SetBody(const QString& body)
{
    m_body = m_store->Hold(body);
}

// Compares the address first, so a caller passing the very string object that is held skips the
// text comparison. Otherwise names must match exactly, case included. The search is linear.
const XmlTreeItem::Attr* XmlTreeItem::FindAttr(const QString& name) const
{
    for (uint32_t k = 0; k < m_attrCount; ++k) {
        if (m_attrs[k].name == &name || *m_attrs[k].name == name)
            return &m_attrs[k];
    }
    return nullptr;
}

// A value set again takes new room in the store; the old one stays there
// until the tree goes.
void XmlTreeItem::SetAttrText(const QString& name, const char16_t* value)
{
    if (const Attr* attr = FindAttr(name)) {
        // The cast only lifts the const that FindAttr adds; this item is not const here. Replacing
        // just the value keeps the attribute's position.
        const_cast<Attr*>(attr)->value = value;
        return;
    }
    // Room grows 4, 8, 16 and so on. The earlier array is not freed here, since its memory belongs
    // to the store.
    if (m_attrCount == m_attrCapacity) {
        const uint32_t capacity = m_attrCapacity ? m_attrCapacity * 2 : 4;
        Attr* attrs = m_store->AllocateArray<Attr>(capacity);
        std::copy(m_attrs, m_attrs + m_attrCount, attrs);
        m_attrs = attrs;
        m_attrCapacity = capacity;
    }
    // The value pointer is kept without a copy, so callers must pass text that already lives in
    // the store, as Text and CommitText return it.
    m_attrs[m_attrCount++] = {m_store->Hold(name), value};
}

void XmlTreeItem::SetAttr(const QString& name, const QString& value)
{
    SetAttrText(name, m_store->Text(value));
}

void XmlTreeItem::SetAttrInt(const QString& name, int32_t value)
{
    // The longest value, "-2147483648", takes 11 characters and a terminator, so 16 suffice.
    char digits[16];
    const int n = std::snprintf(digits, sizeof digits, "%d", value);
    // The text is written straight into room from the store, sparing a temporary QString. It has
    // to be filled before CommitText, whose result is what gets stored.
    char16_t* text = m_store->BeginText(static_cast<size_t>(n));
    std::copy(digits, digits + n, text);
    SetAttrText(name, m_store->CommitText(text, static_cast<size_t>(n)));
}

void XmlTreeItem::SetAttrUInt(const QString& name, uint32_t value)
{
    char digits[16];
    const int n = std::snprintf(digits, sizeof digits, "%u", value);
    char16_t* text = m_store->BeginText(static_cast<size_t>(n));
    std::copy(digits, digits + n, text);
    SetAttrText(name, m_store->CommitText(text, static_cast<size_t>(n)));
}

QString XmlTreeItem::GetAttr(const QString& name) const
{
    // The result is a copy that outlives the tree; a missing attribute gives a null string.
    const Attr* attr = FindAttr(name);
    return attr ? TextView(attr->value).toString() : QString();
}

// Unlike GetAttr this copies nothing: the view points into the store and must not be kept longer
// than the tree's contents.
QStringView XmlTreeItem::GetAttrView(const QString& name) const
{
    const Attr* attr = FindAttr(name);
    return attr ? TextView(attr->value) : QStringView();
}

std::vector<std::pair<QString, QString>> XmlTreeItem::Attrs() const
{
    std::vector<std::pair<QString, QString>> attrs;
    attrs.reserve(m_attrCount);
    for (uint32_t k = 0; k < m_attrCount; ++k)
        attrs.emplace_back(*m_attrs[k].name, TextView(m_attrs[k].value).toString());
    return attrs;
}

namespace {
// Plain decimal digits, optionally after one '-'; nothing else, no blanks.
bool ParseDecimal(QStringView text, bool allowMinus, int64_t limitPos, int64_t limitNeg, int64_t& out)
{
    qsizetype i = 0;
    bool neg = false;
    if (allowMinus && !text.isEmpty() && text[0] == u'-') {
        neg = true;
        i = 1;
    }
    // Catches both an empty text and a lone "-", which have no digit.
    if (i == text.size())
        return false;
    const int64_t limit = neg ? limitNeg : limitPos;
    int64_t v = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + (c - u'0');
        // Checking after each digit stops the loop before v can overflow: with a limit of
        // 4294967295, "4294967296" is refused at its last digit, and v never passes ten times the
        // limit plus 9. On failure out stays unchanged.
        if (v > limit)
            return false;
    }
    out = neg ? -v : v;
    return true;
}
} // namespace

int32_t XmlTreeItem::GetAttrInt(const QString& name) const
{
    const Attr* attr = FindAttr(name);
    int64_t v = 0;
    // The negative limit is 2147483648, one more than INT32_MAX, so that INT32_MIN can be read
    // back. It is widened before the negation because the result does not fit in 32 bits. Missing,
    // malformed and out-of-range values all give 0.
    if (!attr || !ParseDecimal(TextView(attr->value), true, INT32_MAX, -static_cast<int64_t>(INT32_MIN), v))
        return 0;
    return static_cast<int32_t>(v);
}

uint32_t XmlTreeItem::GetAttrUInt(const QString& name) const
{
    const Attr* attr = FindAttr(name);
    return attr ? ParseUInt(TextView(attr->value)) : 0;
}

uint32_t XmlTreeItem::ParseUInt(QStringView text)
{
    int64_t v = 0;
    // No minus is allowed, so "-1" gives 0 and does not wrap to a large number.
    if (!ParseDecimal(text, false, UINT32_MAX, 0, v))
        return 0;
    return static_cast<uint32_t>(v);
}

QStringView XmlTreeItem::AttrValueAt(int k) const
{
    // The index is not checked; k must lie between 0 and the attribute count less one.
    return TextView(m_attrs[k].value);
}

bool XmlTreeItem::HasAttr(const QString& name) const
{
    return FindAttr(name) != nullptr;
}

XmlTree& XmlTreeItem::EnsureSubTree()
{
    // The subtree is built on the first call, inside the store's memory, and later calls return
    // the same one. It must never be deleted by itself.
    if (!m_sub)
        m_sub = new (m_store->Allocate(sizeof(XmlTree), alignof(XmlTree))) XmlTree(*m_store);
    return *m_sub;
}

// ---------------------------------------------------------------- tree

XmlTree::XmlTree() : m_store(new XmlTreeStore(this)) {}

XmlTree::XmlTree(XmlTreeStore& store) : m_store(&store) {}

// Only a root is ever destroyed: subtrees go with its store.
XmlTree::~XmlTree()
{
    if (m_store->Owner() == this)
        delete m_store;
}

void* XmlTree::AllocateItem(size_t size, size_t align)
{
    return m_store->Allocate(size, align);
}

void XmlTree::Reserve(uint32_t capacity)
{
    // Capacity never shrinks. Only the array of pointers moves, so pointers to the items
    // themselves stay valid.
    if (capacity <= m_capacity)
        return;
    XmlTreeItem** items = m_store->AllocateArray<XmlTreeItem*>(capacity);
    std::copy(m_items, m_items + m_count, items);
    m_items = items;
    m_capacity = capacity;
}

void XmlTree::Clear()
{
    // A root drops its array along with the store's memory, where that array lies, so item
    // pointers from before must not be used again. A subtree shares the store with the rest of the
    // tree and therefore only resets its count, keeping the array for reuse.
    if (m_store->Owner() == this) {
        m_items = nullptr;
        m_capacity = 0;
        m_store->Release();
    }
    m_count = 0;
}

XmlTreeItem* XmlTree::CreateItem(const QString& name, const QString& body)
{
    return NewItem<XmlTreeItem>(name, body);
}

XmlTreeItem* XmlTree::AddItem(const QString& name, const QString& body)
{
    // Growing comes first so that the slot exists when the new item is stored; capacity runs 4, 8,
    // 16 and so on.
    if (m_count == m_capacity)
        Reserve(m_capacity ? m_capacity * 2 : 4);
    XmlTreeItem* item = CreateItem(name, body);
    m_items[m_count++] = item;
    return item;
}

// Returns the first item whose name matches exactly. AddItem does not refuse duplicates, so later
// ones of the same name are not found here, and subtrees are not searched.
XmlTreeItem* XmlTree::FindItem(const QString& name) const
{
    for (XmlTreeItem* item : *this) {
        if (item->Name() == name)
            return item;
    }
    return nullptr;
}

// ---------------------------------------------------------------- hex

QString BinToHex(const uint8_t* data, size_t length)
{
    static const char16_t kHex[] = u"0123456789ABCDEF";
    // The string can start uninitialised because the loop writes both units for each byte: 0x3F
    // becomes "3" and "F".
    QString out(static_cast<qsizetype>(length * 2), Qt::Uninitialized);
    QChar* o = out.data();
    for (size_t i = 0; i < length; ++i) {
        o[2 * i] = QChar(kHex[data[i] >> 4]);
        o[2 * i + 1] = QChar(kHex[data[i] & 0xF]);
    }
    return out;
}

QString BinToHex(const QByteArray& data)
{
    return BinToHex(reinterpret_cast<const uint8_t*>(data.constData()), static_cast<size_t>(data.size()));
}

bool HexToBin(const QString& hex, QByteArray& out)
{
    if (hex.size() % 2 != 0)
        return false;
    // Decoding goes into a local array so that out is untouched when a bad digit turns up. An
    // empty hex string succeeds with empty bytes.
    QByteArray bytes(hex.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const int hi = HexValue(hex[2 * i].unicode());
        const int lo = HexValue(hex[2 * i + 1].unicode());
        if (hi < 0 || lo < 0)
            return false;
        // The first digit is the high half: "1F" gives 1 * 16 + 15 = 31. HexValue takes lower case
        // too.
        bytes[i] = static_cast<char>(hi * 16 + lo);
    }
    out = bytes;
    return true;
}
