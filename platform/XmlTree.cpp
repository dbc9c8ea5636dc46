#include "platform/XmlTree.h"

#include <QFile>
#include <QSaveFile>
#include <QSet>

#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iterator>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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
// parser builds anything. The markup is checked by a pass over the raw text
// before the parser runs; texts and attribute values are left raw by the
// parser and checked byte by byte while they are decoded into the tree.

struct XmlTreeIo {
    class NameCache;
    struct ReadContext;

    static uint32_t AttrCount(const XmlTreeItem& item) { return item.m_attrCount; }
    static const QString& AttrName(const XmlTreeItem& item, uint32_t k) { return *item.m_attrs[k].name; }
    static QStringView AttrValue(const XmlTreeItem& item, uint32_t k);

    static bool Build(XmlTree& tree, const pugi::xml_node& parent, int depth, ReadContext& cx);
    static bool Read(XmlTree& tree, char* data, size_t size, QString& what, size_t& where);
};

namespace {

constexpr char16_t kEsc = u'\u241B';
// References are left to DecodeText, which checks them with the rest of the
// text; so the parser leaves every text and value where it stands in the input.
constexpr unsigned kParseFlags = pugi::parse_cdata | pugi::parse_ws_pcdata_single | pugi::parse_declaration;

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
    void Text(const QChar* s, qsizetype n, bool attr);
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

void Writer::Text(const QChar* s, qsizetype n, bool attr)
{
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
            Text(body.constData(), body.size(), false);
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
    for (uint32_t k = 0; k < XmlTreeIo::AttrCount(item); ++k) {
        m_out.append(' ');
        Name(XmlTreeIo::AttrName(item, k));
        m_out.append("=\"");
        const QStringView value = XmlTreeIo::AttrValue(item, k);
        Text(value.data(), value.size(), true);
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

// Length of a valid entity or character reference at p ('&'), or 0; value
// receives the character it stands for.
size_t ReferenceLength(const char* p, size_t n, uint32_t& value)
{
    struct Named {
        const char* text;
        size_t length;
        char16_t value;
    };
    static const Named kNamed[] = {{"&lt;", 4, u'<'}, {"&gt;", 4, u'>'}, {"&amp;", 5, u'&'}, {"&apos;", 6, u'\''},
                                   {"&quot;", 6, u'"'}};
    for (const Named& e : kNamed) {
        if (n >= e.length && std::memcmp(p, e.text, e.length) == 0) {
            value = e.value;
            return e.length;
        }
    }
    if (n < 4 || p[1] != '#')
        return 0;
    const bool hex = p[2] == 'x';
    size_t i = hex ? 3 : 2;
    const size_t start = i;
    value = 0;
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

// The first byte from p on that is a, b or NUL, or end.
const unsigned char* FindByte(const unsigned char* p, const unsigned char* end, unsigned char a, unsigned char b)
{
#ifdef __SSE2__
    const __m128i va = _mm_set1_epi8(static_cast<char>(a));
    const __m128i vb = _mm_set1_epi8(static_cast<char>(b));
    const __m128i zero = _mm_setzero_si128();
    for (; end - p >= 16; p += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hit =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, va), _mm_cmpeq_epi8(x, vb)), _mm_cmpeq_epi8(x, zero));
        if (const int mask = _mm_movemask_epi8(hit))
            return p + __builtin_ctz(static_cast<unsigned>(mask));
    }
#endif
    while (p < end && *p != a && *p != b && *p != 0)
        ++p;
    return p;
}

// One pass over the raw text before the parser sees it: encoding, forbidden
// characters and declarations, text outside the elements, depth and the
// number of elements and attributes. Element texts and attribute values are
// only skipped here: DecodeText checks them (encoding, forbidden characters,
// references) when it decodes them, since every one of them reaches it.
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
        if (st == St::Text && depth > 0) {
            i = static_cast<size_t>(FindByte(u + i, u + n, '<', '<') - u);
            if (i == n)
                break;
        } else if (st == St::Tag && quote) {
            i = static_cast<size_t>(FindByte(u + i, u + n, static_cast<unsigned char>(quote), 0) - u);
            if (i == n)
                break;
        } else if (depth > 0 || st != St::Text) {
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
            if (depth == 0 && !IsXmlSpace(static_cast<char16_t>(c)))
                return fail(i, "text outside the root element");
            ++i;
            break;
        case St::Tag:
            if (quote) {
                quote = 0; // FindByte stopped at the closing quote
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

// Decodes one raw text of n bytes (a value or a piece of element text as it
// stands in the input) into out, which has room for n units, and returns the
// number of units. References are decoded where refs is set (not in CDATA).
// On a fault it returns SIZE_MAX with the fault's byte offset in bad and its
// reason in what.
struct DecodeFault {
    size_t at = 0;
    const char* what = nullptr;
};

// Printable ASCII that stands for itself in any text.
struct TextPlainTable {
    bool plain[256] = {};
    constexpr TextPlainTable()
    {
        for (int c = 0x20; c < 0x7F; ++c)
            plain[c] = c != '&';
    }
};
constexpr TextPlainTable kTextPlain;

size_t DecodeText(const char* s, size_t n, bool refs, char16_t* out, DecodeFault& fault)
{
    const auto* u = reinterpret_cast<const unsigned char*>(s);
    size_t i = 0;
    size_t o = 0;
    bool escapes = false;
    auto put = [&](uint32_t cp) {
        if (cp >= 0x10000) {
            out[o++] = QChar::highSurrogate(cp);
            out[o++] = QChar::lowSurrogate(cp);
        } else {
            out[o++] = static_cast<char16_t>(cp);
            escapes = escapes || cp == kEsc;
        }
    };
    while (i < n) {
        while (i < n && kTextPlain.plain[u[i]])
            out[o++] = u[i++];
        if (i == n)
            break;
        const unsigned c = u[i];
        if (c >= 0x80) {
            const size_t len = Utf8CharLength(u + i, n - i);
            if (len == 0) {
                fault = {i, "invalid UTF-8 or a character that XML does not allow"};
                return SIZE_MAX;
            }
            uint32_t cp = len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
            for (size_t k = 1; k < len; ++k)
                cp = (cp << 6) | (u[i + k] & 0x3F);
            put(cp);
            i += len;
        } else if (c == '&' && refs) {
            uint32_t cp = 0;
            const size_t len = ReferenceLength(s + i, n - i, cp);
            if (len == 0) {
                fault = {i, "an unknown entity, a bad character reference or a bare '&'"};
                return SIZE_MAX;
            }
            put(cp);
            i += len;
        } else if (c == '&' || c == '\t' || c == '\n' || c == '\r' || c == 0x7F) {
            out[o++] = static_cast<char16_t>(c);
            ++i;
        } else {
            fault = {i, "a control character that XML does not allow"};
            return SIZE_MAX;
        }
    }
    if (!escapes)
        return o;
    // Our escape of units that XML cannot carry: U+241B and four hex digits.
    size_t w = 0;
    for (size_t r = 0; r < o; ++r) {
        if (out[r] == kEsc && r + 4 < o) {
            const int v = Hex4(reinterpret_cast<const QChar*>(out + r + 1));
            if (v >= 0) {
                out[w++] = static_cast<char16_t>(v);
                r += 4;
                continue;
            }
        }
        out[w++] = out[r];
    }
    return w;
}

// QString::fromUtf8 drops one leading U+FEFF; here it is part of the name.
QString FromUtf8(const char* s)
{
    if (s[0] == '\xEF' && s[1] == '\xBB' && s[2] == '\xBF')
        return QString::fromUtf8(s).prepend(QChar(0xFEFF));
    return QString::fromUtf8(s);
}

// Names were checked by ScanText (they stand in the markup).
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

const QString kNoString;
// The empty text of the store's form: a zero count before no units.
alignas(4) const char16_t kNoText[3] = {0, 0, 0};

uint32_t TextSize(const char16_t* text)
{
    uint32_t n = 0;
    std::memcpy(&n, text - 2, sizeof n);
    return n;
}

QStringView TextView(const char16_t* text)
{
    return QStringView(text, static_cast<qsizetype>(TextSize(text)));
}

} // namespace

// ---------------------------------------------------------------- store

struct XmlTreeStore {
    XmlTreeStore() = default;
    ~XmlTreeStore() { Release(); }
    XmlTreeStore(const XmlTreeStore&) = delete;
    XmlTreeStore& operator=(const XmlTreeStore&) = delete;

    void* Allocate(size_t size, size_t align)
    {
        const uintptr_t p = (reinterpret_cast<uintptr_t>(m_cur) + align - 1) & ~static_cast<uintptr_t>(align - 1);
        const auto end = reinterpret_cast<uintptr_t>(m_end);
        if (!m_cur || p > end || size > end - p)
            return Grow(size, align);
        m_cur = reinterpret_cast<char*>(p + size);
        return reinterpret_cast<void*>(p);
    }

    template <class T>
    T* AllocateArray(size_t count)
    {
        return static_cast<T*>(Allocate(sizeof(T) * count, alignof(T)));
    }

    // Room for a text of at most units units; Commit gives its real size and
    // returns the unused end to the store.
    char16_t* BeginText(size_t units)
    {
        auto* p = static_cast<char16_t*>(Allocate(sizeof(uint32_t) + units * sizeof(char16_t), 4));
        // Only the end of the current chunk can be given back.
        m_openText = m_cur == reinterpret_cast<char*>(p + 2 + units) ? m_cur : nullptr;
        return p + 2;
    }
    const char16_t* CommitText(char16_t* text, size_t units)
    {
        const bool giveBack = m_openText && m_cur == m_openText;
        m_openText = nullptr;
        if (units == 0) {
            if (giveBack)
                m_cur = reinterpret_cast<char*>(text - 2);
            return kNoText + 2;
        }
        const auto n = static_cast<uint32_t>(units);
        std::memcpy(text - 2, &n, sizeof n);
        if (giveBack)
            m_cur = reinterpret_cast<char*>(text + units);
        return text;
    }
    const char16_t* Text(QStringView s)
    {
        char16_t* p = BeginText(static_cast<size_t>(s.size()));
        std::memcpy(p, s.utf16(), static_cast<size_t>(s.size()) * sizeof(char16_t));
        return CommitText(p, static_cast<size_t>(s.size()));
    }

    // A copy of s held by the store (names and bodies). Names repeat, so a
    // string that shares the data of one held lately is not held again.
    const QString* Hold(const QString& s)
    {
        if (s.isEmpty())
            return &kNoString;
        for (const QString* h : m_recent) {
            if (h && h->constData() == s.constData() && h->size() == s.size())
                return h;
        }
        const QString* h = &m_strings.emplace_back(s);
        m_recent[m_nextRecent++ % kRecent] = h;
        return h;
    }

    void Release()
    {
        while (m_chunks) {
            Chunk* next = m_chunks->next;
            std::free(m_chunks);
            m_chunks = next;
        }
        m_cur = m_end = m_openText = nullptr;
        m_nextChunk = kFirstChunk;
        m_strings.clear();
        std::fill(std::begin(m_recent), std::end(m_recent), nullptr);
    }

private:
    struct Chunk {
        Chunk* next;
    };
    // Chunks stay below the size at which malloc maps fresh pages for each.
    static constexpr size_t kFirstChunk = 1024;
    static constexpr size_t kLargestChunk = 64 * 1024;
    static constexpr size_t kRecent = 8;

    void* Grow(size_t size, size_t align)
    {
        const size_t need = sizeof(Chunk) + size + align;
        if (need > kLargestChunk / 2) {
            // A large block of its own; the current chunk stays current.
            auto* chunk = static_cast<Chunk*>(std::malloc(need));
            if (!chunk)
                throw std::bad_alloc();
            chunk->next = m_chunks ? m_chunks->next : nullptr;
            if (m_chunks)
                m_chunks->next = chunk;
            else
                m_chunks = chunk;
            const uintptr_t p = (reinterpret_cast<uintptr_t>(chunk + 1) + align - 1) & ~static_cast<uintptr_t>(align - 1);
            if (m_chunks == chunk) {
                m_cur = reinterpret_cast<char*>(p + size);
                m_end = m_cur;
            }
            return reinterpret_cast<void*>(p);
        }
        size_t chunkSize = m_nextChunk;
        while (chunkSize < need)
            chunkSize *= 2;
        m_nextChunk = std::min(chunkSize * 2, kLargestChunk);
        auto* chunk = static_cast<Chunk*>(std::malloc(chunkSize));
        if (!chunk)
            throw std::bad_alloc();
        chunk->next = m_chunks;
        m_chunks = chunk;
        m_cur = reinterpret_cast<char*>(chunk + 1);
        m_end = reinterpret_cast<char*>(chunk) + chunkSize;
        return Allocate(size, align);
    }

    Chunk* m_chunks = nullptr; // the current one first
    char* m_cur = nullptr;
    char* m_end = nullptr;
    char* m_openText = nullptr;
    size_t m_nextChunk = kFirstChunk;
    std::deque<QString> m_strings;
    const QString* m_recent[kRecent] = {};
    size_t m_nextRecent = 0;
};

// ---------------------------------------------------------------- reading the tree

// Element and attribute names repeat, and so do many attribute values (flags,
// attribute texts): one held name per spelling, and per attribute name the
// last few distinct values, found again by their raw spelling (which points
// into the parsed input, alive for the whole read).
class XmlTreeIo::NameCache {
public:
    struct Entry {
        const char* raw = nullptr;
        const QString* name = nullptr;
        const char* valueRaw[4] = {};
        const char16_t* value[4] = {};
        unsigned next = 0;
    };

    explicit NameCache(XmlTreeStore& store) : m_store(store) {}

    Entry& Get(const char* raw)
    {
        for (size_t k = 0; k < m_count; ++k) {
            Entry& e = m_entries[k];
            if (e.raw[0] == raw[0] && std::strcmp(e.raw, raw) == 0)
                return e;
        }
        Entry& e = m_count < kMaxEntries ? m_entries[m_count++] : (m_spare = Entry());
        e.raw = raw;
        e.name = m_store.Hold(DecodeName(raw));
        return e;
    }

private:
    static constexpr size_t kMaxEntries = 64;
    XmlTreeStore& m_store;
    Entry m_entries[kMaxEntries];
    size_t m_count = 0;
    Entry m_spare;
};

struct XmlTreeIo::ReadContext {
    XmlTreeStore& store;
    NameCache names;
    const char* base; // the parsed input, for the place of a fault
    QString what;
    size_t where = SIZE_MAX;

    bool Fail(const char* raw, const DecodeFault& fault)
    {
        what = QString::fromLatin1(fault.what);
        where = static_cast<size_t>(raw - base) + fault.at;
        return false;
    }

    // A value in the store's form, or null on a fault.
    const char16_t* Value(NameCache::Entry& e, const char* raw)
    {
        if (!*raw)
            return kNoText + 2;
        for (unsigned k = 0; k < 4; ++k) {
            const char* v = e.valueRaw[k];
            if (v && v[0] == raw[0] && std::strcmp(v, raw) == 0)
                return e.value[k];
        }
        const size_t n = std::strlen(raw);
        char16_t* text = store.BeginText(n);
        DecodeFault fault;
        const size_t units = DecodeText(raw, n, true, text, fault);
        if (units == SIZE_MAX) {
            store.CommitText(text, 0);
            Fail(raw, fault);
            return nullptr;
        }
        const char16_t* value = store.CommitText(text, units);
        const unsigned k = e.next++ % 4;
        e.valueRaw[k] = raw;
        e.value[k] = value;
        return value;
    }

    // Appends a piece of element text to body.
    bool AppendText(QString& body, const char* raw, bool refs)
    {
        const size_t n = std::strlen(raw);
        const qsizetype old = body.size();
        body.resize(old + static_cast<qsizetype>(n));
        DecodeFault fault;
        const size_t units = DecodeText(raw, n, refs, reinterpret_cast<char16_t*>(body.data() + old), fault);
        if (units == SIZE_MAX)
            return Fail(raw, fault);
        body.resize(old + static_cast<qsizetype>(units));
        return true;
    }
};

QStringView XmlTreeIo::AttrValue(const XmlTreeItem& item, uint32_t k)
{
    return TextView(item.m_attrs[k].value);
}

bool XmlTreeIo::Build(XmlTree& tree, const pugi::xml_node& parent, int depth, ReadContext& cx)
{
    size_t count = 0;
    for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling())
        count += n.type() == pugi::node_element;
    tree.Reserve(static_cast<uint32_t>(tree.m_count + count));
    for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element)
            continue;
        if (depth > XMLTREE_MAX_DEPTH) {
            cx.what = QStringLiteral("elements nested too deeply");
            return false;
        }
        QString body;
        bool children = false;
        for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
            const pugi::xml_node_type type = c.type();
            if (type == pugi::node_pcdata || type == pugi::node_cdata) {
                if (!cx.AppendText(body, c.value(), type == pugi::node_pcdata))
                    return false;
            } else if (type == pugi::node_element) {
                children = true;
            }
        }
        XmlTreeItem& item = *tree.AddItem(*cx.names.Get(n.name()).name, body);
        if (pugi::xml_attribute a = n.first_attribute()) {
            uint32_t attrCount = 0;
            for (pugi::xml_attribute b = a; b; b = b.next_attribute())
                ++attrCount;
            item.m_attrs = cx.store.AllocateArray<XmlTreeItem::Attr>(attrCount);
            item.m_attrCapacity = attrCount;
            QSet<QString> seen;
            for (; a; a = a.next_attribute()) {
                NameCache::Entry& entry = cx.names.Get(a.name());
                const QString* name = entry.name;
                bool dup = false;
                if (attrCount <= 16) {
                    for (uint32_t k = 0; k < item.m_attrCount && !dup; ++k)
                        dup = item.m_attrs[k].name == name || *item.m_attrs[k].name == *name;
                } else {
                    dup = seen.contains(*name);
                    seen.insert(*name);
                }
                if (dup) {
                    cx.what = QStringLiteral("attribute \"%1\" appears twice").arg(*name);
                    return false;
                }
                const char16_t* value = cx.Value(entry, a.value());
                if (!value)
                    return false;
                item.m_attrs[item.m_attrCount++] = {name, value};
            }
        }
        if (children && !Build(item.EnsureSubTree(), n, depth + 1, cx))
            return false;
    }
    return true;
}

