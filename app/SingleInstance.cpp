#include "app/SingleInstance.h"

#include "platform/DataFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// A real folder (no link) of the account, closed to everyone else.
bool IsPrivateFolder(const QString& path, uid_t uid)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == uid &&
           (st.st_mode & 077) == 0;
}
} // namespace

SingleInstance::SingleInstance(const QString& name, QObject* parent)
    : QObject(parent), m_name(name.isEmpty() ? DefaultName() : name), m_expectedUid(::geteuid())
{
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
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(timeoutMs))
        return std::nullopt;
    // Nothing is said to, or believed from, another account's socket.
    if (!PeerIs(socket.socketDescriptor(), expectedUid)) {
        socket.abort();
        return std::nullopt;
    }
    socket.write(FormatCompanyMessage(message));
    if (!socket.waitForBytesWritten(timeoutMs))
        return std::nullopt;
    QElapsedTimer timer;
    timer.start();
    QByteArray answer;
    while (!answer.contains('\n') && answer.size() <= kMaxCompanyMessageLine) {
        const int left = timeoutMs - static_cast<int>(timer.elapsed());
        if (left <= 0 || (!socket.bytesAvailable() && !socket.waitForReadyRead(left)))
            break;
        answer += socket.read(kMaxCompanyMessageLine + 1 - answer.size());
    }
    socket.disconnectFromServer();
    return ParseCompanyAnswer(answer);
}

bool SingleInstance::ProbeOwnCopy(int timeoutMs) const
{
    if (!SocketFolderIsSafe(m_name, m_expectedUid))
        return false;
    QLocalSocket probe;
    probe.connectToServer(m_name);
    if (!probe.waitForConnected(timeoutMs))
        return false;
    const bool own = PeerIs(probe.socketDescriptor(), m_expectedUid);
    probe.abort();
    return own;
}

bool SingleInstance::ActivateRunningCopy(int timeoutMs) const
{
    // A copy that listens counts as running even when it is too busy to
    // answer (a modal box of its start-up, for instance).
    if (!ProbeOwnCopy(timeoutMs))
        return false;
    Send(m_name, {QVMSG_ACTIVATE, QVMSG_ACTIVATE_DATA}, timeoutMs, m_expectedUid);
    return true;
}

bool SingleInstance::Listen()
{
    if (IsListening())
        return true;
    // Asked first: a server made with socket options would take the name
    // over from a live copy instead of failing.
    // Never listen in a folder that someone else could enter.
    if (!SocketFolderIsSafe(m_name, ::geteuid()))
        return false;
    if (ProbeOwnCopy(1000))
        return false;
    // Nobody of ours answers: whatever is left under the name belonged to a
    // copy that died.
    QLocalServer::removeServer(m_name);
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(m_name)) {
        delete server;
        return false;
    }
    m_server = server;
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::OnNewConnection);
    return true;
}

bool SingleInstance::IsListening() const
{
    return m_server && m_server->isListening();
}

void SingleInstance::Close()
{
    if (m_server) {
        m_server->close();
        delete m_server;
        m_server = nullptr;
    }
}

void SingleInstance::OnNewConnection()
{
    while (QLocalSocket* socket = m_server ? m_server->nextPendingConnection() : nullptr) {
        if (!PeerIs(socket->socketDescriptor(), m_expectedUid)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
        if (socket->bytesAvailable())
            OnReadyRead(socket);
    }
}

void SingleInstance::OnReadyRead(QLocalSocket* socket)
{
    // One message a connection; the line is read in pieces as it arrives.
    QByteArray line = socket->property("qvLine").toByteArray();
    line += socket->read(kMaxCompanyMessageLine + 1 - line.size());
    if (!line.contains('\n') && line.size() <= kMaxCompanyMessageLine) {
        socket->setProperty("qvLine", line);
        return;
    }
    socket->setProperty("qvLine", QVariant());
    disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
    const std::optional<CompanyMessage> message = ParseCompanyMessage(line.left(line.indexOf('\n') + 1));
    if (!message || line.indexOf('\n') + 1 != line.size()) {
        socket->abort();
        return;
    }
    const int64_t result = m_handler ? m_handler(*message) : 0;
    socket->write(FormatCompanyAnswer(result));
    socket->flush();
    socket->disconnectFromServer();
}
