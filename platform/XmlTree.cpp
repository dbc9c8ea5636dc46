#include "platform/XmlTree.h"

#include "platform/XmlChars.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iterator>
#include <string_view>
#include <vector>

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
// outside the elements. Size, node count and depth are bounded. One pass
// checks and parses the markup and decodes every text and value straight
// into the tree's store; the text is never rewritten.

struct XmlTreeIo {
    class Reader;

    static uint32_t AttrCount(const XmlTreeItem& item) { return item.m_attrCount; }
    static const QString& AttrName(const XmlTreeItem& item, uint32_t k) { return *item.m_attrs[k].name; }
    static QStringView AttrValue(const XmlTreeItem& item, uint32_t k);

    static bool Read(XmlTree& tree, const char* data, size_t size, QString& what, size_t& where);
};

namespace {

using xmlchars::Hex4;
using xmlchars::HexValue;
using xmlchars::IsXmlSpace;
using xmlchars::kEsc;
using xmlchars::ReferenceLength;
using xmlchars::Utf8CharLength;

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
#ifdef __SSE2__
        // Sixteen plain bytes at a time: printable ASCII other than '&'.
        while (n - i >= 16) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u + i));
            const __m128i plain = _mm_andnot_si128(
                _mm_cmpeq_epi8(x, _mm_set1_epi8('&')),
                _mm_and_si128(_mm_cmpgt_epi8(x, _mm_set1_epi8(0x1F)), _mm_cmplt_epi8(x, _mm_set1_epi8(0x7F))));
            const auto mask = static_cast<unsigned>(_mm_movemask_epi8(plain));
            // Every byte gives at most one unit, so out has room for all 16.
            const __m128i zero = _mm_setzero_si128();
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + o), _mm_unpacklo_epi8(x, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + o + 8), _mm_unpackhi_epi8(x, zero));
            if (mask != 0xFFFF) {
                const auto k = static_cast<size_t>(__builtin_ctz(~mask));
                i += k;
                o += k;
                break;
            }
            i += 16;
            o += 16;
        }
#endif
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

