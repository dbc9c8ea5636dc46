#pragma once
// The question at exit whether the folder protection stays on: leave it on,
// switch it off, or cancel, which keeps the program open. It answers the
// driver's ShowDlgEnableProtection in a running program (tests queue their
// answers in the driver instead).
#include <QDialog>

class QLabel;
class QPushButton;

class EnableProtectionDlg : public QDialog {
    Q_OBJECT
public:
    // onNow: whether the protection is on at this moment.
    explicit EnableProtectionDlg(bool onNow, QWidget* parent = nullptr);

    // 1 leave it on, 0 switch it off, -1 cancelled.
    int Choice() const { return m_choice; }

    QPushButton* CancelButton() const { return m_cancel; }
    QLabel* TextLabel() const { return m_text; }

    // Runs the dialog over ModalOwner() (through the modal-run seam)
    // and answers as Choice().
    static int Ask(bool onNow);

private:
    int m_choice = -1;
    QLabel* m_text = nullptr;
    QPushButton* m_leaveOn = nullptr;
    QPushButton* m_switchOff = nullptr;
    QPushButton* m_cancel = nullptr;
};
