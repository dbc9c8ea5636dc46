#pragma once
// The master-password state: the application's record (the 80-byte block
// and the master password's text) and the main frame's working copy of the
// block, whose bytes 32 to 63 key the folder-password texts while a
// configuration is written or read. Both are wiped when they go away.
#include "platform/Crypto.h"

#include <QString>

#include <array>
#include <cstdint>

// An 80-byte master-password block, zeroed at construction and wiped on
// destruction.
struct KPWD {
    std::array<uint8_t, KPWD_SIZE> m_bytes{};

    KPWD() = default;
    KPWD(const KPWD&) = default;
    KPWD& operator=(const KPWD&) = default;
    ~KPWD() { Clear(); }

    uint8_t* data() { return m_bytes.data(); }
    const uint8_t* data() const { return m_bytes.data(); }
    void Clear() { SecureWipe(m_bytes.data(), m_bytes.size()); }
    bool IsEmpty() const { return IsKpwdEmpty(m_bytes.data()); }
    bool operator==(const KPWD& other) const { return m_bytes == other.m_bytes; }
};

// The master-password record: the plain block and the master password's text.
struct KEY_PW_DATA_EX {
    KPWD m_kpwd;
    QString m_password;

    KEY_PW_DATA_EX() = default;
    KEY_PW_DATA_EX(const KEY_PW_DATA_EX&) = default;
    KEY_PW_DATA_EX& operator=(const KEY_PW_DATA_EX& other)
    {
        if (this != &other) {
            m_kpwd = other.m_kpwd;
            SetPassword(other.m_password);
        }
        return *this;
    }
    ~KEY_PW_DATA_EX() { Clear(); }

    // Replaces the text; the one it held is wiped first when no other copy
    // shares its buffer (that copy's holder wipes it when it lets go).
    void SetPassword(const QString& password)
    {
        if (&password == &m_password)
            return;
        SecureWipe(m_password);
        m_password = password;
    }
    void Clear()
    {
        m_kpwd.Clear();
        SecureWipe(m_password);
        m_password.clear();
    }
};

// Mode value that the configuration reader passes to VerifyAdminPW.
constexpr uint32_t VERIFY_ADMIN_PW_MODE_LOAD = static_cast<uint32_t>(-16);

// Asks the administrator for the master password of a stored block.
class AdminPasswordService {
public:
    virtual ~AdminPasswordService() = default;
    // record.m_kpwd holds the stored (enciphered) block. True when the
    // administrator gave its password; record.m_password then holds it.
    virtual bool VerifyAdminPW(const void* owner, uint32_t mode, KEY_PW_DATA_EX& record, int flags) = 0;
};
