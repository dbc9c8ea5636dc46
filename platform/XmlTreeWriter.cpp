#include "platform/XmlTree.h"

#include "platform/DataFile.h"
#include "platform/XmlTreeStore.h"

#include "platform/XmlChars.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>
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

namespace {

using xmlchars::Hex4;
using xmlchars::IsXmlSpace;
using xmlchars::kEsc;
using xmlchars::Utf8CharLength;

// XML 1.0 name characters without ':', so that the names stay free of
// namespace meaning.
bool IsNameStart(uint32_t cp)
{
    return cp != ':' && xmlchars::IsNameStartChar(cp);
}

bool IsNameChar(uint32_t cp)
{
    return cp != ':' && xmlchars::IsNameChar(cp);
}

// ---------------------------------------------------------------- writing

// Printable ASCII that stands for itself: in a body (where '"' does too) and
// in an attribute value.
struct PlainTable {
    bool body[128] = {};
    bool attr[128] = {};
    constexpr PlainTable()
    {
        for (int c = 0x20; c < 0x7F; ++c) {
            body[c] = c != '&' && c != '<' && c != '>';
            attr[c] = body[c] && c != '"';
        }
    }
};
constexpr PlainTable kPlain;

// Writes the text form straight into the output's bytes: each piece makes
// room for its longest form once and is then written without checks. Names
// repeat from element to element, so their encoded form is kept by the
// address of their characters (the tree does not change while it is
// written).
class Writer final : public XmlTextWriter {
public:
    Writer(QByteArray& out, size_t expected) : m_out(out)
    {
        SetRoom(static_cast<size_t>(m_out.size()), std::max<size_t>(expected, 4096));
    }
    ~Writer() override { m_out.resize(m_p - m_begin); }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void Element(const XmlTreeItem& item, int depth);

    // Written element by element: the elements opened by Start, innermost
    // last, each with its start tag still open until a child or its end.
    void Start(const QString& name) override
    {
        CloseStartTag();
        Indent(static_cast<int>(m_open.size()));
        Put("<");
        Name(name);
        m_open.push_back({&name, true});
    }
    void Attr(const QString& name, QStringView value) override
    {
        Put(" ");
        Name(name);
        Put("=\"");
        Text(reinterpret_cast<const QChar*>(value.utf16()), value.size(), true);
        Put("\"");
    }
    void End() override
    {
        const Open open = m_open.back();
        m_open.pop_back();
        if (open.tagOpen) {
            Put("/>\n");
            return;
        }
        Indent(static_cast<int>(m_open.size()));
        Put("</");
        Name(*open.name);
        Put(">\n");
    }
    void Element(const XmlTreeItem& item) override
    {
        CloseStartTag();
        const int depth = static_cast<int>(m_open.size());
        Indent(depth);
        Element(item, depth);
    }

    const XmlTreeItem* m_streamed = nullptr;
    const std::function<void(XmlTextWriter&)>* m_writeChildren = nullptr;

private:
    struct NameSlot {
        const QChar* data = nullptr;
        qsizetype size = -1;
        QByteArray bytes;
    };
    static constexpr size_t kNameSlots = 64;

    char* Room(size_t n)
    {
        if (static_cast<size_t>(m_end - m_p) < n)
            Grow(n);
        return m_p;
    }
    void Grow(size_t n)
    {
        const auto used = static_cast<size_t>(m_p - m_begin);
        SetRoom(used, std::max(n, static_cast<size_t>(m_end - m_begin)));
    }
    // Makes the output used + room bytes long, of exactly that capacity: a
    // plain resize would round a large block up to the next power of two,
    // and a block of varying size finds no freed block of its size to re-use
    // (a fresh page costs more than writing it).
    void SetRoom(size_t used, size_t room)
    {
        const auto size = static_cast<qsizetype>(used + room);
        m_out.reserve(size);
        m_out.resize(size);
        m_begin = m_out.data();
        m_p = m_begin + used;
        m_end = m_begin + m_out.size();
    }
    template <size_t N> void Put(const char (&text)[N])
    {
        std::memcpy(Room(N - 1), text, N - 1);
        m_p += N - 1;
    }
    void Indent(int depth)
    {
        const auto n = static_cast<size_t>(depth) * 2;
        std::memset(Room(n), ' ', n);
        m_p += n;
    }
    static char* Utf8(char* o, uint32_t cp);
    static char* Escape(char* o, char16_t unit);
    void Name(const QString& name);
    void EncodeName(const QString& name, QByteArray& out);
    void Text(const QChar* s, qsizetype n, bool attr);
    void Body(const QString& body);

