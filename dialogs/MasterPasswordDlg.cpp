#include "dialogs/MasterPasswordDlg.h"

#include "controls/ModalRunner.h"
#include "platform/Resource.h"
#include "platform/Texts.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// --- the dialog

MasterPasswordDlg::MasterPasswordDlg(Mode mode, bool retry, QWidget* parent) : QDialog(parent), m_mode(mode)
{
    QString title = LoadString(AFX_IDS_APP_TITLE);
    setWindowTitle(title.isEmpty() ? QStringLiteral("Quorvanta") : title);
    auto* layout = new QVBoxLayout(this);
    if (mode == SetNew) {
        // Said before the fields: a person setting one for the first time
        // must know what it guards and that it will be asked for again.
        m_explanation = new QLabel(
            tr("The master password protects the Quorvanta settings: Quorvanta asks for it every time it starts, "
               "and without it nobody can change or switch off the protection of your folders.\n\n"
               "Choose a password you will remember. Cancel goes on without one; you can set it later with "
               "Protect > Master password."));
        m_explanation->setObjectName(QStringLiteral("explanation"));
        m_explanation->setWordWrap(true);
        m_explanation->setMinimumWidth(360);
        layout->addWidget(m_explanation);
    }
    auto* prompt = new QLabel(mode == Enter ? tr("Enter the master password:") : tr("Enter a new master password:"));
    layout->addWidget(prompt);
    m_password = new QLineEdit;
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setMaxLength(static_cast<int>(MASTER_PW_MAX_CHARS));
    m_password->setObjectName(QStringLiteral("password"));
    layout->addWidget(m_password);
    if (mode == SetNew) {
        layout->addWidget(new QLabel(tr("Enter it again to confirm:")));
        m_confirm = new QLineEdit;
        m_confirm->setEchoMode(QLineEdit::Password);
        m_confirm->setMaxLength(static_cast<int>(MASTER_PW_MAX_CHARS));
        m_confirm->setObjectName(QStringLiteral("confirm"));
        layout->addWidget(m_confirm);
    }
    m_hint = new QLabel;
    m_hint->setObjectName(QStringLiteral("hint"));
    layout->addWidget(m_hint);
    if (retry)
        m_hint->setText(tr("The password is not correct. Please try again."));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    QString ok = GetLangString(IDL_OK);
    QString cancel = GetLangString(IDL_CANCEL);
    if (!ok.isEmpty())
        m_ok->setText(ok);
    if (!cancel.isEmpty())
        buttons->button(QDialogButtonBox::Cancel)->setText(cancel);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_password, &QLineEdit::textChanged, this, &MasterPasswordDlg::UpdateState);
    if (m_confirm)
        connect(m_confirm, &QLineEdit::textChanged, this, &MasterPasswordDlg::UpdateState);
    UpdateState();
}

namespace {
// Empties the field and wipes the text it held: once the field has let go,
// the copy taken here holds the buffer alone.
void WipeEntry(QLineEdit* field)
{
    if (!field)
        return;
    QString text = field->text();
    field->clear();
    SecureWipe(text);
}
} // namespace

MasterPasswordDlg::~MasterPasswordDlg()
{
    WipeEntry(m_password);
    WipeEntry(m_confirm);
}

void MasterPasswordDlg::UpdateState()
{
    const QString text = m_password->text();
    bool acceptable = !text.isEmpty();
    if (m_mode == SetNew) {
        const bool differ = m_confirm->text() != text;
        acceptable = acceptable && !differ;
        if (!m_confirm->text().isEmpty() && differ)
            m_hint->setText(tr("The two entries differ."));
        else
            m_hint->clear();
    }
    m_ok->setEnabled(acceptable);
}

QString MasterPasswordDlg::TakePassword()
{
    QString text = m_password->text();
    m_password->clear();
    WipeEntry(m_confirm);
    return text;
}

// --- QtPasswordPrompt

std::optional<QString> QtPasswordPrompt::AskPassword(const void*, bool retry)
{
    // The owner pointer is only an identity.
    MasterPasswordDlg dlg(MasterPasswordDlg::Enter, retry, ModalOwner());
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.TakePassword();
}

std::optional<QString> QtPasswordPrompt::AskNewPassword(const void*)
{
    MasterPasswordDlg dlg(MasterPasswordDlg::SetNew, false, ModalOwner());
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.TakePassword();
}
