#pragma once
// The master password: the gate at start-up (cqvp), setting or changing it
// (ChangeAdminPW) and opening a configuration stored under another master
// password (VerifyAdminPW). The password is never kept on disk: only the
// 80-byte block enciphered under it (ekpwd) is stored, as the binary value
// "KeyPW" under HKLM\Software\Arkenvalle\Quorvanta\Setup, and a password is
// right when that block opens with it (dkpwd). A missing or all-zero block
// means that no master password is set.
//
// The questions go through a PasswordPrompt: the dialogs in a run, a
// scripted queue in tests.
#include "model/MasterPassword.h"
#include "platform/Crypto.h"

#include <QString>

#include <optional>

// Why a new master password is asked for: none is set yet, or the one set
// is to be changed.
enum class NewPasswordKind { First, Change };

class PasswordPrompt {
public:
    virtual ~PasswordPrompt() = default;
    // The current master password; retry is true after a wrong one. Nothing
    // when cancelled.
    virtual std::optional<QString> AskPassword(const void* owner, bool retry) = 0;
    // A new master password, entered twice and not empty. Nothing when
    // cancelled.
    virtual std::optional<QString> AskNewPassword(const void* owner, NewPasswordKind kind) = 0;
};

class MasterPasswordService : public AdminPasswordService {
public:
    static constexpr const char* kStoreKey = "HKLM\\Software\\Arkenvalle\\Quorvanta\\Setup";
    static constexpr const char* kStoreValue = "KeyPW";

    explicit MasterPasswordService(PasswordPrompt& prompt);
    ~MasterPasswordService() override;

    // The gate: with a master password set, asks until the right one is
    // given (record then holds the plain block and the password) or the
    // question is cancelled (false, record unchanged). Without one, record
    // becomes all zero and the answer is true without a question.
    bool cqvp(const void* owner, KEY_PW_DATA_EX& record);
    // Asks for a new master password and stores the block under it. A record
    // without a block gets a fresh one (MakeKpwd); otherwise the block stays
    // and only the password changes. False when cancelled or the block
    // cannot be stored; record is then unchanged.
    bool ChangeAdminPW(const void* owner, KEY_PW_DATA_EX& record);
    // record.m_kpwd holds a block read from a configuration: asks until its
    // password is given (record.m_password then holds it) or cancelled.
    bool VerifyAdminPW(const void* owner, uint32_t mode, KEY_PW_DATA_EX& record, int flags) override;

    // The library's copy of the record for the other components.
    void SetKeyPW(const KEY_PW_DATA_EX& record) { m_cached = record; }
    // Forgets the record and the keys derived from the master password.
    void ClearKeyPW()
    {
        m_cached.Clear();
        ForgetKpwdKeys();
    }
    const KEY_PW_DATA_EX& CachedKeyPW() const { return m_cached; }

    // The stored (enciphered) block; nothing when none is stored or the
    // value is not 80 bytes.
    std::optional<KPWD> ReadStoredBlock() const;
    bool WriteStoredBlock(const KPWD& enciphered);

private:
    // Asks until block opens; plain receives it.
    bool AskUntilOpened(const void* owner, const KPWD& stored, KPWD& plain, QString& password);

    PasswordPrompt& m_prompt;
    KEY_PW_DATA_EX m_cached;
};
