/*
 * Checks the program's language texts and string texts: exact wording, presence, placeholders, and
 * the text file format that holds them. The id lists at the top drive the loops in the tests, so
 * an id that is newly used is checked for presence only once it is entered there, and a text with
 * arguments must also be entered in kFormattedTexts. Text picks the table for an id and
 * Conversions reduces a text to its placeholders; the format test compares the result with the
 * expected list. Token mode is switched on in one test only and must be off again before real
 * words are looked up.
 */
#include "platform/Texts.h"
#include "platform/Resource.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include <set>
#include <utility>
#include <vector>

namespace {

// Every language text and string id the program shows, as ranges.
const std::vector<std::pair<int, int>> kUsedLanguageIds = {
    {IDL_VALUE_DEFAULT, IDL_TRUSTED_BROWSE_TITLE},
    {IDL_CANNOT_RENAME, IDL_CHOOSE_NETWORK_LOCATION},
    {IDL_SHOW_PASSWORDS, IDL_SHOW_PASSWORDS},
    {IDL_REMOVE_USER_RESTRICTIONS_ITEM, IDL_COPY_USER_RESTRICTIONS_ITEM},
    {IDL_MENU_POPUP_FIRST, IDL_PROMPT_DEACTIVATE_EXIT},
    {IDL_MENU_APP_EXIT, 40344},
    {IDL_VISIBILITY_MENU, IDL_SETTINGS_CHECK_UPDATES},
    {IDL_RESTORE_DEFAULTS, IDL_RESTORE_DEFAULTS},
    {40406, 40407},
    {IDL_FILTER_CAPTION, IDL_FILTER_COMMENT},
    {IDL_TRUSTED_CAPTION, IDL_TRUSTED_ALL_EXCEPT},
    {IDL_COPY_CAPTION, IDL_LOCK_ALL_FAILED},
    {IDL_OK, IDL_HELP},
    {IDL_REMOVE, IDL_ORDER_LABEL},
    {IDL_MENU_SUPPORT, IDL_MENU_SUPPORT},
    {IDL_MENU_CHECK_UPDATES, IDL_MENU_CHECK_UPDATES},
    {IDL_BROWSE_FOLDER, IDL_BROWSE_FILE},
    {IDL_OPTIONS_GROUP, IDL_WINDOWS_DRIVE},
    {IDL_ADD_PROGRAM_FILE, IDL_ADD_PROGRAM_FILE},
    {IDL_ADD_RUNNING_PROGRAM, IDL_ADD_RUNNING_PROGRAM},
    {IDL_INVALID_NAME, IDL_INVALID_NAME},
    {IDL_MENU_HELP_FINDER, IDL_PROMPT_RESTORE_MESSAGES},
    {IDL_PROMPT_SUPPORT, IDL_PROMPT_IMPROVE_TRANSLATION},
    {IDL_PROMPT_CHECK_UPDATES, IDL_PROMPT_APP_ABOUT},
    {IDL_WINDOWS_TOOLS, IDL_MENU_TOOL_POLICY_EDITOR},
    {IDL_RESTORE_MESSAGES_QUESTION, IDL_RESTORE_MESSAGES_QUESTION},
    {IDL_PROGRESS_STARTING, IDL_PROGRESS_LOADING_DRIVER},
};
// These ids must lie outside the language text ids: the presence test asserts that
// IsLanguageTextId refuses them, and stops at the first one that it accepts.
const std::vector<int> kUsedStringIds = {
    128,
    134,
    135,
    137,
    154,
    1046,
    1048,
    1053,
    1060,
    1061,
    1231,
    1234,
    1559,
    1566,
    2009,
    IDS_CANNOT_WRITE_FILE_PATH,
    IDS_CANNOT_WRITE_FILE,
    IDS_CANNOT_CREATE_WORKING_FOLDER,
    IDS_RESTRICTIONS_REMOVED,
    IDS_REGISTER_FAILED,
    IDS_SAFE_MODE_FAILED,
    IDS_CANNOT_ADD_FILE,
    IDS_DRIVER_NOT_IN_WORKING_FOLDER,
    IDS_QVA_OTHER_WINDOWS,
    IDS_OTHER_PRODUCT,
    IDS_WOW64,
    IDS_CLEAR_HISTORY_QUESTION,
    8001,
    8002,
    8003,
    8004,
    8005,
    8006,
    8007,
    ID_NEXT_VIEW,
    ID_PREV_VIEW,
    ID_SWITCH_FOCUS,
    ID_PROTECT_SELECTED_WIZARD,
    ID_LOCK_ALL,
    ID_VISIBILITY_DEFAULT,
    ID_VISIBILITY_VISIBLE,
    ID_VISIBILITY_EMPTY,
    ID_VISIBILITY_HIDDEN,
    ID_ACCESS_DEFAULT,
    ID_ACCESS_DEFAULT_FILTER,
    ID_ACCESS_FULL,
    ID_ACCESS_FULL_FILTER,
    ID_ACCESS_READ_ONLY,
    ID_ACCESS_READ_ONLY_FILTER,
    ID_ACCESS_NONE,
    ID_ACCESS_NONE_FILTER,
    ID_TOGGLE_VISIBLE,
    ID_TOGGLE_EMPTY,
    ID_TOGGLE_HIDDEN,
    ID_TOGGLE_FULL_ACCESS,
    ID_TOGGLE_FULL_ACCESS_FILTER,
    ID_TOGGLE_READ_ONLY,
    ID_TOGGLE_READ_ONLY_FILTER,
    ID_TOGGLE_NO_ACCESS,
    ID_TOGGLE_NO_ACCESS_FILTER,
    ID_BUILD_DATA_FILES,
    ID_ADD_FILES,
    ID_REMOVE_FILE,
    ID_COPY_ALL_RESTRICTIONS,
    ID_REMOVE_ALL_RESTRICTIONS,
    ID_REFRESH_BRANCH,
    ID_TOOL_POLICY_EDITOR,
    ID_TOOL_REGISTRY_EDITOR,
    ID_TOOL_CONTROL_PANEL,
    ID_TOOL_EXPLORER,
    57344,
    57345,
    57351,
    57600,
    57601,
    57603,
    57604,
    57632,
    57635,
    57637,
    57643,
    57669,
    57670,
    57671,
    57680,
    61440,
    61712,
    61714,
    IDS_SERVICE_NOT_AVAILABLE,
    IDS_DROP_NOT_USABLE,
    IDS_USER_NAME_BAD_CHARS,
    IDS_PROGRAM_NAME_BAD,
    IDS_ITEM_PATH_MISSING,
    IDS_NETWORK_LOCATION_LABEL,
    IDS_HELP_PAGE_MISSING,
    IDS_STEALTH_CAPTION,
    IDS_STEALTH_LIST,
    IDS_STEALTH_HIDE,
    IDS_STEALTH_SHOW,
    IDS_ABOUT_CAPTION,
    IDS_ABOUT_TEXT,
    IDS_COPYRIGHT_TEXT,
    7240,
    IDS_USER_STORE_DAMAGED,
    IDS_IMPORT_FAILED,
    IDS_RULES_REFUSED,
    IDS_RULES_REFUSED_AGAIN,
    IDS_RENAME_WHILE_ON,
    IDS_SPECIAL_FOLDERS,
    IDS_SETTINGS_FILE_DAMAGED,
    IDS_FEATURE_RECOVERY_DISK,
    IDS_FEATURE_SUPPORT,
    IDS_FEATURE_CHECK_UPDATES,
    IDS_FEATURE_WEB_SITE,
    IDS_FEATURE_TRANSLATION,
    IDS_USER_NAME_TOO_LONG,
};
// The words for a refused or failed file of the program's own, and the
// messages that name it.
const std::vector<int> kFileFaultStringIds = {
    IDS_FILE_IS_LINK,        IDS_FILE_NOT_PLAIN,          IDS_FILE_NOT_OURS,       IDS_FILE_TOO_LARGE,
    IDS_FILE_UNREADABLE,     IDS_FILE_UNWRITABLE,         IDS_STORE_REFUSED,       IDS_MASTER_PW_NOT_STORED,
    IDS_SETTINGS_NOT_SAVED,  IDS_DRIVER_STATE_UNWRITABLE, IDS_DATA_FOLDER_REFUSED, IDS_FOLDER_OPEN_TO_OTHERS,
    IDS_LOAD_BACKUP_NO_COPY, IDS_BACKUP_FAILED_KEPT,      IDS_STORE_NOT_SET_ASIDE, IDS_SETTINGS_FILE_REFUSED};

// The texts that are formatted with arguments, with the conversions they
// must hold in order ("s", "d", or "1" for %1 ...).
const std::vector<std::pair<int, std::vector<QString>>> kFormattedTexts = {
    {135, {"s", "s", "s", "s", "s"}},
    {1053, {"s"}},
    {1060, {"s"}},
    {1559, {"s"}},
    {IDS_CANNOT_WRITE_FILE_PATH, {"s"}},
    {IDS_CANNOT_WRITE_FILE, {"s"}},
    {IDS_CANNOT_CREATE_WORKING_FOLDER, {"s"}},
    {IDS_RESTRICTIONS_REMOVED, {"d", "s"}},
    {IDS_QVA_OTHER_WINDOWS, {"s"}},
    {IDS_DATA_TOO_LARGE, {"s", "s"}},
    {IDS_DATA_NAME_TOO_LONG, {"s", "s"}},
    {IDS_BAD_DATA_FILE_NAME, {"s"}},
    {IDS_SAME_DATA_FILE_NAME, {"s", "s"}},
    {IDS_USER_NAME_TWICE, {"s"}},
    {IDS_USER_NAME_DEFAULT, {"s"}},
    {IDS_USER_NAME_NO_FILE, {"s"}},
    {IDS_USER_NAME_SAME_FILE, {"s", "s"}},
    {IDS_BROWSE_OUTSIDE, {"s"}},
    {IDS_USER_NAME_BAD_CHARS, {"s"}},
    {IDS_PROGRAM_NAME_BAD, {"s"}},
    {IDS_ITEM_PATH_MISSING, {"s"}},
    {IDS_SERVICE_NOT_AVAILABLE, {"s"}},
    {IDS_DROP_NOT_USABLE, {"s"}},
    {IDS_HELP_PAGE_MISSING, {"s"}},
    {IDS_ABOUT_TEXT, {"s"}},
    {7240, {"s", "s"}},
    {IDS_USER_STORE_DAMAGED, {"s", "s"}},
    {IDS_IMPORT_FAILED, {"s", "s"}},
    {IDS_RULES_REFUSED, {"s"}},
    {IDS_RULES_REFUSED_AGAIN, {"s"}},
    {IDS_STORE_REFUSED, {"s", "s"}},
    {IDS_MASTER_PW_NOT_STORED, {"s", "s"}},
    {IDS_SETTINGS_NOT_SAVED, {"s", "s"}},
    {IDS_DRIVER_STATE_UNWRITABLE, {"s", "s"}},
    {IDS_DATA_FOLDER_REFUSED, {"s", "s"}},
    {IDS_LOAD_BACKUP_NO_COPY, {"s", "s"}},
    {IDS_BACKUP_FAILED_KEPT, {"s", "s", "s"}},
    {IDS_SETTINGS_FILE_REFUSED, {"s", "s"}},
    {IDS_SETTINGS_FILE_DAMAGED, {"s", "s"}},
    {IDS_USER_NAME_TOO_LONG, {"s", "s"}},
    {IDS_RENAME_WHILE_ON, {"s"}},
    {IDL_CANNOT_RENAME, {"s"}},
    {IDL_REMOVE_FILE_QUESTION, {"s"}},
    {IDL_WIZ_USER_LABEL, {"s"}},
    {40289, {"s"}},
    {40297, {"s"}},
    {IDL_WIZ_SELECT_PASSWORD_LABEL, {"s"}},
    {IDL_WIZ_SET_PASSWORD_LABEL, {"s"}},
    {IDL_WIZ_PROPERTIES_LABEL, {"s"}},
    {40325, {"s"}},
    {40326, {"s"}},
    {40327, {"s"}},
    {40329, {"s"}},
    {40342, {"s"}},
    {40343, {"s"}},
    {40344, {"s"}},
    {IDL_VISIBILITY_MENU_OF_USER, {"s"}},
    {IDL_ACCESS_MENU_OF_USER, {"s"}},
    {40406, {"d"}},
    {IDL_FILTER_CAPTION, {"s"}},
    {IDL_LOAD_BACKUP, {"s", "s", "s"}},
    {IDL_BACKUP_FAILED, {"s", "s"}},
    {IDL_FILTER_NETWORK_DRIVES, {"s"}},
    {IDL_REMOVE_USER_RESTRICTIONS_QUESTION, {"s"}},
    {IDL_TRUSTED_REMOVE_QUESTION, {"s"}},
    {IDL_TRUSTED_ALREADY_LISTED, {"s"}},
    {IDL_INVALID_NAME, {"s"}},
    {61714, {"1", "2"}},
};

// The conversions of a format, ignoring %%.
std::vector<QString> Conversions(const QString& text)
{
    // Group 1 is what follows the percent sign, group 2 only the conversion letter. The order of
    // the alternatives matters: "%%" is consumed whole, so "%%s" yields nothing, while "%1 and"
    // first tries 1 as a width, finds no letter after it and falls back to the single digit. A
    // blank is a valid flag, so an unescaped "100% sure" counts as a conversion "s".
    static const QRegularExpression re(QStringLiteral("%(%|[-+ 0#]*\\d*(?:\\.\\d+)?(?:I64)?[lh]*([sSdiuxXc])|[1-9])"));
    std::vector<QString> out;
    for (auto it = re.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(1) == QLatin1String("%"))
            continue;
        // Group 2 is empty only for the numbered form. "%5d" therefore gives "d", with flags,
        // width and size dropped, and "%2" gives "2".
        out.push_back(m.captured(2).isEmpty() ? m.captured(1) : m.captured(2));
    }
    return out;
}