    struct Open {
        const QString* name;
        bool tagOpen;
    };
    void CloseStartTag()
    {
        if (!m_open.empty() && m_open.back().tagOpen) {
            Put(">\n");
            m_open.back().tagOpen = false;
        }
    }
    void StartTag(const XmlTreeItem& item);

    QByteArray& m_out;
    char* m_begin;
    char* m_p;
    char* m_end;
    NameSlot m_names[kNameSlots];
    std::vector<Open> m_open;
};

char* Writer::Utf8(char* o, uint32_t cp)
{
    if (cp < 0x80) {
        *o++ = static_cast<char>(cp);
    } else if (cp < 0x800) {
        *o++ = static_cast<char>(0xC0 | (cp >> 6));
        *o++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *o++ = static_cast<char>(0xE0 | (cp >> 12));
        *o++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *o++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        *o++ = static_cast<char>(0xF0 | (cp >> 18));
        *o++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        *o++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *o++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
    return o;
}

char* Writer::Escape(char* o, char16_t unit)
{
    static const char kHex[] = "0123456789ABCDEF";
    const char b[7] = {
        '\xE2',          '\x90', '\x9B', kHex[(unit >> 12) & 0xF], kHex[(unit >> 8) & 0xF], kHex[(unit >> 4) & 0xF],
        kHex[unit & 0xF]};
    std::memcpy(o, b, 7);
    return o + 7;
}

void Writer::Name(const QString& name)
{
    const QChar* data = name.constData();
    const qsizetype size = name.size();
    // Names of constants lie a few bytes apart: every bit of the address
    // counts.
    const uint64_t key =
        (static_cast<uint64_t>(reinterpret_cast<uintptr_t>(data)) ^ static_cast<uint64_t>(size) << 48) *
        0x9E3779B97F4A7C15ull;
    NameSlot& slot = m_names[(key >> 32) % kNameSlots];
    if (slot.data != data || slot.size != size) {
        slot.data = data;
        slot.size = size;
        slot.bytes.resize(0);
        EncodeName(name, slot.bytes);
    }
    const auto n = static_cast<size_t>(slot.bytes.size());
    std::memcpy(Room(n), slot.bytes.constData(), n);
    m_p += n;
}

void Writer::EncodeName(const QString& name, QByteArray& out)
{
    if (name.isEmpty()) {
        out.append("_x_");
        return;
    }
    static const char kHex[] = "0123456789ABCDEF";
    auto escapeUnit = [&out](char16_t u) {
        const char b[7] = {'_',           'x', kHex[(u >> 12) & 0xF], kHex[(u >> 8) & 0xF], kHex[(u >> 4) & 0xF],
                           kHex[u & 0xF], '_'};
        out.append(b, 7);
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
            char b[4];
            out.append(b, Utf8(b, cp) - b);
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
    // No unit takes more than seven bytes (our escape).
    char* o = Room(static_cast<size_t>(n) * 7);
    const bool* plain = attr ? kPlain.attr : kPlain.body;
    const auto* u = reinterpret_cast<const char16_t*>(s);
    qsizetype i = 0;
    while (i < n) {
#ifdef __SSE2__
        // Eight plain units at a time: printable ASCII other than & < > ".
        while (n - i >= 8) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u + i));
            const __m128i bytes = _mm_packus_epi16(x, x);
            const __m128i special = _mm_or_si128(
                _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('&')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('<'))),
                _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('>')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('"'))));
            // Units in 0x20..0x7E: as signed 16-bit numbers above 0x1F and
            // below 0x7F.
            const __m128i inRange =
                _mm_and_si128(_mm_cmpgt_epi16(x, _mm_set1_epi16(0x1F)), _mm_cmplt_epi16(x, _mm_set1_epi16(0x7F)));
            const auto bad = static_cast<unsigned>(_mm_movemask_epi8(special) & 0xFF) |
                             (~static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(inRange, inRange))) & 0xFF);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(o), bytes);
            if (bad) {
                const auto k = static_cast<qsizetype>(__builtin_ctz(bad));
                o += k;
                i += k;
                break;
            }
            o += 8;
            i += 8;
        }
