#pragma once
// Popup menus are tracked through a replaceable service: QMenu::exec runs a
// nested event loop that would block a test, so tests script the choice.
#include <QPoint>

class QMenu;
class QWidget;

class MenuService {
public:
    virtual ~MenuService() = default;
    // Shows the popup at a screen point and returns the chosen command id,
    // 0 when nothing was chosen.
    virtual int Track(QMenu& menu, const QPoint& globalPos, QWidget* owner) = 0;
};

// The process-wide service; by default the real one.
MenuService* GetMenuService();
void SetMenuService(MenuService* service);

class QtMenuService : public MenuService {
public:
    int Track(QMenu& menu, const QPoint& globalPos, QWidget* owner) override;
};

class ScopedMenuService {
public:
    explicit ScopedMenuService(MenuService* s) : m_prev(GetMenuService()) { SetMenuService(s); }
    ~ScopedMenuService() { SetMenuService(m_prev); }
    ScopedMenuService(const ScopedMenuService&) = delete;
    ScopedMenuService& operator=(const ScopedMenuService&) = delete;

private:
    MenuService* m_prev;
};
