/*
 * Exercises a simulated driver whose state lives in a JSON file. Calls on a DriverSim change that
 * state and write it out, so a second object on the same path picks it up, and many tests check a
 * change that way. The object also records its calls with arguments and results, and lets a test
 * script failures, dialog answers and the rule file check. Order matters: protection can be
 * enabled, locked or applied only while the driver is loaded, and unloading switches it off.
 */
#include "platform/DriverSim.h"
#include "platform/DataFolder.h"

#include "TestEnv.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

// GoogleTest builds a new fixture for each test, so m_dir and the state file in it are not shared
// between tests.
class DriverSimTest : public ::testing::Test {
protected:
    QString StateFile() const { return m_dir.file(QStringLiteral("driver-state.json")); }
    testenv::KeptTempDir m_dir;
};

TEST_F(DriverSimTest, StateLivesInTheDataFolderByDefault)
{
    DriverSim sim;
    EXPECT_EQ(sim.StateFile(), DataFolder() + QStringLiteral("/driver-state.json"));
}

TEST_F(DriverSimTest, StatePersistsAcrossInstances)
{
    {
        // The block ends this object before the next one is made, so what the second reports can
        // only have come from the file.
        DriverSim sim(StateFile());
        // Starts at a value the call does not give: 0 means this call loaded the driver, 1 means
        // it was loaded before.
        int loadValue = -1;
        ASSERT_TRUE(sim.LoadMyDriver(nullptr, &loadValue));
        EXPECT_EQ(loadValue, 0) << "loaded just now";
        ASSERT_TRUE(sim.DoEnableProtection(true));
        ASSERT_TRUE(sim.Register(true));
        ASSERT_TRUE(sim.RegisterDriverForSafeMode(2, "QVANTA64"));
        QString folder = QStringLiteral("C:\\ProgramData\\Quorvanta\\Data");
        // With 1 the folder is stored from the string; with 0, as further down, the string is
        // filled from the stored folder.
        ASSERT_TRUE(sim.WorkingFolder(1, &folder));
        ASSERT_TRUE(sim.ProcessCtxMenu(1, true));
        // The last argument 1 adds the folder to the unlock list and 0 takes it out.
        ASSERT_TRUE(sim.DoUnlockExe(nullptr, "\\\\server\\share\\locked", sim.GetUnlockExe(), 1));
    }
    DriverSim sim(StateFile());
    EXPECT_TRUE(sim.IsDriverLoaded());
    EXPECT_TRUE(sim.IsEnabledProtection());
    EXPECT_TRUE(sim.IsRegisteredDriverAndMonitor());
    EXPECT_TRUE(sim.RegisterDriverForSafeMode(0, "QVANTA64"));
    QString folder;
    EXPECT_TRUE(sim.WorkingFolder(0, &folder));
    EXPECT_EQ(folder, QStringLiteral("C:\\ProgramData\\Quorvanta\\Data"));
    const DriverState s = sim.State();
    EXPECT_TRUE(s.shellCommands);
    EXPECT_EQ(s.unlockFolders, QStringList({"\\\\server\\share\\locked"}));
    int loadValue = -1;
    ASSERT_TRUE(sim.LoadMyDriver(nullptr, &loadValue));
    EXPECT_EQ(loadValue, 1) << "already loaded";
}

TEST_F(DriverSimTest, ProtectionFollowsTheDriver)
{
    DriverSim sim(StateFile());
    // Refused and not remembered: loading the driver later does not enable protection by itself,
    // it has to be asked for again.
    EXPECT_FALSE(sim.DoEnableProtection(true)) << "no driver loaded";
    EXPECT_FALSE(sim.IsEnabledProtection());
    EXPECT_FALSE(sim.DoLockAll());
    ASSERT_TRUE(sim.LoadMyDriver(nullptr));
    ASSERT_TRUE(sim.DoEnableProtection(true));
    EXPECT_TRUE(sim.DoLockAll());
    // Switching protection off keeps the driver loaded, so it can be switched on again without
    // another load.
    ASSERT_TRUE(sim.DoEnableProtection(false));
    EXPECT_FALSE(sim.IsEnabledProtection()) << "paused";
    EXPECT_TRUE(sim.IsDriverLoaded());
    ASSERT_TRUE(sim.DoEnableProtection(true));
    // Protection is on at this point, so the unload has to clear both flags and not just the
    // loaded one.
    ASSERT_TRUE(sim.DoUnload(nullptr, 1));
    EXPECT_FALSE(sim.IsDriverLoaded());
    EXPECT_FALSE(sim.IsEnabledProtection());
    EXPECT_FALSE(sim.DoApplyProtection()) << "nothing to apply to";
}

