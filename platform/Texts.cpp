#include "Texts.h"

#include <QFile>
#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <iterator>

// Outside any namespace, as Q_INIT_RESOURCE requires.
static void InitTextResources()
{
    Q_INIT_RESOURCE(qv_texts);
}

namespace {
// Bounds against a damaged resource: no text is anywhere near this long.
constexpr int kMaxTextLength = 65535;
constexpr qsizetype kMaxFileSize = 4 * 1024 * 1024;

std::atomic<bool> g_tokenMode{false};

bool Fail(QString* error, int line, const char* why)
{
    if (error)
        *error = QStringLiteral("line %1: %2").arg(line).arg(QLatin1String(why));
    return false;
}

// The escapes of the text files: a backslash and a letter for each of these.
struct EscapePair {
    char16_t letter;
    char16_t ch;
};
constexpr EscapePair kEscapes[] = {{u't', u'\t'}, {u'n', u'\n'}, {u'r', u'\r'}, {u'\\', u'\\'}};

bool Unescape(const QString& raw, QString* text)
{
    // Most texts have no escape: they are taken as they are, and the others
    // are copied a run of plain characters at a time.
    qsizetype slash = raw.indexOf(u'\\');
    if (slash < 0) {
        *text = raw;
        return true;
    }
    text->clear();
    text->reserve(raw.size());
    qsizetype from = 0;
    while (slash >= 0) {
        text->append(QStringView(raw).sliced(from, slash - from));
        if (slash + 1 >= raw.size())
            return false;
        const char16_t letter = raw[slash + 1].unicode();
        const auto e = std::find_if(std::begin(kEscapes), std::end(kEscapes),
                                    [&](const EscapePair& p) { return p.letter == letter; });
        if (e == std::end(kEscapes))
            return false;
        text->append(QChar(e->ch));
        from = slash + 2;
        slash = raw.indexOf(u'\\', from);
    }
    text->append(QStringView(raw).sliced(from));
    return true;
}

QString Escape(const QString& text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        const auto e = std::find_if(std::begin(kEscapes), std::end(kEscapes),
                                    [&](const EscapePair& p) { return p.ch == c.unicode(); });
        if (e == std::end(kEscapes)) {
            out += c;
        } else {
            out += u'\\';
            out += QChar(e->letter);
        }
    }
    return out;
}

TextTable LoadTable(const QString& resource)
{
    InitTextResources();
    TextTable table;
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("texts: cannot open %s", qPrintable(resource));
        return table;
    }
    if (file.size() > kMaxFileSize) {
        qWarning("texts: %s is too large", qPrintable(resource));
        return table;
    }
    QString error;
    if (!ParseTextTable(file.readAll(), &table, &error))
        qWarning("texts: %s: %s", qPrintable(resource), qPrintable(error));
    return table;
}

// Loaded once, on first use; a function-local static is initialised safely
// even when the splash thread asks first.
struct Tables {
    TextTable lang = LoadTable(QStringLiteral(":/res/lang.txt"));
    TextTable strings = LoadTable(QStringLiteral(":/res/strings.txt"));
};

const Tables& GetTables()
{
    static const Tables tables;
    return tables;
}

QString Lookup(const TextTable& table, int id)
{
    const auto it = table.find(id);
    return it == table.end() ? QString() : it->second;
}

QString Token(int id)
{
    return QStringLiteral("<%1>").arg(id);
}
} // namespace

bool ParseTextTable(const QByteArray& data, TextTable* out, QString* error)
{
    TextTable table;
    // Read in place, a line at a time: the tables are read at every start.
    const QByteArrayView all(data);
    int lineNo = 0;
    for (qsizetype start = 0; start <= all.size();) {
        qsizetype end = all.indexOf('\n', start);
        if (end < 0)
            end = all.size();
        QByteArrayView line = all.sliced(start, end - start);
        start = end + 1;
        ++lineNo;
        // A checkout with CR LF line ends: a raw CR is never part of a text
        // (CR in a text is written as \r).
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const qsizetype tab = line.indexOf('\t');
        if (tab <= 0 || tab > 9)
            return Fail(error, lineNo, "expected <id><TAB><text>");
        int id = 0; // at most nine digits: no overflow
        for (const char c : line.first(tab)) {
            if (c < '0' || c > '9')
                return Fail(error, lineNo, "the id is not a decimal number");
            id = id * 10 + (c - '0');
        }
        if (id <= 0 || id > 65535)
            return Fail(error, lineNo, "the id is out of range");
        const QString raw = QString::fromUtf8(line.sliced(tab + 1));
        if (raw.contains(u'\r'))
            return Fail(error, lineNo, "raw CR inside a text");
        QString text;
        if (!Unescape(raw, &text))
            return Fail(error, lineNo, "unknown escape");
        if (text.size() > kMaxTextLength)
            return Fail(error, lineNo, "text too long");
        if (!table.emplace(id, text).second)
            return Fail(error, lineNo, "duplicate id");
    }
    if (out)
        *out = std::move(table);
    return true;
}

QByteArray FormatTextTable(const TextTable& table)
{
    QByteArray out;
    for (const auto& [id, text] : table) {
        out += QByteArray::number(id);
        out += '\t';
        out += Escape(text).toUtf8();
        out += '\n';
    }
    return out;
}

const TextTable& LanguageTextTable()
{
    return GetTables().lang;
}

const TextTable& StringTable()
{
    return GetTables().strings;
}

bool IsLanguageTextId(int id)
{
    return (id >= 40100 && id <= 40484) || (id >= 50002 && id <= 50203);
}

QString GetLangString(int id)
{
    if (g_tokenMode.load(std::memory_order_relaxed))
        return Token(id);
    return IsLanguageTextId(id) ? Lookup(GetTables().lang, id) : QString();
}

QString LoadString(int id)
{
    if (g_tokenMode.load(std::memory_order_relaxed))
        return Token(id);
    return IsLanguageTextId(id) ? QString() : Lookup(GetTables().strings, id);
}

void SetTextTokenMode(bool on)
{
    g_tokenMode.store(on, std::memory_order_relaxed);
}
