#pragma once
// A small renderer of the list rows' markup: text, <a>...</a> (link 0),
// <A1>...</A1> up to <A9>...</A9> (links 1 to 9), <br> and the entities
// &amp; &lt; &gt; &quot;. Anything else is shown as it is written, so a
// stray tag or an unknown entity is literal text. Links are underlined in
// the link colour; link n carries the command base plus n.
//
// Laid out with QTextLayout: nothing in the markup can reach a file, a
// network or a style sheet.
#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

#include <vector>

class QPainter;

// One line's share of a link, relative to the text rectangle's top-left
// corner.
struct DrawHTMLLinkArea {
    QRect rect;
    int command = 0;
};

// The link areas of one row, recorded each time the row is drawn.
class DrawHTMLLinks {
public:
    void Clear() { m_areas.clear(); }
    bool IsEmpty() const { return m_areas.empty(); }
    const std::vector<DrawHTMLLinkArea>& Areas() const { return m_areas; }
    void Add(const DrawHTMLLinkArea& area) { m_areas.push_back(area); }

private:
    std::vector<DrawHTMLLinkArea> m_areas;
};

// Font and colours of the renderer.
class DrawHTMLTools {
public:
    enum DefaultFont { GuiFont = 0 };
    explicit DrawHTMLTools(int font = GuiFont);

    QFont m_font;
    QColor m_text;
    QColor m_link;
    QColor m_hoverLink;
};

// The markup taken apart: the plain text (a line break is U+2028) and the
// link ranges in it.
struct ParsedHTML {
    struct Link {
        int start = 0;
        int length = 0;
        int number = 0; // 0 for <a>, 1 to 9 for <A1> to <A9>
    };
    QString text;
    std::vector<Link> links;
};
ParsedHTML ParseHTML(const QString& markup);

// Outside text made safe for the markup: & < > and " become entities.
QString EscapeHTML(const QString& text);

class DrawHTML {
public:
    enum DrawMode { Measure = 0, Paint = 1 };

    explicit DrawHTML(int linkCmdId = 0) : m_linkCmdId(linkCmdId) {}

    void SetLinkCmdID(int id) { m_linkCmdId = id; }
    // The command of the link under the pointer, drawn in the hover colour;
    // 0 for none.
    void SetHoveredCommand(int command) { m_hovered = command; }

    // Measure gives the height in pixels of the markup laid out in the
    // rectangle's width; Paint also draws it into the rectangle. Both record
    // the link areas when links is given (measuring is cheaper without).
    int Draw(DrawMode mode, QPainter* painter, const QRect& rect, const QString& markup, DrawHTMLLinks* links,
             const DrawHTMLTools& tools) const;

    // The area holding the point (relative to the text rectangle's top-left
    // corner), null when none.
    static const DrawHTMLLinkArea* FindLinkArea(const DrawHTMLLinks* links, int x, int y);

private:
    int m_linkCmdId = 0;
    int m_hovered = 0;
};
