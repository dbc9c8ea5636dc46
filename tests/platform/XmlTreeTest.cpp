/*
 * Exercises the XML reader and writer of XmlTree by writing trees and reading them back, and by
 * comparing literal texts with the exact output, tree or error they should give. For a round trip,
 * ExpectRoundTrip writes a tree to a buffer, reads it into a fresh tree and hands both to
 * ExpectSameTree, which walks them side by side. AwkwardTexts supplies several tests with the same
 * difficult strings. Tests of refused texts look at the return value, the message with its line
 * and column, and often at the target tree, which has to end up empty. The file tests work in
 * temporary directories, and one of them lowers the file size limit of the whole process and has
 * to put it back. Hex conversion is checked at the end.
 */
#include "platform/XmlTree.h"

#include "TestEnv.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <functional>
#include <memory>
#include <sys/resource.h>

namespace {

// Printable form for failure messages.
std::string Show(const QString& s)
{
    QString out;
    for (QChar c : s) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F)
            out += c;
        else
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar(u'0'));
    }
    return out.toStdString();
}

// Same names, bodies, attributes in order and children; a missing subtree and
// an empty one are the same.
void ExpectSameTree(const XmlTree* a, const XmlTree* b, const QString& where = QStringLiteral("/"))
{
    const int na = a ? a->Count() : 0;
    const int nb = b ? b->Count() : 0;
    // Equal counts are needed before the loop, which uses one index for both trees. They also keep
    // null out of it: a null tree counts 0, so the body is entered only when both pointers are
    // set. A failed ASSERT leaves this call alone, and the caller goes on with the next sibling.
    ASSERT_EQ(na, nb) << where.toStdString();
    for (int i = 0; i < na; ++i) {
        const XmlTreeItem* x = a->At(i);
        const XmlTreeItem* y = b->At(i);
        const QString here = where + x->Name() + QLatin1Char('/');
        EXPECT_EQ(Show(x->Name()), Show(y->Name())) << here.toStdString();
        EXPECT_EQ(Show(x->Body()), Show(y->Body())) << here.toStdString();
        // Asserted rather than expected, because the loop below indexes both attribute lists with
        // the same k.
        ASSERT_EQ(x->Attrs().size(), y->Attrs().size()) << here.toStdString();
        for (size_t k = 0; k < x->Attrs().size(); ++k) {
            EXPECT_EQ(Show(x->Attrs()[k].first), Show(y->Attrs()[k].first)) << here.toStdString();
            EXPECT_EQ(Show(x->Attrs()[k].second), Show(y->Attrs()[k].second)) << here.toStdString();
        }
        // The path grows with the depth, so a failure inside Mixed under Root is reported with
        // /Root/Mixed/ and the name of the item.
        ExpectSameTree(x->SubTree(), y->SubTree(), here);
    }
}

// A failed ASSERT returns from this helper only, so a test that calls it in a loop still runs its
// remaining cases. The written text is printed with the reader's error, since the fault may lie in
// either the writer or the reader.
void ExpectRoundTrip(const XmlTree& tree)
{
    const QByteArray text = WriteTreeToBuffer(tree);
    XmlTree back;
    QString error;
    ASSERT_TRUE(ReadTreeFromBuffer(back, text, &error)) << error.toStdString() << "\n" << text.toStdString();
    ExpectSameTree(&tree, &back);
}

// Builds the string unit by unit, with no conversion that could replace or reject a unit. Unpaired
// surrogates and noncharacters get in as given, and a NUL in the middle does not end the string as
// it would in a literal passed by pointer.
QString Awkward(std::initializer_list<char16_t> units)
{
    QString s;
    for (char16_t u : units)
        s.append(QChar(u));
    return s;
}

// The list is a local static: it is built on the first call, and the returned reference stays
// valid for the tests that loop over it.
const std::vector<QString>& AwkwardTexts()
{
    // Line ends and tabs are here because an XML reader normalises them when they stand unescaped;
    // control characters, NUL, U+FFFE and lone surrogates because XML 1.0 cannot hold them even as
    // references. U+241B is special to this reader: followed by four hex digits it is an escape,
    // and U+241B 0041 in a text reads as A. A string that holds those five characters itself must
    // therefore come back as five characters. The form _x0041_ is an escape in names, but in
    // values and bodies it has to stay as it is.
    static const std::vector<QString> texts = {
        QString(),
        QStringLiteral(" "),
        QStringLiteral("  leading and trailing  "),
        QStringLiteral("\r"),
        QStringLiteral("\n"),
        QStringLiteral("\r\n"),
        QStringLiteral("a\r\nb\rc\nd"),
        QStringLiteral("\t"),
        QStringLiteral(" \t\r\n "),
        QStringLiteral("\"'<>&"),
        QStringLiteral("]]>"),
        QStringLiteral("&amp;&#13;&lt;"),
        QStringLiteral("C:\\Program Files (x86)\\PROGRA~1\\"),
        QString::fromUtf8("\xF0\x9F\x98\x80 non-BMP \xF0\x90\x8D\x88"),
        QString::fromUtf8("\xC3\xA9t\xC3\xA9 \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xE2\x80\xA8 \xC2\x85"),
        Awkward({0x01, 0x08, 0x0B, 0x0C, 0x1F}),
        Awkward({u'a', 0x0000, u'b'}),
        Awkward({0xFFFE, 0xFFFF, 0xFFFD}),
        Awkward({0xD800}),
        Awkward({u'x', 0xDC00, u'y'}),
        Awkward({0xDC00, 0xD800}),
        Awkward({0x241B}),
        Awkward({0xFEFF, 0xFEFF, u'x'}),
        Awkward({0x241B, u'0', u'0', u'4', u'1'}),
        Awkward({0x241B, u'2', u'4', u'1', u'B', 0x241B}),
        Awkward({0x241B, u'z', u'z'}),
        QStringLiteral("_x0041_ _x_"),
        QString(300, QChar(u'w')),
    };
    return texts;
}

} // namespace

TEST(XmlTree, AwkwardTextsRoundTrip)
{
    for (const QString& text : AwkwardTexts()) {
        // The helper's failures do not say which text was being tried; the trace adds it to each
        // of them.
        SCOPED_TRACE(Show(text));
        XmlTree tree;
        XmlTreeItem* root = tree.AddItem(QStringLiteral("Root"));
        root->SetAttr(QStringLiteral("Value"), text);
        root->EnsureSubTree().AddItem(QStringLiteral("Leaf"), text);
        // A body next to child elements is the hardest place for blank text. In a text such as <a>
        // <b/> </a> the blanks are taken for layout and dropped, so a body of one space has to be
        // written in a form that the reader can tell from layout.
        XmlTreeItem* mixed = root->SubTree()->AddItem(QStringLiteral("Mixed"), text);
        mixed->EnsureSubTree().AddItem(QStringLiteral("Child"), QStringLiteral("c"));
        // The second Child has neither body nor attributes, so an empty element also stands next
        // to one with text.
        mixed->SubTree()->AddItem(QStringLiteral("Child"));
        ExpectRoundTrip(tree);
    }
}

// The writer copies plain runs several units at a time: every awkward text
// at every place within a run, in values and bodies, and many names in one
// tree (the writer keeps names it has encoded).
TEST(XmlTree, AwkwardTextsInsidePlainRunsRoundTrip)
{
    const QString plain = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
    XmlTree tree;
    XmlTree& level = tree.AddItem(QStringLiteral("Root"))->EnsureSubTree();
    int n = 0;
    for (const QString& text : AwkwardTexts()) {
        // Shifts the text through the offsets 0 to 17. At k = 17 the value is the letters a to q,
        // the text, then the nine letters r to z, which uses up the alphabet exactly (17 + 9 =
        // 26).
        for (int k = 0; k <= 17; ++k) {
            const QString value = plain.left(k) + text + plain.mid(k, 9);
            // The 28 texts at 18 offsets make 504 items, so the 150 element names and the 90
            // attribute names each come round several times. A name is thus written both when it
            // is new and when the writer has met it before.
            XmlTreeItem* item = level.AddItem(QStringLiteral("E%1").arg(n % 150), value);
            item->SetAttr(QStringLiteral("a%1").arg(n % 90), value);
            // Here the text appears a second time at the very end, so it is also tried directly
            // before the closing quote.
            item->SetAttr(QStringLiteral("Name"), value + text);
            ++n;
        }
    }
    ExpectRoundTrip(tree);
}