TEST_F(DriverSimTest, RecordsEveryCallWithItsArguments)
{
    DriverSim sim(StateFile());
    // Only the address matters here. Its recorded text cannot be known beforehand, so the first
    // and last calls are compared with each other.
    int owner = 0;
    sim.LoadMyDriver(&owner);
    sim.DoEnableProtection(true, 1);
    sim.RegisterDriverForSafeMode(1, "QVANTA64");
    sim.DoUnload(&owner, 2);
    EXPECT_EQ(sim.CallNames(),
              QStringList({"LoadMyDriver", "DoEnableProtection", "RegisterDriverForSafeMode", "DoUnload"}));
    const auto& calls = sim.Calls();
    // Arguments are recorded as text: true becomes "1", and so does the number 1 after it.
    EXPECT_EQ(calls[1].args, QStringList({"1", "1"}));
    EXPECT_EQ(calls[2].args, QStringList({"1", "QVANTA64"}));
    // value() gives an empty string when an argument is absent, so a short list fails the
    // comparison instead of reading past its end.
    EXPECT_EQ(calls[3].args.value(1), QStringLiteral("2"));
    EXPECT_EQ(calls[0].args.value(0), calls[3].args.value(0)) << "the same owner";
    EXPECT_TRUE(calls[3].result);
    sim.ClearCalls();
    EXPECT_TRUE(sim.Calls().empty());
}

TEST_F(DriverSimTest, InjectedFailuresLeaveTheStateAlone)
{
    DriverSim sim(StateFile());
    // Without a count the failure is used up by the next call of that name, and the one after it
    // works.
    sim.FailCall("LoadMyDriver");
    EXPECT_FALSE(sim.LoadMyDriver(nullptr));
    EXPECT_FALSE(sim.IsDriverLoaded());
    EXPECT_TRUE(sim.LoadMyDriver(nullptr)) << "one failure only";

    // A count of -1 does not run out; the calls fail until ClearFailures().
    sim.FailCall("DoUnload", -1);
    EXPECT_FALSE(sim.DoUnload(nullptr, 1));
    EXPECT_FALSE(sim.DoUnload(nullptr, 1));
    EXPECT_TRUE(sim.IsDriverLoaded()) << "a refused unload keeps the driver";
    sim.ClearFailures();
    EXPECT_TRUE(sim.DoUnload(nullptr, 1));

    // Two failures are ordered, so the third call is the first to register.
    sim.FailCall("Register", 2);
    EXPECT_FALSE(sim.Register(true));
    EXPECT_FALSE(sim.Register(true));
    EXPECT_FALSE(sim.IsRegisteredDriverAndMonitor());
    EXPECT_TRUE(sim.Register(true));
    // Entry 0 is the first LoadMyDriver, made to fail above: failed calls are recorded too, with a
    // false result.
    EXPECT_FALSE(sim.Calls()[0].result);
}

TEST_F(DriverSimTest, EnableQuestionAnswersAsScripted)
{
    DriverSim sim(StateFile());
    sim.QueueEnableProtectionAnswer(-1);
    sim.QueueEnableProtectionAnswer(0);
    // -5 is none of the answers used, so it shows whether the call wrote to choice. The queued -1
    // cancels and leaves it alone, the queued 0 is stored, and with the queue empty the answer is
    // 1.
    int choice = -5;
    EXPECT_FALSE(sim.ShowDlgEnableProtection(nullptr, true, &choice)) << "cancelled";
    EXPECT_EQ(choice, -5);
    EXPECT_TRUE(sim.ShowDlgEnableProtection(nullptr, true, &choice));
    EXPECT_EQ(choice, 0);
    EXPECT_TRUE(sim.ShowDlgEnableProtection(nullptr, false, &choice));
    EXPECT_EQ(choice, 1) << "unscripted: leave it on";
}

TEST_F(DriverSimTest, ApplyRunsTheRuleFileCheck)
{
    DriverSim sim(StateFile());
    ASSERT_TRUE(sim.LoadMyDriver(nullptr));
    EXPECT_TRUE(sim.DoApplyProtection()) << "no check installed";
    // An empty optional means that no check ran, which callers can tell from a check that failed.
    EXPECT_FALSE(sim.LastValidationResult().has_value());

    QString folder = QStringLiteral("C:\\Work");
    ASSERT_TRUE(sim.WorkingFolder(1, &folder));
    QString seen;
    bool good = false;
    // good and seen are captured by reference, so setting good later changes the verdict of the
    // check already installed.
    sim.SetValidator([&](const QString& wf, QString* error) {
        seen = wf;
        if (!good)
            *error = QStringLiteral("Default.QVD: bad header");
        return good;
    });
    EXPECT_FALSE(sim.DoApplyProtection());
    EXPECT_EQ(seen, folder);
    EXPECT_EQ(sim.LastValidationResult(), std::optional<bool>(false));
    EXPECT_EQ(sim.LastValidationError(), QStringLiteral("Default.QVD: bad header"));
    good = true;
    EXPECT_TRUE(sim.DoApplyProtection());
    EXPECT_EQ(sim.LastValidationResult(), std::optional<bool>(true));
    // A check that passes also clears the message of the one that failed before it.
    EXPECT_TRUE(sim.LastValidationError().isEmpty());
}

