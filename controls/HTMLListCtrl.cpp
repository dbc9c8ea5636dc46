/*
 * Keeps a list of markup rows and turns their texts into pixel heights, a scroll range and
 * clickable areas. Measuring gives each row a height, the visible heights add up to the total, the
 * total and page height set the scroll range, and the scroll position then fixes every visible
 * row's rectangle in viewport coordinates. Painting, hit tests and link lookups all work from that
 * geometry, so a change of width, style or text has to go through Relayout, in that order. Mouse
 * and key input changes the selection, checks or hover state and is reported to the parent by
 * direct calls, during which the parent may change the list.
 */
#include "controls/HTMLListCtrl.h"

#include "platform/CmdTarget.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QWheelEvent>

#include <algorithm>

namespace {
constexpr int kCheckSize = 16;
constexpr int kCheckHit = 15;

// Vertical overlap of two half-open ranges; touching edges count when
// inclusive is set.
bool Overlaps(const QRect& a, int top, int bottom, bool inclusive = false)
{
    // QRect::bottom() is top + height - 1, so the exclusive end is worked out here. A row from 0
    // to 20 against a range starting at 20 gives false, but true with inclusive set.
    const int aTop = a.top();
    const int aBottom = a.top() + a.height();
    return inclusive ? (aTop <= bottom && aBottom >= top) : (aTop < bottom && aBottom > top);
}
} // namespace

CHTMLListCtrl::CHTMLListCtrl(int checkBitmapId, int font) : m_tools(font)
{
    Init(checkBitmapId ? LoadBitmapResource(checkBitmapId) : QPixmap(), font);
}

CHTMLListCtrl::CHTMLListCtrl(const QPixmap& checkBitmap, int font) : m_tools(font)
{
    Init(checkBitmap, font);
}

void CHTMLListCtrl::Init(const QPixmap& checkBitmap, int /*font*/)
{
    setObjectName(QStringLiteral("HTMLListCtrl"));
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A right click belongs to the parent's notification, never to a
    // context menu of a window further up.
    setContextMenuPolicy(Qt::PreventContextMenu);
    // The policy is set on the viewport as well, since mouse and context events arrive there first
    // and not at the scroll area itself.
    viewport()->setContextMenuPolicy(Qt::PreventContextMenu);
    // Without tracking, moves arrive only while a button is held, and links would not light up
    // under a resting pointer.
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    // Qt no longer erases the viewport before a paint, so paintEvent has to fill its whole clip
    // itself, including the space below the last row.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    verticalScrollBar()->setSingleStep(kLineStep);
    // Scroll bar clicks and keys pass through OnScrollAction, which replaces the step Qt has
    // chosen before it becomes the bar's value.
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, &CHTMLListCtrl::OnScrollAction);
    if (!checkBitmap.isNull())
        LoadBitmapImageList(&m_checkImages, checkBitmap, QColor(255, 0, 255), kCheckSize, kCheckSize);
}

CHTMLListCtrl::~CHTMLListCtrl()
{
    // Rows still in the list are announced one by one before they are freed, because their data
    // pointers belong to the caller.
    DeleteAllItems();
}

bool CHTMLListCtrl::Create(QWidget* parent, const QRect& rect, int id)
{
    setParent(parent);
    setGeometry(rect);
    m_controlId = id;
    m_renderer.SetLinkCmdID(id);
    // Taken from the rectangle at once, so that rows added before the first resize event are
    // measured against the intended width.
    m_layoutWidth = rect.width();
    m_pageHeight = rect.height();
    m_totalHeight = 0;
    UpdateScrollRange();
    // setParent hides a widget even if it was visible before, so it has to be shown again.
    show();
    return true;
}

void CHTMLListCtrl::SetListStyle(int bits)
{
    m_style = bits;
    // The style decides where the text starts, and with it the wrapping width, so all heights have
    // to be measured again.
    Relayout();
}