TEST(XmlTree, AwkwardNamesRoundTrip)
{
    // Many of these are no XML names: the empty one, those with blanks or markup, those that start
    // with a digit or a dash, and the one with U+F0000, which lies past the last name character
    // U+EFFFF. The writer has to encode them and the reader to decode them. The name _x0041_
    // already looks like such an encoding, which would read as A, so it needs encoding itself.
    const std::vector<QString> names = {
        QStringLiteral("Item"),
        QString(),
        QStringLiteral("two words"),
        QStringLiteral("1st"),
        QStringLiteral("-dash"),
        QStringLiteral("a:b"),
        QStringLiteral("_x0041_"),
        QStringLiteral("_x"),
        QStringLiteral("x_x_"),
        QStringLiteral("_"),
        QStringLiteral("<&>\"'="),
        QString::fromUtf8("\xC3\xBC\xC3\x9F"),
        QString::fromUtf8("\xF0\x9F\x98\x80"),
        QString::fromUtf8("a\xF3\xB0\x80\x80"),
        Awkward({u'a', 0xD800, u'b'}),
        Awkward({0x241B}),
        Awkward({0xFEFF, u'n'}),
        Awkward({u'n', 0x0000}),
    };
    for (const QString& name : names) {
        SCOPED_TRACE(Show(name));
        XmlTree tree;
        XmlTreeItem* item = tree.AddItem(name, QStringLiteral("body"));
        item->SetAttr(name, QStringLiteral("v"));
        // The same string goes through the encoding of names and that of values in one element.
        // The attribute name used here must differ from the names in the list, or SetAttr would
        // replace the value set just before.
        item->SetAttr(QStringLiteral("other"), name);
        ExpectRoundTrip(tree);
    }
}

TEST(XmlTree, WrittenTextIsPlainXml)
{
    XmlTree tree;
    XmlTreeItem* root = tree.AddItem(QStringLiteral("Quorvanta"));
    XmlTreeItem* user = root->EnsureSubTree().AddItem(QStringLiteral("User"));
    user->SetAttrInt(QStringLiteral("ID"), -3);
    user->SetAttr(QStringLiteral("Name"), QStringLiteral("a\tb\"c"));
    root->SubTree()->AddItem(QStringLiteral("String"), QStringLiteral("x\r\ny"));
    // Fixes the output byte for byte. The tab in the value and the carriage return in the body are
    // written as references, because a reader would turn them into a space and a line feed
    // otherwise; the line feed in the body needs no such care. Children are indented by two
    // blanks, and an element with a body stays free of added layout, which would become part of
    // the body.
    EXPECT_EQ(WriteTreeToBuffer(tree), QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                                  "<Quorvanta>\n"
                                                  "  <User ID=\"-3\" Name=\"a&#9;b&quot;c\"/>\n"
                                                  "  <String>x&#13;\ny</String>\n"
                                                  "</Quorvanta>\n"));
}

TEST(XmlTree, StructureRoundTrip)
{
    XmlTree tree;
    XmlTreeItem* first = tree.AddItem(QStringLiteral("Quorvanta"));
    first->SetAttr(QStringLiteral("B"), QStringLiteral("1"));
    first->SetAttr(QStringLiteral("A"), QStringLiteral("2"));
    first->SetAttr(QStringLiteral("Empty"), QString());
    first->SetAttr(QStringLiteral("B"), QStringLiteral("3")); // replaced in place
    XmlTree& sub = first->EnsureSubTree();
    XmlTreeItem* item = sub.AddItem(QStringLiteral("Item"));
    // The largest 32-bit value, which would come back wrong if it passed through a signed integer
    // on the way.
    item->SetAttrUInt(QStringLiteral("Flags"), 4294967295u);
    item->EnsureSubTree().AddItem(QStringLiteral("Item"))->EnsureSubTree().AddItem(QStringLiteral("Deep"), u"d"_qs);
    sub.AddItem(QStringLiteral("Item"), QStringLiteral("second"));
    // Has to return the subtree that exists, not a fresh one: sub is used again on the next line,
    // and the checks below expect Third at index 2, after the two items added before.
    first->EnsureSubTree();                                // already there
    sub.AddItem(QStringLiteral("Third"))->EnsureSubTree(); // an empty subtree writes no children
    ExpectRoundTrip(tree);

    XmlTree back;
    ASSERT_TRUE(ReadTreeFromBuffer(back, WriteTreeToBuffer(tree)));
    const XmlTreeItem* root = back.At(0);
    // Four calls of SetAttr leave three attributes, because the second B took the place of the
    // first. The order is B, A, Empty, with B still in front and holding 3.
    ASSERT_EQ(root->Attrs().size(), 3u);
    EXPECT_EQ(root->Attrs()[0], std::make_pair(u"B"_qs, u"3"_qs));
    EXPECT_EQ(root->Attrs()[1].first, u"A"_qs);
    // An attribute with an empty value is present; HasAttr tells it from one that was not written.
    EXPECT_TRUE(root->HasAttr(u"Empty"_qs));
    EXPECT_FALSE(root->HasAttr(u"Missing"_qs));
    EXPECT_TRUE(root->Body().isEmpty()); // children and no body: the layout is not a body
    EXPECT_TRUE(root->SubTree()->At(0)->Body().isEmpty());
    EXPECT_EQ(root->SubTree()->At(0)->GetAttrUInt(u"Flags"_qs), 4294967295u);
    EXPECT_EQ(back.Count(), 1);
    // The empty subtree of Third left no trace in the text, so it is null after reading. Code that
    // walks a tree it has read must expect null where a tree built in memory may have an empty
    // subtree.
    EXPECT_EQ(root->SubTree()->At(2)->SubTree(), nullptr);

    // The text has one root element: a second item at the top is no XML.
    tree.AddItem(QStringLiteral("Second"));
    // The writer puts out both top items; it is the reader that refuses them. The tree back still
    // holds the earlier result at this point, which the reader has to cope with.
    EXPECT_FALSE(ReadTreeFromBuffer(back, WriteTreeToBuffer(tree)));
}

// Elements written one by one into a streamed element give the text of the
// same elements held in the tree: nesting, empty elements, escaped values and
// whole tree elements (with a body) among them.
TEST(XmlTree, StreamedElementWritesAsTheTreeDoes)
{
    static const QString kSection = QStringLiteral("Folders");
    static const QString kItem = QStringLiteral("Item");
    static const QString kName = QStringLiteral("Name");
    static const QString kAttr = QStringLiteral("Attr");
    // Describes the nested items once, so that the tree and the stream are made from the same
    // data. A vector of the struct inside itself is allowed since C++17, although the type is
    // still incomplete there.
    struct Node {
        QString name;
        std::vector<Node> children;
        bool withBody = false;
    };
    const std::vector<Node> nodes = {
        {u"a & \"b\"\t<c>"_qs, {{u"a1"_qs, {}}, {u"a2"_qs, {{u"deep"_qs, {}, true}}}}},
        {u"empty"_qs, {}},
        {u"b"_qs, {{u"b1"_qs, {}, true}}},
    };
    // A body element, as a password's data is held.
    auto addBody = [](XmlTree& level) {
        level.AddItem(QStringLiteral("Password"))->EnsureSubTree().AddItem(QStringLiteral("Data"), u"00FF"_qs);
    };

    // Returns the tree together with a pointer to its Folders item. The pointer belongs to the
    // tree and is valid as long as the unique_ptr lives; moving the unique_ptr into the pair does
    // not move the tree. Before and After enclose the section, so the comparison also covers what
    // is written around the streamed part.
    auto makeTree = [&](bool fill) {
        auto tree = std::make_unique<XmlTree>();
        XmlTree& root = tree->AddItem(QStringLiteral("Quorvanta"))->EnsureSubTree();
        root.AddItem(QStringLiteral("Before"))->SetAttr(kName, u"x"_qs);
        XmlTreeItem* section = root.AddItem(kSection);
        root.AddItem(QStringLiteral("After"), u"text"_qs);
        if (fill) {
            // A std::function, because the lambda has to call itself by name, which a lambda held
            // in auto cannot do while it is being initialised.
            std::function<void(XmlTree&, const std::vector<Node>&)> add = [&](XmlTree& level,
                                                                              const std::vector<Node>& list) {
                for (const Node& n : list) {
                    XmlTreeItem* item = level.AddItem(kItem);
                    item->SetAttr(kName, n.name);
                    item->SetAttr(kAttr, u"1,2"_qs);
                    // The body element goes in before the children. The streaming function below
                    // keeps the same order, and the two texts would differ if only one of them
                    // changed.
                    if (n.withBody)
                        addBody(item->EnsureSubTree());
                    if (!n.children.empty())
                        add(item->EnsureSubTree(), n.children);
                }
            };
            add(section->EnsureSubTree(), nodes);
        }
        return std::make_pair(std::move(tree), section);
    };

    const auto [whole, unused] = makeTree(true);
    const auto [empty, section] = makeTree(false);
    std::function<void(XmlTextWriter&, const std::vector<Node>&)> write = [&](XmlTextWriter& out,
                                                                              const std::vector<Node>& list) {
        for (const Node& n : list) {
            // The calls follow the text: attributes belong to the start tag, so they come right
            // after Start and before anything nested, and End closes the element after its
            // children. An item without children has nothing between the attributes and End and
            // must still match the tree's form of an empty element.
            out.Start(kItem);
            out.Attr(kName, n.name);
            out.Attr(kAttr, u"1,2"_qs);
            if (n.withBody) {
                // The scratch tree ends with this block, so Element has to be finished with the
                // item when it returns.
                XmlTree scratch;
                addBody(scratch);
                out.Element(*scratch.At(0));
            }
            write(out, n.children);
            out.End();
        }
    };
    // The tree passed here has an empty Folders item, and section tells the writer at which item
    // to call back. The streamed items must come out with the indentation of that depth, or the
    // bytes differ from those of the filled tree.
    const QByteArray streamed = WriteTreeToBuffer(*empty, section, [&](XmlTextWriter& out) { write(out, nodes); });
    EXPECT_EQ(streamed, WriteTreeToBuffer(*whole));
    // Nothing streamed: the empty element.
    EXPECT_EQ(WriteTreeToBuffer(*empty, section, [](XmlTextWriter&) {}), WriteTreeToBuffer(*empty));
}

