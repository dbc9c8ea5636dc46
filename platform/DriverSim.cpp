/*
 * Simulates a protection driver whose state is kept in a JSON file, so that it outlasts the
 * process. A simulated call asks ShouldFail for an injected failure, takes a copy of the state
 * from Cached, changes it, hands it to Store and logs the outcome through Record. Cached rereads
 * the file when its stamp has changed, so a state written by another instance is picked up. Store
 * drops the cached copy before it writes, which makes the file the one source of the state after a
 * change.
 */
#include "DriverSim.h"

#include "DataFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
// Bounds for reading the state file, which anyone may have edited.
constexpr qint64 kMaxStateFileSize = 256 * 1024;
// Lengths are tested to be below this, so a path of 259 characters passes and one of 260 is
// refused.
constexpr int kMaxPathLength = 260;

QString Owner(const void* owner)
{
    return QStringLiteral("0x%1").arg(quintptr(owner), 0, 16);
}

QString Bool(bool b)
{
    return b ? QStringLiteral("1") : QStringLiteral("0");
}

// A missing value or one of another type leaves def in place: neither the number 1 nor the text
// "true" counts as true.
bool ReadBool(const QJsonObject& o, const char* name, bool def)
{
    const QJsonValue v = o.value(QLatin1String(name));
    return v.isBool() ? v.toBool() : def;
}
} // namespace

// The state file is not read here but at the first call that needs the state. DataFolder, which
// creates the folder, is called just for an empty stateFile.
DriverSim::DriverSim(const QString& stateFile)
    : m_stateFile(stateFile.isEmpty() ? QDir(DataFolder()).filePath(QStringLiteral("driver-state.json")) : stateFile)
{
}

// Starts from the defaults of DriverState and overwrites what the file gives in the right type. A
// missing, oversized or malformed file therefore reads as a driver not loaded, with the monitor
// running, and no error is reported.
DriverState DriverSim::Read() const
{
    DriverState s;
    const DataFileRead file = ReadDataFile(m_stateFile, kMaxStateFileSize, DataFileScope::DataFolder);
    if (!file.bytes)
        return s;
    const QJsonDocument doc = QJsonDocument::fromJson(*file.bytes);
    if (!doc.isObject())
        return s;
    const QJsonObject o = doc.object();
    s.loaded = ReadBool(o, "loaded", s.loaded);
    s.enabled = ReadBool(o, "enabled", s.enabled);
    s.registered = ReadBool(o, "registered", s.registered);
    s.safeMode = ReadBool(o, "safeMode", s.safeMode);
    s.shellCommands = ReadBool(o, "shellCommands", s.shellCommands);
    s.monitorRunning = ReadBool(o, "monitorRunning", s.monitorRunning);
    s.driverInWorkingFolder = ReadBool(o, "driverInWorkingFolder", s.driverInWorkingFolder);
    const QString folder = o.value(QLatin1String("workingFolder")).toString();
    // A path that is too long is dropped whole, as a shortened one would name another folder.
    if (folder.size() < kMaxPathLength)
        s.workingFolder = folder;
    const QJsonArray folders = o.value(QLatin1String("unlockFolders")).toArray();
    for (const QJsonValue& v : folders) {
        if (s.unlockFolders.size() >= UNLOCK_LIST_MAX_ENTRIES)
            break;
        const QString f = v.toString();
        if (!f.isEmpty() && f.size() < kMaxPathLength)
            s.unlockFolders.append(f);
    }
    return s;
}

