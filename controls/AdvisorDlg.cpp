#include "controls/AdvisorDlg.h"

#include "controls/ModalRunner.h"
#include "platform/MsgService.h"
#include "platform/RegKey.h"
#include "platform/Resource.h"
#include "platform/Texts.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {
constexpr int kQuestion = 5;
constexpr int kAnswerYes = 6;
constexpr int kAnswerNo = 7;
constexpr int kAnswerOk = 1;

QString ValueName(unsigned textId)
{
    return QString::number(textId);
}
} // namespace

AdvisorDialog::AdvisorDialog(const QString& text, bool question, bool offerDontShow, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Advisor"));
    setWindowTitle(LoadString(AFX_IDS_APP_TITLE));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* icon = new QLabel(this);
    const QStyle::StandardPixmap sp = question ? QStyle::SP_MessageBoxQuestion : QStyle::SP_MessageBoxInformation;
    icon->setPixmap(style()->standardIcon(sp).pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);
    row->addWidget(icon);
    auto* message = new QLabel(text, this);
    message->setObjectName(QStringLiteral("message"));
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    message->setMinimumWidth(320);
    row->addWidget(message, 1);
    layout->addLayout(row);
    if (offerDontShow) {
        m_dontShow = new QCheckBox(QStringLiteral("Do not show this message again"), this);
        m_dontShow->setObjectName(QStringLiteral("dontShowAgain"));
        layout->addWidget(m_dontShow);
    }
    auto* buttons = new QDialogButtonBox(this);
    auto add = [&](QDialogButtonBox::StandardButton which, int answer) {
        QPushButton* b = buttons->addButton(which);
        b->setObjectName(QString::number(answer));
        connect(b, &QPushButton::clicked, this, [this, answer] {
            m_answer = answer;
            if (answer == kAnswerNo)
                reject();
            else
                accept();
        });
        return b;
    };
    if (question) {
        add(QDialogButtonBox::Yes, kAnswerYes)->setDefault(true);
        add(QDialogButtonBox::No, kAnswerNo);
    } else {
        add(QDialogButtonBox::Ok, kAnswerOk)->setDefault(true);
    }
    layout->addWidget(buttons);
}

bool AdvisorDialog::DontShowAgain() const
{
    return m_dontShow && m_dontShow->isChecked();
}

QtAdvisor::QtAdvisor(const QString& registryKey) : m_key(registryKey) {}

bool QtAdvisor::IsRemembered(unsigned textId) const
{
    const RegKey key(m_key, false);
    return key.IsOpen() && key.GetDWORD(ValueName(textId), 0) != 0;
}

int QtAdvisor::Show(unsigned textId, int kind, int option, const QString& arg)
{
    if (option == 1 && IsRemembered(textId))
        return 1;
    const bool question = kind == kQuestion;
    const QString text = FormatMsg(MsgText(int(textId)), arg.isNull() ? QStringList() : QStringList{arg});
    AdvisorDialog dialog(text, question, option == 1, ModalOwner());
    RunModal(dialog);
    const int answer = dialog.Answer();
    const bool goOn = question ? answer == kAnswerYes : true;
    if (goOn && dialog.DontShowAgain())
        RegKey(m_key, true).SetDWORD(ValueName(textId), 1);
    return goOn ? 1 : 0;
}

void QtAdvisor::Reset()
{
    RegKey::DeleteKey(m_key);
}
