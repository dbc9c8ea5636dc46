/*
 * Stands in for the application around a document with plain public fields that a test can set
 * beforehand and read afterwards. Setters and getters of the same state meet in one field, while
 * calls whose order matters append a text to m_log. Some calls leave no log entry, so their place
 * among the logged events can't be read back.
 */
#pragma once
// Plays every role the document asks for: keeps the application state it is
// told, answers from its fields and logs every call that matters for the
// order of events. Added to a folder tree as an observer, it logs the
// tree's refresh pair too.
#include "model/DocHosts.h"
#include "model/FolderTree.h"

#include <QString>

#include <vector>

class FakeDocHost : public DocAppHost,
                    public DocProgressHost,
                    public DocCommandHost,
                    public DocViewHost,
                    public FolderTreeObserver {
public:
    // FolderTreeHost
    void SetStatusText(const QString& text) override { m_statusText = text; }
    // Writes the field that GetMarkModifiedOnLoad reads, so what is set through one role is seen
    // through the other.
    void SetMarkModifiedOnLoad(bool on) override { m_markModifiedOnLoad = on; }

    // DocAppHost
    bool GetMarkModifiedOnLoad() const override { return m_markModifiedOnLoad; }
    QString GetDocPath() const override { return m_docPath; }
    void SetDocPath(const QString& path) override { m_docPath = path; }
    QString GetDefaultDocPath() const override { return m_defaultDocPath; }
    QString GetAccountName() const override { return m_accountName; }
    bool IsProtectionOn() const override { return m_protectionOn; }
    void ApplyProtection() override { Log(QStringLiteral("ApplyProtection")); }
    // Only logs: m_protectionOn stays as it was, so IsProtectionOn keeps its answer until the
    // field itself is set. The bool is formatted as a number, so true gives "SetProtection(1)".
    void SetProtection(bool on) override { Log(QStringLiteral("SetProtection(%1)").arg(on)); }
    void SetBuildSuspended(bool suspended) override { Log(QStringLiteral("SetBuildSuspended(%1)").arg(suspended)); }
    bool BeforeExitCheck() override
    {
        Log(QStringLiteral("BeforeExitCheck"));
        return m_beforeExit;
    }
    bool DecideProtectionOnExit() override
    {
        Log(QStringLiteral("DecideProtectionOnExit"));
        return m_decideOnExit;
    }
    void PrepareClose() override { Log(QStringLiteral("PrepareClose")); }

    // DocProgressHost
    bool HasProgressWindow() const override { return m_progressOpen; }
    void CreateProgressWindow() override
    {
        m_progressOpen = true;
        // Counts creations and is not lowered on destroy: create, destroy, create leaves 2 with
        // the window open.
        ++m_progressCreated;
    }
    void DestroyProgressWindow() override { m_progressOpen = false; }
    void SetProgressLine(int line, const QString& text) override { m_progressLines[line == 1 ? 0 : 1] = text; }

    // DocCommandHost
    void PostCommand(int id) override { m_postedCommands.push_back(id); }
    void RunIdleLoop() override { Log(QStringLiteral("RunIdleLoop")); }
    void PumpWaitingMessages() override { Log(QStringLiteral("Pump")); }
    // Returns at once without waiting; Sleep(50) just logs "Sleep(50)".
    void Sleep(int ms) override { Log(QStringLiteral("Sleep(%1)").arg(ms)); }

    // DocViewHost
    void FilterRowsLoaded() override { Log(QStringLiteral("FilterRowsLoaded")); }
    // Ignores the document and returns m_saveAsName, which is a null string until a test sets it.
    QString PromptSaveAsName(const CDocument&) override
    {
        Log(QStringLiteral("PromptSaveAsName"));
        return m_saveAsName;
    }
    bool ValidateBeforeSave() override { return m_validateBeforeSave; }

    // FolderTreeObserver
    void BeginRefresh(FolderNode* item) override
    {
        // The entry tells only whether an item was passed, not which one; a null item gives the
        // plain name.
        Log(item ? QStringLiteral("BeginRefresh(item)") : QStringLiteral("BeginRefresh"));
    }
    void EndRefresh(FolderNode* item) override
    {
        Log(item ? QStringLiteral("EndRefresh(item)") : QStringLiteral("EndRefresh"));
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
    QString m_saveAsName;
    bool m_validateBeforeSave = true;
    // Entries stay in call order and nothing here clears them, so events from a test's setup
    // remain in front of later ones.
    std::vector<QString> m_log;
};
