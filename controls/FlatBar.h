#pragma once
// The frame's bars (toolbars and dialog bars) over QToolBar, painted flat:
// the window colour with an etched edge on the side that faces the client
// area, as the control bars of a frame show them. The style's own tool-bar
// background draws its edge lines pixel by pixel, which the raster engine
// hands to a pool of worker threads (a handful started at the first paint
// of the main window); the same edge filled as one-pixel rectangles is one
// span.
#include <QToolBar>

class CFlatBar : public QToolBar {
    Q_OBJECT
public:
    explicit CFlatBar(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
