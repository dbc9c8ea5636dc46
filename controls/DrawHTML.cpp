/*
 * Turns markup into plain text with link ranges, lays that text out and paints it. ParseHTML does
 * the reading of tags, and Draw works on its result in both modes, so measured height and painted
 * lines come from the same layout steps. Draw records where the links landed, and FindLinkArea
 * looks a point up in that record. EscapeHTML goes the other way, for text that must not be read
 * as markup.
 */
#include "controls/DrawHTML.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

// Compares the markup at pos with a tag written in lower case, ignoring the
// case of its letters.
bool TagAt(QStringView s, qsizetype pos, QStringView tag)
{
    // Keeps the loop below inside the string; a tag cut off by the end of the markup doesn't
    // match.
    if (pos + tag.size() > s.size())
        return false;
    for (qsizetype i = 0; i < tag.size(); ++i) {
        if (s[pos + i].toLower() != tag[i])
            return false;
    }
    return true;
}

struct Entity {
    QStringView name;
    QChar ch;
};
constexpr Entity kEntities[] = {
    {u"&amp;", u'&'},
    {u"&lt;", u'<'},
    {u"&gt;", u'>'},
    {u"&quot;", u'"'},
};

} // namespace

DrawHTMLTools::DrawHTMLTools(int /*font*/) : m_font(QGuiApplication::font())
{
    const QPalette palette = QGuiApplication::palette();
    m_text = palette.color(QPalette::Text);
    m_link = palette.color(QPalette::Link);
    m_hoverLink = palette.color(QPalette::Highlight);
}

ParsedHTML ParseHTML(const QString& markup)
{
    ParsedHTML out;
    out.text.reserve(markup.size());
    const QStringView s(markup);
    int open = -1; // number of the open link, -1 for none
    qsizetype openStart = 0;
    const auto closeLink = [&] {
        // For the text "see here" with the link opened after four characters, openStart is 4 and
        // the length is 8 - 4 = 4. A link with no text between its tags leaves no range.
        const qsizetype length = out.text.size() - openStart;
        if (length > 0)
            out.links.push_back({static_cast<int>(openStart), static_cast<int>(length), open});
        open = -1;
    };
    qsizetype i = 0;
    while (i < s.size()) {
        const QChar c = s[i];
        if (c == u'<') {
            if (TagAt(s, i, u"<br>")) {
                out.text += QChar::LineSeparator;
                i += 4;
                continue;
            }
            // <a>, </a>, <a1> ... <a9>, </a1> ... </a9>
            const bool closing = i + 1 < s.size() && s[i + 1] == u'/';
            const qsizetype p = i + (closing ? 2 : 1);
            if (p < s.size() && s[p].toLower() == u'a') {
                int number = -1;
                qsizetype end = p + 1;
                if (end < s.size() && s[end] == u'>') {
                    number = 0;
                } else if (end + 1 < s.size() && s[end] >= u'1' && s[end] <= u'9' && s[end + 1] == u'>') {
                    // For the digit 3 this gives the number 3; end then moves from the digit to
                    // the closing bracket, so that end + 1 is where the text goes on.
                    number = s[end].unicode() - u'0';
                    ++end;
                }
                if (number >= 0) {
                    // One link at a time: a second opening tag or a closing
                    // tag of another link stays literal text.
                    if (!closing && open < 0) {
                        open = number;
                        openStart = out.text.size();
                        i = end + 1;
                        continue;
                    }
                    if (closing && open == number) {
                        closeLink();
                        i = end + 1;
                        continue;
                    }
                }
            }
        } else if (c == u'&') {
            bool matched = false;
            for (const Entity& e : kEntities) {
                // Unlike tags, entities match in lower case only. The decoded character goes
                // straight to the output and isn't scanned again, so an escaped ampersand can't
                // start another entity.
                if (s.mid(i, e.name.size()) == e.name) {
                    out.text += e.ch;
                    i += e.name.size();
                    matched = true;
                    break;
                }
            }
            if (matched)
                continue;
        }
        // Also reached by a bracket or ampersand that matched nothing. Just that one character is
        // taken, and what follows it is scanned in turn.
        out.text += c;
        ++i;
    }
    // A link that is never closed runs to the end of the text.
    if (open >= 0)
        closeLink();
    return out;
}

