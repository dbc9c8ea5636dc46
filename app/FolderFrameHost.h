#pragma once
// The main frame and the application as the folder tree view, the
// restriction checks and the lists see them: one small host per role, all
// over the same frame.
#include "model/FolderChecks.h"
#include "views/AdminViewFolders.h"
#include "views/AdminViewLocked.h"

class CMainFrame;

// The main frame as the host of the folder tree view.
class FolderTreeFrameHost : public FolderViewHost {
public:
    explicit FolderTreeFrameHost(CMainFrame& frame) : m_frame(frame) {}

    ViewMode GetViewMode() const override;
    void SwitchView(ViewMode mode) override;
    void CreateViews() override;
    void PostCommand(int id) override;
    void SetStatusText(const QString& text) override;
    WinFs* FileSystem() override;
    void SetModified(bool modified) override;
    bool IsProtectionOn() const override;
    void UseEditAccelerators(bool editing) override;
    void RunIdle() override;
    bool RunFrameCommand(int id) override;
    std::optional<FolderNode*> GetAttrSelection() const override;
    QString GetAttrCaption(AttrHalf half) const override;
    void OnRefreshBranch(FolderNode* item) override;

private:
    CMainFrame& m_frame;
};

// The main frame as the host of the restriction and password checks.
class FolderChecksFrameHost : public FolderCheckHost {
public:
    explicit FolderChecksFrameHost(CMainFrame& frame) : m_frame(frame) {}

    const void* GetMainWnd() const override;
    const void* GetViewWnd() const override;
    int GetUserCount() const override;
    void SetModified(bool modified) override;
    void RefreshListViews() override;
    void SelectItem(FolderNode* item, bool switchToTree) override;
    bool ShowUsbNotice(const void* owner) override;

private:
    CMainFrame& m_frame;
};

// The main frame's state as the lists show it.
class ListStateFrameHost : public ListFrameState {
public:
    explicit ListStateFrameHost(CMainFrame& frame) : m_frame(frame) {}

    ViewMode GetViewMode() const override;
    uint16_t GetCurrentUser() const override;
    int GetUserCount() const override;
    QString GetUserNameById(uint16_t id) const override;

private:
    CMainFrame& m_frame;
};

// The frame's folder tree view as the lists use it.
class ListTreeFrameHost : public ListTreeView {
public:
    explicit ListTreeFrameHost(CMainFrame& frame) : m_frame(frame) {}

    QSize GetFolderViewSize() const override;
    FolderNode* GetSelectedItem() const override;
    void SelectItem(FolderNode* item, bool switchToTree) override;
    void SelectFirstTopItem() override;
    void LockItem(FolderNode* item, int slot, unsigned mask) override;
    void RestrictItem(FolderNode* item, uint16_t user) override;
    int TrackItemMenu(QWidget* owner, const QPoint& globalPos) override;
    void UpdateAttributeCommand(CCmdUI& ui) override;
    void SetAttribute(AttrCommandArgs args) override;

private:
    CMainFrame& m_frame;
};

// The lists' commands to the frame and to its folder tree view.
class ListCommandsFrameHost : public ListCommandRoute {
public:
    explicit ListCommandsFrameHost(CMainFrame& frame) : m_frame(frame) {}

    CCmdTarget& FrameCommands() override;
    void PostToFolderView(int command) override;
    void PostToFrame(int command) override;
    void OnDropFile(const QList<QUrl>& urls) override;

private:
    CMainFrame& m_frame;
};

// The hosts of one frame, made together.
class FolderFrameHost {
public:
    explicit FolderFrameHost(CMainFrame& frame)
        : tree(frame), checks(frame), listState(frame), listTree(frame), listCommands(frame)
    {
    }
    LockedListHosts Lists() { return {listState, listTree, listCommands}; }

    FolderTreeFrameHost tree;
    FolderChecksFrameHost checks;
    ListStateFrameHost listState;
    ListTreeFrameHost listTree;
    ListCommandsFrameHost listCommands;
};
