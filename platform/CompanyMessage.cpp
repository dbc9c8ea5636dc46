/*
 * Turns messages and their answers into lines of text and back. Both parsers work on a copy of the
 * input and take the same path: the line ending comes off, the characters are checked, and only
 * then does Qt convert the numbers and report those out of range.
 */
#include "platform/CompanyMessage.h"

#include <QEvent>
#include <QList>

namespace {
// Strips one line ending; false when the line is too long or holds another
// line ending.
bool StripLine(QByteArray& line)
{
    // Measured before the ending comes off, so a line closed by "\r\n" has 46 characters left for
    // its text.
    if (line.size() > kMaxCompanyMessageLine)
        return false;
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return !line.contains('\n') && !line.contains('\r');
}

// Keeps out what Qt's own conversions let through, such as a leading blank or "+". A lone "-"
// fails as well.
bool IsDigits(const QByteArray& text, bool allowMinus)
{
    if (text.isEmpty())
        return false;
    int i = 0;
    if (allowMinus && text[0] == '-')
        i = 1;
    if (i == text.size())
        return false;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
    }
    return true;
}
} // namespace

unsigned GetCompanyMessageId()
{
    static const unsigned id = static_cast<unsigned>(QEvent::registerEventType());
    return id;
}

std::optional<CompanyMessage> ParseCompanyMessage(const QByteArray& input)
{
    QByteArray line = input;
    if (!StripLine(line))
        return std::nullopt;
    const QList<QByteArray> parts = line.split(' ');
    // Two blanks in a row split "3  3" into three parts, so it is refused.
    if (parts.size() != 2 || !IsDigits(parts[0], false) || !IsDigits(parts[1], true))
        return std::nullopt;
    bool okCode = false;
    bool okData = false;
    const qulonglong code = parts[0].toULongLong(&okCode);
    const qlonglong data = parts[1].toLongLong(&okData);
    // 4294967296 converts without error in 64 bits but is one more than the code field holds.
    if (!okCode || !okData || code > 0xFFFFFFFFull)
        return std::nullopt;
    return CompanyMessage{static_cast<uint32_t>(code), static_cast<int64_t>(data)};
}

QByteArray FormatCompanyMessage(const CompanyMessage& message)
{
    return QByteArray::number(message.code) + ' ' + QByteArray::number(static_cast<qlonglong>(message.data)) + '\n';
}

std::optional<int64_t> ParseCompanyAnswer(const QByteArray& input)
{
    QByteArray line = input;
    if (!StripLine(line) || !IsDigits(line, true))
        return std::nullopt;
    bool ok = false;
    const qlonglong value = line.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return static_cast<int64_t>(value);
}

QByteArray FormatCompanyAnswer(int64_t result)
{
    return QByteArray::number(static_cast<qlonglong>(result)) + '\n';
}
