#pragma once
// Password digests and ciphers. Every secret buffer is wiped before its
// memory is given back.
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>

constexpr size_t KPWD_SIZE = 80;              // the master-password block
constexpr size_t KPWD_FOLDER_KEY_OFFSET = 32; // bytes 32-63: folder-password key
constexpr size_t KPWD_FOLDER_KEY_SIZE = 32;
constexpr size_t FOLDER_PW_HASH_SIZE = 32;
constexpr size_t CIPHER_BLOCK_SIZE = 128; // EncryptData/DecryptData buffer
constexpr size_t MASTER_PW_MAX_CHARS = 64;

// Folder-password digest: PBKDF2-HMAC-SHA256 over the UTF-16LE bytes of the
// password with this fixed salt (ASCII bytes) and count, 32 bytes out. The
// driver side computes the same; changing any of these invalidates every
// stored digest.
constexpr const char FOLDER_PW_HASH_SALT[] = "Quorvanta folder password v1";
constexpr int FOLDER_PW_HASH_ITERATIONS = 100000;
// Key derivation of the stored master-password block (see Crypto.cpp).
constexpr int KPWD_ITERATIONS = 200000;
constexpr size_t KPWD_SALT_SIZE = 16;  // stored block: bytes 0-15
constexpr size_t KPWD_CHECK_SIZE = 16; // stored block: bytes 16-31

// Overwrites memory so that the compiler cannot drop it.
void SecureWipe(void* data, size_t length);
// Overwrites the text's buffer when this string alone holds it (copies held
// elsewhere keep theirs), then leaves the string empty.
void SecureWipe(QString& text);

// The digest the driver compares for a folder password (deterministic). An
// empty password has no digest: 32 zero bytes.
std::array<uint8_t, FOLDER_PW_HASH_SIZE> CalcFolderPWHash(const QString& password);

// AES-256-CBC without padding over 128 bytes in place. False on a failure of
// the cipher library (the buffer is then unchanged).
bool EncryptData(const uint8_t iv[16], const uint8_t key[32], uint8_t buffer[CIPHER_BLOCK_SIZE]);
bool DecryptData(const uint8_t iv[16], const uint8_t key[32], uint8_t buffer[CIPHER_BLOCK_SIZE]);

// The 80-byte master-password block under the master password. out and in
// may be the same buffer. dkpwd gives false for a wrong password (or a
// damaged block) and then leaves out unchanged. Bytes 0-31 of a plain block
// carry nothing: ekpwd does not keep them and dkpwd gives them as zero. A
// block without a master password (IsKpwdEmpty) is stored as 80 zero bytes,
// and 80 zero bytes read back as the empty block whatever the password. Should
// ekpwd fail (cipher library), out is zeroed so that no plain key is stored.
// The key derivation runs once per password and salt: the keys of the last
// block opened or made are kept for the process, and ekpwd saves under the
// salt of the block dkpwd last opened with the same password (Crypto.cpp
// says why that is sound).
bool ekpwd(uint8_t out[KPWD_SIZE], const QString& password, const uint8_t in[KPWD_SIZE]);
bool dkpwd(uint8_t out[KPWD_SIZE], const QString& password, const uint8_t in[KPWD_SIZE]);
// Wipes the kept keys; the next ekpwd or dkpwd derives afresh.
void ForgetKpwdKeys();
// How many times ekpwd and dkpwd ran the key derivation in this process (for
// tests).
uint64_t KpwdDerivationCount();
// True when bytes 32-63 of the block are all zero (no master password set).
bool IsKpwdEmpty(const uint8_t block[KPWD_SIZE]);
// A fresh block for a new master password: bytes 0-31 zero, random folder key
// and random bytes 64-79. Should the random generator fail, out is all zero
// (no master password) rather than a guessable key.
void MakeKpwd(uint8_t out[KPWD_SIZE]);

// The 32-bit legacy lock value of a folder password: never 0 for a non-empty
// password, 0 for an empty one. Derived from CalcFolderPWHash, so the value
// stored in the clear is no faster to attack than the digest.
uint32_t Encode_New(const QString& password);

// The driver's case mapping: one UTF-16 unit to one unit, never changing the
// length.
namespace MyDriverCore {
char16_t UppercaseChar(char16_t c);
void Uppercase(QString& text);
} // namespace MyDriverCore