void CHTMLListCtrl::SetMargins(int top, int bottom, int left, int checkOffset)
{
    // Only stores the values. Rows already measured keep their heights until the next Relayout, so
    // set the margins before adding rows or call Relayout afterwards.
    m_marginTop = top;
    m_marginBottom = bottom;
    m_marginLeft = left;
    m_checkOffset = checkOffset;
}

void CHTMLListCtrl::SetSpacing(int before, int after)
{
    m_spacingBefore = before;
    m_spacingAfter = after;
}

void CHTMLListCtrl::Relayout()
{
    // The order matters: the range needs the new total height, and setting the range may pull the
    // scroll position back, which the row rectangles depend on.
    Remeasure();
    UpdateScrollRange();
    PositionRows();
    viewport()->update();
}

int CHTMLListCtrl::ScrollPos() const
{
    return verticalScrollBar()->value();
}

void CHTMLListCtrl::SetScrollPos(int pos)
{
    verticalScrollBar()->setValue(pos);
}

void CHTMLListCtrl::UpdateScrollRange()
{
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(std::max(1, m_pageHeight));
    // The largest scroll position puts the last row's bottom at the page's bottom: a total of 1000
    // with a page of 300 gives 700. Content shorter than the page gives 0, which hides the bar.
    bar->setRange(0, std::max(0, m_totalHeight - m_pageHeight));
}

void CHTMLListCtrl::Remeasure()
{
    // Until the window was first laid out its viewport has no true size
    // yet; the window's own size stands in.
    const bool pending =
        testAttribute(Qt::WA_PendingResizeEvent) || viewport()->testAttribute(Qt::WA_PendingResizeEvent);
    const QSize client = pending ? size() : viewport()->size();
    m_pageHeight = client.height();
    m_layoutWidth = client.width();
    m_totalHeight = 0;
    for (size_t i = 0; i < m_items.size(); ++i) {
        HTMLLIST_ITEM* item = m_items[i].get();
        item->id = static_cast<int>(i);
        // A fixed-height row keeps the height its caller gave; all others are measured for the
        // present width, hidden ones too, so that their height is ready when they are shown.
        if (!item->fixedHeight)
            item->height = MeasureItem(item, m_layoutWidth);
        if (item->visible)
            m_totalHeight += item->height;
    }
    // The next added row goes right below the last visible one.
    m_layoutCursor = m_totalHeight;
}

void CHTMLListCtrl::PositionRows()
{
    // Content starts above the viewport's top by the scroll position. Hidden rows are skipped and
    // keep an old rectangle, which is why users of the rectangle test the visible flag first.
    int y = -ScrollPos();
    const int width = m_layoutWidth;
    for (const auto& item : m_items) {
        if (!item->visible)
            continue;
        item->rect = QRect(0, y, width, item->height);
        y += item->height;
    }
}

QRect CHTMLListCtrl::TextRect(const HTMLLIST_ITEM* item, const QRect& rect) const
{
    QRect r = rect;
    int left = r.left();
    // Adds up the columns left of the text. With an image 32 wide, spacings of 5 and 5, a left
    // margin of 5 and check boxes, the text of a row at 0 starts at 32 + 10 + 5 + 16 = 63.
    // DrawItem puts the check box and image into the same columns, so both must change together.
    if ((m_style & Images) && item->imageWidth > 0)
        left += item->imageWidth + m_spacingBefore + m_spacingAfter;
    left += m_marginLeft;
    if (m_style & Checkboxes)
        left += kCheckSize;
    r.setLeft(left);
    if (!item->fixedHeight)
        r.setTop(r.top() + m_marginTop);
    return r;
}

int CHTMLListCtrl::MeasureItem(HTMLLIST_ITEM* item, int width)
{
    // The image size has to be set before TextRect is called, which reads it to find the text's
    // left edge. It stays 0 when images are off, no list is loaded or the index is out of range,
    // and then no column is reserved.
    item->imageWidth = 0;
    item->imageHeight = 0;
    if ((m_style & Images) && m_images && m_images->HasHandle() && item->image >= 0 &&
        item->image < m_images->GetImageCount()) {
        item->imageWidth = m_images->ImageSize().width();
        item->imageHeight = m_images->ImageSize().height();
    }
    const QRect text = TextRect(item, QRect(0, 0, width, 0));
    // The link areas are left to the first paint or hit test.
    item->links.Clear();
    // Old areas belong to the previous text position and width. EnsureLinks or DrawItem records
    // them again on demand, which keeps measuring a long list cheaper.
    item->linksKnown = false;
    return m_renderer.Draw(DrawHTML::Measure, nullptr, text, item->text, nullptr, m_tools) + m_marginTop +
           m_marginBottom;
}

