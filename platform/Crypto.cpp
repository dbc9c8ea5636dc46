#include "platform/Crypto.h"

#include <QChar>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/opensslv.h>
#include <openssl/rand.h>

#include <dlfcn.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <type_traits>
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

#define QV_STRINGIFY2(x) #x
#define QV_STRINGIFY(x) QV_STRINGIFY2(x)
// The cipher library of the headers this is built with.
constexpr const char kCryptoLibrary[] = "libcrypto.so." QV_STRINGIFY(OPENSSL_SHLIB_VERSION);
#undef QV_STRINGIFY
#undef QV_STRINGIFY2

// The cipher library is opened by the first call that needs it rather than
// when the program starts: most runs never derive a key or cipher a block.
// Every entry is there, or the library counts as failed (every call then
// reports a failure of the cipher library).
struct CryptoLib {
    decltype(&::EVP_CIPHER_CTX_new) cipherCtxNew = nullptr;
    decltype(&::EVP_CIPHER_CTX_free) cipherCtxFree = nullptr;
    decltype(&::EVP_CipherInit_ex) cipherInit = nullptr;
    decltype(&::EVP_CIPHER_CTX_set_padding) cipherSetPadding = nullptr;
    decltype(&::EVP_CipherUpdate) cipherUpdate = nullptr;
    decltype(&::EVP_CipherFinal_ex) cipherFinal = nullptr;
    decltype(&::EVP_aes_256_cbc) aes256Cbc = nullptr;
    decltype(&::EVP_sha256) sha256 = nullptr;
    decltype(&::HMAC) hmac = nullptr;
    decltype(&::PKCS5_PBKDF2_HMAC) pbkdf2 = nullptr;
    decltype(&::RAND_bytes) randBytes = nullptr;
    decltype(&::CRYPTO_memcmp) secretsCompare = nullptr;
    bool ok = false;
};

