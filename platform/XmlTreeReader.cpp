#include "platform/XmlTree.h"

#include "platform/DataFile.h"
#include "platform/XmlTreeStore.h"

#include "platform/XmlChars.h"

#include <QHash>
#include <QSet>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// Reading is strict: the input must be well-formed XML 1.0 (fifth edition)
// in UTF-8 (UTF-16 is refused), without DOCTYPE or other declarations, so
// with only the five predefined entities. Every production is held to: one
// root element, names, references to allowed characters, comments without
// "--", no "]]>" in text and no '<' in values, processing instructions whose
// target is not "xml" in any case, and the XML declaration only at the very
// start with its pseudo-attributes in order and their values well spelt.
// Size, node count, depth and the tree's memory are bounded. One pass checks and parses the
// markup and decodes every text and value straight into the tree's store;
// the text is never rewritten. A name's characters beyond ASCII are checked
// once per spelling, on its first sight.

namespace {

using xmlchars::Hex4;
using xmlchars::kEsc;
using xmlchars::ReferenceLength;
using xmlchars::Utf8CharLength;
using xmltree::kNoString;
using xmltree::kNoText;

// ---------------------------------------------------------------- checking

// The place of a fault as line and column, the lines before fault.counted
// being known.
QString Located(const char* data, size_t size, const XmlReadFault& fault)
{
    const size_t offset = std::clamp(fault.where, fault.counted, size);
    int line = fault.line;
    size_t lineStart = fault.lineStart;
    for (size_t i = fault.counted; i < offset; ++i) {
        if (data[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    return QStringLiteral("line %1, column %2: %3").arg(line).arg(offset - lineStart + 1).arg(fault.what);
}

// ---------------------------------------------------------------- counting

// The '<' and '=' bytes of the text.
qint64 CountMarks(const char* data, size_t size)
{
    qint64 marks = 0;
    size_t i = 0;
#ifdef __SSE2__
    // Sixteen bytes at a time, counted in byte lanes that are summed before
    // any of them can pass 255.
    const __m128i lt = _mm_set1_epi8('<');
    const __m128i eq = _mm_set1_epi8('=');
    const __m128i zero = _mm_setzero_si128();
    while (size - i >= 16) {
        __m128i lanes = zero;
        for (int round = 0; round < 255 && size - i >= 16; ++round, i += 16) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
            lanes = _mm_sub_epi8(lanes, _mm_or_si128(_mm_cmpeq_epi8(x, lt), _mm_cmpeq_epi8(x, eq)));
        }
        const __m128i sums = _mm_sad_epu8(lanes, zero);
        marks += _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
    }
#endif
    for (; i < size; ++i)
        marks += (data[i] == '<') + (data[i] == '=');
    return marks;
}

// The place of the element or attribute past limit, counted without reading
// the text, or SIZE_MAX when there are not that many: a document over the
// bound is refused before any of it is built. A start tag counts one, and
// each '=' in it outside quoted values one more; end tags, comments, CDATA
// sections, processing instructions and declarations count nothing. The
// count is exact for a well-formed text (a malformed one is refused by the
// reading anyway). No element takes fewer than four bytes ("<a/>") and no
// attribute fewer than five (" a=''"), so a text too short to hold more is
// not looked at, and one that holds fewer '<' and '=' bytes than the bound
// is passed over in a plain count.
size_t PastNodeLimit(const char* data, size_t size, qint64 limit)
{
    if (static_cast<qint64>(size / 4) <= limit)
        return SIZE_MAX;
    if (CountMarks(data, size) <= limit)
        return SIZE_MAX;
    const char* p = data;
    const char* const end = data + size;
    auto skipPast = [&](const char* from, std::string_view close) -> const char* {
        const std::string_view rest(from, static_cast<size_t>(end - from));
        const size_t at = rest.find(close);
        return at == std::string_view::npos ? end : from + at + close.size();
    };
    qint64 nodes = 0;
    while (p < end) {
        p = static_cast<const char*>(std::memchr(p, '<', static_cast<size_t>(end - p)));
        if (!p || end - p < 2)
            break;
        const std::string_view at(p, static_cast<size_t>(end - p));
        if (p[1] == '/' || p[1] == '!') {
            if (at.starts_with("<!--"))
                p = skipPast(p + 4, "-->");
            else if (at.starts_with("<![CDATA["))
                p = skipPast(p + 9, "]]>");
            else
                p += 2;
            continue;
        }
        if (p[1] == '?') {
            p = skipPast(p + 2, "?>");
            continue;
        }
        if (++nodes > limit)
            return static_cast<size_t>(p - data);
        for (++p; p < end && *p != '>'; ++p) {
            if (*p == '"' || *p == '\'') {
                const auto* close = static_cast<const char*>(std::memchr(p + 1, *p, static_cast<size_t>(end - p - 1)));
                if (!close)
                    return SIZE_MAX;
                p = close;
            } else if (*p == '=' && ++nodes > limit) {
                return static_cast<size_t>(p - data);
            }
        }
    }
    return SIZE_MAX;
}

// ---------------------------------------------------------------- reading

// Decodes one raw text (a value or a piece of element text as it stands in
// the input) of n bytes, or up to the first byte stop (a value's closing
// quote; none when -1), into out, which has room for n + kDecodeSlack units,
// and returns the number of units; used gets the bytes taken. The input may
// be read up to readable (past its n bytes, never before them). References
// are decoded where refs is set (not in CDATA). A '<' ends a text with a stop
// as a fault. On a fault it returns SIZE_MAX with the fault's byte offset and
// its reason in fault.
struct DecodeFault {
    size_t at = 0;
    const char* what = nullptr;
};

// Printable ASCII that stands for itself in any text, but for the bytes that
// may end a value.
struct TextPlainTable {
    bool plain[256] = {};
    constexpr TextPlainTable()
    {
        for (int c = 0x20; c < 0x7F; ++c)
            plain[c] = c != '&' && c != '<' && c != '"' && c != '\'';
    }
};
constexpr TextPlainTable kTextPlain;

constexpr size_t kDecodeSlack = 15;

size_t DecodeText(const char* s, size_t n, const char* readable, int stop, bool refs, char16_t* out, size_t& used,
                  DecodeFault& fault)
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
#ifdef __SSE2__
    const __m128i stopByte = _mm_set1_epi8(static_cast<char>(stop < 0 ? '&' : stop));
#endif
    while (i < n) {
#ifdef __SSE2__
        // Sixteen plain bytes at a time: printable ASCII other than '&', '<'
        // and the stop. The mask has a bit for each, and all sixteen units
        // are stored (every byte gives at most one unit).
        auto plain = [&](size_t at) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u + at));
            // 0x20 to 0x7E are the bytes that one more leaves above 0x20 as signed bytes.
            const __m128i printable = _mm_cmpgt_epi8(_mm_add_epi8(x, _mm_set1_epi8(1)), _mm_set1_epi8(0x20));
            const __m128i special =
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('&')), _mm_cmpeq_epi8(x, _mm_set1_epi8('<'))),
                             _mm_cmpeq_epi8(x, stopByte));
            const __m128i zero = _mm_setzero_si128();
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + o), _mm_unpacklo_epi8(x, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + o + 8), _mm_unpackhi_epi8(x, zero));
            return static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(special, printable)));
        };
        unsigned mask = 0xFFFF;
        while (n - i >= 16 && (mask = plain(i)) == 0xFFFF) {
            i += 16;
            o += 16;
        }
        if (mask == 0xFFFF && i < n && readable - (s + i) >= 16) {
            // The last bytes of the text, where sixteen can be read: those
            // past it count as plain, and the units stored for them lie
            // within the slack.
            mask = (plain(i) | ~((1u << (n - i)) - 1)) & 0xFFFF;
            if (mask == 0xFFFF) {
                o += n - i;
                i = n;
            }
        }
        if (mask != 0xFFFF) {
            const auto k = static_cast<size_t>(__builtin_ctz(~mask));
            i += k;
            o += k;
        }
