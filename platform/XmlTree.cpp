#include "platform/XmlTree.h"

#include <QFile>
#include <QSaveFile>
#include <QSet>

#include <pugixml.hpp>

#include <cstring>

// Text form
// ---------
// XML 1.0 in UTF-8 with a declaration, one element per line, two blanks of
// indentation per level. Every text comes back exactly as it was given:
//
// - Bodies and attribute values: & < > are written as entities, and so is "
//   in attribute values. CR is always written as &#13;, TAB and LF as &#9; and
//   &#10; inside attribute values, so that no XML reader normalises them. A
//   body made only of blanks (space, TAB, LF, CR) is written entirely as
//   character references, so that it cannot be taken for layout.
// - Code units that XML 1.0 cannot carry (C0 controls other than TAB, LF and
//   CR, U+FFFE, U+FFFF and unpaired surrogates) are written as U+241B followed
//   by the unit's four upper-case hex digits; U+241B itself is written the
//   same way ("\u241B241B"), so the escape is unambiguous. A U+241B that is not
//   followed by four hex digits is read as itself.
// - Element and attribute names: a character that may not stand at its place
//   in an XML name (and ':') is written as _xHHHH_ (one per UTF-16 unit); an
//   underscore followed by 'x' is written as _x005F_. The empty name is _x_.
// - An element's body comes before its children, with no layout between the
//   body and the first child; blanks between child elements are layout.
//
// Reading is strict: the input must be well-formed UTF-8 without characters
// that XML forbids, without DOCTYPE or other declarations, with only the five
// predefined entities and references to allowed characters, and with no text
// outside the elements. Size, node count and depth are bounded before the
// parser builds anything.

namespace {

constexpr char16_t kEsc = u'\u241B';
constexpr unsigned kParseFlags =
    pugi::parse_cdata | pugi::parse_escapes | pugi::parse_ws_pcdata_single | pugi::parse_declaration;

bool IsXmlSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

int HexValue(uint32_t c)
{
    if (c >= '0' && c <= '9')
        return static_cast<int>(c - '0');
    if (c >= 'A' && c <= 'F')
        return static_cast<int>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f')
        return static_cast<int>(c - 'a' + 10);
    return -1;
}

// Four hex digits at s, or -1.
int Hex4(const QChar* s)
{
    int v = 0;
    for (int k = 0; k < 4; ++k) {
        const int d = HexValue(s[k].unicode());
        if (d < 0)
            return -1;
        v = v * 16 + d;
    }
    return v;
}

bool IsXmlChar(uint32_t cp)
{
    return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) || (cp >= 0xE000 && cp <= 0xFFFD) ||
           (cp >= 0x10000 && cp <= 0x10FFFF);
}

// XML 1.0 (fifth edition) name characters, without ':' so that the names stay
// free of namespace meaning.
bool IsNameStart(uint32_t cp)
{
    return (cp >= 'A' && cp <= 'Z') || cp == '_' || (cp >= 'a' && cp <= 'z') || (cp >= 0xC0 && cp <= 0xD6) ||
           (cp >= 0xD8 && cp <= 0xF6) || (cp >= 0xF8 && cp <= 0x2FF) || (cp >= 0x370 && cp <= 0x37D) ||
           (cp >= 0x37F && cp <= 0x1FFF) || (cp >= 0x200C && cp <= 0x200D) || (cp >= 0x2070 && cp <= 0x218F) ||
           (cp >= 0x2C00 && cp <= 0x2FEF) || (cp >= 0x3001 && cp <= 0xD7FF) || (cp >= 0xF900 && cp <= 0xFDCF) ||
           (cp >= 0xFDF0 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0xEFFFF);
}

bool IsNameChar(uint32_t cp)
{
    return IsNameStart(cp) || cp == '-' || cp == '.' || (cp >= '0' && cp <= '9') || cp == 0xB7 ||
           (cp >= 0x300 && cp <= 0x36F) || (cp >= 0x203F && cp <= 0x2040);
}

// ---------------------------------------------------------------- writing

class Writer {
public:
    explicit Writer(QByteArray& out) : m_out(out) {}

    void Element(const XmlTreeItem& item, int depth);

private:
    void Indent(int depth) { m_out.append(depth * 2, ' '); }
    void Utf8(uint32_t cp);
    void Escape(char16_t unit);
    void Name(const QString& name);
    void Text(const QString& text, bool attr);
    void Body(const QString& body);

