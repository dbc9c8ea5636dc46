/*
 * Checks how message texts are built and which service shows them. Msg() and MsgFmt() take an id
 * or a text, build the final string and pass it to the installed service; here that is a fake that
 * records the request and answers from a queue. ScopedMsgService installs a service and puts the
 * previous one back when it ends, so the fake is declared first and outlives it. The current
 * service and the token mode are shared state, which a test must leave as it found them.
 */
#include "platform/MsgService.h"
#include "platform/Resource.h"
#include "platform/Texts.h"
#include "support/FakeMsgService.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct FormatCase {
    const char* format;
    // Arguments arrive as text, even for the number conversions. "%x" has to parse "255" to print
    // "ff", and prints text that is no number as it stands.
    QStringList args;
    const char* expected;
};

TEST(MsgServiceTest, FormatsPlaceholdersInOrder)
{
    // "%s" and its kind take the next argument, while "%1" to "%9" pick one by position and use
    // none up. So "%s/%s/%1/%9" with just "a" gives "a//a/". A width counts the sign: "%04d" of -7
    // is "-007".
    const std::vector<FormatCase> cases = {
        {"%s and %s", {"a", "b"}, "a and b"},
        {"Removed %d restrictions for the user '%s'.", {"3", "Bob"}, "Removed 3 restrictions for the user 'Bob'."},
        {"%u, %i, %ls, %S", {"1", "-2", "w", "n"}, "1, -2, w, n"},
        {"%d%%", {"50"}, "50%"},
        {"%x/%X/%08x", {"255", "255", "4096"}, "ff/FF/00001000"},
        {"%x", {"not a number"}, "not a number"},
        {"[%5s][%-5s][%04d][%.2s]", {"ab", "cd", "-7", "xyz"}, "[   ab][cd   ][-007][xy]"},
        {"%I64d and %ld", {"5", "6"}, "5 and 6"},
        {"Enter an integer between %1 and %2.", {"0", "32000"}, "Enter an integer between 0 and 32000."},
        {"%2 before %1", {"a", "b"}, "b before a"},
        // Arguments are text, never formats.
        {"%s-%s", {"%s", "x"}, "%s-x"},
        {"%1 %2", {"%2", "b"}, "%2 b"},
        {"%s", {"100%% %d"}, "100%% %d"},
        // Missing arguments are empty; extra ones are ignored.
        {"%s/%s/%1/%9", {"a"}, "a//a/"},
        {"no placeholders", {"x"}, "no placeholders"},
        // What is not a conversion stays as it stands.
        {"100%", {}, "100%"},
        {"50% off", {}, "50% off"},
        {"%z %", {}, "%z %"},
        {"%", {}, "%"},
        {"%0", {}, "%0"},
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(FormatMsg(QString::fromUtf8(c.format), c.args), QString::fromUtf8(c.expected)) << c.format;
}

TEST(MsgServiceTest, FakeRecordsRequestsAndAnswersFromItsQueue)
{
    FakeMsgService fake;
    ScopedMsgService scope(&fake);
    int owner = 0;
    // Two answers serve the first two boxes in this order; the other two boxes get the default.
    fake.QueueAnswer(IDYES);
    fake.QueueAnswer(IDNO);
    fake.SetDefaultAnswer(IDRETRY);

    EXPECT_EQ(Msg(&owner, MB_YESNO | MB_ICONQUESTION, IDL_DISCARD_QUESTION), IDYES);
    EXPECT_EQ(MsgFmt(&owner, MB_ICONINFORMATION, IDS_RESTRICTIONS_REMOVED, {"3", "Bob"}), IDNO);
    EXPECT_EQ(Msg(nullptr, MB_RETRYCANCEL | MB_ICONERROR, QStringLiteral("literal %s")), IDRETRY);
    EXPECT_EQ(MsgFmt(nullptr, MB_OK, QStringLiteral("Path: %s"), {"C:\\%s"}), IDRETRY);

    const auto& r = fake.Requests();
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0].owner, &owner);
    EXPECT_EQ(r[0].style, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(r[0].textId, IDL_DISCARD_QUESTION);
    EXPECT_EQ(r[0].text, GetLangString(IDL_DISCARD_QUESTION));
    EXPECT_TRUE(r[0].args.isEmpty());
    EXPECT_EQ(r[1].textId, IDS_RESTRICTIONS_REMOVED);
    EXPECT_EQ(r[1].text, QStringLiteral("Removed 3 restrictions for the user 'Bob'."));
    EXPECT_EQ(r[1].args, QStringList({"3", "Bob"}));
    // A box given a text instead of an id is recorded with id 0.
    EXPECT_EQ(r[2].textId, 0);
    EXPECT_EQ(r[2].text, QStringLiteral("literal %s")) << "an unformatted text is shown as it stands";
    EXPECT_EQ(r[3].text, QStringLiteral("Path: C:\\%s"));

    fake.Clear();
    EXPECT_TRUE(fake.Requests().empty());
}

