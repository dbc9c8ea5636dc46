#pragma once
// Message boxes go through a replaceable service, so that no test ever
// blocks on a modal window.
#include <QString>
#include <QStringList>

#include <cstdint>

// Styles (Win32 values).
constexpr uint32_t MB_OK = 0x0;
constexpr uint32_t MB_OKCANCEL = 0x1;
constexpr uint32_t MB_ABORTRETRYIGNORE = 0x2;
constexpr uint32_t MB_YESNOCANCEL = 0x3;
constexpr uint32_t MB_YESNO = 0x4;
constexpr uint32_t MB_RETRYCANCEL = 0x5;
constexpr uint32_t MB_ICONHAND = 0x10;
constexpr uint32_t MB_ICONERROR = 0x10;
constexpr uint32_t MB_ICONQUESTION = 0x20;
constexpr uint32_t MB_ICONEXCLAMATION = 0x30;
constexpr uint32_t MB_ICONWARNING = 0x30;
constexpr uint32_t MB_ICONINFORMATION = 0x40;
constexpr uint32_t MB_DEFBUTTON2 = 0x100;
// Answers.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// One message box as asked for: the text id (0 when a literal text was
// given), the final text and the arguments.
struct MsgRequest {
    const void* owner = nullptr;
    uint32_t style = 0;
    int textId = 0;
    QString text;
    QStringList args;
    // The online help topic the box links to (only recorded here).
    QString topic;
    // When set, the box offers "Do not show this message again" and stores
    // the box's state here.
    bool* dontShowAgain = nullptr;
};

class MsgService {
public:
    virtual ~MsgService() = default;
    virtual int Show(const MsgRequest& request) = 0;
};

// The process-wide service; the GUI installs its own at start-up. Without one,
// every box answers IDCANCEL (or IDOK for a box with the OK button only).
MsgService* GetMsgService();
void SetMsgService(MsgService* service);

// The text of an id: a language text for the language ranges, else the
// string table.
QString MsgText(int textId);
// Fills a printf-style format: %s %ls %S %d %i %u %x %X %c take the next
// argument in order (flags, width and precision are honoured, %x prints a
// decimal argument in hex), %1 to %9 take that argument by number when they
// do not read as a printf conversion, %% is one percent sign. Arguments are inserted as they are and never read as
// formats; a missing argument is empty; anything else after % stays as it stands.
QString FormatMsg(const QString& format, const QStringList& args);

// Shows a text or the text of an id.
int Msg(const void* owner, uint32_t style, int textId);
int Msg(const void* owner, uint32_t style, const QString& text);
// Formats the text of an id (or a literal format) with %s / %d / %u / %1...
// placeholders filled from args. The format never comes from outside data.
int MsgFmt(const void* owner, uint32_t style, int textId, const QStringList& args);
int MsgFmt(const void* owner, uint32_t style, const QString& format, const QStringList& args);

// Installs a service for the lifetime of a scope.
class ScopedMsgService {
public:
    explicit ScopedMsgService(MsgService* s) : m_prev(GetMsgService()) { SetMsgService(s); }
    ~ScopedMsgService() { SetMsgService(m_prev); }

private:
    MsgService* m_prev;
};
