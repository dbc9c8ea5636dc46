#pragma once
// The framework's dialog: a QDialog with its template id. Its standard
// buttons carry the language texts (OK 50002, Cancel 50003, Help 50005) and
// their control ids as object names ("1", "2", "9"); F1 and Help ask for the
// dialog's help (0x20000 + id). OnInitDialog runs once, before the dialog is
// first shown by DoModal; OnOK takes the data and may refuse, keeping the
// dialog open. DoModal runs through the modal-run seam.
#include "platform/MsgService.h"

#include <QDialog>

class QDialogButtonBox;
class QPushButton;

// IDOK and IDCANCEL come with the message boxes.
constexpr int IDHELP = 9;

class CDialog : public QDialog {
    Q_OBJECT
public:
    explicit CDialog(int dialogId, QWidget* parent = nullptr);

    int GetDlgId() const { return m_dialogId; }
    // Runs the dialog modally; IDOK or IDCANCEL (or the code given to EndDialog).
    int DoModal();
    void EndDialog(int code);

    // The child with that control id (see SetDlgItemId); null when none.
    QWidget* GetDlgItem(int controlId) const;

    // OK, Cancel and, when wanted, Help, with their texts and ids, wired to
    // OnOK, OnCancel and OnHelp.
    QDialogButtonBox* CreateStandardButtons(bool withHelp);

    void accept() override;
    void reject() override;

protected:
    virtual bool OnInitDialog() { return true; }
    // False keeps the dialog open.
    virtual bool OnOK() { return true; }
    virtual void OnCancel() {}
    virtual void OnHelp();
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    int m_dialogId;
    bool m_initDone = false;
};
