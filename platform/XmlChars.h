#pragma once
// Character rules of the configuration tree's text form: which characters XML
// 1.0 lets a text carry, well-formed UTF-8, the predefined entities and
// character references, and the hex digits of our own escape. Pure functions
// over bytes and code points, shared by the reader and by the fuzz target
// that compares the reader with the earlier one (the tests in XmlTreeTest pin
// each rule down).
#include <QChar>

#include <cstddef>
#include <cstdint>
#include <cstring>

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

} // namespace xmlchars