int CHTMLListCtrl::AddItem(const QString& html, int image, int fixedHeight, bool checked, bool visible)
{
    auto owned = std::make_unique<HTMLLIST_ITEM>();
    HTMLLIST_ITEM* item = owned.get();
    item->text = html;
    item->image = image;
    item->checked = checked;
    item->visible = visible;
    item->id = GetItemCount();
    m_items.push_back(std::move(owned));

    // The cursor flag, not the row count, marks the first row since construction or
    // DeleteAllItems; that row starts at content position 0 and forces a repaint.
    const bool wasEmpty = !m_layoutCursorSet;
    if (wasEmpty) {
        m_layoutCursor = 0;
        m_layoutCursorSet = true;
    }
    if (fixedHeight > 0) {
        item->height = fixedHeight;
        item->fixedHeight = true;
    } else {
        item->height = MeasureItem(item, m_layoutWidth);
    }
    // The cursor is in content coordinates and the rectangle in viewport coordinates. After rows
    // of 30 and 45 with a scroll position of 20, the next row's top is 75 - 20 = 55.
    item->rect = QRect(0, m_layoutCursor - ScrollPos(), m_layoutWidth, item->height);
    // A hidden row takes no space: neither the cursor nor the total height moves. A visible one
    // repaints only if it touches the page, so filling a long list does not repaint for rows below
    // the view.
    if (visible) {
        m_layoutCursor += item->height;
        m_totalHeight += item->height;
        UpdateScrollRange();
        if (wasEmpty || Overlaps(item->rect, 0, m_pageHeight, true))
            viewport()->update();
    }
    return item->id;
}

bool CHTMLListCtrl::DeleteItem(int id)
{
    if (id < 0 || id >= GetItemCount())
        return false;
    // The row leaves the list but stays alive until the parent was told. During that call its id
    // is still the old one, which by then names the following row, so the parent should use the
    // item pointer and not look the id up.
    std::unique_ptr<HTMLLIST_ITEM> item = std::move(m_items[id]);
    m_items.erase(m_items.begin() + id);
    // The selection stays on its row: a row removed before it moves it up.
    if (id == m_selection)
        m_selection = -1;
    else if (id < m_selection)
        --m_selection;
    if (item->visible) {
        m_totalHeight -= item->height;
        m_layoutCursor -= item->height;
    }
    for (size_t i = 0; i < m_items.size(); ++i)
        m_items[i]->id = static_cast<int>(i);
    UpdateScrollRange();
    Notify(HTMLLIST_ITEMDELETING, item.get());
    item.reset();
    // The rows below move up, and hit tests before the next paint need their new rectangles.
    PositionRows();
    viewport()->update();
    return true;
}

void CHTMLListCtrl::DeleteAllItems()
{
    m_totalHeight = 0;
    // Taken out first, so that a parent asking the list while it frees its
    // data sees it empty.
    std::vector<std::unique_ptr<HTMLLIST_ITEM>> items = std::move(m_items);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly.
    m_items.clear();
    for (auto& item : items) {
        Notify(HTMLLIST_ITEMDELETING, item.get());
        item.reset();
    }
    m_layoutCursor = 0;
    m_layoutCursorSet = false;
    m_selection = -1;
    m_hoveredCommand = 0;
    m_hoveredRow = -1;
    UpdateScrollRange();
    viewport()->update();
}

HTMLLIST_ITEM* CHTMLListCtrl::FindItem(int id) const
{
    return id >= 0 && id < GetItemCount() ? m_items[id].get() : nullptr;
}

