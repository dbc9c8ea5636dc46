#pragma once
// Test runner for modal dialogs: shows the real dialog (no nested event loop),
// hands it to the next queued script, which drives it with QTest, and returns
// the dialog's result. A dialog still open after its script, or one run with
// no script queued, is rejected (as if cancelled). Scripts may run further
// dialogs; each takes the next script from the queue.
#include "controls/ModalRunner.h"

#include <QApplication>
#include <QDialog>
#include <QString>
#include <QTest>

#include <deque>
#include <functional>
#include <vector>

class ScriptedModalRunner : public ModalRunner {
public:
    using Script = std::function<void(QDialog&)>;

    void Queue(Script script) { m_scripts.push_back(std::move(script)); }
    // Shortcut scripts.
    void QueueAccept()
    {
        Queue([](QDialog& d) { d.accept(); });
    }
    void QueueReject()
    {
        Queue([](QDialog& d) { d.reject(); });
    }

    int Run(QDialog& dialog) override
    {
        m_runs.push_back(dialog.objectName().isEmpty() ? QString::fromLatin1(dialog.metaObject()->className())
                                                       : dialog.objectName());
        dialog.setResult(QDialog::Rejected);
        dialog.show();
        QApplication::processEvents();
        if (!m_scripts.empty()) {
            Script script = std::move(m_scripts.front());
            m_scripts.pop_front();
            script(dialog);
        }
        if (dialog.isVisible())
            dialog.reject();
        QApplication::processEvents();
        return dialog.result();
    }

    // The object names (else class names) of the dialogs run, in order.
    const std::vector<QString>& Runs() const { return m_runs; }
    size_t Pending() const { return m_scripts.size(); }

private:
    std::deque<Script> m_scripts;
    std::vector<QString> m_runs;
};
