#pragma once
// Menus as data: a menu bar is a list of popups, a popup a list of items.
// Each command item becomes a QAction whose data is its command id.
#include <QString>

#include <vector>

class QMenu;
class QMenuBar;
class QAction;
class QWidget;

struct MenuItemDef {
    int id = 0;   // command id; 0 for a separator or a popup
    QString text; // the resource text
    bool popup = false;
    std::vector<MenuItemDef> items; // a popup's items

    static MenuItemDef Command(int id, const QString& text) { return {id, text, false, {}}; }
    static MenuItemDef Separator() { return {}; }
    static MenuItemDef Popup(const QString& text, std::vector<MenuItemDef> items)
    {
        return {0, text, true, std::move(items)};
    }
};

using MenuDef = std::vector<MenuItemDef>;

// Fills a menu bar or a popup from data; popups are owned by parent.
void BuildMenuBar(QMenuBar* bar, const MenuDef& def, QWidget* parent);
void BuildPopup(QMenu* menu, const std::vector<MenuItemDef>& items, QWidget* parent);

// The command id of an action, 0 for separators and popups.
int ActionCommandId(const QAction* action);
void SetActionCommandId(QAction* action, int id);
// The first action (searched through sub-menus too) with that command.
QAction* FindCommandAction(const QWidget* menuOrBar, int id);
