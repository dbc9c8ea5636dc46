// The program's own files in its data folder: nothing planted in their place
// (a link, a pipe, another account's file) is followed, waited on or
// believed; every failed write is said with the file named; a data folder
// that is not the account's own is refused; damaged files are kept aside.
#include "ProgramFixture.h"
#include "platform/RegStore.h"
#include "platform/Resource.h"
#include "support/FakeMsgService.h"

#include <QFile>

#include <csignal>
#include <functional>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString kDocDir = QStringLiteral("sandbox/C/ProgramData/Arkenvalle/Quorvanta/");
// An account that owns nothing here.
constexpr uid_t kOtherAccount = 4242;

// Every message shown, with its words and arguments, for a failure text.
std::string Shown(const FakeMsgService& msgs)
{
    // One line per message: the id, a space, then its arguments joined by a bar, so id 7 with
    // arguments a and b reads "7 a|b".
    QStringList out;
    for (const MsgRequest& r : msgs.Requests())
        out.append(QString::number(r.textId) + u' ' + r.args.join(u'|'));
    return out.join(u'\n').toStdString();
}

// Whether a message id was shown naming the file (and saying why, when given).
bool AnyMessageNames(const FakeMsgService& msgs, int id, const QString& name, const QString& why = {})
{
    // The name and the reason must stand in the same message, though in any argument. An empty why
    // is contained in every string, so leaving it out matches on id and name alone.
    for (const MsgRequest& r : msgs.Requests())
        if (r.textId == id && r.args.join(u'|').contains(name) && r.args.join(u'|').contains(why))
            return true;
    return false;
}

// Uses lstat, so a link reports its own type and not its target's. A path that cannot be read
// gives 0, which passes neither S_ISFIFO nor S_ISLNK.
mode_t ModeOf(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
}

// Writes beyond a few bytes fail while alive, as on a full disk.
class DiskFull {
public:
    DiskFull()
    {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        // Crossing the file size limit raises SIGXFSZ, which by default ends the process. Ignored,
        // it leaves the write to fail with an error the program can report.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        // Starts from the old limits so that the hard limit stays as it was; a process without
        // privileges could not raise it again in the destructor.
        rlimit tiny = m_old;
        // The soft limit is in bytes and holds for the whole process: a write may fill a file up
        // to byte 16, and one starting there fails.
        tiny.rlim_cur = 16;
        ::setrlimit(RLIMIT_FSIZE, &tiny);
    }
    ~DiskFull()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        // The handler comes back after the limit, so there is no moment when the small limit is in
        // force and the signal could end the tests.
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

// The data folder of an earlier run (see PrepareEarlierRun) in a temporary
// folder of its own.
struct EarlierRun {
    // The order of the members matters: home is built from tmp, and doc from home.
    testenv::KeptTempDir tmp;
    QString home = QDir(tmp.path()).absoluteFilePath(QStringLiteral("home"));
    QString doc = Prepared(home);

    static QString Prepared(const QString& home)
    {
        const QString doc = PrepareEarlierRun(home);
        // The store is one instance shared by the whole process, so what it holds from the
        // preparation is dropped before a test changes the files and starts a run on them.
        RegStore::Instance().DropCache();
        return doc;
    }
};

// The end of a run: the frame closed and the exit done.
// Starts with the master password given when it is asked for.
bool StartWithMaster(FirstRun& run)
{
    run.prompt.QueueAnswer(QStringLiteral("master"));
    return run.Start();
}

void Exit(FirstRun& run)
{
    run.driver.QueueEnableProtectionAnswer(1);
    // A start that was refused may have left no frame, and some tests come here without checking
    // what Start returned.
    if (run.Frame())
        run.Frame()->close();
    run.app->ExitInstance();
}
} // namespace

