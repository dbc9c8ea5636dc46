// Element helpers of the configuration tree: hex chunks, filter items, user
// items and string lists.
#include "model/QVTree.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <numeric>
#include <vector>

namespace {

// A section whose "Data" elements carry the given numbers of bytes.
std::unique_ptr<QVTree> ChunkTree(const std::vector<int>& sizes)
{
    auto tree = std::make_unique<QVTree>();
    // The counter runs on across the elements, so sizes {2, 1} give the bodies 0102 and 03. A size
    // of 0 still adds an element, with an empty body.
    uint8_t next = 1;
    for (int n : sizes) {
        QByteArray bytes;
        for (int i = 0; i < n; ++i)
            bytes.append(static_cast<char>(next++));
        tree->AddItem(QStringLiteral("Data"), BinToHex(bytes));
    }
    return tree;
}

TEST(QVTreeHelpers, CreateItemMakesQVTreeItems)
{
    QVTree tree;
    XmlTreeItem* item = tree.AddItem(QStringLiteral("Quorvanta"));
    // AddItem returns the base type, so the cast is what shows that the tree makes items of its
    // own class.
    EXPECT_NE(dynamic_cast<QVTreeItem*>(item), nullptr);
}

TEST(QVTreeHelpers, WriteHexChunksSplitsIntoSixteenBytePieces)
{
    std::vector<uint8_t> bytes(80);
    // The values run from 0xA0 to 0xEF without wrapping, so every byte differs and a swapped or
    // lost piece would show in the round trip below.
    std::iota(bytes.begin(), bytes.end(), uint8_t(0xA0));
    QVTree tree;
    WriteHexChunks(tree, QStringLiteral("Data"), bytes.data(), bytes.size());
    ASSERT_EQ(tree.Count(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(tree.At(i)->Name(), QStringLiteral("Data"));
        // Two digits for each byte: 16 bytes make 32 characters.
        EXPECT_EQ(tree.At(i)->Body().size(), 32);
    }
    EXPECT_TRUE(tree.At(0)->Body().startsWith(QStringLiteral("A0A1A2")));

    QVTree odd;
    // 17 bytes are one full piece and one byte over, so the second body has just 2 digits; the
    // last piece is not padded.
    WriteHexChunks(odd, QStringLiteral("Data"), bytes.data(), 17);
    ASSERT_EQ(odd.Count(), 2);
    EXPECT_EQ(odd.At(1)->Body().size(), 2);

    // No bytes give no element at all, rather than one with an empty body.
    QVTree none;
    WriteHexChunks(none, QStringLiteral("Data"), bytes.data(), 0);
    EXPECT_EQ(none.Count(), 0);

    uint8_t back[80];
    ASSERT_TRUE(ReadHexChunks(&tree, QStringLiteral("Data"), back, 80));
    EXPECT_EQ(std::vector<uint8_t>(back, back + 80), bytes);
}

// Element sizes in bytes, and whether reading exactly 80 bytes from them should succeed.
struct ChunkCase {
    std::vector<int> sizes;
    bool ok;
};

TEST(QVTreeHelpers, ReadHexChunksWantsExactlyTheLength)
{
    // The total alone does not decide. The second case is accepted since 10 + 4 * 16 + 6 = 80, but
    // the fifth also adds up to 80 and fails because an element remains after the last byte.
    const ChunkCase cases[] = {
        {{16, 16, 16, 16, 16}, true},
        {{10, 16, 16, 16, 16, 6}, true},   // pieces need not be full
        {{16, 16, 16, 16, 15}, false},     // 79 bytes
        {{16, 16, 16, 16, 16, 16}, false}, // 96 bytes: an element left over
        {{16, 16, 16, 16, 16, 0}, false},  // even an empty one left over
        {{16, 16, 16, 16, 17}, false},     // a body of 34 digits
        {{}, false},
    };
    for (const ChunkCase& c : cases) {
        auto tree = ChunkTree(c.sizes);
        uint8_t out[80];
        std::fill(std::begin(out), std::end(out), uint8_t(0x55));
        EXPECT_EQ(ReadHexChunks(tree.get(), QStringLiteral("Data"), out, 80), c.ok) << "sizes " << c.sizes.size();
    }
    // A section that was not found can be passed straight on: null counts as a failed read.
    uint8_t out[80];
    EXPECT_FALSE(ReadHexChunks(nullptr, QStringLiteral("Data"), out, 80));
}

TEST(QVTreeHelpers, ReadHexChunksRejectsBadDigitsAndIgnoresNames)
{
    uint8_t out[4];
    QVTree bad;
    // Eight digits are the right length for 4 bytes, so the G alone causes the failure.
    bad.AddItem(QStringLiteral("Data"), QStringLiteral("0102030G"));
    EXPECT_FALSE(ReadHexChunks(&bad, QStringLiteral("Data"), out, 4));

    QVTree named;
    // The element called Other is read along with Data, so the name passed in does not filter.
    // Lower-case digits are accepted too, although the writer produces capitals.
    named.AddItem(QStringLiteral("Other"), QStringLiteral("0102"));
    named.AddItem(QStringLiteral("Data"), QStringLiteral("0a0b"));
    ASSERT_TRUE(ReadHexChunks(&named, QStringLiteral("Data"), out, 4));
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[3], 0x0B);
}

TEST(QVTreeHelpers, FindTreeSectionNeedsASubtree)
{
    QVTree tree;
    tree.AddItem(QStringLiteral("Quorvanta")); // no children yet
    EXPECT_EQ(FindRootSection(tree), nullptr);
    // This adds a second element of the same name. The search stops at the first, which has no
    // subtree, and does not go on to the usable one.
    XmlTree* root = AddRootSection(tree);
    // The first element of the name wins.
    EXPECT_EQ(FindRootSection(tree), nullptr);

    QVTree other;
    root = AddRootSection(other);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(FindRootSection(other), root);
    XmlTree* users = AddUserListSection(*root);
    EXPECT_EQ(FindUserListSection(*root), users);
    EXPECT_EQ(FindFiltersSection(*root), nullptr);
}

TEST(QVTreeHelpers, UserItemsReadBackAsSixteenBitIds)
{
    QVTree list;
    AddUserItem(list, 5, QStringLiteral("alice"));
    AddUserItem(list, 70000, QString(300, u'n'));               // id beyond 16 bits, long name
    XmlTreeItem* odd = list.AddItem(QStringLiteral("Someone")); // name not checked
    odd->SetAttr(QStringLiteral("ID"), QStringLiteral("2"));
    odd->SetAttr(QStringLiteral("Name"), QStringLiteral("bob"));

    // The order of the attributes is checked as well as their names: ID comes before Name.
    EXPECT_EQ(list.At(0)->Attrs().at(0).first, QStringLiteral("ID"));
    EXPECT_EQ(list.At(0)->Attrs().at(1).first, QStringLiteral("Name"));

    // The position belongs to the caller. It starts at 0, each successful call moves it past the
    // item read, and the loop ends at the first false.
    int pos = 0;
    int16_t id = 0;
    QString name;
    ASSERT_TRUE(GetNextUserItem(list, pos, id, name));
    EXPECT_EQ(id, 5);
    EXPECT_EQ(name, QStringLiteral("alice"));
    ASSERT_TRUE(GetNextUserItem(list, pos, id, name));
    // Only the low 16 bits are kept: 70000 - 65536 = 4464.
    EXPECT_EQ(id, static_cast<int16_t>(70000 & 0xFFFF));
    // The tree holds all 300 characters; the cut to 259 happens on reading.
    EXPECT_EQ(name.size(), 259);
    ASSERT_TRUE(GetNextUserItem(list, pos, id, name));
    EXPECT_EQ(id, 2);
    EXPECT_EQ(name, QStringLiteral("bob"));
    EXPECT_FALSE(GetNextUserItem(list, pos, id, name));
}

TEST(QVTreeHelpers, StringListsReplaceOnlyWhenTheSectionExists)
{
    QVTree root;
    WriteStringList(root, QStringLiteral("TrustedUsers"), {QStringLiteral("a"), QStringLiteral(" b ")});
    // An empty list still writes its section, which lets a reader tell an empty list from a
    // missing one.
    WriteStringList(root, QStringLiteral("Empty"), {});

    QStringList list{QStringLiteral("old")};
    // A missing section returns null and leaves the caller's list as it was, so values set
    // beforehand act as defaults.
    EXPECT_EQ(ReadStringList(root, QStringLiteral("Missing"), list), nullptr);
    EXPECT_EQ(list, QStringList{QStringLiteral("old")});
    // The section exists but has no entries, so the old content is cleared.
    EXPECT_NE(ReadStringList(root, QStringLiteral("Empty"), list), nullptr);
    EXPECT_TRUE(list.isEmpty());
    ReadStringList(root, QStringLiteral("TrustedUsers"), list);
    // Entries come back with their outer spaces, and replace the list instead of being appended to
    // it.
    EXPECT_EQ(list, (QStringList{QStringLiteral("a"), QStringLiteral(" b ")}));
}

TEST(QVTreeHelpers, TrustedProgramsCarryTheirFlag)
{
    QVTree root;
    WriteTrustedPrograms(root, {}, true);
    XmlTreeItem* section = root.FindItem(QStringLiteral("TrustedPrograms"));
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->GetAttr(QStringLiteral("TrustedNotListed")), QStringLiteral("1"));
    // A value the writer does not produce: reading turns 7 into 1, so the caller gets a plain
    // flag.
    section->SetAttr(QStringLiteral("TrustedNotListed"), QStringLiteral("7"));
    QStringList list{QStringLiteral("x")};
    int notListed = 0;
    ASSERT_NE(ReadTrustedPrograms(root, list, notListed), nullptr);
    EXPECT_EQ(notListed, 1);
    EXPECT_TRUE(list.isEmpty());
}