void* CHTMLListCtrl::GetItemData(int id) const
{
    const HTMLLIST_ITEM* item = FindItem(id);
    return item ? item->data : nullptr;
}

void CHTMLListCtrl::SetItemData(int id, void* data)
{
    if (HTMLLIST_ITEM* item = FindItem(id))
        item->data = data;
}

QString CHTMLListCtrl::GetItemText(int id) const
{
    const HTMLLIST_ITEM* item = FindItem(id);
    return item ? item->text : QString();
}

void CHTMLListCtrl::SetItemText(int id, const QString& html, bool remeasure)
{
    HTMLLIST_ITEM* item = FindItem(id);
    if (!item)
        return;
    item->text = html;
    // Link areas of the old text must not be hit any more; the next paint or lookup records those
    // of the new one.
    item->linksKnown = false;
    if (remeasure) {
        // Remeasure skips rows of fixed height, so the flag is dropped here and the row is sized
        // by its text from now on. Without remeasure the height stays and only the row is
        // repainted.
        item->fixedHeight = false;
        Relayout();
    } else {
        RepaintItem(id);
    }
}

int CHTMLListCtrl::GetItemImage(int id) const
{
    const HTMLLIST_ITEM* item = FindItem(id);
    return item ? item->image : 0;
}

void CHTMLListCtrl::SetItemImage(int id, int image)
{
    if (HTMLLIST_ITEM* item = FindItem(id)) {
        item->image = image;
        RepaintItem(id);
    }
}

void CHTMLListCtrl::SetItemOverlays(int id, int overlay1, int overlay2)
{
    if (HTMLLIST_ITEM* item = FindItem(id)) {
        item->overlay1 = overlay1;
        item->overlay2 = overlay2;
        RepaintItem(id);
    }
}

bool CHTMLListCtrl::GetItemCheck(int id) const
{
    const HTMLLIST_ITEM* item = FindItem(id);
    return item && item->checked;
}

void CHTMLListCtrl::SetItemCheck(int id, bool checked)
{
    if (HTMLLIST_ITEM* item = FindItem(id)) {
        item->checked = checked;
        RepaintItem(id);
    }
}

void CHTMLListCtrl::SetAllChecks(bool checked)
{
    for (auto& item : m_items)
        item->checked = checked;
    viewport()->update();
}

void CHTMLListCtrl::SetItemVisible(int id, bool visible)
{
    if (HTMLLIST_ITEM* item = FindItem(id))
        item->visible = visible;
}

const QRect* CHTMLListCtrl::GetItemRect(int id) const
{
    const HTMLLIST_ITEM* item = FindItem(id);
    return item ? &item->rect : nullptr;
}

HTMLLIST_ITEM* CHTMLListCtrl::HitTest(const QPoint& point, int* index) const
{
    for (size_t i = 0; i < m_items.size(); ++i) {
        HTMLLIST_ITEM* item = m_items[i].get();
        // The rectangles tile the full content and not just the page, so a point above or below
        // the viewport finds its row too; the page keys rely on this.
        if (item->visible && item->rect.contains(point)) {
            if (index)
                *index = static_cast<int>(i);
            return item;
        }
    }
    if (index)
        *index = -1;
    return nullptr;
}

bool CHTMLListCtrl::SetCurSel(int index)
{
    HTMLLIST_ITEM* item = FindItem(index);
    if (!item)
        return false;
    // An index outside the list has returned false by now with the selection untouched. Selecting
    // the row that is already selected still notifies the parent.
    m_selection = index;
    // Scrolling comes before the notification, so the parent sees the row's rectangle at its final
    // place.
    EnsureVisible(index);
    viewport()->update();
    Notify(HTMLLIST_SELCHANGED, item);
    return true;
}

