#include "platform/Crypto.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

std::vector<uint8_t> Hex(const char* hex)
{
    const QByteArray bytes = QByteArray::fromHex(hex);
    return {bytes.begin(), bytes.end()};
}

std::vector<uint8_t> Bytes(const uint8_t* data, size_t length)
{
    return {data, data + length};
}

using Block = std::array<uint8_t, KPWD_SIZE>;

Block NewBlock()
{
    Block b;
    MakeKpwd(b.data());
    return b;
}

// NIST SP 800-38A, F.2.5 CBC-AES256.Encrypt.
const char* const kNistKey = "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4";
const char* const kNistIv = "000102030405060708090a0b0c0d0e0f";
const char* const kNistPlain = "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
                               "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";
const char* const kNistCipher = "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
                                "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b";

} // namespace

TEST(Crypto, AesKnownAnswerAndInverse)
{
    const auto key = Hex(kNistKey);
    const auto iv = Hex(kNistIv);

    // CBC chains forwards: the first 64 cipher bytes depend only on the first
    // 64 plain bytes, whatever follows them.
    std::array<uint8_t, CIPHER_BLOCK_SIZE> buffer;
    for (size_t i = 0; i < buffer.size(); ++i)
        buffer[i] = uint8_t(i * 7 + 3);
    const auto plain = Hex(kNistPlain);
    std::copy(plain.begin(), plain.end(), buffer.begin());
    const auto original = buffer;

    ASSERT_TRUE(EncryptData(iv.data(), key.data(), buffer.data()));
    EXPECT_EQ(Bytes(buffer.data(), 64), Hex(kNistCipher));
    EXPECT_NE(Bytes(buffer.data() + 64, 64), Bytes(original.data() + 64, 64));

    ASSERT_TRUE(DecryptData(iv.data(), key.data(), buffer.data()));
    EXPECT_EQ(buffer, original);

    // Decryption against the vector on its own.
    std::array<uint8_t, CIPHER_BLOCK_SIZE> cipher{};
    const auto known = Hex(kNistCipher);
    std::copy(known.begin(), known.end(), cipher.begin());
    ASSERT_TRUE(DecryptData(iv.data(), key.data(), cipher.data()));
    EXPECT_EQ(Bytes(cipher.data(), 64), plain);
}

TEST(Crypto, AesIvAndKeyMatter)
{
    const auto key = Hex(kNistKey);
    auto iv = Hex(kNistIv);
    std::array<uint8_t, CIPHER_BLOCK_SIZE> a{}, b{};
    ASSERT_TRUE(EncryptData(iv.data(), key.data(), a.data()));
    iv[15] ^= 1;
    ASSERT_TRUE(EncryptData(iv.data(), key.data(), b.data()));
    EXPECT_NE(a, b);
    // The wrong key does not give the plain text back.
    auto otherKey = key;
    otherKey[0] ^= 1;
    ASSERT_TRUE(DecryptData(iv.data(), otherKey.data(), b.data()));
    EXPECT_NE(b, (std::array<uint8_t, CIPHER_BLOCK_SIZE>{}));
}

TEST(Crypto, FolderPasswordDigest)
{
    // Fixed values: the driver side computes the same digest, so these must
    // never change (PBKDF2-HMAC-SHA256, UTF-16LE, fixed salt, 100000 rounds).
    struct Case {
        const char16_t* password;
        const char* digest;
    };
    const Case cases[] = {
        {u"secret", "8547e8a5d464f6202cb02cdde178b64239ff68ee8687b6066ac38ff48e4b51df"},
        {u"P\u00e4ssw\u00f6rd\u20ac", "e842658a8d955e6c82bfee9cb3e887c75d1f0303857a082fb64da89af812c60b"},
    };
    for (const auto& c : cases) {
        const auto digest = CalcFolderPWHash(QString::fromUtf16(c.password));
        EXPECT_EQ(Bytes(digest.data(), digest.size()), Hex(c.digest)) << QString::fromUtf16(c.password).toStdString();
    }
    // Case matters, and no password has no digest.
    EXPECT_NE(CalcFolderPWHash(u"Secret"_qs), CalcFolderPWHash(u"secret"_qs));
    EXPECT_EQ(CalcFolderPWHash(QString()), (std::array<uint8_t, FOLDER_PW_HASH_SIZE>{}));
}

