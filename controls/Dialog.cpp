/*
 * Takes a dialog from its one-time set-up to its result code. DoModal and showEvent both lead to
 * OnInitDialog, and the shared flag m_initDone lets only the first of them call it. Button clicks
 * come back through accept and reject, which run the OnOK and OnCancel hooks before done closes
 * the dialog with a code.
 */
#include "controls/Dialog.h"

#include "controls/HelpService.h"
#include "controls/ModalRunner.h"
#include "controls/WindowHelpers.h"
#include "platform/Resource.h"
#include "platform/Texts.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPushButton>

CDialog::CDialog(int dialogId, QWidget* parent) : QDialog(parent), m_dialogId(dialogId)
{
    setObjectName(QStringLiteral("Dlg%1").arg(dialogId));
}

int CDialog::DoModal()
{
    if (!m_initDone) {
        // Set before the call, so that showing the dialog from within OnInitDialog doesn't start
        // the set-up a second time.
        m_initDone = true;
        if (!OnInitDialog())
            return -1;
    }
    return RunModal(*this);
}

void CDialog::EndDialog(int code)
{
    done(code);
}

QWidget* CDialog::GetDlgItem(int controlId) const
{
    return ::GetDlgItem(this, controlId);
}

QDialogButtonBox* CDialog::CreateStandardButtons(bool withHelp)
{
    auto* box = new QDialogButtonBox(this);
    auto add = [&](int id, int textId, QDialogButtonBox::ButtonRole role) {
        auto* b = box->addButton(GetLangString(textId), role);
        SetDlgItemId(b, id);
        return b;
    };
    QPushButton* ok = add(IDOK, IDL_OK, QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    add(IDCANCEL, IDL_CANCEL, QDialogButtonBox::RejectRole);
    if (withHelp) {
        QPushButton* help = add(IDHELP, IDL_HELP, QDialogButtonBox::HelpRole);
        connect(help, &QPushButton::clicked, this, [this] { OnHelp(); });
    }
    connect(box, &QDialogButtonBox::accepted, this, &CDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &CDialog::reject);
    return box;
}

void CDialog::accept()
{
    if (OnOK())
        done(IDOK);
}

// QDialog also calls this for the Escape key, so OnCancel runs for the key as it does for the
// button.
void CDialog::reject()
{
    OnCancel();
    done(IDCANCEL);
}

void CDialog::OnHelp()
{
    RequestDialogHelp(m_dialogId);
}

void CDialog::keyPressEvent(QKeyEvent* e)
{
    // With Shift, Ctrl or Alt held, F1 goes on to QDialog like other keys.
    if (e->key() == Qt::Key_F1 && e->modifiers() == Qt::NoModifier) {
        OnHelp();
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void CDialog::showEvent(QShowEvent* e)
{
    // The flag is still unset here when the dialog is shown by a plain show() and not by DoModal.
    if (!m_initDone) {
        m_initDone = true;
        OnInitDialog();
    }
    QDialog::showEvent(e);
}