void CHTMLListCtrl::EnsureVisible(int id)
{
    const HTMLLIST_ITEM* item = FindItem(id);
    if (!item)
        return;
    // The row's top is summed from the heights in content coordinates, which does not depend on
    // the scroll position.
    int y = 0;
    for (int i = 0; i < id; ++i) {
        if (m_items[i]->visible)
            y += m_items[i]->height;
    }
    const int pos = ScrollPos();
    int target = pos;
    // Scrolls by the least needed. With a page of 300 at position 0, a row at 280 that is 40 high
    // needs 280 + 40 - 300 = 20, which brings its bottom to the page's bottom; a row above the
    // view is aligned to the top.
    if (y < pos)
        target = y;
    else if (y + item->height > pos + m_pageHeight)
        target = y + item->height - m_pageHeight;
    if (target != pos) {
        SetScrollPos(target);
        viewport()->update();
    }
}

void CHTMLListCtrl::RepaintItem(int id)
{
    const HTMLLIST_ITEM* item = FindItem(id);
    if (item && item->visible)
        viewport()->update(item->rect);
}

void CHTMLListCtrl::Notify(int code, HTMLLIST_ITEM* item)
{
    // The owner interface is separate from QWidget, hence the dynamic cast. A missing parent, or
    // one without the interface, simply gets no notification.
    if (auto* owner = dynamic_cast<CHTMLListOwner*>(parentWidget()))
        owner->OnHTMLListNotify(HTMLLIST_NOTIFY{this, m_controlId, code, item});
}

void CHTMLListCtrl::paintEvent(QPaintEvent* e)
{
    QPainter painter(viewport());
    const QRect clip = e->rect();
    painter.fillRect(clip, Qt::white);
    int y = -ScrollPos();
    const int width = m_layoutWidth;
    for (size_t i = 0; i < m_items.size(); ++i) {
        HTMLLIST_ITEM* item = m_items[i].get();
        if (!item->visible)
            continue;
        const QRect rect(0, y, width, item->height);
        // Rows outside the clip are not drawn, yet their rectangles are still refreshed below, so
        // hit tests follow a changed visible flag after the next paint.
        if (Overlaps(rect, clip.top(), clip.top() + clip.height()))
            DrawItem(&painter, rect, item, static_cast<int>(i) == m_selection);
        item->rect = rect;
        y += item->height;
    }
}

void CHTMLListCtrl::DrawItem(QPainter* painter, const QRect& rect, HTMLLIST_ITEM* item, bool selected)
{
    // The selection in a list that has the focus looks as the platform's
    // lists show theirs; without the focus it keeps its light grey.
    const bool highlighted = selected && m_hasFocus;
    const QColor background = highlighted ? palette().color(QPalette::Active, QPalette::Highlight)
                              : selected  ? QColor::fromRgb(kSelectionColour)
                                          : QColor(Qt::white);
    painter->fillRect(rect, background);
    if (m_style & Edges) {
        painter->save();
        painter->setPen(palette().color(QPalette::Mid));
        const int right = rect.left() + rect.width() - 1;
        const int bottom = rect.top() + rect.height() - 1;
        painter->drawLine(rect.left(), rect.top(), rect.left(), bottom);
        painter->drawLine(rect.left(), bottom, right, bottom);
        painter->restore();
    }
    int x = rect.left();
    if (m_style & Checkboxes) {
        // Image 0 is the empty box and 1 the checked one. Without a check bitmap nothing is drawn,
        // but the column stays reserved, as in TextRect.
        const int image = item->checked ? 1 : 0;
        if (image < m_checkImages.GetImageCount())
            painter->drawPixmap(rect.left() + m_checkOffset, rect.top() + rect.height() / 2 - 8,
                                m_checkImages.Image(image));
        x += kCheckSize;
    }
    if ((m_style & Images) && m_images && item->image >= 0) {
        const QSize size = m_images->ImageSize();
        // Centred on the row's height: an image 32 high in a row 40 high starts 20 - 16 = 4 below
        // the row's top.
        const QPoint at(x + m_spacingBefore, rect.top() + rect.height() / 2 - size.height() / 2);
        // The overlays are painted over the image at the same place, in this order; an index of -1
        // means no overlay.
        for (const int image : {item->image, item->overlay1, item->overlay2}) {
            if (image >= 0 && image < m_images->GetImageCount())
                painter->drawPixmap(at, m_images->Image(image));
        }
    }
    // Only the link under the pointer, not its namesakes in other rows.
    m_renderer.SetHoveredCommand(item->id == m_hoveredRow ? m_hoveredCommand : 0);
    if (highlighted) {
        // A copy of the tools, so that the highlight's text colour replaces the text and link
        // colours for this row only.
        DrawHTMLTools tools = m_tools;
        tools.m_text = tools.m_link = tools.m_hoverLink = palette().color(QPalette::Active, QPalette::HighlightedText);
        m_renderer.Draw(DrawHTML::Paint, painter, TextRect(item, rect), item->text, &item->links, tools);
        QStyleOptionFocusRect option;
        option.initFrom(viewport());
        // Some styles draw the focus rectangle only when the keyboard flag is set, so it is forced
        // even if the focus came from a click.
        option.state |= QStyle::State_KeyboardFocusChange | QStyle::State_HasFocus;
        option.rect = rect.adjusted(1, 1, -1, -1);
        option.backgroundColor = background;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, painter, viewport());
    } else {
        m_renderer.Draw(DrawHTML::Paint, painter, TextRect(item, rect), item->text, &item->links, m_tools);
    }
    // The paint call has recorded the link areas as well, so a following hit test need not measure
    // again.
    item->linksKnown = true;
}

