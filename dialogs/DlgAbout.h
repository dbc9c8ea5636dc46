#pragma once
// The About box and the copyright box: the program's name, version and
// copyright, with OK.
#include "controls/Dialog.h"

class DlgAbout : public CDialog {
    Q_OBJECT
public:
    enum Kind { About, Copyright };
    explicit DlgAbout(Kind kind, QWidget* parent = nullptr);
};
