#include "controls/MenuService.h"

#include "controls/MenuData.h"

#include <QAction>
#include <QMenu>

namespace {
MenuService* g_service = nullptr;
}

MenuService* GetMenuService()
{
    static QtMenuService real;
    return g_service ? g_service : &real;
}

void SetMenuService(MenuService* service)
{
    g_service = service;
}

int QtMenuService::Track(QMenu& menu, const QPoint& globalPos, QWidget*)
{
    QAction* chosen = menu.exec(globalPos);
    return ActionCommandId(chosen);
}

std::vector<MenuItemState> SnapshotMenu(const QMenu& menu)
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

int FakeMenuService::Track(QMenu& menu, const QPoint& globalPos, QWidget*)
{
    m_positions.push_back(globalPos);
    // The real popup announces itself before it shows; so does this one, so
    // that update handlers run as they would.
    Q_EMIT menu.aboutToShow();
    m_shown.push_back(SnapshotMenu(menu));
    Q_EMIT menu.aboutToHide();
    if (m_choices.empty())
        return 0;
    const int id = m_choices.front();
    m_choices.pop_front();
    return id;
}