TEST(Crypto, LegacyLockValue)
{
    const uint32_t a = Encode_New(u"secret"_qs);
    EXPECT_NE(a, 0u);
    EXPECT_EQ(Encode_New(u"secret"_qs), a);
    EXPECT_NE(Encode_New(u"Secret"_qs), a);
    EXPECT_EQ(Encode_New(QString()), 0u);
    // Not simply the leading digest bytes, which are stored beside it.
    const auto digest = CalcFolderPWHash(u"secret"_qs);
    uint32_t head = 0;
    std::memcpy(&head, digest.data(), 4);
    EXPECT_NE(a, head);
}

TEST(Crypto, MakeKpwdGivesFreshKey)
{
    const Block a = NewBlock();
    const Block b = NewBlock();
    EXPECT_FALSE(IsKpwdEmpty(a.data()));
    EXPECT_NE(a, b);
    EXPECT_EQ(Bytes(a.data(), 32), std::vector<uint8_t>(32, 0));
}

TEST(Crypto, KpwdRoundTrip)
{
    const QString passwords[] = {u"master"_qs, u"\u00c4\u00df\u043f\u2603 \t\"<&"_qs, QString(64, u'\u0416'),
                                 QString()};
    for (const QString& pw : passwords) {
        SCOPED_TRACE(pw.toStdString());
        const Block plain = NewBlock();
        Block stored{};
        ASSERT_TRUE(ekpwd(stored.data(), pw, plain.data()));
        // Neither the key nor the rest of the block is visible in the stored form.
        EXPECT_EQ(std::search(stored.begin(), stored.end(), plain.begin() + 32, plain.begin() + 40), stored.end());
        EXPECT_FALSE(IsKpwdEmpty(stored.data()));

        Block back{};
        ASSERT_TRUE(dkpwd(back.data(), pw, stored.data()));
        EXPECT_EQ(back, plain);
    }
}

TEST(Crypto, KpwdFreshSaltEachTime)
{
    const Block plain = NewBlock();
    Block s1{}, s2{};
    ASSERT_TRUE(ekpwd(s1.data(), u"pw"_qs, plain.data()));
    ASSERT_TRUE(ekpwd(s2.data(), u"pw"_qs, plain.data()));
    EXPECT_NE(s1, s2);
    Block back{};
    ASSERT_TRUE(dkpwd(back.data(), u"pw"_qs, s2.data()));
    EXPECT_EQ(back, plain);
}

TEST(Crypto, KpwdWrongPasswordOrDamageLeavesOutUnchanged)
{
    const Block plain = NewBlock();
    Block stored{};
    ASSERT_TRUE(ekpwd(stored.data(), u"master"_qs, plain.data()));

    Block untouched;
    untouched.fill(0xA5);
    for (const QString& wrong : {u"Master"_qs, u"master "_qs, QString()}) {
        Block out = untouched;
        EXPECT_FALSE(dkpwd(out.data(), wrong, stored.data())) << wrong.toStdString();
        EXPECT_EQ(out, untouched);
    }
    // Any changed byte of the stored block (salt, check or cipher part) fails.
    for (size_t at : {size_t(0), size_t(20), size_t(40), size_t(79)}) {
        Block damaged = stored;
        damaged[at] ^= 0x01;
        Block inPlace = damaged;
        EXPECT_FALSE(dkpwd(inPlace.data(), u"master"_qs, inPlace.data())) << at;
        EXPECT_EQ(inPlace, damaged) << at;
    }
}

