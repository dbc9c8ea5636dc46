#pragma once
// The main window's bars besides the status bar: the main toolbar (its
// layout kept in the value "ToolBar"), the view bar with one button per
// view, and the user bar with the user list. Each brings its own shortcut
// menu, tracked with the frame as owner.
#include "controls/DialogBar.h"
#include "controls/FrameBar.h"

class QComboBox;
class QLabel;
class QPushButton;

class CMainTB : public FrameBar {
    Q_OBJECT
public:
    explicit CMainTB(QWidget* parent = nullptr);
    void OnContextMenu(const QPoint& globalPos) override;
};

class CViewBar : public FrameBar {
    Q_OBJECT
public:
    explicit CViewBar(QWidget* parent = nullptr);
    void OnContextMenu(const QPoint& globalPos) override;
};

class CUserListBar : public CDialogBar {
    Q_OBJECT
public:
    explicit CUserListBar(QWidget* parent = nullptr);
    // Shows or hides the trusted-user label; false without it.
    bool ShowTrustedLabel(bool show);
    // The user list, its button and the trusted-user label (null before
    // the bar is created).
    QComboBox* UserCombo() const;
    QPushButton* UserButton() const;
    QLabel* TrustedLabel() const;
    void OnContextMenu(const QPoint& globalPos) override;
};

// Dialog template 501: the user bar's controls in dialog units.
DialogTemplateDef UserBarTemplate();
// Toolbar resource 206: the view bar's buttons, one per view.
void RegisterViewBarResource();
