#pragma once
// The shape of the large folder tree the benchmarks share: ten children per
// folder over six levels, 1,111,110 folders below the root, each named with
// twelve characters.
#include <QString>

namespace benchtree {

constexpr int kFanOut = 10;
constexpr int kDepth = 6; // 10 + 100 + ... + 10^6 = 1,111,110 nodes below the root
constexpr int kNodes = 1111110;

// "f" and the serial's digits, zero-padded to length characters (at least 8).
inline QString SerialName(int serial, int length)
{
    QString name(length, Qt::Uninitialized);
    name[0] = u'f';
    for (int i = length - 1; i >= 1; --i, serial /= 10)
        name[i] = QChar(u'0' + serial % 10);
    return name;
}

inline QString TwelveCharName(int serial)
{
    return SerialName(serial, 12);
}

} // namespace benchtree