TEST(QVTreeHelpers, FilterItemsStoreIndexOrName)
{
    QVTree filters;
    // With an index given, the name is dropped and only Std and Attr are written. The next item
    // has no index and is therefore stored by its name.
    XmlTreeItem* std = AddFilterItem(filters, QStringLiteral("3"), QStringLiteral("ignored"), QStringLiteral("0,0"));
    EXPECT_EQ(std->Attrs().size(), 2u);
    EXPECT_EQ(std->Attrs()[0].first, QStringLiteral("Std"));
    EXPECT_EQ(std->Attrs()[1].first, QStringLiteral("Attr"));

    XmlTreeItem* own = AddFilterItem(filters, {}, QStringLiteral("Mine"), QStringLiteral("1,0"));
    FilterTexts texts;
    // The name is already an attribute of the item, so setting it here must not add a field
    // element.
    texts[FC_Name] = QStringLiteral("not written");
    texts[FC_ExcludeFiles] = QStringLiteral("*.txt");
    texts[FC_Comment] = QStringLiteral("why");
    AddFilterFields(*own, texts);
    ASSERT_NE(own->SubTree(), nullptr);
    // Three texts are set and two are written. Fields left empty get no element either.
    ASSERT_EQ(own->SubTree()->Count(), 2);
    EXPECT_EQ(own->SubTree()->At(0)->Name(), QStringLiteral("ExcludeFiles"));
    EXPECT_EQ(own->SubTree()->At(1)->Name(), QStringLiteral("Comment"));

    QString index, name, attr;
    EXPECT_EQ(ReadFilterItem(*own, index, name, attr), 3);
    EXPECT_TRUE(index.isEmpty());
    EXPECT_EQ(name, QStringLiteral("Mine"));

    // A three-digit index is refused. The variables still hold Mine and its attributes from the
    // read before, so finding them empty shows that a failed read clears its outputs.
    XmlTreeItem* longStd = AddFilterItem(filters, QStringLiteral("123"), {}, QStringLiteral("1,1"));
    EXPECT_EQ(ReadFilterItem(*longStd, index, name, attr), 0);
    EXPECT_TRUE(index.isEmpty() && name.isEmpty() && attr.isEmpty());

    EXPECT_TRUE(IsItemNode(*own));
    // The element name is compared with regard to case, so the lower-case form is not taken for a
    // filter item.
    XmlTreeItem* lower = filters.AddItem(QStringLiteral("item"));
    EXPECT_FALSE(IsItemNode(*lower));
}

TEST(QVTreeHelpers, ThrowBadIndexIfFalseRaisesBadIndex)
{
    EXPECT_NO_THROW(ThrowBadIndexIfFalse(true));
    // Caught by hand because the cause and the message are checked, not just the type. FAIL is
    // reached only if nothing was thrown.
    try {
        ThrowBadIndexIfFalse(false, "broken");
        FAIL() << "no exception";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::badIndex);
        EXPECT_EQ(e.m_message, QStringLiteral("broken"));
    }
}

} // namespace