// Answers true when the file holds the state afterwards, whether it was written or already
// matched. The reason for a failure stays in m_stateWriteFault.
bool DriverSim::Write(const DriverState& s) const
{
    QJsonObject o;
    o.insert(QLatin1String("loaded"), s.loaded);
    o.insert(QLatin1String("enabled"), s.enabled);
    o.insert(QLatin1String("registered"), s.registered);
    o.insert(QLatin1String("safeMode"), s.safeMode);
    o.insert(QLatin1String("shellCommands"), s.shellCommands);
    o.insert(QLatin1String("monitorRunning"), s.monitorRunning);
    o.insert(QLatin1String("driverInWorkingFolder"), s.driverInWorkingFolder);
    o.insert(QLatin1String("workingFolder"), s.workingFolder);
    o.insert(QLatin1String("unlockFolders"), QJsonArray::fromStringList(s.unlockFolders));
    const QByteArray bytes = QJsonDocument(o).toJson();
    // An unchanged state is not written (and flushed) again.
    const DataFileRead current = ReadDataFile(m_stateFile, kMaxStateFileSize, DataFileScope::DataFolder);
    // The same state gives the same JSON text, so comparing bytes is enough. A file that could not
    // be read has no bytes, differs, and is written.
    if (current.bytes == bytes) {
        m_stateWriteFault = DataFileFault::None;
        return true;
    }
    // The result is not looked at: if the folder could not be made, the write below fails and
    // gives the reason.
    MakeOwnerOnlyFolder(QFileInfo(m_stateFile).absolutePath());
    m_stateWriteFault = WriteDataFile(m_stateFile, bytes, DataFileScope::DataFolder);
    return m_stateWriteFault == DataFileFault::None;
}

DriverState DriverSim::Cached() const
{
    // The file is read again only when it changed since it was last read or
    // written here: a start asks for the state many times.
    const FileStamp stamp = StampOf(m_stateFile);
    // The stamp was taken before the read. A change that lands during the read gives another stamp
    // next time, and the file is read again. A missing file has a stamp too, so its defaults are
    // cached until the file appears.
    if (!m_cached || !(stamp == m_cachedStamp)) {
        m_cached = Read();
        m_cachedStamp = stamp;
    }
    return *m_cached;
}

// Takes the complete new state, so callers change a copy from Cached and leave the other members
// as they were.
bool DriverSim::Store(const DriverState& s)
{
    // The exists test matters for a missing file: its cached defaults may equal s although nothing
    // is on disk yet, and then the file must still be written.
    if (m_cached && *m_cached == s && m_cachedStamp.exists && StampOf(m_stateFile) == m_cachedStamp)
        return true; // the file holds this state already
    // Dropped before the write, so that after a failed write the next call reads what the file
    // really holds and not the state that was meant.
    m_cached.reset();
    return Write(s);
}

DriverState DriverSim::State() const
{
    return Cached();
}

void DriverSim::SetState(const DriverState& state)
{
    Store(state);
}

// To be asked once per simulated call, as asking uses up a failure. After FailCall(name, 2) the
// first call lowers the count to 1 and fails, the second lowers it to 0, removes the entry and
// fails, and the third goes through. A count of -1 is not lowered.
bool DriverSim::ShouldFail(const QString& name)
{
    const auto it = m_failures.find(name);
    if (it == m_failures.end())
        return false;
    if (*it > 0 && --*it == 0)
        m_failures.erase(it);
    return true;
}

// Replaces an earlier count for the name and does not add to it; 0 takes the injected failure
// away.
void DriverSim::FailCall(const QString& name, int times)
{
    if (times == 0)
        m_failures.remove(name);
    else
        m_failures.insert(name, times < 0 ? -1 : times);
}

// Hands the result back so that a call can log and return in one statement; that way each return
// path leaves one log entry.
bool DriverSim::Record(const QString& name, const QStringList& args, bool result)
{
    m_calls.push_back({name, args, result});
    return result;
}

QStringList DriverSim::CallNames() const
{
    QStringList names;
    for (const DriverCall& c : m_calls)
        names.append(c.name);
    return names;
}

// loadValue is written on success only. It tells the state before this call: 0 when the driver was
// loaded just now, 1 when it was loaded already.
bool DriverSim::LoadMyDriver(const void* owner, int* loadValue)
{
    const QString name = QStringLiteral("LoadMyDriver");
    if (ShouldFail(name))
        return Record(name, {Owner(owner)}, false);
    DriverState s = Cached();
    // 0 when the driver had to be loaded now: the rule files it reads may
    // not match the configuration any more.
    const int value = s.loaded ? 1 : 0;
    s.loaded = true;
    const bool ok = Store(s);
    if (ok && loadValue)
        *loadValue = value;
    return Record(name, {Owner(owner)}, ok);
}

bool DriverSim::RegisterAdminWnd(const void* window)
{
    const QString name = QStringLiteral("RegisterAdminWnd");
    return Record(name, {Owner(window)}, !ShouldFail(name));
}