// Looks an id up in the table that IsLanguageTextId assigns it to, so that lists mixing both kinds
// can be checked in one loop. There is no second try in the other table: an entry stored in the
// wrong one comes back empty here.
QString Text(int id)
{
    return IsLanguageTextId(id) ? GetLangString(id) : LoadString(id);
}

// Keeps token mode on for the length of a scope. The mode lives outside this object and affects
// later lookups too, so it is reset in the destructor, which also runs when a failed ASSERT leaves
// the test early.
class TokenMode {
public:
    TokenMode() { SetTextTokenMode(true); }
    // Switches the mode off rather than back to what it was, so these objects must not be nested:
    // the end of the inner one would end the mode for the outer one as well.
    ~TokenMode() { SetTextTokenMode(false); }
};

TEST(TextsTest, BuiltInFilterEntriesAreExact)
{
    // The text is one record of tab-separated fields, and the empty ones count. Here field 3 is
    // the name, 4 the file masks, 7 the excepted folders and 10 the description; a lost tab would
    // shift the fields behind it.
    EXPECT_EQ(LoadString(8001),
              QStringLiteral("\t\t0\tLock applications\t*.bat;*.cmd;*.com;*.dll;*.exe;*.hta;*.msi;*.paf;*.rar;*.scr;"
                             "*.vb*;*.ws;*.wsf;*.zip;\t\t\t%w*;\r\n\"%pf*\";\r\n\"%pfs*\";\r\n\"%h\";\r\n\"%hs\";\t\t\t"
                             "Assign the \"no access\" attribute to this filter to prevent executing or copying "
                             "programs from locations other than those listed in the [Except for folders] area. "
                             "Other files can still be opened or copied."));
    EXPECT_EQ(LoadString(8002), QStringLiteral("\t\t0\tRun only allowed applications\t*.exe;*.bat;*.com\t"
                                               "winword.exe,excel.exe\t\t%w*;\r\n\"%h\";\r\n%hs\t\t\tAssign the "
                                               "\"no access\" attribute to this filter to prevent running programs "
                                               "other than those listed in the [Except for files] and [Except for "
                                               "folders] areas."));
    // ExcludeFolders: two backslashes, then one.
    const QStringList f8006 = LoadString(8006).split(u'\t');
    // Asserted rather than expected, because the next line indexes field 7 and must not run on a
    // shorter list.
    ASSERT_EQ(f8006.size(), 11);
    EXPECT_EQ(f8006[7], QStringLiteral("C:*;\\\\*;*:\\RECYCLE.BIN"));
    for (int id = 8001; id <= 8007; ++id) {
        // split keeps empty parts by default, so ten tabs always make eleven fields, even where
        // nothing stands between them.
        const QStringList fields = LoadString(id).split(u'\t');
        ASSERT_EQ(fields.size(), 11) << id;
        EXPECT_EQ(fields.mid(0, 3), QStringList({"", "", "0"})) << id;
    }
}