#endif
        while (i < n && kTextPlain.plain[u[i]])
            out[o++] = u[i++];
        if (i == n)
            break;
        const unsigned c = u[i];
        if (static_cast<int>(c) == stop)
            break;
        if (c >= 0x80) {
            const size_t len = Utf8CharLength(u + i, n - i);
            if (len == 0) {
                fault = {i, "invalid UTF-8 or a character that XML does not allow"};
                return SIZE_MAX;
            }
            put(xmlchars::Utf8Decode(u + i, len));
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
        } else if (c == '<' && stop >= 0) {
            fault = {i, "a '<' in an attribute value"};
            return SIZE_MAX;
        } else if (c == '&' || c == '<' || c == '"' || c == '\'' || c == '\t' || c == '\n' || c == '\r' || c == 0x7F) {
            out[o++] = static_cast<char16_t>(c);
            ++i;
        } else {
            fault = {i, "a control character that XML does not allow"};
            return SIZE_MAX;
        }
    }
    used = i;
    return escapes ? xmlchars::UndoEscapes(out, o) : o;
}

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

// The mask of a word loaded from memory that keeps its first n bytes (n < 8).
constexpr uint64_t FirstBytesMask(size_t n)
{
    if constexpr (std::endian::native == std::endian::little)
        return (uint64_t{1} << (8 * n)) - 1;
    else
        return n == 0 ? 0 : ~(~uint64_t{0} >> (8 * n));
}

// The masks of two words loaded from memory that keep their first n bytes
// together (n up to 16).
struct KeyMasks {
    uint64_t of[17][2] = {};
    constexpr KeyMasks()
    {
        for (size_t n = 0; n <= 16; ++n) {
            of[n][0] = n >= 8 ? ~uint64_t{0} : FirstBytesMask(n);
            of[n][1] = n >= 16 ? ~uint64_t{0} : n <= 8 ? 0 : FirstBytesMask(n - 8);
        }
    }
};
constexpr KeyMasks kKeyMasks;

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
    // The table takes the low bits, and a product's low bits hear only the
    // input's low bits: mixed once more, so that names that differ only in
    // their last bytes ("a1000000", "a1000001", ...) do not fall on one run
    // of slots.
    h ^= h >> 32;
    h *= 0xD6E8FEB86659FD93ull;
    return static_cast<uint32_t>(h >> 32);
}