// An injected failure answers false just like a paused or unloaded driver; the caller cannot tell
// them apart.
bool DriverSim::IsEnabledProtection()
{
    const QString name = QStringLiteral("IsEnabledProtection");
    if (ShouldFail(name))
        return Record(name, {}, false);
    const DriverState s = Cached();
    return Record(name, {}, s.loaded && s.enabled);
}

// Switching on needs a loaded driver, switching off does not. flags is logged and has no effect.
bool DriverSim::DoEnableProtection(bool on, int flags)
{
    const QString name = QStringLiteral("DoEnableProtection");
    const QStringList args{Bool(on), QString::number(flags)};
    if (ShouldFail(name))
        return Record(name, args, false);
    DriverState s = Cached();
    if (on && !s.loaded)
        return Record(name, args, false);
    // A driver that resumes reads the rule files; what it found is kept for
    // the tests, as for an apply.
    if (on && m_validator) {
        QString error;
        // The validator's verdict does not decide this call: protection is switched on even when
        // the rule files are found wrong. DoApplyProtection does fail on it.
        m_lastValidation = m_validator(s.workingFolder, &error);
        m_lastValidationError = *m_lastValidation ? QString() : error;
    }
    s.enabled = on;
    return Record(name, args, Store(s));
}

// Needs a loaded driver but not an enabled one, and changes no state. Without a validator it
// succeeds and leaves the last validation result as it was.
bool DriverSim::DoApplyProtection()
{
    const QString name = QStringLiteral("DoApplyProtection");
    if (ShouldFail(name))
        return Record(name, {}, false);
    const DriverState s = Cached();
    if (!s.loaded)
        return Record(name, {}, false);
    bool ok = true;
    if (m_validator) {
        QString error;
        ok = m_validator(s.workingFolder, &error);
        m_lastValidation = ok;
        m_lastValidationError = ok ? QString() : error;
    }
    return Record(name, {s.workingFolder}, ok);
}

// Clears enabled as well, so a driver loaded again later is paused until DoEnableProtection
// switches it on.
bool DriverSim::DoUnload(const void* owner, int argument)
{
    const QString name = QStringLiteral("DoUnload");
    const QStringList args{Owner(owner), QString::number(argument)};
    if (ShouldFail(name))
        return Record(name, args, false);
    DriverState s = Cached();
    s.loaded = false;
    s.enabled = false;
    return Record(name, args, Store(s));
}

bool DriverSim::ShowDlgEnableProtection(const void* owner, bool onNow, int* choice)
{
    const QString name = QStringLiteral("ShowDlgEnableProtection");
    const QStringList args{Owner(owner), Bool(onNow)};
    int answer = 1;
    // The answer is taken before the failure test below, so a call made to fail uses up a queued
    // answer too.
    if (!m_enableAnswers.empty()) {
        answer = m_enableAnswers.front();
        m_enableAnswers.erase(m_enableAnswers.begin());
    } else if (m_enableQuestion) {
        answer = m_enableQuestion(owner, onNow);
    }
    if (ShouldFail(name) || answer < 0)
        return Record(name, args, false);
    if (choice)
        *choice = answer ? 1 : 0;
    return Record(name, args, true);
}

bool DriverSim::IsDriverLoaded(int flags)
{
    const QString name = QStringLiteral("IsDriverLoaded");
    const QStringList args{QString::number(flags)};
    if (ShouldFail(name))
        return Record(name, args, false);
    return Record(name, args, Cached().loaded);
}

bool DriverSim::IsRegisteredDriverAndMonitor(int flags)
{
    const QString name = QStringLiteral("IsRegisteredDriverAndMonitor");
    const QStringList args{QString::number(flags)};
    if (ShouldFail(name))
        return Record(name, args, false);
    return Record(name, args, Cached().registered);
}

bool DriverSim::IsMonitorRunning()
{
    const QString name = QStringLiteral("IsMonitorRunning");
    if (ShouldFail(name))
        return Record(name, {}, false);
    return Record(name, {}, Cached().monitorRunning);
}

