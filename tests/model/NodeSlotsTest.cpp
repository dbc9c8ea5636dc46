// Slots of one size for the folder tree's nodes: every slot is its own,
// aligned, reused after a free, and the memory goes back once the last slot
// is freed; the tree's nodes come from them.
#include "model/NodeSlots.h"

#include "model/FolderTree.h"
#include "platform/MemWinFs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

namespace {

TEST(NodeSlots, SlotsAreDistinctAlignedAndGoBackWithTheLast)
{
    NodeSlots slots(100);
    std::vector<void*> taken;
    // Enough for several blocks.
    for (int i = 0; i < 5000; ++i) {
        void* p = slots.Take();
        ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % alignof(std::max_align_t), 0u);
        std::memset(p, i & 0xFF, 100); // the whole slot is the caller's
        taken.push_back(p);
    }
    EXPECT_EQ(std::set<void*>(taken.begin(), taken.end()).size(), taken.size());
    for (size_t i = 0; i < taken.size(); ++i)
        ASSERT_EQ(static_cast<unsigned char*>(taken[i])[99], i & 0xFF) << i; // no slot overlaps another
    EXPECT_EQ(slots.Live(), 5000u);
    if (NodeSlots::CutsBlocks()) {
        EXPECT_GT(slots.Blocks(), 1u);
        // A freed slot is the next one given.
        slots.Give(taken[1234]);
        EXPECT_EQ(slots.Take(), taken[1234]);
    }
    for (void* p : taken)
        slots.Give(p);
    EXPECT_EQ(slots.Live(), 0u);
    EXPECT_EQ(slots.Blocks(), 0u);
    // And it starts again afresh.
    void* again = slots.Take();
    EXPECT_EQ(slots.Live(), 1u);
    slots.Give(again);
    EXPECT_EQ(slots.Blocks(), 0u);
    slots.Give(nullptr);
    EXPECT_EQ(slots.Live(), 0u);
}

// A tree filled, reset and filled again, with two trees alive at once: the
// nodes keep their data apart and a freed tree leaves the other intact.
TEST(NodeSlots, TreesFilledResetAndFreedSideBySide)
{
    MemWinFs fs;
    fs.CreateStandardLayout();
    for (int i = 0; i < 300; ++i)
        fs.AddFolder(QStringLiteral("C:\\Data\\Folder %1").arg(i, 3, 10, QLatin1Char('0')));
    auto first = std::make_unique<FolderTree>(fs);
    first->ResetTree(nullptr);
    FolderNode* data = first->FindItemByPath(QStringLiteral("C:\\Data"), true);
    ASSERT_NE(data, nullptr);
    first->ExpandItem(data);
    ASSERT_EQ(data->ChildCount(), 300);

    FolderTree second(fs);
    second.ResetTree(nullptr);
    FolderNode* other = second.FindItemByPath(QStringLiteral("C:\\Data"), true);
    ASSERT_NE(other, nullptr);
    second.ExpandItem(other);
    first->ResetTree(nullptr); // the first tree's 300 folders are freed
    first.reset();
    ASSERT_EQ(other->ChildCount(), 300);
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(other->Child(i)->Data().GetName(), QStringLiteral("Folder %1").arg(i, 3, 10, QLatin1Char('0')));
    EXPECT_EQ(second.BuildItemPath(other->Child(299)), QStringLiteral("C:\\Data\\Folder 299"));
}

} // namespace
