#pragma once
// The registry stand-in: "HKCU\\..." and "HKLM\\..." keys in a file-backed
// store (one file per hive in the data folder). Names compare without regard
// to case; values are DWORD, string or binary. Reads of a missing value give
// 0 or nothing; failures are silent.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// Value types.
constexpr uint32_t REG_NONE = 0; // no such value
constexpr uint32_t REG_SZ = 1;
constexpr uint32_t REG_BINARY = 3;
constexpr uint32_t REG_DWORD = 4;

class RegKey {
public:
    // Opens (and with create, makes) a key such as
    // "HKCU\\Software\\Arkenvalle\\Quorvanta".
    explicit RegKey(const QString& path, bool create = true);
    bool IsOpen() const;

    uint32_t GetDWORD(const QString& name, uint32_t def = 0) const;
    QString GetString(const QString& name, const QString& def = {}) const;
    QByteArray GetBinary(const QString& name) const;
    bool HasValue(const QString& name) const;
    // REG_SZ, REG_DWORD or REG_BINARY; REG_NONE when missing.
    uint32_t GetValueType(const QString& name) const;

    bool SetDWORD(const QString& name, uint32_t value);
    bool SetString(const QString& name, const QString& value);
    bool SetBinary(const QString& name, const QByteArray& value);
    bool DeleteValue(const QString& name);

    QStringList ValueNames() const;
    QStringList SubKeyNames() const;
    // Deletes a sub-key with everything below it.
    bool DeleteSubKey(const QString& name);

    const QString& Path() const { return m_path; }

    // Deletes a whole key by path.
    static bool DeleteKey(const QString& path);

private:
    QString m_path;
    bool m_open = false;
};
