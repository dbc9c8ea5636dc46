/*
 * Runs modal dialogs through the installed runner, or through exec() when none is set, and picks
 * the owner for a new dialog.
 */
#include "controls/ModalRunner.h"

#include "controls/FrameWnd.h"
#include "controls/WinApp.h"

#include <QApplication>
#include <QDialog>

namespace {
ExecModalRunner g_execRunner;
ModalRunner* g_runner = nullptr;
} // namespace

ModalRunner* GetModalRunner()
{
    return g_runner ? g_runner : &g_execRunner;
}
void SetModalRunner(ModalRunner* runner)
{
    g_runner = runner;
}

int RunModal(QDialog& dialog)
{
    return GetModalRunner()->Run(dialog);
}

int ExecModalRunner::Run(QDialog& dialog)
{
    return dialog.exec();
}

QWidget* ModalOwner()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    const CWinApp* app = CWinApp::Instance();
    CFrameWnd* frame = app ? app->GetMainWnd() : nullptr;
    // With the main window hidden or absent, the dialog gets no owner.
    return frame && frame->isVisible() ? frame : nullptr;
}
