#pragma once
// The customise dialog of a toolbar: the buttons the bar can show and the
// ones it shows, with Add, Remove, Move up and down, Reset, Help and Close.
// It changes the bar at once and tells the bar through its customisation
// notifications: TBN_BEGINADJUST, TBN_GETBUTTONINFOW until the bar answers
// 0, TBN_QUERYDELETE for each shown button, TBN_QUERYINSERT before an
// insertion, TBN_TOOLBARCHANGE after each change, TBN_RESET, TBN_CUSTHELP,
// and TBN_ENDADJUST when it closes.
#include "controls/Dialog.h"
#include "controls/ToolBar2.h"
#include "platform/Resource.h"

#include <vector>

class QListWidget;
class QPushButton;

class CToolbarCustomizeDlg : public CDialog {
    Q_OBJECT
public:
    explicit CToolbarCustomizeDlg(CToolBar2& bar, QWidget* parent = nullptr);

    void done(int result) override;

protected:
    bool OnInitDialog() override;
    void OnHelp() override;

private:
    struct Entry {
        TBBUTTON button;
        QString text;
    };
    qintptr Notify(int code, int item = 0, NMTOOLBAR* nm = nullptr);
    void ReadAvailable();
    void Fill(int currentRow, int availableRow);
    QString TextOf(const TBBUTTON& button) const;
    void OnAdd();
    void OnRemove();
    void OnMove(int delta);
    void OnReset();
    void UpdateButtons();

    CToolBar2& m_bar;
    std::vector<Entry> m_pool; // what the bar can show, in the bar's order
    std::vector<bool> m_removable;
    QListWidget* m_available = nullptr;
    QListWidget* m_current = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_up = nullptr;
    QPushButton* m_down = nullptr;
    bool m_ended = false;
};

// Opens the dialog for bar modally.
void RunToolbarCustomize(CToolBar2& bar);
