/*
 * Asks for the master password, checks it against a stored enciphered block and changes it. The
 * service does the work and reaches the user through a prompt interface, which is either the Qt
 * dialog or a scripted queue of answers. A password is right when it deciphers the block, so no
 * separate comparison is made. The block is read from and written to the registry, and the opened
 * block and the password are handed on in the caller's record. From a prompt, an empty optional
 * means cancel, which is different from an empty text.
 */
#include "app/MasterPasswordDlg.h"

#include "platform/RegKey.h"
#include "platform/Texts.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// --- FakePasswordPrompt

std::optional<QString> FakePasswordPrompt::Next()
{
    // An exhausted queue answers like a cancel. This ends the service's retry loop when all the
    // scripted answers were wrong.
    if (m_answers.empty())
        return std::nullopt;
    // The answer is copied out before the pop, which destroys the queue's element. A queued empty
    // optional plays a cancel in the middle of a script.
    const bool given = m_answers.front().has_value();
    const QString text = given ? *m_answers.front() : QString();
    m_answers.pop_front();
    if (!given)
        return std::nullopt;
    return text;
}

std::optional<QString> FakePasswordPrompt::AskPassword(const void*, bool retry)
{
    // The log tells a first question from a repeated one, so the order of prompts can be checked
    // afterwards.
    m_asked.push_back(retry ? QStringLiteral("ask-retry") : QStringLiteral("ask"));
    return Next();
}

std::optional<QString> FakePasswordPrompt::AskNewPassword(const void*)
{
    m_asked.push_back(QStringLiteral("new"));
    return Next();
}

// --- the dialog

MasterPasswordDlg::MasterPasswordDlg(Mode mode, bool retry, QWidget* parent) : QDialog(parent), m_mode(mode)
{
    QString title = LoadString(57344);
    setWindowTitle(title.isEmpty() ? QStringLiteral("Quorvanta") : title);
    auto* layout = new QVBoxLayout(this);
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
    // The message survives the UpdateState call below because that method leaves the hint alone in
    // Enter mode.
    if (retry)
        m_hint->setText(tr("The password is not correct. Please try again."));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    QString ok = GetLangString(50002);
    QString cancel = GetLangString(50003);
    // A missing language text leaves the button with Qt's standard caption.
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
    // No signal has fired yet, so this call sets the first state: OK is disabled while the field
    // is empty.
    UpdateState();
}

MasterPasswordDlg::~MasterPasswordDlg()
{
    m_password->clear();
    if (m_confirm)
        m_confirm->clear();
}

// Decides whether OK can be pressed. Enter mode needs some text, and SetNew also needs two equal
// entries. With "abc" and "ab" OK is disabled and the hint shows; once the second field reads
// "abc" too, the hint goes and OK is enabled.
void MasterPasswordDlg::UpdateState()
{
    const QString text = m_password->text();
    bool acceptable = !text.isEmpty();
    if (m_mode == SetNew) {
        const bool differ = m_confirm->text() != text;
        acceptable = acceptable && !differ;
        // While the second field is still empty the entries differ as well, but the user has not
        // got that far, so no hint is shown.
        if (!m_confirm->text().isEmpty() && differ)
            m_hint->setText(tr("The two entries differ."));
        else
            m_hint->clear();
    }
    m_ok->setEnabled(acceptable);
}

QString MasterPasswordDlg::TakePassword()
{
    // Taken before the fields are cleared, so a second call returns an empty text.
    QString text = m_password->text();
    m_password->clear();
    if (m_confirm)
        m_confirm->clear();
    return text;
}

// --- QtPasswordPrompt

std::optional<QString> QtPasswordPrompt::AskPassword(const void*, bool retry)
{
    // The owner pointer is only an identity; the dialog belongs to the
    // active window.
    MasterPasswordDlg dlg(MasterPasswordDlg::Enter, retry, QApplication::activeWindow());
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.TakePassword();
}

std::optional<QString> QtPasswordPrompt::AskNewPassword(const void*)
{
    MasterPasswordDlg dlg(MasterPasswordDlg::SetNew, false, QApplication::activeWindow());
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.TakePassword();
}

// --- MasterPasswordService