    QByteArray& m_out;
};

void Writer::Utf8(uint32_t cp)
{
    if (cp < 0x80) {
        m_out.append(static_cast<char>(cp));
    } else if (cp < 0x800) {
        const char b[2] = {static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F))};
        m_out.append(b, 2);
    } else if (cp < 0x10000) {
        const char b[3] = {static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
                           static_cast<char>(0x80 | (cp & 0x3F))};
        m_out.append(b, 3);
    } else {
        const char b[4] = {static_cast<char>(0xF0 | (cp >> 18)), static_cast<char>(0x80 | ((cp >> 12) & 0x3F)),
                           static_cast<char>(0x80 | ((cp >> 6) & 0x3F)), static_cast<char>(0x80 | (cp & 0x3F))};
        m_out.append(b, 4);
    }
}

void Writer::Escape(char16_t unit)
{
    static const char kHex[] = "0123456789ABCDEF";
    const char b[7] = {
        '\xE2',          '\x90', '\x9B', kHex[(unit >> 12) & 0xF], kHex[(unit >> 8) & 0xF], kHex[(unit >> 4) & 0xF],
        kHex[unit & 0xF]};
    m_out.append(b, 7);
}

void Writer::Name(const QString& name)
{
    if (name.isEmpty()) {
        m_out.append("_x_");
        return;
    }
    static const char kHex[] = "0123456789ABCDEF";
    auto escapeUnit = [this](char16_t u) {
        const char b[7] = {'_',           'x', kHex[(u >> 12) & 0xF], kHex[(u >> 8) & 0xF], kHex[(u >> 4) & 0xF],
                           kHex[u & 0xF], '_'};
        m_out.append(b, 7);
    };
    const qsizetype n = name.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = name[i].unicode();
        uint32_t cp = c;
        bool pair = false;
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(name[i + 1].unicode())) {
            cp = QChar::surrogateToUcs4(c, name[i + 1].unicode());
            pair = true;
        } else if (QChar::isSurrogate(c)) {
            escapeUnit(c);
            continue;
        }
        const bool ok = (i == 0 ? IsNameStart(cp) : IsNameChar(cp)) && !(c == u'_' && i + 1 < n && name[i + 1] == u'x');
        if (ok) {
            Utf8(cp);
        } else {
            escapeUnit(c);
            if (pair)
                escapeUnit(name[i + 1].unicode());
        }
        if (pair)
            ++i;
    }
}

void Writer::Text(const QString& text, bool attr)
{
    const qsizetype n = text.size();
    const QChar* s = text.constData();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i].unicode();
        if (c < 0x80) {
            switch (c) {
            case u'&':
                m_out.append("&amp;");
                break;
            case u'<':
                m_out.append("&lt;");
                break;
            case u'>':
                m_out.append("&gt;");
                break;
            case u'"':
                if (attr)
                    m_out.append("&quot;");
                else
                    m_out.append('"');
                break;
            case u'\r':
                m_out.append("&#13;");
                break;
            case u'\t':
            case u'\n':
                if (attr)
                    m_out.append(c == u'\t' ? "&#9;" : "&#10;");
                else
                    m_out.append(static_cast<char>(c));
                break;
            default:
                if (c < 0x20)
                    Escape(c);
                else
                    m_out.append(static_cast<char>(c));
            }
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s[i + 1].unicode())) {
            Utf8(QChar::surrogateToUcs4(c, s[i + 1].unicode()));
            ++i;
        } else if (QChar::isSurrogate(c) || c == 0xFFFE || c == 0xFFFF || c == kEsc) {
            Escape(c);
        } else {
            Utf8(c);
        }
    }
}

void Writer::Body(const QString& body)
{
    if (body.isEmpty())
        return;
    for (QChar c : body) {
        if (!IsXmlSpace(c.unicode())) {
            Text(body, false);
            return;
        }
    }
    for (QChar c : body) {
        switch (c.unicode()) {
        case u' ':
            m_out.append("&#32;");
            break;
        case u'\t':
            m_out.append("&#9;");
            break;
        case u'\n':
            m_out.append("&#10;");
            break;
        default:
            m_out.append("&#13;");
        }
    }
}

