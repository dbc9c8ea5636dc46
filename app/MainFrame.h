#pragma once
// The main window: one client pane showing one of four views (0 locked
// folders, 1 restricted folders and files, 2 folder tree, 3 filters), the
// menu bar with the Filter popup only while the filters view shows, the
// status bar, the caption with the document's modified mark, the
// accelerators (the view's first, then the frame's), the registered message
// and the refusal of the end of the session.
#include "app/SMainFrame.h"
#include "controls/TitleBar.h"

#include <QPointer>

#include <array>
#include <functional>

class CStatusBar;
#include <QMenu>
class QSessionManager;

class CMainFrame : public CSMainFrame {
    Q_OBJECT
public:
    enum ViewMode { LockedView = 0, RestrictedView = 1, FolderTreeView = 2, FiltersView = 3 };

    explicit CMainFrame(QWidget* parent = nullptr);
    ~CMainFrame() override;
    // The process-wide main frame; null when none exists.
    static CMainFrame* Get();

    // The classes of the three views the frame makes itself (the folder
    // tree view comes with the document template). Placeholders by default.
    void SetViewFactory(int mode, std::function<CView*()> factory);
    // The view of a mode (null until created).
    CView* GetView(int mode) const;

    void SwitchView(int mode);
    void CycleView(bool forward);
    int CreateViews();
    void ShowFilterMenu(bool show);
    void UseEditAccelerators(bool editing);
    void LoadFrameAccelerators(int tableId);
    CDocument* GetAdminDoc() const;
    void SetModified(bool modified);
    void PrepareClose();
    int ViewMode() const { return m_viewMode; }
    quint16 CurrentUser() const { return m_currentUser; }

    // Tool tips and status prompts: the language text of a command, empty
    // for commands outside the table.
    static QString GetCommandText(int id);
    QString GetMessageString(int id) const override;

    // The registered message "ArkenvalleMessage": the application's answer
    // when it handled the code, else 0.
    qintptr OnCompanyMessage(quintptr code, qintptr data);

    // The end of the session: the framework's save-all runs, the warning is
    // posted when it succeeded, and the answer is always false (refused).
    bool OnQueryEndSession() override;
    void OnShowWarning();

    // Localises the menu bar once (popups by position, items by command).
    void LocaliseMainMenu();
    bool PreTranslateMessage(QKeyEvent* key) override;
    void OnIdleUpdateCmdUI() override;
    void OnInitMenuPopup(QMenu* popup) override;

    CTitleBar& TitleBar() { return m_wndTitleBar; }
    QMenu* FilterMenu() const { return m_filterMenu; }

    bool m_bBuildSuspended = false;
    bool m_bUnloadOnExit = false;
    int m_unloadArgument = 1;
    bool m_bTrackingBarsMenu = false;

protected:
    int OnCreate(CCreateContext* context) override;
    bool OnCreateClient(CCreateContext* context) override;
    MenuDef LoadMenuResource(int id) const override;

private:
    void OnSessionCommitData(QSessionManager& manager);
    void OnSwitchFocus();
    QWidget* UserCombo() const;

    QPointer<QMenu> m_filterMenu;
    QString m_filterTitle;
    int m_viewMode = FolderTreeView;
    quint16 m_currentUser = 0;
    QString m_reselectPath;
    CTitleBar m_wndTitleBar;
    CStatusBar* m_wndStatusBar = nullptr;
    bool m_bMenuLocalised = false;
    std::array<QPointer<CView>, 4> m_views;
    std::array<std::function<CView*()>, 4> m_viewFactories;
};