bool CHTMLListCtrl::viewportEvent(QEvent* e)
{
    switch (e->type()) {
    case QEvent::Resize: {
        const QSize size = viewport()->size();
        const bool widthChanged = size.width() != m_layoutWidth;
        m_pageHeight = size.height();
        // Row heights depend on the width alone. A change of the page height only needs a new
        // range and new positions, which spares measuring every row.
        if (widthChanged || m_items.empty()) {
            Relayout();
        } else {
            UpdateScrollRange();
            PositionRows();
        }
        break;
    }
    case QEvent::Leave:
        ClearHover();
        break;
    default:
        break;
    }
    return QAbstractScrollArea::viewportEvent(e);
}

int CHTMLListCtrl::LinkAtPoint(const QPoint& point, int* row) const
{
    for (const auto& item : m_items) {
        if (!item->visible || !item->rect.contains(point))
            continue;
        const QRect text = TextRect(item.get(), item->rect);
        EnsureLinks(item.get(), text);
        // Link areas are stored relative to the text's top left corner, so they stay valid while
        // the list scrolls. The point is converted to that origin here, and GetLinkRect converts
        // the other way.
        if (const DrawHTMLLinkArea* area =
                DrawHTML::FindLinkArea(&item->links, point.x() - text.left(), point.y() - text.top())) {
            if (row)
                *row = item->id;
            return area->command;
        }
    }
    return 0;
}

void CHTMLListCtrl::EnsureLinks(HTMLLIST_ITEM* item, const QRect& text) const
{
    if (item->linksKnown)
        return;
    // A measuring pass without a painter that also collects the link areas, for rows that were not
    // painted since their text or width changed.
    m_renderer.Draw(DrawHTML::Measure, nullptr, text, item->text, &item->links, m_tools);
    item->linksKnown = true;
}

QRect CHTMLListCtrl::GetLinkRect(int id, int command) const
{
    HTMLLIST_ITEM* item = FindItem(id);
    if (!item)
        return {};
    const QRect text = TextRect(item, item->rect);
    EnsureLinks(item, text);
    for (const DrawHTMLLinkArea& area : item->links.Areas()) {
        if (area.command == command)
            return area.rect.translated(text.topLeft());
    }
    return {};
}

void CHTMLListCtrl::UpdateHover(const QPoint& point)
{
    int row = -1;
    const int command = LinkAtPoint(point, &row);
    if (command == 0) {
        ClearHover();
        return;
    }
    // The cursor changes only on the way from no link to a link; moving straight from one link to
    // another keeps the hand.
    if (m_hoveredCommand == 0)
        viewport()->setCursor(Qt::PointingHandCursor);
    // The row is compared too, because links in different rows can carry the same command.
    if (command != m_hoveredCommand || row != m_hoveredRow) {
        m_hoveredCommand = command;
        m_hoveredRow = row;
        viewport()->update();
    }
}