void Writer::Element(const XmlTreeItem& item, int depth)
{
    m_out.append('<');
    Name(item.Name());
    for (const auto& [name, value] : item.Attrs()) {
        m_out.append(' ');
        Name(name);
        m_out.append("=\"");
        Text(value, true);
        m_out.append('"');
    }
    const XmlTree* sub = item.SubTree();
    const bool children = sub && sub->Count() > 0;
    if (!children && item.Body().isEmpty()) {
        m_out.append("/>\n");
        return;
    }
    m_out.append('>');
    Body(item.Body());
    if (children) {
        // Layout only where it cannot join the body.
        const bool bodyFirst = !item.Body().isEmpty();
        if (!bodyFirst)
            m_out.append('\n');
        bool first = true;
        for (const auto& child : *sub) {
            if (!first || !bodyFirst)
                Indent(depth + 1);
            Element(*child, depth + 1);
            first = false;
        }
        Indent(depth);
    }
    m_out.append("</");
    Name(item.Name());
    m_out.append(">\n");
}

// ---------------------------------------------------------------- checking

// Length of the well-formed UTF-8 sequence of an XML character at p, or 0.
size_t Utf8CharLength(const unsigned char* p, size_t n)
{
    const unsigned c = p[0];
    auto cont = [&](size_t k, unsigned lo = 0x80, unsigned hi = 0xBF) { return k < n && p[k] >= lo && p[k] <= hi; };
    if (c >= 0xC2 && c <= 0xDF)
        return cont(1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        const unsigned lo = c == 0xE0 ? 0xA0 : 0x80;
        const unsigned hi = c == 0xED ? 0x9F : 0xBF; // no surrogates
        if (!cont(1, lo, hi) || !cont(2))
            return 0;
        if (c == 0xEF && p[1] == 0xBF && (p[2] == 0xBE || p[2] == 0xBF))
            return 0; // U+FFFE, U+FFFF
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        const unsigned lo = c == 0xF0 ? 0x90 : 0x80;
        const unsigned hi = c == 0xF4 ? 0x8F : 0xBF;
        return cont(1, lo, hi) && cont(2) && cont(3) ? 4 : 0;
    }
    return 0;
}

// Length of a valid entity or character reference at p ('&'), or 0.
size_t ReferenceLength(const char* p, size_t n)
{
    static const char* const kNamed[] = {"&lt;", "&gt;", "&amp;", "&apos;", "&quot;"};
    for (const char* e : kNamed) {
        const size_t len = std::strlen(e);
        if (n >= len && std::memcmp(p, e, len) == 0)
            return len;
    }
    if (n < 4 || p[1] != '#')
        return 0;
    const bool hex = p[2] == 'x';
    size_t i = hex ? 3 : 2;
    const size_t start = i;
    uint32_t value = 0;
    for (; i < n && p[i] != ';'; ++i) {
        const int d = HexValue(static_cast<unsigned char>(p[i]));
        if (d < 0 || (!hex && d > 9))
            return 0;
        value = value * (hex ? 16 : 10) + static_cast<uint32_t>(d);
        if (value > 0x10FFFF)
            return 0;
    }
    if (i == n || i == start || !IsXmlChar(value))
        return 0;
    return i + 1;
}

bool StartsWith(const char* p, size_t n, const char* s)
{
    const size_t len = std::strlen(s);
    return n >= len && std::memcmp(p, s, len) == 0;
}

struct ScanError {
    size_t offset = 0;
    const char* what = nullptr;
};

// Bytes that need no attention in any state: printable ASCII other than the
// markup characters.
struct PlainTable {
    bool plain[256] = {};
    constexpr PlainTable()
    {
        for (int c = 0x20; c < 0x7F; ++c)
            plain[c] = true;
        for (char c : {'<', '>', '&', '"', '\'', '=', '-', ']', '?'})
            plain[static_cast<unsigned char>(c)] = false;
    }
};
constexpr PlainTable kPlain;

