/*
 * Puts a three-button question on screen and turns the button pressed into 1, 0 or -1. Each click
 * handler stores its answer before it ends the dialog, and Ask reads that answer after the modal
 * run has returned, while the dialog object still exists. The result code of the run is not used,
 * because two different answers both end in accept().
 */
#include "dialogs/EnableProtectionDlg.h"

#include "controls/ModalRunner.h"
#include "platform/Resource.h"
#include "platform/Texts.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

EnableProtectionDlg::EnableProtectionDlg(bool onNow, QWidget* parent) : QDialog(parent)
{
    const QString title = LoadString(AFX_IDS_APP_TITLE);
    setWindowTitle(title.isEmpty() ? QStringLiteral("Quorvanta") : title);
    setObjectName(QStringLiteral("EnableProtectionDlg"));
    auto* layout = new QVBoxLayout(this);
    m_text = new QLabel((onNow ? tr("The folder protection is on. Quorvanta is closing: should your folders stay "
                                    "protected after it has closed?")
                               : tr("The folder protection is paused. Quorvanta is closing: should your folders be "
                                    "protected after it has closed?")) +
                        tr("\n\nCancel keeps Quorvanta open."));
    m_text->setObjectName(QStringLiteral("text"));
    m_text->setWordWrap(true);
    m_text->setMinimumWidth(360);
    layout->addWidget(m_text);

    auto* buttons = new QDialogButtonBox;
    m_leaveOn = buttons->addButton(tr("Leave the protection &on"), QDialogButtonBox::AcceptRole);
    m_leaveOn->setObjectName(QStringLiteral("leaveOn"));
    m_switchOff = buttons->addButton(tr("Switch the protection o&ff"), QDialogButtonBox::DestructiveRole);
    m_switchOff->setObjectName(QStringLiteral("switchOff"));
    m_cancel = buttons->addButton(QDialogButtonBox::Cancel);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    // A language without this string gives an empty text; the button then keeps the label Qt gave
    // it.
    if (const QString cancel = GetLangString(IDL_CANCEL); !cancel.isEmpty())
        m_cancel->setText(cancel);
    m_leaveOn->setDefault(true);
    layout->addWidget(buttons);

    connect(m_leaveOn, &QPushButton::clicked, this, [this] {
        m_choice = 1;
        accept();
    });
    // The destructive role makes a button box emit neither accepted nor rejected, so the buttons
    // are wired by their own clicks. As leaving on accepts too, only m_choice tells the two apart.
    connect(m_switchOff, &QPushButton::clicked, this, [this] {
        m_choice = 0;
        accept();
    });
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        m_choice = -1;
        reject();
    });
    // Escape and the window's close button cancel too.
    connect(this, &QDialog::rejected, this, [this] { m_choice = -1; });
}

int EnableProtectionDlg::Ask(bool onNow)
{
    EnableProtectionDlg dlg(onNow, ModalOwner());
    RunModal(dlg);
    return dlg.Choice();
}