// Each of the seven files is replaced once by a link and once by a pipe, in a fresh data folder
// each time, which makes fourteen runs. A pipe has no writer here, so a plain blocking open for
// reading would hang the test instead of failing it.
TEST(DataFolderSafety, NothingInPlaceOfAFileReadAtStartIsFollowedOrWaitedOn)
{
    struct Row {
        const char* file;    // relative to the data folder
        int said;            // the message that names it (0: none asked for)
        bool qvaInsteadOfQv; // the document is missing, so the archive is read
    };
    const Row rows[] = {
        {"registry/HKCU.json", IDS_STORE_REFUSED, false},
        {"registry/HKLM.json", IDS_STORE_REFUSED, false},
        {"driver-state.json", IDS_DRIVER_STATE_UNWRITABLE, false},
        {"sandbox/C/ProgramData/Arkenvalle/Quorvanta/Qvanta.CFG", IDS_SETTINGS_FILE_REFUSED, false},
        {"sandbox/C/ProgramData/Arkenvalle/Quorvanta/Quorvanta.QV", IDL_LOAD_BACKUP, false},
        {"sandbox/C/ProgramData/Arkenvalle/Quorvanta/Quorvanta.QVA", IDS_IMPORT_FAILED, true},
        {"sandbox/C/ProgramData/Arkenvalle/Quorvanta/Working/Default.QVD", 0, false},
    };
    for (const bool pipe : {false, true}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.file) + (pipe ? " as a pipe" : " as a link"));
            const EarlierRun earlier;
            const QString& home = earlier.home;
            const QString& doc = earlier.doc;
            const QString planted = home + u'/' + QLatin1String(row.file);
            if (row.qvaInsteadOfQv)
                QFile::remove(doc);
            // A file of the same name and kind outside, which a followed link
            // would read as ours or write over.
            const QString outside = earlier.tmp.file(QStringLiteral("outside"));
            // The link's target gets the real file's own bytes where there are any. A followed
            // link would then load without complaint, so the expected message shows that the link
            // itself was refused, not that its content was bad. The bytes must be read before the
            // file is removed below.
            const QByteArray outsideBytes = QFile::exists(planted) ? HostBytes(planted) : QByteArray("outside");
            WriteHost(outside, outsideBytes);
            QFile::remove(planted);
            const QByteArray native = QFile::encodeName(planted);
            ASSERT_EQ(pipe ? ::mkfifo(native.constData(), 0600) : ::symlink(QFile::encodeName(outside), native), 0);

            FirstRun run(true, home);
            run.msgs.SetDefaultAnswer(IDNO);
            for (int i = 0; i < 3; ++i)
                run.prompt.QueueAnswer(QStringLiteral("master"));
            // The result is not checked, because some rows may end the start, as an unwritable
            // driver state does. What counts is the message and the files left behind.
            run.Start();
            if (row.said != 0) {
                const QString why = LoadString(pipe ? IDS_FILE_NOT_PLAIN : IDS_FILE_IS_LINK);
                EXPECT_TRUE(AnyMessageNames(run.msgs, row.said, QFileInfo(planted).fileName(), why)) << Shown(run.msgs);
            }
            Exit(run);
            RegStore::Instance().DropCache();

            // Checked after the exit, so that writes made while closing are covered as well as
            // those of the start.
            EXPECT_EQ(HostBytes(outside), outsideBytes);
            // QFileInfo::exists follows links and is false for one whose target is gone, so the
            // link itself is asked for too. If nothing is left at the path, it was set aside,
            // which is also accepted.
            if (QFileInfo::exists(planted) || QFileInfo(planted).isSymLink()) {
                // Left as it was where it was not set aside.
                EXPECT_EQ(pipe ? S_ISFIFO(ModeOf(planted)) : S_ISLNK(ModeOf(planted)), true);
            }
        }
    }
}

