#pragma once
// Events a user's pointer sends to a bar: entering and leaving a button, a
// tool-tip request and a right-click.
#include "controls/ControlBar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QEnterEvent>
#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

namespace barevents {

inline void Hover(QWidget* w, bool enter)
{
    if (enter) {
        QEnterEvent e(QPointF(2, 2), QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)));
        QApplication::sendEvent(w, &e);
    } else {
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(w, &e);
    }
}

// The tip bar shows for its button w (empty: none).
inline QString AskToolTip(CControlBar* bar, QWidget* w)
{
    QHelpEvent e(QEvent::ToolTip, QPoint(2, 2), w->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(w, &e);
    if (!bar->LastToolTip().isEmpty()) {
        EXPECT_TRUE(QToolTip::isVisible());
        EXPECT_EQ(QToolTip::text(), bar->LastToolTip());
    }
    return bar->LastToolTip();
}

inline void RightClick(QWidget* w)
{
    QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(3, 3), w->mapToGlobal(QPoint(3, 3)));
    QApplication::sendEvent(w, &e);
}

} // namespace barevents
