#pragma once
// The main frame and the application as the folder tree view and the
// restriction checks see them.
#include "model/FolderChecks.h"
#include "views/AdminViewFolders.h"

class CMainFrame;

class FolderFrameHost : public FolderViewHost, public FolderCheckHost {
public:
    explicit FolderFrameHost(CMainFrame& frame) : m_frame(frame) {}

    // FolderViewHost
    int GetViewMode() const override;
    void SwitchView(int mode) override;
    void CreateViews() override;
    void PostCommand(int id) override;
    void SetStatusText(const QString& text) override;
    WinFs* FileSystem() override;
    bool IsProtectionOn() const override;
    void UseEditAccelerators(bool editing) override;
    void RunIdle() override;
    bool RunFrameCommand(int id) override;
    std::optional<FolderNode*> GetAttrSelection() const override;
    QString GetAttrCaption(bool isVisibility) const override;
    void OnRefreshBranch(FolderNode* item) override;

    // FolderCheckHost
    const void* GetMainWnd() const override;
    const void* GetViewWnd() const override;
    int GetUserCount() const override;
    // Both hosts mark the document.
    void SetModified(bool modified) override;
    void RefreshListViews() override;
    void SelectItem(FolderNode* item, bool switchToTree) override;
    bool ShowUsbNotice(const void* owner) override;

private:
    CMainFrame& m_frame;
};
