#pragma once
// The main frame and the application as the folder tree view, the
// restriction checks and the lists see them.
#include "model/FolderChecks.h"
#include "views/AdminViewFolders.h"
#include "views/AdminViewLocked.h"

class CMainFrame;

// The main frame as the host of the folder tree view, of the checks and of
// the locked-folders and restricted lists.
class FolderFrameHost : public FolderViewHost, public FolderCheckHost, public LockedListHost {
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
    QString GetAttrCaption(AttrHalf half) const override;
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

    // LockedListHost
    uint16_t GetCurrentUser() const override;
    QString GetUserNameById(uint16_t id) const override;
    QSize GetFolderViewSize() const override;
    FolderNode* GetSelectedItem() const override;
    void SelectFirstTopItem() override;
    void LockItem(FolderNode* item, int slot, unsigned mask) override;
    void RestrictItem(FolderNode* item, int user) override;
    int TrackItemMenu(QWidget* owner, const QPoint& globalPos) override;
    void UpdateAttributeCommand(CCmdUI& ui) override;
    void SetAttribute(AttrCommandArgs args) override;
    void PostToFolderView(int command) override;
    void PostToFrame(int command) override;
    void OnUpdateRemovePasswords(CCmdUI& ui) override;
    void OnRemovePasswords() override;
    void OnUpdateUnrestrict(CCmdUI& ui) override;
    void OnUnrestrict() override;
    void OnDropFile(const QList<QUrl>& urls) override;

private:
    CMainFrame& m_frame;
};