MasterPasswordService::MasterPasswordService(PasswordPrompt& prompt) : m_prompt(prompt) {}

MasterPasswordService::~MasterPasswordService() = default;

std::optional<KPWD> MasterPasswordService::ReadStoredBlock() const
{
    RegKey key(QString::fromLatin1(kStoreKey), false);
    if (!key.IsOpen())
        return std::nullopt;
    const QByteArray data = key.GetBinary(QString::fromLatin1(kStoreValue));
    // The block has a fixed size, and copying a value of another length would overrun it or leave
    // part of it unset.
    if (data.size() != static_cast<qsizetype>(KPWD_SIZE))
        return std::nullopt;
    KPWD block;
    std::copy(data.begin(), data.end(), block.data());
    return block;
}

bool MasterPasswordService::WriteStoredBlock(const KPWD& enciphered)
{
    RegKey key(QString::fromLatin1(kStoreKey), true);
    return key.IsOpen() && key.SetBinary(QString::fromLatin1(kStoreValue),
                                         QByteArray(reinterpret_cast<const char*>(enciphered.data()), KPWD_SIZE));
}

// Repeats the question until an entry opens the block or the user cancels; there is no limit on
// the attempts. The outputs are written on success alone, so after a cancel the caller's variables
// are unchanged.
bool MasterPasswordService::AskUntilOpened(const void* owner, const KPWD& stored, KPWD& plain, QString& password)
{
    bool retry = false;
    for (;;) {
        std::optional<QString> entry = m_prompt.AskPassword(owner, retry);
        if (!entry)
            return false;
        KPWD opened;
        if (dkpwd(opened.data(), *entry, stored.data())) {
            plain = opened;
            password = *entry;
            SecureWipe(*entry);
            return true;
        }
        SecureWipe(*entry);
        // From the second question on, the prompt is told that the last entry was wrong.
        retry = true;
    }
}

bool MasterPasswordService::cqvp(const void* owner, KEY_PW_DATA_EX& record)
{
    const std::optional<KPWD> stored = ReadStoredBlock();
    if (!stored || std::all_of(stored->m_bytes.begin(), stored->m_bytes.end(), [](uint8_t b) { return b == 0; })) {
        record.Clear();
        return true;
    }
    KPWD plain;
    QString password;
    if (!AskUntilOpened(owner, *stored, plain, password))
        return false;
    // The record gets the deciphered block, which ChangeAdminPW later enciphers again under a new
    // password.
    record.m_kpwd = plain;
    record.m_password = password;
    SecureWipe(password);
    return true;
}

bool MasterPasswordService::ChangeAdminPW(const void* owner, KEY_PW_DATA_EX& record)
{
    std::optional<QString> entry = m_prompt.AskNewPassword(owner);
    if (!entry)
        return false;
    // The dialog already keeps to this range, but another prompt may not, so the limits are
    // checked here again.
    if (entry->isEmpty() || entry->size() > static_cast<qsizetype>(MASTER_PW_MAX_CHARS)) {
        SecureWipe(*entry);
        return false;
    }
    // An existing block is kept and just enciphered under the new password, so its contents
    // outlast a password change. A new one is made when the record has none.
    KPWD block = record.m_kpwd;
    if (block.IsEmpty())
        MakeKpwd(block.data());
    KPWD enciphered;
    // The steps stop at the first failure, with the write last. The record changes after that
    // write has succeeded, so a failure leaves the record as it was.
    const bool ok = !block.IsEmpty() && ekpwd(enciphered.data(), *entry, block.data()) && WriteStoredBlock(enciphered);
    if (ok) {
        record.m_kpwd = block;
        record.m_password = *entry;
        ForgetKpwdKeys(); // the old password's keys have no further use
    }
    SecureWipe(*entry);
    return ok;
}

// Checks the password against the block in the caller's record, not the one in the registry. The
// opened block is dropped and the record gains the password alone; a cancel returns false and
// leaves it unchanged.
bool MasterPasswordService::VerifyAdminPW(const void* owner, uint32_t, KEY_PW_DATA_EX& record, int)
{
    KPWD plain;
    QString password;
    if (!AskUntilOpened(owner, record.m_kpwd, plain, password))
        return false;
    record.m_password = password;
    SecureWipe(password);
    return true;
}
