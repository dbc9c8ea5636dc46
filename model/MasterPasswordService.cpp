/*
 * Checks a master password by trying to open an enciphered block with it; no password text is
 * compared. The start-up gate and the check of a configuration's block share one asking loop and
 * differ in where the block comes from and what the record receives. Changing the password
 * enciphers the record's plain block anew and updates the record only after the store has accepted
 * the result, so the record is expected to have passed the gate first.
 */
#include "model/MasterPasswordService.h"

#include "platform/MsgService.h"
#include "platform/RegKey.h"
#include "platform/RegStore.h"
#include "platform/Resource.h"

#include <QDir>

#include <algorithm>

MasterPasswordService::MasterPasswordService(PasswordPrompt& prompt) : m_prompt(prompt) {}

MasterPasswordService::~MasterPasswordService() = default;

std::optional<KPWD> MasterPasswordService::ReadStoredBlock() const
{
    RegKey key(QString::fromLatin1(kStoreKey), false);
    if (!key.IsOpen())
        return std::nullopt;
    const QByteArray data = key.GetBinary(QString::fromLatin1(kStoreValue));
    // The exact size makes the copy below fill the block completely without running past its 80
    // bytes.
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

// Writes plain and password only when the block opens; cancelling leaves both as the caller passed
// them. There is no limit on attempts, and every entry is wiped before the next question or the
// return.
bool MasterPasswordService::AskUntilOpened(const void* owner, const KPWD& stored, KPWD& plain, QString& password)
{
    bool retry = false;
    for (;;) {
        std::optional<QString> entry = m_prompt.AskPassword(owner, retry);
        if (!entry)
            return false;
        // Each attempt opens into its own block, so whatever a failed try leaves there never
        // reaches plain.
        KPWD opened;
        if (dkpwd(opened.data(), *entry, stored.data())) {
            plain = opened;
            password = *entry;
            SecureWipe(*entry);
            return true;
        }
        SecureWipe(*entry);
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
    // The results go into locals first, so that a cancelled question leaves record unchanged.
    KPWD plain;
    QString password;
    if (!AskUntilOpened(owner, *stored, plain, password))
        return false;
    record.m_kpwd = plain;
    record.SetPassword(password);
    SecureWipe(password);
    return true;
}

bool MasterPasswordService::ChangeAdminPW(const void* owner, KEY_PW_DATA_EX& record)
{
    std::optional<QString> entry =
        m_prompt.AskNewPassword(owner, record.m_kpwd.IsEmpty() ? NewPasswordKind::First : NewPasswordKind::Change);
    if (!entry)
        return false;
    if (entry->isEmpty() || entry->size() > static_cast<qsizetype>(MASTER_PW_MAX_CHARS)) {
        SecureWipe(*entry);
        return false;
    }
    KPWD block = record.m_kpwd;
    // An existing block is enciphered again rather than replaced: its bytes 32 to 63 key the
    // folder-password texts, and a new block would change that key. Only a record without a block
    // gets a fresh one.
    if (block.IsEmpty())
        MakeKpwd(block.data());
    KPWD enciphered;
    // A block that is still empty here is not stored, because an all-zero block stands for no
    // master password.
    const bool sealed = !block.IsEmpty() && ekpwd(enciphered.data(), *entry, block.data());
    const bool ok = sealed && WriteStoredBlock(enciphered);
    if (ok) {
        record.m_kpwd = block;
        record.SetPassword(*entry);
        ForgetKpwdKeys(); // the old password's keys have no further use
    } else if (const auto failure =
                   sealed ? RegStore::Instance().WriteFailureOf(QStringLiteral("HKLM")) : std::nullopt) {
        // The record keeps the old password, which the store still holds:
        // the next start asks for that one, and the person must know it.
        MsgFmt(owner, MB_OK | MB_ICONERROR, IDS_MASTER_PW_NOT_STORED,
               {QDir::toNativeSeparators(failure->file), DataFileFaultText(failure->fault)});
    }
    SecureWipe(*entry);
    return ok;
}

// The opened block only proves the password and is dropped; record.m_kpwd stays enciphered, unlike
// in cqvp, which hands out the plain block.
bool MasterPasswordService::VerifyAdminPW(const void* owner, uint32_t, KEY_PW_DATA_EX& record, int)
{
    KPWD plain;
    QString password;
    if (!AskUntilOpened(owner, record.m_kpwd, plain, password))
        return false;
    record.SetPassword(password);
    SecureWipe(password);
    return true;
}