// Whether two slices of n bytes are equal; short names and values are
// compared in a few loads instead of a call.
Q_ALWAYS_INLINE bool SameBytes(const unsigned char* a, const unsigned char* b, size_t n)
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
//
// The tree may take XMLTREE_MEMORY_PER_BYTE times the text's size: beyond
// that the text is refused as having too many elements and attributes.
// Where the text may be handed back, the pages read are given back to the
// system as the reading goes on, so that the text and the tree are not held
// whole at once: nothing read is looked at again (the open elements' names
// are kept apart, and the lines counted for the place of a fault).
class XmlTreeIo::Reader {
public:
    Reader(XmlTree& tree, const char* data, size_t size, bool handBack)
        : m_tree(tree), m_store(*tree.m_store), m_begin(reinterpret_cast<const Byte*>(data)), m_end(m_begin + size),
          m_budget(std::max<size_t>(XMLTREE_MEMORY_PER_BYTE * size, XMLTREE_MEMORY_FLOOR))
    {
        m_slots.resize(64);
        if (handBack) {
            m_page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
            m_handedBackTo = PageBelow(m_begin + m_page - 1);
            m_handBackFrom = reinterpret_cast<uintptr_t>(m_handedBackTo) + kHandBackStep;
        }
    }

    bool Run();

    XmlReadFault m_fault;

private:
    using Byte = unsigned char;

    struct Open {
        size_t nameAt; // its spelling, in m_nameBytes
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
    // short spelling, by hash. Only short spellings are kept (two words each,
    // padded with zeros, in a table of 32 kB that stays near in the caches):
    // longer values (names) are mostly unique, and hashing them only costs.
    static constexpr size_t kLongestCachedValue = 16;
    struct ValueSlot {
        uint64_t raw[2] = {0, 0};
        size_t length = 0;
        const char16_t* text = nullptr;
    };
    static constexpr size_t kValueSlotBits = 10;
    // A held name, and where its spelling is kept (in m_nameBytes): the end
    // tag of an element is matched against it, as the text of the start tag
    // may have been handed back by then.
    struct Name {
        const QString* held = nullptr;
        size_t at = 0;
    };
    // A short spelling met lately, and its held name.
    struct RecentName {
        Byte raw[16];
        size_t length = SIZE_MAX;
        Name name;
    };
    static constexpr size_t kRecentNames = 4;

    bool Fail(const Byte* at, const char* what)
    {
        m_fault.where = static_cast<size_t>(at - m_begin);
        m_fault.what = QString::fromLatin1(what);
        return false;
    }
    bool FailAt(const Byte* at, QString what)
    {
        m_fault.where = static_cast<size_t>(at - m_begin);
        m_fault.what = std::move(what);
        return false;
    }
    // One more element or attribute: within the bounds of their number and
    // of the tree's memory (looked at now and then).
    bool CountNode(const Byte* at) { return ++m_nodes < m_nextNodeCheck || CheckNodes(at); }
    bool CheckNodes(const Byte* at);
    size_t Memory(const Byte* at) const;
    static constexpr qint64 kBudgetEvery = 1023;

    const Byte* PageBelow(const Byte* p) const
    {
        return reinterpret_cast<const Byte*>(reinterpret_cast<uintptr_t>(p) & ~(m_page - 1));
    }
    // Hands the pages of the text before p back, a step at a time.
    void HandBack(const Byte* p)
    {
        if (reinterpret_cast<uintptr_t>(p) >= m_handBackFrom)
            HandBackNow(p);
    }
    void HandBackNow(const Byte* p);
    static constexpr size_t kHandBackStep = 1024 * 1024;
    bool FailCharacter(const Byte* at);

    const Byte* SkipBlanks(const Byte* p) const
    {
        while (p < m_end && (kBytes.of[*p] & kBlank))
            ++p;
        return p;
    }
    // The same where the markup mostly spells no blanks before c.
    const Byte* SkipBlanksBefore(const Byte* p, Byte c) const { return p < m_end && *p == c ? p : SkipBlanks(p); }
    // The same for runs that may be long (line breaks and indentation).
    const Byte* SkipBlankRun(const Byte* p) const
    {
#ifdef __SSE2__
        for (; m_end - p >= 16; p += 16) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i blank = _mm_or_si128(
                _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(x, _mm_set1_epi8('\n'))),
                _mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('\t')), _mm_cmpeq_epi8(x, _mm_set1_epi8('\r'))));
            const auto mask = static_cast<unsigned>(_mm_movemask_epi8(blank));
            if (mask != 0xFFFF)
                return p + __builtin_ctz(~mask);
        }
#endif
        return SkipBlanks(p);
    }
    const Byte* NameEnd(const Byte* p) const
    {
        while (p < m_end && (kBytes.of[*p] & kNameByte))
            ++p;
        return p;
    }
    const Byte* FindChecked(const Byte* p, const char* end, size_t endLength, const char* missing);
    // The first "]]>" from p to end, or null.
    static const Byte* FindCDataEnd(const Byte* p, const Byte* end)
    {
        while (const auto* b = static_cast<const Byte*>(std::memchr(p, ']', static_cast<size_t>(end - p)))) {
            if (end - b >= 3 && b[1] == ']' && b[2] == '>')
                return b;
            p = b + 1;
        }
        return nullptr;
    }

    // The closing quote of a value that starts at p, or null; lt gets the
    // first '<' before it, or null. One pass: values are mostly short.
    const Byte* FindValueEnd(const Byte* p, Byte quote, const Byte*& lt) const
    {
#ifdef __SSE2__
        const __m128i q = _mm_set1_epi8(static_cast<char>(quote));
        const __m128i angle = _mm_set1_epi8('<');
        for (; m_end - p >= 16; p += 16) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const auto atQuote = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, q)));
            const auto atAngle = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, angle)));
            if (!(atQuote | atAngle))
                continue;
            if (atAngle && !lt && (!atQuote || __builtin_ctz(atAngle) < __builtin_ctz(atQuote)))
                lt = p + __builtin_ctz(atAngle);
            if (atQuote)
                return p + __builtin_ctz(atQuote);
        }
