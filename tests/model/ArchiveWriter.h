#pragma once
// Test-only writer of the legacy archive, so that fixtures are built from
// readable tables instead of binary blobs. The program itself never writes
// this format.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

class ArchiveWriter {
public:
    ArchiveWriter& Byte(uint8_t v)
    {
        m_data.append(static_cast<char>(v));
        return *this;
    }
    ArchiveWriter& Word(uint16_t v) { return Byte(v & 0xFF).Byte(v >> 8); }
    ArchiveWriter& Dword(uint32_t v) { return Word(v & 0xFFFF).Word(v >> 16); }
    ArchiveWriter& Int(int32_t v) { return Dword(static_cast<uint32_t>(v)); }
    ArchiveWriter& Qword(uint64_t v) { return Dword(static_cast<uint32_t>(v)).Dword(static_cast<uint32_t>(v >> 32)); }
    ArchiveWriter& Raw(const QByteArray& bytes)
    {
        m_data.append(bytes);
        return *this;
    }

    // The length prefix of the string form (without the UTF-16 marker).
    ArchiveWriter& Length(uint64_t n)
    {
        if (n < 0xFF)
            return Byte(static_cast<uint8_t>(n));
        Byte(0xFF);
        if (n < 0xFFFE)
            return Word(static_cast<uint16_t>(n));
        Word(0xFFFF);
        if (n < 0xFFFFFFFFu)
            return Dword(static_cast<uint32_t>(n));
        Dword(0xFFFFFFFFu);
        return Qword(n);
    }
    // 8-bit string from raw bytes.
    ArchiveWriter& String8(const QByteArray& bytes)
    {
        Length(static_cast<uint64_t>(bytes.size()));
        return Raw(bytes);
    }
    // UTF-16 string (marker 0xFF 0xFFFE, then the prefix again).
    ArchiveWriter& StringW(const QString& text)
    {
        Byte(0xFF).Word(0xFFFE);
        Length(static_cast<uint64_t>(text.size()));
        for (QChar c : text)
            Word(c.unicode());
        return *this;
    }
    // 8-bit form when every character is below 0x80, else UTF-16.
    ArchiveWriter& String(const QString& text)
    {
        for (QChar c : text) {
            if (c.unicode() >= 0x80)
                return StringW(text);
        }
        return String8(text.toLatin1());
    }
    ArchiveWriter& Reserved(const QByteArray& bytes)
    {
        Int(static_cast<int32_t>(bytes.size()));
        return Raw(bytes);
    }

    const QByteArray& Data() const { return m_data; }
    qsizetype Size() const { return m_data.size(); }

private:
    QByteArray m_data;
};

// ---- The legacy document as a table

// One user's pair in a data record.
struct LegacyPair {
    uint16_t user;
    uint8_t access;
    uint8_t visibility;
};

// A data record (folder item or filter); pairs with user 0 set the default.
struct LegacyRecord {
    LegacyRecord(uint8_t a = 0, uint8_t v = 0, std::vector<LegacyPair> u = {}, int32_t l = 0, QByteArray b = {},
                 QByteArray b2 = {})
        : access(a), visibility(v), users(std::move(u)), lock(l), blob(std::move(b)), blob2(std::move(b2))
    {
    }
    uint8_t access;
    uint8_t visibility;
    std::vector<LegacyPair> users;
    int32_t lock;     // folder items from 0x409 on
    QByteArray blob;  // from 0x409 on
    QByteArray blob2; // folder items from 0x409 on; filters always
};

// One tree entry with its children (written after "\" when there are any).
struct LegacyEntry {
    LegacyEntry(QString n, bool f = false, LegacyRecord r = {}, std::vector<LegacyEntry> c = {})
        : name(std::move(n)), isFile(f), record(std::move(r)), children(std::move(c))
    {
    }
    LegacyEntry(const char* n, bool f = false, LegacyRecord r = {}, std::vector<LegacyEntry> c = {})
        : LegacyEntry(QString::fromUtf8(n), f, std::move(r), std::move(c))
    {
    }
    QString name;
    bool isFile;
    LegacyRecord record;
    std::vector<LegacyEntry> children;
};

