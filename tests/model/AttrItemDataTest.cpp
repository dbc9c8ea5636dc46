#include "model/AttrItemData.h"
#include "model/FolderItemData.h"
#include "platform/Texts.h"

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <iterator>
#include <random>
#include <vector>

namespace {

TEST(AttrItemDataTest, PerUserPairsKeepFirstSetOrderAndZeroPairRemoves)
{
    AttrItemData d;
    d.SetUserAttr(5, 0, 0); // no entry for 5: nothing, no list
    EXPECT_FALSE(d.HasUserEntries());
    EXPECT_TRUE(d.IsEmpty());

    d.SetUserAttr(3, 1, 2);
    d.SetUserAttr(1, 3, 0);
    d.SetUserAttr(3, 2, 3); // keeps its place
    EXPECT_EQ(d.FormatAttrText(), "0,0;3:2,3;1:3,0");

    d.SetUserAttr(3, 0, 0);
    EXPECT_EQ(d.FormatAttrText(), "0,0;1:3,0");
    d.SetUserAttr(1, 0, 0); // the last entry goes: the list goes too
    EXPECT_FALSE(d.HasUserEntries());
    EXPECT_TRUE(d.IsEmpty());
    EXPECT_TRUE(d.GetUserEntries().empty());
}

TEST(AttrItemDataTest, UserPairFallsBackToDefaultPerValue)
{
    AttrItemData d;
    d.SetUserAttr(0, 2, 3);
    d.SetUserAttr(4, 0, 1);
    EXPECT_EQ(d.GetUserAttr(4), (AttrPair{0, 1}));
    EXPECT_EQ(d.GetUserAttrOrDefault(4), (AttrPair{2, 1}));
    EXPECT_EQ(d.GetUserAttrOrDefault(9), (AttrPair{2, 3}));
    EXPECT_EQ(d.GetUserAttrOrDefault(0), (AttrPair{2, 3}));
}

TEST(AttrItemDataTest, CapsLowerValuesAndReadAsFourWhenUnset)
{
    AttrItemData d;
    EXPECT_EQ(d.GetCaps(), (AttrPair{4, 4}));
    d.SetCaps(2, 0);
    d.SetUserAttr(7, 3, 3);
    EXPECT_EQ(d.GetUserAttr(7), (AttrPair{2, 3}));
    EXPECT_EQ(d.GetCaps(), (AttrPair{2, 4}));
}

TEST(AttrItemDataTest, PresetIsDefaultPairAndChangeIsNoticed)
{
    AttrItemData d;
    d.SetFlags(0x85);
    d.SetEffectiveAttr(0, 2, 3);
    d.SetPresetAttr(2, 1);
    EXPECT_EQ(d.GetUserAttr(0), (AttrPair{2, 1}));
    EXPECT_TRUE(d.HasPresetAttr());
    EXPECT_FALSE(d.PresetAttrChanged());
    d.SetUserAttr(0, 2, 3);
    EXPECT_TRUE(d.PresetAttrChanged());

    d.ClearAll(); // pairs only
    EXPECT_TRUE(d.IsEmpty());
    EXPECT_EQ(d.GetPresetAttr(), (AttrPair{2, 1}));
    EXPECT_EQ(d.GetFlags(), 0x85u);
    EXPECT_EQ(d.GetEffectiveAccess(), 2);
    EXPECT_EQ(d.GetEffectiveVisibility(), 3);
}

TEST(AttrItemDataTest, FormatsTheExampleText)
{
    AttrItemData fresh;
    EXPECT_EQ(fresh.FormatAttrText(), "0,0");

    AttrItemData d;
    d.SetUserAttr(0, 0, 3);
    d.SetUserAttr(2, 3, 0);
    d.SetUserAttr(1, 0, 2);
    EXPECT_EQ(d.FormatAttrText(), "0,3;2:3,0;1:0,2");

    AttrItemData back;
    ASSERT_TRUE(back.ParseAttrText(d.FormatAttrText()));
    EXPECT_EQ(back.FormatAttrText(), "0,3;2:3,0;1:0,2");
}

struct ParseCase {
    const char* text;
    bool ok;
    const char* after; // the object's text afterwards
};

TEST(AttrItemDataTest, ParserAcceptsExactlyTheAttributeText)
{
    const ParseCase cases[] = {
        {"1,2", true, "1,2"},
        {"1,2;", true, "1,2"},
        {"1,2;3:0,3;", true, "1,2;3:0,3"},
        {"1;2", false, "0,0"},       // no comma
        {"4,1", false, "0,0"},       // first digit above 3
        {"1,2;x:1,1", false, "1,2"}, // the Default pair is applied already
        {"1,2;3", false, "1,2"},     // no colon after the id
        {"1,2;:3,3", true, "3,3"},   // an empty id is user 0
        {"2,3;4:0,0", true, "2,3"},  // 0,0 makes no entry
        {"0,0;4:0,0;5:0,0", true, "0,0"},
        {"0,0;x:1,1", false, "0,0"},
        {"", false, "0,0"},
        {"1,", false, "0,0"},
        {",1", false, "0,0"},
        {"03,1", true, "3,1"},
        {"1,2x;3:1,1", true, "1,2;3:1,1"}, // a value is its leading digits
        {"1,2;65535:1,1", true, "1,2;65535:1,1"},
        // A repeated id changes its entry in place or removes it, also among
        // ids that agree in their low bits (3, 67, 131).
        {"1,2;3:1,1;3:2,2", true, "1,2;3:2,2"},
        {"1,2;67:1,1;3:2,2;131:1,3;67:3,3", true, "1,2;67:3,3;3:2,2;131:1,3"},
        {"1,2;3:1,1;67:2,2;3:0,0", true, "1,2;67:2,2"},
        {"1,2;67:1,1;3:0,0;3:1,2", true, "1,2;67:1,1;3:1,2"},
        // Values above 3 and ids above 65535 are malformed, not stored or
        // wrapped onto another user.
        {"12,1", false, "0,0"},
        {"1,31", false, "0,0"},
        {"1,2;3:0,30", false, "1,2"},
        {"1,2;65536:1,1", false, "1,2"},
        {"1,2;65537:3,3", false, "1,2"},
        {"1,2;99999999999999999999:1,1", false, "1,2"},
        {"1,2;3;1,1", false, "1,2"},
        {"1,2;3x1,1", false, "1,2"},
        // Ids in ascending order, and texts that leave that order part way:
        // a repeated or lower id, a Default pair among the pieces, a
        // malformed piece.
        {"1,2;3:1,1;5:2,0;9:0,3", true, "1,2;3:1,1;5:2,0;9:0,3"},
        {"1,2;3:1,1;5:2,0;4:1,1", true, "1,2;3:1,1;5:2,0;4:1,1"},
        {"1,2;3:1,1;5:2,0;3:0,0;5:3,3", true, "1,2;5:3,3"},
        {"1,2;3:1,1;5:2,0;5:1,1;9:1,1", true, "1,2;3:1,1;5:1,1;9:1,1"},
        {"1,2;3:0,0;5:1,1;3:2,2", true, "1,2;5:1,1;3:2,2"},
        {"1,2;3:1,1;0:2,2;5:1,3", true, "2,2;3:1,1;5:1,3"},
        {"1,2;3:1,1;:3,0;2:1,1", true, "3,0;3:1,1;2:1,1"},
        {"1,2;3:1,1;:3,0;2:1,1;x", false, "3,0;3:1,1;2:1,1"},
        {"1,2;3:1,1;5:2,0;7:4,1", false, "1,2;3:1,1;5:2,0"},
        {"1,2;3:1,1;5:2,0;3:2,2;7:1", false, "1,2;3:2,2;5:2,0"},
        {"1,2;3:1,1;5:0,0;", true, "1,2;3:1,1"},
        // Ids of every length, the last piece of each length too, and ids
        // past 65535 or past five digits.
        {"1,2;7:1,1;10:2,2;100:3,3;1000:1,0;10000:0,1;65535:2,1", true,
         "1,2;7:1,1;10:2,2;100:3,3;1000:1,0;10000:0,1;65535:2,1"},
        {"1,2;3:1,1;9:2,2", true, "1,2;3:1,1;9:2,2"},
        {"1,2;3:1,1;99:2,2", true, "1,2;3:1,1;99:2,2"},
        {"1,2;3:1,1;999:2,2", true, "1,2;3:1,1;999:2,2"},
        {"1,2;3:1,1;99999:2,2", false, "1,2;3:1,1"},
        {"1,2;3:1,1;65536:2,2;70:1,1", false, "1,2;3:1,1"},
        {"1,2;000007:1,1;0000010:2,2;11:3,3", true, "1,2;7:1,1;10:2,2;11:3,3"},
        {"1,2;03:1,1;4:2,2", true, "1,2;3:1,1;4:2,2"},
        {"1,2;00:3,3;4:2,2", true, "3,3;4:2,2"},
        // Values of other digits or of more than one, and what may follow
        // a value.
        {"1,2;3:1,01;4:01,2;5:2,2", true, "1,2;3:1,1;4:1,2;5:2,2"},
        {"1,2;3:1,1;4:2,4;5:2,2", false, "1,2;3:1,1"},
        {"1,2;3:1,1;4:9,1;5:2,2", false, "1,2;3:1,1"},
        {"1,2;3:1,1;4:1,10", false, "1,2;3:1,1"},
        {"1,2;3:1,3x;4:2,2", true, "1,2;3:1,3;4:2,2"},
        {"1,2;3:1,1;4:2,2x", true, "1,2;3:1,1;4:2,2"},
        {"1,2;3:1,1;4:2,", false, "1,2;3:1,1"},
        {"1,2;3:1,1;4:2", false, "1,2;3:1,1"},
        {"1,2;3:1,1;4:,2", false, "1,2;3:1,1"},
        // Empty pieces and what a text may end with.
        {"1,2;3:1,1;;4:2,2", false, "1,2;3:1,1"},
        {"1,2;3:1,1;4:2,2;;", false, "1,2;3:1,1;4:2,2"},
        {"1,2;3:1,1;4:2,2;", true, "1,2;3:1,1;4:2,2"},
        {"1,2;3:1,1;4:2,2;5", false, "1,2;3:1,1;4:2,2"},
        {"1,2;3:1,1;4:2,2;5:", false, "1,2;3:1,1;4:2,2"},
        {"1,2;3:1,1;40:2,2;5:1", false, "1,2;3:1,1;40:2,2"},
        // A repeated or lower id after many in order.
        {"0,1;1:1,1;2:1,1;3:1,1;4:1,1;5:1,1;6:1,1;7:1,1;8:1,1;9:1,1;10:1,1;11:1,1;10:2,2;12:3,3", true,
         "0,1;1:1,1;2:1,1;3:1,1;4:1,1;5:1,1;6:1,1;7:1,1;8:1,1;9:1,1;10:2,2;11:1,1;12:3,3"},
        {"0,1;1:1,1;2:1,1;30:1,1;31:1,1;30:0,0", true, "0,1;1:1,1;2:1,1;31:1,1"},
        {"0,1;1:1,1;2:1,1;30:1,1;31:1,1;0:2,2", true, "2,2;1:1,1;2:1,1;30:1,1;31:1,1"},
    };
    for (const ParseCase& c : cases) {
        AttrItemData d;
        EXPECT_EQ(d.ParseAttrText(QString::fromLatin1(c.text)), c.ok) << c.text;
        EXPECT_EQ(d.FormatAttrText(), QString::fromLatin1(c.after)) << c.text;
        // An item without values is empty, whatever the text held, and an
        // item without entries holds no entry list.
        EXPECT_EQ(d.IsEmpty(), QLatin1String(c.after) == QLatin1String("0,0")) << c.text;
        EXPECT_EQ(d.HasUserEntries(), QLatin1String(c.after).contains(u';')) << c.text;
    }
}

TEST(AttrItemDataTest, ParseAppliesOverWhatIsThere)
{
    AttrItemData d;
    d.SetUserAttr(7, 1, 1);
    d.SetUserAttr(2, 3, 3);
    ASSERT_TRUE(d.ParseAttrText(u"0,1;2:0,0;5:2,0"));
    EXPECT_EQ(d.FormatAttrText(), "0,1;7:1,1;5:2,0");
    ASSERT_TRUE(d.ParseAttrText(u"0,1;71:2,2;7:3,3"));
    EXPECT_EQ(d.FormatAttrText(), "0,1;7:3,3;5:2,0;71:2,2");

    // Caps lower new entries as they lower changed ones.
    AttrItemData capped;
    capped.SetCaps(2, 1);
    ASSERT_TRUE(capped.ParseAttrText(u"3,3;4:3,3;68:1,0"));
    EXPECT_EQ(capped.FormatAttrText(), "2,1;4:2,1;68:1,0");
}

// A text of many users is applied as setting each piece in turn would
// apply it: the same entries in the same order.
TEST(AttrItemDataTest, TextsOfManyUsersApplyAsEachPieceInTurn)
{
    // "id:a,v" pieces after the Default pair.
    struct Piece {
        int id;
        int access;
        int visibility;
    };
    auto textOf = [](const std::vector<Piece>& pieces) {
        QString t = QStringLiteral("1,2");
        for (const Piece& p : pieces)
            t += QStringLiteral(";%1:%2,%3").arg(p.id).arg(p.access).arg(p.visibility);
        return t;
    };
    auto range = [](int first, int count, int step, int access, int visibility) {
        std::vector<Piece> v;
        for (int i = 0; i < count; ++i)
            v.push_back({first + i * step, access, visibility});
        return v;
    };
    auto join = [](std::initializer_list<std::vector<Piece>> parts) {
        std::vector<Piece> v;
        for (const auto& p : parts)
            v.insert(v.end(), p.begin(), p.end());
        return v;
    };
    struct Case {
        const char* what;
        std::vector<Piece> before; // set on the item before the text
        std::vector<Piece> pieces;
        uint8_t accessCap = 0;
    };
    const std::vector<Case> cases = {
        {"800 users in order", {}, range(1, 800, 1, 2, 1)},
        {"64 users in order", {}, range(1, 64, 1, 3, 1)},
        {"65 users in order", {}, range(1, 65, 1, 3, 1)},
        {"65 users of long ids in order", {}, range(60000, 65, 1, 1, 3)},
        {"a few users, one of them twice", {}, join({range(1, 30, 1, 1, 2), range(20, 2, 1, 3, 3)})},
        {"ids alike in their low bits, each set twice", {}, join({range(3, 200, 64, 1, 1), range(3, 200, 64, 3, 2)})},
        {"cleared then set again: the entry moves to the end",
         {},
         join({range(1, 100, 1, 1, 1), range(1, 100, 2, 0, 0), range(99, 50, -2, 2, 3)})},
        {"cleared twice and ids that never had an entry",
         {},
         join({range(64, 90, 64, 1, 0), range(64, 90, 128, 0, 0), range(64, 90, 128, 0, 0), range(5000, 30, 7, 0, 0)})},
        {"the highest ids",
         {},
         join({range(65535, 70, -1, 3, 3), range(65535, 35, -2, 1, 0), range(65472, 5, 1, 0, 0)})},
        {"over entries that were there: changed in place, cleared, added", range(10, 40, 3, 3, 3),
         join({range(1, 150, 1, 1, 2), range(10, 40, 6, 0, 0), range(10, 10, 6, 2, 2)})},
        {"caps lower new and changed entries", range(1, 30, 1, 1, 1),
         join({range(1, 120, 1, 3, 0), range(200, 70, 1, 1, 1)}), 2},
        {"a Default pair among the pieces", {}, join({range(1, 70, 1, 1, 1), {{0, 3, 3}}, range(71, 10, 1, 2, 2)})},
    };
    for (const Case& c : cases) {
        AttrItemData parsed;
        AttrItemData stepped;
        for (AttrItemData* d : {&parsed, &stepped}) {
            d->SetCaps(c.accessCap, 0);
            for (const Piece& p : c.before)
                d->SetUserAttr(uint16_t(p.id), uint8_t(p.access), uint8_t(p.visibility));
        }
        stepped.SetUserAttr(0, 1, 2);
        for (const Piece& p : c.pieces)
            stepped.SetUserAttr(uint16_t(p.id), uint8_t(p.access), uint8_t(p.visibility));
        ASSERT_TRUE(parsed.ParseAttrText(textOf(c.pieces))) << c.what;
        EXPECT_EQ(parsed.FormatAttrText(), stepped.FormatAttrText()) << c.what;
        EXPECT_EQ(parsed.HasUserEntries(), stepped.HasUserEntries()) << c.what;
    }
}

// An id held twice before the text (the byte form keeps entries as read):
// the text changes or clears the first of them, as SetUserAttr would, also
// among many users.
TEST(AttrItemDataTest, ManyUsersOverAnIdHeldTwice)
{
    QByteArray bytes("\x01\x01", 2);
    for (uint16_t id : {uint16_t(70), uint16_t(6), uint16_t(70)})
        bytes.append(char(id & 0xFF)).append(char(id >> 8)).append('\x02').append('\x02');
    bytes.append(2, '\0');
    QString text = QStringLiteral("1,1");
    for (int id = 100; id < 200; ++id)
        text += QStringLiteral(";%1:1,1").arg(id);
    QString tail;
    for (int id = 200; id < 203; ++id)
        tail += QStringLiteral(";%1:1,1").arg(id);

    AttrItemData d;
    ASSERT_EQ(d.SetData(bytes), uint32_t(bytes.size()));
    ASSERT_TRUE(d.ParseAttrText(text + QStringLiteral(";70:3,0;70:0,0;70:1,3") + tail));
    QString expected = QStringLiteral("1,1;6:2,2;70:1,3");
    for (int id = 100; id < 203; ++id)
        expected += QStringLiteral(";%1:1,1").arg(id);
    EXPECT_EQ(d.FormatAttrText(), expected);
}

// A malformed piece after many users: the pieces before it stay, and the
// entries they cleared are gone.
TEST(AttrItemDataTest, ManyUsersThenAMalformedPiece)
{
    QString text = QStringLiteral("0,1");
    QString expected = QStringLiteral("0,1");
    for (int id = 1; id <= 130; ++id)
        text += QStringLiteral(";%1:1,1").arg(id);
    for (int id = 1; id <= 130; ++id) {
        if (id % 2 == 0)
            text += QStringLiteral(";%1:0,0").arg(id);
        else
            expected += QStringLiteral(";%1:1,1").arg(id);
    }
    AttrItemData d;
    EXPECT_FALSE(d.ParseAttrText(text + QStringLiteral(";7:4,0;9:0,0")));
    EXPECT_EQ(d.FormatAttrText(), expected);
}

// An item without values and one that already holds an entry read the same
// texts, sound and malformed, alike: the same result and the same entries
// after the one that was there.
TEST(AttrItemDataTest, ItemWithoutValuesReadsTextsAsAnItemWithAnEntry)
{
    const char* const pairs[] = {"1,1", "0,0", "3,2", "2,0", "0,3", "1,3"};
    const char* const oddPairs[] = {"4,1", "1,",  "03,1", "1,2x", ",1", "1,1;", "01,1", "1,01",
                                    "9,1", "1,9", "1,10", "1,3x", "",   "1",    "1,1:", "3,3,3"};
    const char* const ids[] = {"1", "2", "3", "5", "9", "10", "64", "65", "67", "99", "130", "999", "4096", "65535"};
    const char* const oddIds[] = {"0", "", "007", "x", "70000", "65536", "99999", "000001", "00", "1x", "123456"};
    // Now and then a whole piece that is odd: empty, cut short, or none.
    const char* const oddPieces[] = {";", ";;", ";5", ";5:", ";:", ""};
    std::mt19937 random(31);
    // Now and then (one in oddOneIn) an odd piece instead of a usual one.
    auto piece = [&random](const auto& usual, const auto& odd, unsigned oddOneIn) {
        const bool isOdd = random() % oddOneIn == 0;
        const size_t count = isOdd ? std::size(odd) : std::size(usual);
        const size_t i = std::uniform_int_distribution<size_t>(0, count - 1)(random);
        return QLatin1String(isOdd ? odd[i] : usual[i]);
    };
    for (int round = 0; round < 8000; ++round) {
        // Every other text names its users in ascending order, as saved,
        // with ids of one digit to five (and past 65535 now and then).
        const bool ascending = round % 2 == 0;
        const int gap = std::array{8, 70, 9000}[random() % 3];
        int last = 0;
        QString text = piece(pairs, oddPairs, 16);
        // Now and then more users than a fresh item's room holds.
        const int count = random() % 16 == 0 ? 50 + int(random() % 40) : int(random() % 12);
        for (int pieces = count; pieces > 0; --pieces) {
            if (random() % 40 == 0) {
                text += QLatin1String(oddPieces[random() % std::size(oddPieces)]);
                continue;
            }
            QString id = ascending && random() % 8 != 0 ? QString::number(last += 1 + int(random() % gap))
                                                        : QString(piece(ids, oddIds, 4));
            if (id == QLatin1String("65534")) // the id the held item has
                id = QStringLiteral("65533");
            text += u';' + id + u':' + piece(pairs, oddPairs, 10);
        }
        // The fresh item reads the text out of a longer one that goes on
        // as a text would: nothing past the text's end may count.
        const QString longer = text + QStringLiteral("1;1:1,1;70:2,2;3:1,1;9:0,3");
        AttrItemData fresh;
        AttrItemData held;
        held.SetUserAttr(65534, 2, 2);
        const bool ok = held.ParseAttrText(text);
        EXPECT_EQ(fresh.ParseAttrText(QStringView(longer).left(text.size())), ok) << text.toStdString();
        EXPECT_EQ(fresh.FormatAttrText(), held.FormatAttrText().remove(QStringLiteral(";65534:2,2")))
            << text.toStdString();
        EXPECT_EQ(fresh.HasUserEntries(), held.GetUserEntries().size() > 1) << text.toStdString();
        // And out of room of the text's size alone, where a sanitizing
        // build sees any read past its end.
        const std::vector<char16_t> exact(text.utf16(), text.utf16() + text.size());
        AttrItemData alone;
        EXPECT_EQ(alone.ParseAttrText(QStringView(exact.data(), text.size())), ok) << text.toStdString();
        EXPECT_EQ(alone.FormatAttrText(), fresh.FormatAttrText()) << text.toStdString();
    }
}

TEST(AttrItemDataTest, ByteFormSizesAndRoundTrip)
{
    AttrItemData d;
    d.SetUserAttr(0, 1, 2);
    d.SetUserAttr(0x0102, 3, 1);
    d.SetUserAttr(9, 2, 0);
    const QByteArray bytes = d.GetData();
    ASSERT_EQ(bytes.size(), 12);
    EXPECT_EQ(bytes, QByteArray("\x01\x02\x02\x01\x03\x01\x09\x00\x02\x00\x00\x00", 12));

    AttrItemData copy;
    copy.SetUserAttr(4, 1, 1);
    EXPECT_EQ(copy.SetData(bytes), 12u);
    EXPECT_EQ(copy.FormatAttrText(), d.FormatAttrText());

    FolderItemData f(QStringLiteral("x"));
    ASSERT_TRUE(f.ParseAttrText(u"1,2;0258:3,1;9:2,0"));
    f.SetLegacyLock(0xA1B2C3D4);
    const QByteArray fb = f.GetData();
    ASSERT_EQ(fb.size(), 16);
    EXPECT_EQ(fb.right(4), QByteArray("\xD4\xC3\xB2\xA1", 4));
    FolderItemData g;
    EXPECT_EQ(g.SetData(fb), 16u);
    EXPECT_EQ(g.FormatAttrText(), "1,2;258:3,1;9:2,0");
    EXPECT_EQ(g.GetLegacyLock(), 0xA1B2C3D4u);
}

TEST(AttrItemDataTest, SetDataTakesEntriesAsReadAndRefusesAShortForm)
{
    AttrItemData d;
    d.SetCaps(1, 1);
    // No caps, no duplicate check, a 0,0 entry kept.
    const QByteArray raw("\x03\x02\x05\x00\x00\x00\x05\x00\x03\x03\x00\x00", 12);
    EXPECT_EQ(d.SetData(raw), 12u);
    EXPECT_EQ(d.FormatAttrText(), "3,2;5:0,0;5:3,3");

    // Cut before the terminating 0: nothing consumed, nothing kept.
    EXPECT_EQ(d.SetData(raw.left(10)), 0u);
    EXPECT_TRUE(d.IsEmpty());
    EXPECT_EQ(d.SetData(nullptr, 0), 0u);

    // A value the text cannot hold still formats in full; the size of the
    // text is that of what is written.
    EXPECT_EQ(d.SetData(QByteArray("\x0C\x00\x00\x00", 4)), 4u);
    EXPECT_EQ(d.FormatAttrText(), "12,0");
}

TEST(AttrItemDataTest, CopyAttributesReplacesEverything)
{
    AttrItemData from;
    from.SetUserAttr(0, 2, 0);
    from.SetUserAttr(3, 1, 3);
    AttrItemData to;
    to.SetUserAttr(0, 3, 3);
    to.SetUserAttr(8, 1, 1);
    to.CopyAttributes(&from);
    EXPECT_EQ(to.FormatAttrText(), "2,0;3:1,3");
}

TEST(AttrItemDataTest, DescribeAttrSequences)
{
    SetTextTokenMode(true);
    struct Case {
        bool always;
        uint8_t access, visibility;
        const char* words;
    } cases[] = {
        {false, 0, 0, ""},
        {false, 3, 0, "<40106>"},
        {false, 1, 0, "<40104>"},
        {false, 2, 3, "<40103>, <40115>"},
        {false, 0, 2, "<40102>"},
        {true, 0, 0, "<40101>, <40114>"},
        {true, 3, 1, "<40101>, <40116>"},
    };
    for (const Case& c : cases) {
        QString buffer = QStringLiteral("x: ");
        AttrItemData::DescribeAttr(buffer, 260, c.always, c.access, c.visibility);
        EXPECT_EQ(buffer, QStringLiteral("x: ") + QString::fromLatin1(c.words)) << c.access << c.visibility;
    }
    QString cut = QStringLiteral("ab");
    AttrItemData::DescribeAttr(cut, 8, false, 2, 3); // room for 7 characters
    EXPECT_EQ(cut, "ab<4010");
    SetTextTokenMode(false);
}

TEST(FolderItemDataTest, ConstructionKindAndClassBits)
{
    FolderItemData d(QString(300, u'n'));
    EXPECT_EQ(d.GetName().size(), 259);
    EXPECT_EQ(d.GetEffectiveAccess(), 1);
    EXPECT_EQ(d.GetEffectiveVisibility(), 1);
    EXPECT_EQ(d.GetFolderReserved(), QByteArray(8, '\0'));
    EXPECT_TRUE(d.IsFolderItem());

    d.SetClassBits(FOLDER_CLASS_FILE);
    d.SetKind(5);
    EXPECT_EQ(d.GetClassBits(), FOLDER_CLASS_FILE);
    EXPECT_EQ(d.GetKind(), 5u);
    EXPECT_TRUE(d.IsFile());
    d.SetClassBits(0x190); // only the bits of the mask
    EXPECT_EQ(d.GetKind(), 5u);
    EXPECT_EQ(d.GetFlags(), 0x95u);
    EXPECT_FALSE(d.IsFile()); // class bits not exactly 0x80
}

TEST(FolderItemDataTest, ClearAllDropsPasswordsClearAttributesKeepsThem)
{
    FolderItemData d(QStringLiteral("f"));
    d.SetUserAttr(0, 2, 2);
    d.EnsurePwList().SetPassword(0, u"pw", FOLDER_PW_ANY_LOCAL_USER);
    d.SetLegacyLock(77);

    d.ClearAttributes();
    EXPECT_TRUE(d.IsEmpty());
    EXPECT_TRUE(d.HasPasswords());
    EXPECT_EQ(d.GetLegacyLock(), 77u);

    d.ClearAll();
    EXPECT_FALSE(d.HasPasswords());
    EXPECT_EQ(d.GetLegacyLock(), 0u);
    EXPECT_EQ(d.GetName(), "f");

    // SetData clears the whole folder item first.
    d.EnsurePwList().SetPassword(0, u"pw", 1);
    FolderItemData other;
    d.CopyAttributes(&other);
    EXPECT_FALSE(d.HasPasswords());
}

TEST(FolderItemDataTest, FolderReservedStaysAtLeastEightBytes)
{
    FolderItemData d;
    EXPECT_FALSE(d.FolderReservedHasData());
    d.SetFolderReserved(QByteArray("\x01\x02", 2));
    EXPECT_EQ(d.GetFolderReserved(), QByteArray("\x01\x02\0\0\0\0\0\0", 8));
    EXPECT_TRUE(d.FolderReservedHasData());
    d.SetFolderReserved(QByteArray(12, '\0'));
    EXPECT_FALSE(d.FolderReservedHasData());
    EXPECT_EQ(d.GetFolderReserved().size(), 12);
}

} // namespace
