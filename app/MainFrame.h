#pragma once
// The main window: one client pane showing one of four views (0 locked
// folders, 1 restricted folders and files, 2 folder tree, 3 filters), the
// menu bar with the Filter popup only while the filters view shows, the
// status bar, the caption with the document's modified mark, the
// accelerators (the view's first, then the frame's), the registered message
// and the refusal of the end of the session. It holds the settings of the
// configuration (AdminSettings) and builds the rule files from them.
#include "app/SMainFrame.h"
#include "controls/TitleBar.h"
#include "model/AttrCommands.h"
#include "model/ViewMode.h"

#include <QMenu>
#include <QPointer>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class AdminSettings;
class QComboBox;
class AppOpts;
class CMainTB;
class CSMenu;
class CStatusBar;
class CUserListBar;
class CViewBar;
class DriverSim;
class FrameBar;
class DataFilesBuild;
class AttrCommands;
class CAdminViewFilters;
class CAdminViewFolders;
class FiltersFrameHost;
struct FiltersViewState;
class AttrItemData;
class CCmdUI;
class CMainFrameHost;
class FolderChecks;
class FolderFrameHost;
class FolderItemData;
class FolderNode;
class IconMenu;
class QSessionManager;
class QUrl;
class QDragEnterEvent;
class QDropEvent;
struct UserRecord;
class WinFs;
enum class DataFilesResult;
enum class DataFilesScope : uint8_t;
enum class DataFilesWipe : uint8_t;

class CMainFrame : public CSMainFrame, public AttrSetter {
    Q_OBJECT
public:
    using enum ::ViewMode;

    // app: the application that makes the frame; it outlives the frame.
    explicit CMainFrame(CMainFrameHost& app, QWidget* parent = nullptr);
    ~CMainFrame() override;
    // The process-wide main frame; null when none exists.
    static CMainFrame* Get();
    // What the frame and its helper hosts ask of the application.
    CMainFrameHost& App() const { return m_app; }
    // One idle pass of the application (command states brought up to date).
    void RunIdlePass() const;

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
    ::ViewMode ViewMode() const { return m_viewMode; }
    // The current user of the user list; 0 (Default) without settings.
    uint16_t GetCurrentUser() const;

    // --- the user list and the trusted lists
    // The user bar's list: a view of the user list (entry i shows the
    // list's entry text i), refilled when the list changes.
    QComboBox* GetUserCombo() const;
    void FillUserCombo();
    void ResetUserList();
    // The user list, then the trusted users (a new document).
    void ResetUsers();
    void ResetTrustedUsers();
    bool IsTrustedUser(const QString& name) const;
    // Makes id current: its entry selected, the trusted label, the tree's
    // inherited values and the filter rows for it.
    void SelectUser(uint16_t id);
    void OnUserSelChange(int index);
    void OnUserBarMenu();
    void OnModifyUserList();
    void OnTrustedUsers();
    void OnTrustedPrograms();
    void OnRemoveAllRestrictionsForCurrentUser();
    void OnCopyAllRestrictionsToAnotherUser();

    // --- the user list (the settings' UserList)
    // Entries, Default included; 1 without settings.
    int GetUserCount() const;
    // The first entry with the id; null when none or without settings.
    UserRecord* FindUser(uint16_t id) const;
    // Id 0 gives language text 40107, an id from 1 to count - 1 that user's
    // name; other ids give false and leave out unchanged. Cut to capacity - 1.
    bool GetUserNameById(uint16_t id, QString& out, int capacity = 260) const;
    // Empty for the current user 0, else the current user's name.
    QString GetCurrentUserName() const;

    // The settings of the configuration; null until the document template
    // hands them over. The views other than the folder tree are made only
    // over settings.
    void SetSettings(std::shared_ptr<AdminSettings> settings);
    AdminSettings* Settings() const { return m_settings.get(); }