TEST(XmlTree, FindItemGivesFirstOfName)
{
    XmlTree tree;
    XmlTreeItem* a1 = tree.AddItem(u"A"_qs, u"1"_qs);
    tree.AddItem(u"a"_qs, u"lower"_qs);
    tree.AddItem(u"A"_qs, u"2"_qs);
    // Compares addresses, not contents: the result is the item added first, and its pointer is
    // still good after two more items were added. The lookup minds case, so the item named a is
    // not taken for A.
    EXPECT_EQ(tree.FindItem(u"A"_qs), a1);
    EXPECT_EQ(tree.FindItem(u"a"_qs)->Body(), u"lower"_qs);
    EXPECT_EQ(tree.FindItem(u"B"_qs), nullptr);
    EXPECT_EQ(tree.At(2)->Body(), u"2"_qs);
}

TEST(XmlTree, IntegerAttributes)
{
    struct Case {
        const char* text;
        int32_t asInt;
        uint32_t asUInt;
    };
    // Text that is no plain decimal number, or that does not fit the type, gives 0 and is not cut
    // to the nearest limit: 2147483648 is 0 as a signed value but is kept as an unsigned one. A
    // minus sign works for the signed getter only. A plus sign, blanks at either end, trailing
    // letters and a hex prefix make the whole value 0, while leading zeros are accepted.
    const Case cases[] = {
        {"0", 0, 0},
        {"42", 42, 42},
        {"-7", -7, 0},
        {"007", 7, 7},
        {"2147483647", 2147483647, 2147483647u},
        {"2147483648", 0, 2147483648u},
        {"-2147483648", INT32_MIN, 0},
        {"-2147483649", 0, 0},
        {"4294967295", 0, 4294967295u},
        {"4294967296", 0, 0},
        {"99999999999999999999999", 0, 0},
        {"", 0, 0},
        {"-", 0, 0},
        {"+5", 0, 0},
        {" 5", 0, 0},
        {"5 ", 0, 0},
        {"12abc", 0, 0},
        {"0x10", 0, 0},
    };
    for (const Case& c : cases) {
        XmlTreeItem item(u"I"_qs);
        item.SetAttr(u"N"_qs, QString::fromLatin1(c.text));
        EXPECT_EQ(item.GetAttrInt(u"N"_qs), c.asInt) << c.text;
        EXPECT_EQ(item.GetAttrUInt(u"N"_qs), c.asUInt) << c.text;
    }
    XmlTreeItem item(u"I"_qs);
    EXPECT_EQ(item.GetAttrInt(u"Absent"_qs), 0);
    EXPECT_EQ(item.GetAttrUInt(u"Absent"_qs), 0u);
    EXPECT_EQ(item.GetAttr(u"Absent"_qs), QString());
    // INT32_MIN has no positive counterpart in 32 bits, so a conversion that first negates the
    // number would fail on it.
    item.SetAttrInt(u"S"_qs, INT32_MIN);
    item.SetAttrUInt(u"U"_qs, UINT32_MAX);
    EXPECT_EQ(item.GetAttr(u"S"_qs), u"-2147483648"_qs);
    EXPECT_EQ(item.GetAttr(u"U"_qs), u"4294967295"_qs);
}

TEST(XmlTree, ReadsHandWrittenText)
{
    struct Case {
        const char* text;
        const char* rootBody;
        const char* firstChildBody;
    };
    // Blanks around a child are layout, but blanks alone in an element, or in a CDATA section, are
    // its body. Text on both sides of a comment or processing instruction is joined, so t and u
    // give tu. The expected text with the emoji is split in two literals because the A after \x80
    // would otherwise be read as a further hex digit.
    const Case cases[] = {
        {"<a>\n  <b>x</b>\n</a>", "", "x"},
        {"\xEF\xBB\xBF<a>t</a>", "t", nullptr},
        {"<?xml version='1.0'?>\n<!-- note -->\n<a><?pi x?>t<!--c-->u</a>\n", "tu", nullptr},
        {"<a><![CDATA[ <&> ]]></a>", " <&> ", nullptr},
        {"<a>   </a>", "   ", nullptr},
        {"<a>&#x1F600;&#65;&lt;</a>",
         "\xF0\x9F\x98\x80"
         "A<",
         nullptr},
        {"<a\n b = 'v'\n>\r\n<b/>\r\n</a>\r\n", "", ""},
    };
    for (const Case& c : cases) {
        XmlTree tree;
        QString error;
        ASSERT_TRUE(ReadTreeFromBuffer(tree, QByteArray(c.text), &error)) << c.text << " " << error.toStdString();
        ASSERT_EQ(tree.Count(), 1) << c.text;
        EXPECT_EQ(tree.At(0)->Body(), QString::fromUtf8(c.rootBody)) << c.text;
        // A null pointer skips the look at the child, whereas an empty string demands a child
        // whose body is empty.
        if (c.firstChildBody) {
            ASSERT_NE(tree.At(0)->SubTree(), nullptr) << c.text;
            EXPECT_EQ(tree.At(0)->SubTree()->At(0)->Body(), QString::fromUtf8(c.firstChildBody)) << c.text;
        }
    }
}

