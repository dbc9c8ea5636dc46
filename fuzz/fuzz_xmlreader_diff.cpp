// The reader against the reader it replaced: the same text must be accepted
// or refused by both, and when both accept, give the same tree. The earlier
// reader (a strict pass over the raw text, then pugixml, then a walk that
// decodes) is kept here, unchanged but for building a plain tree of its own.
// Only the character rules (XmlChars.h) are shared with the reader: the
// rewrite left them as they were and XmlTreeTest pins them down. The markup
// pass, the text decoding and the names stay the earlier reader's own.
//
// One difference is intended: the earlier reader let an XML declaration's
// pseudo-attributes run past the declaration's "?>" (or end it early with
// ">" or "/>"), taking the markup after it for part of the declaration. The
// reader now refuses such a declaration; the target allows that refusal only
// when the text does hold such a declaration.
#include "FuzzCommon.h"

#include "platform/XmlChars.h"
#include "platform/XmlTree.h"

#include <QSet>

#include <pugixml.hpp>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// ---------------------------------------------------------------- the earlier reader

using xmlchars::Hex4;
using xmlchars::IsXmlSpace;
using xmlchars::kEsc;
using xmlchars::ReferenceLength;
using xmlchars::Utf8CharLength;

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

struct Node {
    QString name;
    QString body;
    std::vector<std::pair<QString, QString>> attrs;
    std::vector<Node> children;
    bool hasSubTree = false;
};

constexpr unsigned kParseFlags = pugi::parse_cdata | pugi::parse_ws_pcdata_single | pugi::parse_declaration;

bool DecodeInto(QString& out, const char* raw, bool refs)
{
    const size_t n = std::strlen(raw);
    const qsizetype old = out.size();
    out.resize(old + static_cast<qsizetype>(n));
    DecodeFault fault;
    const size_t units = DecodeText(raw, n, refs, reinterpret_cast<char16_t*>(out.data() + old), fault);
    if (units == SIZE_MAX)
        return false;
    out.resize(old + static_cast<qsizetype>(units));
    return true;
}

bool OldBuild(std::vector<Node>& level, const pugi::xml_node& parent, int depth)
{
    for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element)
            continue;
        if (depth > XMLTREE_MAX_DEPTH)
            return false;
        Node node;
        node.name = DecodeName(n.name());
        bool children = false;
        for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
            if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
                if (!DecodeInto(node.body, c.value(), c.type() == pugi::node_pcdata))
                    return false;
            } else if (c.type() == pugi::node_element) {
                children = true;
            }
        }
        QSet<QString> seen;
        for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
            const QString name = DecodeName(a.name());
            if (seen.contains(name))
                return false;
            seen.insert(name);
            QString value;
            if (!DecodeInto(value, a.value(), true))
                return false;
            node.attrs.emplace_back(name, value);
        }
        node.hasSubTree = children;
        if (children && !OldBuild(node.children, n, depth + 1))
            return false;
        level.push_back(std::move(node));
    }
    return true;
}

bool OldRead(std::vector<Node>& tree, const uint8_t* data, size_t size)
{
    if (size > static_cast<size_t>(XMLTREE_MAX_SIZE))
        return false;
    std::vector<char> bytes(data, data + size);
    ScanError scan;
    if (!ScanText(bytes.data(), size, scan))
        return false;
    pugi::xml_document doc;
    if (!doc.load_buffer_inplace(bytes.data(), size, kParseFlags, pugi::encoding_utf8))
        return false;
    for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_declaration)
            continue;
        const char* enc = n.attribute("encoding").value();
        if (*enc && qstricmp(enc, "UTF-8") != 0 && qstricmp(enc, "UTF8") != 0)
            return false;
    }
    return OldBuild(tree, doc, 1) && !tree.empty();
}

// ---------------------------------------------------------------- comparing

void CheckSame(const std::vector<Node>& a, const XmlTree* b)
{
    Check(static_cast<int>(a.size()) == (b ? b->Count() : 0));
    for (size_t i = 0; i < a.size(); ++i) {
        const Node& x = a[i];
        const XmlTreeItem* y = b->At(static_cast<int>(i));
        Check(x.name == y->Name());
        Check(x.body == y->Body());
        Check(x.attrs == y->Attrs());
        Check(x.hasSubTree == (y->SubTree() != nullptr));
        CheckSame(x.children, y->SubTree());
    }
}

bool IsBlank(uint8_t c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool IsNameByte(uint8_t c, bool first)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80 ||
           (!first && ((c >= '0' && c <= '9') || c == '-' || c == '.'));
}

// Whether the text holds "<?xml" whose content up to the next "?>" is not a
// plain list of pseudo-attributes.
bool HasMalformedDeclaration(const uint8_t* data, size_t size)
{
    for (size_t i = 0; i + 5 <= size; ++i) {
        if (data[i] != '<' || data[i + 1] != '?' || (data[i + 2] | 0x20) != 'x' || (data[i + 3] | 0x20) != 'm' ||
            (data[i + 4] | 0x20) != 'l')
            continue;
        size_t p = i + 5;
        if (p < size && IsNameByte(data[p], false))
            continue; // another target
        size_t end = p;
        while (end + 1 < size && !(data[end] == '?' && data[end + 1] == '>'))
            ++end;
        if (end + 1 >= size)
            continue;
        bool ok = p == end || IsBlank(data[p]);
        while (ok) {
            while (p < end && IsBlank(data[p]))
                ++p;
            if (p == end)
                break;
            ok = IsNameByte(data[p], true);
            while (ok && p < end && IsNameByte(data[p], false))
                ++p;
            while (ok && p < end && IsBlank(data[p]))
                ++p;
            ok = ok && p < end && data[p] == '=';
            ++p;
            while (ok && p < end && IsBlank(data[p]))
                ++p;
            ok = ok && p < end && (data[p] == '"' || data[p] == '\'');
            if (!ok)
                break;
            const uint8_t quote = data[p++];
            while (p < end && data[p] != quote)
                ++p;
            ok = p < end;
            ++p;
            ok = ok && (p >= end || !IsNameByte(data[p], true));
        }
        if (!ok)
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<Node> old;
    const bool oldAccepts = OldRead(old, data, size);
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    XmlTree tree;
    QString error;
    const bool accepts = ReadTreeFromBuffer(tree, input, &error);
    if (oldAccepts && !accepts) {
        Check(error.contains(QStringLiteral("malformed XML declaration")));
        Check(HasMalformedDeclaration(data, size));
        return 0;
    }
    Check(oldAccepts == accepts);
    if (accepts)
        CheckSame(old, &tree);
    else
        Check(tree.Count() == 0 && !error.isEmpty());
    return 0;
}