// One pass over the raw text before the parser sees it: encoding, forbidden
// characters and declarations, references, text outside the elements, depth
// and the number of elements and attributes.
bool ScanText(const char* data, size_t n, ScanError& err)
{
    enum class St { Text, Tag, EndTag, Comment, CData, PI };
    const auto* u = reinterpret_cast<const unsigned char*>(data);
    St st = St::Text;
    char quote = 0;
    int depth = 0;
    qint64 nodes = 0;
    size_t i = StartsWith(data, n, "\xEF\xBB\xBF") ? 3 : 0;
    auto fail = [&](size_t at, const char* what) {
        err.offset = at;
        err.what = what;
        return false;
    };
    while (i < n) {
        if (depth > 0 || st != St::Text) {
            while (i < n && kPlain.plain[u[i]])
                ++i;
            if (i == n)
                break;
        }
        const unsigned c = u[i];
        if (c >= 0x80) {
            const size_t len = Utf8CharLength(u + i, n - i);
            if (len == 0)
                return fail(i, "invalid UTF-8 or a character that XML does not allow");
            if (st == St::Text && depth == 0)
                return fail(i, "text outside the root element");
            i += len;
            continue;
        }
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
            return fail(i, "a control character that XML does not allow");
        switch (st) {
        case St::Text:
            if (c == '<') {
                if (StartsWith(data + i, n - i, "<!--")) {
                    st = St::Comment;
                    i += 4;
                } else if (StartsWith(data + i, n - i, "<![CDATA[")) {
                    if (depth == 0)
                        return fail(i, "text outside the root element");
                    st = St::CData;
                    i += 9;
                } else if (StartsWith(data + i, n - i, "<!")) {
                    return fail(i, "DOCTYPE and markup declarations are not allowed");
                } else if (StartsWith(data + i, n - i, "<?")) {
                    st = St::PI;
                    i += 2;
                } else if (StartsWith(data + i, n - i, "</")) {
                    st = St::EndTag;
                    i += 2;
                } else {
                    if (depth + 1 > XMLTREE_MAX_DEPTH)
                        return fail(i, "elements nested too deeply");
                    if (++nodes > XMLTREE_MAX_NODES)
                        return fail(i, "too many elements and attributes");
                    st = St::Tag;
                    quote = 0;
                    ++i;
                }
                continue;
            }
            if (depth == 0) {
                if (!IsXmlSpace(static_cast<char16_t>(c)))
                    return fail(i, "text outside the root element");
            } else if (c == '&') {
                const size_t len = ReferenceLength(data + i, n - i);
                if (len == 0)
                    return fail(i, "an unknown entity, a bad character reference or a bare '&'");
                i += len;
                continue;
            }
            ++i;
            break;
        case St::Tag:
            if (quote) {
                if (c == static_cast<unsigned char>(quote)) {
                    quote = 0;
                } else if (c == '&') {
                    const size_t len = ReferenceLength(data + i, n - i);
                    if (len == 0)
                        return fail(i, "an unknown entity, a bad character reference or a bare '&'");
                    i += len;
                    continue;
                }
            } else if (c == '"' || c == '\'') {
                quote = static_cast<char>(c);
            } else if (c == '=') {
                if (++nodes > XMLTREE_MAX_NODES)
                    return fail(i, "too many elements and attributes");
            } else if (c == '>') {
                if (data[i - 1] != '/')
                    ++depth;
                st = St::Text;
            }
            ++i;
            break;
        case St::EndTag:
            if (c == '>') {
                if (depth > 0)
                    --depth;
                st = St::Text;
            }
            ++i;
            break;
        case St::Comment:
            if (StartsWith(data + i, n - i, "-->")) {
                st = St::Text;
                i += 3;
            } else {
                ++i;
            }
            break;
        case St::CData:
            if (StartsWith(data + i, n - i, "]]>")) {
                st = St::Text;
                i += 3;
            } else {
                ++i;
            }
            break;
        case St::PI:
            if (StartsWith(data + i, n - i, "?>")) {
                st = St::Text;
                i += 2;
            } else {
                ++i;
            }
            break;
        }
    }
    return true;
}