// Repeated short values are decoded once per read and shared: values that
// differ only in their last byte, past their eighth byte, or only in their
// spelling, each read back as written, also where the text ends right after
// them.
TEST(XmlTree, NearlyEqualValuesReadBackApart)
{
    std::vector<std::pair<QByteArray, QString>> values; // as written, as read
    for (int n = 1; n <= 18; ++n) {
        // For n = 9 the base is eight sevens, so the values differ in their ninth byte only. The
        // letter a comes twice to have a repeated value with a different one in between, and the
        // value made of sevens alone is the start of the longer ones.
        const QByteArray base(n - 1, '7');
        for (const char last : {'a', 'b', 'a', '7'})
            values.emplace_back(base + last, QString::fromLatin1(base + last));
    }
    for (const char* raw : {"&amp;", "&#38;", "&lt;", "&#60;", "x&amp;y", "x&lt;y", "0", "0,0", "0,1"})
        values.emplace_back(raw, QString());
    // An empty second member marks the values whose reading is still to be worked out. Replacing
    // the four references gives it, so &amp; and &#38; both become & although their spelling
    // differs; values such as 0,1 pass unchanged.
    for (auto& [raw, read] : values) {
        if (read.isEmpty())
            read = QString(raw)
                       .replace(QLatin1String("&amp;"), QLatin1String("&"))
                       .replace(QLatin1String("&#38;"), QLatin1String("&"))
                       .replace(QLatin1String("&lt;"), QLatin1String("<"))
                       .replace(QLatin1String("&#60;"), QLatin1String("<"));
    }
    QByteArray text = "<r>";
    // Each value is written twice, once in each kind of quotes, so that both ways of finding its
    // end are covered.
    for (const auto& [raw, read] : values)
        text += "<i v=\"" + raw + "\" w='" + raw + "'/>";
    text += "</r>";
    XmlTree tree;
    QString error;
    ASSERT_TRUE(ReadTreeFromBuffer(tree, text, &error)) << error.toStdString();
    const XmlTree* items = tree.At(0)->SubTree();
    ASSERT_NE(items, nullptr);
    ASSERT_EQ(items->Count(), static_cast<int>(values.size()));
    for (int i = 0; i < items->Count(); ++i) {
        EXPECT_EQ(Show(items->At(i)->GetAttr(QStringLiteral("v"))), Show(values[i].second))
            << values[i].first.constData();
        EXPECT_EQ(Show(items->At(i)->GetAttr(QStringLiteral("w"))), Show(values[i].second))
            << values[i].first.constData();
    }

    // Texts that end within a few bytes of a value.
    for (const char* end : {"<r a='1234567' b='1234568'/>", "<r a='x'/>", "<r a='123456789' b='123456780'/>"}) {
        ASSERT_TRUE(ReadTreeFromBuffer(tree, QByteArray(end), &error)) << end;
        const QByteArray raw(end);
        // Cuts the expected value out of the text itself. In <r a='x'/> the name stands at index
        // 3, so the value starts at 6, the closing quote is at 7 and the length is 1.
        const auto a = raw.indexOf("a='") + 3;
        EXPECT_EQ(tree.At(0)->GetAttr(QStringLiteral("a")), QString::fromLatin1(raw.mid(a, raw.indexOf('\'', a) - a)));
        // The second text has no b; indexOf gives -1 for it and the check is left out.
        if (const auto b = raw.indexOf("b='"); b >= 0) {
            EXPECT_EQ(tree.At(0)->GetAttr(QStringLiteral("b")),
                      QString::fromLatin1(raw.mid(b + 3, raw.indexOf('\'', b + 3) - b - 3)));
        }
    }
}

// Values of every length, short ones and those longer than a block of the
// reading, read back as written, and a fault in one is the same whatever
// its length: the first of an unclosed value, a repeated name, a '<', then
// a fault of its spelling, at its own place.
TEST(XmlTree, ValuesOfEveryLengthReadAndFailAlike)
{
    // Filler of n bytes, every seventh a character beyond ASCII or the
    // other quote, and a reference in the middle.
    auto filler = [](int n, QByteArray* read) {
        QByteArray raw;
        QString text;
        while (raw.size() < n) {
            // A reference takes five bytes of the raw text but gives one character. The conditions
            // on the remaining bytes let a piece in only if it fits, so raw ends up exactly n
            // bytes long. With n = 7 neither the reference nor the two-byte character has room,
            // and the result is abc"efg.
            if (raw.size() == n / 2 && n - raw.size() >= 5) {
                raw += "&amp;";
                text += u'&';
            } else if (raw.size() % 7 == 6 && n - raw.size() >= 2) {
                raw += "\xC3\xA9";
                text += QChar(0xE9);
            } else if (raw.size() % 7 == 3) {
                raw += '"';
                text += u'"';
            } else {
                const char c = char('a' + raw.size() % 26);
                raw += c;
                text += QLatin1Char(c);
            }
        }
        if (read)
            *read = text.toUtf8();
        return raw;
    };
    // The lengths gather around 16 and 512 and also include some far from either.
    for (const int n : {1, 3, 14, 15, 16, 17, 40, 200, 510, 511, 512, 513, 514, 700}) {
        SCOPED_TRACE(n);
        QByteArray read;
        const QByteArray raw = filler(n, &read);
        // The value stands once between two other attributes of a child and once as the last thing
        // in the root element.
        for (const QByteArray& text : {"<r><i a='1' x='" + raw + "' y='2'/></r>", "<r x='" + raw + "'/>"}) {
            XmlTree tree;
            QString error;
            ASSERT_TRUE(ReadTreeFromBuffer(tree, text, &error)) << text.constData() << ": " << error.toStdString();
            // The second text has no child, so its value is on the root itself.
            const XmlTreeItem* item = tree.At(0)->SubTree() ? tree.At(0)->SubTree()->At(0) : tree.At(0);
            EXPECT_EQ(item->GetAttr(u"x"_qs).toUtf8(), read);
            if (item != tree.At(0)) {
                // Shows that the reading goes on at the right byte after the long value.
                EXPECT_EQ(item->GetAttr(u"y"_qs), u"2"_qs);
            }
        }

        const QByteArray half = filler(n / 2, nullptr);
        struct Fault {
            const char* why;
            QByteArray text;
            QByteArray at; // the fault's place is where this first stands
            const char* what;
        };
        // Three rows carry two faults and settle which one is reported. A '<' goes before the bad
        // reference even though it comes later, a repeated name before the '<' in its value, and
        // the unclosed value before the '<' within it. The third member is long enough to pass
        // over an earlier match, such as the '<' of the tag or the first x. An unclosed value is
        // placed at its opening quote.
        const Fault faults[] = {
            {"'<'", "<r x='" + half + "<" + half + "'/>", "<" + half + "'", "a '<' in an attribute value"},
            {"'<' after a bad reference", "<r x='&bad;" + half + "<'/>", "<'", "a '<' in an attribute value"},
            {"bad reference", "<r x='" + half + "&bad;" + half + "'/>", "&bad", "an unknown entity"},
            {"bad UTF-8", "<r x='" + half + "\xC3(" + half + "'/>", "\xC3(", "invalid UTF-8"},
            {"repeated name", "<r x='" + half + "' x='" + half + "<'/>", "x='" + half + "<", "appears twice"},
            {"not closed", "<r a='1' x='" + half + "<" + half, "'" + half + "<", "is not closed"},
        };
        for (const Fault& f : faults) {
            SCOPED_TRACE(f.why);
            XmlTree tree;
            QString error;
            ASSERT_FALSE(ReadTreeFromBuffer(tree, f.text, &error)) << f.text.constData();
            // The text is a single line, so the column is the byte index plus one: with n = 1 the
            // first row is <r x='<'/>, whose fault has index 6 and column 7. The filler can hold
            // two-byte characters, which means that columns count bytes and not characters.
            const auto column = f.text.indexOf(f.at) + 1;
            EXPECT_TRUE(error.startsWith(QStringLiteral("line 1, column %1: ").arg(column))) << error.toStdString();
            EXPECT_TRUE(error.contains(QLatin1String(f.what))) << error.toStdString();
        }
    }
}

