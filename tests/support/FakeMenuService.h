#pragma once
// Records each popup as it looked when it was shown and answers from a queue
// of command ids (0, nothing chosen, when the queue is empty).
#include "controls/MenuData.h"
#include "controls/MenuService.h"

#include <QAction>
#include <QMenu>
#include <QPoint>
#include <QString>

#include <deque>
#include <vector>

// One item of a tracked popup as it looked when it was shown.
struct MenuItemState {
    int id = 0; // 0: separator or sub-menu
    QString text;
    bool enabled = true;
    bool checked = false;
    bool separator = false;
    bool submenu = false;
    bool hasIcon = false;
    bool isDefault = false;
    std::vector<MenuItemState> children; // a sub-menu's items
};

// Reads a popup's items as they are now.
inline std::vector<MenuItemState> SnapshotMenu(const QMenu& menu)
{
    std::vector<MenuItemState> items;
    for (QAction* a : menu.actions()) {
        MenuItemState s;
        s.id = ActionCommandId(a);
        s.text = a->text();
        s.enabled = a->isEnabled();
        s.checked = a->isChecked();
        s.separator = a->isSeparator();
        s.submenu = a->menu() != nullptr;
        s.hasIcon = !a->icon().isNull();
        s.isDefault = menu.defaultAction() == a;
        if (s.submenu)
            s.children = SnapshotMenu(*a->menu());
        items.push_back(s);
    }
    return items;
}

class FakeMenuService : public MenuService {
public:
    int Track(QMenu& menu, const QPoint& globalPos, QWidget*) override
    {
        m_positions.push_back(globalPos);
        // The real popup announces itself before it shows; so does this one,
        // so that update handlers run as they would.
        Q_EMIT menu.aboutToShow();
        m_shown.push_back(SnapshotMenu(menu));
        Q_EMIT menu.aboutToHide();
        if (m_choices.empty())
            return 0;
        const int id = m_choices.front();
        m_choices.pop_front();
        return id;
    }
    void QueueChoice(int id) { m_choices.push_back(id); }
    const std::vector<std::vector<MenuItemState>>& Shown() const { return m_shown; }
    // The screen point of each popup, in order.
    const std::vector<QPoint>& Positions() const { return m_positions; }

private:
    std::deque<int> m_choices;
    std::vector<std::vector<MenuItemState>> m_shown;
    std::vector<QPoint> m_positions;
};
