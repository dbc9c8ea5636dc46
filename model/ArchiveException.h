#pragma once
// The exception that every reader of stored configuration data raises on a
// malformed part. It stands in for the class library's archive exception, so
// the cause values are the same.
#include <QByteArray>
#include <QString>

#include <exception>

class CArchiveException : public std::exception {
public:
    enum Cause {
        none = 0,
        genericException = 1,
        readOnly = 2,
        endOfFile = 3,
        writeOnly = 4,
        badIndex = 5,
        badClass = 6,
        badSchema = 7,
    };

    explicit CArchiveException(Cause cause = genericException, const QString& message = {})
        : m_cause(cause), m_message(message), m_what(message.toUtf8())
    {
        if (m_what.isEmpty())
            m_what = "archive exception";
    }

    const char* what() const noexcept override { return m_what.constData(); }

    Cause m_cause;
    QString m_message;

private:
    QByteArray m_what;
};

// Raises CArchiveException (badIndex) when condition is false; message says
// what was wrong, for the status line and for tests.
inline void ThrowBadIndexIfFalse(bool condition, const char* message = nullptr)
{
    if (!condition)
        throw CArchiveException(CArchiveException::badIndex, message ? QString::fromUtf8(message) : QString());
}
