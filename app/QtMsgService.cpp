#include "app/QtMsgService.h"

#include "controls/ModalRunner.h"
#include "platform/Resource.h"
#include "platform/Texts.h"

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QWidget>

namespace {
struct ButtonMap {
    QMessageBox::StandardButton button;
    int answer;
};

// A box wraps its text at spaces only, so a long path would be cut off at
// the right. Paths get invisible break chances after their separators, and
// any run gets one every so many characters where it has none, so that the
// text wraps with the name whole on screen.
QString WithBreaksInLongRuns(const QString& text)
{
    constexpr int kLongRun = 40;
    constexpr QChar kBreak(0x200B); // zero-width space
    QString out;
    out.reserve(text.size() + text.size() / 8);
    int segment = 0; // characters since the last break chance
    for (const QChar c : text) {
        if (c.isSpace()) {
            segment = 0;
        } else if (segment >= kLongRun) {
            out += kBreak;
            segment = 0;
        }
        out += c;
        if (c == u'\\' || c == u'/') {
            out += kBreak;
            segment = 0;
        } else if (!c.isSpace()) {
            ++segment;
        }
    }
    return out;
}
} // namespace

int QtMsgService::Show(const MsgRequest& request)
{
    // The owner pointer is only an identity for the record.
    QWidget* owner = ModalOwner();
    QString title = LoadString(AFX_IDS_APP_TITLE);
    if (title.isEmpty())
        title = QCoreApplication::applicationName();
    QMessageBox box(owner);
    box.setWindowTitle(title);
    box.setTextFormat(Qt::PlainText);
    box.setText(WithBreaksInLongRuns(request.text));
    switch (request.style & 0xF0) {
    case MB_ICONHAND:
        box.setIcon(QMessageBox::Critical);
        break;
    case MB_ICONQUESTION:
        box.setIcon(QMessageBox::Question);
        break;
    case MB_ICONEXCLAMATION:
        box.setIcon(QMessageBox::Warning);
        break;
    case MB_ICONINFORMATION:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    std::vector<ButtonMap> buttons;
    switch (request.style & 0x0F) {
    case MB_OKCANCEL:
        buttons = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    case MB_ABORTRETRYIGNORE:
        buttons = {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
        break;
    case MB_YESNOCANCEL:
        buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    case MB_YESNO:
        buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
        break;
    case MB_RETRYCANCEL:
        buttons = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    default:
        buttons = {{QMessageBox::Ok, IDOK}};
        break;
    }
    for (const ButtonMap& b : buttons)
        box.addButton(b.button);
    const size_t defIndex = (request.style & 0xF00) / MB_DEFBUTTON2;
    if (defIndex < buttons.size())
        box.setDefaultButton(buttons[defIndex].button);
    if (request.dontShowAgain) {
        box.setCheckBox(new QCheckBox(QStringLiteral("Do not show this message again")));
        box.checkBox()->setChecked(*request.dontShowAgain);
    }
    const int chosen = box.exec();
    if (request.dontShowAgain)
        *request.dontShowAgain = box.checkBox()->isChecked();
    for (const ButtonMap& b : buttons) {
        if (b.button == chosen)
            return b.answer;
    }
    // Closed without a button: Cancel where there is one, else the only one.
    for (const ButtonMap& b : buttons) {
        if (b.answer == IDCANCEL)
            return IDCANCEL;
    }
    return buttons.size() == 1 ? buttons.front().answer : IDCANCEL;
}
