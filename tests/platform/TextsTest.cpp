#include "platform/Texts.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include <set>
#include <utility>
#include <vector>

namespace {

// Every language text and string id the program shows, as ranges.
const std::vector<std::pair<int, int>> kUsedLanguageIds = {
    {40100, 40124}, {40127, 40137}, {40150, 40150}, {40152, 40153}, {40173, 40192}, {40194, 40344}, {40349, 40389},
    {40397, 40397}, {40406, 40407}, {40414, 40422}, {40437, 40441}, {40450, 40484}, {50002, 50005}, {50010, 50011},
    {50016, 50016}, {50020, 50020}, {50023, 50024}, {50026, 50030}, {50032, 50032}, {50035, 50035}, {50037, 50037},
    {50042, 50045}, {50051, 50053}, {50056, 50059}, {50188, 50192}, {50195, 50195}, {50202, 50203},
};
const std::vector<int> kUsedStringIds = {
    128,   134,   135,   137,   154,   1046,  1048,  1053,  1060,  1061,  1231,  1234,  1559,  1566,  2009,
    7005,  7013,  7014,  7026,  7037,  7038,  7043,  7046,  7049,  7058,  7060,  7063,  8001,  8002,  8003,
    8004,  8005,  8006,  8007,  32874, 32875, 32876, 32902, 32911, 34001, 34003, 34005, 34007, 34009, 34010,
    34011, 34012, 34013, 34014, 34015, 34016, 34017, 34019, 34021, 34023, 34024, 34025, 34026, 34027, 34028,
    34102, 34206, 34207, 34301, 34302, 34506, 34601, 34602, 34604, 34605, 57344, 57345, 57351, 57600, 57601,
    57603, 57604, 57632, 57635, 57637, 57643, 57669, 57670, 57671, 57680, 61440, 61712, 61714, 7190,  7191,
    7185,  7186,  7187,  7188,  7192,  7193,  7194,  7195,  7196,  7197,  7198,  7199,  7240,  7241,  7242,
    7243,  7244,  7220,  7221,  7271,  7272,  7273,  7274,  7275,  7276,  7277,
};
// The words for a refused or failed file of the program's own, and the
// messages that name it.
const std::vector<int> kFileFaultStringIds = {7250, 7251, 7252, 7253, 7254, 7255, 7256, 7257,
                                              7258, 7259, 7260, 7261, 7262, 7263, 7264, 7265};

// The texts that are formatted with arguments, with the conversions they
// must hold in order ("s", "d", or "1" for %1 ...).
const std::vector<std::pair<int, std::vector<QString>>> kFormattedTexts = {
    {135, {"s", "s", "s", "s", "s"}},
    {1053, {"s"}},
    {1060, {"s"}},
    {1559, {"s"}},
    {7005, {"s"}},
    {7013, {"s"}},
    {7014, {"s"}},
    {7026, {"d", "s"}},
    {7049, {"s"}},
    {7070, {"s", "s"}},
    {7071, {"s", "s"}},
    {7072, {"s"}},
    {7073, {"s", "s"}},
    {7161, {"s"}},
    {7162, {"s"}},
    {7163, {"s"}},
    {7164, {"s", "s"}},
    {7175, {"s"}},
    {7185, {"s"}},
    {7186, {"s"}},
    {7187, {"s"}},
    {7190, {"s"}},
    {7191, {"s"}},
    {7192, {"s"}},
    {7198, {"s"}},
    {7240, {"s", "s"}},
    {7241, {"s", "s"}},
    {7242, {"s", "s"}},
    {7243, {"s"}},
    {7244, {"s"}},
    {7256, {"s", "s"}},
    {7257, {"s", "s"}},
    {7258, {"s", "s"}},
    {7259, {"s", "s"}},
    {7260, {"s", "s"}},
    {7262, {"s", "s"}},
    {7263, {"s", "s", "s"}},
    {7265, {"s", "s"}},
    {7271, {"s", "s"}},
    {7277, {"s", "s"}},
    {7220, {"s"}},
    {40127, {"s"}},
    {40136, {"s"}},
    {40276, {"s"}},
    {40289, {"s"}},
    {40297, {"s"}},
    {40306, {"s"}},
    {40309, {"s"}},
    {40314, {"s"}},
    {40325, {"s"}},
    {40326, {"s"}},
    {40327, {"s"}},
    {40329, {"s"}},
    {40342, {"s"}},
    {40343, {"s"}},
    {40344, {"s"}},
    {40350, {"s"}},
    {40352, {"s"}},
    {40406, {"d"}},
    {40414, {"s"}},
    {40463, {"s", "s", "s"}},
    {40464, {"s", "s"}},
    {40467, {"s"}},
    {40473, {"s"}},
    {40474, {"s"}},
    {40475, {"s"}},
    {50037, {"s"}},
    {61714, {"1", "2"}},
};

// The conversions of a format, ignoring %%.
std::vector<QString> Conversions(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("%(%|[-+ 0#]*\\d*(?:\\.\\d+)?(?:I64)?[lh]*([sSdiuxXc])|[1-9])"));
    std::vector<QString> out;
    for (auto it = re.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(1) == QLatin1String("%"))
            continue;
        out.push_back(m.captured(2).isEmpty() ? m.captured(1) : m.captured(2));
    }
    return out;
}

