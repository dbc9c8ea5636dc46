#pragma once
// Stealth mode's dialog: the program's folders and shortcuts in a list and
// the choice to hide them or show them again. OK takes the choice.
#include "controls/Dialog.h"

#include <QStringList>

class QRadioButton;

class DlgStealth : public CDialog {
    Q_OBJECT
public:
    DlgStealth(const QStringList& traces, bool hide, QWidget* parent = nullptr);
    // Hide (true) or show again (false), as chosen at OK.
    bool m_bHide;

protected:
    bool OnOK() override;

private:
    QRadioButton* m_hideButton;
    QRadioButton* m_showButton;
};
