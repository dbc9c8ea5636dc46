#pragma once
// One running copy per user: the first copy listens on a local socket named
// after the account and the data folder; a later start connects to it and
// hands it "ArkenvalleMessage" code 3 (come forward), then ends. The socket is
// also how the product's other programs reach the running copy with the
// other codes. Only the owner's account may connect.
#include "platform/CompanyMessage.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QLocalServer;
class QLocalSocket;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // Answers one message; the result goes back to the sender.
    using Handler = std::function<int64_t(const CompanyMessage&)>;

    // name empty: DefaultName().
    explicit SingleInstance(const QString& name = {}, QObject* parent = nullptr);
    ~SingleInstance() override;

    // "QvantaMainWnd32-<uid>-<hash of the data folder>": one name per
    // account and data folder, so that test runs and the real program never
    // meet.
    static QString DefaultName();
    const QString& Name() const { return m_name; }

    // Sends one message to the copy that listens under name and waits for its
    // answer; nothing when no copy listens or it does not answer in time.
    static std::optional<int64_t> Send(const QString& name, const CompanyMessage& message, int timeoutMs = 3000);
    // True when a copy listens under name (it is asked to come forward).
    bool ActivateRunningCopy(int timeoutMs = 3000) const;

    // Starts listening; false when another copy already listens. A socket
    // file left behind by a copy that died is removed first.
    bool Listen();
    bool IsListening() const;
    void Close();
    void SetHandler(Handler handler) { m_handler = std::move(handler); }

private:
    void OnNewConnection();
    void OnReadyRead(QLocalSocket* socket);

    QString m_name;
    QLocalServer* m_server = nullptr;
    Handler m_handler;
};