TEST(XmlTree, MalformedTextFails)
{
    auto nested = [](int levels) {
        QByteArray s;
        for (int i = 0; i < levels; ++i)
            s += "<e>";
        for (int i = 0; i < levels; ++i)
            s += "</e>";
        return s;
    };
    struct Case {
        const char* why;
        QByteArray text;
    };
    // The texts with a NUL in them are given with their length, as they would end at the first NUL
    // otherwise. The number 4294967306 is 2^32 + 10, which would pass as a line feed if it were
    // cut to 32 bits. The name _x0041_ decodes to A, so the names have to be compared after
    // decoding to find the duplicate.
    const Case cases[] = {
        {"empty", QByteArray()},
        {"blanks only", QByteArray(" \n ")},
        {"declaration only", QByteArray("<?xml version=\"1.0\"?>")},
        {"garbage", QByteArray("this is not xml")},
        {"unclosed element", QByteArray("<a><b></b>")},
        {"mismatched end", QByteArray("<a></b>")},
        {"unclosed tag", QByteArray("<a x=\"1\"")},
        {"unquoted attribute", QByteArray("<a x=1/>")},
        {"duplicate attribute", QByteArray("<a x=\"1\" x=\"2\"/>")},
        {"duplicate after decoding", QByteArray("<a A=\"1\" _x0041_=\"2\"/>")},
        {"doctype", QByteArray("<!DOCTYPE a><a/>")},
        {"entity declaration", QByteArray("<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>")},
        {"unknown entity", QByteArray("<a>&e;</a>")},
        {"bare ampersand", QByteArray("<a>AT&T</a>")},
        {"reference to NUL", QByteArray("<a>&#0;</a>")},
        {"reference to control", QByteArray("<a x=\"&#x1;\"/>")},
        {"reference to surrogate", QByteArray("<a>&#xD800;</a>")},
        {"reference past Unicode", QByteArray("<a>&#x110000;</a>")},
        {"reference that wraps", QByteArray("<a>&#4294967306;</a>")},
        {"empty reference", QByteArray("<a>&#;</a>")},
        {"invalid UTF-8", QByteArray("<a>\xC3\x28</a>")},
        {"overlong UTF-8", QByteArray("<a>\xC0\xAF</a>")},
        {"encoded surrogate", QByteArray("<a>\xED\xA0\x80</a>")},
        {"truncated UTF-8", QByteArray("<a>\xE2\x82")},
        {"U+FFFF", QByteArray("<a>\xEF\xBF\xBF</a>")},
        {"NUL byte", QByteArray("<a>x\0y</a>", 10)},
        {"control byte", QByteArray("<a>\x07</a>")},
        {"text outside root", QByteArray("<a/>x")},
        {"text before root", QByteArray("x<a/>")},
        {"too deep", nested(XMLTREE_MAX_DEPTH + 1)},
        {"foreign encoding", QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>")},
        {"UTF-16 text", QByteArray("\xFF\xFE<\0a\0/\0>\0", 10)},
    };
    for (const Case& c : cases) {
        XmlTree tree;
        // Put in beforehand so that the count of 0 below proves that a failed read empties the
        // tree, and not merely that nothing was added.
        tree.AddItem(u"Stale"_qs);
        QString error;
        EXPECT_FALSE(ReadTreeFromBuffer(tree, c.text, &error)) << c.why;
        EXPECT_EQ(tree.Count(), 0) << c.why;
        EXPECT_FALSE(error.isEmpty()) << c.why;
    }

    XmlTree deepest;
    QString error;
    // The limit itself is still accepted; the table above has one level more, which is refused.
    // The root counts as a level.
    EXPECT_TRUE(ReadTreeFromBuffer(deepest, nested(XMLTREE_MAX_DEPTH), &error)) << error.toStdString();
}

// A tree that counts the items the reading asks it for.
class CountingTree final : public XmlTree {
public:
    XmlTreeItem* CreateItem(const QString& name, const QString& body) override
    {
        ++m_created;
        return XmlTree::CreateItem(name, body);
    }
    // Read directly by the tests; 0 after a refused text shows that the reader asked for no item
    // at all.
    int m_created = 0;
};

// A document over the bound of elements and attributes is refused before
// any of it is built; one full of '<' and '=' where they make no element or
// attribute (comments, CDATA, values) is counted exactly and read.
TEST(XmlTree, NodeBoundIsCheckedBeforeBuilding)
{
    // <a b=""/> makes two nodes; the root one more.
    const qint64 pairs = XMLTREE_MAX_NODES / 2 + 50'000;
    // Makes 2 * pairs + 1 nodes, which is about 100,000 over the bound.
    QByteArray over = "<r>" + QByteArray("<a b=\"\"/>").repeated(pairs) + "</r>";
    CountingTree tree;
    QString error;
    EXPECT_FALSE(ReadTreeFromBuffer(tree, over, &error));
    EXPECT_TRUE(error.contains(u"too many elements and attributes"_qs)) << error.toStdString();
    EXPECT_EQ(tree.m_created, 0);
    EXPECT_EQ(tree.Count(), 0);
    // Frees the large text before the next ones are built.
    over.clear();

    // Holds more '<' and '=' together than the bound allows nodes, so a check that only counted
    // these characters would refuse the texts below, which have two or three elements and
    // attributes in fact. A '<' is not allowed in a value, which is why the values use a run of
    // '=' instead.
    const QByteArray marks = QByteArray("<=").repeated(XMLTREE_MAX_NODES / 2 + 1);
    const QByteArray equals = QByteArray("=").repeated(XMLTREE_MAX_NODES + 1);
    const struct {
        const char* why;
        QByteArray text;
    } cases[] = {
        {"comment", "<r><!--" + marks + "--><a b=\"1\"/></r>"},
        {"CDATA", "<r><![CDATA[" + marks + "]]><a b='1'/></r>"},
        {"processing instruction", "<r><?pi " + marks + "?><a/></r>"},
        {"values", "<r x=\"" + equals + "\"><a b='" + equals + "'/></r>"},
    };
    for (const auto& c : cases) {
        CountingTree read;
        EXPECT_TRUE(ReadTreeFromBuffer(read, c.text, &error)) << c.why << ": " << error.toStdString();
        EXPECT_EQ(read.Count(), 1) << c.why;
    }
}

// A tree read from a text takes at most XMLTREE_MEMORY_PER_BYTE times the
// text's size: a text of tiny elements or of attributes each with a name of
// its own, within the bound of their number, is refused part-way, whether
// the text is handed over or not. The configuration as the program writes
// it, nested and with one-letter names, stays well within it.
TEST(XmlTree, TreeMemoryIsBoundedWhileReading)
{
    const QByteArray emptyElements = "<r>" + QByteArray("<a/>").repeated(3'000'000) + "</r>";
    QByteArray distinctNames = "<r";
    // Each attribute gets a name of its own, so no memory can be saved by sharing names.
    for (int i = 0; i < 1'500'000; ++i)
        distinctNames += " a" + QByteArray::number(i) + "=''";
    distinctNames += "/>";
    // The cast gives both pointers the same type; a braced list in a for loop cannot be deduced
    // from one const and one non-const pointer.
    for (const QByteArray* text : {&emptyElements, static_cast<const QByteArray*>(&distinctNames)}) {
        for (const bool handedOver : {false, true}) {
            CountingTree tree;
            QString error;
            // Copies the bytes instead of sharing them, so the reader gets a buffer with a single
            // holder and the text is intact for the second round.
            QByteArray copy(text->constData(), text->size());
            EXPECT_FALSE(handedOver ? ReadTreeFromBuffer(tree, std::move(copy), &error)
                                    : ReadTreeFromBuffer(tree, copy, &error));
            EXPECT_TRUE(error.contains(u"too many elements and attributes"_qs)) << error.toStdString();
            EXPECT_EQ(tree.Count(), 0);
            // Refused before half of it was read.
            const qsizetype column = error.section(u',', 1).section(u':', 0, 0).section(u' ', -1).toLongLong();
            EXPECT_GT(column, 0) << error.toStdString();
            EXPECT_LT(column, text->size() / 2) << error.toStdString();
        }
    }

    XmlTree tree;
    XmlTree& drive = tree.AddItem(u"Folders"_qs)->EnsureSubTree();
    for (int top = 0; top < 40; ++top) {
        XmlTree& parts = drive.AddItem(u"Item"_qs)->EnsureSubTree();
        for (int part = 0; part < 50; ++part) {
            XmlTreeItem* middle = parts.AddItem(u"Item"_qs);
            middle->SetAttr(u"Name"_qs, QString(QChar(u'a' + part % 26)));
            // Gives 40 * 50 * 49 = 98,000 leaves with three attributes each, which makes many
            // repeated names and values, as in a real folder tree.
            for (int leaf = 0; leaf < 49; ++leaf) {
                XmlTreeItem* item = middle->EnsureSubTree().AddItem(u"Item"_qs);
                item->SetAttr(u"Name"_qs, QString(QChar(u'a' + leaf % 26)));
                item->SetAttrUInt(u"Flags"_qs, 0);
                item->SetAttr(u"Attr"_qs, u"0,0"_qs);
            }
        }
    }
    QByteArray text = WriteTreeToBuffer(tree);
    // Above this size the text's length times XMLTREE_MEMORY_PER_BYTE is more than
    // XMLTREE_MEMORY_FLOOR. A smaller text would say nothing about the amount allowed per byte.
    ASSERT_GT(text.size(), XMLTREE_MEMORY_FLOOR / XMLTREE_MEMORY_PER_BYTE);
    XmlTree back;
    QString error;
    ASSERT_TRUE(ReadTreeFromBuffer(back, text, &error)) << error.toStdString();
    ExpectSameTree(&tree, &back);
    // Has to be the second read, because the text is given away here.
    ASSERT_TRUE(ReadTreeFromBuffer(back, std::move(text), &error)) << error.toStdString();
    ExpectSameTree(&tree, &back);
}

// A text handed over is given back to the system as it is read: it reads as
// the same tree, a fault far into it is placed as in the text itself, and a
// text shared with another holder is left whole.
TEST(XmlTree, ATextHandedOverReadsAsTheTextItself)
{
    testenv::KeptTempDir dir;
    // The folders' start tag lies past the first pages, and its end tag
    // megabytes further.
    QByteArray text = "<r>\n<!--" + QByteArray(3 * 4096, 'x') + "-->\n<Folders>\n";
    for (int i = 0; i < 100'000; ++i) {
        // Each round adds three lines, which the line number expected below depends on.
        text += "  <Item Name=\"Folder " + QByteArray::number(i) +
                "\" Flags=\"0\" Attr=\"0,0\">\n    <Item Name=\"x\"/>\n  </Item>\n";
    }
    const QByteArray good = text + "</Folders>\n</r>\n";
    const QByteArray bad = text + "  <c></d>\n</Folders>\n</r>\n";
    ASSERT_GT(bad.size(), 4 * 1024 * 1024);

    XmlTree kept;
    QString error;
    ASSERT_TRUE(ReadTreeFromBuffer(kept, good, &error)) << error.toStdString();
    XmlTree handed;
    // Builds a new array from the bytes. Passing a copy of good would share its data, since
    // QByteArray copies lazily, and would test the shared case that follows further down.
    ASSERT_TRUE(ReadTreeFromBuffer(handed, QByteArray(good.constData(), good.size()), &error)) << error.toStdString();
    ExpectSameTree(&kept, &handed);

    QString keptError;
    EXPECT_FALSE(ReadTreeFromBuffer(kept, bad, &keptError));
    // Three lines come before the items and the items take 300,000, so the faulty line is number
    // 300004. In it two blanks and <c> fill the columns 1 to 5, which puts the wrong end tag at 6.
    EXPECT_TRUE(keptError.startsWith(u"line 300004, column 6:"_qs)) << keptError.toStdString();
    EXPECT_FALSE(ReadTreeFromBuffer(handed, QByteArray(bad.constData(), bad.size()), &error));
    EXPECT_EQ(error.toStdString(), keptError.toStdString());
    QFile file(dir.file(u"bad.qv"_qs));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bad);
    file.close();
    EXPECT_FALSE(ReadTreeFromFile(handed, file.fileName(), &error));
    // Reading from a file gives the same message with the file name and a colon in front.
    EXPECT_EQ(error.toStdString(), (file.fileName() + u": "_qs + keptError).toStdString());

    const QByteArray holder(good.constData(), good.size());
    // Shares its data with holder until one of them is changed. The reader takes the moved array,
    // which is empty afterwards, but must not alter or release bytes that holder still refers to.
    QByteArray shared = holder;
    ASSERT_TRUE(ReadTreeFromBuffer(handed, std::move(shared), &error)) << error.toStdString();
    EXPECT_TRUE(shared.isEmpty());
    EXPECT_EQ(holder, good);
}