QString EscapeHTML(const QString& text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    // One pass over the input, so the ampersands written here are not escaped again.
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            out += u"&amp;";
            break;
        case u'<':
            out += u"&lt;";
            break;
        case u'>':
            out += u"&gt;";
            break;
        case u'"':
            out += u"&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

int DrawHTML::Draw(DrawMode mode, QPainter* painter, const QRect& rect, const QString& markup, DrawHTMLLinks* links,
                   const DrawHTMLTools& tools) const
{
    const ParsedHTML parsed = ParseHTML(markup);
    QTextLayout layout(parsed.text, tools.m_font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    // Underline and colour change no advance: measuring goes without them.
    if (mode == Paint && !parsed.links.empty()) {
        QList<QTextLayout::FormatRange> formats;
        formats.reserve(static_cast<qsizetype>(parsed.links.size()));
        for (const ParsedHTML::Link& link : parsed.links) {
            QTextLayout::FormatRange range;
            range.start = link.start;
            range.length = link.length;
            range.format.setFontUnderline(true);
            // Zero is tested first because with a command base of 0 the unnumbered link has
            // command 0 too, and would look hovered when nothing is.
            const bool hovered = m_hovered != 0 && m_hovered == m_linkCmdId + link.number;
            range.format.setForeground(hovered ? tools.m_hoverLink : tools.m_link);
            formats.append(range);
        }
        layout.setFormats(formats);
    }
    // An empty rectangle is laid out one pixel wide, so the lines still have a positive width to
    // break at.
    const qreal width = std::max(1, rect.width());
    qreal y = 0;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        // Stacks the lines by their heights: three lines of 15.5 end at 46.5, and the height
        // returned is rounded up to 47.
        y += line.height();
    }
    layout.endLayout();
    const int height = static_cast<int>(std::ceil(y));
    // The areas are relative to the rectangle, so measuring records them as
    // well: a row can be hit before it was first painted.
    if (links) {
        links->Clear();
        for (const ParsedHTML::Link& link : parsed.links) {
            const int command = m_linkCmdId + link.number;
            const int end = link.start + link.length;
            for (int n = 0; n < layout.lineCount(); ++n) {
                const QTextLine line = layout.lineAt(n);
                // Cuts the link to its share of this line. A link over 8 to 20 gives 8 to 12 on a
                // line holding 0 to 12, and 12 to 20 on the next, so a wrapped link gets one area
                // for each line it touches.
                const int a = std::max(link.start, line.textStart());
                const int b = std::min(end, line.textStart() + line.textLength());
                if (a >= b)
                    continue;
                const qreal x1 = line.cursorToX(a);
                const qreal x2 = line.cursorToX(b);
                // In right-to-left text the end of the link can lie left of its start, so the
                // smaller x is the edge and the distance is the width.
                const QRectF area(std::min(x1, x2), line.y(), std::abs(x2 - x1), line.height());
                links->Add({area.toAlignedRect(), command});
            }
        }
    }
    if (mode == Paint && painter) {
        painter->save();
        painter->setPen(tools.m_text);
        layout.draw(painter, rect.topLeft());
        painter->restore();
    }
    return height;
}

// The result points into links, so it holds only until the next Draw or Clear on that object.
// Areas are rounded outwards to whole pixels and may overlap at an edge; the first one recorded
// wins.
const DrawHTMLLinkArea* DrawHTML::FindLinkArea(const DrawHTMLLinks* links, int x, int y)
{
    if (!links)
        return nullptr;
    for (const DrawHTMLLinkArea& area : links->Areas()) {
        if (area.rect.contains(x, y))
            return &area;
    }
    return nullptr;
}
