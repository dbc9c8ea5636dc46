/*
 * Exercises the set of up to four folder passwords, in which an entry holds a text, its digest and
 * flags. The used entries stay contiguous from index 0: writes replace an entry or append the next
 * one, and a removal moves the later ones down. SetPassword derives the digest from the text,
 * while SetEntry takes a digest as given. The last test looks at raw memory to see that
 * destruction wipes the set.
 */
#include "model/FolderPwList.h"
#include "platform/Crypto.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <new>

namespace {

FolderPwHash Digest(const QString& text)
{
    return CalcFolderPWHash(text);
}

TEST(FolderPwListTest, SetReplaceAndRemoveWithShifting)
{
    FolderPwList set;
    EXPECT_EQ(set.GetCount(), 0u);
    set.SetPassword(0, u"alpha", FOLDER_PW_ANY_LOCAL_USER);
    ASSERT_EQ(set.GetCount(), 1u);
    EXPECT_EQ(set.GetEntry(0)->GetText(), u"alpha");
    EXPECT_EQ(set.GetEntry(0)->GetHash(), Digest(QStringLiteral("alpha")));
    EXPECT_EQ(set.GetEntry(0)->GetFlags(), FOLDER_PW_ANY_LOCAL_USER);

    set.SetPassword(1, u"beta", FOLDER_PW_READ_ONLY);
    // Index 0 is in use, so text, digest and flags are all replaced and the count stays at 2.
    set.SetPassword(0, u"gamma", FOLDER_PW_ANY_NETWORK_USER); // replaces
    EXPECT_EQ(set.GetCount(), 2u);
    EXPECT_EQ(set.GetEntry(0)->GetText(), u"gamma");
    EXPECT_EQ(set.GetEntry(0)->GetHash(), Digest(QStringLiteral("gamma")));
    EXPECT_EQ(set.GetEntry(0)->GetFlags(), FOLDER_PW_ANY_NETWORK_USER);

    set.SetPassword(2, u"delta", FOLDER_PW_NO_NOTIFY);
    // The entries gamma, beta, delta become beta, delta, and the freed index 2 reads as zero.
    set.RemoveEntry(0);
    ASSERT_EQ(set.GetCount(), 2u);
    EXPECT_EQ(set.GetEntry(0)->GetText(), u"beta");
    EXPECT_EQ(set.GetEntry(0)->GetFlags(), FOLDER_PW_READ_ONLY);
    EXPECT_EQ(set.GetEntry(1)->GetText(), u"delta");
    EXPECT_TRUE(set.GetEntry(2)->IsZero());
}

TEST(FolderPwListTest, TextIsCutAt64AndTheDigestTakenFromTheCut)
{
    // 69 characters go in and 64 are kept. A digest of the full text would not match the stored
    // one.
    const QString text = QString(64, u'a') + QStringLiteral("bcdef");
    FolderPwList set;
    set.SetPassword(0, text, 1);
    EXPECT_EQ(set.GetEntry(0)->GetText(), QString(64, u'a'));
    EXPECT_EQ(set.GetEntry(0)->GetHash(), Digest(QString(64, u'a')));
}

TEST(FolderPwListTest, SetEntryKeepsTheStoredDigest)
{
    FolderPwHash stored{};
    // A filler pattern that is not the digest of the text, so a recalculation inside SetEntry
    // would show.
    stored.fill(0x5A);
    FolderPwList set;
    set.SetEntry(0, 3, stored, u"text");
    EXPECT_EQ(set.GetCount(), 1u);
    EXPECT_EQ(set.GetEntry(0)->GetHash(), stored);
    EXPECT_EQ(set.GetEntry(0)->GetText(), u"text");
}

TEST(FolderPwListTest, WritesOutsideTheUsedEntriesAreIgnored)
{
    FolderPwList set;
    set.SetPassword(2, u"gap", 1); // would leave entries 0 and 1 unused
    set.RemoveEntry(0);            // nothing to remove
    EXPECT_EQ(set.GetCount(), 0u);
    EXPECT_TRUE(set.GetEntry(2)->IsZero());
    for (uint32_t i = 0; i < 4; ++i)
        set.SetPassword(i, u"p", 1);
    set.SetPassword(4, u"fifth", 1);
    EXPECT_EQ(set.GetCount(), 4u);
    // Index 4 lies beyond the capacity and gives null, whereas an unused index within it, such as
    // 2 above, gives a zeroed entry.
    EXPECT_EQ(set.GetEntry(4), nullptr);
}

TEST(FolderPwListTest, MemoryHoldsNoTextOnceTheRecordIsGone)
{
    // The record is built in a buffer owned by the test, so its bytes can still be examined after
    // the explicit destructor call.
    alignas(FOLDER_PW_ITEM_WITH_PATH) unsigned char storage[sizeof(FOLDER_PW_ITEM_WITH_PATH)];
    auto* record = new (storage) FOLDER_PW_ITEM_WITH_PATH;
    record->m_pwList.SetPassword(0, u"SECRETPASSWORD", 1);
    record->m_pwList.SetPassword(1, u"OTHERSECRET", 2);
    record->m_legacyLock = 99;
    record->~FOLDER_PW_ITEM_WITH_PATH();
    // The set lies inside the record: every byte of it must be zero now.
    const auto* setBytes = reinterpret_cast<const unsigned char*>(&record->m_pwList);
    EXPECT_TRUE(std::all_of(setBytes, setBytes + sizeof(FolderPwList), [](unsigned char b) { return b == 0; }));
}

} // namespace