    // --- the selection and the attribute command layer
    // The selected item of the current view: the folder tree's (the root
    // counts as none), a list's selected row (the summary row counts as
    // none), none in the filters view. Its item data, or null; item, when
    // given, receives the tree item.
    const FolderItemData* GetSelectedItem(FolderNode** item = nullptr) const;
    // The checks and the attribute layer over the settings; null without.
    FolderChecks* Checks() const { return m_checks.get(); }
    AttrCommands* Attrs() const { return m_attrs.get(); }
    AttrCmdState GetAttrCmdState(const AttrItemData* data, AttrHalf half, uint8_t value) const;
    void UpdateAttrCmdUI(CCmdUI* ui, const AttrItemData* data, AttrHalf half, uint8_t value) const override;
    uint8_t ClampAttrValue(uint16_t user, const AttrItemData* data, AttrCommandArgs args) const;
    bool CanSetAttr(FolderNode* item, uint16_t user, const AttrItemData* data, AttrCommandArgs args);
    // The one setter of every view's value command, of stealth mode and of
    // the tests that stand in for a view.
    bool SetAttr(FolderNode* item, uint16_t user, const AttrItemData* data, AttrCommandArgs args) override;
    int ApplyLockPreset(FolderNode* item, const AttrItemData* data);
    QString GetAttrCaption(AttrHalf half, int capacity = 260) const;
    // Fills an empty menu with the values of one half, their icons and
    // states, the item's own value as the default item.
    void BuildAttrMenu(const AttrItemData* data, IconMenu* menu, AttrHalf half) const;

    // --- the views over the settings (given before any is made)
    // The folder tree view over the settings' tree: the frame's first view,
    // made by the document template.
    CView* MakeFolderTreeView();
    // The folder tree view, when it is made.
    CAdminViewFolders* GetFolderTreeView() const;
    // The list of mode LockedView or RestrictedView over the settings' tree.
    CView* MakeListView(::ViewMode mode);

    // --- the filters view
    // The view of FiltersView over the settings' filters.
    CView* MakeFiltersView();
    CAdminViewFilters* GetFiltersView() const;
    // What the filters view keeps for the next one (null until one is made).
    const FiltersViewState* FiltersState() const { return m_filtersState.get(); }
    // The configuration's filters were read: the first row is selected.
    void OnFilterRowsLoaded();

    // --- the rule files in the working folder
    // Command 34102: saves what is modified, clears the application's
    // data-files-stale flag and builds the files of all users. Nothing while
    // the build is suspended.
    void OnBuildDataFiles();
    // The build (see DataFilesBuild::BuildDataFiles); NoDocument without an
    // application or settings.
    DataFilesResult BuildDataFiles(DataFilesScope scope, DataFilesWipe wipe, uint16_t user,
                                   const std::vector<uint16_t>* users = nullptr);
    // The files that are missing or older than the document.
    bool RebuildOutdatedDataFiles();
    // The close check: Ctrl and Alt held without Shift set the unload-on-exit
    // flag (argument 0); then, unless the document is modified, waiting
    // commands run and stale rule files are rebuilt. Always true.
    bool BeforeExitCheck();

    // --- the frame's commands (MainFrameCommands.cpp)
    // While suspended the rule-file build does nothing.
    void SetBuildSuspended(bool suspended) { m_bBuildSuspended = suspended; }
    // The selection in the restricted list and the folder tree only; null
    // (and no item) in the other views.
    const FolderItemData* GetSelectedItemForUnrestrict(FolderNode** item = nullptr) const;
    void OnPasswordProtect();
    void OnUpdatePasswordProtect(CCmdUI& ui);
    void OnRemovePasswords();
    void OnUpdateRemovePasswords(CCmdUI& ui);
    void OnUnrestrict();
    void OnUpdateUnrestrict(CCmdUI& ui);
    void OnStealthMode();
    void OnDeactivateAndExit();
    // Files or folders dropped on the main window or a view (host URLs,
    // mapped to Windows paths here). One name starts the wizard with its
    // path; the result is the message box's or the wizard's answer, 0 for
    // no name.
    int OnDropFile(const QList<QUrl>& urls);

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

