/*
 * Builds a popup menu in a QMenu that the object owns and runs it through the menu service.
 * Appending creates the menu when needed, whereas counting, tracking or setting a default without
 * one gives 0 or false. Ids are attached with SetActionCommandId, which lets SetDefaultByID find
 * an item again.
 */
#include "controls/IconMenu.h"

#include "controls/MenuData.h"
#include "controls/MenuService.h"

#include <QAction>
#include <QMenu>

CSMenu::CSMenu() = default;
CSMenu::~CSMenu() = default;

bool CSMenu::CreatePopup()
{
    // A second call discards the earlier menu with its items.
    m_menu = std::make_unique<QMenu>();
    return true;
}

void CSMenu::AppendItem(int id, const QString& text, unsigned flags)
{
    if (!m_menu)
        CreatePopup();
    QAction* a = m_menu->addAction(text);
    SetActionCommandId(a, id);
    a->setEnabled(!(flags & (MF_GRAYED | MF_DISABLED)));
    if (flags & MF_CHECKED) {
        a->setCheckable(true);
        a->setChecked(true);
    }
}

void CSMenu::AppendSeparator()
{
    if (!m_menu)
        CreatePopup();
    m_menu->addSeparator();
}

int CSMenu::GetCount() const
{
    return m_menu ? int(m_menu->actions().size()) : 0;
}

bool CSMenu::SetDefaultByID(int id)
{
    if (!m_menu)
        return false;
    QAction* a = FindCommandAction(m_menu.get(), id);
    if (!a)
        return false;
    m_menu->setDefaultAction(a);
    return true;
}

int CSMenu::Track(const QPoint& globalPos, QWidget* owner)
{
    if (!m_menu)
        return 0;
    return GetMenuService()->Track(*m_menu, globalPos, owner);
}

void IconMenu::AppendItem(int id, const QString& text, const QIcon& icon, unsigned flags)
{
    CSMenu::AppendItem(id, text, flags);
    // The base call has just created the menu if needed and put the new action last.
    m_menu->actions().back()->setIcon(icon);
}

void IconMenu::AppendSubMenu(IconMenu& sub, const QString& caption, unsigned flags)
{
    if (!m_menu)
        CreatePopup();
    if (!sub.m_menu)
        sub.CreatePopup();
    sub.m_menu->setTitle(caption);
    // addMenu takes no ownership, so sub still deletes its own QMenu.
    QAction* a = m_menu->addMenu(sub.m_menu.get());
    a->setEnabled(!(flags & (MF_GRAYED | MF_DISABLED)));
}
