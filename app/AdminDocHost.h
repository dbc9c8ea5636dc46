#pragma once
// The document's four roles and the folder tree's host, played by the
// application object and the main frame: the application's paths, flags,
// protection calls, build flag and close checks; the progress window; the
// posted commands and the idle pass; the frame's views, the wait cursor and
// the Save As prompt through the program's file-dialog service.
#include "model/DocHosts.h"

#include <QPointer>

class CAdminApp;
class CMainFrame;

class AdminDocHost : public DocAppHost, public DocProgressHost, public DocCommandHost, public DocViewHost {
public:
    explicit AdminDocHost(CAdminApp& app) : m_app(app) {}
    // The frame the document template made for the document; until then
    // (and once it is gone) the frame's parts are left out.
    void SetFrame(CMainFrame* frame);
    CMainFrame* Frame() const;

    // --- FolderTreeHost
    void SetStatusText(const QString& text) override;
    void SetMarkModifiedOnLoad(bool on) override;
    QString GetHomeDir() const override;
    QString GetWorkingFolder() const override;
    void LetWaitingMessagesThrough() override;

    // --- the application
    bool GetMarkModifiedOnLoad() const override;
    QString GetDocPath() const override;
    void SetDocPath(const QString& path) override;
    QString GetDefaultDocPath() const override;
    QString GetAccountName() const override;
    bool IsProtectionOn() const override;
    void ApplyProtection() override;
    void SetProtection(bool on) override;
    void SetBuildSuspended(bool suspended) override;
    bool BeforeExitCheck() override;
    bool DecideProtectionOnExit() override;
    void PrepareClose() override;

    // --- the progress window
    bool HasProgressWindow() const override;
    void CreateProgressWindow() override;
    void DestroyProgressWindow() override;
    void ShowProgressWindow(bool show) override;
    void SetProgressLine(int line, const QString& text) override;

    // --- the message loop
    void PostCommand(int id) override;
    void RunIdleLoop() override;
    void PumpWaitingMessages() override;
    void Sleep(int ms) override;

    // --- the windows
    const void* GetMainWnd() const override;
    void UpdateMainWindow() override;
    void CreateViews() override;
    void FilterRowsLoaded() override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    QString PromptSaveAsName(const CDocument& doc) override;
    bool ValidateBeforeSave() override;

private:
    CAdminApp& m_app;
    QPointer<CMainFrame> m_frame;
};
