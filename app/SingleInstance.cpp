#include "app/SingleInstance.h"

#include "platform/DataFile.h"
#include "platform/DataFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
// A real folder (no link) of the account, closed to everyone else.
bool IsPrivateFolder(const QString& path, uid_t uid)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == uid &&
           (st.st_mode & 077) == 0;
}

// The socket address of a name; false when the path does not fit.
bool MakeAddress(const QString& name, sockaddr_un& address, socklen_t& length)
{
    const QByteArray path = QFile::encodeName(name);
    if (path.isEmpty() || path.contains('\0') || size_t(path.size()) >= sizeof address.sun_path)
        return false;
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    length = socklen_t(offsetof(sockaddr_un, sun_path) + size_t(path.size()) + 1);
    return true;
}

using Descriptor = FileDescriptor;

int MsLeft(const QElapsedTimer& timer, int timeoutMs)
{
    return int(std::max<qint64>(0, timeoutMs - timer.elapsed()));
}

// Waits until fd can be read (or written); false when the time is up first.
bool WaitFor(int fd, short events, const QElapsedTimer& timer, int timeoutMs)
{
    for (;;) {
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, MsLeft(timer, timeoutMs));
        if (n > 0)
            return true;
        if (n == 0 || errno != EINTR)
            return false;
    }
}

// A connected, non-blocking socket to whatever listens under name; -1 when
// nothing does or the connection is not taken within timeoutMs.
int ConnectTo(const QString& name, int timeoutMs)
{
    sockaddr_un address;
    socklen_t length = 0;
    if (!MakeAddress(name, address, length))
        return -1;
    Descriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (fd.Get() < 0)
        return -1;
    // A listener whose queue is full keeps a blocking connect waiting; this
    // bounds the wait.
    const int ms = std::max(timeoutMs, 1);
    constexpr int kMsPerSecond = 1000, kUsPerMs = 1000;
    const timeval limit{ms / kMsPerSecond, (ms % kMsPerSecond) * kUsPerMs};
    ::setsockopt(fd.Get(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    if (::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), length) != 0)
        return -1;
    if (::fcntl(fd.Get(), F_SETFL, ::fcntl(fd.Get(), F_GETFL) | O_NONBLOCK) != 0)
        return -1;
    return fd.Release();
}

bool WriteAll(int fd, const QByteArray& data, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::send(fd, data.constData() + done, size_t(data.size() - done), MSG_NOSIGNAL);
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK) || !WaitFor(fd, POLLOUT, timer, timeoutMs))
            return false;
    }
    return true;
}

// Reads until a line end, the end of the stream, more than the longest line
// or the time-out, whichever comes first.
QByteArray ReadLine(int fd, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    QByteArray line;
    char buffer[kMaxCompanyMessageLine + 1];
    while (!line.contains('\n') && line.size() <= kMaxCompanyMessageLine) {
        const ssize_t n = ::recv(fd, buffer, size_t(kMaxCompanyMessageLine + 1 - line.size()), 0);
        if (n > 0) {
            line.append(buffer, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK) || !WaitFor(fd, POLLIN, timer, timeoutMs))
            break;
    }
    return line;
}
} // namespace

// One accepted connection: it reads one message line as it arrives, answers
// it and hangs up.
class SingleInstance::Connection : public QObject {
public:
    Connection(int fd, SingleInstance* owner) : QObject(owner), m_fd(fd), m_owner(owner)
    {
        m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, [this] { OnReadable(); });
    }
    ~Connection() override { ::close(m_fd); }