#endif
        for (; p < m_end; ++p) {
            if (*p == quote)
                return p;
            if (*p == '<' && !lt)
                lt = p;
        }
        return nullptr;
    }
    Name Intern(const Byte* raw, const Byte* rawEnd);
    // The name that starts at p, which goes past it: the spelling recent
    // stands for is tried first, without looking for the name's end.
    Name ReadName(RecentName& recent, const Byte*& p);
    Name InternAndRemember(RecentName& recent, const Byte* raw, const Byte* rawEnd);
    Name NewName(NameSlot& slot, const Byte* raw);
    bool CheckName(const Byte* p, const Byte* end);
    // The closing quote of a value that starts at p, where it comes within
    // its first sixteen bytes with no '<' before it; null otherwise.
    const Byte* ShortValueEnd(const Byte* p, Byte quote) const
    {
#ifdef __SSE2__
        if (m_end - p < 16)
            return nullptr;
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const auto quotes =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_set1_epi8(static_cast<char>(quote)))));
        const auto angles = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_set1_epi8('<'))));
        // Bits up to the first quote's, and that of the quote itself.
        const unsigned upTo = quotes ^ (quotes - 1);
        if (!quotes || (angles & upTo))
            return nullptr;
        return p + __builtin_ctz(quotes);
#else
        for (const Byte* end = p + std::min<ptrdiff_t>(m_end - p, 16); p < end && *p != '<'; ++p) {
            if (*p == quote)
                return p;
        }
        return nullptr;
#endif
    }
    const char16_t* LongValue(const Byte* value, Byte quote, const Byte*& close);
    static constexpr size_t kLongestReadValue = 512;
    const char16_t* Value(const Byte* raw, const Byte* rawEnd);
    const char16_t* NewValue(const Byte* raw, size_t length);
    bool AppendText(const Byte* raw, const Byte* rawEnd, bool refs);

    bool StartTag(const Byte*& s);
    bool Attribute(const Byte*& p);
    bool EndTag(const Byte*& s);
    bool Exclamation(const Byte*& s);
    bool Question(const Byte*& s);
    // From after the target "xml" to the "?>" at end.
    bool Declaration(const Byte* p, const Byte* end);
    void Close();

    XmlTree& m_tree;
    XmlTreeStore& m_store;
    const Byte* const m_begin;
    const Byte* const m_end;
    const Byte* m_start = nullptr; // after a byte-order mark: where a declaration may stand
    qint64 m_nodes = 0;
    qint64 m_nextNodeCheck = 1; // the count at which CheckNodes looks again
    const size_t m_budget;
    size_t m_page = 0; // when the text is handed back
    const Byte* m_handedBackTo = nullptr;
    uintptr_t m_handBackFrom = UINTPTR_MAX; // where the next step is handed back
    std::vector<Open> m_open;
    std::vector<XmlTreeItem*> m_children;
    std::vector<char16_t> m_body;
    std::vector<XmlTreeItem::Attr> m_attrs;
    QSet<const QString*> m_attrNames; // of a tag with many attributes
    std::vector<NameSlot> m_slots;
    std::vector<Byte> m_nameBytes;
    size_t m_slotsUsed = 0;
    QHash<QString, const QString*> m_heldNames;
    ValueSlot m_values[size_t{1} << kValueSlotBits];
    RecentName m_recentNames[kRecentNames];
    RecentName m_recentElement;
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

// About the memory of the tree so far and of what the reading keeps. The
// reading's own tables count twice their room: growing one holds its old
// room and its new one at once. A text handed back counts what is left of it.
size_t XmlTreeIo::Reader::Memory(const Byte* at) const
{
    constexpr size_t kHeldName = 48; // a key, its name and the table's share
    const size_t tables =
        m_children.capacity() * sizeof(XmlTreeItem*) + m_body.capacity() * sizeof(char16_t) +
        m_slots.capacity() * sizeof(NameSlot) + m_nameBytes.capacity() +
        static_cast<size_t>(m_heldNames.size()) * kHeldName + m_attrs.capacity() * sizeof(XmlTreeItem::Attr) +
        static_cast<size_t>(m_attrNames.capacity()) * sizeof(void*) * 2 + m_open.capacity() * sizeof(Open);
    const size_t text = m_page ? static_cast<size_t>(m_end - std::min(at, m_handedBackTo)) : 0;
    return m_store.Bytes() + 2 * tables + text;
}

// The count of elements and attributes within its bound, and the tree's
// memory within its own at every kBudgetEvery + 1 of them.
bool XmlTreeIo::Reader::CheckNodes(const Byte* at)
{
    if (m_nodes > XMLTREE_MAX_NODES || ((m_nodes & kBudgetEvery) == 0 && Memory(at) > m_budget))
        return Fail(at, "too many elements and attributes");
    m_nextNodeCheck = std::min((m_nodes | kBudgetEvery) + 1, XMLTREE_MAX_NODES + 1);
    return true;
}

