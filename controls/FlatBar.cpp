#include "controls/FlatBar.h"

#include <QMainWindow>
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
    // The etched edge: a shadow line and a light line beside it, on the side
    // of the bar that faces the client area.
    const QColor shadow = palette().color(QPalette::Mid);
    const QColor light = palette().color(QPalette::Light);
    if (isWindow()) {
        style()->drawPrimitive(QStyle::PE_FrameMenu, &opt, &p, this);
    } else if (opt.state & QStyle::State_Horizontal) {
        const bool top = opt.toolBarArea != Qt::BottomToolBarArea;
        const int y = top ? r.bottom() - 1 : r.top();
        p.fillRect(QRect(r.left(), y, r.width(), 1), top ? shadow : light);
        p.fillRect(QRect(r.left(), y + 1, r.width(), 1), top ? light : shadow);
    } else {
        const bool left = opt.toolBarArea != Qt::RightToolBarArea;
        const int x = left ? r.right() - 1 : r.left();
        p.fillRect(QRect(x, r.top(), 1, r.height()), left ? shadow : light);
        p.fillRect(QRect(x + 1, r.top(), 1, r.height()), left ? light : shadow);
    }
    opt.rect = style()->subElementRect(QStyle::SE_ToolBarHandle, &opt, this);
    if (opt.rect.isValid())
        style()->drawPrimitive(QStyle::PE_IndicatorToolBarHandle, &opt, &p, this);
}
