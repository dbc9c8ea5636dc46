// The per-user socket that finds the running copy and carries
// "ArkenvalleMessage" to it.
#include "app/SingleInstance.h"
#include "TestEnv.h"
#include "platform/CompanyMessage.h"
#include "platform/DataFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QUuid>

#include <atomic>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// A running copy in a thread of its own, so that this thread can wait for
// its answers.
struct RunningCopy {
    QThread thread;
    // Used in the copy's own thread once it has been moved there, and deleted there too.
    SingleInstance* copy = nullptr;
    // Atomic because the handler writes these in the copy's thread while the test reads them from
    // its own.
    std::atomic<int> received{0};
    std::atomic<uint32_t> lastCode{0};
    // Needs no atomic: it is written during a blocking call that ends before the constructor does.
    bool listening = false;

    // With another account's id as expectedPeer, the copy takes this very process for a stranger.
    explicit RunningCopy(const QString& name, uid_t expectedPeer = ::geteuid())
    {
        // The thread has to be running before the blocking call below, which waits for its event
        // loop and would otherwise wait forever.
        thread.start();
        copy = new SingleInstance(name);
        copy->SetExpectedPeerUid(expectedPeer);
        copy->moveToThread(&thread);
        // Listening starts inside the copy's thread, so that its socket events are delivered
        // there. The call blocks, so handler and listening are both settled when the constructor
        // returns.
        QMetaObject::invokeMethod(
            copy,
            [this] {
                copy->SetHandler([this](const CompanyMessage& m) -> int64_t {
                    ++received;
                    lastCode = m.code;
                    // Only the message {3, 3} is answered with 1; {74, 0}, for one, gets 0.
                    return m.code == 3 && m.data == 3 ? 1 : 0;
                });
                listening = copy->Listen();
            },
            Qt::BlockingQueuedConnection);
    }
    ~RunningCopy()
    {
        // The copy is deleted in the thread it lives in, and before quit, because the deletion
        // needs that thread's event loop.
        QMetaObject::invokeMethod(
            copy, [this] { delete copy; }, Qt::BlockingQueuedConnection);
        thread.quit();
        // A QThread must not be destroyed while it still runs.
        thread.wait();
    }
};

QString UniqueName()
{
    // Id128 gives hex digits without braces or hyphens. Twelve of them keep tests apart and the
    // path short, as the system allows a socket path only about a hundred bytes.
    return SingleInstance::SocketFolder() + "/qvanta-test-" + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

mode_t ModeOf(const QString& path)
{
    // lstat reports a symbolic link as itself and not as its target. A path that cannot be read
    // gives 0, which is neither a socket nor mode 0700.
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
}
} // namespace

TEST(SingleInstance, SecondStartFindsTheRunningCopyAndAsksItForward)
{
    const QString name = UniqueName();
    SingleInstance second(name);
    // Nothing listens under the name yet, so there is no copy to activate.
    EXPECT_FALSE(second.ActivateRunningCopy(200));

    RunningCopy first(name);
    ASSERT_TRUE(first.listening);
    EXPECT_TRUE(second.ActivateRunningCopy());
    EXPECT_EQ(first.received, 1);
    // Activation is itself a message with code 3, and it succeeds because the handler answers it
    // with 1.
    EXPECT_EQ(first.lastCode, 3u);
    // Only one copy listens under a name.
    EXPECT_FALSE(second.Listen());
    EXPECT_EQ(SingleInstance::Send(name, {3, 3}), 1);
    // An answer of 0 is still an answer; a message nobody answers gives nullopt.
    EXPECT_EQ(SingleInstance::Send(name, {74, 0}), 0);
}

TEST(SingleInstance, MalformedMessagesGetNoAnswerAndReachNoHandler)
{
    const QString name = UniqueName();
    RunningCopy first(name);
    ASSERT_TRUE(first.listening);
    // A second number in hex, a word, and 200 digits without a line end.
    for (const QByteArray& junk : {QByteArray("100 0x7ffd1234\n"), QByteArray("hello\n"), QByteArray(200, '7')}) {
        QLocalSocket socket;
        socket.connectToServer(name);
        ASSERT_TRUE(socket.waitForConnected(2000));
        socket.write(junk);
        socket.waitForBytesWritten(2000);
        // The copy hangs up without an answer.
        while (socket.state() == QLocalSocket::ConnectedState && socket.waitForReadyRead(2000)) {
        }
        EXPECT_TRUE(socket.readAll().isEmpty());
    }
    EXPECT_EQ(first.received, 0);
}

