#include "dialogs/DlgAbout.h"

#include "controls/WindowHelpers.h"
#include "platform/MsgService.h"
#include "platform/Resource.h"
#include "platform/Texts.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

DlgAbout::DlgAbout(Kind kind, QWidget* parent) : CDialog(kind == About ? IDD_ABOUT : IDD_COPYRIGHT, parent)
{
    setWindowTitle(LoadString(IDS_ABOUT_CAPTION));
    QString version = QCoreApplication::applicationVersion();
    // An empty version would leave a gap in the text, so 1.0 takes its place.
    if (version.isEmpty())
        version = QStringLiteral("1.0");
    const QString text = kind == About
                             ? FormatMsg(LoadString(IDS_ABOUT_TEXT), {version}) + u'\n' + LoadString(IDS_COPYRIGHT_TEXT)
                             : LoadString(IDS_COPYRIGHT_TEXT);
    // The label, the layout and the button box are children of the dialog, which deletes them.
    auto* label = new QLabel(text, this);
    SetDlgItemId(label, IDC_ABOUT_TEXT);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setText(GetLangString(IDL_OK));
    SetDlgItemId(buttons->button(QDialogButtonBox::Ok), IDOK);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}
