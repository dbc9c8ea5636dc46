#pragma once
// One running copy per user: the first copy listens on a local socket named
// after the data folder; a later start connects to it and hands it
// "ArkenvalleMessage" code 3 (come forward), then ends. The socket is also how
// the product's other programs reach the running copy with the other codes.
//
// The socket lies in a folder only its account can enter (the user's runtime
// folder, else one inside the data folder), and both ends check the other's
// account through the socket's peer credentials: a socket of another account
// is never taken for a running copy, and its answers are never trusted.
//
// The socket is a plain Unix-domain stream socket watched by the event loop,
// so that the program needs no network library to start.
//
// The socket's folder depends on the environment, the data folder does not:
// the copy that runs also holds a lock on DataFolder()/run/instance.lock, so
// that a start that looks for the socket elsewhere still finds a copy running
// on the same data folder.
#include "platform/CompanyMessage.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

#include <sys/types.h>
#include <unistd.h>

class QSocketNotifier;

// How long a message waits for the other copy's answer.
constexpr int kAnswerTimeoutMs = 3000;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // Answers one message; the result goes back to the sender.
    using Handler = std::function<int64_t(const CompanyMessage&)>;

    // name empty: DefaultName(), with the data folder's lock file.
    explicit SingleInstance(const QString& name = {}, QObject* parent = nullptr);
    ~SingleInstance() override;

    // SocketFolder()/"QvantaMainWnd32-<hash of the data folder>": one name per
    // data folder, so that test runs and the real program never meet.
    static QString DefaultName();
    // $XDG_RUNTIME_DIR/Quorvanta when the runtime folder is this account's
    // and closed to others, else DataFolder()/run; made 0700 when missing.
    static QString SocketFolder();
    const QString& Name() const { return m_name; }

    // The account the other end must belong to: this process's by default;
    // a test sets another to stand for a foreign account.
    void SetExpectedPeerUid(uid_t uid) { m_expectedUid = uid; }
    // True when the folder holding a socket path is expectedUid's and closed
    // to others (a name without a folder is taken as it is).
    static bool SocketFolderIsSafe(const QString& name, uid_t expectedUid);
    // True when the connected socket's other end runs as expectedUid.
    static bool PeerIs(qintptr socketDescriptor, uid_t expectedUid);

    // Sends one message to the copy that listens under name and waits for its
    // answer; nothing when no copy of expectedUid listens or it does not
    // answer in time.
    static std::optional<int64_t> Send(const QString& name, const CompanyMessage& message,
                                       int timeoutMs = kAnswerTimeoutMs, uid_t expectedUid = ::geteuid());
    // True when a copy listens under name (it is asked to come forward), or
    // another copy holds the lock of the data folder.
    bool ActivateRunningCopy(int timeoutMs = kAnswerTimeoutMs) const;
    // DataFolder()/run/instance.lock.
    static QString DefaultLockFile();

    // Starts listening; false when another copy already listens or holds the
    // lock. A socket file left behind by a copy that died is removed first.
    bool Listen();
    bool IsListening() const;
    void Close();
    void SetHandler(Handler handler) { m_handler = std::move(handler); }

private:
    class Connection;
    void OnNewConnection();

    // A connected probe to whatever listens under the name; false when none
    // answers or it is not ours.
    bool ProbeOwnCopy(int timeoutMs) const;

    bool IsLockedElsewhere() const;

    QString m_name;
    QString m_lockFile; // empty: no lock
    int m_lockFd = -1;  // held while listening
    uid_t m_expectedUid;
    int m_listenFd = -1;
    QSocketNotifier* m_notifier = nullptr;
    Handler m_handler;
};
