#pragma once
// The protection wizard's view of the running program: the main frame's
// attribute layer, the folder tree view's selection and label edit, the
// user names, the view switch and the idle loop.
#include "model/WizardRun.h"

class CAdminViewFolders;
class CMainFrame;
class CWinApp;
class QWidget;

class WizardFrameHost : public WizardHost {
public:
    // app: the application whose main window is the frame; it outlives the
    // host.
    explicit WizardFrameHost(CWinApp& app) : m_app(app) {}

    // The application's main frame; null while there is none.
    CMainFrame* Frame() const;
    // Ready while the main frame has its settings.
    bool IsReady() const;

    AttrCommands& Attrs() override;
    FolderNode* GetSelectedItem() const override;
    bool EndLabelEditIfActive() override;
    QString GetUserNameById(uint16_t id) const override;
    ViewMode GetViewMode() const override;
    void SwitchView(ViewMode mode) override;
    void RunIdleLoop() override;

private:
    CAdminViewFolders* FolderView() const;

    CWinApp& m_app;
};

// The wizard service over the running program; the owner of RunAdminApp's
// services installs it.
class QtProtectionWizard;
QtProtectionWizard MakeProgramWizard(WizardFrameHost& host);
