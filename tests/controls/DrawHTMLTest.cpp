/*
 * Checks link markup from parsing to painted pixels. Table cases compare the plain text and link
 * ranges that ParseHTML returns, and a round trip shows that EscapeHTML output parses back to the
 * original text with no links. The drawing tests run one renderer call in two modes: Measure
 * returns a height without a painter, and Paint draws into an image whose pixels are then counted.
 * A link's number in the markup is added to the renderer's base command, and the resulting command
 * identifies the link in recorded areas and for hovering.
 */
#include "controls/DrawHTML.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace {

// One markup string with its expected result. Each link is start, length and number, with
// positions counted in the resulting text and not in the markup.
struct ParseCase {
    const char* markup;
    const char16_t* text;
    std::vector<ParsedHTML::Link> links;
};

class ParseHTMLTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseHTMLTest, TextAndLinks)
{
    const ParseCase& c = GetParam();
    const ParsedHTML parsed = ParseHTML(QString::fromUtf8(c.markup));
    EXPECT_EQ(parsed.text, QString::fromUtf16(c.text)) << c.markup;
    // Must stop the test on a mismatch, because the loop indexes both lists by the expected size.
    ASSERT_EQ(parsed.links.size(), c.links.size()) << c.markup;
    for (size_t i = 0; i < c.links.size(); ++i) {
        EXPECT_EQ(parsed.links[i].start, c.links[i].start) << c.markup;
        EXPECT_EQ(parsed.links[i].length, c.links[i].length) << c.markup;
        EXPECT_EQ(parsed.links[i].number, c.links[i].number) << c.markup;
    }
}

// In the third case the tags vanish and leave "1. local, Add...": "1." is {0, 2, 1}, "local"
// starts at 3 after the space, and "Add..." starts at 10 with length 6. A plain <a> gets number 0,
// and a line break becomes the single character U+2028.
INSTANTIATE_TEST_SUITE_P(
    Markup, ParseHTMLTest,
    ::testing::Values(ParseCase{"plain text", u"plain text", {}},
                      ParseCase{"<a>C:\\Data</a><br>Passwords: ", u"C:\\Data\u2028Passwords: ", {{0, 7, 0}}},
                      ParseCase{"<A1>1.</A1> <A2>local</A2>, <A9>Add...</A9>",
                                u"1. local, Add...",
                                {{0, 2, 1}, {3, 5, 2}, {10, 6, 9}}},
                      ParseCase{"&amp;&lt;&gt;&quot;", u"&<>\"", {}},
                      // Anything the renderer does not know is shown as written.
                      ParseCase{"&nbsp;&AMP;&#60;&amp", u"&nbsp;&AMP;&#60;&amp", {}},
                      ParseCase{"<b>x</b><img src=\"/etc/hosts\">", u"<b>x</b><img src=\"/etc/hosts\">", {}},
                      ParseCase{"<A0>x</A0><A10>y", u"<A0>x</A0><A10>y", {}},
                      ParseCase{"x</a></A3>", u"x</a></A3>", {}}, ParseCase{"<BR>", u"\u2028", {}},
                      // One link at a time: tags of another link inside it are text.
                      ParseCase{"<a>x<A1>y</A1></a>", u"x<A1>y</A1>", {{0, 11, 0}}},
                      // An unclosed link runs to the end; an empty one is no link.
                      ParseCase{"<A9>add", u"add", {{0, 3, 9}}}, ParseCase{"<a></a>z", u"z", {}}));

TEST(EscapeHTMLTest, OutsideTextStaysText)
{
    // Holds an entity that is already escaped. Its ampersand must be escaped again, giving
    // &amp;amp;, or parsing would turn "A&amp;B" into "A&B".
    const QString nasty = QStringLiteral("R&D <1> \"A&amp;B\" <A9>x</A9> <br> &lt;");
    const QString escaped = EscapeHTML(nasty);
    EXPECT_EQ(escaped,
              QStringLiteral("R&amp;D &lt;1&gt; &quot;A&amp;amp;B&quot; &lt;A9&gt;x&lt;/A9&gt; &lt;br&gt; &amp;lt;"));
    const ParsedHTML parsed = ParseHTML(escaped);
    // Holds only if entities are decoded once: &amp;lt; must come back as &lt; and not go on to
    // become <.
    EXPECT_EQ(parsed.text, nasty);
    EXPECT_TRUE(parsed.links.empty());
}

