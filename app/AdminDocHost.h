#pragma once
// What the configuration document and the folder tree ask of the program,
// answered by the application object and the main frame: the application's
// paths, flags, protection calls and progress window; the frame's views,
// build flag, close checks and the posted commands; the Save As prompt
// through the program's file-dialog service.
#include "model/DocHost.h"

class CAdminApp;
class CMainFrame;

class AdminDocHost : public DocHost {
public:
    explicit AdminDocHost(CAdminApp& app) : m_app(app) {}

    // --- FolderTreeHost
    void SetStatusText(const QString& text) override;
    void SetMarkModifiedOnLoad(bool on) override;
    QString GetHomeDir() const override;
    QString GetWorkingFolder() const override;

    // --- the application
    bool GetMarkModifiedOnLoad() const override;
    QString GetDocPath() const override;
    void SetDocPath(const QString& path) override;
    QString GetDefaultDocPath() const override;
    bool IsProtectionOn() const override;
    void ApplyProtection() override;
    void SetProtection(bool on) override;
    void RunIdleLoop() override;
    bool DecideProtectionOnExit() override;
    QString GetAccountName() const override;

    // --- the progress window
    bool HasProgressWindow() const override;
    void CreateProgressWindow() override;
    void DestroyProgressWindow() override;
    void ShowProgressWindow(bool show) override;
    void SetProgressLine(int line, const QString& text) override;

    // --- the main frame
    const void* GetMainWnd() const override;
    void PostCommand(int id) override;
    void UpdateMainWindow() override;
    void CreateViews() override;
    void SetBuildSuspended(bool suspended) override;
    bool BeforeExitCheck() override;
    void PrepareClose() override;
    int GetViewMode() const override;
    QString GetReselectPath() const override;
    void SetReselectPath(const QString& path) override;

    // --- the folder tree view
    QString GetSelectedPath() const override;
    void SelectPath(const QString& path) override;
    void RefreshListViews() override;
    void FilterRowsLoaded() override;

    // --- the framework
    void PumpWaitingMessages() override;
    void Sleep(int ms) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    QString PromptSaveAsName(const CDocument& doc) override;

private:
    static CMainFrame* Frame();

    CAdminApp& m_app;
};
