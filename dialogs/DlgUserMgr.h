#pragma once
// The user manager: an ordered list of account names with add (a host
// account or a typed name), rename, remove, up and down. Mode 0 edits the
// users that have restrictions of their own, mode 1 the trusted users. OK
// gives the names in order, each kept one with the key of the input item it
// came from, a new one with none. A bad name gets a message and the dialog
// stays open.
#include "controls/Dialog.h"
#include "model/UserList.h"
#include "platform/Resource.h"

#include <QStringList>

#include <optional>
#include <vector>

class QComboBox;
class QListWidget;
class WinFs;

class DlgUserMgr : public CDialog {
    Q_OBJECT
public:
    enum Mode { UsersMode = 0, TrustedUsersMode = 1 };

    // accounts are offered in the name field's list.
    DlgUserMgr(int mode, const std::vector<UserEditItem>& items, const QStringList& accounts,
               QWidget* parent = nullptr);

    // The list as it stands.
    std::vector<UserEditItem> Items() const;

    void OnAdd();
    void OnRename();
    void OnRemove();
    void OnMove(bool down);

    // Runs the dialog; the result on OK.
    static std::optional<std::vector<UserEditItem>> Do(QWidget* parent, int mode,
                                                       const std::vector<UserEditItem>& items, const WinFs& fs);

protected:
    bool OnOK() override;

private:
    // False (after the message) when names has a bad name.
    bool Check(const QStringList& names);
    QStringList Names() const;
    void UpdateButtons();
    // Add is the default button while the field holds a name not listed yet.
    void UpdateDefaultButton();

    int m_mode;
    QListWidget* m_list;
    QComboBox* m_name;
};
