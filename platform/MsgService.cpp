/*
 * Turns a text id or a literal text into a finished message and hands it to the installed service,
 * or picks an answer itself when there is none. The four entry points settle the text first and
 * then meet in one helper that builds the request, so the service gets the final text along with
 * the id and the raw arguments. The formatter reads its format from left to right and steps back
 * when a percent sign starts no printf conversion.
 */
#include "MsgService.h"

#include "Texts.h"

#include <atomic>

namespace {
std::atomic<MsgService*> g_service{nullptr};

int DefaultAnswer(uint32_t style)
{
    // The low four bits hold the button set, so icon bits do not count: 0x40 gives IDOK, 0x44
    // gives IDCANCEL.
    return (style & 0xF) == MB_OK ? IDOK : IDCANCEL;
}

int Show(const void* owner, uint32_t style, int textId, const QString& text, const QStringList& args)
{
    MsgRequest request;
    request.owner = owner;
    request.style = style;
    request.textId = textId;
    request.text = text;
    request.args = args;
    MsgService* service = GetMsgService();
    return service ? service->Show(request) : DefaultAnswer(style);
}

bool IsConversion(QChar c)
{
    return QStringView(u"sSdiuxXc").contains(c);
}

// One printf conversion: flags, width, precision and length are read and
// the conversion applied to the argument text.
QString Convert(QChar conv, const QString& flags, int width, int precision, const QString& arg)
{
    QString value = arg;
    const char16_t c = conv.unicode();
    if (c == u'x' || c == u'X') {
        bool ok = false;
        const qlonglong n = arg.trimmed().toLongLong(&ok);
        // The number is cut to 32 bits, so -1 prints as ffffffff. Text that is no whole number is
        // kept.
        if (ok)
            value = QString::number(quint32(n), 16);
        if (c == u'X')
            value = value.toUpper();
    } else if (c == u'c') {
        value = arg.left(1);
    } else if ((c == u's' || c == u'S') && precision >= 0) {
        value = arg.left(precision);
    }
    if (width > value.size()) {
        const bool left = flags.contains(u'-');
        // A minus flag beats zero padding, and text is padded with blanks only. Zeros go in behind
        // a sign: -5 under %04d becomes -005.
        const bool zero = !left && flags.contains(u'0') && c != u's' && c != u'S' && c != u'c';
        const QString pad(width - value.size(), zero ? u'0' : u' ');
        if (left)
            value += pad;
        else if (zero && (value.startsWith(u'-') || value.startsWith(u'+')))
            value.insert(1, pad);
        else
            value.prepend(pad);
    }
    return value;
}
} // namespace

MsgService* GetMsgService()
{
    return g_service.load();
}

void SetMsgService(MsgService* service)
{
    g_service.store(service);
}

QString MsgText(int textId)
{
    return IsLanguageTextId(textId) ? GetLangString(textId) : LoadString(textId);
}

QString FormatMsg(const QString& format, const QStringList& args)
{
    QString out;
    out.reserve(format.size() + 16);
    // Only printf conversions move this on; %1 to %9 leave it alone.
    qsizetype next = 0; // the next argument in order
    const qsizetype n = format.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = format[i];
        if (c != u'%' || i + 1 >= n) {
            out += c;
            ++i;
            continue;
        }
        const qsizetype start = i++;
        if (format[i] == u'%') {
            out += u'%';
            ++i;
            continue;
        }
        // A printf conversion first; failing that, %1 to %9 name an argument
        // ("%2." ends a sentence, it is no precision).
        const qsizetype convStart = i;
        QString flags;
        while (i < n && QStringView(u"-+ 0#").contains(format[i]))
            flags += format[i++];
        int width = 0;
        // The bound keeps width at 9999 or less. Digits left over after that make the whole thing
        // no conversion.
        while (i < n && format[i].isDigit() && width < 1000)
            width = width * 10 + (format[i++].unicode() - u'0');
        int precision = -1;
        if (i + 1 < n && format[i] == u'.' && (format[i + 1].isDigit() || IsConversion(format[i + 1]))) {
            ++i;
            precision = 0;
            while (i < n && format[i].isDigit() && precision < 100000)
                precision = precision * 10 + (format[i++].unicode() - u'0');
        }
        if (i + 2 < n && format[i] == u'I' && format[i + 1] == u'6' && format[i + 2] == u'4')
            i += 3;
        while (i < n && QStringView(u"lh").contains(format[i]))
            ++i;
        // This is tried before the numbered form, so %1d is a conversion of width 1 and takes the
        // next argument, not argument 1.
        if (i < n && IsConversion(format[i])) {
            const QString arg = next < args.size() ? args[next] : QString();
            ++next;
            out += Convert(format[i], flags, width, precision, arg);
            ++i;
            continue;
        }
        // Back to just behind the percent sign. In "%1, " the 1 was first read as a width, but the
        // comma is no conversion, so it now names args[0].
        i = convStart;
        if (format[i] >= u'1' && format[i] <= u'9') {
            const qsizetype index = format[i].unicode() - u'1';
            out += index < args.size() ? args[index] : QString();
            ++i;
            continue;
        }
        // Not a conversion: the percent sign stays as it stands.
        out += format[start];
    }
    return out;
}

int Msg(const void* owner, uint32_t style, int textId)
{
    // A text without arguments skips FormatMsg, so its percent signs show as they are.
    return Show(owner, style, textId, MsgText(textId), {});
}

int Msg(const void* owner, uint32_t style, const QString& text)
{
    return Show(owner, style, 0, text, {});
}

int MsgFmt(const void* owner, uint32_t style, int textId, const QStringList& args)
{
    return Show(owner, style, textId, FormatMsg(MsgText(textId), args), args);
}

int MsgFmt(const void* owner, uint32_t style, const QString& format, const QStringList& args)
{
    return Show(owner, style, 0, FormatMsg(format, args), args);
}
