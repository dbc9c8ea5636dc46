#pragma once
// From which user to which user all restrictions are copied (dialog 513).
// Both lists show the user list's entries in id order (Default first); the
// caller sets both indexes to the current user and reads them back after OK.
#include "controls/Dialog.h"
#include "platform/Resource.h"

#include <QStringList>

#include <cstdint>

class QComboBox;

class DlgCopyUser : public CDialog {
    Q_OBJECT
public:
    explicit DlgCopyUser(QWidget* parent = nullptr);

    // The entries' texts, Default first.
    QStringList m_users;
    uint16_t m_source = 0;
    uint16_t m_target = 0;

protected:
    bool OnInitDialog() override;
    bool OnOK() override;

private:
    QComboBox* m_targetList;
    QComboBox* m_sourceList;
};
