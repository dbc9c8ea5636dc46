#include "platform/Crypto.h"

#include <QChar>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

// Stored master-password block (what ekpwd writes and dkpwd reads):
//
//   bytes  0-15  salt (see "Derived keys" below for when it is fresh)
//   bytes 16-31  check value: HMAC-SHA256(mac key, bytes 0-15 and 32-79), first 16 bytes
//   bytes 32-79  plain bytes 32-79 under AES-256-CBC without padding (3 blocks)
//
//   m       = PBKDF2-HMAC-SHA256(UTF-16LE password, salt, KPWD_ITERATIONS, 32 bytes)
//   enc key = HMAC-SHA256(m, "Quorvanta kpwd enc")
//   mac key = HMAC-SHA256(m, "Quorvanta kpwd mac")
//   IV      = HMAC-SHA256(m, "Quorvanta kpwd iv"), first 16 bytes
//
// The plain block keeps nothing in bytes 0-31 (MakeKpwd leaves them zero), so
// the 80 plain bytes fit 80 stored bytes. A wrong password, or any change to
// the stored bytes, fails the check. The block of "no master password"
// (bytes 32-63 zero) holds no secret and is stored as 80 zero bytes.
//
// Derived keys. PBKDF2 costs tens of milliseconds by design, and the program
// would otherwise pay it on every load and every save of the configuration.
// The keys of the last block opened or made are therefore kept for the
// process's life, with their salt, under a tag of the password (HMAC-SHA256
// under a random key of this process; the password itself is not kept):
//   - dkpwd takes them when password and salt match; the check value is
//     verified all the same, so a wrong password or a damaged block still
//     fails;
//   - ekpwd takes the salt and keys of the block that dkpwd last opened with
//     the same password; otherwise (no such block, another password) it draws
//     a fresh salt and derives. A block that ekpwd made itself is not re-used
//     by the next ekpwd, only by a dkpwd of that block, so that enciphering
//     twice without reading back still gives two salts.
// Saving the opened file again under its own salt is sound: the salt's job is
// to stop precomputation across passwords and installations, which any salt
// the file already carries does; it need not vary from save to save. An
// unchanged plain block then gives the same stored block.
// The kept keys open exactly what the master password opens, which the
// program holds in memory anyway. They are wiped when another password's keys
// replace them, on ForgetKpwdKeys and at exit.

namespace {

constexpr size_t kKpwdDataOffset = KPWD_SALT_SIZE + KPWD_CHECK_SIZE; // 32
constexpr size_t kKpwdDataSize = KPWD_SIZE - kKpwdDataOffset;        // 48
static_assert(kKpwdDataOffset == KPWD_FOLDER_KEY_OFFSET);
static_assert(kKpwdDataSize % 16 == 0);

// A fixed-size buffer that is wiped when it goes out of scope.
template <size_t N> struct SecretBuf {
    uint8_t bytes[N] = {};
    ~SecretBuf() { OPENSSL_cleanse(bytes, N); }
    uint8_t* data() { return bytes; }
    const uint8_t* data() const { return bytes; }
};

// The UTF-16LE bytes of a text, wiped when it goes out of scope.
class Utf16Le {
public:
    explicit Utf16Le(const QString& text) : m_bytes(size_t(text.size()) * 2)
    {
        const auto* units = reinterpret_cast<const char16_t*>(text.utf16());
        for (qsizetype i = 0; i < text.size(); ++i) {
            m_bytes[size_t(i) * 2] = uint8_t(units[i] & 0xFF);
            m_bytes[size_t(i) * 2 + 1] = uint8_t(units[i] >> 8);
        }
    }
    ~Utf16Le()
    {
        if (!m_bytes.empty())
            OPENSSL_cleanse(m_bytes.data(), m_bytes.size());
    }
    Utf16Le(const Utf16Le&) = delete;
    Utf16Le& operator=(const Utf16Le&) = delete;

    // PKCS5_PBKDF2_HMAC wants a valid pointer even for an empty password.
    const char* data() const { return m_bytes.empty() ? "" : reinterpret_cast<const char*>(m_bytes.data()); }
    int size() const { return int(m_bytes.size()); }

private:
    std::vector<uint8_t> m_bytes;
};

bool IsAllZero(const uint8_t* data, size_t length)
{
    uint8_t acc = 0;
    for (size_t i = 0; i < length; ++i)
        acc |= data[i];
    return acc == 0;
}

struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

// AES-256-CBC without padding from in to out (length a multiple of 16).
bool AesCbc(bool encrypt, const uint8_t iv[16], const uint8_t key[32], const uint8_t* in, uint8_t* out, size_t length)
{
    std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx)
        return false;
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key, iv, encrypt ? 1 : 0) != 1)
        return false;
    if (EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1)
        return false;
    int written = 0;
    if (EVP_CipherUpdate(ctx.get(), out, &written, in, int(length)) != 1 || size_t(written) != length)
        return false;
    int tail = 0;
    return EVP_CipherFinal_ex(ctx.get(), out + written, &tail) == 1 && tail == 0;
}

