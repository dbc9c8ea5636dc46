#pragma once
// What the configuration document and the Folders section ask of the
// program around them, in four small roles: the application's state, the
// progress window, the message loop, and the windows. The GUI implements
// them; a run without windows (tests, benchmarks, the fuzz target) leaves a
// role out and gets its default, which shows nothing and lets everything go
// ahead.
//
// The views follow the document through the folder tree's notices (reset,
// refresh) and the holders' observers, not through these roles.
#include "model/FolderTree.h"

#include <QString>

#include <cstddef>

class CDocument;

// The application: its protection state, its document path and the
// decisions taken when the program closes. It is the folder tree's host as
// well, so that the mark-modified-on-load flag is one flag for the tree's
// reset, the Folders section, the legacy import and the document.
class DocAppHost : public FolderTreeHost {
public:
    // m_bMarkModifiedOnLoad, set through FolderTreeHost::SetMarkModifiedOnLoad.
    virtual bool GetMarkModifiedOnLoad() const { return false; }
    // m_docPath.
    virtual QString GetDocPath() const { return {}; }
    virtual void SetDocPath(const QString& /*path*/) {}
    // The default folder's "Quorvanta.QV" (Windows path).
    virtual QString GetDefaultDocPath() const { return {}; }
    // The account name shown in the status bar (m_accountName).
    virtual QString GetAccountName() const { return {}; }
    // The cached protection state (m_bProtectionOn).
    virtual bool IsProtectionOn() const { return false; }
    // Applies the protection with the current rule files.
    virtual void ApplyProtection() {}
    // Pauses (false) or resumes (true) the protection.
    virtual void SetProtection(bool /*on*/) {}
    // No rule-file build runs while suspended.
    virtual void SetBuildSuspended(bool /*suspended*/) {}
    // The close-time checks; false keeps the program open.
    virtual bool BeforeExitCheck() { return true; }
    // Whether the protection stays on when the program ends; false keeps the
    // program open.
    virtual bool DecideProtectionOnExit() { return true; }
    virtual void PrepareClose() {}
};

// The progress window and its two text lines (1 and 2).
class DocProgressHost {
public:
    virtual ~DocProgressHost() = default;
    virtual bool HasProgressWindow() const { return false; }
    virtual void CreateProgressWindow() {}
    virtual void DestroyProgressWindow() {}
    virtual void ShowProgressWindow(bool /*show*/) {}
    virtual void SetProgressLine(int /*line*/, const QString& /*text*/) {}
};

// The message loop: posted commands and the idle pass.
class DocCommandHost {
public:
    virtual ~DocCommandHost() = default;
    // Queues a command to the main window (code 1); it runs at the next pass
    // of the message loop or inside PumpWaitingMessages.
    virtual void PostCommand(int /*id*/) {}
    // Runs the idle handlers once (command states, caption).
    virtual void RunIdleLoop() {}
    virtual void PumpWaitingMessages() {}
    // A pause of ms milliseconds (tests never wait).
    virtual void Sleep(int /*ms*/) {}
};

// The windows: what the views are told and what the user is shown.
class DocViewHost {
public:
    virtual ~DocViewHost() = default;
    // Owner of the document's message boxes.
    virtual const void* GetMainWnd() const { return nullptr; }
    // Repaints the main window at once.
    virtual void UpdateMainWindow() {}
    // Creates the hidden views when they do not exist yet.
    virtual void CreateViews() {}
    // The filter rows were read from a configuration or a legacy archive
    // (and shown for the current user): the first row is selected.
    virtual void FilterRowsLoaded() {}
    virtual void BeginWaitCursor() {}
    virtual void EndWaitCursor() {}
    // The Save As prompt for the document's file type; empty when cancelled.
    virtual QString PromptSaveAsName(const CDocument& /*doc*/) { return {}; }
    // Asked before Apply changes and Save As save; false saves nothing.
    virtual bool ValidateBeforeSave() { return true; }
};

// The roles a document is given; a role left out is answered by its
// default.
struct DocHosts {
    DocHosts() = default;
    DocHosts(std::nullptr_t) {}
    // One object that plays every role.
    template <typename H> DocHosts(H* all) : app(all), progress(all), commands(all), views(all) {}

    DocAppHost* app = nullptr;
    DocProgressHost* progress = nullptr;
    DocCommandHost* commands = nullptr;
    DocViewHost* views = nullptr;

    DocAppHost& App() const;
    DocProgressHost& Progress() const;
    DocCommandHost& Commands() const;
    DocViewHost& Views() const;
};

using DocWaitCursor = ScopedWaitCursor<DocViewHost>;

// Suspends the rule-file build for a scope.
class DocBuildSuspension {
public:
    explicit DocBuildSuspension(DocAppHost& app) : m_app(app) { m_app.SetBuildSuspended(true); }
    ~DocBuildSuspension() { m_app.SetBuildSuspended(false); }
    DocBuildSuspension(const DocBuildSuspension&) = delete;
    DocBuildSuspension& operator=(const DocBuildSuspension&) = delete;

private:
    DocAppHost& m_app;
};
