/*
 * Turns menu descriptions into Qt menus and ties each command action to its id. BuildMenuBar and
 * BuildPopup walk the items, with BuildPopup calling itself for nested popups, and both tag
 * commands through SetActionCommandId. ActionCommandId reads the tag back, and FindCommandAction
 * searches by it.
 */
#include "controls/MenuData.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {
constexpr const char* kCommandProperty = "qvCommandId";
}

void BuildPopup(QMenu* menu, const std::vector<MenuItemDef>& items, QWidget* parent)
{
    for (const MenuItemDef& item : items) {
        // Tested before the id, since popups carry id 0 as separators do.
        if (item.popup) {
            auto* sub = new QMenu(item.text, parent);
            BuildPopup(sub, item.items, parent);
            menu->addMenu(sub);
        } else if (item.id == 0) {
            menu->addSeparator();
        } else {
            QAction* a = menu->addAction(item.text);
            SetActionCommandId(a, item.id);
        }
    }
}

void BuildMenuBar(QMenuBar* bar, const MenuDef& def, QWidget* parent)
{
    for (const MenuItemDef& item : def) {
        if (item.popup) {
            auto* sub = new QMenu(item.text, parent);
            BuildPopup(sub, item.items, parent);
            bar->addMenu(sub);
        } else if (item.id != 0) {
            // Separators at the top level are skipped.
            QAction* a = bar->addAction(item.text);
            SetActionCommandId(a, item.id);
        }
    }
}

void SetActionCommandId(QAction* action, int id)
{
    action->setData(id);
    action->setProperty(kCommandProperty, id);
}

int ActionCommandId(const QAction* action)
{
    if (!action || action->isSeparator() || action->menu())
        return 0;
    // An action that was never tagged gives 0.
    return action->property(kCommandProperty).toInt();
}

QAction* FindCommandAction(const QWidget* menuOrBar, int id)
{
    if (!menuOrBar)
        return nullptr;
    // A sub-menu is searched completely before the next sibling; pass a nonzero id, because
    // separators and popups report 0.
    for (QAction* a : menuOrBar->actions()) {
        if (ActionCommandId(a) == id)
            return a;
        if (QMenu* sub = a->menu()) {
            if (QAction* found = FindCommandAction(sub, id))
                return found;
        }
    }
    return nullptr;
}
