#pragma once
// Popup menus built item by item, with icons, grey states and a default item,
// and tracked through the menu service (so tests script the choice).
#include <QIcon>
#include <QPoint>
#include <QString>

#include <memory>

class QMenu;
class QWidget;

// Windows menu flags the callers pass.
constexpr unsigned MF_GRAYED = 0x0001;
constexpr unsigned MF_DISABLED = 0x0002;
constexpr unsigned MF_CHECKED = 0x0008;

class CSMenu {
public:
    CSMenu();
    virtual ~CSMenu();
    CSMenu(const CSMenu&) = delete;
    CSMenu& operator=(const CSMenu&) = delete;

    bool CreatePopup();
    bool IsReady() const { return m_menu != nullptr; }
    // Items are appended in order; flags are MF_GRAYED, MF_DISABLED, MF_CHECKED.
    void AppendItem(int id, const QString& text, unsigned flags = 0);
    void AppendSeparator();
    int GetCount() const;
    bool SetDefaultByID(int id);
    QMenu* GetMenu() const { return m_menu.get(); }
    // Shows the popup at a screen point; the chosen id, 0 when none.
    int Track(const QPoint& globalPos, QWidget* owner);

protected:
    std::unique_ptr<QMenu> m_menu;
};

class IconMenu : public CSMenu {
public:
    using CSMenu::AppendItem;
    void AppendItem(int id, const QString& text, const QIcon& icon, unsigned flags);
    // Appends sub as a sub-menu under caption; sub must outlive this menu's tracking.
    void AppendSubMenu(IconMenu& sub, const QString& caption, unsigned flags = 0);
};
