#pragma once
// The framework's application object: the last command target of the
// routing, the owner of the document template and the main window, and the
// idle pass that runs the update handlers of the main window's bars and
// caption once the event queue has drained.
#include "platform/CmdTarget.h"

#include <QObject>
#include <QPointer>

#include <memory>

class CDocument;
class CFrameWnd;
class CSingleDocTemplate;
class QTimer;

class CWinApp : public QObject, public CCmdTarget {
    Q_OBJECT
public:
    CWinApp();
    ~CWinApp() override;
    // The one application object; null when none exists.
    static CWinApp* Instance();

    CFrameWnd* GetMainWnd() const { return m_pMainWnd; }
    void SetMainWnd(CFrameWnd* frame) { m_pMainWnd = frame; }

    void AddDocTemplate(std::unique_ptr<CSingleDocTemplate> docTemplate);
    CSingleDocTemplate* GetDocTemplate() const { return m_docTemplate.get(); }
    // Opens a document (new with an empty path) through the template.
    virtual CDocument* OpenDocumentFile(const QString& path);
    // New document (command 57600).
    virtual void OnFileNew();
    // Exit (command 57665): closes the main window the usual way.
    virtual void OnAppExit();
    // Asks every document to save its changes; false when one refused.
    bool SaveAllModified();

    virtual bool InitInstance() { return true; }
    virtual int ExitInstance() { return 0; }
    // InitInstance, the event loop while it succeeded, then ExitInstance.
    int Run();

    // One step of idle work; count 0 updates the main window's elements.
    // True while more idle work is left.
    virtual bool OnIdle(int count);
    // Idle steps until none is left, at once.
    void RunIdleLoop();
    // Arranges an idle pass once the waiting events are handled.
    void ScheduleIdle();

    virtual void WinHelp(quintptr /*data*/, unsigned /*command*/) {}

    // The profile: "HKCU\\Software\\<key>\\<application title>\\<section>" once
    // a registry key is set; before that reads give the default and writes
    // fail.
    void SetRegistryKey(const QString& key);
    QString ProfileKeyPath(const QString& section) const;
    int GetProfileInt(const QString& section, const QString& entry, int def) const;
    bool WriteProfileInt(const QString& section, const QString& entry, int value);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QPointer<CFrameWnd> m_pMainWnd;
    std::unique_ptr<CSingleDocTemplate> m_docTemplate;
    QString m_registryKey;
    QString m_profileName;
    QTimer* m_idleTimer = nullptr;
    bool m_idleScheduled = false;
};