bool DriverSim::NT_CheckDriverIsInWorkingFolder()
{
    const QString name = QStringLiteral("NT_CheckDriverIsInWorkingFolder");
    if (ShouldFail(name))
        return Record(name, {}, false);
    return Record(name, {}, Cached().driverInWorkingFolder);
}

bool DriverSim::DoLockAll()
{
    const QString name = QStringLiteral("DoLockAll");
    if (ShouldFail(name))
        return Record(name, {}, false);
    const DriverState s = Cached();
    return Record(name, {}, s.loaded && s.enabled);
}

bool DriverSim::Register(bool startWithWindows)
{
    const QString name = QStringLiteral("Register");
    const QStringList args{Bool(startWithWindows)};
    if (ShouldFail(name))
        return Record(name, args, false);
    DriverState s = Cached();
    s.registered = startWithWindows;
    return Record(name, args, Store(s));
}

// For op 0 the result is the registration itself, so false means either not registered or a
// refused call. driverName must not be empty but is otherwise just logged.
bool DriverSim::RegisterDriverForSafeMode(int op, const QString& driverName)
{
    const QString name = QStringLiteral("RegisterDriverForSafeMode");
    const QStringList args{QString::number(op), driverName};
    if (ShouldFail(name) || driverName.isEmpty() || op < 0 || op > 2)
        return Record(name, args, false);
    DriverState s = Cached();
    if (op == 0)
        return Record(name, args, s.safeMode);
    s.safeMode = op == 2;
    return Record(name, args, Store(s));
}

bool DriverSim::ProcessCtxMenu(int op, bool on)
{
    const QString name = QStringLiteral("ProcessCtxMenu");
    const QStringList args{QString::number(op), Bool(on)};
    if (ShouldFail(name) || op != 1)
        return Record(name, args, false);
    DriverState s = Cached();
    s.shellCommands = on;
    return Record(name, args, Store(s));
}

bool DriverSim::WorkingFolder(int op, QString* path)
{
    const QString name = QStringLiteral("WorkingFolder");
    // With op 0 path is for output, so its old content is not logged as an argument.
    const QString given = op == 1 && path ? *path : QString();
    const QStringList args{QString::number(op), given};
    if (ShouldFail(name) || !path)
        return Record(name, args, false);
    DriverState s = Cached();
    if (op == 0) {
        *path = s.workingFolder;
        // An unset folder empties path and answers false.
        return Record(name, args, !s.workingFolder.isEmpty());
    }
    if (op != 1 || given.isEmpty() || given.size() >= kMaxPathLength)
        return Record(name, args, false);
    s.workingFolder = given;
    return Record(name, args, Store(s));
}

QString DriverSim::GetUnlockExe()
{
    Record(QStringLiteral("GetUnlockExe"), {}, true);
    return m_unlockExe;
}

// unlockExe is logged and nothing more; the state keeps folders. Removing a folder that is not in
// the list succeeds.
bool DriverSim::DoUnlockExe(const void* owner, const QString& folder, const QString& unlockExe, int op)
{
    const QString name = QStringLiteral("DoUnlockExe");
    const QStringList args{Owner(owner), folder, unlockExe, QString::number(op)};
    if (ShouldFail(name) || folder.isEmpty() || folder.size() >= kMaxPathLength || (op != 0 && op != 1))
        return Record(name, args, false);
    DriverState s = Cached();
    // Windows paths: the same folder in another letter case is the same.
    s.unlockFolders.removeIf([&](const QString& f) { return f.compare(folder, Qt::CaseInsensitive) == 0; });
    if (op == 1) {
        // Tested after the removal above, so placing the program again in a listed folder works
        // with a full list: 4096 entries drop to 4095 and the folder goes to the end in its new
        // spelling.
        if (s.unlockFolders.size() >= UNLOCK_LIST_MAX_ENTRIES)
            return Record(name, args, false);
        s.unlockFolders.append(folder);
    }
    return Record(name, args, Store(s));
}

bool DriverSim::ClearAllUnlockExe(const void* owner)
{
    const QString name = QStringLiteral("ClearAllUnlockExe");
    const QStringList args{Owner(owner)};
    if (ShouldFail(name))
        return Record(name, args, false);
    DriverState s = Cached();
    s.unlockFolders.clear();
    return Record(name, args, Store(s));
}
