// Reading and writing the program's own files: what stands in a file's place
// is never followed, waited on or believed, and a write is owner-only and
// atomic.
#include "platform/DataFile.h"
#include "ScopedHome.h"
#include "platform/DataFolder.h"
#include "platform/DriverSim.h"
#include "platform/RegKey.h"
#include "platform/RegStore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// Any id other than 0 would do, since the planting that uses it runs as root only and the file
// must belong to someone else.
constexpr uid_t kOtherAccount = 4242;

// Gives an empty array for a file that cannot be opened as well as for an empty one. Comparing
// with a non-empty text therefore also proves that the file is there.
QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE leaves only this function when the open fails; the calling test goes on. The bytes
// are on disk once f is destroyed at the end.
void Put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// lstat describes a link itself and not what it leads to, which the S_ISLNK and inode checks below
// depend on. If the call fails, the zeroed struct comes back, so the mode is 0 and matches no file
// type.
struct stat StatOf(const QString& path)
{
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}

// What a test plants in a file's place; false when it cannot here.
struct Planting {
    const char* name;
    std::function<bool(const QString& at, const QString& outside)> plant;
    // The one answer that reading, checking and writing must all give for this planting.
    DataFileFault fault;
};

const std::vector<Planting>& Plantings()
{
    static const std::vector<Planting> all = {
        {"link to a file outside",
         [](const QString& at, const QString& outside) {
             return ::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(at).constData()) == 0;
         },
         DataFileFault::Link},
        {"link to itself",
         [](const QString& at, const QString&) {
             // Following this link can never end, so the refusal has to come from seeing the link
             // and not from opening its target.
             return ::symlink(QFile::encodeName(at).constData(), QFile::encodeName(at).constData()) == 0;
         },
         DataFileFault::Link},
        {"pipe",
         [](const QString& at, const QString&) { return ::mkfifo(QFile::encodeName(at).constData(), 0600) == 0; },
         DataFileFault::NotRegular},
        {"folder", [](const QString& at, const QString&) { return QDir().mkdir(at); }, DataFileFault::NotRegular},
        {"another account's file",
         [](const QString& at, const QString& outside) {
             // Only root can give a file to another account. The user id is tested first so that
             // nothing is copied to the path when the rest could not succeed.
             return ::geteuid() == 0 && QFile::copy(outside, at) &&
                    ::chown(QFile::encodeName(at).constData(), kOtherAccount, kOtherAccount) == 0;
         },
         DataFileFault::NotOurs},
    };
    return all;
}
} // namespace

TEST(DataFile, NothingInAFilesPlaceIsReadOrWrittenThrough)
{
    for (const Planting& p : Plantings()) {
        SCOPED_TRACE(p.name);
        ScopedHome home;
        // This lies beside the home folder and not in it, so the test removes it itself. The
        // process id keeps runs at the same time apart.
        const QString outside = home.file(QStringLiteral("../outside-") + QString::number(::getpid()));
        Put(outside, "outside");
        const QString at = DataFolder() + QStringLiteral("/state.json");
        // GTEST_SKIP ends the whole test, not just this round. The planting that needs root stands
        // last in the table, so the others have been checked by then.
        if (!p.plant(at, outside)) {
            QFile::remove(outside);
            GTEST_SKIP() << p.name << " cannot be made here (not root)";
        }
        const struct stat before = StatOf(at);

        // Opening a pipe for reading normally waits until somebody writes to it. For that
        // planting, coming back at all is part of what is tested.
        const DataFileRead read = ReadDataFile(at, 1024, DataFileScope::DataFolder);
        EXPECT_FALSE(read.bytes.has_value());
        EXPECT_EQ(read.fault, p.fault);
        EXPECT_EQ(CheckDataFile(at, DataFileScope::DataFolder), p.fault);
        EXPECT_EQ(WriteDataFile(at, "new", DataFileScope::DataFolder), p.fault);
        EXPECT_FALSE(DataFileFaultText(p.fault).isEmpty());

        // Left as it was, and what it leads to too.
        const struct stat after = StatOf(at);
        // A write that renamed a new file over the path would change the inode, even if it kept
        // the mode.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(Bytes(outside), QByteArray("outside"));
        // Matches names that continue after "state.json.", as a temporary made beside the target
        // would. Hidden files are listed too.
        EXPECT_EQ(QDir(DataFolder()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("state.json.")),
                  QStringList());
        QFile::remove(outside);
    }
}