// Fills the tree from the text at data, which the parse rewrites (it ends
// names and values with NULs; every text stays at its place). On failure the
// tree is empty, what says why and where is the byte offset the failure was
// found at (or SIZE_MAX when it has no place).
bool XmlTreeIo::Read(XmlTree& tree, char* data, size_t size, QString& what, size_t& where)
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
    const pugi::xml_parse_result result = doc.load_buffer_inplace(data, size, kParseFlags, pugi::encoding_utf8);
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
    ReadContext cx{*tree.m_store, NameCache(*tree.m_store), data, {}, SIZE_MAX};
    if (!Build(tree, doc, 1, cx))
        return fail(cx.what, cx.where);
    if (tree.Count() == 0)
        return fail(QStringLiteral("no root element"));
    return true;
}

// ---------------------------------------------------------------- items

XmlTreeItem::XmlTreeItem(QString name, QString body) : m_ownStore(std::make_unique<XmlTreeStore>())
{
    m_store = m_ownStore.get();
    m_name = m_store->Hold(name);
    m_body = m_store->Hold(body);
}

XmlTreeItem::XmlTreeItem(XmlTreeStore& store, const QString& name, const QString& body)
    : m_store(&store), m_name(store.Hold(name)), m_body(store.Hold(body))
{
}