void XmlTreeIo::Reader::HandBackNow(const Byte* p)
{
    const Byte* to = PageBelow(p);
    if (to <= m_handedBackTo)
        return;
    // The lines before it, for the place of a fault found later.
    for (const Byte* q = m_begin + m_fault.counted; q < to; ++q) {
        q = static_cast<const Byte*>(std::memchr(q, '\n', static_cast<size_t>(to - q)));
        if (!q)
            break;
        ++m_fault.line;
        m_fault.lineStart = static_cast<size_t>(q + 1 - m_begin);
    }
    m_fault.counted = static_cast<size_t>(to - m_begin);
    madvise(const_cast<Byte*>(m_handedBackTo), static_cast<size_t>(to - m_handedBackTo), MADV_DONTNEED);
    m_handedBackTo = to;
    m_handBackFrom = reinterpret_cast<uintptr_t>(to) + kHandBackStep;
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

// Every tag calls these few: they are kept in line.
Q_ALWAYS_INLINE XmlTreeIo::Reader::Name XmlTreeIo::Reader::ReadName(RecentName& recent, const Byte*& p)
{
    const Byte* raw = p;
    const size_t length = recent.length;
    if (static_cast<size_t>(m_end - raw) > length && SameBytes(recent.raw, raw, length) &&
        !(kBytes.of[raw[length]] & kNameByte)) {
        p = raw + length;
        return recent.name;
    }
    p = NameEnd(raw);
    return InternAndRemember(recent, raw, p);
}

XmlTreeIo::Reader::Name XmlTreeIo::Reader::InternAndRemember(RecentName& recent, const Byte* raw, const Byte* rawEnd)
{
    const auto length = static_cast<size_t>(rawEnd - raw);
    const Name name = Intern(raw, rawEnd);
    if (name.held && length <= sizeof recent.raw) {
        std::memcpy(recent.raw, raw, length);
        recent.length = length;
        recent.name = name;
    }
    return name;
}

XmlTreeIo::Reader::Name XmlTreeIo::Reader::Intern(const Byte* raw, const Byte* rawEnd)
{
    const auto length = static_cast<size_t>(rawEnd - raw);
    const uint32_t hash = HashBytes(raw, length);
    const size_t mask = m_slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        NameSlot& slot = m_slots[i];
        if (!slot.name)
            return NewName(slot = {0, length, hash, nullptr}, raw);
        if (slot.hash == hash && slot.length == length && SameBytes(m_nameBytes.data() + slot.at, raw, length))
            return {slot.name, slot.at};
    }
}

// Whether the bytes from p to end spell an XML name. The byte classes let
// only ASCII name characters into a name; the others are checked here.
bool XmlTreeIo::Reader::CheckName(const Byte* p, const Byte* end)
{
    for (const Byte* first = p; p < end;) {
        if (*p < 0x80) {
            ++p;
            continue;
        }
        const size_t length = Utf8CharLength(p, static_cast<size_t>(end - p));
        if (length == 0)
            return FailCharacter(p);
        const uint32_t cp = xmlchars::Utf8Decode(p, length);
        if (!(p == first ? xmlchars::IsNameStartChar(cp) : xmlchars::IsNameChar(cp)))
            return Fail(p, p == first ? "a name starts with a character that may not start a name"
                                      : "a name holds a character that a name may not hold");
        p += length;
    }
    return true;
}

// A spelling seen for the first time: check it and hold its name.
XmlTreeIo::Reader::Name XmlTreeIo::Reader::NewName(NameSlot& slot, const Byte* raw)
{
    if (!CheckName(raw, raw + slot.length)) {
        slot = NameSlot();
        return {};
    }
    const QString decoded = xmlchars::DecodeName(reinterpret_cast<const char*>(raw), slot.length);
    const QString*& held = m_heldNames[decoded];
    if (!held)
        held = m_store.Hold(decoded);
    slot.name = held;
    const size_t at = slot.at = m_nameBytes.size();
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
    return {held, at};
}

Q_ALWAYS_INLINE const char16_t* XmlTreeIo::Reader::Value(const Byte* raw, const Byte* rawEnd)
{
    const auto length = static_cast<size_t>(rawEnd - raw);
    if (length == 0)
        return kNoText + 2;
    if (length > kLongestCachedValue)
        return NewValue(raw, length);
    // The bytes past the value are cleared. The key is kept in registers:
    // its words are never stored before the value is found.
    uint64_t key0;
    uint64_t key1;
    if (m_end - raw >= 16) {
        key0 = Load8(raw) & kKeyMasks.of[length][0];
        key1 = Load8(raw + 8) & kKeyMasks.of[length][1];
    } else {
        uint64_t key[2] = {0, 0};
        std::memcpy(key, raw, length);
        key0 = key[0];
        key1 = key[1];
    }
    // One product: its top bits hear every bit of both words.
    ValueSlot& slot = m_values[((key0 ^ std::rotl(key1, 29)) * 0x9E3779B97F4A7C15ull) >> (64 - kValueSlotBits)];
    if (slot.length == length && slot.raw[0] == key0 && slot.raw[1] == key1)
        return slot.text;
    const char16_t* text = NewValue(raw, length);
    if (text)
        slot = {{key0, key1}, length, text};
    return text;
}