TEST(TextsTest, QuotedTextsAreExact)
{
    // Blanks, line feeds and ampersands are part of the wording. The text of 154, for example, is
    // 13 letters followed by 16 blanks, 29 characters in all, and would fail if a reader trimmed
    // its lines.
    const std::vector<std::pair<int, QString>> cases = {
        {134, "Apply changes\nApply changes\nApply"},
        {154, "Administrator" + QString(16, u' ')},
        {1048, "User List"},
        {1566, "Please drag and drop only one file or a folder at a time."},
        {IDS_CANNOT_CREATE_WORKING_FOLDER, "Cannot create working folder: '%s'."},
        {IDS_RESTRICTIONS_REMOVED, "Removed %d restrictions for the user '%s'."},
        {IDS_SAFE_MODE_FAILED,
         "Cannot configure the \"safe mode\" options of Quorvanta. Please login as the administrator and try "
         "again. You may also need to restart the computer."},
        {ID_BUILD_DATA_FILES, "Build QVD files for all users\nBuild All"},
        {57345, "For Help, press F1"},
        {61714, "Enter an integer between %1 and %2."},
        {IDL_WIZ_LOCK, "Lock it with a password"},
        {IDL_WIZ_LOCK_EXPLORER, "Loc&k the folder when the Explorer window is closed"},
        {IDL_BROWSE_FOLDER, "Browse for f&older..."},
    };
    for (const auto& [id, text] : cases)
        EXPECT_EQ(Text(id), text) << id;
    EXPECT_TRUE(LoadString(137).startsWith("ATTENTION: We apologize,"));
    EXPECT_TRUE(LoadString(137).endsWith("contact technical support for assistance."));
    // Two blank lines, that is three paragraphs. count also counts overlapping matches, so an
    // extra line feed in one of the gaps would raise the number to three.
    EXPECT_EQ(LoadString(137).count(QStringLiteral("\n\n")), 2);
}