QString Located(const char* data, size_t size, size_t offset, const QString& what)
{
    offset = std::min(offset, size);
    int line = 1;
    size_t lineStart = 0;
    for (size_t i = 0; i < offset; ++i) {
        if (data[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    return QStringLiteral("line %1, column %2: %3").arg(line).arg(offset - lineStart + 1).arg(what);
}

// ---------------------------------------------------------------- reading

QString UnescapeText(const QString& in)
{
    QString out;
    out.reserve(in.size());
    const qsizetype n = in.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (in[i] == kEsc && i + 4 < n) {
            const int v = Hex4(in.constData() + i + 1);
            if (v >= 0) {
                out.append(QChar(static_cast<char16_t>(v)));
                i += 4;
                continue;
            }
        }
        out.append(in[i]);
    }
    return out;
}

// QString::fromUtf8 drops one leading U+FEFF; here it is part of the text.
QString FromUtf8(const char* s)
{
    if (s[0] == '\xEF' && s[1] == '\xBB' && s[2] == '\xBF')
        return QString::fromUtf8(s).prepend(QChar(0xFEFF));
    return QString::fromUtf8(s);
}

QString DecodeText(const char* s)
{
    if (!*s)
        return {};
    QString text = FromUtf8(s);
    if (std::strstr(s, "\xE2\x90\x9B"))
        text = UnescapeText(text);
    return text;
}

QString DecodeName(const char* s)
{
    if (std::strcmp(s, "_x_") == 0)
        return {};
    QString in = FromUtf8(s);
    if (!std::strstr(s, "_x"))
        return in;
    QString out;
    out.reserve(in.size());
    const qsizetype n = in.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (in[i] == u'_' && i + 6 < n && in[i + 1] == u'x' && in[i + 6] == u'_') {
            const int v = Hex4(in.constData() + i + 2);
            if (v >= 0) {
                out.append(QChar(static_cast<char16_t>(v)));
                i += 6;
                continue;
            }
        }
        out.append(in[i]);
    }
    return out;
}

// Element and attribute names repeat, and so do many attribute values (flags,
// attribute texts). Sharing one QString per spelling saves an allocation and
// a conversion each time. The raw spellings of values point into the parsed
// document, which outlives the cache.
class NameCache {
public:
    struct Entry {
        QByteArray raw;
        QString name;
        // The last few distinct values of an attribute of this name.
        const char* valueRaw[4] = {};
        QString value[4];
        unsigned next = 0;
    };

    Entry& Get(const char* raw)
    {
        for (Entry& e : m_entries) {
            if (e.raw.constData()[0] == raw[0] && std::strcmp(e.raw.constData(), raw) == 0)
                return e;
        }
        if (m_entries.size() == kMaxEntries) {
            m_spare = Entry();
            m_spare.name = DecodeName(raw);
            return m_spare;
        }
        Entry& e = m_entries.emplace_back();
        e.raw = QByteArray(raw);
        e.name = DecodeName(raw);
        return e;
    }

    static QString Value(Entry& e, const char* raw)
    {
        if (!*raw)
            return {};
        for (unsigned k = 0; k < 4; ++k) {
            const char* v = e.valueRaw[k];
            if (v && v[0] == raw[0] && std::strcmp(v, raw) == 0)
                return e.value[k];
        }
        QString text = DecodeText(raw);
        const unsigned k = e.next++ % 4;
        e.valueRaw[k] = raw;
        e.value[k] = text;
        return text;
    }

private:
    static constexpr size_t kMaxEntries = 64;
    // Reserved up front, so that references to entries stay valid.
    std::vector<Entry> m_entries = [] {
        std::vector<Entry> v;
        v.reserve(kMaxEntries);
        return v;
    }();
    Entry m_spare;
};

} // namespace