// 128 bytes in place through a wiped scratch buffer, so that a failure leaves
// the caller's buffer as it was.
bool AesCbcInPlace(bool encrypt, const uint8_t iv[16], const uint8_t key[32], uint8_t buffer[CIPHER_BLOCK_SIZE])
{
    SecretBuf<CIPHER_BLOCK_SIZE> scratch;
    if (!AesCbc(encrypt, iv, key, buffer, scratch.data(), CIPHER_BLOCK_SIZE))
        return false;
    std::memcpy(buffer, scratch.data(), CIPHER_BLOCK_SIZE);
    return true;
}

bool HmacSha256(const uint8_t* key, size_t keyLength, const uint8_t* data, size_t length, uint8_t out[32])
{
    unsigned int outLength = 0;
    return HMAC(EVP_sha256(), key, int(keyLength), data, length, out, &outLength) != nullptr && outLength == 32;
}

bool HmacLabel(const uint8_t key[32], const char* label, uint8_t out[32])
{
    return HmacSha256(key, 32, reinterpret_cast<const uint8_t*>(label), std::strlen(label), out);
}

struct KpwdKeys {
    SecretBuf<32> enc;
    SecretBuf<32> mac;
    SecretBuf<32> iv; // first 16 bytes used
};

std::atomic<uint64_t> g_kpwdDerivations{0};

bool DeriveKpwdKeys(const Utf16Le& pw, const uint8_t salt[KPWD_SALT_SIZE], KpwdKeys& keys)
{
    g_kpwdDerivations.fetch_add(1, std::memory_order_relaxed);
    SecretBuf<32> master;
    if (PKCS5_PBKDF2_HMAC(pw.data(), pw.size(), salt, int(KPWD_SALT_SIZE), KPWD_ITERATIONS, EVP_sha256(), 32,
                          master.data()) != 1)
        return false;
    return HmacLabel(master.data(), "Quorvanta kpwd enc", keys.enc.data()) &&
           HmacLabel(master.data(), "Quorvanta kpwd mac", keys.mac.data()) &&
           HmacLabel(master.data(), "Quorvanta kpwd iv", keys.iv.data());
}

void CopyKeys(const KpwdKeys& from, KpwdKeys& to)
{
    std::memcpy(to.enc.data(), from.enc.data(), 32);
    std::memcpy(to.mac.data(), from.mac.data(), 32);
    std::memcpy(to.iv.data(), from.iv.data(), 32);
}

// The keys of the last block opened or made (see "Derived keys" above).
class KpwdKeyCache {
public:
    ~KpwdKeyCache() { Forget(); }

    // The password's tag; false when the random generator fails (nothing is
    // then kept or found).
    bool Tag(const Utf16Le& pw, uint8_t out[32])
    {
        std::lock_guard lock(m_mutex);
        if (!m_haveTagKey) {
            if (RAND_bytes(m_tagKey.data(), 32) != 1)
                return false;
            m_haveTagKey = true;
        }
        return HmacSha256(m_tagKey.data(), 32, reinterpret_cast<const uint8_t*>(pw.data()), size_t(pw.size()), out);
    }

    // Keys for this tag and salt, or (salt null) the salt and keys of a block
    // that dkpwd opened under this tag.
    bool Find(const uint8_t tag[32], const uint8_t* salt, uint8_t saltOut[KPWD_SALT_SIZE], KpwdKeys& keys)
    {
        std::lock_guard lock(m_mutex);
        if (!m_valid || CRYPTO_memcmp(m_tag.data(), tag, 32) != 0)
            return false;
        if (salt ? CRYPTO_memcmp(m_salt.data(), salt, KPWD_SALT_SIZE) != 0 : !m_opened)
            return false;
        std::memcpy(saltOut, m_salt.data(), KPWD_SALT_SIZE);
        CopyKeys(m_keys, keys);
        return true;
    }