TEST(XmlTree, BodyPiecesAndDeclarations)
{
    struct Case {
        const char* text;
        bool ok;
        const char* rootBody; // when ok
    };
    const Case cases[] = {
        // Blanks are a body only when nothing else is in the element.
        {"<a> <!--c--> </a>", true, " "},
        {"<a>x<!--c--> </a>", true, "x"},
        {"<a> <b/> </a>", true, ""},
        {"<a><![CDATA[]]> </a>", true, ""},
        {"<a> x <?pi?> y</a>", true, " x  y"},
        // Each piece is decoded on its own: the escape does not span a comment.
        {"<a>&#x241B;0041</a>", true, "A"},
        {"<a>&#x241B;<!---->0041</a>", true,
         "\xE2\x90\x9B"
         "0041"},
        {"<?xml version='1.0' encoding='utf8'?><a/>", true, ""},
        {"<a><?xml version='1.0'?></a>", false, nullptr},
        {"<?xml version='1.0' > ?><a/>", false, nullptr},
        {"<?xml a='1' /> ?><a/>", false, nullptr},
        {"<?xml a=\"b?><r x=\" /><r/>", false, nullptr},
        {"<?xml a='1'b='2'?><a/>", false, nullptr},
        {"<a/><![CDATA[x]]>", false, nullptr},
        {"<a x='1'y='2'/>", false, nullptr},
        {"<a></a >", true, ""},
        {"<a></ a>", false, nullptr},
        {"<a><1/></a>", false, nullptr},
        {"<?"
         "?><a/>",
         false, nullptr},
    };
    for (const Case& c : cases) {
        XmlTree tree;
        QString error;
        // Asserted, because the body is looked up on the first item, which exists only if the
        // outcome was the expected one.
        ASSERT_EQ(ReadTreeFromBuffer(tree, QByteArray(c.text), &error), c.ok) << c.text << " " << error.toStdString();
        if (c.ok) {
            EXPECT_EQ(Show(tree.At(0)->Body()), Show(QString::fromUtf8(c.rootBody))) << c.text;
        }
    }
}