struct XmlTreeIo {
    static bool Build(XmlTree& tree, const pugi::xml_node& parent, int depth, NameCache& names, QString* what)
    {
        size_t count = 0;
        for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling())
            count += n.type() == pugi::node_element;
        tree.m_items.reserve(tree.m_items.size() + count);
        for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling()) {
            if (n.type() != pugi::node_element)
                continue;
            if (depth > XMLTREE_MAX_DEPTH) {
                *what = QStringLiteral("elements nested too deeply");
                return false;
            }
            QString body;
            bool children = false;
            for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
                if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
                    body += DecodeText(c.value());
                else if (c.type() == pugi::node_element)
                    children = true;
            }
            tree.m_items.push_back(tree.CreateItem(names.Get(n.name()).name, body));
            XmlTreeItem& item = *tree.m_items.back();
            if (pugi::xml_attribute a = n.first_attribute()) {
                size_t attrCount = 0;
                for (pugi::xml_attribute b = a; b; b = b.next_attribute())
                    ++attrCount;
                item.m_attrs.reserve(attrCount);
                QSet<QString> seen;
                for (; a; a = a.next_attribute()) {
                    NameCache::Entry& entry = names.Get(a.name());
                    QString name = entry.name;
                    bool dup = false;
                    if (attrCount <= 16) {
                        for (const auto& [k, v] : item.m_attrs)
                            dup = dup || k == name;
                    } else {
                        dup = seen.contains(name);
                        seen.insert(name);
                    }
                    if (dup) {
                        *what = QStringLiteral("attribute \"%1\" appears twice").arg(name);
                        return false;
                    }
                    item.m_attrs.emplace_back(std::move(name), NameCache::Value(entry, a.value()));
                }
            }
            if (children && !Build(item.EnsureSubTree(), n, depth + 1, names, what))
                return false;
        }
        return true;
    }

    // Fills the tree from the text at data. On failure the tree is empty,
    // what says why and where is the byte offset the failure was found at
    // (or SIZE_MAX when it has no place). An in-place parse rewrites data.
    static bool Read(XmlTree& tree, char* data, size_t size, bool inPlace, QString& what, size_t& where)
    {
        tree.Clear();
        where = SIZE_MAX;
        auto fail = [&](const QString& message, size_t offset = SIZE_MAX) {
            tree.Clear();
            what = message;
            where = offset;
            return false;
        };
        if (size > static_cast<size_t>(XMLTREE_MAX_SIZE))
            return fail(QStringLiteral("the text is larger than %1 bytes").arg(XMLTREE_MAX_SIZE));
        ScanError scan;
        if (!ScanText(data, size, scan))
            return fail(QString::fromLatin1(scan.what), scan.offset);

        pugi::xml_document doc;
        const pugi::xml_parse_result result =
            inPlace ? doc.load_buffer_inplace(data, size, kParseFlags, pugi::encoding_utf8)
                    : doc.load_buffer(data, size, kParseFlags, pugi::encoding_utf8);
        if (!result) {
            if (result.status == pugi::status_no_document_element)
                return fail(QStringLiteral("no root element"));
            return fail(QString::fromLatin1(result.description()), static_cast<size_t>(result.offset));
        }
        for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling()) {
            if (n.type() != pugi::node_declaration)
                continue;
            const char* enc = n.attribute("encoding").value();
            if (*enc && qstricmp(enc, "UTF-8") != 0 && qstricmp(enc, "UTF8") != 0)
                return fail(QStringLiteral("the text declares the encoding \"%1\"; only UTF-8 is read")
                                .arg(QString::fromUtf8(enc)));
        }
        NameCache names;
        QString buildError;
        if (!Build(tree, doc, 1, names, &buildError))
            return fail(buildError);
        if (tree.Count() == 0)
            return fail(QStringLiteral("no root element"));
        return true;
    }
};

// ---------------------------------------------------------------- items

XmlTreeItem::XmlTreeItem(QString name, QString body) : m_name(std::move(name)), m_body(std::move(body)) {}

XmlTreeItem::~XmlTreeItem() = default;

void XmlTreeItem::SetAttr(const QString& name, const QString& value)
{
    for (auto& [k, v] : m_attrs) {
        if (k == name) {
            v = value;
            return;
        }
    }
    m_attrs.emplace_back(name, value);
}

void XmlTreeItem::SetAttrInt(const QString& name, int32_t value)
{
    SetAttr(name, QString::number(value));
}

void XmlTreeItem::SetAttrUInt(const QString& name, uint32_t value)
{
    SetAttr(name, QString::number(value));
}

QString XmlTreeItem::GetAttr(const QString& name) const
{
    for (const auto& [k, v] : m_attrs) {
        if (k == name)
            return v;
    }
    return {};
}

namespace {
// Plain decimal digits, optionally after one '-'; nothing else, no blanks.
bool ParseDecimal(const QString& text, bool allowMinus, int64_t limitPos, int64_t limitNeg, int64_t& out)
{
    qsizetype i = 0;
    bool neg = false;
    if (allowMinus && !text.isEmpty() && text[0] == u'-') {
        neg = true;
        i = 1;
    }
    if (i == text.size())
        return false;
    const int64_t limit = neg ? limitNeg : limitPos;
    int64_t v = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + (c - u'0');
        if (v > limit)
            return false;
    }
    out = neg ? -v : v;
    return true;
}
} // namespace