struct LegacyUser {
    QString name;
    uint16_t id;
    std::vector<int32_t> options; // ten ints (four before 0x409)
};

struct LegacyFilter {
    QString name;
    QString texts[7];
    LegacyRecord record;
};

class LegacyWriter : public ArchiveWriter {
public:
    explicit LegacyWriter(uint16_t version) : m_version(version) {}
    uint16_t Version() const { return m_version; }
    bool V409() const { return m_version >= 0x409; }

    LegacyWriter& Header(const QString& tag = QStringLiteral("QVNT"), const QByteArray& block = {})
    {
        String(tag);
        Byte(m_version >> 8).Byte(m_version & 0xFF);
        if (m_version >= 0x410)
            Reserved(block);
        return *this;
    }
    LegacyWriter& Options(const std::vector<int32_t>& options)
    {
        const size_t n = V409() ? 10 : 4;
        for (size_t i = 0; i < n; ++i)
            Int(i < options.size() ? options[i] : 0);
        if (V409())
            Reserved(QByteArray("opt"));
        return *this;
    }
    LegacyWriter& Users(const std::vector<LegacyUser>& users, const std::vector<int32_t>& defaultOptions = {})
    {
        if (m_version >= 0x402)
            Options(defaultOptions);
        Word(static_cast<uint16_t>(users.size()));
        for (const LegacyUser& u : users) {
            String(u.name).Word(u.id);
            Options(u.options);
        }
        return *this;
    }
    LegacyWriter& Attr(const LegacyRecord& r)
    {
        Byte(r.access).Byte(r.visibility);
        for (const LegacyPair& p : r.users)
            Word(p.user).Byte(p.access).Byte(p.visibility);
        Word(0);
        if (V409())
            Reserved(r.blob);
        return *this;
    }
    LegacyWriter& FolderRecord(const LegacyRecord& r)
    {
        Attr(r);
        if (V409())
            Int(r.lock).Reserved(r.blob2);
        return *this;
    }
    LegacyWriter& FilterRecord(const LegacyRecord& r)
    {
        Attr(r);
        return static_cast<LegacyWriter&>(Reserved(r.blob2));
    }
    // Entries of one level, children after "\", the level closed by "/".
    LegacyWriter& Level(const std::vector<LegacyEntry>& entries)
    {
        for (const LegacyEntry& e : entries) {
            String(e.name);
            if (V409())
                Int(e.isFile ? 1 : 0);
            FolderRecord(e.record);
            if (!e.children.empty()) {
                String(QStringLiteral("\\"));
                Level(e.children);
            }
        }
        String(QStringLiteral("/"));
        return *this;
    }
    // The folder section up to the tree marker.
    LegacyWriter& FolderStart(int32_t programMode = 0, const std::vector<QString>& programs = {},
                              int32_t trustedNotListed = 0, int32_t rootLock = 0,
                              const QByteArray& opaque = QByteArray("view"))
    {
        if (!V409())
            Int(rootLock);
        Int(programMode);
        if (programMode != 0 && programMode != 1) {
            if (V409())
                Int(trustedNotListed);
            for (const QString& p : programs)
                String(p);
            String(QString());
        }
        Reserved(opaque);
        return *this;
    }
    // A whole tree: marker, root flag, root record, "\", the level, trailer.
    LegacyWriter& Tree(const LegacyRecord& root, const std::vector<LegacyEntry>& level)
    {
        String(QStringLiteral("Computer"));
        if (V409())
            Int(1);
        FolderRecord(root);
        String(QStringLiteral("\\"));
        Level(level);
        String(QStringLiteral("end"));
        return *this;
    }
    LegacyWriter& NoTree()
    {
        String(QStringLiteral(":"));
        return *this;
    }
    LegacyWriter& Filters(const std::vector<LegacyFilter>& filters)
    {
        for (const LegacyFilter& f : filters) {
            String(f.name);
            for (const QString& t : f.texts)
                String(t);
            FilterRecord(f.record);
        }
        String(QString());
        return *this;
    }

private:
    uint16_t m_version;
};
