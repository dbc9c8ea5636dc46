#pragma once
// Character rules of the configuration tree's text form: which characters XML
// 1.0 lets a text carry, well-formed UTF-8, the predefined entities and
// character references, and the hex digits of our own escape. Pure functions
// over bytes and code points, shared by the reader and by the fuzz target
// that compares the reader with the earlier one (the tests in XmlTreeTest pin
// each rule down).
#include <QChar>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace xmlchars {

// Our escape of units that XML cannot carry: U+241B and four hex digits.
constexpr char16_t kEsc = u'\u241B';

inline bool IsXmlSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

inline int HexValue(uint32_t c)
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
inline int Hex4(const QChar* s)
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

inline bool IsXmlChar(uint32_t cp)
{
    return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) || (cp >= 0xE000 && cp <= 0xFFFD) ||
           (cp >= 0x10000 && cp <= 0x10FFFF);
}

// XML 1.0 (fifth edition) name characters: [4] NameStartChar, [4a] NameChar.
inline bool IsNameStartChar(uint32_t cp)
{
    return (cp >= 'A' && cp <= 'Z') || cp == '_' || cp == ':' || (cp >= 'a' && cp <= 'z') ||
           (cp >= 0xC0 && cp <= 0xD6) || (cp >= 0xD8 && cp <= 0xF6) || (cp >= 0xF8 && cp <= 0x2FF) ||
           (cp >= 0x370 && cp <= 0x37D) || (cp >= 0x37F && cp <= 0x1FFF) || (cp >= 0x200C && cp <= 0x200D) ||
           (cp >= 0x2070 && cp <= 0x218F) || (cp >= 0x2C00 && cp <= 0x2FEF) || (cp >= 0x3001 && cp <= 0xD7FF) ||
           (cp >= 0xF900 && cp <= 0xFDCF) || (cp >= 0xFDF0 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0xEFFFF);
}

inline bool IsNameChar(uint32_t cp)
{
    return IsNameStartChar(cp) || cp == '-' || cp == '.' || (cp >= '0' && cp <= '9') || cp == 0xB7 ||
           (cp >= 0x300 && cp <= 0x36F) || (cp >= 0x203F && cp <= 0x2040);
}

// Length of the well-formed UTF-8 sequence of an XML character at p, or 0.
inline size_t Utf8CharLength(const unsigned char* p, size_t n)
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
inline size_t ReferenceLength(const char* p, size_t n, uint32_t& value)
{
    struct Named {
        const char* text;
        size_t length;
        char16_t value;
    };
    static const Named kNamed[] = {
        {"&lt;", 4, u'<'}, {"&gt;", 4, u'>'}, {"&amp;", 5, u'&'}, {"&apos;", 6, u'\''}, {"&quot;", 6, u'"'}};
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

// The code point of the well-formed UTF-8 sequence of len bytes at p.
inline uint32_t Utf8Decode(const unsigned char* p, size_t len)
{
    uint32_t cp = len == 1 ? p[0] : len == 2 ? p[0] & 0x1F : len == 3 ? p[0] & 0x0F : p[0] & 0x07;
    for (size_t k = 1; k < len; ++k)
        cp = (cp << 6) | (p[k] & 0x3F);
    return cp;
}

// Our escape undone in place: U+241B and four hex digits give the unit they
// spell. Answers the new length.
inline size_t UndoEscapes(char16_t* text, size_t n)
{
    size_t w = 0;
    for (size_t r = 0; r < n; ++r) {
        if (text[r] == kEsc && r + 4 < n) {
            const int v = Hex4(reinterpret_cast<const QChar*>(text + r + 1));
            if (v >= 0) {
                text[w++] = static_cast<char16_t>(v);
                r += 4;
                continue;
            }
        }
        text[w++] = text[r];
    }
    return w;
}

// A name as spelt in the text (well-formed UTF-8) with our escape of the
// characters a name cannot hold (_xHHHH_) undone; "_x_" is the empty name.
// QString::fromUtf8 drops one leading U+FEFF; here it is part of the name.
inline QString DecodeName(const char* s, size_t n)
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

} // namespace xmlchars
