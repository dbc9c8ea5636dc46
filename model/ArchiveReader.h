#pragma once
// Reads the primitive items of the legacy binary archive: little-endian BYTE,
// WORD and int, the archived string form and counted byte blocks. Every read
// is checked against the bytes that are left, so a short or lying file raises
// CArchiveException instead of reading past the end or allocating what the
// file merely claims.
#include <QByteArray>
#include <QString>

#include <cstdint>

class ArchiveReader {
public:
    explicit ArchiveReader(QByteArray data);

    uint8_t ReadByte();
    uint16_t ReadWord();
    int32_t ReadInt();
    uint32_t ReadDword();
    // A string: a length prefix (one byte, escaped to a WORD, DWORD and
    // 64-bit length by the all-ones values; the WORD 0xFFFE marks UTF-16 text
    // and restarts the prefix), then the characters. 8-bit text is widened as
    // Windows-1252.
    QString ReadString();
    // Exactly n bytes.
    QByteArray ReadBytes(qint64 n);
    // A counted block: int n, then n bytes; nothing more when n <= 0.
    QByteArray ReadReserved();

    qint64 Position() const { return m_pos; }
    qint64 Remaining() const { return m_data.size() - m_pos; }
    bool AtEnd() const { return Remaining() == 0; }

private:
    // Raises the end-of-file cause unless n more bytes are there.
    void Need(qint64 n, const char* what) const;

    QByteArray m_data;
    qint64 m_pos = 0;
};

// Widens 8-bit text as Windows-1252 (0x80-0x9F through the code page's table,
// everything else one to one).
QString WidenWindows1252(const char* text, qint64 length);