    void Keep(const uint8_t tag[32], const uint8_t salt[KPWD_SALT_SIZE], const KpwdKeys& keys, bool opened)
    {
        std::lock_guard lock(m_mutex);
        const bool same = m_valid && CRYPTO_memcmp(m_tag.data(), tag, 32) == 0 &&
                          CRYPTO_memcmp(m_salt.data(), salt, KPWD_SALT_SIZE) == 0;
        if (same) {
            m_opened = m_opened || opened;
            return;
        }
        WipeEntry();
        std::memcpy(m_tag.data(), tag, 32);
        std::memcpy(m_salt.data(), salt, KPWD_SALT_SIZE);
        CopyKeys(keys, m_keys);
        m_opened = opened;
        m_valid = true;
    }

    void Forget()
    {
        std::lock_guard lock(m_mutex);
        WipeEntry();
        OPENSSL_cleanse(m_tagKey.data(), 32);
        m_haveTagKey = false;
    }

private:
    void WipeEntry()
    {
        OPENSSL_cleanse(m_tag.data(), 32);
        OPENSSL_cleanse(m_salt.data(), KPWD_SALT_SIZE);
        OPENSSL_cleanse(m_keys.enc.data(), 32);
        OPENSSL_cleanse(m_keys.mac.data(), 32);
        OPENSSL_cleanse(m_keys.iv.data(), 32);
        m_valid = false;
        m_opened = false;
    }

    std::mutex m_mutex;
    SecretBuf<32> m_tagKey;
    bool m_haveTagKey = false;
    SecretBuf<32> m_tag;
    SecretBuf<KPWD_SALT_SIZE> m_salt;
    KpwdKeys m_keys;
    bool m_valid = false;
    bool m_opened = false; // the entry's block was opened by dkpwd
};

KpwdKeyCache& KeyCache()
{
    static KpwdKeyCache cache;
    return cache;
}

// The check value over salt and enciphered bytes of a stored block.
bool KpwdCheck(const KpwdKeys& keys, const uint8_t stored[KPWD_SIZE], uint8_t out[32])
{
    uint8_t covered[KPWD_SALT_SIZE + kKpwdDataSize];
    std::memcpy(covered, stored, KPWD_SALT_SIZE);
    std::memcpy(covered + KPWD_SALT_SIZE, stored + kKpwdDataOffset, kKpwdDataSize);
    return HmacSha256(keys.mac.data(), 32, covered, sizeof covered, out);
}

// The driver's table: for every BMP unit the one unit it becomes.
struct UpperTable {
    char16_t map[0x10000];
    UpperTable()
    {
        for (char32_t c = 0; c < 0x10000; ++c) {
            const char32_t upper = QChar::toUpper(c);
            const bool oneUnit = upper < 0x10000 && !QChar::isSurrogate(upper);
            map[c] = char16_t(oneUnit && !QChar::isSurrogate(c) ? upper : c);
        }
    }
};

const UpperTable& Upper()
{
    static const UpperTable table;
    return table;
}

} // namespace

void SecureWipe(void* data, size_t length)
{
    if (data && length)
        OPENSSL_cleanse(data, length);
}

void SecureWipe(QString& text)
{
    // Only a buffer this string alone holds is overwritten; detaching a shared
    // one would merely make (and wipe) a fresh copy while the others keep it.
    if (text.isDetached() && text.capacity() > 0)
        OPENSSL_cleanse(text.data(), size_t(text.capacity()) * sizeof(QChar));
    text = QString();
}

std::array<uint8_t, FOLDER_PW_HASH_SIZE> CalcFolderPWHash(const QString& password)
{
    std::array<uint8_t, FOLDER_PW_HASH_SIZE> digest{};
    if (password.isEmpty())
        return digest;
    const Utf16Le pw(password);
    if (PKCS5_PBKDF2_HMAC(pw.data(), pw.size(), reinterpret_cast<const unsigned char*>(FOLDER_PW_HASH_SALT),
                          int(sizeof FOLDER_PW_HASH_SALT - 1), FOLDER_PW_HASH_ITERATIONS, EVP_sha256(),
                          int(digest.size()), digest.data()) != 1)
        digest.fill(0);
    return digest;
}

bool EncryptData(const uint8_t iv[16], const uint8_t key[32], uint8_t buffer[CIPHER_BLOCK_SIZE])
{
    return AesCbcInPlace(true, iv, key, buffer);
}

bool DecryptData(const uint8_t iv[16], const uint8_t key[32], uint8_t buffer[CIPHER_BLOCK_SIZE])
{
    return AesCbcInPlace(false, iv, key, buffer);
}

bool IsKpwdEmpty(const uint8_t block[KPWD_SIZE])
{
    return IsAllZero(block + KPWD_FOLDER_KEY_OFFSET, KPWD_FOLDER_KEY_SIZE);
}

