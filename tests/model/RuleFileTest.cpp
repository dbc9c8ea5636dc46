// The rule-file format: entries, pattern packing, the assembly with its
// limits, and the reader over well-formed and malformed files.
#include "RuleWords.h"

#include "model/RuleFile.h"

#include <gtest/gtest.h>

using namespace rulewords;

namespace {

// Exercises the rule-file format from its smallest pieces upwards: single entries, packed pattern
// lists, the assembly of sections into a file, and the reader. The writing helpers append to a
// word list, and on refusal they report the kind of error. The reader tests start from one
// well-formed file with something in every section, check what is decoded from it, and then spoil
// one property at a time. The offsets used for spoiling depend on the exact layout of that file,
// so a change to it means recounting them.
TEST(RuleFileFormat, EntryWithAndWithoutShortName)
{
    RuleWords out;
    // The result is the number of words appended: 4 letters and 5 words of lengths, terminator,
    // access and visibility. An absent short name is a single 0 without a terminator. The size of
    // the child level is not part of it and has to be added by the caller.
    EXPECT_EQ(PackRuleEntry(u"", u"DATA", 1, 3, out), 4u + 5u);
    EXPECT_EQ(out, Words({0, 4, u"DATA", 0, 1, 3}));
    out.clear();
    EXPECT_EQ(PackRuleEntry(u"LONGFO~1", u"LONG FOLDER", 2, 0x21, out), 11u + 8u + 6u);
    EXPECT_EQ(out, Words({8, u"LONGFO~1", 0, 11, u"LONG FOLDER", 0, 2, 0x21}));
}

// The field holds the full expected output: its size, then each item as length, text and
// terminator, then a closing 0. For *.tmp that is 8, 6, the 5 letters, 0, 0.
struct PatternCase {
    const char16_t* text;
    RuleWords field;
};

TEST(RuleFileFormat, PatternFieldPacking)
{
    const PatternCase cases[] = {
        {u"", {0}},
        {u" ,;\t\r\n ;,", {0}},              // separators only
        {u"\"\"", {0}},                      // an empty quoted token gives no item
        {u"\\", Words({4, 2, u"\\", 0, 0})}, // a lone backslash is not stripped away
        {u"*.tmp", Words({8, 6, u"*.TMP", 0, 0})},
        {u"\"a b,c;d\"", Words({10, 8, u"A B,C;D", 0, 0})}, // quoted: one item with its separators
        {u"c:\\temp\\ ;*.log", Words({17, 8, u"C:\\TEMP", 0, 6, u"*.LOG", 0, 0})}, // trailing backslash dropped
        {u"c:\\temp\\\\", Words({11, 9, u"C:\\TEMP\\", 0, 0})},                    // only one is dropped
        {u"\"open ended", Words({13, 11, u"OPEN ENDED", 0, 0})},                   // quote runs to the end
        {u"x\"y z\"", Words({10, 4, u"X\"Y", 0, 3, u"Z\"", 0, 0})},                // quote inside a token
        {u"\"q\"r", Words({7, 2, u"Q", 0, 2, u"R", 0, 0})},                        // a token right after a quote
    };
    for (const PatternCase& c : cases) {
        RuleWords out;
        RuleBuildError error;
        // An empty converter leaves the items as they are, so these cases show splitting,
        // stripping and upper-casing alone.
        ASSERT_TRUE(PackPatternField(QStringView(c.text), PatternConverter(), out, &error));
        EXPECT_EQ(out, c.field) << QString::fromUtf16(c.text).toStdString();
    }
}

TEST(RuleFileFormat, PatternConverterAppliesBeforeStripAndUpperCase)
{
    const PatternConverter convert = [](const QString& p) {
        // The upper-case C: is matched against the text as typed. The item arrives with its
        // trailing backslash, which is dropped after the conversion.
        return p.startsWith(u"C:") ? QStringLiteral("\\Device\\HarddiskVolume1") + p.mid(2) : p;
    };
    RuleWords out;
    ASSERT_TRUE(PackPatternList(u"C:\\Tools\\ notepad.exe", convert, out, nullptr));
    // A list differs from a field in having no size word in front. The first length is 30: 29
    // characters and the terminator.
    EXPECT_EQ(out, Words({30, u"\\DEVICE\\HARDDISKVOLUME1\\TOOLS", 0, 12, u"NOTEPAD.EXE", 0, 0}));
    // A conversion that gives nothing drops the item.
    out.clear();
    ASSERT_TRUE(PackPatternList(
        u"gone", [](const QString&) { return QString(); }, out, nullptr));
    // With no item left, not even the closing 0 is written.
    EXPECT_TRUE(out.empty());
}

TEST(RuleFileFormat, PatternItemBeyond259CharactersIsRefused)
{
    // The 7 stands for words already written by the caller, which a refused field must leave
    // untouched.
    RuleWords out{7};
    RuleBuildError error;
    EXPECT_TRUE(PackPatternField(QString(259, u'a'), PatternConverter(), out, &error));
    out = {7};
    // The first item is valid and comes before the refused one, so the packer has to take back
    // more than the item that failed.
    EXPECT_FALSE(PackPatternField(QStringLiteral("ok ") + QString(260, u'a'), PatternConverter(), out, &error));
    EXPECT_EQ(error.m_kind, RuleBuildError::NameTooLong);
    EXPECT_EQ(out, RuleWords{7}); // nothing of the field stays
    // A conversion that makes an item too long is refused as well.
    error = {};
    out.clear();
    // The 250 characters are within the limit by themselves; the converter brings them to 260. The
    // length therefore has to be checked after the conversion.
    EXPECT_FALSE(PackPatternList(
        QString(250, u'a'), [](const QString& p) { return p + QString(10, u'b'); }, out, &error));
    EXPECT_EQ(error.m_kind, RuleBuildError::NameTooLong);
}

TEST(RuleFileFormat, EmptyFileIsThirteenWords)
{
    RuleWords sections[RULE_FILE_SECTIONS];
    RuleWords file;
    ASSERT_TRUE(AssembleRuleFile(sections, file, nullptr));
    EXPECT_EQ(file, (RuleWords{0x1000, 0x8000, 0x1000, 0, 0, 0, 0, 0, 0, 0, 0, 12, 0x159A}));
    EXPECT_EQ(RuleWordsToBytes(file).size(), 26);
}

TEST(RuleFileFormat, SectionAndFileLimits)
{
    RuleBuildError error;
    RuleWords file;
    {
        RuleWords sections[RULE_FILE_SECTIONS];
        // The 12 header words and this section put the end mark at index 65535, the largest value
        // word 11 can hold. The file then has 65536 words in total.
        sections[1].assign(RULE_MAX_WORDS - 12, 1); // exactly fills the content
        ASSERT_TRUE(AssembleRuleFile(sections, file, &error));
        EXPECT_EQ(file[11], 65535);
        EXPECT_EQ(file.size(), 65536u);
        // The assembly checks sizes, not content. Words that make no sense as a filter list are
        // noticed on reading.
        EXPECT_TRUE(ReadRuleFile(RuleWordsToBytes(file)) == std::nullopt); // content is not a filter list
    }
    {
        RuleWords sections[RULE_FILE_SECTIONS];
        // One word too many in a single section is reported under that section's number, which
        // counts from 1: index 3 is section 4.
        sections[3].assign(RULE_MAX_WORDS + 1, 1);
        EXPECT_FALSE(AssembleRuleFile(sections, file, &error));
        EXPECT_EQ(error.m_kind, RuleBuildError::TooLarge);
        EXPECT_EQ(error.m_item, RuleSectionName(4));
    }
    {
        RuleWords sections[RULE_FILE_SECTIONS];
        sections[0].assign(40000, 1);
        sections[1].assign(30000, 1); // each fits, together they do not
        // Cleared so that the item checked below comes from this call. Section number 0 stands for
        // the file as a whole.
        error = {};
        EXPECT_FALSE(AssembleRuleFile(sections, file, &error));
        EXPECT_EQ(error.m_item, RuleSectionName(0));
    }
}

// A file with something in every section.
RuleWords FullFile()
{
    // The tree takes 36 words: 3 for the root level's head, 8 for the entry of C:, 23 for its
    // level and 2 closing zeros. The 23 is also written as the child level size.
    const RuleWords tree = Words({0,      1,
                                  1, // root level
                                  0,      2,
                                  u"C:",  0,
                                  1,      1,
                                  23, // C:
                                  1,      1,
                                  1, //   its level
                                  8,      u"LONGFO~1",
                                  0,      3,
                                  u"ABC", 0,
                                  2,      0x33,
                                  0,         //   one entry
                                  0,      0, //   closing
                                  0,      0});
    // The record size 13 is five empty fields, a field of 7 words and the access. With the size
    // word and the closing 0 the section has 15 words.
    const RuleWords filters = Words({13, 0, 0, 0, 0, 0, 6, 4, u"*.A", 0, 0, 3, 0});
    const RuleWords programs = Words({0, u"\\DEVICE\\X", 0, 0});
    const RuleWords paths = Words({u"C:\\A", 0, u"\\\\S\\T", 0, 0, 0, u"DC:\\A", 0, u"fC:\\B", 0, 0, 0});
    const RuleWords users = Words({u"SYSTEM", 0, 0});
    return File(tree, filters, programs, paths, users);
}

TEST(RuleFileReader, ReadsEverySection)
{
    QString error;
    const auto content = ReadRuleFile(RuleWordsToBytes(FullFile()), &error);
    ASSERT_TRUE(content) << error.toStdString();
    ASSERT_TRUE(content->m_tree);
    const RuleLevel& root = *content->m_tree;
    ASSERT_EQ(root.m_entries.size(), 1u);
    EXPECT_EQ(root.m_entries[0].m_longName, QStringLiteral("C:"));
    ASSERT_EQ(root.m_entries[0].m_level.size(), 1u);
    const RuleLevel& c = root.m_entries[0].m_level[0];
    EXPECT_EQ(c.m_hidden, 1);
    ASSERT_EQ(c.m_entries.size(), 1u);
    EXPECT_EQ(c.m_entries[0].m_shortName, QStringLiteral("LONGFO~1"));
    // The lock bits 0x30 stay in the value next to the visibility 3, so code that needs the plain
    // visibility has to mask them out.
    EXPECT_EQ(c.m_entries[0].m_visibility, 0x33);
    ASSERT_EQ(content->m_filters.size(), 1u);
    EXPECT_EQ(content->m_filters[0].m_fields[5], QStringList{QStringLiteral("*.A")});
    EXPECT_EQ(content->m_filters[0].m_access, 3);
    // The flag is optional because 0 is a valid value of its own and must differ from a file
    // without a program block.
    EXPECT_EQ(content->m_trustedNotListed, std::optional<uint16_t>(0));
    EXPECT_EQ(content->m_trustedPrograms, QStringList{QStringLiteral("\\DEVICE\\X")});
    EXPECT_EQ(content->m_hiddenFolders, (QStringList{QStringLiteral("C:\\A"), QStringLiteral("\\\\S\\T")}));
    EXPECT_EQ(content->m_protectedPaths,
              (std::vector<RuleProtectedPath>{{u'D', QStringLiteral("C:\\A")}, {u'f', QStringLiteral("C:\\B")}}));
    EXPECT_EQ(content->m_trustedUsers, QStringList{QStringLiteral("SYSTEM")});
}

TEST(RuleFileReader, ProtectedPathsWithoutHiddenFolders)
{
    // Without hidden folders the section begins directly with the protected list. The reader has
    // to see that the first D is a marker and the second the drive letter.
    const RuleWords file = File({}, {}, {}, Words({u"DD:\\X", 0, 0, 0}), {});
    const auto content = ReadRuleFile(RuleWordsToBytes(file));
    ASSERT_TRUE(content);
    EXPECT_TRUE(content->m_hiddenFolders.isEmpty());
    ASSERT_EQ(content->m_protectedPaths.size(), 1u);
    EXPECT_EQ(content->m_protectedPaths[0].m_path, QStringLiteral("D:\\X"));
}

TEST(RuleFileReader, RefusesMalformedFiles)
{
    const RuleWords good = FullFile();
    // 12 header words and the 36 words of the tree. The 15 words of the filter section lead on to
    // the programs.
    constexpr size_t kFilters = 12 + 36; // where sections 2 and 3 start
    constexpr size_t kPrograms = kFilters + 15;
    const size_t e = good.size() - 1;
    struct Case {
        const char* why;
        std::function<void(RuleWords&)> spoil;
    };
    // Each entry breaks one rule and keeps the rest intact where it can. Moving one word from the
    // count of section 1 to section 2 leaves the total right, so only the content gives it away.
    // Index 12 + 10 is the child level size of C:, really 23. Visibility 0x30 has lock bits but no
    // visibility below them.
    const Case cases[] = {
        {"first mark", [](RuleWords& w) { w[0] = 0x1001; }},
        {"word 3", [](RuleWords& w) { w[3] = 1; }},
        {"end-mark index", [](RuleWords& w) { w[11] += 1; }},
        {"end mark", [e](RuleWords& w) { w[e] = 0; }},
        {"cut short", [](RuleWords& w) { w.pop_back(); }},
        {"extra word", [](RuleWords& w) { w.push_back(0); }},
        {"section counts shifted", [](RuleWords& w) { w[4] -= 1, w[5] += 1; }},
        {"child level too long", [](RuleWords& w) { w[12 + 10] = 200; }},
        {"child level too short", [](RuleWords& w) { w[12 + 10] = 22; }},
        {"hidden flag 2", [](RuleWords& w) { w[12 + 11] = 2; }},
        {"entry access 0", [](RuleWords& w) { w[12 + 8] = 0; }},
        {"entry visibility 0", [](RuleWords& w) { w[12 + 9] = 0x30; }},
        {"short name not closed", [](RuleWords& w) { w[12 + 23] = u'X'; }},
        {"pattern item length", [](RuleWords& w) { w[kFilters + 7] = 5; }},
        {"filter access 4", [](RuleWords& w) { w[kFilters + 13] = 4; }},
        {"trusted flag 2", [](RuleWords& w) { w[kPrograms] = 2; }},
    };
    // If the unspoiled file were refused, every case below would pass without proving anything.
    ASSERT_TRUE(ReadRuleFile(RuleWordsToBytes(good)));
    for (const Case& c : cases) {
        // A fresh copy for each case, so that the damage does not add up.
        RuleWords w = good;
        c.spoil(w);
        QString error;
        EXPECT_FALSE(ReadRuleFile(RuleWordsToBytes(w), &error)) << c.why;
        EXPECT_FALSE(error.isEmpty()) << c.why;
    }
    // Three bytes do not make whole 16-bit words, even though the first two are the correct first
    // mark.
    EXPECT_FALSE(ReadRuleFile(QByteArray("\x00\x10\x00", 3)));
    EXPECT_FALSE(ReadRuleFile(QByteArray()));
}

TEST(RuleFileReader, BoundsNesting)
{
    // A chain of single-entry levels, deeper than any real path allows.
    RuleWords level = Words({0, 1, 1, 0, 1, u"A", 0, 1, 1, 0, 0, 0});
    // Each round wraps the level in another one and adds 12 words, so 200 rounds end at 2412 words
    // with every size correct.
    for (int depth = 0; depth < 200; ++depth)
        level = Concat({Words({0, 1, 1, 0, 1, u"A", 0, 1, 1, int(level.size())}), level, Words({0, 0})});
    // The file stays far below the size limit, so the refusal must come from the depth. The check
    // of the error text confirms it.
    ASSERT_LT(level.size(), 65000u);
    QString error;
    EXPECT_FALSE(ReadRuleFile(RuleWordsToBytes(File(level, {}, {}, {}, {})), &error));
    EXPECT_TRUE(error.contains(QLatin1String("nested"))) << error.toStdString();
}

} // namespace