TEST(DataFolderSafety, AnotherAccountsFileIsNotTakenForTheStore)
{
    // Root can read the file whatever its owner, so the refusal expected below has to come from
    // looking at the owner and not from a failed open.
    if (::geteuid() != 0)
        GTEST_SKIP() << "making a file of another account needs root";
    for (const char* hive : {"HKLM", "HKCU"}) {
        SCOPED_TRACE(hive);
        const EarlierRun earlier;
        const QString& home = earlier.home;
        const QString file = home + QStringLiteral("/registry/") + QLatin1String(hive) + QStringLiteral(".json");
        const QByteArray before = HostBytes(file);
        ASSERT_EQ(::chown(QFile::encodeName(file).constData(), kOtherAccount, kOtherAccount), 0);

        FirstRun run(true, home);
        run.msgs.SetDefaultAnswer(IDOK);
        run.Start();
        EXPECT_TRUE(
            AnyMessageNames(run.msgs, IDS_STORE_REFUSED, QFileInfo(file).fileName(), LoadString(IDS_FILE_NOT_OURS)))
            << Shown(run.msgs);
        if (QLatin1String(hive) == QLatin1String("HKLM")) {
            // Its master-password block is not this account's: no password
            // was asked for it, only a new one.
            EXPECT_EQ(run.prompt.Asked().front(), QStringLiteral("new"));
        }
        Exit(run);
        RegStore::Instance().DropCache();
        // Neither the start nor the exit may have written to the refused file.
        EXPECT_EQ(HostBytes(file), before);
    }
}

TEST(DataFolderSafety, AMasterPasswordThatCannotBeStoredIsSaidAndTheOldOneStays)
{
    const EarlierRun earlier;
    const QString& home = earlier.home;
    {
        // The first run lives in its own block, so it is gone before the second one starts on the
        // same folder.
        FirstRun run(true, home);
        ASSERT_TRUE(StartWithMaster(run));
        run.msgs.Clear();
        run.prompt.QueueAnswer(QStringLiteral("newer"));
        {
            // The disk is full just for the password change; the exit further down can write
            // again.
            DiskFull full;
            EXPECT_FALSE(run.passwords.ChangeAdminPW(nullptr, run.app->m_keyPw));
        }
        ASSERT_EQ(MessageIds(run.msgs), std::vector<int>{IDS_MASTER_PW_NOT_STORED}) << Shown(run.msgs);
        EXPECT_TRUE(run.msgs.Requests()[0].args.value(0).contains(QStringLiteral("HKLM.json")));
        // The password in memory must still match the one on disk, or later work in this run would
        // use a key the next start does not know.
        EXPECT_EQ(run.app->m_keyPw.m_password, QStringLiteral("master"));
        Exit(run);
    }
    // Without this the second run could be answered from memory, and would not show that the file
    // on disk still holds the old password.
    RegStore::Instance().DropCache();
    // The next start takes the old password.
    FirstRun next(true, home);
    next.prompt.QueueAnswer(QStringLiteral("master"));
    ASSERT_TRUE(next.Start());
    EXPECT_EQ(next.app->m_keyPw.m_password, QStringLiteral("master"));
    Exit(next);
    RegStore::Instance().DropCache();
}

TEST(DataFolderSafety, AMachineStoreInAFoldersPlaceIsSaidBeforeTheNewPasswordItCannotKeep)
{
    testenv::KeptTempDir tmp;
    const QString home = QDir(tmp.path()).absoluteFilePath(QStringLiteral("home"));
    // Makes a folder named HKLM.json, and the registry folder above it. There is no earlier run
    // here, so the program has to ask for a new password.
    ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/registry/HKLM.json")));
    RegStore::Instance().DropCache();
    FirstRun run(false, home);
    run.msgs.SetDefaultAnswer(IDOK);
    run.Start();
    const std::vector<int> ids = MessageIds(run.msgs);
    // Further messages may follow; the test fixes just the first two and their order.
    ASSERT_GE(ids.size(), 2u) << Shown(run.msgs);
    EXPECT_EQ(ids[0], IDS_STORE_REFUSED);
    EXPECT_EQ(ids[1], IDS_MASTER_PW_NOT_STORED);
    EXPECT_TRUE(run.msgs.Requests()[0].args.value(0).contains(QStringLiteral("HKLM.json")));
    // A password that could not be stored must not stay in use for this run either.
    EXPECT_TRUE(run.app->m_keyPw.m_kpwd.IsEmpty());
    Exit(run);
    EXPECT_TRUE(QFileInfo(home + QStringLiteral("/registry/HKLM.json")).isDir());
    RegStore::Instance().DropCache();
}

