#pragma once
// Popup menus are tracked through a replaceable service: QMenu::exec runs a
// nested event loop that would block a test, so tests script the choice.
#include <QPoint>
#include <QString>

#include <deque>
#include <vector>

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

// Test double: records each popup and answers from a queue (0 when empty).
class FakeMenuService : public MenuService {
public:
    int Track(QMenu& menu, const QPoint& globalPos, QWidget* owner) override;
    void QueueChoice(int id) { m_choices.push_back(id); }
    const std::vector<std::vector<MenuItemState>>& Shown() const { return m_shown; }
    // The screen point of each popup, in order.
    const std::vector<QPoint>& Positions() const { return m_positions; }

private:
    std::deque<int> m_choices;
    std::vector<std::vector<MenuItemState>> m_shown;
    std::vector<QPoint> m_positions;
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

// Reads a popup's items as they are now.
std::vector<MenuItemState> SnapshotMenu(const QMenu& menu);
