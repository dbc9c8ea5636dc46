#pragma once
// The master-password dialog: one field to enter the master password, or two
// to set a new one; and the prompt of a real run that shows it.
#include "model/MasterPasswordService.h"

#include <QDialog>
#include <QString>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

// The dialogs of a real run.
class QtPasswordPrompt : public PasswordPrompt {
public:
    std::optional<QString> AskPassword(const void* owner, bool retry) override;
    std::optional<QString> AskNewPassword(const void* owner, NewPasswordKind kind) override;
};

// The dialog; OK stays disabled until the entry is acceptable. A field takes
// more than a master password can hold, and says so: nothing typed or pasted
// is cut without a word.
class MasterPasswordDlg : public QDialog {
    Q_OBJECT
public:
    // Enter the one set; set one where none is; change the one set.
    enum Mode { Enter, SetNew, Change };
    MasterPasswordDlg(Mode mode, bool retry, QWidget* parent = nullptr);
    ~MasterPasswordDlg() override;
    // The entry; the fields are cleared.
    QString TakePassword();

    QLineEdit* PasswordEdit() const { return m_password; }
    QLineEdit* ConfirmEdit() const { return m_confirm; }
    QPushButton* OkButton() const { return m_ok; }
    QLabel* HintLabel() const { return m_hint; }
    // What the master password protects (new and changed password only).
    QLabel* ExplanationLabel() const { return m_explanation; }

private:
    void UpdateState();

    bool m_retry;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_confirm = nullptr;
    QPushButton* m_ok = nullptr;
    QLabel* m_hint = nullptr;
    QLabel* m_explanation = nullptr;
};