int32_t XmlTreeItem::GetAttrInt(const QString& name) const
{
    int64_t v = 0;
    if (!ParseDecimal(GetAttr(name), true, INT32_MAX, -static_cast<int64_t>(INT32_MIN), v))
        return 0;
    return static_cast<int32_t>(v);
}

uint32_t XmlTreeItem::GetAttrUInt(const QString& name) const
{
    int64_t v = 0;
    if (!ParseDecimal(GetAttr(name), false, UINT32_MAX, 0, v))
        return 0;
    return static_cast<uint32_t>(v);
}

bool XmlTreeItem::HasAttr(const QString& name) const
{
    for (const auto& attr : m_attrs) {
        if (attr.first == name)
            return true;
    }
    return false;
}

XmlTree& XmlTreeItem::EnsureSubTree()
{
    if (!m_sub)
        m_sub = std::make_unique<XmlTree>();
    return *m_sub;
}

// ---------------------------------------------------------------- tree

XmlTree::XmlTree() = default;

XmlTree::~XmlTree() = default;

std::unique_ptr<XmlTreeItem> XmlTree::CreateItem(const QString& name, const QString& body)
{
    return std::make_unique<XmlTreeItem>(name, body);
}

XmlTreeItem* XmlTree::AddItem(const QString& name, const QString& body)
{
    m_items.push_back(CreateItem(name, body));
    return m_items.back().get();
}

XmlTreeItem* XmlTree::FindItem(const QString& name) const
{
    for (const auto& item : m_items) {
        if (item->Name() == name)
            return item.get();
    }
    return nullptr;
}

// ---------------------------------------------------------------- text form

QByteArray WriteTreeToBuffer(const XmlTree& tree)
{
    QByteArray out;
    out.reserve(4096);
    out.append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    Writer writer(out);
    for (const auto& item : tree)
        writer.Element(*item, 0);
    return out;
}

bool ReadTreeFromBuffer(XmlTree& tree, const QByteArray& data, QString* error)
{
    // load_buffer parses a copy, so the caller's bytes stay as they are.
    char* bytes = const_cast<char*>(data.constData());
    const size_t size = static_cast<size_t>(data.size());
    QString what;
    size_t where = 0;
    if (XmlTreeIo::Read(tree, bytes, size, false, what, where))
        return true;
    if (error)
        *error = where == SIZE_MAX ? what : Located(data.constData(), size, where, what);
    return false;
}

bool WriteTreeToFile(const XmlTree& tree, const QString& hostPath, int format)
{
    Q_UNUSED(format);
    const QByteArray text = WriteTreeToBuffer(tree);
    QSaveFile file(hostPath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(text) != text.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool ReadTreeFromFile(XmlTree& tree, const QString& hostPath, QString* error)
{
    tree.Clear();
    auto fail = [&](const QString& message) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(hostPath, message);
        return false;
    };
    QFile file(hostPath);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    const qint64 size = file.size();
    if (size > XMLTREE_MAX_SIZE)
        return fail(QStringLiteral("the file is larger than %1 bytes").arg(XMLTREE_MAX_SIZE));
    QByteArray data(size, Qt::Uninitialized);
    const qint64 got = file.read(data.data(), size);
    if (got < 0)
        return fail(file.errorString());
    data.resize(got);
    QString what;
    size_t where = 0;
    if (XmlTreeIo::Read(tree, data.data(), static_cast<size_t>(data.size()), true, what, where))
        return true;
    if (where != SIZE_MAX && error) {
        // The in-place parse has rewritten the bytes; place the error in the
        // text as it was.
        data.clear();
        if (file.seek(0))
            data = file.read(size);
        what = Located(data.constData(), static_cast<size_t>(data.size()), where, what);
    }
    return fail(what);
}

// ---------------------------------------------------------------- hex

QString BinToHex(const uint8_t* data, size_t length)
{
    static const char16_t kHex[] = u"0123456789ABCDEF";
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
    QByteArray bytes(hex.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const int hi = HexValue(hex[2 * i].unicode());
        const int lo = HexValue(hex[2 * i + 1].unicode());
        if (hi < 0 || lo < 0)
            return false;
        bytes[i] = static_cast<char>(hi * 16 + lo);
    }
    out = bytes;
    return true;
}
