// Built-in filters from the string table, their path macros, and how the
// filter list finds them.
#include "model/BuiltInFilter.h"
#include "model/AttrItemData.h"
#include "model/FilterList.h"

#include "platform/MemWinFs.h"
#include "platform/Texts.h"

#include <gtest/gtest.h>

namespace {

// Fixture tests build the filters against an in-memory file system with fixed folder names and
// compare the texts literally, so a wrong expansion shows as a text difference. The macro tests
// need no file system: they fill a BuiltInMacros by hand and drive the expansion and the entry
// parser directly. The last tests go through FilterList, which gets its file system and program
// folder from SetBuiltInSource before any lookup or reset.
const QString kProgramFolder = QStringLiteral("C:\\Tools\\Quorvanta Admin");

// Windows in D:\WinNT (not C:\Windows) so that the expansion cannot pass
// by accident; 8.3 names for Program Files and the program's folder.
class BuiltIn : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The layout comes first so that the Windows and system folders set below have the last
        // word.
        m_fs.CreateStandardLayout();
        m_fs.AddDrive(u'D');
        m_fs.AddFolder(QStringLiteral("D:\\WinNT\\System32"));
        m_fs.SetWindowsDirectory(QStringLiteral("D:\\WinNT"));
        m_fs.SetSystemDirectory(QStringLiteral("D:\\WinNT\\System32"));
        m_fs.SetSpecialFolder(CSIDL_PROGRAM_FILES, QStringLiteral("C:\\Program Files"));
        m_fs.SetShortName(QStringLiteral("C:\\Program Files"), QStringLiteral("PROGRA~1"));
        m_fs.AddFolder(kProgramFolder);
        // Only the last path component gets a short name, so the expected short path is
        // C:\Tools\QUORVA~1 with Tools unchanged.
        m_fs.SetShortName(kProgramFolder, QStringLiteral("QUORVA~1"));
    }

    MemWinFs m_fs;
};

TEST_F(BuiltIn, StringTableGivesSevenFiltersInOrder)
{
    // The trailing backslash must not reach the texts: the expected paths end in the bare folder
    // name. Other tests pass the folder without it.
    const auto list = BuildBuiltInFilters(m_fs, kProgramFolder + u'\\');
    // Fatal on a mismatch, because the checks below index the list up to 6.
    ASSERT_EQ(list.size(), 7u);
    const char* names[] = {"Lock applications",    "Run only allowed applications", "Lock MP3 files",
                           "Lock video files",     "Lock MS Office documents",      "Lock external drives",
                           "Stop common downloads"};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(list[size_t(i)].m_index, i);
        EXPECT_EQ(list[size_t(i)].m_texts[FC_Name], QString::fromLatin1(names[i]));
    }

    // 8001: five lines of excluded folders, each macro replaced.
    EXPECT_EQ(list[0].m_texts[FC_ExcludeFolders],
              QStringLiteral("D:\\WinNT*;\r\n\"C:\\Program Files*\";\r\n\"C:\\PROGRA~1*\";\r\n"
                             "\"C:\\Tools\\Quorvanta Admin\";\r\n\"C:\\Tools\\QUORVA~1\";"));
    EXPECT_EQ(list[0].m_texts[FC_ApplyToFiles],
              QStringLiteral("*.bat;*.cmd;*.com;*.dll;*.exe;*.hta;*.msi;*.paf;*.rar;*.scr;*.vb*;"
                             "*.ws;*.wsf;*.zip;"));
    EXPECT_TRUE(list[0].m_texts[FC_ApplyToFolders].isEmpty());
    EXPECT_TRUE(list[0].m_texts[FC_Comment].startsWith(QStringLiteral("Assign the \"no access\"")));
    // 8002: the 8.3 form is not quoted.
    EXPECT_EQ(list[1].m_texts[FC_ExcludeFiles], QStringLiteral("winword.exe,excel.exe"));
    // Quotes and the closing semicolon differ from row 0 for the same short folder, so a rule that
    // quoted each expanded path would fail here.
    EXPECT_EQ(list[1].m_texts[FC_ExcludeFolders],
              QStringLiteral("D:\\WinNT*;\r\n\"C:\\Tools\\Quorvanta Admin\";\r\nC:\\Tools\\QUORVA~1"));
    // 8006: literal backslashes, no macro.
    EXPECT_EQ(list[5].m_texts[FC_ExcludeFolders], QStringLiteral("C:*;\\\\*;*:\\RECYCLE.BIN"));
    EXPECT_EQ(list[5].m_texts[FC_ApplyToFiles], QStringLiteral("*"));
}