TEST(XmlTree, EveryNotWellFormedProductionIsRefused)
{
    // Documents without a DOCTYPE that XML 1.0 (fifth edition) calls not
    // well-formed, one production at a time, each beside a well-formed twin
    // so that the row shows the line between them.
    struct Row {
        const char* production;
        QByteArray bad;
        QByteArray good;
    };
    // Several good texts mark limits that are easily moved by accident: versions 1.1 and 1.10 pass
    // while 2.0 and "1." do not, the targets xm and XMLx pass while xml is reserved in upper,
    // lower and mixed case, and U+007F is allowed although it is a control character. Texts with a
    // NUL carry their length; the CDATA row, for instance, has 20 bytes.
    const Row rows[] = {
        // [15] Comment
        {"'--' inside a comment", "<a><!-- a -- b --></a>", "<a><!-- a - b --></a>"},
        {"a comment ending in '--->'", "<a><!-- a ---></a>", "<a><!-- a --></a>"},
        {"'--' in a comment outside the root", "<!-- -- --><a/>", "<!-- - --><a/>"},
        // [14] CharData
        {"']]>' in text", "<a>x]]>y</a>", "<a>x]]&gt;y</a>"},
        {"']]>' in text after a reference", "<a>&amp;]]></a>", "<a>&amp;]]</a>"},
        // [10] AttValue
        {"'<' in an attribute value", "<a x='<'/>", "<a x='&lt;'/>"},
        {"'<' in a double-quoted value", "<a x=\"a<b\"/>", "<a x=\"a&lt;b\"/>"},
        {"'&' alone in an attribute value", "<a x='a&b'/>", "<a x='a&amp;b'/>"},
        // [1] document
        {"two root elements", "<a/><b/>", "<a><b/></a>"},
        {"a second root after a comment", "<a/><!--c--><a/>", "<a/><!--c-->"},
        {"no root element", "<!--c-->", "<a/>"},
        // [22] prolog, [23] XMLDecl
        {"declaration after a blank", " <?xml version='1.0'?><a/>", "<?xml version='1.0'?> <a/>"},
        {"declaration after a comment", "<!--c--><?xml version='1.0'?><a/>", "<?xml version='1.0'?><!--c--><a/>"},
        {"declaration after the root", "<a/><?xml version='1.0'?>", "<a/><?xm version='1.0'?>"},
        {"declaration in upper case", "<?XML version='1.0'?><a/>", "<?xml version='1.0'?><a/>"},
        {"declaration in mixed case", "<?xmL version='1.0'?><a/>", "<?xml version='1.0'?><a/>"},
        {"version missing", "<?xml encoding='UTF-8'?><a/>", "<?xml version='1.0' encoding='UTF-8'?><a/>"},
        {"empty declaration", "<?xml?><a/>", "<?xml version='1.0'?><a/>"},
        {"encoding before version", "<?xml encoding='UTF-8' version='1.0'?><a/>",
         "<?xml version='1.0' encoding='UTF-8'?><a/>"},
        {"standalone before encoding", "<?xml version='1.0' standalone='yes' encoding='UTF-8'?><a/>",
         "<?xml version='1.0' encoding='UTF-8' standalone='yes'?><a/>"},
        {"version twice", "<?xml version='1.0' version='1.0'?><a/>", "<?xml version='1.0'?><a/>"},
        {"encoding twice", "<?xml version='1.0' encoding='UTF-8' encoding='UTF-8'?><a/>",
         "<?xml version='1.0' encoding='UTF-8'?><a/>"},
        {"unknown pseudo-attribute", "<?xml version='1.0' lang='en'?><a/>", "<?xml version='1.0'?><a/>"},
        {"pseudo-attribute in upper case", "<?xml VERSION='1.0'?><a/>", "<?xml version='1.0'?><a/>"},
        {"standalone='YES'", "<?xml version='1.0' standalone='YES'?><a/>", "<?xml version='1.0' standalone='no'?><a/>"},
        {"standalone='maybe'", "<?xml version='1.0' standalone='maybe'?><a/>",
         "<?xml version='1.0' standalone='yes'?><a/>"},
        {"version with a trailing blank", "<?xml version='1.0 '?><a/>", "<?xml version = '1.0' ?><a/>"},
        {"version 2.0", "<?xml version='2.0'?><a/>", "<?xml version='1.1'?><a/>"},
        {"version without digits after the point", "<?xml version='1.'?><a/>", "<?xml version='1.10'?><a/>"},
        {"empty encoding", "<?xml version='1.0' encoding=''?><a/>", "<?xml version='1.0' encoding='utf-8'?><a/>"},
        {"encoding starting with a digit", "<?xml version='1.0' encoding='8UTF'?><a/>",
         "<?xml version='1.0' encoding='UTF-8'?><a/>"},
        {"no blank before a pseudo-attribute", "<?xml version='1.0'encoding='UTF-8'?><a/>",
         "<?xml version='1.0' encoding='UTF-8'?><a/>"},
        {"mismatched quotes", "<?xml version='1.0\"?><a/>", "<?xml version=\"1.0\"?><a/>"},
        // [16] PI, [17] PITarget
        {"PI target 'XML' elsewhere", "<a><?XML x?></a>", "<a><?XMLx x?></a>"},
        {"PI target 'xml' inside an element", "<a><?xml version='1.0'?></a>", "<a><?xml-x version='1.0'?></a>"},
        {"PI target followed by no blank", "<a><?pi+x?></a>", "<a><?pi +x?></a>"},
        {"PI without a target", "<a><? x?></a>", "<a><?x ?></a>"},
        // [5] Name, [4] NameStartChar, [4a] NameChar
        {"element name starting with a digit", "<1a/>", "<a1/>"},
        {"element name starting with '-'", "<-a/>", "<a-/>"},
        {"element name starting with '.'", "<.a/>", "<a./>"},
        {"element name with U+00D7", "<a\xC3\x97/>", "<a\xC3\x98/>"},
        {"element name starting with U+0300", "<\xCC\x80/>", "<a\xCC\x80/>"},
        {"element name starting with U+00B7", "<\xC2\xB7/>", "<a\xC2\xB7/>"},
        {"element name with U+2041", "<a\xE2\x81\x81/>", "<a\xE2\x81\x80/>"},
        {"element name with U+037E", "<a\xCD\xBE/>", "<a\xCD\xBF/>"},
        {"attribute name starting with a digit", "<a 1x='1'/>", "<a x1='1'/>"},
        {"attribute name with U+00F7", "<a x\xC3\xB7='1'/>", "<a x\xC3\xB8='1'/>"},
        {"PI target with U+00D7", "<a><?p\xC3\x97?></a>", "<a><?p\xC3\x98?></a>"},
        // [66] CharRef, [68] EntityRef
        {"reference to an undeclared entity", "<a>&nbsp;</a>", "<a>&#160;</a>"},
        {"entity reference in an attribute", "<a x='&copy;'/>", "<a x='&#169;'/>"},
        {"entity name in upper case", "<a>&AMP;</a>", "<a>&amp;</a>"},
        {"reference without ';'", "<a>&amp</a>", "<a>&amp;</a>"},
        {"upper-case 'X' in a hex reference", "<a>&#X41;</a>", "<a>&#x41;</a>"},
        {"reference to U+FFFE", "<a>&#xFFFE;</a>", "<a>&#xFFFD;</a>"},
        {"reference to U+0008", "<a>&#8;</a>", "<a>&#9;</a>"},
        {"hex digits in a decimal reference", "<a>&#1A;</a>", "<a>&#x1A0;</a>"},
        // [2] Char
        {"U+FFFE in text", "<a>\xEF\xBF\xBE</a>", "<a>\xEF\xBF\xBD</a>"},
        {"U+001F in text", "<a>\x1F</a>", "<a>\x20</a>"},
        {"U+000C in an attribute", "<a x='\x0C'/>", "<a x='\x09'/>"},
        {"U+000B in a comment", "<!--\x0B--><a/>", "<!--\x09--><a/>"},
        {"U+0001 in a PI", "<a><?p \x01?></a>", "<a><?p \x7F?></a>"},
        {"U+0000 in a CDATA section", QByteArray("<a><![CDATA[\0]]></a>", 20), "<a><![CDATA[ ]]></a>"},
        // [40] STag, [42] ETag, [44] EmptyElemTag, [41] Attribute
        {"no blank between attributes", "<a x='1'y='2'/>", "<a x='1' y='2'/>"},
        {"attribute without a value", "<a x/>", "<a x=''/>"},
        {"unquoted value", "<a x=1/>", "<a x='1'/>"},
        {"blank before the name", "< a/>", "<a />"},
        {"blank in the end tag before its name", "<a></ a>", "<a></a >"},
        {"attribute in an end tag", "<a></a x='1'>", "<a></a>"},
        {"end tag of another name", "<a></b>", "<a></a>"},
        {"end tag in other case", "<a></A>", "<a></a>"},
        {"element left open", "<a><b></a>", "<a><b/></a>"},
        // [18] CDSect
        {"CDATA section outside the root", "<a/><![CDATA[x]]>", "<a><![CDATA[x]]></a>"},
        {"CDATA keyword in lower case", "<a><![cdata[x]]></a>", "<a><![CDATA[x]]></a>"},
        {"CDATA section left open", "<a><![CDATA[x]></a>", "<a><![CDATA[x]]></a>"},
        // [28] doctypedecl and other declarations (refused by design)
        {"DOCTYPE", "<!DOCTYPE a><a/>", "<a/>"},
        {"markup declaration", "<a><!ELEMENT a ANY></a>", "<a/>"},
        // [27] Misc: text outside the root
        {"text after the root", "<a/>x", "<a/>\n"},
        {"a reference outside the root", "&#32;<a/>", " <a/>"},
        // Encoding: UTF-8 only, UTF-16 refused
        {"UTF-16 with a byte-order mark", QByteArray("\xFF\xFE<\0a\0/\0>\0", 10), "\xEF\xBB\xBF<a/>"},
        {"UTF-16 big-endian without a mark", QByteArray("\0<\0a\0/\0>", 8), "<a/>"},
        {"declared UTF-16", "<?xml version='1.0' encoding='UTF-16'?><a/>",
         "<?xml version='1.0' encoding='UTF-8'?><a/>"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.production);
        XmlTree bad;
        QString error;
        EXPECT_FALSE(ReadTreeFromBuffer(bad, row.bad, &error)) << row.bad.toStdString();
        EXPECT_FALSE(error.isEmpty());
        XmlTree good;
        // The good text must be read in full, which guards against a reader that refuses a
        // construct altogether and so passes the check on the bad one.
        EXPECT_TRUE(ReadTreeFromBuffer(good, row.good, &error))
            << row.good.toStdString() << ": " << error.toStdString();
    }
}

TEST(XmlTree, Utf16IsRefusedAsSuch)
{
    // Covers both byte orders, with a byte-order mark and without. Where there is no mark, the NUL
    // next to the '<' is what sets the text apart. The message has to name UTF-16, not some
    // general fault such as a NUL byte.
    for (const QByteArray& text : {QByteArray("\xFF\xFE<\0a\0/\0>\0", 10), QByteArray("\xFE\xFF\0<\0a\0/\0>", 10),
                                   QByteArray("\0<\0a\0/\0>", 8), QByteArray("<\0a\0/\0>\0", 8)}) {
        XmlTree tree;
        QString error;
        EXPECT_FALSE(ReadTreeFromBuffer(tree, text, &error));
        EXPECT_TRUE(error.contains(u"UTF-16"_qs)) << error.toStdString();
    }
}