TEST(MsgServiceTest, TextIdsPickTheirTable)
{
    FakeMsgService fake;
    ScopedMsgService scope(&fake);
    Msg(nullptr, MB_OK, IDS_CANNOT_ADD_FILE);
    Msg(nullptr, MB_OK, IDL_RESTORE_MESSAGES_QUESTION);
    Msg(nullptr, MB_OK, 12345);
    ASSERT_EQ(fake.Requests().size(), 3u);
    EXPECT_EQ(fake.Requests()[0].text, QStringLiteral("Cannot add this file to the list."));
    EXPECT_EQ(fake.Requests()[1].text, GetLangString(IDL_RESTORE_MESSAGES_QUESTION));
    EXPECT_FALSE(fake.Requests()[1].text.isEmpty());
    // An id found in no table still reaches the service, with an empty text.
    EXPECT_EQ(fake.Requests()[2].text, QString());
}

TEST(MsgServiceTest, TokenModeKeepsIdsAndArguments)
{
    FakeMsgService fake;
    ScopedMsgService scope(&fake);
    // The switch is global. It goes off again before the first ASSERT, which could leave the test
    // early and keep it on for the tests that follow.
    SetTextTokenMode(true);
    MsgFmt(nullptr, MB_OKCANCEL, IDL_REMOVE_USER_RESTRICTIONS_QUESTION, {"Bob"});
    SetTextTokenMode(false);
    ASSERT_EQ(fake.Requests().size(), 1u);
    // The id stands in for the text and has no placeholder, so the argument shows up only in args.
    EXPECT_EQ(fake.Requests()[0].text, QStringLiteral("<40473>"));
    EXPECT_EQ(fake.Requests()[0].args, QStringList({"Bob"}));
}

TEST(MsgServiceTest, WithoutAServiceBoxesAreCancelledOrAcknowledged)
{
    FakeMsgService fake;
    {
        ScopedMsgService none(nullptr);
        EXPECT_EQ(GetMsgService(), nullptr);
        EXPECT_EQ(Msg(nullptr, MB_OK | MB_ICONERROR, IDS_CANNOT_ADD_FILE), IDOK);
        // A yes/no box has no Cancel button, yet the answer is IDCANCEL. Callers must therefore
        // treat whatever is not IDYES as a refusal.
        EXPECT_EQ(Msg(nullptr, MB_YESNO, IDL_DISCARD_QUESTION), IDCANCEL);
        EXPECT_EQ(Msg(nullptr, MB_OKCANCEL, IDL_UNRESTRICT_QUESTION), IDCANCEL);
        // Scopes nest: this one ends first and puts the null service back, then the outer one
        // restores what was installed before the test.
        ScopedMsgService inner(&fake);
        EXPECT_EQ(GetMsgService(), &fake);
    }
    EXPECT_NE(GetMsgService(), &fake) << "the scope restores the previous service";
}

} // namespace
