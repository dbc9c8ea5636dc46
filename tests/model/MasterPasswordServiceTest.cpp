// The master password: the gate, setting and changing it, and opening a
// block stored under another password.
#include "model/MasterPasswordService.h"
#include "platform/RegKey.h"
#include "support/FakePasswordPrompt.h"
#include "support/HeapScan.h"

#include <gtest/gtest.h>

#include <functional>

namespace {
// Every test builds its own fixture. The service is constructed from the prompt, and members are
// initialised in declaration order, so the prompt has to stay declared first.
struct PwFixture {
    FakePasswordPrompt prompt;
    MasterPasswordService service{prompt};
    // The key is dropped on entry and not on exit, so a test starts with no stored block whatever
    // the one before it left behind.
    PwFixture() { RegKey::DeleteKey(MasterPasswordService::kStoreKey); }
    // Sets a password without going through the prompt: a plain block is made, enciphered under
    // the password and written to the store. The plain block is returned so that a test can
    // compare it with what the service later opens.
    KPWD Store(const QString& password)
    {
        KPWD plain;
        MakeKpwd(plain.data());
        KPWD enciphered;
        EXPECT_TRUE(ekpwd(enciphered.data(), password, plain.data()));
        EXPECT_TRUE(service.WriteStoredBlock(enciphered));
        return plain;
    }
    // Reads the store anew on each call, so it sees what was really written and not what a record
    // still holds. False means either that nothing is stored or that the password does not open
    // it; plain is then left alone.
    bool Opens(const QString& password, KPWD* plain = nullptr)
    {
        auto stored = service.ReadStoredBlock();
        KPWD out;
        // The test of stored comes first because an empty optional has no data to decipher.
        const bool ok = stored && dkpwd(out.data(), password, stored->data());
        if (ok && plain)
            *plain = out;
        return ok;
    }
};

// Gives the text as the bytes it has in memory, to search raw data for it. QString counts 16-bit
// units, hence the doubling: 12 characters make 24 bytes.
QByteArray Utf16(const QString& s)
{
    return QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
}
} // namespace

TEST(MasterPassword, GateWithoutAPasswordAsksNothing)
{
    PwFixture f;
    KEY_PW_DATA_EX record;
    // The leftover text shows that the gate empties the record even when there is nothing to ask.
    record.m_password = "stale";
    EXPECT_TRUE(f.service.cqvp(nullptr, record));
    EXPECT_TRUE(f.prompt.Asked().empty());
    EXPECT_TRUE(record.m_kpwd.IsEmpty());
    EXPECT_TRUE(record.m_password.isEmpty());
}

TEST(MasterPassword, GateAsksUntilTheRightPasswordOrCancel)
{
    PwFixture f;
    const KPWD plain = f.Store("right one");
    KEY_PW_DATA_EX record;
    f.prompt.QueueAnswer("wrong");
    f.prompt.QueueAnswer("right one");
    EXPECT_TRUE(f.service.cqvp(nullptr, record));
    EXPECT_EQ(f.prompt.Asked(), (std::vector<QString>{"ask", "ask-retry"}));
    EXPECT_EQ(record.m_kpwd, plain);
    EXPECT_EQ(record.m_password, "right one");

    KEY_PW_DATA_EX untouched;
    f.prompt.QueueAnswer("wrong");
    // The empty optional is a cancel, which is not the same as answering with an empty password.
    f.prompt.QueueAnswer(std::nullopt);
    EXPECT_FALSE(f.service.cqvp(nullptr, untouched));
    EXPECT_TRUE(untouched.m_kpwd.IsEmpty());
    EXPECT_TRUE(untouched.m_password.isEmpty());
}

TEST(MasterPassword, FirstPasswordMakesAFreshBlockStoredOnlyEnciphered)
{
    PwFixture f;
    KEY_PW_DATA_EX record;
    f.prompt.QueueAnswer("first secret");
    // The record holds no block and none is stored, so the service has to make one.
    ASSERT_TRUE(f.service.ChangeAdminPW(nullptr, record));
    EXPECT_FALSE(record.m_kpwd.IsEmpty());
    EXPECT_EQ(record.m_password, "first secret");
    KPWD opened;
    ASSERT_TRUE(f.Opens("first secret", &opened));
    EXPECT_EQ(opened, record.m_kpwd);
    // Neither the password nor the folder key is in the store in the clear.
    const QByteArray stored = RegKey(MasterPasswordService::kStoreKey).GetBinary(MasterPasswordService::kStoreValue);
    EXPECT_FALSE(stored.contains(Utf16("first secret")));
    // The second search is for bytes 32 to 63 of the plain block.
    EXPECT_FALSE(stored.contains(QByteArray(reinterpret_cast<const char*>(record.m_kpwd.data()) + 32, 32)));
}