TEST(Crypto, KpwdInPlace)
{
    const Block plain = NewBlock();
    Block work = plain;
    ASSERT_TRUE(ekpwd(work.data(), u"master"_qs, work.data()));
    EXPECT_NE(work, plain);
    const Block stored = work;
    EXPECT_FALSE(dkpwd(work.data(), u"other"_qs, work.data()));
    EXPECT_EQ(work, stored);
    ASSERT_TRUE(dkpwd(work.data(), u"master"_qs, work.data()));
    EXPECT_EQ(work, plain);
}

TEST(Crypto, KpwdWithoutMasterPassword)
{
    // A configuration saved with no master password loads again without a
    // question, whatever password the program holds then.
    Block work{};
    ASSERT_TRUE(ekpwd(work.data(), QString(), work.data()));
    EXPECT_EQ(work, Block{});
    for (const QString& pw : {QString(), u"master"_qs}) {
        Block out;
        out.fill(0x5A);
        ASSERT_TRUE(dkpwd(out.data(), pw, work.data()));
        EXPECT_EQ(out, Block{});
    }
    // Bytes 32-63 zero mean no master password: nothing else is kept.
    Block odd{};
    odd[70] = 1;
    ASSERT_TRUE(ekpwd(work.data(), u"master"_qs, odd.data()));
    EXPECT_EQ(work, Block{});
}

TEST(Crypto, SecureWipe)
{
    uint8_t buffer[16];
    std::memset(buffer, 0x77, sizeof buffer);
    SecureWipe(buffer, sizeof buffer);
    EXPECT_EQ(Bytes(buffer, sizeof buffer), std::vector<uint8_t>(16, 0));

    QString secret = u"hunter2"_qs;
    secret.detach();
    const QString shared = secret;
    SecureWipe(secret);
    EXPECT_TRUE(secret.isEmpty());
    EXPECT_EQ(shared, u"hunter2"_qs); // a copy held elsewhere is not torn from under its owner
}

TEST(Uppercase, OneUnitForOneUnit)
{
    struct Case {
        char16_t in;
        char16_t out;
    };
    const Case cases[] = {
        {u'a', u'A'},
        {u'z', u'Z'},
        {u'A', u'A'},
        {u'0', u'0'},
        {u'\\', u'\\'},
        {u'{', u'{'},
        {u'\u00e9', u'\u00c9'}, // é
        {u'\u00fe', u'\u00de'}, // þ
        {u'\u00f7', u'\u00f7'}, // ÷ has no case
        {u'\u00df', u'\u00df'}, // ß: "SS" is two units
        {u'\u00ff', u'\u0178'}, // ÿ
        {u'\u0131', u'I'},      // Turkish dotless i
        {u'i', u'I'},
        {u'\u0130', u'\u0130'}, // İ stays
        {u'\u0149', u'\u0149'}, // ŉ: upper case is two units
        {u'\u03b1', u'\u0391'},
        {u'\u03c2', u'\u03a3'},
        {u'\u03c9', u'\u03a9'}, // Greek
        {u'\u044f', u'\u042f'},
        {u'\u0451', u'\u0401'}, // Cyrillic я, ё
        {u'\uff41', u'\uff21'}, // fullwidth a
        {char16_t(0xD801), char16_t(0xD801)},
        {char16_t(0xDC28), char16_t(0xDC28)}, // surrogate halves
        {u'\uffff', u'\uffff'},
    };
    for (const auto& c : cases)
        EXPECT_EQ(int(MyDriverCore::UppercaseChar(c.in)), int(c.out)) << std::hex << int(c.in);
}

