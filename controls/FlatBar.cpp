/*
 * Paints the bar in a fixed order, the background first, then the etched edge or, for a floating
 * bar, the style's menu frame, and last the handle, so that the fill never covers the other two.
 */
#include "controls/FlatBar.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionToolBar>

CFlatBar::CFlatBar(QWidget* parent) : QToolBar(parent) {}

void CFlatBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QStyleOptionToolBar opt;
    initStyleOption(&opt);
    const QRect r = opt.rect;
    p.fillRect(r, palette().window());
    // The etched edge, a shadow line before a light line, on the side of
    // the bar that faces the client area.
    const QColor shadow = palette().color(QPalette::Mid);
    const QColor light = palette().color(QPalette::Light);
    if (isWindow()) {
        style()->drawPrimitive(QStyle::PE_FrameMenu, &opt, &p, this);
    } else if (opt.state & QStyle::State_Horizontal) {
        // QRect::bottom() is the last row inside the rectangle: at height 30 from 0 it is 29, so
        // the two lines fall on rows 28 and 29.
        const int y = opt.toolBarArea == Qt::BottomToolBarArea ? r.top() : r.bottom() - 1;
        p.fillRect(QRect(r.left(), y, r.width(), 1), shadow);
        p.fillRect(QRect(r.left(), y + 1, r.width(), 1), light);
    } else {
        const int x = opt.toolBarArea == Qt::RightToolBarArea ? r.left() : r.right() - 1;
        p.fillRect(QRect(x, r.top(), 1, r.height()), shadow);
        p.fillRect(QRect(x + 1, r.top(), 1, r.height()), light);
    }
    // The rectangle is invalid when the bar has no handle to show.
    opt.rect = style()->subElementRect(QStyle::SE_ToolBarHandle, &opt, this);
    if (opt.rect.isValid())
        style()->drawPrimitive(QStyle::PE_IndicatorToolBarHandle, &opt, &p, this);
}
