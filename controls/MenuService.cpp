/*
 * Hands out the installed menu service or a default one that runs QMenu::exec.
 */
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
    // A dismissed menu gives a null action, which becomes 0 here.
    return ActionCommandId(chosen);
}