TEST(TextsTest, EveryUsedIdHasAText)
{
    for (const auto& [first, last] : kUsedLanguageIds) {
        // Both ends belong to the range, and so does each id between them: {40406, 40407} checks
        // two texts, and a range of one id names it twice. A gap in the numbering must split a
        // range, or the test fails on the missing id.
        for (int id = first; id <= last; ++id) {
            ASSERT_TRUE(IsLanguageTextId(id)) << id;
            // Trimmed first, so that a text of blanks alone counts as missing.
            EXPECT_FALSE(GetLangString(id).trimmed().isEmpty()) << id;
        }
    }
    for (const std::vector<int>* ids : {&kUsedStringIds, &kFileFaultStringIds}) {
        for (int id : *ids) {
            ASSERT_FALSE(IsLanguageTextId(id)) << id;
            EXPECT_FALSE(LoadString(id).trimmed().isEmpty()) << id;
        }
    }
}

TEST(TextsTest, FormatsHoldTheirArgumentsAndOthersHoldNone)
{
    // Filled completely by the first loop before the second one uses it to tell which texts may
    // hold placeholders.
    std::set<int> formatted;
    for (const auto& [id, conversions] : kFormattedTexts) {
        formatted.insert(id);
        // Compares number, kind and order. The arguments are passed by position, so "%s ... %d"
        // where {"d", "s"} is listed must fail although the same two conversions are present.
        EXPECT_EQ(Conversions(Text(id)), conversions) << id;
    }
    // A text shown unformatted must not carry a placeholder; the built-in
    // filters hold path macros of their own.
    for (const TextTable* table : {&LanguageTextTable(), &StringTable()}) {
        // Walks the whole tables, not the lists of used ids, so a stray placeholder is found in an
        // unlisted text too. A new text with arguments fails here until it is entered in
        // kFormattedTexts.
        for (const auto& [id, text] : *table) {
            // The filters 8001 to 8007 have to be skipped because a path macro can look like a
            // conversion: "%hs" in 8001 reads as size h with letter s, while "%w" matches nothing.
            if (formatted.count(id) || (id >= 8001 && id <= 8007))
                continue;
            EXPECT_TRUE(Conversions(text).empty()) << id << ": " << text.toStdString();
        }
    }
}