TEST(DataFolderSafety, SettingsThatCannotBeSavedAtExitAreSaid)
{
    const EarlierRun earlier;
    const QString& home = earlier.home;
    FirstRun run(true, home);
    ASSERT_TRUE(StartWithMaster(run));
    run.msgs.Clear();
    {
        DiskFull full;
        // The settings are written during the exit, so the full disk has to cover the whole of it.
        // Other messages may appear as well, hence the search for one that names the file.
        Exit(run);
    }
    EXPECT_TRUE(AnyMessageNames(run.msgs, IDS_SETTINGS_NOT_SAVED, QStringLiteral("HKCU.json"))) << Shown(run.msgs);
    RegStore::Instance().DropCache();
}

TEST(DataFolderSafety, ADriverStateThatCannotBeWrittenEndsTheStartWithAMessage)
{
    const EarlierRun earlier;
    const QString& home = earlier.home;
    const QString state = home + QStringLiteral("/driver-state.json");
    // The file has to go first, since mkdir fails on a name already taken.
    QFile::remove(state);
    ASSERT_TRUE(QDir().mkdir(state));
    FirstRun run(false, home);
    EXPECT_FALSE(StartWithMaster(run));
    ASSERT_EQ(MessageIds(run.msgs), std::vector<int>{IDS_DRIVER_STATE_UNWRITABLE}) << Shown(run.msgs);
    EXPECT_TRUE(run.msgs.Requests()[0].args.value(0).contains(QStringLiteral("driver-state.json")));
    // A folder gets the same reason as a pipe: it is not a plain file.
    EXPECT_EQ(run.msgs.Requests()[0].args.value(1), LoadString(IDS_FILE_NOT_PLAIN));
    RegStore::Instance().DropCache();
}

TEST(DataFolderSafety, ADataFolderNotOfThisAccountIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "making a folder of another account needs root";
    // The empty entry is the data folder itself. The owner is changed on that one folder and not
    // on what is inside it, so the program must look at each of these folders and not just at its
    // files.
    for (const char* folder : {"", "/registry", "/sandbox/C"}) {
        SCOPED_TRACE(folder);
        const EarlierRun earlier;
        const QString& home = earlier.home;
        const QString foreign = home + QLatin1String(folder);
        ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), kOtherAccount, kOtherAccount), 0);
        {
            FirstRun run(true, home);
            EXPECT_FALSE(StartWithMaster(run));
            ASSERT_EQ(MessageIds(run.msgs), std::vector<int>{IDS_DATA_FOLDER_REFUSED}) << Shown(run.msgs);
            // The message names the very folder at fault, for example the registry folder and not
            // the data folder above it.
            EXPECT_EQ(run.msgs.Requests()[0].args.value(0), foreign);
            // Nothing was asked or read before.
            EXPECT_TRUE(run.prompt.Asked().empty());
        }
        RegStore::Instance().DropCache();
        ::chown(QFile::encodeName(foreign).constData(), 0, 0);
    }
}

