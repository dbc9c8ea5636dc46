#pragma once
// For tests of bars: the events a user's pointer sends to a bar (entering
// and leaving a button, a tool-tip request, a right-click) and a toolbar
// layout as the registry value holds it.
#include "controls/ControlBar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QEnterEvent>
#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

#include <cstdint>
#include <vector>

namespace bartest {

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

// Command ids as little-endian 16-bit words.
inline QByteArray LayoutBytes(const std::vector<uint16_t>& ids)
{
    QByteArray bytes;
    for (uint16_t id : ids) {
        bytes.append(char(id & 0xFF));
        bytes.append(char(id >> 8));
    }
    return bytes;
}

} // namespace bartest