TEST(MasterPassword, ChangeKeepsTheBlockAndOnlyTheNewPasswordOpensIt)
{
    PwFixture f;
    KEY_PW_DATA_EX record;
    record.m_kpwd = f.Store("old");
    record.m_password = "old";
    // Copied before the call, because the change works on the record itself.
    const KPWD block = record.m_kpwd;
    f.prompt.QueueAnswer("new");
    ASSERT_TRUE(f.service.ChangeAdminPW(nullptr, record));
    EXPECT_EQ(record.m_kpwd, block);
    EXPECT_EQ(record.m_password, "new");
    EXPECT_TRUE(f.Opens("new"));
    EXPECT_FALSE(f.Opens("old"));

    // Cancelled: nothing changes.
    EXPECT_FALSE(f.service.ChangeAdminPW(nullptr, record));
    EXPECT_EQ(record.m_password, "new");
    EXPECT_TRUE(f.Opens("new"));
}

TEST(MasterPassword, EmptyOrOverlongNewPasswordIsRefused)
{
    PwFixture f;
    // The lengths tried are 0 and 65 characters. Both passes share one fixture, so a block written
    // by the first refusal would also show in the second.
    for (const QString& bad : {QString(), QString(65, 'x')}) {
        KEY_PW_DATA_EX record;
        f.prompt.QueueAnswer(bad);
        EXPECT_FALSE(f.service.ChangeAdminPW(nullptr, record));
        EXPECT_TRUE(record.m_kpwd.IsEmpty());
        EXPECT_FALSE(f.service.ReadStoredBlock().has_value());
    }
}

TEST(MasterPassword, VerifyOpensABlockFromAConfiguration)
{
    PwFixture f;
    KPWD plain;
    MakeKpwd(plain.data());
    KEY_PW_DATA_EX record;
    // Here the record carries the enciphered block, unlike the tests above, where it holds the
    // plain one.
    ASSERT_TRUE(ekpwd(record.m_kpwd.data(), "doc pw", plain.data()));
    const KPWD stored = record.m_kpwd;
    f.prompt.QueueAnswer("nope");
    f.prompt.QueueAnswer("doc pw");
    EXPECT_TRUE(f.service.VerifyAdminPW(nullptr, VERIFY_ADMIN_PW_MODE_LOAD, record, 0));
    EXPECT_EQ(record.m_password, "doc pw");
    // Verifying finds the password but leaves the block enciphered; deciphering it is up to the
    // caller.
    EXPECT_EQ(record.m_kpwd, stored);
    EXPECT_FALSE(f.service.VerifyAdminPW(nullptr, VERIFY_ADMIN_PW_MODE_LOAD, record, 0));
}

// Whatever replaces or drops the password a record holds wipes the text
// first: no copy of it stays behind in freed memory.
TEST(MasterPassword, AReplacedPasswordLeavesNoCopyOnTheHeap)
{
    struct Case {
        const char* name;
        // Each case has a text of its own, so a leftover from one cannot be counted in another.
        const char* old;
        std::function<void(PwFixture&, KEY_PW_DATA_EX&)> replace;
    };
    const std::vector<Case> cases = {
        {"change", "Old-Pw-Change-q7Zk2Rx9",
         [](PwFixture& f, KEY_PW_DATA_EX& record) {
             f.prompt.QueueAnswer(QString::fromLatin1("new"));
             EXPECT_TRUE(f.service.ChangeAdminPW(nullptr, record));
         }},
        {"verify", "Old-Pw-Verify-Hq3vX81m",
         [](PwFixture& f, KEY_PW_DATA_EX& record) {
             KPWD plain;
             MakeKpwd(plain.data());
             // Replaces the plain block set by the loop, since verifying needs one enciphered
             // under the password that is answered. A failed ASSERT leaves only this lambda, not
             // the test.
             ASSERT_TRUE(ekpwd(record.m_kpwd.data(), "doc", plain.data()));
             f.prompt.QueueAnswer(QString::fromLatin1("doc"));
             EXPECT_TRUE(f.service.VerifyAdminPW(nullptr, VERIFY_ADMIN_PW_MODE_LOAD, record, 0));
         }},
        {"assign", "Old-Pw-Assign-Wd5tL0ce",
         [](PwFixture&, KEY_PW_DATA_EX& record) {
             KEY_PW_DATA_EX other;
             other.m_password = QString::fromLatin1("other");
             record = other;
         }},
        {"clear", "Old-Pw-Clear-Nv8sE4pa", [](PwFixture&, KEY_PW_DATA_EX& record) { record.Clear(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PwFixture f;
        KEY_PW_DATA_EX record;
        MakeKpwd(record.m_kpwd.data());
        record.m_password = QString::fromLatin1(c.old); // on the heap, held by the record alone
        // The count before the action is the control. A negative value means that the heap cannot
        // be read; exactly 1 shows that the scan finds the text and that the setup left no second
        // copy. Without it, the 0 expected afterwards would prove nothing.
        const int before = heapscan::HeapHolds(c.old);
        if (before < 0)
            GTEST_SKIP() << "the heap cannot be read here";
        ASSERT_EQ(before, 1);
        c.replace(f, record);
        EXPECT_EQ(heapscan::HeapHolds(c.old), 0);
    }
}
