#include "app/SingleInstance.h"

#include "platform/DataFolder.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

SingleInstance::SingleInstance(const QString& name, QObject* parent)
    : QObject(parent), m_name(name.isEmpty() ? DefaultName() : name)
{
}

SingleInstance::~SingleInstance()
{
    Close();
}

QString SingleInstance::DefaultName()
{
    const QByteArray hash = QCryptographicHash::hash(DataFolder().toUtf8(), QCryptographicHash::Sha256).toHex();
    return QStringLiteral("QvantaMainWnd32-%1-%2").arg(QString::number(getuid()), QString::fromLatin1(hash.left(16)));
}

std::optional<int64_t> SingleInstance::Send(const QString& name, const CompanyMessage& message, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(timeoutMs))
        return std::nullopt;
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

bool SingleInstance::ActivateRunningCopy(int timeoutMs) const
{
    // A copy that listens counts as running even when it is too busy to
    // answer (a modal box of its start-up, for instance).
    QLocalSocket probe;
    probe.connectToServer(m_name);
    if (!probe.waitForConnected(timeoutMs))
        return false;
    probe.abort();
    Send(m_name, {QVMSG_ACTIVATE, QVMSG_ACTIVATE_DATA}, timeoutMs);
    return true;
}

bool SingleInstance::Listen()
{
    if (IsListening())
        return true;
    // Asked first: a server made with socket options would take the name
    // over from a live copy instead of failing.
    QLocalSocket probe;
    probe.connectToServer(m_name);
    if (probe.waitForConnected(1000)) {
        probe.abort();
        return false;
    }
    // Nobody answers: whatever is left under the name belonged to a copy
    // that died.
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
