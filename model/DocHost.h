#pragma once
// What the configuration document and the Folders section ask of the
// application, the main frame and the views around them. The GUI implements
// it; a run without windows (tests, benchmarks, the fuzz target) takes the
// defaults, which show nothing and let everything go ahead.
//
// The same object is the folder tree's host, so that the application's
// mark-modified-on-load flag is one flag for the tree's reset, the Folders
// section, the legacy import and the document.
#include "model/FolderTree.h"

#include <QString>

#include <vector>

class CDocument;

class DocHost : public FolderTreeHost {
public:
    // --- the application (CAdminApp)
    // m_bMarkModifiedOnLoad, set through FolderTreeHost::SetMarkModifiedOnLoad.
    virtual bool GetMarkModifiedOnLoad() const { return false; }
    // m_docPath.
    virtual QString GetDocPath() const { return {}; }
    virtual void SetDocPath(const QString& /*path*/) {}
    // The default folder's "Quorvanta.QV" (Windows path).
    virtual QString GetDefaultDocPath() const { return {}; }
    // The cached protection state (m_bProtectionOn).
    virtual bool IsProtectionOn() const { return false; }
    // Applies the protection with the current rule files.
    virtual void ApplyProtection() {}
    // Pauses (false) or resumes (true) the protection.
    virtual void SetProtection(bool /*on*/) {}
    // Runs the idle handlers once (command states, caption).
    virtual void RunIdleLoop() {}
    // Whether the protection stays on when the program ends; false keeps the
    // program open.
    virtual bool DecideProtectionOnExit() { return true; }
    // The account name shown in the status bar (m_accountName).
    virtual QString GetAccountName() const { return {}; }

    // --- the progress window and its text lines (1 and 2)
    virtual bool HasProgressWindow() const { return false; }
    virtual void CreateProgressWindow() {}
    virtual void DestroyProgressWindow() {}
    virtual void ShowProgressWindow(bool /*show*/) {}
    virtual void SetProgressLine(int /*line*/, const QString& /*text*/) {}

    // --- the main frame (CMainFrame)
    // Owner of the document's message boxes.
    virtual const void* GetMainWnd() const { return nullptr; }
    // Queues a command to the main window (code 1); it runs at the next pass
    // of the message loop or inside PumpWaitingMessages.
    virtual void PostCommand(int /*id*/) {}
    // Repaints the main window at once.
    virtual void UpdateMainWindow() {}
    // Creates the hidden views when they do not exist yet.
    virtual void CreateViews() {}
    // No rule-file build runs while suspended.
    virtual void SetBuildSuspended(bool /*suspended*/) {}
    // The close-time checks; false keeps the program open.
    virtual bool BeforeExitCheck() { return true; }
    virtual void PrepareClose() {}
    // 0, 1, 2: a list view or the folder tree; 3: the filters view.
    virtual int GetViewMode() const { return 2; }
    // The path that Refresh all selects again.
    virtual QString GetReselectPath() const { return {}; }
    virtual void SetReselectPath(const QString& /*path*/) {}

    // --- the folder tree view
    virtual QString GetSelectedPath() const { return {}; }
    // Selects the item of path without switching views.
    virtual void SelectPath(const QString& /*path*/) {}
    // Refills the list views for all items and the current user.
    virtual void RefreshListViews() {}

    // --- the filters view
    // The filter rows were read from a configuration or a legacy archive
    // (and shown for the current user): the first row is selected.
    virtual void FilterRowsLoaded() {}

    // --- the framework
    virtual void PumpWaitingMessages() {}
    // A pause of ms milliseconds (tests never wait).
    virtual void Sleep(int /*ms*/) {}
    virtual void BeginWaitCursor() {}
    virtual void EndWaitCursor() {}
    // The Save As prompt for the document's file type; empty when cancelled.
    virtual QString PromptSaveAsName(const CDocument& /*doc*/) { return {}; }
};

// Shows the wait cursor for a scope.
class DocWaitCursor {
public:
    explicit DocWaitCursor(DocHost* host) : m_host(host)
    {
        if (m_host)
            m_host->BeginWaitCursor();
    }
    ~DocWaitCursor()
    {
        if (m_host)
            m_host->EndWaitCursor();
    }
    DocWaitCursor(const DocWaitCursor&) = delete;
    DocWaitCursor& operator=(const DocWaitCursor&) = delete;

private:
    DocHost* m_host;
};