TEST(Uppercase, StringKeepsLengthAndPairs)
{
    // U+10428 (Deseret small long I) has an upper case outside the BMP: the
    // pair stays as it is.
    QString text = u"c:\\stra\u00dfe\\\U00010428\u00ff\u0131x"_qs;
    const QString before = text;
    MyDriverCore::Uppercase(text);
    EXPECT_EQ(text, u"C:\\STRA\u00dfE\\\U00010428\u0178IX"_qs);
    EXPECT_EQ(text.size(), before.size());
    // The shared copy was not changed with it.
    EXPECT_EQ(before, u"c:\\stra\u00dfe\\\U00010428\u00ff\u0131x"_qs);

    QString upper = u"C:\\ALREADY"_qs;
    MyDriverCore::Uppercase(upper);
    EXPECT_EQ(upper, u"C:\\ALREADY"_qs);
    QString empty;
    MyDriverCore::Uppercase(empty);
    EXPECT_TRUE(empty.isEmpty());
}

// --- kept master-password keys

namespace {

// Starts and ends with no kept keys, so that the order of the tests does not
// matter.
class KpwdKeysTest : public ::testing::Test {
protected:
    void SetUp() override { ForgetKpwdKeys(); }
    void TearDown() override { ForgetKpwdKeys(); }

    // Derivations since the last call.
    uint64_t Derived()
    {
        const uint64_t now = KpwdDerivationCount();
        const uint64_t n = now - m_seen;
        m_seen = now;
        return n;
    }

    uint64_t m_seen = KpwdDerivationCount();
};

// A block as an earlier version stored it, computed apart from this code:
// salt 10..1F, password "Old block ä", plain bytes 32-79 (i * 37 + 11) & 0xFF.
const char* const kOldStored = "101112131415161718191a1b1c1d1e1f5847eeff60858196b03c5bead4b207c6"
                               "b96c9f4cf9efa281b86e0d5180a9fa1300e50cc5ad3f07777ad36c1be6e7c7e8"
                               "1b8dc016c58d5fa62d867c43a81dde74";

Block OldPlain()
{
    Block plain{};
    for (size_t i = 0; i < 48; ++i)
        plain[32 + i] = uint8_t((i * 37 + 11) & 0xFF);
    return plain;
}

Block FromHex(const char* hex)
{
    const auto bytes = Hex(hex);
    Block b{};
    std::copy(bytes.begin(), bytes.end(), b.begin());
    return b;
}

} // namespace

TEST_F(KpwdKeysTest, OpenedBlockIsSavedAgainWithoutDerivingAndUnchanged)
{
    const Block stored = FromHex(kOldStored);
    ASSERT_EQ(Hex(kOldStored).size(), KPWD_SIZE);
    const QString pw = u"Old block \u00e4"_qs;

    Block plain{};
    ASSERT_TRUE(dkpwd(plain.data(), pw, stored.data()));
    EXPECT_EQ(plain, OldPlain());
    EXPECT_EQ(Derived(), 1u);

    // Saving again takes the opened block's salt and keys: the same bytes.
    for (int save = 0; save < 3; ++save) {
        Block again{};
        ASSERT_TRUE(ekpwd(again.data(), pw, plain.data()));
        EXPECT_EQ(again, stored) << save;
    }
    // Opening it again needs no derivation either.
    Block back{};
    ASSERT_TRUE(dkpwd(back.data(), pw, stored.data()));
    EXPECT_EQ(back, plain);
    EXPECT_EQ(Derived(), 0u);

    // A changed plain block under the same password opens as it was saved.
    Block changed = plain;
    changed[50] ^= 0x5A;
    Block saved{};
    ASSERT_TRUE(ekpwd(saved.data(), pw, changed.data()));
    EXPECT_EQ(Bytes(saved.data(), KPWD_SALT_SIZE), Bytes(stored.data(), KPWD_SALT_SIZE));
    ASSERT_TRUE(dkpwd(back.data(), pw, saved.data()));
    EXPECT_EQ(back, changed);
    EXPECT_EQ(Derived(), 0u);
}

