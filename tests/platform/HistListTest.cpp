/*
 * Checks a history list that is kept as string values named "1", "2" and so on under a registry
 * key of its own, newest first. Load() picks the key and reads it, Update() and RemoveAt() change
 * only the list in memory, and Store() writes it back. A Load() that accepts the name has to come
 * first, or Store() fails.
 */
#include "platform/HistList.h"

#include "ScopedHome.h"
#include "platform/RegKey.h"

#include <gtest/gtest.h>

namespace {

const QString kKeyPath = QStringLiteral("HKCU\\Software\\Arkenvalle\\Quorvanta\\History\\Find");

// Each Update() puts its text at the front, so {"a", "b", "c"} ends as [c, b, a]. Load() succeeds
// although a new home has no such key yet.
CSHistList Filled(const QStringList& newestLast)
{
    CSHistList list;
    EXPECT_TRUE(list.Load(QStringLiteral("Find")));
    for (const QString& text : newestLast)
        list.Update(text, false, false);
    return list;
}

TEST(CSHistList, StoresAndLoadsNewestFirst)
{
    ScopedHome home;
    CSHistList list = Filled({"a", "b", "c"});
    EXPECT_EQ(list.Items(), (QStringList{"c", "b", "a"}));
    ASSERT_TRUE(list.Store());
    RegKey key(kKeyPath, false);
    ASSERT_TRUE(key.IsOpen());
    EXPECT_EQ(key.GetString("1"), "c");
    EXPECT_EQ(key.GetString("3"), "a");

    CSHistList again;
    ASSERT_TRUE(again.Load(QStringLiteral("find"))); // names compare without case
    EXPECT_EQ(again.Items(), (QStringList{"c", "b", "a"}));

    // A shorter list leaves nothing of the longer one behind.
    again.RemoveAt(again.FindIndex(0));
    again.RemoveAt(again.FindIndex(7)); // no such entry: nothing
    again.RemoveAt(-1);
    ASSERT_TRUE(again.Store());
    // Two entries are left. A "3" that stayed behind would be read as a third entry by the next
    // Load().
    EXPECT_FALSE(RegKey(kKeyPath, false).HasValue("3"));
    CSHistList third;
    third.Load(QStringLiteral("Find"));
    EXPECT_EQ(third.Items(), (QStringList{"b", "a"}));
}

TEST(CSHistList, KeepsAndReadsAtMost15)
{
    ScopedHome home;
    {
        RegKey key(kKeyPath, true);
        for (int i = 1; i <= 20; ++i)
            key.SetString(QString::number(i), QStringLiteral("t%1").arg(i));
    }
    CSHistList list;
    // A limit above 15 is cut to 15, while a smaller one, as 5 below, is taken as given.
    ASSERT_TRUE(list.Load(QStringLiteral("Find"), 99));
    ASSERT_EQ(list.GetCount(), 15);
    EXPECT_EQ(list.Items().last(), "t15");
    CSHistList five;
    five.Load(QStringLiteral("Find"), 5);
    EXPECT_EQ(five.GetCount(), 5);

    // The list is full, so the new text at the front pushes out "t15" at the end.
    list.Update(QStringLiteral("new"), false, false);
    EXPECT_EQ(list.GetCount(), 15);
    EXPECT_EQ(list.Items().first(), "new");
    EXPECT_EQ(list.Items().last(), "t14");

    // A gap or a value that is not a string ends the history.
    RegKey key(kKeyPath, true);
    key.DeleteValue("4");
    // "3" still holds a string, but reading stops at the number in "2", so only "t1" comes back.
    key.SetDWORD("2", 7);
    CSHistList broken;
    broken.Load(QStringLiteral("Find"));
    EXPECT_EQ(broken.Items(), (QStringList{"t1"}));
}

TEST(CSHistList, UpdateOptions)
{
    ScopedHome home;
    struct Case {
        // ignoreCase decides whether "b" meets the old "B"; if so, the entry takes the new
        // spelling. keepPlace matters only when an entry matches: with no match the text goes to
        // the front, as the last row shows.
        bool ignoreCase, keepPlace;
        QStringList want;
    };
    // Starting from [c, B, a], "b" arrives.
    const Case cases[] = {
        {false, false, {"b", "c", "B", "a"}}, // a different text
        {true, false, {"b", "c", "a"}},       // the same entry, moved up
        {true, true, {"c", "b", "a"}},        // the same entry, kept in place
        {false, true, {"b", "c", "B", "a"}},
    };
    for (const Case& c : cases) {
        CSHistList list = Filled({"a", "B", "c"});
        list.Update(QStringLiteral("b"), c.ignoreCase, c.keepPlace);
        EXPECT_EQ(list.Items(), c.want) << c.ignoreCase << c.keepPlace;
    }
    CSHistList list = Filled({"a", "b"});
    // An exact match moves up instead of being added twice, and the empty text after it is
    // ignored.
    list.Update(QStringLiteral("a"), false, false);
    list.Update(QString(), false, false);
    EXPECT_EQ(list.Items(), (QStringList{"a", "b"}));
}

TEST(CSHistList, NamesStayOneKeyBelowTheHistory)
{
    ScopedHome home;
    for (const QString& name : {QString(), QStringLiteral("..\\Options"), QStringLiteral("a/b"), QString(65, u'x'),
                                QStringLiteral("tab\there")}) {
        CSHistList list;
        EXPECT_FALSE(list.Load(name)) << name.toStdString();
        list.Update(QStringLiteral("x"), false, false);
        // The list holds an entry by now, so Store() fails for want of an accepted name and not
        // for want of content.
        EXPECT_FALSE(list.Store());
    }
    // Neither a history key nor the "Options" key that "..\\Options" points at has been made.
    EXPECT_TRUE(RegKey(QStringLiteral("HKCU\\Software\\Arkenvalle\\Quorvanta"), false).SubKeyNames().isEmpty());
}

} // namespace
