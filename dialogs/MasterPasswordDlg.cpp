/*
 * Asks for the master password, either the one set or a new one typed twice, and gives the text to
 * the caller. Every text change goes through UpdateState, which alone decides whether OK is
 * enabled and which hint shows. The two prompt methods run the dialog modally and fetch the entry
 * with TakePassword once it was accepted; a cancelled run gives nullopt. What is still in the
 * fields when the dialog goes is wiped by the destructor.
 */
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

MasterPasswordDlg::MasterPasswordDlg(Mode mode, bool retry, QWidget* parent) : QDialog(parent), m_retry(retry)
{
    QString title = LoadString(AFX_IDS_APP_TITLE);
    setWindowTitle(title.isEmpty() ? QStringLiteral("Quorvanta") : title);
    auto* layout = new QVBoxLayout(this);
    // Both modes that set a password get the explanation and the second field. In Enter mode
    // m_explanation and m_confirm stay null, and UpdateState takes a null m_confirm as the sign
    // that one entry is enough.
    const bool twice = mode != Enter;
    if (twice) {
        // Said before the fields: a person setting one for the first time
        // must know what it guards and that it will be asked for again.
        const QString text =
            mode == SetNew
                ? tr("The master password protects the Quorvanta settings: Quorvanta asks for it every time it "
                     "starts, and without it nobody can change or switch off the protection of your folders.\n\n"
                     "Choose a password you will remember. Cancel goes on without one; you can set it later with "
                     "Protect > Master password.")
                : tr("The master password protects the Quorvanta settings: Quorvanta asks for it every time it "
                     "starts.\n\nType the new master password twice. From the next start on Quorvanta asks for "
                     "the new one; the protection of your folders stays as it is. Cancel keeps the master password "
                     "as it is.");
        m_explanation = new QLabel(text);
        m_explanation->setObjectName(QStringLiteral("explanation"));
        m_explanation->setWordWrap(true);
        m_explanation->setMinimumWidth(360);
        layout->addWidget(m_explanation);
    }
    auto* prompt = new QLabel(mode == Enter    ? tr("Enter the master password:")
                              : mode == SetNew ? tr("Enter a new master password:")
                                               : tr("Enter the new master password:"));
    layout->addWidget(prompt);
    m_password = new QLineEdit;
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setObjectName(QStringLiteral("password"));
    layout->addWidget(m_password);
    if (twice) {
        layout->addWidget(new QLabel(tr("Enter it again to confirm:")));
        m_confirm = new QLineEdit;
        m_confirm->setEchoMode(QLineEdit::Password);
        m_confirm->setObjectName(QStringLiteral("confirm"));
        layout->addWidget(m_confirm);
    }
    m_hint = new QLabel;
    m_hint->setObjectName(QStringLiteral("hint"));
    m_hint->setWordWrap(true);
    // Room for a two-line hint from the start: the texts above keep their
    // place when one shows.
    m_hint->setMinimumHeight(2 * m_hint->fontMetrics().lineSpacing());
    layout->addWidget(m_hint);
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
    // No text has changed yet, so this first call is what disables OK for the empty field and
    // shows the retry hint at once.
    UpdateState();
}

namespace {
// Empties the field and wipes the text it held: once the field has let go,
// the copy taken here holds the buffer alone.
void WipeEntry(QLineEdit* field)
{
    // The confirmation field does not exist in Enter mode.
    if (!field)
        return;
    QString text = field->text();
    field->clear();
    SecureWipe(text);
}
} // namespace

// Runs before QWidget deletes the children, so both fields can still be read. It covers the
// cancelled dialog, where TakePassword was not called.
MasterPasswordDlg::~MasterPasswordDlg()
{
    WipeEntry(m_password);
    WipeEntry(m_confirm);
}

void MasterPasswordDlg::UpdateState()
{
    const QString text = m_password->text();
    const auto limit = static_cast<qsizetype>(MASTER_PW_MAX_CHARS);
    bool acceptable = !text.isEmpty() && text.size() <= limit;
    QString hint;
    if (text.size() > limit) {
        hint = tr("A master password can have at most %1 characters; this one has %2.").arg(limit).arg(text.size());
    } else if (m_confirm) {
        // An empty confirmation already counts as different and keeps OK disabled, but the hint
        // waits until something is typed there. With "abc" above, an empty second field shows no
        // hint, "ab" shows it, and "abc" clears it and enables OK.
        const bool differ = m_confirm->text() != text;
        acceptable = acceptable && !differ;
        if (!m_confirm->text().isEmpty() && differ)
            hint = tr("The two entries differ.");
    } else if (m_retry) {
        // Stays while the person types, as m_retry does not change; it says nothing about the new
        // text, so OK is not affected.
        hint = tr("The password is not correct. Please try again.");
    }
    m_hint->setText(hint);
    m_ok->setEnabled(acceptable);
}

// The first field is only cleared, since its text is the result and now belongs to the caller. The
// confirmation is a spare copy and is wiped.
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
    if (RunModal(dlg) != QDialog::Accepted)
        return std::nullopt;
    return dlg.TakePassword();
}

std::optional<QString> QtPasswordPrompt::AskNewPassword(const void*, NewPasswordKind kind)
{
    // Any kind but Change is shown as SetNew. The retry flag has no effect with two fields, so it
    // is passed as false.
    MasterPasswordDlg dlg(kind == NewPasswordKind::Change ? MasterPasswordDlg::Change : MasterPasswordDlg::SetNew,
                          false, ModalOwner());
    if (RunModal(dlg) != QDialog::Accepted)
        return std::nullopt;
    return dlg.TakePassword();
}