const CryptoLib& Lib()
{
    static const CryptoLib lib = [] {
        CryptoLib l;
        void* handle = ::dlopen(kCryptoLibrary, RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return l;
        auto load = [handle](auto& entry, const char* name) {
            entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(::dlsym(handle, name));
            return entry != nullptr;
        };
        l.ok = load(l.cipherCtxNew, "EVP_CIPHER_CTX_new") && load(l.cipherCtxFree, "EVP_CIPHER_CTX_free") &&
               load(l.cipherInit, "EVP_CipherInit_ex") && load(l.cipherSetPadding, "EVP_CIPHER_CTX_set_padding") &&
               load(l.cipherUpdate, "EVP_CipherUpdate") && load(l.cipherFinal, "EVP_CipherFinal_ex") &&
               load(l.aes256Cbc, "EVP_aes_256_cbc") && load(l.sha256, "EVP_sha256") && load(l.hmac, "HMAC") &&
               load(l.pbkdf2, "PKCS5_PBKDF2_HMAC") && load(l.randBytes, "RAND_bytes") &&
               load(l.secretsCompare, "CRYPTO_memcmp");
        return l;
    }();
    return lib;
}

// Wiping needs no cipher library: explicit_bzero is never optimised away.
void Wipe(void* data, size_t length)
{
    ::explicit_bzero(data, length);
}

// Compares secrets in a time that does not depend on where they differ;
// false (unequal) without the cipher library.
bool SecretsEqual(const void* a, const void* b, size_t length)
{
    return Lib().ok && Lib().secretsCompare(a, b, length) == 0;
}

bool RandomBytes(uint8_t* out, size_t length)
{
    return Lib().ok && Lib().randBytes(out, int(length)) == 1;
}

bool Pbkdf2Sha256(const char* password, int passwordLength, const uint8_t* salt, size_t saltLength, int iterations,
                  uint8_t* out, size_t outLength)
{
    return Lib().ok && Lib().pbkdf2(password, passwordLength, salt, int(saltLength), iterations, Lib().sha256(),
                                    int(outLength), out) == 1;
}

constexpr size_t kKpwdDataOffset = KPWD_SALT_SIZE + KPWD_CHECK_SIZE; // 32
constexpr size_t kKpwdDataSize = KPWD_SIZE - kKpwdDataOffset;        // 48
static_assert(kKpwdDataOffset == KPWD_FOLDER_KEY_OFFSET);
static_assert(kKpwdDataSize % 16 == 0);

// A fixed-size buffer that is wiped when it goes out of scope.
template <size_t N> struct SecretBuf {
    uint8_t bytes[N] = {};
    ~SecretBuf() { Wipe(bytes, N); }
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
            Wipe(m_bytes.data(), m_bytes.size());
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
    void operator()(EVP_CIPHER_CTX* ctx) const { Lib().cipherCtxFree(ctx); }
};

// AES-256-CBC without padding from in to out (length a multiple of 16).
bool AesCbc(bool encrypt, const uint8_t iv[16], const uint8_t key[32], const uint8_t* in, uint8_t* out, size_t length)
{
    const CryptoLib& lib = Lib();
    if (!lib.ok)
        return false;
    std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(lib.cipherCtxNew());
    if (!ctx)
        return false;
    if (lib.cipherInit(ctx.get(), lib.aes256Cbc(), nullptr, key, iv, encrypt ? 1 : 0) != 1)
        return false;
    if (lib.cipherSetPadding(ctx.get(), 0) != 1)
        return false;
    int written = 0;
    if (lib.cipherUpdate(ctx.get(), out, &written, in, int(length)) != 1 || size_t(written) != length)
        return false;
    int tail = 0;
    return lib.cipherFinal(ctx.get(), out + written, &tail) == 1 && tail == 0;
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
    const CryptoLib& lib = Lib();
    unsigned int outLength = 0;
    return lib.ok && lib.hmac(lib.sha256(), key, int(keyLength), data, length, out, &outLength) != nullptr &&
           outLength == 32;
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
    if (!Pbkdf2Sha256(pw.data(), pw.size(), salt, KPWD_SALT_SIZE, KPWD_ITERATIONS, master.data(), 32))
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
            if (!RandomBytes(m_tagKey.data(), 32))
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
        if (!m_valid || !SecretsEqual(m_tag.data(), tag, 32))
            return false;
        if (salt ? !SecretsEqual(m_salt.data(), salt, KPWD_SALT_SIZE) : !m_opened)
            return false;
        std::memcpy(saltOut, m_salt.data(), KPWD_SALT_SIZE);
        CopyKeys(m_keys, keys);
        return true;
    }

    void Keep(const uint8_t tag[32], const uint8_t salt[KPWD_SALT_SIZE], const KpwdKeys& keys, bool opened)
    {
        std::lock_guard lock(m_mutex);
        const bool same =
            m_valid && SecretsEqual(m_tag.data(), tag, 32) && SecretsEqual(m_salt.data(), salt, KPWD_SALT_SIZE);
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
        Wipe(m_tagKey.data(), 32);
        m_haveTagKey = false;
    }

private:
    void WipeEntry()
    {
        Wipe(m_tag.data(), 32);
        Wipe(m_salt.data(), KPWD_SALT_SIZE);
        Wipe(m_keys.enc.data(), 32);
        Wipe(m_keys.mac.data(), 32);
        Wipe(m_keys.iv.data(), 32);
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
        Wipe(data, length);
}

void SecureWipe(QString& text)
{
    // Only a buffer this string alone holds is overwritten; detaching a shared
    // one would merely make (and wipe) a fresh copy while the others keep it.
    if (text.isDetached() && text.capacity() > 0)
        Wipe(text.data(), size_t(text.capacity()) * sizeof(QChar));
    text = QString();
}

std::array<uint8_t, FOLDER_PW_HASH_SIZE> CalcFolderPWHash(const QString& password)
{
    std::array<uint8_t, FOLDER_PW_HASH_SIZE> digest{};
    if (password.isEmpty())
        return digest;
    const Utf16Le pw(password);
    if (!Pbkdf2Sha256(pw.data(), pw.size(), reinterpret_cast<const uint8_t*>(FOLDER_PW_HASH_SALT),
                      sizeof FOLDER_PW_HASH_SALT - 1, FOLDER_PW_HASH_ITERATIONS, digest.data(), digest.size()))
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
    if (!RandomBytes(block.data() + kKpwdDataOffset, kKpwdDataSize))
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
            ok = RandomBytes(stored.data(), KPWD_SALT_SIZE) && DeriveKpwdKeys(pw, stored.data(), keys);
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
        if (!KpwdCheck(keys, in, check.data()) || !SecretsEqual(check.data(), in + KPWD_SALT_SIZE, KPWD_CHECK_SIZE))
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
    Wipe(digest.data(), digest.size());
    Wipe(mac, sizeof mac);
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