TEST(DataFile, AFileElsewhereMayBeALinkOrAnotherAccountsButNeverAPipe)
{
    ScopedHome home;
    // absolutePath() takes the ".." out, so the path no longer runs through the home folder and
    // ScopeOf() sees a place outside it.
    const QString elsewhere =
        QDir(home.file(QStringLiteral("../elsewhere-") + QString::number(::getpid()))).absolutePath();
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const QString target = elsewhere + QStringLiteral("/target.QV");
    const QString link = elsewhere + QStringLiteral("/link.QV");
    const QString pipe = elsewhere + QStringLiteral("/pipe.QV");
    Put(target, "old");
    // The link text is relative and counts from the link's own folder. A write that resolved it
    // from the current directory would miss the target.
    ASSERT_EQ(::symlink("target.QV", QFile::encodeName(link).constData()), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

    EXPECT_EQ(ScopeOf(link), DataFileScope::Anywhere);
    EXPECT_EQ(ReadDataFile(link, 1024, DataFileScope::Anywhere).bytes, QByteArray("old"));
    EXPECT_EQ(WriteDataFile(link, "new", DataFileScope::Anywhere), DataFileFault::None);
    // Replacing the path by a rename would have turned the link into a plain file and left the
    // target with "old". Link kept and target changed together show that the write went through.
    EXPECT_TRUE(S_ISLNK(StatOf(link).st_mode));
    EXPECT_EQ(Bytes(target), QByteArray("new"));
    EXPECT_EQ(ReadDataFile(pipe, 1024, DataFileScope::Anywhere).fault, DataFileFault::NotRegular);
    EXPECT_EQ(WriteDataFile(pipe, "new", DataFileScope::Anywhere), DataFileFault::NotRegular);
    QDir(elsewhere).removeRecursively();
}

TEST(DataFile, WritesAreOwnerOnlyWholeAndBounded)
{
    ScopedHome home;
    // With an empty mask the system takes no permission bits away, so 0600 has to come from the
    // write itself. The mask belongs to the whole process and is put back afterwards.
    const mode_t oldMask = ::umask(0);
    const QString file = DataFolder() + QStringLiteral("/x.json");
    EXPECT_EQ(WriteDataFile(file, "first", DataFileScope::DataFolder), DataFileFault::None);
    EXPECT_EQ(StatOf(file).st_mode & 0777, 0600u);
    ::chmod(QFile::encodeName(file).constData(), 0666);
    // The file stands at 0666 now. Ending at 0600 shows that a write does not take over the mode
    // of the file it replaces.
    EXPECT_EQ(WriteDataFile(file, "second", DataFileScope::DataFolder), DataFileFault::None);
    EXPECT_EQ(StatOf(file).st_mode & 0777, 0600u);
    ::umask(oldMask);
    // "second" has 6 bytes: a limit of 6 still reads it, and 5 gives TooLarge instead of the first
    // 5 bytes.
    EXPECT_EQ(ReadDataFile(file, 6, DataFileScope::DataFolder).bytes, QByteArray("second"));
    EXPECT_EQ(ReadDataFile(file, 5, DataFileScope::DataFolder).fault, DataFileFault::TooLarge);
    EXPECT_EQ(ReadDataFile(file + "-missing", 5, DataFileScope::DataFolder).fault, DataFileFault::Missing);
    // Nothing of the temporary is left beside it.
    EXPECT_EQ(QDir(DataFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("x.json")});
}

TEST(DataFile, StoresAndDriverStateRefuseALinkAndSayWhy)
{
    ScopedHome home;
    const QString outside = home.file(QStringLiteral("../victim-") + QString::number(::getpid()));
    {
        RegKey key(QStringLiteral("HKCU\\Software\\Test"));
        ASSERT_TRUE(key.SetDWORD(QStringLiteral("Planted"), 7));
    }
    const QString hive = DataFolder() + QStringLiteral("/registry/HKCU.json");
    const QString state = DataFolder() + QStringLiteral("/driver-state.json");
    // What the links will lead to is a well-formed store that holds the key asked for. Being
    // reached through a link is then the only reason to refuse it.
    ASSERT_TRUE(QFile::rename(hive, outside));
    const QByteArray victim = Bytes(outside);
    // Without this the store could answer from memory and not look at the path.
    RegStore::Instance().DropCache();
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(hive).constData()), 0);
    // Both links lead to the same file, so one comparison with its old bytes at the end covers the
    // store and the driver state.
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(state).constData()), 0);

    {
        // The store the link leads to is not read as ours, nor written over.
        RegKey key(QStringLiteral("HKCU\\Software\\Test"), false);
        EXPECT_FALSE(key.IsOpen());
        RegKey made(QStringLiteral("HKCU\\Software\\Other"));
        // Either outcome is accepted: the key does not open, or it opens and the write fails.
        EXPECT_FALSE(made.IsOpen() && made.SetDWORD(QStringLiteral("x"), 1));
    }
    RegStore& store = RegStore::Instance();
    const auto refused = store.TakeRefused();
    // Two keys were opened on this hive, yet the file is reported once.
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].file, hive);
    EXPECT_EQ(refused[0].fault, DataFileFault::Link);
    const auto failed = store.TakeWriteFailures();
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].fault, DataFileFault::Link);

    DriverSim driver;
    // Loading counts as failed when the new state cannot be written; StateWriteFault() then gives
    // the reason.
    EXPECT_FALSE(driver.LoadMyDriver(nullptr));
    EXPECT_EQ(driver.StateWriteFault(), DataFileFault::Link);
    EXPECT_EQ(Bytes(outside), victim);
    EXPECT_TRUE(S_ISLNK(StatOf(hive).st_mode));
    EXPECT_TRUE(S_ISLNK(StatOf(state).st_mode));
    QFile::remove(outside);
}