QString Text(int id)
{
    return IsLanguageTextId(id) ? GetLangString(id) : LoadString(id);
}

class TokenMode {
public:
    TokenMode() { SetTextTokenMode(true); }
    ~TokenMode() { SetTextTokenMode(false); }
};

TEST(TextsTest, BuiltInFilterEntriesAreExact)
{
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
    ASSERT_EQ(f8006.size(), 11);
    EXPECT_EQ(f8006[7], QStringLiteral("C:*;\\\\*;*:\\RECYCLE.BIN"));
    for (int id = 8001; id <= 8007; ++id) {
        const QStringList fields = LoadString(id).split(u'\t');
        ASSERT_EQ(fields.size(), 11) << id;
        EXPECT_EQ(fields.mid(0, 3), QStringList({"", "", "0"})) << id;
    }
}

TEST(TextsTest, QuotedTextsAreExact)
{
    const std::vector<std::pair<int, QString>> cases = {
        {134, "Apply changes\nApply changes\nApply"},
        {154, "Administrator" + QString(16, u' ')},
        {1048, "User List"},
        {1566, "Please drag and drop only one file or a folder at a time."},
        {7014, "Cannot create working folder: '%s'."},
        {7026, "Removed %d restrictions for the user '%s'."},
        {7038, "Cannot configure the \"safe mode\" options of Quorvanta. Please login as the administrator and try "
               "again. You may also need to restart the computer."},
        {34102, "Build QVD files for all users\nBuild All"},
        {57345, "For Help, press F1"},
        {61714, "Enter an integer between %1 and %2."},
        {40284, "Lock it with a password"},
        {40322, "Loc&k the folder when the Explorer window is closed"},
        {50023, "Browse for f&older..."},
    };
    for (const auto& [id, text] : cases)
        EXPECT_EQ(Text(id), text) << id;
    EXPECT_TRUE(LoadString(137).startsWith("ATTENTION: We apologize,"));
    EXPECT_TRUE(LoadString(137).endsWith("contact technical support for assistance."));
    EXPECT_EQ(LoadString(137).count(QStringLiteral("\n\n")), 2);
}

TEST(TextsTest, EveryUsedIdHasAText)
{
    for (const auto& [first, last] : kUsedLanguageIds) {
        for (int id = first; id <= last; ++id) {
            ASSERT_TRUE(IsLanguageTextId(id)) << id;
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
    std::set<int> formatted;
    for (const auto& [id, conversions] : kFormattedTexts) {
        formatted.insert(id);
        EXPECT_EQ(Conversions(Text(id)), conversions) << id;
    }
    // A text shown unformatted must not carry a placeholder; the built-in
    // filters hold path macros of their own.
    for (const TextTable* table : {&LanguageTextTable(), &StringTable()}) {
        for (const auto& [id, text] : *table) {
            if (formatted.count(id) || (id >= 8001 && id <= 8007))
                continue;
            EXPECT_TRUE(Conversions(text).empty()) << id << ": " << text.toStdString();
        }
    }
}

TEST(TextsTest, EachKindOfIdComesFromItsOwnTable)
{
    EXPECT_EQ(GetLangString(40100), QStringLiteral("Default"));
    EXPECT_EQ(GetLangString(50002), QStringLiteral("OK"));
    EXPECT_EQ(LoadString(40100), QString());
    EXPECT_EQ(GetLangString(7014), QString());
    for (int unknown : {0, -1, 40099, 40125, 40485, 50001, 50204, 99, 65535, 1000000})
        EXPECT_EQ(Text(unknown), QString()) << unknown;
    for (const auto& [id, text] : LanguageTextTable())
        EXPECT_TRUE(IsLanguageTextId(id)) << id;
    for (const auto& [id, text] : StringTable())
        EXPECT_FALSE(IsLanguageTextId(id)) << id;
}

TEST(TextsTest, TokenModeGivesIds)
{
    {
        TokenMode token;
        EXPECT_EQ(GetLangString(40110), QStringLiteral("<40110>"));
        EXPECT_EQ(LoadString(7014), QStringLiteral("<7014>"));
        EXPECT_EQ(LoadString(40125), QStringLiteral("<40125>"));
    }
    EXPECT_EQ(GetLangString(40100), QStringLiteral("Default"));
}

TEST(TextsTest, FileFormatRoundTripsExactly)
{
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
    EXPECT_EQ(data.count('\n'), qsizetype(table.size()));
    TextTable back;
    QString error;
    ASSERT_TRUE(ParseTextTable(data, &back, &error)) << error.toStdString();
    EXPECT_EQ(back, table);
    // A checkout with CR LF line ends reads the same.
    QByteArray crlf = data;
    crlf.replace("\n", "\r\n");
    ASSERT_TRUE(ParseTextTable(crlf, &back, &error)) << error.toStdString();
    EXPECT_EQ(back, table);
}

TEST(TextsTest, MalformedLinesAreRefused)
{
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
        QFile file(QString::fromLatin1(name));
        // Loading a text first makes sure the resources are registered.
        GetLangString(40100);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        TextTable table;
        QString error;
        EXPECT_TRUE(ParseTextTable(file.readAll(), &table, &error)) << name << ": " << error.toStdString();
        EXPECT_FALSE(table.empty()) << name;
    }
}

} // namespace