TEST(DataFolderSafety, ADamagedDocumentTooLargeToCopyIsMovedAsideAndADamagedBackupIsKeptToo)
{
    const EarlierRun earlier;
    const QString& home = earlier.home;
    const QString& doc = earlier.doc;
    const QString backup = QFileInfo(doc).absolutePath() + QStringLiteral("/Quorvanta-prev.QV");
    {
        // The block closes the file before the program opens it.
        QFile big(doc);
        ASSERT_TRUE(big.open(QIODevice::WriteOnly | QIODevice::Truncate));
        big.write("<Quorvanta>");
        // 300 shifted left by 20 is 314,572,800 bytes: the unclosed tag followed by zeros, so the
        // document is damaged as well as large.
        ASSERT_TRUE(big.resize(300LL << 20)); // sparse: no disk
    }
    WriteHost(backup, "<Quorvanta>");

    FirstRun run(true, home);
    // Yes goes to the first question, whether to load the backup. The backup is damaged too, which
    // brings the second message, answered with OK by default.
    run.msgs.QueueAnswer(IDYES);
    run.msgs.SetDefaultAnswer(IDOK);
    for (int i = 0; i < 3; ++i)
        run.prompt.QueueAnswer(QStringLiteral("master"));
    ASSERT_TRUE(run.Start());
    // The expected list stands in parentheses because the macro would otherwise split it at its
    // comma.
    ASSERT_EQ(MessageIds(run.msgs), (std::vector<int>{IDL_LOAD_BACKUP, IDS_BACKUP_FAILED_KEPT})) << Shown(run.msgs);
    EXPECT_EQ(run.msgs.Requests()[0].args.value(2), kDocPath + ".corrupt");
    EXPECT_EQ(QFileInfo(doc + ".corrupt").size(), 300LL << 20);
    EXPECT_EQ(HostBytes(backup + ".corrupt"), QByteArray("<Quorvanta>"));

    // Saves write new files; the damaged ones stay where they were kept.
    run.Doc()->SetModifiedFlag(true);
    RunCommand(*run.Frame(), kApplyChanges);
    RunPostedWork();
    run.Doc()->SetModifiedFlag(true);
    RunCommand(*run.Frame(), kApplyChanges);
    RunPostedWork();
    EXPECT_EQ(QFileInfo(doc + ".corrupt").size(), 300LL << 20);
    EXPECT_EQ(HostBytes(backup + ".corrupt"), QByteArray("<Quorvanta>"));
    Exit(run);
    RegStore::Instance().DropCache();
}

TEST(DataFolderSafety, SaveAsOutsideTheDataFolderIsOwnerOnlyWhateverTheUmask)
{
    // With a umask of 0 nothing is masked out, so a file created with the usual 0666 would show
    // it. The mask belongs to the process and is put back at the end.
    const mode_t oldMask = ::umask(0);
    {
        FirstRun run(true);
        ASSERT_TRUE(run.Start());
        const QString outside = QDir(run.tmp.file(QStringLiteral("elsewhere"))).absolutePath();
        ASSERT_TRUE(QDir().mkpath(outside));
        const QString fresh = outside + QStringLiteral("/Copy.QV");
        const QString existing = outside + QStringLiteral("/Old.QV");
        WriteHost(existing, "<Quorvanta/>");
        ::chmod(QFile::encodeName(existing).constData(), 0666);
        for (const QString& host : {fresh, existing}) {
            SCOPED_TRACE(host.toStdString());
            // The dialog answers with a path on drive Z, which stands for the root of the host:
            // /x/Copy.QV is given as Z:/x/Copy.QV.
            run.fileDialogs.QueueFileName(QStringLiteral("Z:") + QDir::toNativeSeparators(host));
            RunCommand(*run.Frame(), ID_FILE_SAVE_AS);
            RunPostedWork();
            // The old file was written without this tag, so finding it proves that the save
            // reached the file whose mode is checked next.
            ASSERT_TRUE(HostBytes(host).contains("<Filters>"));
            // The mask drops the file type bits. The existing file began as 0666, so the save has
            // to narrow it and not just create new files with the right mode.
            EXPECT_EQ(ModeOf(host) & 0777, 0600u);
        }
        Exit(run);
        RegStore::Instance().DropCache();
    }
    ::umask(oldMask);
}