void MakeKpwd(uint8_t out[KPWD_SIZE])
{
    SecretBuf<KPWD_SIZE> block;
    if (RAND_bytes(block.data() + kKpwdDataOffset, int(kKpwdDataSize)) != 1)
        std::memset(block.data(), 0, KPWD_SIZE);
    std::memcpy(out, block.data(), KPWD_SIZE);
}

bool ekpwd(uint8_t out[KPWD_SIZE], const QString& password, const uint8_t in[KPWD_SIZE])
{
    SecretBuf<KPWD_SIZE> stored;
    bool ok = true;
    if (!IsKpwdEmpty(in)) {
        const Utf16Le pw(password);
        SecretBuf<32> tag;
        const bool tagged = KeyCache().Tag(pw, tag.data());
        KpwdKeys keys;
        SecretBuf<32> check;
        bool derived = false;
        if (!tagged || !KeyCache().Find(tag.data(), nullptr, stored.data(), keys)) {
            ok = RAND_bytes(stored.data(), int(KPWD_SALT_SIZE)) == 1 && DeriveKpwdKeys(pw, stored.data(), keys);
            derived = ok;
        }
        ok = ok &&
             AesCbc(true, keys.iv.data(), keys.enc.data(), in + kKpwdDataOffset, stored.data() + kKpwdDataOffset,
                    kKpwdDataSize) &&
             KpwdCheck(keys, stored.data(), check.data());
        if (ok) {
            std::memcpy(stored.data() + KPWD_SALT_SIZE, check.data(), KPWD_CHECK_SIZE);
            if (derived && tagged)
                KeyCache().Keep(tag.data(), stored.data(), keys, false);
        } else {
            std::memset(stored.data(), 0, KPWD_SIZE);
        }
    }
    std::memcpy(out, stored.data(), KPWD_SIZE);
    return ok;
}

bool dkpwd(uint8_t out[KPWD_SIZE], const QString& password, const uint8_t in[KPWD_SIZE])
{
    SecretBuf<KPWD_SIZE> plain;
    if (!IsAllZero(in, KPWD_SIZE)) {
        const Utf16Le pw(password);
        SecretBuf<32> tag;
        const bool tagged = KeyCache().Tag(pw, tag.data());
        KpwdKeys keys;
        SecretBuf<KPWD_SALT_SIZE> salt;
        SecretBuf<32> check;
        if (!(tagged && KeyCache().Find(tag.data(), in, salt.data(), keys)) && !DeriveKpwdKeys(pw, in, keys))
            return false;
        if (!KpwdCheck(keys, in, check.data()) ||
            CRYPTO_memcmp(check.data(), in + KPWD_SALT_SIZE, KPWD_CHECK_SIZE) != 0)
            return false;
        if (!AesCbc(false, keys.iv.data(), keys.enc.data(), in + kKpwdDataOffset, plain.data() + kKpwdDataOffset,
                    kKpwdDataSize))
            return false;
        if (tagged)
            KeyCache().Keep(tag.data(), in, keys, true);
    }
    std::memcpy(out, plain.data(), KPWD_SIZE);
    return true;
}

void ForgetKpwdKeys()
{
    KeyCache().Forget();
}

uint64_t KpwdDerivationCount()
{
    return g_kpwdDerivations.load(std::memory_order_relaxed);
}

uint32_t Encode_New(const QString& password)
{
    if (password.isEmpty())
        return 0;
    auto digest = CalcFolderPWHash(password);
    // A separate label keeps the 32 stored bits apart from the digest's own bytes.
    uint8_t mac[32];
    static const char label[] = "Quorvanta legacy lock";
    uint32_t value = 0;
    if (HmacSha256(digest.data(), digest.size(), reinterpret_cast<const uint8_t*>(label), sizeof label - 1, mac))
        value = uint32_t(mac[0]) | uint32_t(mac[1]) << 8 | uint32_t(mac[2]) << 16 | uint32_t(mac[3]) << 24;
    OPENSSL_cleanse(digest.data(), digest.size());
    OPENSSL_cleanse(mac, sizeof mac);
    return value ? value : 1;
}

namespace MyDriverCore {

char16_t UppercaseChar(char16_t c)
{
    return Upper().map[c];
}

void Uppercase(QString& text)
{
    const UpperTable& table = Upper();
    const auto* units = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size && table.map[units[i]] == units[i])
        ++i;
    if (i == size)
        return; // nothing changes: no detach
    char16_t* data = reinterpret_cast<char16_t*>(text.data());
    for (; i < size; ++i)
        data[i] = table.map[data[i]];
}

} // namespace MyDriverCore
