#pragma once
// The special-folder chooser: the shell's known folders that the file system
// has, by name; the last choice is preselected. OK (or a double click) takes
// the selected folder.
#include "controls/Dialog.h"
#include "controls/SpecialFolderService.h"

#include <vector>

class QListWidget;
class WinFs;

class DlgSpecFolder : public CDialog {
public:
    static constexpr int kDialogId = 2130;
    static constexpr int kListId = 2131;

    struct Entry {
        int csidl;
        QString name;
        QString path;
    };
    // The known folders that fs gives a path for, in the chooser's order.
    static std::vector<Entry> KnownFolders(const WinFs& fs);

    DlgSpecFolder(const WinFs& fs, int lastChoice, QWidget* parent = nullptr);

    // After OK: the chosen folder.
    SpecialFolderChoice m_choice;

protected:
    bool OnInitDialog() override;
    bool OnOK() override;

private:
    std::vector<Entry> m_entries;
    int m_lastChoice;
    QListWidget* m_list;
};

// The program's chooser: the dialog over the program's file system.
class QtSpecialFolderService : public SpecialFolderService {
public:
    explicit QtSpecialFolderService(const WinFs& fs) : m_fs(fs) {}
    std::optional<SpecialFolderChoice> ChooseSpecialFolder(QWidget* owner, int lastChoice) override;

private:
    const WinFs& m_fs;
};