// The value that starts at value, decoded, and its closing quote in close;
// null (no fault noted) where it is not closed, holds a '<' or is not well
// spelt, and where it is longer than kLongestReadValue.
const char16_t* XmlTreeIo::Reader::LongValue(const Byte* value, Byte quote, const Byte*& close)
{
    const size_t room = std::min<size_t>(static_cast<size_t>(m_end - value), kLongestReadValue);
    char16_t* text = m_store.BeginText(room + kDecodeSlack);
    size_t used = 0;
    DecodeFault fault;
    const size_t units = DecodeText(reinterpret_cast<const char*>(value), room, reinterpret_cast<const char*>(m_end),
                                    quote, true, text, used, fault);
    if (units == SIZE_MAX || used == room) {
        m_store.CommitText(text, 0);
        return nullptr;
    }
    close = value + used;
    return m_store.CommitText(text, units);
}

// A value not met lately: decoded into the store.
const char16_t* XmlTreeIo::Reader::NewValue(const Byte* raw, size_t length)
{
    char16_t* text = m_store.BeginText(length + kDecodeSlack);
    DecodeFault fault;
    size_t used = 0;
    const size_t units = DecodeText(reinterpret_cast<const char*>(raw), length, reinterpret_cast<const char*>(m_end),
                                    -1, true, text, used, fault);
    if (units == SIZE_MAX) {
        m_store.CommitText(text, 0);
        Fail(raw + fault.at, fault.what);
        return nullptr;
    }
    return m_store.CommitText(text, units);
}

// Appends a piece of element text (a run of text or a CDATA section) to the
// body of the innermost open element.
bool XmlTreeIo::Reader::AppendText(const Byte* raw, const Byte* rawEnd, bool refs)
{
    const auto length = static_cast<size_t>(rawEnd - raw);
    const size_t old = m_body.size();
    m_body.resize(old + length + kDecodeSlack);
    DecodeFault fault;
    size_t used = 0;
    const size_t units = DecodeText(reinterpret_cast<const char*>(raw), length, reinterpret_cast<const char*>(m_end),
                                    -1, refs, m_body.data() + old, used, fault);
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
    if (!CountNode(s))
        return false;
    const Byte* p = s + 1;
    const Name name = ReadName(m_recentElement, p);
    if (!name.held)
        return false;
    const auto nameLength = static_cast<size_t>(p - s - 1);
    // Closed elements hand their children over, so at the top level
    // m_children holds the root elements.
    if (m_open.empty() && !m_children.empty())
        return Fail(s, "a second root element");

    m_attrs.clear();
    bool empty = false;
    for (;;) {
        HandBack(p);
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
        p = SkipBlanks(p + 1);
        if (p < m_end && (kBytes.of[*p] & kNameStart)) {
            if (!Attribute(p))
                return false;
            if (p < m_end && (kBytes.of[*p] & kNameStart))
                return Fail(p, "no blank between attributes");
        }
    }
    const size_t count = m_attrs.size();
    XmlTreeItem* item;
    XmlTreeItem::Attr* attrs;
    if (m_open.empty()) {
        item = m_tree.CreateItem(*name.held, kNoString); // a derived tree makes its own items
        item->m_name = name.held;
        attrs = count ? m_store.AllocateArray<XmlTreeItem::Attr>(count) : nullptr;
    } else {
        // The item and its attributes side by side.
        static_assert(sizeof(XmlTreeItem) % alignof(XmlTreeItem::Attr) == 0);
        void* room = m_store.Allocate(sizeof(XmlTreeItem) + count * sizeof(XmlTreeItem::Attr), alignof(XmlTreeItem));
        item = new (room) XmlTreeItem(m_store, name.held);
        attrs = reinterpret_cast<XmlTreeItem::Attr*>(item + 1);
        m_open.back().hasNodes = true;
    }
    m_children.push_back(item);
    if (count) {
        // A few pairs: copied in line rather than by a call.
        for (size_t k = 0; k < count; ++k)
            attrs[k] = m_attrs[k];
        item->m_attrs = attrs;
        item->m_attrCount = item->m_attrCapacity = static_cast<uint32_t>(count);
    }
    if (!empty)
        m_open.push_back({name.at, nameLength, item, m_children.size(), m_body.size(), false});
    s = p;
    return true;
}

Q_ALWAYS_INLINE bool XmlTreeIo::Reader::Attribute(const Byte*& p)
{
    const Byte* raw = p;
    // Tags of one kind spell their attributes alike: the name last seen at
    // this place of a tag is tried first.
    const size_t place = m_attrs.size();
    const QString* name =
        place < kRecentNames ? ReadName(m_recentNames[place], p).held : Intern(raw, p = NameEnd(p)).held;
    if (!name)
        return false;
    p = SkipBlanksBefore(p, '=');
    if (p == m_end || *p != '=')
        return Fail(p, "an attribute without a value");
    if (!CountNode(p))
        return false;
    p = SkipBlanksBefore(p + 1, '"');
    if (p == m_end || (*p != '"' && *p != '\''))
        return Fail(p, "an attribute value without quotes");
    const Byte quote = *p;
    const Byte* value = p + 1;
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
    const Byte* close = nullptr;
    const char16_t* text = nullptr;
    if (!twice) {
        // A short value may have been met before; a longer one is decoded
        // as its end is looked for.
        close = ShortValueEnd(value, quote);
        text = close ? Value(value, close) : LongValue(value, quote, close);
    }
    if (!text) {
        // Something is amiss: the fault is the first of these.
        const Byte* lt = nullptr;
        close = FindValueEnd(value, quote, lt);
        if (!close)
            return Fail(p, "an attribute value is not closed");
        if (twice)
            return FailAt(raw, QStringLiteral("attribute \"%1\" appears twice").arg(*name));
        if (lt)
            return Fail(lt, "a '<' in an attribute value");
        text = Value(value, close);
        if (!text)
            return false;
    }
    m_attrs.push_back({name, text});
    p = close + 1;
    return true;
}

