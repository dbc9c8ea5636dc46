/*
 * Pins down the exact marked-up text that the lockedrow functions build for a row. The two table
 * tests fill a FolderPwList or an AttrItemData from small numbers, ask for its description and
 * compare the whole string, so a changed comma or tag number fails. The other tests cover the
 * length limit, the escaping of paths and the wording of summaries. Each table case starts from a
 * fresh data object.
 */
#include "views/LockedRowText.h"

#include "model/AttrItemData.h"
#include "model/FolderPwList.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace lockedrow;

// Expected for one local password, and equally for a null list, an empty list and a password with
// no flags. A1 and A2 mark the number and the words of the first password, A9 the add link.
const QString kOneLocalFull =
    QStringLiteral("Passwords: <A1>1.</A1> <A2>any local user, full access</A2>, <A9>Add a new password...</A9>");

struct LockedCase {
    const char* name;
    // One entry per password. Bit 1 is local, 2 network and 4 read-only: 7 reads as any local or
    // network user, read-only access, and 4 alone as any local user, read-only access.
    std::vector<uint32_t> flags; // empty with list false: no list at all
    bool list;
    QString description;
};

TEST(LockedRowTextTest, LockedRows)
{
    const std::vector<LockedCase> cases = {
        {"one local full", {1}, true, kOneLocalFull},
        {"no list", {}, false, kOneLocalFull},
        {"empty list", {}, true, kOneLocalFull},
        {"flags none count as local", {0}, true, kOneLocalFull},
        {"both flags, read-only",
         {1 | 2 | 4},
         true,
         QStringLiteral("Passwords: <A1>1.</A1> <A2>any local or network user, read-only access</A2>, "
                        "<A9>Add a new password...</A9>")},
        {"network only",
         {2},
         true,
         QStringLiteral(
             "Passwords: <A1>1.</A1> <A2>any network user, full access</A2>, <A9>Add a new password...</A9>")},
        {"four passwords: no add link, ends with a comma",
         {1, 2, 4, 1},
         true,
         QStringLiteral("Passwords: <A1>1.</A1> <A2>any local user, full access</A2>, "
                        "<A3>2.</A3> <A4>any network user, full access</A4>, "
                        "<A5>3.</A5> <A6>any local user, read-only access</A6>, "
                        "<A7>4.</A7> <A8>any local user, full access</A8>, ")},
        // Four of the longest entries need 275 characters: the last whole
        // entry that fits ends the text, and the cut is marked.
        {"long description cut between entries",
         {7, 7, 7, 7},
         true,
         QStringLiteral("Passwords: <A1>1.</A1> <A2>any local or network user, read-only access</A2>, "
                        "<A3>2.</A3> <A4>any local or network user, read-only access</A4>, "
                        "<A5>3.</A5> <A6>any local or network user, read-only access</A6>, \u2026")},
    };
    for (const LockedCase& c : cases) {
        FolderPwList list;
        uint32_t n = 0;
        // Passwords are set at 0, 1, 2 and so on, which the text shows as 1, 2, 3. Empty flags add
        // none, so c.list alone decides between an empty list and a null one.
        for (const uint32_t f : c.flags)
            list.SetPassword(n++, u"pw", f);
        const QString d = LockedDescription(c.list ? &list : nullptr);
        EXPECT_EQ(d, c.description) << c.name;
        EXPECT_LE(d.size(), kDescriptionLimit) << c.name;
    }
    // The description goes in as it is, since its A tags must survive; names are escaped earlier,
    // where the description is built.
    EXPECT_EQ(RowText(QStringLiteral("C:\\Data"), kOneLocalFull),
              QStringLiteral("<a>C:\\Data</a><br>") + kOneLocalFull);
}

struct RestrictedCase {
    const char* name;
    int users;
    // A 0 leaves that half unset. For a named user it drops out of the words, so {1, 3, 0} gives
    // just No access, while Default spells it out: {0, 2, 0} gives Visible, read-only access.
    std::vector<std::tuple<uint16_t, uint8_t, uint8_t>> pairs; // user, access, visibility
    uint8_t access;
    uint8_t visibility;
    QString description;
};

