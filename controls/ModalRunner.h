#pragma once
// Every modal dialog of the program runs through this seam. The program's
// runner calls exec(); a test installs a scripted runner that shows the real
// dialog, drives it with QTest from a callback and returns its result, so no
// test ever blocks in a nested event loop.
class QDialog;
class QWidget;

class ModalRunner {
public:
    virtual ~ModalRunner() = default;
    // Runs the dialog modally and returns its result code (QDialog::result()).
    virtual int Run(QDialog& dialog) = 0;
};

// The process-wide runner; by default the exec() one.
ModalRunner* GetModalRunner();
void SetModalRunner(ModalRunner* runner);

// Runs dialog through the current runner.
int RunModal(QDialog& dialog);

// The window a modal dialog opened now belongs to: the modal dialog already
// running (it cannot end before the new one does), else the main window
// while it is shown, else none. Never the splash or another window that may
// close by itself while the dialog is open and delete it with it.
QWidget* ModalOwner();

class ExecModalRunner : public ModalRunner {
public:
    int Run(QDialog& dialog) override;
};

class ScopedModalRunner {
public:
    explicit ScopedModalRunner(ModalRunner* r) : m_prev(GetModalRunner()) { SetModalRunner(r); }
    ~ScopedModalRunner() { SetModalRunner(m_prev); }
    ScopedModalRunner(const ScopedModalRunner&) = delete;
    ScopedModalRunner& operator=(const ScopedModalRunner&) = delete;

private:
    ModalRunner* m_prev;
};
