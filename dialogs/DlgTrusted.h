#pragma once
// The trusted programs (dialog 510): an ordered list of program paths and
// the way it is read (0: the listed programs are the trusted ones; 1: every
// program is trusted except the listed ones). The caller hands in copies and
// takes both back after OK; Cancel changes nothing.
#include "controls/Dialog.h"
#include "platform/Resource.h"

#include <QStringList>

class QListWidget;
class QRadioButton;
class QToolButton;
class WinFs;

class DlgTrusted : public CDialog {
    Q_OBJECT
public:
    // fs gives the default programs that exist on this computer.
    DlgTrusted(const WinFs& fs, QWidget* parent = nullptr);

    QStringList m_programs;
    int m_listMode = -1;

    void FillList();
    void AddProgram(const QString& path);
    void UpdateButtons();

    void OnTask();
    void OnFile();
    void OnRemove();
    void OnRestoreDefaults();
    // The spin's arrows: down moves the selected program down the list, up
    // moves it up.
    void OnMove(bool down);

protected:
    bool OnInitDialog() override;
    bool OnOK() override;

private:
    void LoadTexts();

    const WinFs& m_fs;
    QListWidget* m_list;
    QWidget* m_spin;
    QToolButton* m_up;
    QToolButton* m_down;
    QRadioButton* m_listed;
    QRadioButton* m_allExcept;
};
