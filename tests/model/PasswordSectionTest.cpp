// The "Password" section: the master-password block enciphered under the
// master password, and what a load does when it does not open.
#include "model/ConfigSections.h"
#include "model/QVTree.h"

#include "platform/MsgService.h"
#include "platform/Resource.h"
#include "support/FakeAdminPasswordService.h"
#include "support/FakeMsgService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

// A record as it is while a master password is in force: the plain block next to the password.
// Nothing is enciphered until the record is saved.
KEY_PW_DATA_EX MakeRecord(const QString& password)
{
    KEY_PW_DATA_EX rec;
    MakeKpwd(rec.m_kpwd.data());
    rec.m_password = password;
    return rec;
}

// A tree with the root and the Password section of record.
std::unique_ptr<QVTree> SavedTree(const KEY_PW_DATA_EX& record)
{
    // The root has to be added first, because the Password section is placed beneath it.
    auto tree = std::make_unique<QVTree>();
    AddRootSection(*tree);
    KPWD working;
    SavePasswordRecord(*tree, record, working);
    EXPECT_EQ(working, record.m_kpwd); // plain block again after writing
    return tree;
}

// Message boxes and password checks are answered from queues in the fakes, so a test fixes the
// whole dialogue before it calls the load.
class PasswordSection : public ::testing::Test {
protected:
    FakeMsgService m_msg;
    // Declared after m_msg and so destroyed before it: the scope never outlives the fake it points
    // to.
    ScopedMsgService m_scope{&m_msg};
    FakeAdminPasswordService m_verifier;
};

TEST_F(PasswordSection, WritesFiveEncipheredChunks)
{
    const KEY_PW_DATA_EX rec = MakeRecord(QStringLiteral("master"));
    auto tree = SavedTree(rec);
    XmlTree* section = FindPasswordSection(*FindRootSection(*tree));
    ASSERT_NE(section, nullptr);
    // The block is 80 bytes, cut into 16-byte pieces: 80 / 16 = 5 elements.
    ASSERT_EQ(section->Count(), 5);
    uint8_t stored[KPWD_SIZE];
    ASSERT_TRUE(ReadHexChunks(section, QStringLiteral("Data"), stored, KPWD_SIZE));
    EXPECT_NE(std::memcmp(stored, rec.m_kpwd.data(), KPWD_SIZE), 0) << "block stored in the clear";
}

TEST_F(PasswordSection, SamePasswordLoadsThePlainBlockWithoutAsking)
{
    const KEY_PW_DATA_EX rec = MakeRecord(QStringLiteral("master"));
    auto tree = SavedTree(rec);
    KPWD working;
    // The record's own password is tried first. It opens the block, so neither the question nor
    // the verifier is needed.
    EXPECT_TRUE(LoadPasswordRecord(*tree, rec, working, &m_verifier));
    EXPECT_EQ(working, rec.m_kpwd);
    EXPECT_TRUE(m_msg.Requests().empty());
}

TEST_F(PasswordSection, OtherPasswordAnsweredNoGivesAZeroedWorkingCopy)
{
    const KEY_PW_DATA_EX stored = MakeRecord(QStringLiteral("old master"));
    auto tree = SavedTree(stored);
    const KEY_PW_DATA_EX current = MakeRecord(QStringLiteral("new master"));
    const KEY_PW_DATA_EX before = current;

    // No means going on without the stored block: the load succeeds, but the working copy is all
    // zeros. A caller cannot tell this from an opened block by the result alone.
    m_msg.QueueAnswer(IDNO);
    KPWD working;
    // Filled with another value first, so the zeros found below must have been written by the
    // load.
    working.m_bytes.fill(0xEE);
    EXPECT_TRUE(LoadPasswordRecord(*tree, current, working, &m_verifier));
    EXPECT_TRUE(std::all_of(working.m_bytes.begin(), working.m_bytes.end(), [](uint8_t b) { return b == 0; }));
    ASSERT_EQ(m_msg.Requests().size(), 1u);
    EXPECT_EQ(m_msg.Requests()[0].textId, IDL_ASK_OTHER_MASTER_PASSWORD);
    EXPECT_EQ(m_msg.Requests()[0].style, MB_YESNOCANCEL | MB_ICONEXCLAMATION);
    EXPECT_TRUE(m_verifier.Calls().empty());
    EXPECT_EQ(current.m_kpwd, before.m_kpwd);
    EXPECT_EQ(current.m_password, before.m_password);
}