TEST_F(KpwdKeysTest, WrongPasswordAndDamageStillFailWithKeptKeys)
{
    const Block plain = NewBlock();
    Block stored{};
    ASSERT_TRUE(ekpwd(stored.data(), u"kept master"_qs, plain.data()));
    Block out{};
    ASSERT_TRUE(dkpwd(out.data(), u"kept master"_qs, stored.data()));
    EXPECT_EQ(Derived(), 1u); // the block ekpwd made opens with its keys

    Block untouched;
    untouched.fill(0xC3);
    for (const QString& wrong : {u"Kept master"_qs, u"kept maste"_qs, QString()}) {
        Block o = untouched;
        EXPECT_FALSE(dkpwd(o.data(), wrong, stored.data())) << wrong.toStdString();
        EXPECT_EQ(o, untouched);
    }
    EXPECT_EQ(Derived(), 3u); // another password derives afresh

    // Damage behind the salt is found with the kept keys, without deriving.
    for (size_t at : {size_t(16), size_t(31), size_t(32), size_t(79)}) {
        Block damaged = stored;
        damaged[at] ^= 0x80;
        Block o = damaged;
        EXPECT_FALSE(dkpwd(o.data(), u"kept master"_qs, o.data())) << at;
        EXPECT_EQ(o, damaged) << at;
    }
    EXPECT_EQ(Derived(), 0u);
    // The failed attempts kept the right password's keys.
    Block again{};
    ASSERT_TRUE(ekpwd(again.data(), u"kept master"_qs, plain.data()));
    EXPECT_EQ(again, stored);
    EXPECT_EQ(Derived(), 0u);
}

TEST_F(KpwdKeysTest, ChangedPasswordDerivesAfreshWithANewSalt)
{
    const Block plain = NewBlock();
    Block first{};
    ASSERT_TRUE(ekpwd(first.data(), u"first"_qs, plain.data()));
    ASSERT_TRUE(dkpwd(Block{}.data(), u"first"_qs, first.data()));
    EXPECT_EQ(Derived(), 1u);

    Block second{};
    ASSERT_TRUE(ekpwd(second.data(), u"second"_qs, plain.data()));
    EXPECT_EQ(Derived(), 1u);
    EXPECT_NE(Bytes(second.data(), KPWD_SALT_SIZE), Bytes(first.data(), KPWD_SALT_SIZE));
    EXPECT_FALSE(dkpwd(Block{}.data(), u"first"_qs, second.data()));
    Block back{};
    ASSERT_TRUE(dkpwd(back.data(), u"second"_qs, second.data()));
    EXPECT_EQ(back, plain);
    // The first password's keys were replaced: opening its block derives.
    Derived();
    ASSERT_TRUE(dkpwd(back.data(), u"first"_qs, first.data()));
    EXPECT_EQ(back, plain);
    EXPECT_EQ(Derived(), 1u);
}

TEST_F(KpwdKeysTest, ForgetDerivesAgain)
{
    const Block plain = NewBlock();
    Block stored{};
    ASSERT_TRUE(ekpwd(stored.data(), u"forget me"_qs, plain.data()));
    Block back{};
    ASSERT_TRUE(dkpwd(back.data(), u"forget me"_qs, stored.data()));
    EXPECT_EQ(Derived(), 1u);
    ForgetKpwdKeys();
    ASSERT_TRUE(dkpwd(back.data(), u"forget me"_qs, stored.data()));
    EXPECT_EQ(back, plain);
    EXPECT_EQ(Derived(), 1u);
    // Without an opened block, every ekpwd draws its own salt.
    ForgetKpwdKeys();
    Block a{}, b{};
    ASSERT_TRUE(ekpwd(a.data(), u"forget me"_qs, plain.data()));
    ASSERT_TRUE(ekpwd(b.data(), u"forget me"_qs, plain.data()));
    EXPECT_NE(a, b);
    EXPECT_EQ(Derived(), 2u);
}