XmlTreeItem::~XmlTreeItem() = default;

void XmlTreeItem::SetBody(const QString& body)
{
    m_body = m_store->Hold(body);
}

const XmlTreeItem::Attr* XmlTreeItem::FindAttr(const QString& name) const
{
    for (uint32_t k = 0; k < m_attrCount; ++k) {
        if (*m_attrs[k].name == name)
            return &m_attrs[k];
    }
    return nullptr;
}

// A value set again takes new room in the store; the old one stays there
// until the tree goes.
void XmlTreeItem::SetAttrText(const QString& name, const char16_t* value)
{
    if (const Attr* attr = FindAttr(name)) {
        const_cast<Attr*>(attr)->value = value;
        return;
    }
    if (m_attrCount == m_attrCapacity) {
        const uint32_t capacity = m_attrCapacity ? m_attrCapacity * 2 : 4;
        Attr* attrs = m_store->AllocateArray<Attr>(capacity);
        std::copy(m_attrs, m_attrs + m_attrCount, attrs);
        m_attrs = attrs;
        m_attrCapacity = capacity;
    }
    m_attrs[m_attrCount++] = {m_store->Hold(name), value};
}

void XmlTreeItem::SetAttr(const QString& name, const QString& value)
{
    SetAttrText(name, m_store->Text(value));
}