TEST(TextsTest, EachKindOfIdComesFromItsOwnTable)
{
    EXPECT_EQ(GetLangString(IDL_VALUE_DEFAULT), QStringLiteral("Default"));
    EXPECT_EQ(GetLangString(IDL_OK), QStringLiteral("OK"));
    // An id asked of the wrong table gives an empty text, not the words from the other one. Qt
    // compares a null and an empty QString as equal, so these checks don't tell the two apart.
    EXPECT_EQ(LoadString(IDL_VALUE_DEFAULT), QString());
    EXPECT_EQ(GetLangString(IDS_CANNOT_CREATE_WORKING_FOLDER), QString());
    // Zero, a negative number, numbers inside the id ranges that have no text, and one above 65535
    // must all be answered with an empty text.
    for (int unknown : {0, -1, 40099, 40125, 40485, 50001, 50204, 99, 65535, 1000000})
        EXPECT_EQ(Text(unknown), QString()) << unknown;
    // Text relies on this split: an entry whose id is classed as the other kind could never be
    // reached through it.
    for (const auto& [id, text] : LanguageTextTable())
        EXPECT_TRUE(IsLanguageTextId(id)) << id;
    for (const auto& [id, text] : StringTable())
        EXPECT_FALSE(IsLanguageTextId(id)) << id;
}