TEST(SingleInstance, MessageArrivingInPiecesIsAnsweredOnceWhole)
{
    const QString name = UniqueName();
    RunningCopy first(name);
    ASSERT_TRUE(first.listening);
    QLocalSocket socket;
    socket.connectToServer(name);
    ASSERT_TRUE(socket.waitForConnected(2000));
    // Together the pieces form the line "3 3\n". The pause after each makes it likely that the
    // copy reads them separately, so it has to keep the start until the line end arrives.
    for (const char* piece : {"3", " ", "3\n"}) {
        socket.write(piece);
        ASSERT_TRUE(socket.waitForBytesWritten(2000));
        QThread::msleep(20);
    }
    QByteArray answer;
    // The answer may come in pieces too, so reading goes on to its line end or until a wait runs
    // out.
    while (!answer.contains('\n') && socket.waitForReadyRead(2000))
        answer += socket.readAll();
    EXPECT_EQ(answer, "1\n");
    EXPECT_EQ(first.received, 1);
}

TEST(SingleInstance, SocketFileLeftByADeadCopyIsTakenOver)
{
    const QString name = UniqueName();
    {
        // A copy that died leaves its socket file; nobody answers on it.
        QLocalServer dead;
        ASSERT_TRUE(dead.listen(name));
        dead.close();
        QFile stale(name);
        // Closing a QLocalServer can remove its socket file. In that case an ordinary file takes
        // its place, so that Listen finds the path occupied either way.
        if (!stale.exists()) {
            ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
            stale.close();
        }
    }
    SingleInstance copy(name);
    EXPECT_TRUE(copy.Listen());
    EXPECT_TRUE(copy.IsListening());
    copy.Close();
}

TEST(SingleInstance, SocketLivesInAFolderOnlyItsAccountCanEnter)
{
    const QString name = SingleInstance::DefaultName();
    const QString folder = QFileInfo(name).absolutePath();
    EXPECT_EQ(ModeOf(folder) & 0777, 0700u) << qPrintable(folder);
    SingleInstance copy;
    ASSERT_TRUE(copy.Listen());
    EXPECT_TRUE(S_ISSOCK(ModeOf(name)));
    // A path that does not exist would pass this as well; the socket check above rules that out.
    EXPECT_EQ(ModeOf(name) & 077, 0u);
    copy.Close();

    // Without a usable runtime folder the socket goes into the data folder.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    testenv::KeptTempDir open;
    ::chmod(QFile::encodeName(open.path()).constData(), 0755);
    // An empty value and a folder of mode 0755, which other accounts can enter, both lead to the
    // data folder.
    for (const QByteArray& value : {QByteArray(), QFile::encodeName(open.path())}) {
        SCOPED_TRACE(value.constData());
        qputenv("XDG_RUNTIME_DIR", value);
        const QString fallback = SingleInstance::SocketFolder();
        EXPECT_EQ(fallback, DataFolder() + "/run");
        EXPECT_EQ(ModeOf(fallback) & 0777, 0700u);
    }
    qputenv("XDG_RUNTIME_DIR", runtime);

    // A folder others may enter is not trusted, whoever listens there.
    EXPECT_FALSE(SingleInstance::SocketFolderIsSafe(open.path() + "/QvantaMainWnd32-x", ::geteuid()));
    EXPECT_TRUE(SingleInstance::SocketFolderIsSafe(name, ::geteuid()));
    // The folder is the same as in the line above; only the expected owner differs.
    EXPECT_FALSE(SingleInstance::SocketFolderIsSafe(name, ::geteuid() + 1));
}