void XmlTreeItem::SetAttrInt(const QString& name, int32_t value)
{
    char digits[16];
    const int n = std::snprintf(digits, sizeof digits, "%d", value);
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
    const Attr* attr = FindAttr(name);
    return attr ? TextView(attr->value).toString() : QString();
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
    const Attr* attr = FindAttr(name);
    int64_t v = 0;
    if (!attr || !ParseDecimal(TextView(attr->value), true, INT32_MAX, -static_cast<int64_t>(INT32_MIN), v))
        return 0;
    return static_cast<int32_t>(v);
}

uint32_t XmlTreeItem::GetAttrUInt(const QString& name) const
{
    const Attr* attr = FindAttr(name);
    int64_t v = 0;
    if (!attr || !ParseDecimal(TextView(attr->value), false, UINT32_MAX, 0, v))
        return 0;
    return static_cast<uint32_t>(v);
}

bool XmlTreeItem::HasAttr(const QString& name) const
{
    return FindAttr(name) != nullptr;
}

XmlTree& XmlTreeItem::EnsureSubTree()
{
    if (!m_sub)
        m_sub = new (m_store->Allocate(sizeof(XmlTree), alignof(XmlTree))) XmlTree(*m_store);
    return *m_sub;
}

// ---------------------------------------------------------------- tree