bool XmlTreeIo::Reader::EndTag(const Byte*& s)
{
    if (m_open.empty())
        return Fail(s, "an end tag without its start tag");
    const Open& open = m_open.back();
    const Byte* openName = m_nameBytes.data() + open.nameAt;
    const Byte* p = s + 2;
    const size_t length = open.nameLength;
    const auto left = static_cast<size_t>(m_end - p);
    if (left < length || !SameBytes(openName, p, length) || (left > length && (kBytes.of[p[length]] & kNameByte)))
        return Fail(s, "the end tag does not match the start tag");
    p = SkipBlanks(p + length);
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
        // "--" ends a comment: it must be followed by ">", and the comment
        // may not end in "--->".
        const Byte* end = FindChecked(s + 4, "--", 2, "a comment is not closed");
        if (!end)
            return false;
        if (m_end - end < 3 || end[2] != '>')
            return Fail(end, "\"--\" inside a comment (or a comment ending in \"--->\")");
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
    if (!CheckName(target, targetEnd))
        return false;
    const Byte* end = FindChecked(targetEnd, "?>", 2, "a processing instruction is not closed");
    if (!end)
        return false;
    if (end != targetEnd && !(kBytes.of[*targetEnd] & kBlank))
        return Fail(targetEnd, "no blank after the target of a processing instruction");
    const bool xml =
        targetEnd - target == 3 && (target[0] | 0x20) == 'x' && (target[1] | 0x20) == 'm' && (target[2] | 0x20) == 'l';
    if (xml) {
        // "xml" in any case is reserved: only the declaration, at the very
        // start, may use it.
        if (std::memcmp(target, "xml", 3) != 0)
            return Fail(target, "a processing instruction target \"xml\" in another case");
        if (s != m_start)
            return Fail(s, "an XML declaration that is not at the very start");
        if (!Declaration(targetEnd, end))
            return false;
    }
    s = end + 2;
    return true;
}

// [23] XMLDecl: S "version" Eq VersionNum, then optionally S "encoding" Eq
// EncName and S "standalone" Eq ("yes" | "no"), in this order, then S? "?>".
// Only UTF-8 may be declared.
bool XmlTreeIo::Reader::Declaration(const Byte* p, const Byte* end)
{
    static const char* const kNames[] = {"version", "encoding", "standalone"};
    int next = 0; // the first pseudo-attribute that may still come
    for (;;) {
        const Byte* blank = p;
        while (p < end && (kBytes.of[*p] & kBlank))
            ++p;
        if (p == end)
            break;
        if (p == blank)
            return Fail(p, "no blank before a pseudo-attribute of the XML declaration");
        const Byte* name = p;
        p = NameEnd(p);
        const auto nameLength = static_cast<size_t>(p - name);
        int which = next;
        while (which < 3 &&
               !(std::strlen(kNames[which]) == nameLength && std::memcmp(name, kNames[which], nameLength) == 0))
            ++which;
        if (which == 3)
            return Fail(name, "an unknown, repeated or misplaced pseudo-attribute in the XML declaration");
        if (which > 0 && next == 0)
            return Fail(name, "the XML declaration does not start with its version");
        next = which + 1;
        while (p < end && (kBytes.of[*p] & kBlank))
            ++p;
        if (p == end || *p != '=')
            return Fail(p, "a pseudo-attribute of the XML declaration without a value");
        ++p;
        while (p < end && (kBytes.of[*p] & kBlank))
            ++p;
        if (p == end || (*p != '"' && *p != '\''))
            return Fail(p, "a value of the XML declaration without quotes");
        const Byte* value = p + 1;
        const auto* close = static_cast<const Byte*>(std::memchr(value, *p, static_cast<size_t>(end - value)));
        if (!close)
            return Fail(p, "a value of the XML declaration is not closed");
        const std::string_view v(reinterpret_cast<const char*>(value), static_cast<size_t>(close - value));
        auto digits = [](std::string_view t) {
            return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
        };
        auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
        if (which == 0 && !(v.substr(0, 2) == "1." && digits(v.substr(2))))
            return Fail(value, "a bad version number in the XML declaration");
        if (which == 1) {
            const bool encName = !v.empty() && letter(v[0]) && std::all_of(v.begin(), v.end(), [&](char c) {
                return letter(c) || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
            });
            if (!encName)
                return Fail(value, "a bad encoding name in the XML declaration");
            const QByteArray encoding(v.data(), static_cast<qsizetype>(v.size()));
            if (qstricmp(encoding.constData(), "UTF-8") != 0 && qstricmp(encoding.constData(), "UTF8") != 0)
                return FailAt(value, QStringLiteral("the text declares the encoding \"%1\"; only UTF-8 is read")
                                         .arg(QString::fromLatin1(encoding)));
        }
        if (which == 2 && v != "yes" && v != "no")
            return Fail(value, "standalone is neither \"yes\" nor \"no\" in the XML declaration");
        p = close + 1;
    }
    if (next == 0)
        return Fail(end, "an XML declaration without its version");
    return true;
}