    // --- bars
    CMainTB* MainToolBar() const { return m_wndToolBar; }
    // Null when the core library forbids the view bar.
    CViewBar* ViewBar() const { return m_wndViewBar; }
    CUserListBar* UserBar() const { return m_wndUserBar; }
    // The main toolbar's labels under the images.
    void SetMainToolBarTexts();
    // The view bar's buttons from toolbar resource id.
    bool LoadViewBarResource(FrameBar* bar, int id);
    // The bar toggles with a check mark for each visible bar, after a
    // separator when menu already has items.
    void AppendBarsMenu(CSMenu* menu);
    // The main toolbar's menu: the bars popup, its check marks kept while
    // it is tracked; the chosen command is posted.
    void TrackBarsMenu(const QPoint& globalPos);
    // A bar's menu tracked with the frame as owner; the chosen command is
    // posted.
    void TrackBarPopup(CSMenu& menu, const QPoint& globalPos);
    // Command 59396: the bar toggle, then the trusted-user label.
    bool OnToggleUserBar();
    // The label shows while the current user is a trusted user.
    void UpdateTrustedUserLabel();
    // Tool tips: the command's language text, else the string table's.
    bool OnNotify(NMTTDISPINFO* info) override;
    // The option store of the application; null without one.
    AppOpts* Options() const;
    // The application's file system; null without one.
    WinFs* FileSystem() const;

    CTitleBar& TitleBar() { return m_wndTitleBar; }
    QMenu* FilterMenu() const { return m_filterMenu; }

    bool m_bBuildSuspended = false;
    bool m_bUnloadOnExit = false;
    int m_unloadArgument = 1;
    bool m_bTrackingBarsMenu = false;

    // Takes the window's registration with the core library back.
    void DestroyWindow() override;

protected:
    int OnCreate(CCreateContext* context) override;
    bool OnCreateClient(CCreateContext* context) override;
    MenuDef LoadMenuResource(int id) const override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    void OnSessionCommitData(QSessionManager& manager);
    // Frame creation steps 5 to 8: the main toolbar, the view bar, their
    // contents, the user bar. False when the user bar cannot be made.
    bool CreateBars();
    void OnSwitchFocus();
    QWidget* UserCombo() const;
    void InitUserCommands();
    void InitFrameCommands();
    void ConnectUserBar();
    void SyncUserCombo();
    // Runs job with a build over the settings, the application's file
    // system, working folder and document path; false without them.
    bool WithDataFilesBuild(const std::function<void(DataFilesBuild&)>& job);

    void UnregisterAdminWnd();

    CMainFrameHost& m_app;
    // The core library this window is registered with, while it is.
    DriverSim* m_registeredWith = nullptr;
    QPointer<QMenu> m_filterMenu;
    QString m_filterTitle;
    ::ViewMode m_viewMode = FolderTreeView;
    std::shared_ptr<AdminSettings> m_settings;
    std::unique_ptr<FolderFrameHost> m_folderHost;
    std::unique_ptr<FolderChecks> m_checks;
    std::unique_ptr<AttrCommands> m_attrs;
    std::unique_ptr<FiltersFrameHost> m_filtersHost;
    std::unique_ptr<FiltersViewState> m_filtersState;
    CTitleBar m_wndTitleBar;
    CStatusBar* m_wndStatusBar = nullptr;
    // Children of the frame, living as long as it.
    CMainTB* m_wndToolBar = nullptr;
    CViewBar* m_wndViewBar = nullptr;
    CUserListBar* m_wndUserBar = nullptr;
    // The user list's change count the combo box shows.
    quint64 m_userComboGeneration = ~quint64(0);
    bool m_bViewBarItemRemoved = false;
    bool m_bMenuLocalised = false;
    std::array<QPointer<CView>, kViewModeCount> m_views;
    std::array<std::function<CView*()>, kViewModeCount> m_viewFactories;
};
