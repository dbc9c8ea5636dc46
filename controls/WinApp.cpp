/*
 * Publishes the application object, drives the idle updates and keeps integer settings in a
 * registry profile. An event filter on the Qt application and a one-second timer both lead to
 * ScheduleIdle, which queues at most one pass at a time; that pass runs RunIdleLoop, and OnIdle
 * refreshes the main window. Document requests are forwarded to the template set by AddDocTemplate
 * and do nothing without one. SetRegistryKey has to run before the profile functions can reach a
 * key.
 */
#include "controls/WinApp.h"

#include "controls/DocTemplate.h"
#include "controls/FrameWnd.h"
#include "platform/MessagePump.h"
#include "platform/RegKey.h"
#include "platform/Resource.h"
#include "platform/Texts.h"

#include <QCoreApplication>
#include <QTimer>

namespace {
CWinApp* g_app = nullptr;
}

CWinApp* CWinApp::Instance()
{
    return g_app;
}

CWinApp::CWinApp()
{
    g_app = this;
    AddCommand(ID_FILE_NEW, [this] { OnFileNew(); });
    AddCommand(ID_APP_EXIT, [this] { OnAppExit(); });
    // The Qt application has to exist before this object is built; otherwise the filter is not
    // installed and input starts no idle pass.
    if (QCoreApplication* qapp = QCoreApplication::instance())
        qapp->installEventFilter(this);
    // Changes that come without input (a posted notice, another process)
    // still reach the caption and the bars.
    m_idleTimer = new QTimer(this);
    constexpr int kIdleIntervalMs = 1000;
    m_idleTimer->setInterval(kIdleIntervalMs);
    connect(m_idleTimer, &QTimer::timeout, this, [this] { ScheduleIdle(); });
    m_idleTimer->start();
}

CWinApp::~CWinApp()
{
    if (QCoreApplication* qapp = QCoreApplication::instance())
        qapp->removeEventFilter(this);
    // The frame goes before the template that owns the document.
    if (m_pMainWnd) {
        // m_pMainWnd is a QPointer: a frame destroyed earlier has already made it null, so it is
        // not deleted twice.
        m_pMainWnd->m_bAutoDelete = false;
        delete m_pMainWnd.data();
    }
    m_docTemplate.reset();
    // If a later application object has taken over the pointer, it stays.
    if (g_app == this)
        g_app = nullptr;
}

void CWinApp::AddDocTemplate(std::unique_ptr<CSingleDocTemplate> docTemplate)
{
    m_docTemplate = std::move(docTemplate);
}

CDocument* CWinApp::OpenDocumentFile(const QString& path)
{
    return m_docTemplate ? m_docTemplate->OpenDocumentFile(path) : nullptr;
}

void CWinApp::OnFileNew()
{
    if (m_docTemplate)
        m_docTemplate->OpenDocumentFile(QString());
}

void CWinApp::OnAppExit()
{
    if (m_pMainWnd)
        m_pMainWnd->close();
}

bool CWinApp::SaveAllModified()
{
    return !m_docTemplate || m_docTemplate->SaveAllModified();
}

int CWinApp::Run()
{
    int code = 0;
    if (InitInstance())
        code = QCoreApplication::exec();
    const int exitCode = ExitInstance();
    // ExitInstance runs even when InitInstance failed. A non-zero code from the event loop takes
    // precedence over its result.
    return code != 0 ? code : exitCode;
}

bool CWinApp::OnIdle(int count)
{
    // RunIdleLoop passes 0, then 1: the first call updates and asks for more, the second returns
    // false and ends the loop. An override has to return false at some count, or the loop never
    // ends.
    if (count == 0) {
        if (m_pMainWnd)
            m_pMainWnd->OnIdleUpdateCmdUI();
        return true;
    }
    return false;
}

void CWinApp::RunIdleLoop()
{
    for (int count = 0; OnIdle(count); ++count) {
    }
}

void CWinApp::ScheduleIdle()
{
    if (m_idleScheduled)
        return;
    m_idleScheduled = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the work, so that an event raised during the pass can queue another one.
        m_idleScheduled = false;
        RunIdleLoop();
    });
}

bool CWinApp::eventFilter(QObject* watched, QEvent* e)
{
    switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::FocusIn:
    case QEvent::WindowActivate:
    case QEvent::Show:
        ScheduleIdle();
        break;
    default:
        if (e->type() == CommandEvent::EventType())
            ScheduleIdle();
        break;
    }
    return QObject::eventFilter(watched, e);
}

void CWinApp::SetRegistryKey(const QString& key)
{
    m_registryKey = key;
    // The application's title names the profile; without one, the program's
    // name does.
    m_profileName = LoadString(AFX_IDS_APP_TITLE);
    if (m_profileName.isEmpty())
        m_profileName = QCoreApplication::applicationName();
}

QString CWinApp::ProfileKeyPath(const QString& section) const
{
    if (m_registryKey.isEmpty() || m_profileName.isEmpty())
        return QString();
    return QStringLiteral("HKCU\\Software\\%1\\%2\\%3").arg(m_registryKey, m_profileName, section);
}

int CWinApp::GetProfileInt(const QString& section, const QString& entry, int def) const
{
    const QString path = ProfileKeyPath(section);
    if (path.isEmpty())
        return def;
    RegKey key(path, false);
    if (!key.IsOpen() || !key.HasValue(entry))
        return def;
    // A negative value survives the unsigned storage: -1 is written as 0xFFFFFFFF and cast back to
    // -1.
    return static_cast<int>(key.GetDWORD(entry, static_cast<uint32_t>(def)));
}

bool CWinApp::WriteProfileInt(const QString& section, const QString& entry, int value)
{
    const QString path = ProfileKeyPath(section);
    if (path.isEmpty())
        return false;
    RegKey key(path, true);
    return key.IsOpen() && key.SetDWORD(entry, static_cast<uint32_t>(value));
}
