#pragma once
// The protection driver and the core library's protection calls, simulated.
// The state (loaded, enabled or paused, start-up and safe-mode registration,
// working folder, folders holding the unlock program) lives in a small file
// in the data folder, so it outlives the program as the real driver does.
// Every call is recorded with its arguments, and any call can be made to
// fail on demand.
#include "DataFile.h"
#include "FileStamp.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

// Most folders the unlock program is kept in, both in the driver's state and
// in the stored unlock-program list; a list this program wrote never comes
// near it.
constexpr int UNLOCK_LIST_MAX_ENTRIES = 4096;

struct DriverCall {
    QString name;
    QStringList args;
    bool result = false;
};

// The driver's state as kept in the file.
struct DriverState {
    bool loaded = false;
    bool enabled = false;       // protection on; off means paused
    bool registered = false;    // driver and monitor start with Windows
    bool safeMode = false;      // registered for safe mode
    bool shellCommands = false; // Lock/Unlock in the Explorer shortcut menu
    bool monitorRunning = true;
    bool driverInWorkingFolder = true;
    QString workingFolder;
    QStringList unlockFolders; // folders holding the unlock program
    bool operator==(const DriverState&) const = default;
};

class DriverSim {
public:
    // Checks the rule files in the working folder when the protection is
    // applied; error says what is wrong.
    using Validator = std::function<bool(const QString& workingFolder, QString* error)>;
    // The exit's question in a running program: 1 leave the protection on,
    // 0 switch it off, -1 cancel (the program stays open).
    using EnableQuestion = std::function<int(const void* owner, bool onNow)>;

    // stateFile empty: "driver-state.json" in the data folder.
    explicit DriverSim(const QString& stateFile = {});

    // Driver and protection.
    bool LoadMyDriver(const void* owner, int* loadValue = nullptr);
    bool IsEnabledProtection();
    bool DoEnableProtection(bool on, int flags = 1);
    bool DoApplyProtection();
    bool DoUnload(const void* owner, int argument);
    // The question whether to leave the protection on at exit; false when
    // cancelled. The answer comes from a queued answer when there is one,
    // else from the question set with SetEnableQuestion, else it is 1.
    bool ShowDlgEnableProtection(const void* owner, bool onNow, int* choice);
    bool IsDriverLoaded(int flags = 1);
    bool IsRegisteredDriverAndMonitor(int flags = 1);
    bool IsMonitorRunning();
    bool NT_CheckDriverIsInWorkingFolder();
    bool DoLockAll();
    // The administration program's main window, null when it goes away.
    bool RegisterAdminWnd(const void* window);

    // MyDriver::Register: start the driver and the monitor with Windows.
    bool Register(bool startWithWindows);
    // op 0 query (the answer is the registration), 1 remove, 2 add.
    bool RegisterDriverForSafeMode(int op, const QString& driverName);
    // op 1 switches the Explorer menu commands to on.
    bool ProcessCtxMenu(int op, bool on);

    // op 1 announces path; op 0 reads it into path.
    bool WorkingFolder(int op, QString* path);

    // Unlock program: op 1 places it in folder, op 0 removes it.
    QString GetUnlockExe();
    bool DoUnlockExe(const void* owner, const QString& folder, const QString& unlockExe, int op);
    bool ClearAllUnlockExe(const void* owner);

    // Rule-file check run by DoApplyProtection and by DoEnableProtection
    // when it resumes; its last result is kept.
    void SetValidator(Validator validator) { m_validator = std::move(validator); }
    std::optional<bool> LastValidationResult() const { return m_lastValidation; }
    const QString& LastValidationError() const { return m_lastValidationError; }

    // For tests: the call log, injected failures, scripted answers, state.
    const std::vector<DriverCall>& Calls() const { return m_calls; }
    QStringList CallNames() const;
    void ClearCalls() { m_calls.clear(); }
    // The next times calls of that name fail (-1: until cleared).
    void FailCall(const QString& name, int times = 1);
    void ClearFailures() { m_failures.clear(); }
    // Answers of ShowDlgEnableProtection in order: 0 or 1 the choice, -1 a
    // cancel. Without a queued answer the choice is 1 (leave it on).
    void QueueEnableProtectionAnswer(int answer) { m_enableAnswers.push_back(answer); }
    void SetEnableQuestion(EnableQuestion question) { m_enableQuestion = std::move(question); }
    DriverState State() const;
    void SetState(const DriverState& state);
    const QString& StateFile() const { return m_stateFile; }
    // Why the state file could not be written last (None: the last write
    // went through), so that a failed load can be told in words.
    DataFileFault StateWriteFault() const { return m_stateWriteFault; }

private:
    // Consumes an injected failure of name; true when the call is to fail.
    bool ShouldFail(const QString& name);
    bool Record(const QString& name, const QStringList& args, bool result);
    DriverState Read() const;
    bool Write(const DriverState& state) const;
    // The state as last read, read again when the file changed.
    DriverState Cached() const;
    bool Store(const DriverState& state);

    QString m_stateFile;
    mutable std::optional<DriverState> m_cached;
    mutable FileStamp m_cachedStamp;
    mutable DataFileFault m_stateWriteFault = DataFileFault::None;
    std::vector<DriverCall> m_calls;
    QHash<QString, int> m_failures;
    std::vector<int> m_enableAnswers;
    EnableQuestion m_enableQuestion;
    Validator m_validator;
    std::optional<bool> m_lastValidation;
    QString m_lastValidationError;
    QString m_unlockExe = QStringLiteral("C:\\Program Files\\Quorvanta\\QvUnlock.exe");
};