TEST(SingleInstance, AnotherAccountsSocketIsNeverTakenForARunningCopy)
{
    // The other account stands in through the expected user id, so that no
    // second account is needed: to each side, this process is a stranger.
    const uid_t stranger = ::geteuid() + 1;
    const QString name = UniqueName();
    RunningCopy first(name);
    ASSERT_TRUE(first.listening);

    SingleInstance second(name);
    second.SetExpectedPeerUid(stranger);
    EXPECT_FALSE(second.ActivateRunningCopy(500));
    // The connection is refused by the sender here, so there is no answer at all, not an answer of
    // 0.
    EXPECT_EQ(SingleInstance::Send(name, {3, 3}, 500, stranger), std::nullopt);
    EXPECT_EQ(first.received, 0);
    {
        // What the credentials of the connection say, apart from the folder.
        QLocalSocket socket;
        socket.connectToServer(name);
        ASSERT_TRUE(socket.waitForConnected(2000));
        EXPECT_TRUE(SingleInstance::PeerIs(socket.socketDescriptor(), ::geteuid()));
        EXPECT_FALSE(SingleInstance::PeerIs(socket.socketDescriptor(), stranger));
        socket.abort();
    }
    // The same socket from its own account answers.
    EXPECT_EQ(SingleInstance::Send(name, {3, 3}), 1);
    // One message in total: neither of the two attempts as a stranger reached the handler.
    EXPECT_EQ(first.received, 1);

    // A listener that expects another account hangs up on this one unheard.
    const QString guarded = UniqueName();
    RunningCopy strict(guarded, stranger);
    ASSERT_TRUE(strict.listening);
    // Send expects its own account here and finds it, so the refusal comes from the listener's
    // side.
    EXPECT_EQ(SingleInstance::Send(guarded, {3, 3}, 500), std::nullopt);
    EXPECT_EQ(strict.received, 0);
}

TEST(SingleInstance, NameIsPerAccountAndDataFolder)
{
    const QString name = SingleInstance::DefaultName();
    EXPECT_TRUE(QFileInfo(name).fileName().startsWith("QvantaMainWnd32-"));
    EXPECT_EQ(name, SingleInstance::DefaultName());
    qputenv("QVANTA_HOME", qgetenv("QVANTA_HOME") + "-other");
    EXPECT_NE(SingleInstance::DefaultName(), name);
    // "-other" has six characters, so chopping six restores the first folder, and with it the
    // first name.
    qputenv("QVANTA_HOME", qgetenv("QVANTA_HOME").chopped(6));
    EXPECT_EQ(SingleInstance::DefaultName(), name);
}

TEST(SingleInstance, OneCopyPerDataFolderWhereverItsSocketLies)
{
    testenv::KeptTempDir tmp;
    const QByteArray oldHome = qgetenv("QVANTA_HOME");
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QString runtime = tmp.file(QStringLiteral("runtime"));
    ASSERT_TRUE(QDir().mkpath(runtime));
    ::chmod(QFile::encodeName(runtime).constData(), 0700);
    // Both copies below share this data folder, and nothing outside the test uses it.
    qputenv("QVANTA_HOME", tmp.file(QStringLiteral("home")).toUtf8());
    {
        // One start with the runtime folder, the next without it.
        qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
        SingleInstance first;
        ASSERT_TRUE(first.Listen());
        // Cleared only after the first copy has its name, so that the second one gets a different
        // name for the same data folder.
        qunsetenv("XDG_RUNTIME_DIR");
        SingleInstance second;
        ASSERT_NE(second.Name(), first.Name());
        // The names differ, so the first copy can only be found through what the two share, the
        // data folder.
        EXPECT_TRUE(second.ActivateRunningCopy(200));
        EXPECT_FALSE(second.Listen());

        // Once the first has ended, the next start runs.
        first.Close();
        EXPECT_FALSE(second.ActivateRunningCopy(200));
        EXPECT_TRUE(second.Listen());
        EXPECT_TRUE(QFileInfo(SingleInstance::DefaultLockFile()).isFile());
        EXPECT_EQ(ModeOf(SingleInstance::DefaultLockFile()) & 0777, 0600u);
    }
    qputenv("QVANTA_HOME", oldHome);
    // qgetenv returns a null array for a variable that was not set and an empty one for a variable
    // set to nothing; the two are restored differently.
    if (oldRuntime.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", oldRuntime);
}