// A name as spelt in the text (checked UTF-8). QString::fromUtf8 drops one
// leading U+FEFF; here it is part of the name.
QString DecodeName(const char* s, size_t n)
{
    const std::string_view raw(s, n);
    if (raw == "_x_")
        return {};
    QString in = QString::fromUtf8(s, static_cast<qsizetype>(n));
    if (raw.substr(0, 3) == "\xEF\xBB\xBF")
        in.prepend(QChar(0xFEFF));
    if (raw.find("_x") == std::string_view::npos)
        return in;
    QString out;
    out.reserve(in.size());
    const qsizetype count = in.size();
    for (qsizetype i = 0; i < count; ++i) {
        if (in[i] == u'_' && i + 6 < count && in[i + 1] == u'x' && in[i + 6] == u'_') {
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

    template <class T> T* AllocateArray(size_t count)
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
        if (!s.isEmpty()) // an empty view may have no data at all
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
            const uintptr_t p =
                (reinterpret_cast<uintptr_t>(chunk + 1) + align - 1) & ~static_cast<uintptr_t>(align - 1);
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

namespace {

// Bytes of the markup: blanks, and the bytes a name may start with or go on
// with. Every byte of a multi-byte character is a name byte; the character
// itself is checked as UTF-8 when the name is first seen.
enum : uint8_t { kBlank = 1, kNameStart = 2, kNameByte = 4 };
struct ByteClasses {
    uint8_t of[256] = {};
    constexpr ByteClasses()
    {
        for (int c : {' ', '\t', '\n', '\r'})
            of[c] = kBlank;
        for (int c = 0; c < 256; ++c) {
            if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80)
                of[c] = kNameStart | kNameByte;
            else if ((c >= '0' && c <= '9') || c == '-' || c == '.')
                of[c] = kNameByte;
        }
    }
};
constexpr ByteClasses kBytes;

uint64_t Load8(const unsigned char* p)
{
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

uint32_t Load4(const unsigned char* p)
{
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// A hash of every byte of the slice.
uint32_t HashBytes(const unsigned char* p, size_t n)
{
    constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;
    uint64_t h;
    if (n >= 8) {
        h = (Load8(p) * kMul) ^ (Load8(p + n - 8) * 0xC2B2AE3D27D4EB4Full) ^ n;
        for (size_t i = 8; i + 8 < n; i += 8)
            h = (h ^ Load8(p + i)) * kMul;
    } else if (n >= 4) {
        h = ((Load4(p) | static_cast<uint64_t>(Load4(p + n - 4)) << 32) ^ n) * kMul;
    } else {
        h = ((n > 0 ? p[0] | p[n / 2] << 8 | p[n - 1] << 16 : 0) ^ n) * kMul;
    }
    return static_cast<uint32_t>((h >> 32) ^ h);
}

// Whether two slices of n bytes are equal; short names and values are
// compared in a few loads instead of a call.
bool SameBytes(const unsigned char* a, const unsigned char* b, size_t n)
{
    if (n >= 8) {
        for (size_t i = 0; i + 8 < n; i += 8) {
            if (Load8(a + i) != Load8(b + i))
                return false;
        }
        return Load8(a + n - 8) == Load8(b + n - 8);
    }
    if (n >= 4)
        return Load4(a) == Load4(b) && Load4(a + n - 4) == Load4(b + n - 4);
    for (size_t i = 0; i < n; ++i) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

} // namespace

// One pass over the text: the markup is checked and parsed, texts and values
// are decoded into the store as they are met, and each level's items are
// gathered on a stack and given to their tree, in one array of the right
// size, when the level ends. Nothing is attached to the tree being read
// before the whole text has been accepted.
class XmlTreeIo::Reader {
public:
    Reader(XmlTree& tree, const char* data, size_t size)
        : m_tree(tree), m_store(*tree.m_store), m_begin(reinterpret_cast<const Byte*>(data)), m_end(m_begin + size)
    {
        m_slots.resize(64);
    }

    bool Run();

    QString m_what;
    size_t m_where = SIZE_MAX;

private:
    using Byte = unsigned char;

    struct Open {
        const Byte* name;
        size_t nameLength;
        XmlTreeItem* item;
        size_t firstChild; // in m_children
        size_t bodyStart;  // in m_body
        bool hasNodes;     // a text, CDATA section or element inside it so far
    };
    // A name as spelt in the text, and the held name it stands for. Spellings
    // that decode to the same name share one held name, so that names
    // compare by address.
    struct NameSlot {
        size_t at = 0; // in m_nameBytes
        size_t length = 0;
        uint32_t hash = 0;
        const QString* name = nullptr;
    };
    // Values repeat (flags, attribute texts): the last decoded value of each
    // short spelling, by hash. The spellings are kept here, close together,
    // rather than looked up where they stand in the text.
    static constexpr size_t kLongestCachedValue = 32;
    struct ValueSlot {
        Byte raw[kLongestCachedValue];
        size_t length = 0;
        const char16_t* text = nullptr;
    };
    static constexpr size_t kValueSlots = 1024;

    bool Fail(const Byte* at, const char* what)
    {
        m_where = static_cast<size_t>(at - m_begin);
        m_what = QString::fromLatin1(what);
        return false;
    }
    bool FailAt(const Byte* at, QString what)
    {
        m_where = static_cast<size_t>(at - m_begin);
        m_what = std::move(what);
        return false;
    }
    bool FailCharacter(const Byte* at);

    const Byte* SkipBlanks(const Byte* p) const
    {
        while (p < m_end && (kBytes.of[*p] & kBlank))
            ++p;
        return p;
    }
    const Byte* NameEnd(const Byte* p) const
    {
        while (p < m_end && (kBytes.of[*p] & kNameByte))
            ++p;
        return p;
    }
    const Byte* FindChecked(const Byte* p, const char* end, size_t endLength, const char* missing);

    const QString* Intern(const Byte* raw, const Byte* rawEnd);
    const QString* NewName(NameSlot& slot, const Byte* raw);
    const char16_t* Value(const Byte* raw, const Byte* rawEnd);
    bool AppendText(const Byte* raw, const Byte* rawEnd, bool refs);

    bool StartTag(const Byte*& s);
    bool Attribute(const Byte*& p);
    bool EndTag(const Byte*& s);
    bool Exclamation(const Byte*& s);
    bool Question(const Byte*& s);
    bool Declaration(const Byte* s, const Byte* p, const Byte* end);
    void Close();

    XmlTree& m_tree;
    XmlTreeStore& m_store;
    const Byte* const m_begin;
    const Byte* const m_end;
    qint64 m_nodes = 0;
    std::vector<Open> m_open;
    std::vector<XmlTreeItem*> m_children;
    std::vector<char16_t> m_body;
    std::vector<XmlTreeItem::Attr> m_attrs;
    QSet<const QString*> m_attrNames; // of a tag with many attributes
    std::vector<NameSlot> m_slots;
    std::vector<Byte> m_nameBytes;
    size_t m_slotsUsed = 0;
    QHash<QString, const QString*> m_heldNames;
    ValueSlot m_values[kValueSlots];
};

// A byte that may not stand where it stands: say why.
bool XmlTreeIo::Reader::FailCharacter(const Byte* at)
{
    if (*at >= 0x80 && Utf8CharLength(at, static_cast<size_t>(m_end - at)) == 0)
        return Fail(at, "invalid UTF-8 or a character that XML does not allow");
    if (*at < 0x20 && !(kBytes.of[*at] & kBlank))
        return Fail(at, "a control character that XML does not allow");
    return Fail(at, "text outside the root element");
}

// The first place from p on where end starts; every character before it must
// be one that XML allows. Null (with the fault noted) otherwise.
const unsigned char* XmlTreeIo::Reader::FindChecked(const Byte* p, const char* end, size_t endLength,
                                                    const char* missing)
{
    const auto first = static_cast<Byte>(end[0]);
    for (;;) {
        if (p == m_end) {
            Fail(p, missing);
            return nullptr;
        }
        const Byte c = *p;
        if (c == first && static_cast<size_t>(m_end - p) >= endLength && std::memcmp(p, end, endLength) == 0)
            return p;
        if (c >= 0x80) {
            const size_t length = Utf8CharLength(p, static_cast<size_t>(m_end - p));
            if (length == 0) {
                FailCharacter(p);
                return nullptr;
            }
            p += length;
        } else if (c < 0x20 && !(kBytes.of[c] & kBlank)) {
            FailCharacter(p);
            return nullptr;
        } else {
            ++p;
        }
    }
}

const QString* XmlTreeIo::Reader::Intern(const Byte* raw, const Byte* rawEnd)
{
    const auto length = static_cast<size_t>(rawEnd - raw);
    const uint32_t hash = HashBytes(raw, length);
    const size_t mask = m_slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        NameSlot& slot = m_slots[i];
        if (!slot.name)
            return NewName(slot = {0, length, hash, nullptr}, raw);
        if (slot.hash == hash && slot.length == length && SameBytes(m_nameBytes.data() + slot.at, raw, length))
            return slot.name;
    }
}

// A spelling seen for the first time: check it and hold its name.
const QString* XmlTreeIo::Reader::NewName(NameSlot& slot, const Byte* raw)
{
    for (const Byte* p = raw; p < raw + slot.length;) {
        if (*p < 0x80) {
            ++p;
            continue;
        }
        const size_t length = Utf8CharLength(p, static_cast<size_t>(m_end - p));
        if (length == 0) {
            FailCharacter(p);
            slot = NameSlot();
            return nullptr;
        }
        p += length;
    }
    const QString decoded = DecodeName(reinterpret_cast<const char*>(raw), slot.length);
    const QString*& held = m_heldNames[decoded];
    if (!held)
        held = m_store.Hold(decoded);
    slot.name = held;
    slot.at = m_nameBytes.size();
    m_nameBytes.insert(m_nameBytes.end(), raw, raw + slot.length);
    if (++m_slotsUsed * 2 > m_slots.size()) {
        // Grow, and place every spelling again.
        std::vector<NameSlot> old(m_slots.size() * 2);
        old.swap(m_slots);
        const size_t mask = m_slots.size() - 1;
        for (const NameSlot& s : old) {
            if (!s.name)
                continue;
            size_t i = s.hash & mask;
            while (m_slots[i].name)
                i = (i + 1) & mask;
            m_slots[i] = s;
        }
    }
    return held;
}

const char16_t* XmlTreeIo::Reader::Value(const Byte* raw, const Byte* rawEnd)
{
    const auto length = static_cast<size_t>(rawEnd - raw);
    if (length == 0)
        return kNoText + 2;
    ValueSlot* slot = nullptr;
    if (length <= kLongestCachedValue) {
        slot = &m_values[HashBytes(raw, length) % kValueSlots];
        if (slot->length == length && SameBytes(slot->raw, raw, length))
            return slot->text;
    }
    char16_t* text = m_store.BeginText(length);
    DecodeFault fault;
    const size_t units = DecodeText(reinterpret_cast<const char*>(raw), length, true, text, fault);
    if (units == SIZE_MAX) {
        m_store.CommitText(text, 0);
        Fail(raw + fault.at, fault.what);
        return nullptr;
    }
    const char16_t* value = m_store.CommitText(text, units);
    if (slot) {
        std::memcpy(slot->raw, raw, length);
        slot->length = length;
        slot->text = value;
    }
    return value;
}

// Appends a piece of element text (a run of text or a CDATA section) to the
// body of the innermost open element.
bool XmlTreeIo::Reader::AppendText(const Byte* raw, const Byte* rawEnd, bool refs)
{
    const auto length = static_cast<size_t>(rawEnd - raw);
    const size_t old = m_body.size();
    m_body.resize(old + length);
    DecodeFault fault;
    const size_t units = DecodeText(reinterpret_cast<const char*>(raw), length, refs, m_body.data() + old, fault);
    if (units == SIZE_MAX)
        return Fail(raw + fault.at, fault.what);
    m_body.resize(old + units);
    m_open.back().hasNodes = true;
    return true;
}

bool XmlTreeIo::Reader::StartTag(const Byte*& s)
{
    if (m_open.size() + 1 > static_cast<size_t>(XMLTREE_MAX_DEPTH))
        return Fail(s, "elements nested too deeply");
    if (++m_nodes > XMLTREE_MAX_NODES)
        return Fail(s, "too many elements and attributes");
    const Byte* name = s + 1;
    const Byte* p = NameEnd(name);
    const auto nameLength = static_cast<size_t>(p - name);
    const QString* itemName = Intern(name, p);
    if (!itemName)
        return false;
    XmlTreeItem* item;
    if (m_open.empty()) {
        item = m_tree.CreateItem(*itemName, kNoString); // a derived tree makes its own items
    } else {
        item = new (m_store.Allocate(sizeof(XmlTreeItem), alignof(XmlTreeItem)))
            XmlTreeItem(m_store, kNoString, kNoString);
        m_open.back().hasNodes = true;
    }
    item->m_name = itemName;
    m_children.push_back(item);

    m_attrs.clear();
    bool empty = false;
    for (;;) {
        if (p == m_end)
            return Fail(p, "a start tag is not closed");
        const Byte c = *p;
        if (c == '>') {
            ++p;
            break;
        }
        if (c == '/') {
            if (m_end - p < 2 || p[1] != '>')
                return Fail(p, "a '/' in a start tag that does not end it");
            p += 2;
            empty = true;
            break;
        }
        if (!(kBytes.of[c] & kBlank))
            return Fail(p, "a start tag is malformed");
        p = SkipBlanks(p);
        if (p < m_end && (kBytes.of[*p] & kNameStart)) {
            if (!Attribute(p))
                return false;
            if (p < m_end && (kBytes.of[*p] & kNameStart))
                return Fail(p, "no blank between attributes");
        }
    }
    if (const size_t count = m_attrs.size()) {
        auto* attrs = m_store.AllocateArray<XmlTreeItem::Attr>(count);
        std::copy(m_attrs.begin(), m_attrs.end(), attrs);
        item->m_attrs = attrs;
        item->m_attrCount = item->m_attrCapacity = static_cast<uint32_t>(count);
    }
    if (!empty)
        m_open.push_back({name, nameLength, item, m_children.size(), m_body.size(), false});
    s = p;
    return true;
}

bool XmlTreeIo::Reader::Attribute(const Byte*& p)
{
    const Byte* raw = p;
    p = NameEnd(p);
    const QString* name = Intern(raw, p);
    if (!name)
        return false;
    p = SkipBlanks(p);
    if (p == m_end || *p != '=')
        return Fail(p, "an attribute without a value");
    if (++m_nodes > XMLTREE_MAX_NODES)
        return Fail(p, "too many elements and attributes");
    p = SkipBlanks(p + 1);
    if (p == m_end || (*p != '"' && *p != '\''))
        return Fail(p, "an attribute value without quotes");
    const Byte* value = p + 1;
    const auto* close = static_cast<const Byte*>(std::memchr(value, *p, static_cast<size_t>(m_end - value)));
    if (!close)
        return Fail(p, "an attribute value is not closed");
    bool twice = false;
    if (m_attrs.size() < 16) {
        for (const XmlTreeItem::Attr& a : m_attrs)
            twice = twice || a.name == name;
    } else {
        if (m_attrs.size() == 16) {
            m_attrNames.clear();
            for (const XmlTreeItem::Attr& a : m_attrs)
                m_attrNames.insert(a.name);
        }
        twice = m_attrNames.contains(name);
        m_attrNames.insert(name);
    }
    if (twice)
        return FailAt(raw, QStringLiteral("attribute \"%1\" appears twice").arg(*name));
    const char16_t* text = Value(value, close);
    if (!text)
        return false;
    m_attrs.push_back({name, text});
    p = close + 1;
    return true;
}

bool XmlTreeIo::Reader::EndTag(const Byte*& s)
{
    if (m_open.empty())
        return Fail(s, "an end tag without its start tag");
    const Open& open = m_open.back();
    const Byte* p = s + 2;
    size_t i = 0;
    for (; p < m_end && (kBytes.of[*p] & kNameByte); ++p, ++i) {
        if (i == open.nameLength || *p != open.name[i])
            return Fail(s, "the end tag does not match the start tag");
    }
    if (i != open.nameLength)
        return Fail(s, "the end tag does not match the start tag");
    p = SkipBlanks(p);
    if (p == m_end || *p != '>')
        return Fail(p, "an end tag is not closed");
    Close();
    s = p + 1;
    return true;
}

// Ends the innermost open element: its children and body go to it.
void XmlTreeIo::Reader::Close()
{
    const Open& open = m_open.back();
    if (const size_t count = m_children.size() - open.firstChild) {
        XmlTree& sub = open.item->EnsureSubTree();
        auto* items = m_store.AllocateArray<XmlTreeItem*>(count);
        std::copy(m_children.begin() + static_cast<ptrdiff_t>(open.firstChild), m_children.end(), items);
        sub.m_items = items;
        sub.m_count = sub.m_capacity = static_cast<uint32_t>(count);
        m_children.resize(open.firstChild);
    }
    if (const size_t units = m_body.size() - open.bodyStart) {
        open.item->m_body = m_store.Hold(
            QString(reinterpret_cast<const QChar*>(m_body.data() + open.bodyStart), static_cast<qsizetype>(units)));
        m_body.resize(open.bodyStart);
    }
    m_open.pop_back();
}

// Comments and CDATA sections; every other "<!" is refused.
bool XmlTreeIo::Reader::Exclamation(const Byte*& s)
{
    const auto left = static_cast<size_t>(m_end - s);
    if (left >= 4 && std::memcmp(s, "<!--", 4) == 0) {
        const Byte* end = FindChecked(s + 4, "-->", 3, "a comment is not closed");
        if (!end)
            return false;
        s = end + 3;
        return true;
    }
    if (left >= 9 && std::memcmp(s, "<![CDATA[", 9) == 0) {
        if (m_open.empty())
            return Fail(s, "text outside the root element");
        const Byte* end = s + 9;
        for (;; ++end) {
            end = static_cast<const Byte*>(std::memchr(end, ']', static_cast<size_t>(m_end - end)));
            if (!end || m_end - end < 3)
                return Fail(s, "a CDATA section is not closed");
            if (end[1] == ']' && end[2] == '>')
                break;
        }
        if (!AppendText(s + 9, end, false))
            return false;
        s = end + 3;
        return true;
    }
    return Fail(s, "DOCTYPE and markup declarations are not allowed");
}

// Processing instructions (skipped) and the XML declaration.
bool XmlTreeIo::Reader::Question(const Byte*& s)
{
    const Byte* target = s + 2;
    if (target == m_end || !(kBytes.of[*target] & kNameStart))
        return Fail(s, "a processing instruction without a target");
    const Byte* targetEnd = NameEnd(target);
    const Byte* end = FindChecked(target, "?>", 2, "a processing instruction is not closed");
    if (!end)
        return false;
    const bool declaration =
        targetEnd - target == 3 && (target[0] | 0x20) == 'x' && (target[1] | 0x20) == 'm' && (target[2] | 0x20) == 'l';
    if (declaration && !Declaration(s, targetEnd, end))
        return false;
    s = end + 2;
    return true;
}

// The pseudo-attributes of an XML declaration, which must all stand before
// its "?>"; only UTF-8 may be declared.
bool XmlTreeIo::Reader::Declaration(const Byte* s, const Byte* p, const Byte* end)
{
    if (!m_open.empty())
        return Fail(s, "an XML declaration inside an element");
    if (p < end && !(kBytes.of[*p] & kBlank))
        return Fail(p, "a malformed XML declaration");
    bool encodingSeen = false;
    for (;;) {
        while (p < end && (kBytes.of[*p] & kBlank))
            ++p;
        if (p == end)
            return true;
        if (!(kBytes.of[*p] & kNameStart))
            return Fail(p, "a malformed XML declaration");
        const Byte* name = p;
        p = NameEnd(p);
        const Byte* nameEnd = p;
        while (p < end && (kBytes.of[*p] & kBlank))
            ++p;
        if (p == end || *p != '=')
            return Fail(p, "a malformed XML declaration");
        ++p;
        while (p < end && (kBytes.of[*p] & kBlank))
            ++p;
        if (p == end || (*p != '"' && *p != '\''))
            return Fail(p, "a malformed XML declaration");
        const Byte* value = p + 1;
        const auto* close = static_cast<const Byte*>(std::memchr(value, *p, static_cast<size_t>(end - value)));
        if (!close)
            return Fail(p, "a malformed XML declaration");
        if (!encodingSeen && nameEnd - name == 8 && std::memcmp(name, "encoding", 8) == 0) {
            encodingSeen = true;
            const QByteArray encoding(reinterpret_cast<const char*>(value), close - value);
            if (!encoding.isEmpty() && qstricmp(encoding.constData(), "UTF-8") != 0 &&
                qstricmp(encoding.constData(), "UTF8") != 0)
                return FailAt(value, QStringLiteral("the text declares the encoding \"%1\"; only UTF-8 is read")
                                         .arg(QString::fromUtf8(encoding)));
        }
        p = close + 1;
        if (p < end && (kBytes.of[*p] & kNameStart))
            return Fail(p, "a malformed XML declaration");
    }
}

bool XmlTreeIo::Reader::Run()
{
    const Byte* s = m_begin;
    if (m_end - s >= 3 && s[0] == 0xEF && s[1] == 0xBB && s[2] == 0xBF)
        s += 3;
    for (;;) {
        if (m_open.empty()) {
            s = SkipBlanks(s);
            if (s == m_end)
                break;
            if (*s != '<')
                return FailCharacter(s);
        } else {
            const Byte* text = s;
            s = SkipBlanks(s);
            if (s == m_end)
                return Fail(s, "an element is not closed");
            if (*s != '<') {
                const auto* lt = static_cast<const Byte*>(std::memchr(s, '<', static_cast<size_t>(m_end - s)));
                if (!lt)
                    lt = m_end;
                if (!AppendText(text, lt, true))
                    return false;
                if (lt == m_end)
                    return Fail(lt, "an element is not closed");
                s = lt;
            } else if (s != text && m_end - s >= 2 && s[1] == '/' && !m_open.back().hasNodes) {
                // Blanks are the body only when they are all the element holds.
                m_body.insert(m_body.end(), text, s);
                m_open.back().hasNodes = true;
            }
        }
        if (m_end - s < 2)
            return Fail(s, "a '<' at the end of the text");
        const Byte c = s[1];
        bool ok;
        if (kBytes.of[c] & kNameStart)
            ok = StartTag(s);
        else if (c == '/')
            ok = EndTag(s);
        else if (c == '!')
            ok = Exclamation(s);
        else if (c == '?')
            ok = Question(s);
        else
            ok = Fail(s, "a '<' that starts no markup");
        if (!ok)
            return false;
    }
    if (m_children.empty()) {
        m_what = QStringLiteral("no root element");
        m_where = SIZE_MAX;
        return false;
    }
    m_tree.Reserve(static_cast<uint32_t>(m_tree.m_count + m_children.size()));
    std::copy(m_children.begin(), m_children.end(), m_tree.m_items + m_tree.m_count);
    m_tree.m_count += static_cast<uint32_t>(m_children.size());
    return true;
}

QStringView XmlTreeIo::AttrValue(const XmlTreeItem& item, uint32_t k)
{
    return TextView(item.m_attrs[k].value);
}

// Fills the tree from the text at data. On failure the tree is empty, what
// says why and where is the byte offset the failure was found at (or
// SIZE_MAX when it has no place).
bool XmlTreeIo::Read(XmlTree& tree, const char* data, size_t size, QString& what, size_t& where)
{
    tree.Clear();
    where = SIZE_MAX;
    if (size > static_cast<size_t>(XMLTREE_MAX_SIZE)) {
        what = QStringLiteral("the text is larger than %1 bytes").arg(XMLTREE_MAX_SIZE);
        return false;
    }
    Reader reader(tree, data, size);
    if (reader.Run())
        return true;
    tree.Clear();
    what = reader.m_what;
    where = reader.m_where;
    return false;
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
    const size_t size = static_cast<size_t>(data.size());
    QString what;
    size_t where = 0;
    if (XmlTreeIo::Read(tree, data.constData(), size, what, where))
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
    if (where != SIZE_MAX)
        what = Located(data.constData(), static_cast<size_t>(data.size()), where, what);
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