bool XmlTreeIo::Reader::Run()
{
    const Byte* s = m_begin;
    // UTF-16 by its byte-order mark, or without one by its first '<'.
    if (m_end - s >= 2 && ((s[0] == 0xFF && s[1] == 0xFE) || (s[0] == 0xFE && s[1] == 0xFF) ||
                           (s[0] == 0 && s[1] == '<') || (s[0] == '<' && s[1] == 0)))
        return Fail(s, "UTF-16 text; the format is UTF-8");
    if (m_end - s >= 3 && s[0] == 0xEF && s[1] == 0xBB && s[2] == 0xBF)
        s += 3;
    m_start = s;
    for (;;) {
        HandBack(s);
        if (m_open.empty()) {
            s = SkipBlanks(s);
            if (s == m_end)
                break;
            if (*s != '<')
                return FailCharacter(s);
        } else {
            const Byte* text = s;
            s = SkipBlankRun(s);
            if (s == m_end)
                return Fail(s, "an element is not closed");
            if (*s != '<') {
                const auto* lt = static_cast<const Byte*>(std::memchr(s, '<', static_cast<size_t>(m_end - s)));
                if (!lt)
                    lt = m_end;
                if (const Byte* cdataEnd = FindCDataEnd(s, lt))
                    return Fail(cdataEnd, "\"]]>\" in text");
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
        m_fault.what = QStringLiteral("no root element");
        m_fault.where = SIZE_MAX;
        return false;
    }
    m_tree.Reserve(static_cast<uint32_t>(m_tree.m_count + m_children.size()));
    std::copy(m_children.begin(), m_children.end(), m_tree.m_items + m_tree.m_count);
    m_tree.m_count += static_cast<uint32_t>(m_children.size());
    return true;
}
// Fills the tree from the text at data. On failure the tree is empty and
// fault says why and where (SIZE_MAX when it has no place). With handBack,
// the pages of data are handed back to the system as they are read.
bool XmlTreeIo::Read(XmlTree& tree, const char* data, size_t size, bool handBack, XmlReadFault& fault)
{
    tree.Clear();
    fault = XmlReadFault();
    if (size > static_cast<size_t>(XMLTREE_MAX_SIZE)) {
        fault.what = QStringLiteral("the text is larger than %1 bytes").arg(XMLTREE_MAX_SIZE);
        return false;
    }
    if (const size_t past = PastNodeLimit(data, size, XMLTREE_MAX_NODES); past != SIZE_MAX) {
        fault.what = QStringLiteral("too many elements and attributes");
        fault.where = past;
        return false;
    }
    Reader reader(tree, data, size, handBack);
    if (reader.Run())
        return true;
    tree.Clear();
    fault = std::move(reader.m_fault);
    return false;
}

namespace {

bool ReadText(XmlTree& tree, const char* data, size_t size, bool handBack, QString* error)
{
    XmlReadFault fault;
    if (XmlTreeIo::Read(tree, data, size, handBack, fault))
        return true;
    if (error)
        *error = fault.where == SIZE_MAX ? fault.what : Located(data, size, fault);
    return false;
}

} // namespace

bool ReadTreeFromBuffer(XmlTree& tree, const QByteArray& data, QString* error)
{
    return ReadText(tree, data.constData(), static_cast<size_t>(data.size()), false, error);
}

bool ReadTreeFromBuffer(XmlTree& tree, QByteArray&& data, QString* error)
{
    // Only a text of its own may be handed back (not one shared, nor raw data),
    // and only one whose bound is its size's: below that the floor bounds the
    // text and the tree together, and each page handed back costs a fault
    // again when the heap takes it for the tree.
    QByteArray text = std::move(data);
    data = QByteArray();
    const bool own = text.isDetached();
    const bool handBack = own && text.size() * XMLTREE_MEMORY_PER_BYTE >= XMLTREE_MEMORY_FLOOR;
    const char* bytes = own ? text.data() : text.constData();
    return ReadText(tree, bytes, static_cast<size_t>(text.size()), handBack, error);
}

bool ReadTreeFromFile(XmlTree& tree, const QString& hostPath, QString* error)
{
    tree.Clear();
    auto fail = [&](const QString& message) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(hostPath, message);
        return false;
    };
    DataFileRead read = ReadDataFile(hostPath, XMLTREE_MAX_SIZE, ScopeOf(hostPath));
    if (read.fault == DataFileFault::TooLarge)
        return fail(QStringLiteral("the file is larger than %1 bytes").arg(XMLTREE_MAX_SIZE));
    if (!read.bytes)
        return fail(read.fault == DataFileFault::Missing ? QStringLiteral("the file is not there")
                                                         : DataFileFaultText(read.fault));
    QString what;
    if (ReadTreeFromBuffer(tree, std::move(*read.bytes), &what))
        return true;
    return fail(what);
}