TEST_F(DriverSimTest, UnlockProgramPlacesAreOnePerFolder)
{
    DriverSim sim(StateFile());
    const QString exe = sim.GetUnlockExe();
    EXPECT_FALSE(exe.isEmpty());
    // The first two paths differ only in case and count as one folder, so three additions give two
    // entries. Removing "\\\\SRV\\SHARE\\B" then finds "\\\\srv\\share\\b" and leaves one.
    ASSERT_TRUE(sim.DoUnlockExe(nullptr, "\\\\Srv\\Share\\A", exe, 1));
    ASSERT_TRUE(sim.DoUnlockExe(nullptr, "\\\\srv\\share\\a", exe, 1));
    ASSERT_TRUE(sim.DoUnlockExe(nullptr, "\\\\srv\\share\\b", exe, 1));
    EXPECT_EQ(sim.State().unlockFolders, QStringList({"\\\\srv\\share\\a", "\\\\srv\\share\\b"}));
    ASSERT_TRUE(sim.DoUnlockExe(nullptr, "\\\\SRV\\SHARE\\B", exe, 0));
    EXPECT_EQ(sim.State().unlockFolders, QStringList({"\\\\srv\\share\\a"}));
    // An empty folder is refused, and so is a last argument of 5, which is neither the 1 that adds
    // nor the 0 that removes.
    EXPECT_FALSE(sim.DoUnlockExe(nullptr, "", exe, 1));
    EXPECT_FALSE(sim.DoUnlockExe(nullptr, "\\\\srv\\share\\c", exe, 5));
    ASSERT_TRUE(sim.ClearAllUnlockExe(nullptr));
    EXPECT_TRUE(sim.State().unlockFolders.isEmpty());
}

TEST_F(DriverSimTest, DamagedStateFileReadsAsDefaults)
{
    // In turn: no JSON, JSON that is not an object, an object whose members all have the wrong
    // type, and a valid object after 300 KiB of spaces. Spaces are legal there, so only the size
    // can rule the last one out.
    const QByteArray cases[] = {
        "not json at all",
        "[1, 2, 3]",
        R"({"loaded": "yes", "enabled": 1, "workingFolder": 42, "unlockFolders": "C:\\x"})",
        QByteArray(300 * 1024, ' ') + "{\"loaded\": true}",
    };
    for (const QByteArray& data : cases) {
        QFile file(StateFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(data);
        // Closing writes out what QFile still buffers; the object made next must find the whole
        // file.
        file.close();
        DriverSim sim(StateFile());
        EXPECT_EQ(sim.State(), DriverState()) << data.left(40).constData();
    }
    QFile file(StateFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // One bad member costs only itself: the 300-character folder is dropped while "loaded" from
    // the same file is kept.
    file.write(R"({"workingFolder": ")" + QByteArray(300, 'x') + R"(", "loaded": true})");
    file.close();
    DriverSim sim(StateFile());
    EXPECT_TRUE(sim.State().workingFolder.isEmpty()) << "a path longer than Windows allows is dropped";
    EXPECT_TRUE(sim.State().loaded);
}

TEST_F(DriverSimTest, TestFlagsDriveTheChecks)
{
    DriverSim sim(StateFile());
    EXPECT_TRUE(sim.NT_CheckDriverIsInWorkingFolder());
    EXPECT_TRUE(sim.IsMonitorRunning());
    // State() hands out a copy, so the edits count only once SetState() stores them. SetState()
    // replaces the whole state, which is why the copy starts from the current one.
    DriverState s = sim.State();
    s.driverInWorkingFolder = false;
    s.monitorRunning = false;
    sim.SetState(s);
    // These are new objects on the same path, so the flags were read from the file.
    EXPECT_FALSE(DriverSim(StateFile()).NT_CheckDriverIsInWorkingFolder());
    EXPECT_FALSE(DriverSim(StateFile()).IsMonitorRunning());
}

} // namespace

namespace {
// The state is kept between calls, yet a change of the file made elsewhere
// (another copy of the program, a person) is what the next call sees, even
// one of the same size written within the same clock tick.
TEST_F(DriverSimTest, StateChangedElsewhereIsSeenByTheNextCall)
{
    DriverSim sim(StateFile());
    DriverState on = sim.State();
    on.loaded = true;
    on.enabled = true;
    sim.SetState(on);
    EXPECT_TRUE(sim.IsEnabledProtection());

    DriverSim other(StateFile());
    DriverState off = on;
    off.enabled = false;
    other.SetState(off);
    // This object last stored protection as on. Answering from its own copy would give true.
    EXPECT_FALSE(sim.IsEnabledProtection());
    // Set back to what this object last saw: written, not taken as unchanged.
    sim.SetState(on);
    // A new object has no earlier copy to answer from, so true means that the file itself was
    // written.
    EXPECT_TRUE(DriverSim(StateFile()).IsEnabledProtection());
}
} // namespace