TEST_F(PasswordSection, OtherPasswordAnsweredCancelFails)
{
    auto tree = SavedTree(MakeRecord(QStringLiteral("old master")));
    // Cancel differs from No in the result: the load fails instead of going on with a zeroed
    // block.
    m_msg.QueueAnswer(IDCANCEL);
    KPWD working;
    EXPECT_FALSE(LoadPasswordRecord(*tree, MakeRecord(QStringLiteral("new")), working, &m_verifier));
}

TEST_F(PasswordSection, YesAsksForTheStoredBlocksPasswordUntilItOpens)
{
    const KEY_PW_DATA_EX stored = MakeRecord(QStringLiteral("old master"));
    auto tree = SavedTree(stored);
    const KEY_PW_DATA_EX current = MakeRecord(QStringLiteral("new master"));

    // First a wrong password is "verified", the question comes again, then
    // the right one.
    m_msg.QueueAnswer(IDYES);
    // The verifier accepts this answer, yet the load still tries it on the block. As it does not
    // open, the question is put again, which is why the two queues are used up in turn.
    m_verifier.QueueAnswer(QStringLiteral("typo"));
    m_msg.QueueAnswer(IDYES);
    m_verifier.QueueAnswer(QStringLiteral("old master"));
    KPWD working;
    EXPECT_TRUE(LoadPasswordRecord(*tree, current, working, &m_verifier));
    // The result is the block from the tree, not the one in the current record.
    EXPECT_EQ(working, stored.m_kpwd);
    ASSERT_EQ(m_verifier.Calls().size(), 2u);
    EXPECT_EQ(m_verifier.Calls()[0].mode, 0xFFFFFFF0u);
    // The verifier sees the stored, still enciphered block.
    uint8_t enciphered[KPWD_SIZE];
    // Reading the chunks only joins their bytes and deciphers nothing, so this is the block just
    // as the tree holds it.
    ReadHexChunks(FindPasswordSection(*FindRootSection(*tree)), QStringLiteral("Data"), enciphered, KPWD_SIZE);
    EXPECT_EQ(std::memcmp(m_verifier.Calls()[0].block.data(), enciphered, KPWD_SIZE), 0);
    // The old password serves to open the block and does not replace the current one.
    EXPECT_EQ(current.m_password, QStringLiteral("new master"));
}

TEST_F(PasswordSection, YesWithRefusedVerificationFails)
{
    auto tree = SavedTree(MakeRecord(QStringLiteral("old master")));
    m_msg.QueueAnswer(IDYES);
    // The verifier itself gives up here, whereas in the test above it returned a password that
    // proved wrong.
    m_verifier.QueueAnswer(std::nullopt);
    KPWD working;
    EXPECT_FALSE(LoadPasswordRecord(*tree, MakeRecord(QStringLiteral("new")), working, &m_verifier));
}

TEST_F(PasswordSection, MissingRootSectionOrBadChunksFail)
{
    const KEY_PW_DATA_EX rec = MakeRecord(QStringLiteral("m"));
    KPWD working;

    QVTree empty;
    EXPECT_FALSE(LoadPasswordRecord(empty, rec, working, &m_verifier));

    QVTree noSection;
    // The root exists and has another section, so only the lack of a Password section can make
    // this load fail.
    AddUserListSection(*AddRootSection(noSection));
    EXPECT_FALSE(LoadPasswordRecord(noSection, rec, working, &m_verifier));

    // 16, 16, 16, 16, 15 bytes; six chunks of 16 bytes.
    for (int variant = 0; variant < 2; ++variant) {
        auto tree = SavedTree(rec);
        XmlTree* section = FindPasswordSection(*FindRootSection(*tree));
        // Variant 0 cuts the last body from 32 digits to 30, leaving 79 bytes. Variant 1 repeats
        // the first chunk as a sixth, giving 96.
        if (variant == 0)
            section->At(4)->SetBody(section->At(4)->Body().left(30));
        else
            section->AddItem(QStringLiteral("Data"), section->At(0)->Body());
        EXPECT_FALSE(LoadPasswordRecord(*tree, rec, working, &m_verifier)) << variant;
    }
    // Damaged data fails without a question; only a complete block that does not open leads to
    // one.
    EXPECT_TRUE(m_msg.Requests().empty());
}

} // namespace