TEST(TextsTest, TokenModeGivesIds)
{
    {
        // The inner block ends the mode before the last check of the test, which needs the real
        // words again.
        TokenMode token;
        EXPECT_EQ(GetLangString(IDL_PASSWORDS_LABEL), QStringLiteral("<40110>"));
        EXPECT_EQ(LoadString(IDS_CANNOT_CREATE_WORKING_FOLDER), QStringLiteral("<7014>"));
        // The token is made from the number alone: 40125 has no text in either table, as the test
        // above shows, and still gives its token.
        EXPECT_EQ(LoadString(40125), QStringLiteral("<40125>"));
    }
    EXPECT_EQ(GetLangString(IDL_VALUE_DEFAULT), QStringLiteral("Default"));
}

TEST(TextsTest, FileFormatRoundTripsExactly)
{
    // Each entry holds something the line format could lose or misread: edge blanks, raw line
    // ends, backslashes that already look like escapes, an empty text, a leading "#", characters
    // beyond 16 bits, and 65535 as a high id.
    const TextTable table = {
        {1, "plain"},
        {2, "\tleading tab and trailing blanks  "},
        {3, "CR\rLF\nCRLF\r\n"},
        {4, "back\\slash \\t not a tab \\\\ two"},
        {5, ""},
        {6, "# not a comment, ü, \u20AC, \U0001F600"},
        {7, "\\"},
        {8, "\n"},
        {65535, "   "},
    };
    const QByteArray data = FormatTextTable(table);
    // One line feed per entry, nine here. The line feeds inside entries 3 and 8 must therefore be
    // written as escapes, and the last line must be ended too.
    EXPECT_EQ(data.count('\n'), qsizetype(table.size()));
    TextTable back;
    QString error;
    ASSERT_TRUE(ParseTextTable(data, &back, &error)) << error.toStdString();
    EXPECT_EQ(back, table);
    // A checkout with CR LF line ends reads the same.
    QByteArray crlf = data;
    crlf.replace("\n", "\r\n");
    // back still holds the nine entries of the first parse. Ids already in the output table must
    // not be taken for duplicates; only repeats within the data are.
    ASSERT_TRUE(ParseTextTable(crlf, &back, &error)) << error.toStdString();
    EXPECT_EQ(back, table);
}