TEST(BuiltInMacros, LongerMacroWinsAndValuesAreNotRescanned)
{
    BuiltInMacros m;
    // Each value is different, so a macro that picks up the wrong field changes the result.
    m.m_home = QStringLiteral("H");
    m.m_homeShort = QStringLiteral("HS");
    m.m_windows = QStringLiteral("W");
    m.m_system = QStringLiteral("S");
    m.m_programs = QStringLiteral("P");
    m.m_programsShort = QStringLiteral("PS");
    // Taking %h first in "%hs" would give "Hs" instead of "HS". In "%hx" only %h is a macro and
    // the x stays, while a lone "%p" matches nothing and is copied as it is.
    const std::pair<const char*, const char*> cases[] = {
        {"%hs|%h|%hx", "HS|H|Hx"},
        {"%pfs|%pf|%p", "PS|P|%p"},
        {"%w%s", "WS"},
        {"%H %W %S %PF", "%H %W %S %PF"}, // case-sensitive
        {"100%", "100%"},
        {"", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(ExpandBuiltInMacros(QString::fromLatin1(in), m), QString::fromLatin1(out)) << in;

    // A folder whose name holds a macro keeps it.
    m.m_home = QStringLiteral("C:\\100%sure");
    // The value put in for %h contains "%s". A second pass over the result would turn it into
    // C:\100Sure.
    EXPECT_EQ(ExpandBuiltInMacros(QStringLiteral("%h;%s"), m), QStringLiteral("C:\\100%sure;S"));
}

TEST(BuiltInMacros, MissingFieldsGiveEmptyTexts)
{
    BuiltInMacros m;
    m.m_windows = QStringLiteral("C:\\Windows");
    // Split at the tabs this is two empty fields, 0, Short, *.x, an empty field, %w\a and %w\b. An
    // empty field must hold its place, or the later texts would land in the wrong columns.
    const BuiltInFilter f = ParseBuiltInEntry(QStringLiteral("\t\t0\tShort\t*.x\t\t%w\\a\t%w\\b"), m);
    // A lone entry has no position in a list and stays at -1, even with a 0 in its third field.
    // Entries from BuildBuiltInFilters carry 0 to 6.
    EXPECT_EQ(f.m_index, -1);
    EXPECT_EQ(f.m_texts[FC_Name], QStringLiteral("Short"));
    EXPECT_EQ(f.m_texts[FC_ApplyToFolders], QStringLiteral("C:\\Windows\\a"));
    EXPECT_EQ(f.m_texts[FC_ExcludeFolders], QStringLiteral("C:\\Windows\\b"));
    EXPECT_TRUE(f.m_texts[FC_ApplyToPrograms].isEmpty());
    EXPECT_TRUE(f.m_texts[FC_Comment].isEmpty());
}

TEST_F(BuiltIn, FindNeedsAllEightTextsExactly)
{
    FilterList filters;
    filters.SetBuiltInSource(&m_fs, kProgramFolder);
    // Copied out of the temporary list, which is gone after this statement.
    const BuiltInFilter record = BuildBuiltInFilters(m_fs, kProgramFolder)[3];
    EXPECT_EQ(filters.FindBuiltInFilter(record.m_texts), 3);
    for (int col = 0; col < FC_Count; ++col) {
        FilterTexts changed = record.m_texts;
        // One column differs at a time. An empty column becomes "." and must spoil the match as
        // well.
        changed[size_t(col)] += u'.';
        EXPECT_EQ(filters.FindBuiltInFilter(changed), -1) << "column " << col;
        changed = record.m_texts;
        changed[size_t(col)] = changed[size_t(col)].toUpper();
        // Upper case leaves an empty text or one like "*" unchanged. The record would then still
        // be found as 3, so such columns are skipped.
        if (changed[size_t(col)] != record.m_texts[size_t(col)]) {
            EXPECT_EQ(filters.FindBuiltInFilter(changed), -1) << "case of column " << col;
        }
    }
}

TEST_F(BuiltIn, GetUnknownIndexEmptiesOnlyTheName)
{
    FilterList filters;
    filters.SetBuiltInSource(&m_fs, kProgramFolder);
    FilterTexts texts;
    texts.fill(QStringLiteral("keep"));
    // 7 is the first index past the seven filters.
    EXPECT_FALSE(filters.GetBuiltInFilter(7, texts));
    EXPECT_TRUE(texts[FC_Name].isEmpty());
    EXPECT_EQ(texts[FC_Comment], QStringLiteral("keep"));
    EXPECT_TRUE(filters.GetBuiltInFilter(6, texts));
    EXPECT_EQ(texts[FC_Name], QStringLiteral("Stop common downloads"));
    // This column held "keep" before the call, so a successful lookup overwrites columns with
    // empty texts too.
    EXPECT_TRUE(texts[FC_ExcludeFiles].isEmpty());
}

TEST_F(BuiltIn, ResetGivesTheBuiltInRowsWithoutValues)
{
    FilterList filters;
    filters.SetBuiltInSource(&m_fs, kProgramFolder);
    auto data = std::make_unique<FilterItemData>();
    // Gives the old row a value, so that item data surviving the reset would fail the IsEmpty
    // check below.
    data->SetUserAttr(2, 3, 0);
    filters.AppendRow(std::move(data), FilterTexts{QStringLiteral("Old")});
    filters.ResetToBuiltIn();
    // Seven and not eight: the reset replaces the old row instead of adding to it.
    ASSERT_EQ(filters.GetRowCount(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(*filters.GetRowTexts(i), filters.BuiltInList()[size_t(i)].m_texts);
        EXPECT_TRUE(filters.GetRowItemData(i)->IsEmpty());
    }
    // The list is built once: later changes of the folders do not show.
    m_fs.SetWindowsDirectory(QStringLiteral("E:\\Other"));
    filters.ResetToBuiltIn();
    EXPECT_TRUE(filters.GetRowTexts(0)->at(FC_ExcludeFolders).startsWith(QStringLiteral("D:\\WinNT*")));
}

} // namespace
