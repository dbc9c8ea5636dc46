/*
 * Builds expected word arrays piece by piece: Words writes numbers and text, Concat joins finished
 * arrays, and File puts the header and the closing word around five sections. The two PrintTo
 * overloads let gtest print mismatches as readable text; they stand outside the namespace because
 * gtest finds them through the namespace of the printed type.
 */
#pragma once
// Golden word arrays written the way the rule-file layout reads: numbers as
// words, text as one word per character (its 0 word given separately).
#include "model/RuleFile.h"

#include <QString>

#include <initializer_list>
#include <ostream>
#include <variant>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const RuleProtectedPath& p, std::ostream* os)
{
    *os << QString(p.m_marker).toStdString() << p.m_path.toStdString();
}

namespace rulewords {

using Piece = std::variant<int, const char16_t*>;

inline RuleWords Words(std::initializer_list<Piece> pieces)
{
    RuleWords out;
    for (const Piece& p : pieces) {
        if (const int* n = std::get_if<int>(&p))
            out.push_back(uint16_t(*n));
        else
            PutChars(out, QStringView(std::get<const char16_t*>(p)));
    }
    return out;
}

inline RuleWords Concat(std::initializer_list<RuleWords> parts)
{
    RuleWords out;
    for (const RuleWords& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A whole file around its sections.
inline RuleWords File(const RuleWords& s1, const RuleWords& s2, const RuleWords& s3, const RuleWords& s4,
                      const RuleWords& s5)
{
    // Index of the closing word, also stored as the last header word: sections of 3, 0, 2, 0 and 0
    // words give 12 + 5 = 17, and the whole file has 18 words. The 12 must match the number of
    // header words below.
    const size_t e = 12 + s1.size() + s2.size() + s3.size() + s4.size() + s5.size();
    RuleWords out = {0x1000,
                     0x8000,
                     0x1000,
                     0,
                     uint16_t(s1.size()),
                     uint16_t(s2.size()),
                     uint16_t(s3.size()),
                     uint16_t(s4.size()),
                     uint16_t(s5.size()),
                     0,
                     0,
                     uint16_t(e)};
    for (const RuleWords* s : {&s1, &s2, &s3, &s4, &s5})
        out.insert(out.end(), s->begin(), s->end());
    out.push_back(0x159A);
    return out;
}

} // namespace rulewords