private:
    void OnReadable()
    {
        char buffer[kMaxCompanyMessageLine + 1];
        const ssize_t n = ::recv(m_fd, buffer, size_t(kMaxCompanyMessageLine + 1 - m_line.size()), 0);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return;
        if (n <= 0) {
            Finish();
            return;
        }
        m_line.append(buffer, n);
        if (!m_line.contains('\n') && m_line.size() <= kMaxCompanyMessageLine)
            return;
        m_notifier->setEnabled(false);
        // One message a connection: anything malformed, overlong or followed
        // by more gets no answer.
        const qsizetype end = m_line.indexOf('\n') + 1;
        const std::optional<CompanyMessage> message = ParseCompanyMessage(m_line.left(end));
        if (message && end == m_line.size()) {
            QPointer<Connection> alive(this);
            const int64_t result = m_owner->m_handler ? m_owner->m_handler(*message) : 0;
            if (!alive)
                return;
            const QByteArray answer = FormatCompanyAnswer(result);
            ::send(m_fd, answer.constData(), size_t(answer.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
        }
        Finish();
    }
    void Finish()
    {
        m_notifier->setEnabled(false);
        deleteLater();
    }

    int m_fd;
    SingleInstance* m_owner;
    QSocketNotifier* m_notifier = nullptr;
    QByteArray m_line;
};

SingleInstance::SingleInstance(const QString& name, QObject* parent)
    : QObject(parent), m_name(name.isEmpty() ? DefaultName() : name),
      m_lockFile(name.isEmpty() ? DefaultLockFile() : QString()), m_expectedUid(::geteuid())
{
}

QString SingleInstance::DefaultLockFile()
{
    return DataFolder() + QStringLiteral("/run/instance.lock");
}

namespace {
// The lock file opened without following a link or blocking; -1 when it
// cannot be, or it is no regular file of this account.
int OpenLockFile(const QString& path)
{
    MakeOwnerOnlyFolder(QFileInfo(path).absolutePath());
    Descriptor fd(::open(QFile::encodeName(path).constData(),
                         O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0600));
    struct stat st;
    if (fd.Get() < 0 || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
        return -1;
    return fd.Release();
}

// The lock file taken for this copy; -1 when another copy holds it or it
// cannot be opened as a file of ours.
int TakeLock(const QString& path)
{
    Descriptor fd(OpenLockFile(path));
    if (fd.Get() < 0 || ::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0)
        return -1;
    return fd.Release();
}
} // namespace

bool SingleInstance::IsLockedElsewhere() const
{
    if (m_lockFile.isEmpty() || m_lockFd >= 0)
        return false;
    const Descriptor fd(OpenLockFile(m_lockFile));
    if (fd.Get() < 0)
        return false;
    // A lock taken here is let go with the descriptor at once.
    return ::flock(fd.Get(), LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}

SingleInstance::~SingleInstance()
{
    Close();
}

QString SingleInstance::SocketFolder()
{
    const uid_t uid = ::geteuid();
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && IsPrivateFolder(QDir::cleanPath(runtime), uid)) {
        const QString folder = QDir::cleanPath(runtime) + QStringLiteral("/Quorvanta");
        if (MakeOwnerOnlyFolder(folder) && IsPrivateFolder(folder, uid))
            return folder;
    }
    const QString folder = DataFolder() + QStringLiteral("/run");
    MakeOwnerOnlyFolder(folder);
    RestrictToOwner(folder);
    return folder;
}

QString SingleInstance::DefaultName()
{
    const QByteArray hash = QCryptographicHash::hash(DataFolder().toUtf8(), QCryptographicHash::Sha256).toHex();
    return SocketFolder() + QStringLiteral("/QvantaMainWnd32-") + QString::fromLatin1(hash.left(16));
}

bool SingleInstance::SocketFolderIsSafe(const QString& name, uid_t expectedUid)
{
    if (!name.contains(u'/'))
        return true;
    return IsPrivateFolder(QFileInfo(name).absolutePath(), expectedUid);
}

bool SingleInstance::PeerIs(qintptr socketDescriptor, uid_t expectedUid)
{
    ucred cred{};
    socklen_t length = sizeof cred;
    return socketDescriptor >= 0 && ::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &cred, &length) == 0 &&
           length == sizeof cred && cred.uid == expectedUid;
}

std::optional<int64_t> SingleInstance::Send(const QString& name, const CompanyMessage& message, int timeoutMs,
                                            uid_t expectedUid)
{
    if (!SocketFolderIsSafe(name, expectedUid))
        return std::nullopt;
    Descriptor socket(ConnectTo(name, timeoutMs));
    // Nothing is said to, or believed from, another account's socket.
    if (socket.Get() < 0 || !PeerIs(socket.Get(), expectedUid))
        return std::nullopt;
    if (!WriteAll(socket.Get(), FormatCompanyMessage(message), timeoutMs))
        return std::nullopt;
    return ParseCompanyAnswer(ReadLine(socket.Get(), timeoutMs));
}

bool SingleInstance::ProbeOwnCopy(int timeoutMs) const
{
    if (!SocketFolderIsSafe(m_name, m_expectedUid))
        return false;
    const Descriptor probe(ConnectTo(m_name, timeoutMs));
    return probe.Get() >= 0 && PeerIs(probe.Get(), m_expectedUid);
}

bool SingleInstance::ActivateRunningCopy(int timeoutMs) const
{
    // A copy that listens counts as running even when it is too busy to
    // answer (a modal box of its start-up, for instance).
    if (!ProbeOwnCopy(timeoutMs))
        return IsLockedElsewhere();
    Send(m_name, {QVMSG_ACTIVATE, QVMSG_ACTIVATE_DATA}, timeoutMs, m_expectedUid);
    return true;
}

bool SingleInstance::Listen()
{
    if (IsListening())
        return true;
    // Never listen in a folder that someone else could enter.
    if (!SocketFolderIsSafe(m_name, ::geteuid()))
        return false;
    // Asked first: binding after a removal would take the name over from a
    // live copy instead of failing.
    constexpr int kProbeTimeoutMs = 1000;
    if (ProbeOwnCopy(kProbeTimeoutMs))
        return false;
    Descriptor lock(m_lockFile.isEmpty() ? -1 : TakeLock(m_lockFile));
    if (!m_lockFile.isEmpty() && lock.Get() < 0)
        return false;
    sockaddr_un address;
    socklen_t length = 0;
    if (!MakeAddress(m_name, address, length))
        return false;
    // Nobody of ours answers: whatever is left under the name belonged to a
    // copy that died.
    QFile::remove(m_name);
    Descriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (fd.Get() < 0)
        return false;
    // The socket file takes the socket's own mode, so it is owner-only from
    // the moment it exists.
    ::fchmod(fd.Get(), S_IRUSR | S_IWUSR);
    if (::bind(fd.Get(), reinterpret_cast<const sockaddr*>(&address), length) != 0)
        return false;
    if (::listen(fd.Get(), SOMAXCONN) != 0) {
        ::unlink(address.sun_path);
        return false;
    }
    m_listenFd = fd.Release();
    m_lockFd = lock.Release();
    m_notifier = new QSocketNotifier(m_listenFd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SingleInstance::OnNewConnection);
    return true;
}

bool SingleInstance::IsListening() const
{
    return m_listenFd >= 0;
}

void SingleInstance::Close()
{
    // The lock file stays: removing it would let a later start lock a new
    // file while a copy still holds the old one.
    if (m_lockFd >= 0) {
        ::close(m_lockFd);
        m_lockFd = -1;
    }
    if (m_listenFd < 0)
        return;
    delete m_notifier;
    m_notifier = nullptr;
    ::close(m_listenFd);
    m_listenFd = -1;
    QFile::remove(m_name);
}

void SingleInstance::OnNewConnection()
{
    for (;;) {
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (!PeerIs(fd, m_expectedUid)) {
            ::close(fd);
            continue;
        }
        new Connection(fd, this);
    }
}