TEST(XmlTree, ErrorPlaceIsLineAndColumn)
{
    struct Case {
        const char* text;
        const char* place;
    };
    // Lines and columns start at 1. A tab is one column, so the control byte after a tab and two
    // letters is at 4, and \r\n is a single line end. A wrong end tag is placed at its '<', an
    // unclosed one where the '>' was expected: at 7 in a text of six bytes, one past its end, or
    // at the x in </a x>.
    const Case cases[] = {
        {"<a>\n  <b x=\"&bad;\"/>\n</a>", "line 2, column 9:"},
        {"<a>\n\txy\x01</a>", "line 2, column 4:"},
        {"<a/>\r\n  z", "line 2, column 3:"},
        {"<a>\n  <!DOCTYPE a>", "line 2, column 3:"},
        {"<a b='1' b='2'/>", "line 1, column 10:"},
        // End tags shorter, longer or cut off by the end of the text.
        {"<ab></a>", "line 1, column 5: the end tag does not match"},
        {"<a></ab>", "line 1, column 4: the end tag does not match"},
        {"<abc></ab", "line 1, column 6: the end tag does not match"},
        {"<a></a", "line 1, column 7: an end tag is not closed"},
        {"<a></a x>", "line 1, column 8: an end tag is not closed"},
    };
    for (const Case& c : cases) {
        XmlTree tree;
        QString error;
        EXPECT_FALSE(ReadTreeFromBuffer(tree, QByteArray(c.text), &error)) << c.text;
        EXPECT_TRUE(error.startsWith(QLatin1String(c.place))) << c.text << " " << error.toStdString();
    }
}

TEST(XmlTree, ErrorNamesTheLine)
{
    testenv::KeptTempDir dir;
    // The escapes before the fault are rewritten by the in-place parse; the
    // place must still be that of the file as written.
    const QByteArray text("<a>&amp;&amp;&amp;\n<b x=\"&lt;&lt;\n\"/>\n<c></d></a>");
    XmlTree tree;
    QString error;
    EXPECT_FALSE(ReadTreeFromBuffer(tree, text, &error));
    EXPECT_TRUE(error.contains(u"line 4"_qs)) << error.toStdString();

    QFile file(dir.file(u"bad.qv"_qs));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    EXPECT_FALSE(ReadTreeFromFile(tree, file.fileName(), &error));
    EXPECT_TRUE(error.contains(u"line 4"_qs)) << error.toStdString();
    EXPECT_TRUE(error.contains(file.fileName())) << error.toStdString();
}

TEST(XmlTree, FileRoundTripAndReplace)
{
    testenv::KeptTempDir dir;
    const QString path = dir.file(u"config.qv"_qs);
    XmlTree tree;
    XmlTreeItem* root = tree.AddItem(u"Quorvanta"_qs);
    for (const QString& text : AwkwardTexts())
        root->EnsureSubTree().AddItem(u"String"_qs, text)->SetAttr(u"V"_qs, text);
    ASSERT_TRUE(WriteTreeToFile(tree, path, 2));
    XmlTree back;
    QString error;
    ASSERT_TRUE(ReadTreeFromFile(back, path, &error)) << error.toStdString();
    ExpectSameTree(&tree, &back);

    XmlTree other;
    other.AddItem(u"Other"_qs);
    // The new tree is much smaller than the one in the file. If the write only covered the
    // beginning, the rest of the old text would follow the root element and the next read would
    // fail.
    ASSERT_TRUE(WriteTreeToFile(other, path));
    ASSERT_TRUE(ReadTreeFromFile(back, path));
    ExpectSameTree(&other, &back);
}

TEST(XmlTree, FailedWriteKeepsOldFile)
{
    testenv::KeptTempDir dir;
    const QString path = dir.file(u"config.qv"_qs);
    XmlTree old;
    old.AddItem(u"Quorvanta"_qs, u"old"_qs);
    ASSERT_TRUE(WriteTreeToFile(old, path));
    const qint64 oldSize = QFileInfo(path).size();

    XmlTree big;
    XmlTreeItem* root = big.AddItem(u"Quorvanta"_qs);
    // The names alone come to 2000 * 25 = 50,000 bytes, far beyond the limit of 4096 set below.
    for (int i = 0; i < 2000; ++i)
        root->EnsureSubTree().AddItem(u"Item"_qs)->SetAttr(u"Name"_qs, u"a fairly long folder name"_qs);

    // Writes past 4 KB fail (EFBIG), even for root, half way into the new file.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going past the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write call fails with an error that the writer can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Starts from the saved limits so that only the soft limit changes. The hard limit has to
    // stay, since an ordinary process could not raise it again afterwards.
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked later. An assertion between the two changes of the limit
    // could leave the function and keep the whole test process under it.
    const bool written = WriteTreeToFile(big, path);
    // The limit goes back first and the handler second, so that at no time the low limit applies
    // while the signal can end the process.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(written);
    XmlTree back;
    // The old content must still be there in full, which rules out writing straight into the
    // existing file.
    ASSERT_TRUE(ReadTreeFromFile(back, path));
    ExpectSameTree(&old, &back);
    EXPECT_EQ(QFileInfo(path).size(), oldSize);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{u"config.qv"_qs}); // no leftovers

    // A missing directory makes the write fail; it is not created.
    EXPECT_FALSE(WriteTreeToFile(old, dir.file(u"missing/config.qv"_qs)));
}

TEST(XmlTree, FileReadFailures)
{
    testenv::KeptTempDir dir;
    XmlTree tree;
    QString error;
    EXPECT_FALSE(ReadTreeFromFile(tree, dir.file(u"absent.qv"_qs), &error));
    EXPECT_FALSE(error.isEmpty());

    // A sparse file past the bound is refused before anything is read.
    QFile huge(dir.file(u"huge.qv"_qs));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    // Sets the length without writing data, one byte above the bound, which is the smallest size
    // to be refused.
    ASSERT_TRUE(huge.resize(XMLTREE_MAX_SIZE + 1));
    huge.close();
    tree.AddItem(u"Stale"_qs);
    EXPECT_FALSE(ReadTreeFromFile(tree, huge.fileName(), &error));
    // A file of zero bytes would be refused as XML as well, so the word in the message is what
    // shows that the size was the reason.
    EXPECT_TRUE(error.contains(u"larger"_qs)) << error.toStdString();
    EXPECT_EQ(tree.Count(), 0);
}

TEST(Hex, BinToHexAndBack)
{
    const uint8_t bytes[] = {0x00, 0x01, 0x7F, 0x80, 0xAB, 0xFF};
    // Two upper-case digits for a byte, in the order of the bytes; 0x01 keeps its leading zero.
    EXPECT_EQ(BinToHex(bytes, sizeof bytes), u"00017F80ABFF"_qs);
    EXPECT_EQ(BinToHex(QByteArray()), QString());
    QByteArray all;
    // Runs through the 256 byte values, among them those from 0x80 on, which are negative where
    // char is signed and could spoil an index or a shift.
    for (int i = 0; i < 256; ++i)
        all.append(static_cast<char>(i));
    QByteArray back;
    ASSERT_TRUE(HexToBin(BinToHex(all), back));
    EXPECT_EQ(back, all);

    struct Case {
        const char* hex;
        bool ok;
        QByteArray bytes;
    };
    // Both cases of the digits are accepted, and an odd number of them is refused. The text 0x00
    // has an even length, so it is the x that makes it fail; blanks and signs are not skipped
    // either.
    const Case cases[] = {
        {"", true, QByteArray()},
        {"00ff", true, QByteArray("\x00\xFF", 2)},
        {"aBcD", true, QByteArray("\xAB\xCD")},
        {"0", false, {}},
        {"abc", false, {}},
        {"0g", false, {}},
        {"0 ", false, {}},
        {" 00", false, {}},
        {"0x00", false, {}},
        {"-1", false, {}},
    };
    for (const Case& c : cases) {
        // Filled beforehand to show two things: a refused text leaves the output as it was, and
        // the empty text, which is valid, does clear it.
        QByteArray out("unchanged");
        EXPECT_EQ(HexToBin(QString::fromLatin1(c.hex), out), c.ok) << c.hex;
        EXPECT_EQ(out, c.ok ? c.bytes : QByteArray("unchanged")) << c.hex;
    }
    // Two characters make an even length, so the refusal can only come from the characters.
    // Unicode counts them as digits with the values 0 and 1, which a test by QChar's digit
    // functions would accept.
    QByteArray out;
    EXPECT_FALSE(HexToBin(QString(u"\u0660\u0661"_qs), out)); // Arabic-Indic digits are no hex digits
}