TEST(LockedRowTextTest, RestrictedRows)
{
    const std::map<uint16_t, QString> names = {
        {1, QStringLiteral("alice")}, {2, QStringLiteral("A&B")}, {3, QStringLiteral("<A9>x</A9>")}};
    const std::vector<RestrictedCase> cases = {
        {"only Default: the effective values, both words",
         1,
         {},
         2,
         1,
         QStringLiteral("<A1>Visible, read-only access</A1>.")},
        {"only Default, hidden no access", 1, {{0, 3, 3}}, 3, 3, QStringLiteral("<A1>Hidden, no access</A1>.")},
        {"several users in id order, Default with both words",
         4,
         {{2, 0, 3}, {0, 2, 0}, {1, 3, 0}},
         0,
         0,
         QStringLiteral("Default: Visible, read-only access. alice: No access. A&amp;B: Hidden. "
                        "<A1>Change restrictions...</A1>")},
        {"a name holding tags stays text",
         4,
         {{3, 2, 2}},
         0,
         0,
         QStringLiteral("&lt;A9&gt;x&lt;/A9&gt;: Empty, read-only access. <A1>Change restrictions...</A1>")},
    };
    for (const RestrictedCase& c : cases) {
        AttrItemData data;
        for (const auto& [user, a, v] : c.pairs)
            data.SetUserAttr(user, a, v);
        // map::at throws for an id outside 1 to 3, so the case with a pair for user 0 passes only
        // if the callback is not asked for Default's name.
        UserNames users{c.users, [&](uint16_t id) { return names.at(id); }};
        EXPECT_EQ(RestrictedDescription(data, c.access, c.visibility, users), c.description) << c.name;
    }
}

TEST(LockedRowTextTest, LongUserNamesNeverPushTheChangeLinkOut)
{
    AttrItemData data;
    // Each entry takes 60 letters of name and 21 characters of words. Six need 486, far over a
    // limit that already cuts a text of 275.
    for (uint16_t u = 1; u <= 6; ++u)
        data.SetUserAttr(u, 3, 3);
    UserNames users{7, [](uint16_t id) { return QString(60, QChar(u'a' + id)); }};
    const QString d = RestrictedDescription(data, 0, 0, users);
    EXPECT_TRUE(d.endsWith(QStringLiteral("\u2026<A1>Change restrictions...</A1>"))) << qPrintable(d);
    EXPECT_LE(d.size(), kDescriptionLimit);
    // Whole entries only: every name shown is followed by its words.
    EXPECT_EQ(d.count(QStringLiteral(": Hidden, no access. ")), d.count(QStringLiteral(": ")));
}

TEST(LockedRowTextTest, PathsAndSummariesAreEscaped)
{
    EXPECT_EQ(RowText(QStringLiteral("C:\\R&D <1>"), QStringLiteral("d")),
              QStringLiteral("<a>C:\\R&amp;D &lt;1&gt;</a><br>d"));
    EXPECT_EQ(SummaryText(true, 0), QStringLiteral("<a>Lock a folder with a password...</a>"));
    EXPECT_EQ(SummaryText(true, 3), QStringLiteral("<a>Lock another folder with a password...</a>"));
    EXPECT_EQ(SummaryText(false, 0), QStringLiteral("<a>Restrict access to a folder or file...</a>"));
    EXPECT_EQ(SummaryText(false, 1), QStringLiteral("<a>Restrict another folder or file...</a>"));
}

TEST(LockedRowTextTest, JoinKeepsTheTailWhole)
{
    const QStringList entries = {QStringLiteral("aaaa"), QStringLiteral("bbbb"), QStringLiteral("cccc")};
    EXPECT_EQ(JoinWithinLimit("h", entries, "T", 14), QStringLiteral("haaaabbbbccccT"));
    // One short of the 14 that all entries need. Without the third the text takes 1 + 8 + 1 for
    // the mark + 1 for the tail = 11.
    EXPECT_EQ(JoinWithinLimit("h", entries, "T", 13), QStringLiteral("haaaabbbb\u2026T"));
    // Two entries with mark and tail would need 11, so the second goes as well and 7 characters
    // remain.
    EXPECT_EQ(JoinWithinLimit("h", entries, "T", 10), QStringLiteral("haaaa\u2026T"));
    // Head, mark and tail stay even over the limit: 6 characters for a limit of 3.
    EXPECT_EQ(JoinWithinLimit("h", entries, "TAIL", 3), QStringLiteral("h\u2026TAIL"));
}

} // namespace