TEST(DrawHTMLTest, MeasuresLinesAndWraps)
{
    const DrawHTMLTools tools;
    const DrawHTML renderer;
    // Measuring needs no painter and no link list. The rectangle gives the width to wrap at, and
    // its height of 0 does not limit the result.
    const int one =
        renderer.Draw(DrawHTML::Measure, nullptr, QRect(0, 0, 400, 0), QStringLiteral("one"), nullptr, tools);
    const int two =
        renderer.Draw(DrawHTML::Measure, nullptr, QRect(0, 0, 400, 0), QStringLiteral("one<br>two"), nullptr, tools);
    EXPECT_GT(one, 0);
    EXPECT_EQ(two, 2 * one);
    const QString words = QStringLiteral("several words that need more than one line at this width");
    EXPECT_GT(renderer.Draw(DrawHTML::Measure, nullptr, QRect(0, 0, 60, 0), words, nullptr, tools), 2 * one);
    // A word wider than the rectangle still wraps.
    EXPECT_GT(renderer.Draw(DrawHTML::Measure, nullptr, QRect(0, 0, 30, 0), QString(40, u'x'), nullptr, tools), one);
}

TEST(DrawHTMLTest, PaintsLinksUnderlinedInTheLinkColourAndRecordsTheirAreas)
{
    DrawHTMLTools tools;
    tools.m_link = QColor(0, 0, 255);
    DrawHTML renderer;
    // Base for the commands below: <a> has number 0 and gives 155, <A9> gives 155 + 9 = 164.
    renderer.SetLinkCmdID(155);
    QImage image(400, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    DrawHTMLLinks links;
    {
        // The inner block ends the painter before the image's pixels are read.
        QPainter painter(&image);
        renderer.Draw(DrawHTML::Paint, &painter, QRect(10, 5, 390, 55),
                      QStringLiteral("<a>WWWW</a><br>x <A9>MMMM</A9>"), &links, tools);
    }
    ASSERT_EQ(links.Areas().size(), 2u);
    const DrawHTMLLinkArea first = links.Areas()[0];
    const DrawHTMLLinkArea second = links.Areas()[1];
    EXPECT_EQ(first.command, 155);
    EXPECT_EQ(second.command, 164);
    EXPECT_EQ(first.rect.left(), 0); // relative to the rectangle
    EXPECT_GE(second.rect.top(), first.rect.bottom());
    const QPoint inSecond = second.rect.center();
    const DrawHTMLLinkArea* found = DrawHTML::FindLinkArea(&links, inSecond.x(), inSecond.y());
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->command, 164);
    // Same height as the second link but at the left edge, so a hit here would mean the area
    // covers the whole line.
    EXPECT_EQ(DrawHTML::FindLinkArea(&links, 1, second.rect.center().y()), nullptr); // the "x"
    EXPECT_EQ(DrawHTML::FindLinkArea(&links, 399, 1), nullptr);

    // The link's pixels are blue, and its underline runs under the text.
    int blue = 0;
    int underlineRow = -1;
    // Areas are relative to the drawing rectangle, so its origin (10, 5) is added back to reach
    // image pixels.
    const QRect onImage = first.rect.translated(10, 5);
    for (int y = onImage.top(); y <= onImage.bottom(); ++y) {
        int rowBlue = 0;
        for (int x = onImage.left(); x <= onImage.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Counts only strongly blue pixels; white also has full blue, so red and green must be
            // low.
            if (c.blue() > 200 && c.red() < 80 && c.green() < 80)
                ++rowBlue;
        }
        blue += rowBlue;
        // Only an almost unbroken row counts as the underline, with two pixels of slack. The last
        // such row wins, and -1 remains if there is none, which fails the check below.
        if (rowBlue >= onImage.width() - 2)
            underlineRow = y;
    }
    EXPECT_GT(blue, 20);
    EXPECT_GT(underlineRow, onImage.center().y());
}

TEST(DrawHTMLTest, HoveredLinkTakesTheHoverColour)
{
    DrawHTMLTools tools;
    tools.m_link = QColor(0, 0, 255);
    tools.m_hoverLink = QColor(255, 0, 0);
    DrawHTML renderer(155);
    // Paints the same link afresh with the given command hovered and returns the number of red
    // pixels. The link's command is 155 + 2 = 157, so 0 and the neighbouring 156 must leave it in
    // the normal colour.
    const auto reds = [&](int hovered) {
        renderer.SetHoveredCommand(hovered);
        QImage image(200, 30, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        renderer.Draw(DrawHTML::Paint, &painter, image.rect(), QStringLiteral("<A2>MMMM</A2>"), nullptr, tools);
        // Ends painting before the pixels are read, since the painter is still in scope here.
        painter.end();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixelColor(x, y).red() > 200 && image.pixelColor(x, y).green() < 80 ? 1 : 0;
        return n;
    };
    EXPECT_EQ(reds(0), 0);
    EXPECT_EQ(reds(156), 0);
    EXPECT_GT(reds(157), 20);
}

} // namespace