XmlTree::XmlTree() : m_ownStore(std::make_unique<XmlTreeStore>())
{
    m_store = m_ownStore.get();
}

XmlTree::XmlTree(XmlTreeStore& store) : m_store(&store) {}

XmlTree::~XmlTree() = default;

void* XmlTree::AllocateItem(size_t size, size_t align)
{
    return m_store->Allocate(size, align);
}

void XmlTree::Reserve(uint32_t capacity)
{
    if (capacity <= m_capacity)
        return;
    XmlTreeItem** items = m_store->AllocateArray<XmlTreeItem*>(capacity);
    std::copy(m_items, m_items + m_count, items);
    m_items = items;
    m_capacity = capacity;
}

void XmlTree::Clear()
{
    if (m_ownStore) {
        m_items = nullptr;
        m_capacity = 0;
        m_ownStore->Release();
    }
    m_count = 0;
}

XmlTreeItem* XmlTree::CreateItem(const QString& name, const QString& body)
{
    return NewItem<XmlTreeItem>(name, body);
}

XmlTreeItem* XmlTree::AddItem(const QString& name, const QString& body)
{
    if (m_count == m_capacity)
        Reserve(m_capacity ? m_capacity * 2 : 4);
    XmlTreeItem* item = CreateItem(name, body);
    m_items[m_count++] = item;
    return item;
}

XmlTreeItem* XmlTree::FindItem(const QString& name) const
{
    for (XmlTreeItem* item : *this) {
        if (item->Name() == name)
            return item;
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
    // The parse rewrites its input: give it a copy.
    QByteArray bytes(data.constData(), data.size());
    const size_t size = static_cast<size_t>(data.size());
    QString what;
    size_t where = 0;
    if (XmlTreeIo::Read(tree, bytes.data(), size, what, where))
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
    if (XmlTreeIo::Read(tree, data.data(), static_cast<size_t>(data.size()), what, where))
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