#endif
        while (i < n && u[i] < 0x80 && plain[u[i]])
            *o++ = static_cast<char>(u[i++]);
        if (i == n)
            break;
        const char16_t c = u[i];
        if (c < 0x80) {
            auto put = [&o](const char* text, size_t len) {
                std::memcpy(o, text, len);
                o += len;
            };
            switch (c) {
            case u'&':
                put("&amp;", 5);
                break;
            case u'<':
                put("&lt;", 4);
                break;
            case u'>':
                put("&gt;", 4);
                break;
            case u'"':
                put("&quot;", 6); // only attribute values get here
                break;
            case u'\r':
                put("&#13;", 5);
                break;
            case u'\t':
            case u'\n':
                if (attr)
                    put(c == u'\t' ? "&#9;" : "&#10;", c == u'\t' ? 4 : 5);
                else
                    *o++ = static_cast<char>(c);
                break;
            default:
                if (c < 0x20)
                    o = Escape(o, c);
                else
                    *o++ = static_cast<char>(c);
            }
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(u[i + 1])) {
            o = Utf8(o, QChar::surrogateToUcs4(c, u[i + 1]));
            ++i;
        } else if (QChar::isSurrogate(c) || c == 0xFFFE || c == 0xFFFF || c == kEsc) {
            o = Escape(o, c);
        } else {
            o = Utf8(o, c);
        }
        ++i;
    }
    m_p = o;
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
            Put("&#32;");
            break;
        case u'\t':
            Put("&#9;");
            break;
        case u'\n':
            Put("&#10;");
            break;
        default:
            Put("&#13;");
        }
    }
}

void Writer::StartTag(const XmlTreeItem& item)
{
    Put("<");
    Name(item.Name());
    for (uint32_t k = 0; k < XmlTreeIo::AttrCount(item); ++k)
        Attr(XmlTreeIo::AttrName(item, k), XmlTreeIo::AttrValue(item, k));
}

void Writer::Element(const XmlTreeItem& item, int depth)
{
    if (&item == m_streamed) {
        // Its children come from the caller, at the depth below it.
        const std::vector<Open> outer = std::exchange(m_open, std::vector<Open>(static_cast<size_t>(depth)));
        StartTag(item);
        m_open.push_back({&item.Name(), true});
        (*m_writeChildren)(*this);
        End();
        m_open = outer;
        return;
    }
    StartTag(item);
    const XmlTree* sub = item.SubTree();
    const bool children = sub && sub->Count() > 0;
    if (!children && item.Body().isEmpty()) {
        Put("/>\n");
        return;
    }
    Put(">");
    Body(item.Body());
    if (children) {
        // Layout only where it cannot join the body.
        const bool bodyFirst = !item.Body().isEmpty();
        if (!bodyFirst)
            Put("\n");
        bool first = true;
        for (const auto& child : *sub) {
            if (!first || !bodyFirst)
                Indent(depth + 1);
            Element(*child, depth + 1);
            first = false;
        }
        Indent(depth);
    }
    Put("</");
    Name(item.Name());
    Put(">\n");
}

// About the size of the text form of the elements of level (plain texts and
// short names), so that the output is made once at about its size.
size_t ExpectedSize(const XmlTree& level, int depth)
{
    size_t size = 0;
    for (const XmlTreeItem* item : level) {
        size += static_cast<size_t>(depth) * 2 + static_cast<size_t>(item->Name().size()) + 8 +
                static_cast<size_t>(item->Body().size());
        for (uint32_t k = 0; k < XmlTreeIo::AttrCount(*item); ++k)
            size +=
                static_cast<size_t>(XmlTreeIo::AttrName(*item, k).size() + XmlTreeIo::AttrValue(*item, k).size()) + 4;
        if (const XmlTree* sub = item->SubTree(); sub && sub->Count() > 0)
            size += ExpectedSize(*sub, depth + 1) + static_cast<size_t>(depth) * 2 +
                    static_cast<size_t>(item->Name().size()) + 4;
    }
    return size;
}

} // namespace

// ---------------------------------------------------------------- text form

QByteArray WriteTreeToBuffer(const XmlTree& tree)
{
    return WriteTreeToBuffer(tree, nullptr, {});
}

QByteArray WriteTreeToBuffer(const XmlTree& tree, const XmlTreeItem* streamed,
                             const std::function<void(XmlTextWriter&)>& writeChildren, size_t streamedSize)
{
    static const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    QByteArray out(kDeclaration);
    {
        const size_t expected = ExpectedSize(tree, 0) + streamedSize;
        Writer writer(out, expected + expected / 16);
        if (streamed && writeChildren) {
            writer.m_streamed = streamed;
            writer.m_writeChildren = &writeChildren;
        }
        for (const auto& item : tree)
            writer.Element(*item, 0);
    }
    return out;
}

bool WriteTreeToFile(const XmlTree& tree, const QString& hostPath, int format)
{
    Q_UNUSED(format);
    const QByteArray text = WriteTreeToBuffer(tree);
    return WriteDataFile(hostPath, text, ScopeOf(hostPath)) == DataFileFault::None;
}