// Suspends the rule-file build for a scope.
class DocBuildSuspension {
public:
    explicit DocBuildSuspension(DocHost* host) : m_host(host)
    {
        if (m_host)
            m_host->SetBuildSuspended(true);
    }
    ~DocBuildSuspension()
    {
        if (m_host)
            m_host->SetBuildSuspended(false);
    }
    DocBuildSuspension(const DocBuildSuspension&) = delete;
    DocBuildSuspension& operator=(const DocBuildSuspension&) = delete;

private:
    DocHost* m_host;
};

// Test double: keeps the application state it is told, answers from its
// fields and logs every call that matters for the order of events.
class FakeDocHost : public DocHost {
public:
    // FolderTreeHost
    void SetStatusText(const QString& text) override { m_statusText = text; }
    void SetMarkModifiedOnLoad(bool on) override { m_markModifiedOnLoad = on; }

    bool GetMarkModifiedOnLoad() const override { return m_markModifiedOnLoad; }
    QString GetDocPath() const override { return m_docPath; }
    void SetDocPath(const QString& path) override { m_docPath = path; }
    QString GetDefaultDocPath() const override { return m_defaultDocPath; }
    bool IsProtectionOn() const override { return m_protectionOn; }
    void ApplyProtection() override { Log(QStringLiteral("ApplyProtection")); }
    void SetProtection(bool on) override { Log(QStringLiteral("SetProtection(%1)").arg(on)); }
    void RunIdleLoop() override { Log(QStringLiteral("RunIdleLoop")); }
    bool DecideProtectionOnExit() override
    {
        Log(QStringLiteral("DecideProtectionOnExit"));
        return m_decideOnExit;
    }
    QString GetAccountName() const override { return m_accountName; }

    bool HasProgressWindow() const override { return m_progressOpen; }
    void CreateProgressWindow() override
    {
        m_progressOpen = true;
        ++m_progressCreated;
    }
    void DestroyProgressWindow() override { m_progressOpen = false; }
    void SetProgressLine(int line, const QString& text) override { m_progressLines[line == 1 ? 0 : 1] = text; }

    void PostCommand(int id) override { m_postedCommands.push_back(id); }
    void SetBuildSuspended(bool suspended) override { Log(QStringLiteral("SetBuildSuspended(%1)").arg(suspended)); }
    bool BeforeExitCheck() override
    {
        Log(QStringLiteral("BeforeExitCheck"));
        return m_beforeExit;
    }
    void PrepareClose() override { Log(QStringLiteral("PrepareClose")); }
    int GetViewMode() const override { return m_viewMode; }
    QString GetReselectPath() const override { return m_reselectPath; }
    void SetReselectPath(const QString& path) override { m_reselectPath = path; }
    QString GetSelectedPath() const override { return m_selectedPath; }
    void SelectPath(const QString& path) override { Log(QStringLiteral("SelectPath(%1)").arg(path)); }
    void RefreshListViews() override { Log(QStringLiteral("RefreshListViews")); }
    void FilterRowsLoaded() override { Log(QStringLiteral("FilterRowsLoaded")); }
    void PumpWaitingMessages() override { Log(QStringLiteral("Pump")); }
    void Sleep(int ms) override { Log(QStringLiteral("Sleep(%1)").arg(ms)); }
    QString PromptSaveAsName(const CDocument&) override
    {
        Log(QStringLiteral("PromptSaveAsName"));
        return m_saveAsName;
    }

    void Log(const QString& entry) { m_log.push_back(entry); }

    QString m_statusText;
    bool m_markModifiedOnLoad = false;
    QString m_docPath;
    QString m_defaultDocPath;
    bool m_protectionOn = false;
    bool m_decideOnExit = true;
    bool m_beforeExit = true;
    QString m_accountName;
    bool m_progressOpen = false;
    int m_progressCreated = 0;
    QString m_progressLines[2];
    std::vector<int> m_postedCommands;
    int m_viewMode = 2;
    QString m_reselectPath;
    QString m_selectedPath;
    QString m_saveAsName;
    std::vector<QString> m_log;
};
