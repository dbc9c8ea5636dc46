/*
 * Decodes a byte buffer held in memory from front to back, with one read position that the read
 * calls share and move forward. The fixed-size reads and the block read ask Need first, which
 * throws before the position moves. ReadString relies on it for the length prefix and checks the
 * characters itself. When a string or a counted block fails after its prefix or count was read,
 * the position stays past those bytes, so the same read cannot simply be repeated.
 */
#include "model/ArchiveReader.h"

#include "model/ArchiveException.h"

#include <climits>

namespace {
// Windows-1252 for 0x80-0x9F; the five unassigned bytes map to the C1 control
// of the same value, as the system code-page conversion does.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};
} // namespace

QString WidenWindows1252(const char* text, qint64 length)
{
    QString out(length, Qt::Uninitialized);
    QChar* dst = out.data();
    for (qint64 i = 0; i < length; ++i) {
        // Through unsigned char, since a plain char may be signed and a byte such as 0x80 would
        // then miss the range test. 0x80 becomes U+20AC through the table, while 0xE9 stays
        // U+00E9.
        const auto b = static_cast<unsigned char>(text[i]);
        dst[i] = (b >= 0x80 && b <= 0x9F) ? QChar(kCp1252High[b - 0x80]) : QChar(b);
    }
    return out;
}

ArchiveReader::ArchiveReader(QByteArray data) : m_data(std::move(data)) {}

void ArchiveReader::Need(qint64 n, const char* what) const
{
    // The negative test matters for ReadBytes, whose count comes from the caller: a negative n
    // would pass the second test and move the position backwards.
    if (n < 0 || n > Remaining()) {
        throw CArchiveException(
            CArchiveException::endOfFile,
            QStringLiteral("The file ends early: %1 needs %2 bytes at offset %3, but only %4 are left.")
                .arg(QLatin1String(what))
                .arg(n)
                .arg(m_pos)
                .arg(Remaining()));
    }
}

uint8_t ArchiveReader::ReadByte()
{
    Need(1, "a byte");
    return static_cast<uint8_t>(m_data[m_pos++]);
}

uint16_t ArchiveReader::ReadWord()
{
    Need(2, "a word");
    const auto* p = reinterpret_cast<const unsigned char*>(m_data.constData() + m_pos);
    m_pos += 2;
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t ArchiveReader::ReadDword()
{
    Need(4, "a 32-bit value");
    const auto* p = reinterpret_cast<const unsigned char*>(m_data.constData() + m_pos);
    m_pos += 4;
    // Each byte is widened to unsigned before its shift, because a top byte of 0x80 or more
    // shifted by 24 would not fit a signed int.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

int32_t ArchiveReader::ReadInt()
{
    return static_cast<int32_t>(ReadDword());
}

QString ArchiveReader::ReadString()
{
    const qint64 start = m_pos;
    int charSize = 1;
    uint64_t length = 0;
    [&] {
        // Each return leaves the prefix at the shortest form that holds the length. The bytes FF
        // 34 12 give 0x1234 characters of 8-bit text; FF FE FF 03 give three UTF-16 characters,
        // six bytes.
        uint8_t b = ReadByte();
        if (b < 0xFF) {
            length = b;
            return;
        }
        uint16_t w = ReadWord();
        if (w == 0xFFFE) { // UTF-16 text: the prefix starts again
            charSize = 2;
            b = ReadByte();
            if (b < 0xFF) {
                length = b;
                return;
            }
            w = ReadWord();
        }
        // After the UTF-16 mark, 0xFFFE is an ordinary length here. 8-bit text of 65534 characters
        // has to use the DWORD form, as the WORD would be read as the mark.
        if (w < 0xFFFF) {
            length = w;
            return;
        }
        const uint32_t d = ReadDword();
        if (d < 0xFFFFFFFFu) {
            length = d;
            return;
        }
        const uint64_t lo = ReadDword();
        const uint64_t hi = ReadDword();
        length = lo | (hi << 32);
        if (length > static_cast<uint64_t>(INT_MAX)) {
            throw CArchiveException(
                CArchiveException::genericException,
                QStringLiteral("A string at offset %1 claims %2 characters.").arg(start).arg(length));
        }
    }();
    // Bounded by what is left before anything is allocated.
    if (length > static_cast<uint64_t>(Remaining()) / charSize) {
        throw CArchiveException(CArchiveException::endOfFile,
                                QStringLiteral("The file ends early: a string at offset %1 claims %2 characters, but "
                                               "only %3 bytes are left.")
                                    .arg(start)
                                    .arg(length)
                                    .arg(Remaining()));
    }
    // The check above divides what is left rather than multiplying the claimed length, so it
    // cannot overflow. With seven bytes left, at most three UTF-16 characters pass.
    const qint64 n = static_cast<qint64>(length);
    const char* p = m_data.constData() + m_pos;
    m_pos += n * charSize;
    if (charSize == 1)
        return WidenWindows1252(p, n);
    QString out(n, Qt::Uninitialized);
    QChar* dst = out.data();
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    for (qint64 i = 0; i < n; ++i)
        dst[i] = QChar(static_cast<char16_t>(u[2 * i] | (u[2 * i + 1] << 8)));
    return out;
}

QByteArray ArchiveReader::ReadBytes(qint64 n)
{
    Need(n, "a block");
    // This constructor copies the bytes, so the block stays valid after the reader is gone.
    QByteArray out(m_data.constData() + m_pos, n);
    m_pos += n;
    return out;
}

QByteArray ArchiveReader::ReadReserved()
{
    const int32_t n = ReadInt();
    if (n <= 0)
        return {};
    return ReadBytes(n);
}
