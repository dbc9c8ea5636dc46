/*
 * Passes the requests of the document and the folder tree on to the application object, the main
 * frame, or directly to Qt and the message pump. The application is held by reference and is used
 * without a check. The frame is held by a guarded pointer that is tested at each use, so calls
 * made before SetFrame or after the frame's destruction are skipped or get a fallback. The frame
 * pointer is the only state added here; paths, flags and the progress window are read from the
 * application at each call.
 */
#include "app/AdminDocHost.h"

#include "app/AdminApp.h"
#include "app/FileDialogService.h"
#include "app/FolderFrameHost.h"
#include "app/MainFrame.h"
#include "app/StartupServices.h"
#include "controls/ProgressWindow.h"
#include "platform/Document.h"
#include "platform/MessagePump.h"
#include "views/AdminViewFolders.h"

#include <QGuiApplication>
#include <QThread>

void AdminDocHost::SetFrame(CMainFrame* frame)
{
    m_frame = frame;
}

CMainFrame* AdminDocHost::Frame() const
{
    return m_frame.data();
}

// ---------------------------------------------------------------- FolderTreeHost

void AdminDocHost::SetStatusText(const QString& text)
{
    // An empty text is the idle prompt, which the application asks for with
    // a null one.
    m_app.SetStatusText(text.isEmpty() ? QString() : text);
}

void AdminDocHost::SetMarkModifiedOnLoad(bool on)
{
    m_app.SetMarkModifiedOnLoad(on);
}

QString AdminDocHost::GetHomeDir() const
{
    return m_app.Services().startup.ProgramFolder();
}

QString AdminDocHost::GetWorkingFolder() const
{
    return m_app.m_workingFolder;
}

void AdminDocHost::LetWaitingMessagesThrough()
{
    ::PumpWaitingMessages();
}

// ---------------------------------------------------------------- the application

bool AdminDocHost::GetMarkModifiedOnLoad() const
{
    return m_app.GetMarkModifiedOnLoad();
}

QString AdminDocHost::GetDocPath() const
{
    return m_app.GetDocPath();
}

void AdminDocHost::SetDocPath(const QString& path)
{
    m_app.SetDocPath(path);
}

QString AdminDocHost::GetDefaultDocPath() const
{
    return m_app.GetDefaultDocPath();
}

bool AdminDocHost::IsProtectionOn() const
{
    return m_app.IsProtectionOn();
}

void AdminDocHost::ApplyProtection()
{
    m_app.ApplyProtection();
}

void AdminDocHost::SetProtection(bool on)
{
    m_app.SetProtection(on);
}

void AdminDocHost::RunIdleLoop()
{
    m_app.RunIdleLoop();
}

bool AdminDocHost::DecideProtectionOnExit()
{
    return m_app.DecideProtectionOnExit();
}

QString AdminDocHost::GetAccountName() const
{
    return m_app.m_accountName;
}

// ---------------------------------------------------------------- progress window

bool AdminDocHost::HasProgressWindow() const
{
    return m_app.GetProgressWindow() != nullptr;
}

void AdminDocHost::CreateProgressWindow()
{
    m_app.CreateProgressWindow();
    // Fetched again after the creation, so a creation that yields no window is passed over.
    if (SysProgress* progress = m_app.GetProgressWindow())
        progress->Show(1);
}

void AdminDocHost::DestroyProgressWindow()
{
    m_app.DestroyProgressWindow();
}

void AdminDocHost::ShowProgressWindow(bool show)
{
    CAdminApp::ProgressPauseResume(show ? 1 : 0);
}

void AdminDocHost::SetProgressLine(int line, const QString& text)
{
    // Without a progress window the text is dropped, so a caller need not ask HasProgressWindow
    // first.
    if (SysProgress* progress = m_app.GetProgressWindow())
        progress->SetLine(line, text);
}

// ---------------------------------------------------------------- the main frame

const void* AdminDocHost::GetMainWnd() const
{
    return m_app.GetMainWnd();
}

void AdminDocHost::PostCommand(int id)
{
    CMainFrame* frame = Frame();
    // Without a frame the command goes to the application's main window, and with neither it is
    // dropped. The casts give both branches the same pointer type.
    QObject* target = frame ? static_cast<QObject*>(frame) : static_cast<QObject*>(m_app.GetMainWnd());
    if (target)
        ::PostCommand(target, id);
}

void AdminDocHost::UpdateMainWindow()
{
    // repaint draws at once instead of waiting for the event loop, so the window is brought up to
    // date even in the middle of a long operation.
    if (CMainFrame* frame = Frame(); frame && frame->isVisible())
        frame->repaint();
}

void AdminDocHost::CreateViews()
{
    if (CMainFrame* frame = Frame())
        frame->CreateViews();
}

void AdminDocHost::SetBuildSuspended(bool suspended)
{
    if (CMainFrame* frame = Frame())
        frame->SetBuildSuspended(suspended);
}

bool AdminDocHost::BeforeExitCheck()
{
    CMainFrame* frame = Frame();
    // With no frame nothing can object, so the answer is true.
    return !frame || frame->BeforeExitCheck();
}

void AdminDocHost::PrepareClose()
{
    if (CMainFrame* frame = Frame())
        frame->PrepareClose();
}

// ---------------------------------------------------------------- the framework

void AdminDocHost::PumpWaitingMessages()
{
    ::PumpWaitingMessages();
}

void AdminDocHost::Sleep(int ms)
{
    // An installed sleep function replaces the real wait. Otherwise the calling thread blocks and
    // handles no events for that time.
    if (m_app.Services().sleep)
        m_app.Services().sleep(ms);
    else
        QThread::msleep(ms);
}

void AdminDocHost::BeginWaitCursor()
{
    // Qt stacks override cursors, so each call needs its own EndWaitCursor; with nested pairs the
    // wait cursor stays until the outermost one ends.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

void AdminDocHost::EndWaitCursor()
{
    QGuiApplication::restoreOverrideCursor();
}

QString AdminDocHost::PromptSaveAsName(const CDocument& doc)
{
    FileDialogService* dialogs = m_app.Services().fileDialogs;
    if (!dialogs)
        return {};
    // A document without a path is offered the default document's path instead.
    const QString proposed = doc.GetPathName().isEmpty() ? m_app.GetDefaultDocPath() : doc.GetPathName();
    return dialogs->GetSaveFileName(GetMainWnd(), proposed);
}

bool AdminDocHost::ValidateBeforeSave()
{
    CAdminViewFolders* tree = m_app.GetFoldersView();
    // Without a folder tree there is nothing to validate, and the save may go on.
    return !tree || tree->ValidateBeforeSave();
}

void AdminDocHost::FilterRowsLoaded()
{
    if (CMainFrame* frame = Frame())
        frame->OnFilterRowsLoaded();
}
