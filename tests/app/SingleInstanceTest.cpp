// The per-user socket that finds the running copy and carries
// "ArkenvalleMessage" to it.
#include "app/SingleInstance.h"
#include "platform/CompanyMessage.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QLocalSocket>
#include <QThread>
#include <QUuid>

#include <atomic>
#include <optional>

namespace {
// A running copy in a thread of its own, so that this thread can wait for
// its answers.
struct RunningCopy {
    QThread thread;
    SingleInstance* copy = nullptr;
    std::atomic<int> received{0};
    std::atomic<uint32_t> lastCode{0};
    bool listening = false;

    explicit RunningCopy(const QString& name)
    {
        thread.start();
        copy = new SingleInstance(name);
        copy->moveToThread(&thread);
        QMetaObject::invokeMethod(
            copy,
            [this] {
                copy->SetHandler([this](const CompanyMessage& m) -> int64_t {
                    ++received;
                    lastCode = m.code;
                    return m.code == 3 && m.data == 3 ? 1 : 0;
                });
                listening = copy->Listen();
            },
            Qt::BlockingQueuedConnection);
    }
    ~RunningCopy()
    {
        QMetaObject::invokeMethod(
            copy, [this] { delete copy; }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }
};

QString UniqueName()
{
    return "qvanta-test-" + QUuid::createUuid().toString(QUuid::Id128).left(12);
}
} // namespace

TEST(SingleInstance, SecondStartFindsTheRunningCopyAndAsksItForward)
{
    const QString name = UniqueName();
    SingleInstance second(name);
    EXPECT_FALSE(second.ActivateRunningCopy(200));

    RunningCopy first(name);
    ASSERT_TRUE(first.listening);
    EXPECT_TRUE(second.ActivateRunningCopy());
    EXPECT_EQ(first.received, 1);
    EXPECT_EQ(first.lastCode, 3u);
    // Only one copy listens under a name.
    EXPECT_FALSE(second.Listen());
    EXPECT_EQ(SingleInstance::Send(name, {3, 3}), 1);
    EXPECT_EQ(SingleInstance::Send(name, {74, 0}), 0);
}

TEST(SingleInstance, MalformedMessagesGetNoAnswerAndReachNoHandler)
{
    const QString name = UniqueName();
    RunningCopy first(name);
    ASSERT_TRUE(first.listening);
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

TEST(SingleInstance, SocketFileLeftByADeadCopyIsTakenOver)
{
    const QString name = UniqueName();
    QFile stale(QDir(QDir::tempPath()).filePath(name));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    SingleInstance copy(name);
    EXPECT_TRUE(copy.Listen());
    EXPECT_TRUE(copy.IsListening());
    copy.Close();
}

TEST(SingleInstance, NameIsPerAccountAndDataFolder)
{
    const QString name = SingleInstance::DefaultName();
    EXPECT_TRUE(name.startsWith("QvantaMainWnd32-"));
    EXPECT_EQ(name, SingleInstance::DefaultName());
    qputenv("QVANTA_HOME", qgetenv("QVANTA_HOME") + "-other");
    EXPECT_NE(SingleInstance::DefaultName(), name);
    qputenv("QVANTA_HOME", qgetenv("QVANTA_HOME").chopped(6));
    EXPECT_EQ(SingleInstance::DefaultName(), name);
}
