#include "platform/Crypto.h"

#include <QChar>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

// Stored master-password block (what ekpwd writes and dkpwd reads):
//
//   bytes  0-15  salt, fresh from the random generator on every ekpwd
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

bool DeriveKpwdKeys(const QString& password, const uint8_t salt[KPWD_SALT_SIZE], KpwdKeys& keys)
{
    const Utf16Le pw(password);
    SecretBuf<32> master;
    if (PKCS5_PBKDF2_HMAC(pw.data(), pw.size(), salt, int(KPWD_SALT_SIZE), KPWD_ITERATIONS, EVP_sha256(), 32,
                          master.data()) != 1)
        return false;
    return HmacLabel(master.data(), "Quorvanta kpwd enc", keys.enc.data()) &&
           HmacLabel(master.data(), "Quorvanta kpwd mac", keys.mac.data()) &&
           HmacLabel(master.data(), "Quorvanta kpwd iv", keys.iv.data());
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
        KpwdKeys keys;
        SecretBuf<32> check;
        ok = RAND_bytes(stored.data(), int(KPWD_SALT_SIZE)) == 1 && DeriveKpwdKeys(password, stored.data(), keys) &&
             AesCbc(true, keys.iv.data(), keys.enc.data(), in + kKpwdDataOffset, stored.data() + kKpwdDataOffset,
                    kKpwdDataSize) &&
             KpwdCheck(keys, stored.data(), check.data());
        if (ok)
            std::memcpy(stored.data() + KPWD_SALT_SIZE, check.data(), KPWD_CHECK_SIZE);
        else
            std::memset(stored.data(), 0, KPWD_SIZE);
    }
    std::memcpy(out, stored.data(), KPWD_SIZE);
    return ok;
}

bool dkpwd(uint8_t out[KPWD_SIZE], const QString& password, const uint8_t in[KPWD_SIZE])
{
    SecretBuf<KPWD_SIZE> plain;
    if (!IsAllZero(in, KPWD_SIZE)) {
        KpwdKeys keys;
        SecretBuf<32> check;
        if (!DeriveKpwdKeys(password, in, keys) || !KpwdCheck(keys, in, check.data()) ||
            CRYPTO_memcmp(check.data(), in + KPWD_SALT_SIZE, KPWD_CHECK_SIZE) != 0)
            return false;
        if (!AesCbc(false, keys.iv.data(), keys.enc.data(), in + kKpwdDataOffset, plain.data() + kKpwdDataOffset,
                    kKpwdDataSize))
            return false;
    }
    std::memcpy(out, plain.data(), KPWD_SIZE);
    return true;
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