void CHTMLListCtrl::ClearHover()
{
    // Moves over plain text come here each time, and the early return keeps them from repainting
    // the list.
    if (m_hoveredCommand == 0)
        return;
    m_hoveredCommand = 0;
    m_hoveredRow = -1;
    viewport()->unsetCursor();
    viewport()->update();
}

void CHTMLListCtrl::mouseMoveEvent(QMouseEvent* e)
{
    UpdateHover(e->position().toPoint());
    QAbstractScrollArea::mouseMoveEvent(e);
}

void CHTMLListCtrl::ClickSelect(const QPoint& point)
{
    setFocus(Qt::MouseFocusReason);
    int index = -1;
    HTMLLIST_ITEM* item = HitTest(point, &index);
    // A click beside all rows gives -1 and so clears the selection; the parent then gets the
    // selection notification with a null item.
    m_selection = index;
    if (item) {
        // The hit box starts where DrawItem draws the check image. For a row at 0 that is 40 high
        // with an offset of 3, it covers x 3 to 17 and y 12 to 26.
        const QRect box(item->rect.left() + m_checkOffset, item->rect.top() + item->rect.height() / 2 - 8, kCheckHit,
                        kCheckHit);
        if ((m_style & Checkboxes) && box.contains(point)) {
            item->checked = !item->checked;
            Notify(HTMLLIST_ITEMCHECKED, item);
            // The pointer may have been freed during the notification, so the row is looked up
            // again by its index; null is passed on if it is gone.
            item = FindItem(index); // the parent may have changed the list
        }
    }
    Notify(HTMLLIST_SELCHANGED, item);
    viewport()->update();
}

void CHTMLListCtrl::mousePressEvent(QMouseEvent* e)
{
    const QPoint point = e->position().toPoint();
    // A press only informs the parent. Selection, check boxes and links act on the release.
    if (e->button() == Qt::LeftButton)
        Notify(HTMLLIST_LBUTTONDOWN, HitTest(point));
    else if (e->button() == Qt::RightButton)
        Notify(HTMLLIST_RBUTTONDOWN, HitTest(point));
    e->accept();
}

void CHTMLListCtrl::mouseReleaseEvent(QMouseEvent* e)
{
    const QPoint point = e->position().toPoint();
    if (e->button() == Qt::LeftButton) {
        ClickSelect(point);
        // The hit test runs anew because the parent may have added or removed rows during
        // ClickSelect. It hears of a check first, then of the selection, then of the button, and
        // the link's command runs last.
        Notify(HTMLLIST_LBUTTONUP, HitTest(point));
        // The link under the release point, whether or not a move told of it.
        UpdateHover(point);
        // Copied before the command runs, as the command may change the hover state. It runs only
        // if the parent is a command target.
        if (const int command = m_hoveredCommand) {
            if (auto* target = dynamic_cast<CCmdTarget*>(parentWidget()))
                RunCommand(*target, command);
        }
    } else if (e->button() == Qt::RightButton) {
        ClickSelect(point);
        Notify(HTMLLIST_RBUTTONUP, HitTest(point));
    }
    e->accept();
}

void CHTMLListCtrl::mouseDoubleClickEvent(QMouseEvent* e)
{
    // Qt sends this in place of the second press, and the second release still follows. A double
    // click on a check box therefore toggles it twice.
    if (e->button() == Qt::LeftButton)
        Notify(HTMLLIST_LBUTTONDBLCLICK, HitTest(e->position().toPoint()));
    e->accept();
}

void CHTMLListCtrl::wheelEvent(QWheelEvent* e)
{
    // One step per message, whatever its size.
    const int delta = e->angleDelta().y();
    const int pos = ScrollPos();
    const int limit = verticalScrollBar()->maximum();
    const int target = delta < 0 ? std::min(pos + kWheelStep, limit) : std::max(pos - kWheelStep, 0);
    SetScrollPos(target);
    viewport()->update();
    e->accept();
}