TEST(TextsTest, MalformedLinesAreRefused)
{
    // The second string is a piece of the error message, which makes sure that the line is refused
    // for the intended reason. Ids run from 1 to 65535, hence 0 and 70000 as the range cases, and
    // a CR is refused only inside a line, since one before the line feed is accepted above.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"no tab", "expected"},
        {"\ttext", "expected"},
        {"12a\ttext", "decimal"},
        {"-5\ttext", "decimal"},
        {"0\ttext", "range"},
        {"70000\ttext", "range"},
        {"1\tbad \\q escape", "escape"},
        {"1\tends in a lone backslash\\", "escape"},
        {"1\tgood\\t then bad \\z", "escape"},
        {"1\tin\rside", "raw CR"},
        {"1\ta\n1\tb", "duplicate"},
    };
    for (const auto& [data, why] : cases) {
        // Starts with an entry that no case contains. In the duplicate case the first line is
        // valid, so a parser that stored entries as it went would leave two here instead of one.
        TextTable out = {{9, "kept"}};
        QString error;
        EXPECT_FALSE(ParseTextTable(data, &out, &error)) << data;
        EXPECT_TRUE(error.contains(QLatin1String(why))) << data << " -> " << error.toStdString();
        EXPECT_EQ(out.size(), 1u) << "a failed parse leaves the output alone";
    }
    QString error;
    ASSERT_FALSE(ParseTextTable("# c\n\n1\tok\n2\tbad\\x\n", nullptr, &error));
    EXPECT_TRUE(error.startsWith(QLatin1String("line 4:"))) << error.toStdString();
}

TEST(TextsTest, ShippedFilesParseCleanly)
{
    for (const char* name : {":/res/lang.txt", ":/res/strings.txt"}) {
        // Creating the QFile doesn't touch the resource yet, so it may stand before the lookup
        // that registers it; only open needs the resource to be there.
        QFile file(QString::fromLatin1(name));
        // Loading a text first makes sure the resources are registered.
        GetLangString(IDL_VALUE_DEFAULT);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        TextTable table;
        QString error;
        // Parses the raw bytes directly, so that a failure shows the parser's own message with its
        // line instead of merely missing texts.
        EXPECT_TRUE(ParseTextTable(file.readAll(), &table, &error)) << name << ": " << error.toStdString();
        EXPECT_FALSE(table.empty()) << name;
    }
}

} // namespace