void CHTMLListCtrl::OnScrollAction(int action)
{
    QScrollBar* bar = verticalScrollBar();
    // The value is still the one before the action; only the slider position has moved, and
    // setting it again here overrides Qt's step. Page steps are cut down to line steps, and the
    // bar's ends limit them: at 100 of 120 a step down moves 20.
    const int pos = bar->value();
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
    case QAbstractSlider::SliderPageStepSub:
        bar->setSliderPosition(pos - std::min(kLineStep, pos));
        break;
    case QAbstractSlider::SliderSingleStepAdd:
    case QAbstractSlider::SliderPageStepAdd:
        bar->setSliderPosition(pos + std::min(kLineStep, bar->maximum() - pos));
        break;
    default:
        break;
    }
}

void CHTMLListCtrl::scrollContentsBy(int /*dx*/, int /*dy*/)
{
    // Runs whenever the bar's value changes, also from SetScrollPos, so the rectangles are right
    // as soon as a scroll call returns.
    PositionRows();
    viewport()->update();
}

void CHTMLListCtrl::keyPressEvent(QKeyEvent* e)
{
    const int count = GetItemCount();
    const int last = count - 1;
    int index = m_selection;
    switch (e->key()) {
    case Qt::Key_Space:
        if ((m_style & Checkboxes) && FindItem(m_selection)) {
            HTMLLIST_ITEM* item = FindItem(m_selection);
            item->checked = !item->checked;
            RepaintItem(m_selection);
            Notify(HTMLLIST_ITEMCHECKED, item);
        }
        break;
    case Qt::Key_Up:
        // With no selection, Up starts at the first row and Down at the last.
        index = m_selection < 0 ? 0 : std::max(0, m_selection - 1);
        break;
    case Qt::Key_Down:
        index = m_selection < 0 ? last : std::min(last, m_selection + 1);
        break;
    case Qt::Key_Home:
        index = 0;
        break;
    case Qt::Key_End:
        index = last;
        break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        const int delta = e->key() == Qt::Key_PageUp ? -m_pageHeight : m_pageHeight;
        const int limit = verticalScrollBar()->maximum();
        int pos = ScrollPos() + delta;
        int target = -1;
        bool clamped = false;
        // Running past an end selects the first or last row. With a page of 300 and a limit of
        // 500, Page Down goes from 0 to 300 and then, as 600 is too far, to 500 with the last row
        // selected.
        if (pos > limit) {
            pos = limit;
            target = last;
            clamped = true;
        }
        if (pos < 0) {
            pos = 0;
            target = 0;
            clamped = true;
        }
        if (!clamped) {
            // The row a page away from the selected one; with no selection
            // the list only scrolls.
            if (const HTMLLIST_ITEM* selected = FindItem(m_selection)) {
                int hit = -1;
                // Has to run before SetScrollPos, since the selected row's rectangle and the rows
                // it is compared with are still at the old scroll position.
                HitTest(selected->rect.center() + QPoint(0, delta), &hit);
                target = hit;
            }
        }
        SetScrollPos(pos);
        // The same row or no row at the target sends no selection notification; the page has still
        // scrolled.
        if (target == m_selection || !FindItem(target))
            viewport()->update();
        else
            SetCurSel(target);
        e->accept();
        return;
    }
    default:
        // Other keys go to the base class and are not accepted here, which leaves them open to the
        // parent.
        QAbstractScrollArea::keyPressEvent(e);
        return;
    }
    if (e->key() != Qt::Key_Space) {
        // An index outside the list (an empty list) selects nothing and
        // leaves the selection as it was.
        SetCurSel(index);
    }
    e->accept();
}

void CHTMLListCtrl::focusInEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusInEvent(e);
    // DrawItem picks the highlight or the light grey by this flag, so it is set before the row is
    // repainted. With no selection, RepaintItem does nothing.
    m_hasFocus = true;
    RepaintItem(m_selection);
}

void CHTMLListCtrl::focusOutEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusOutEvent(e);
    m_hasFocus = false;
    RepaintItem(m_selection);
}
