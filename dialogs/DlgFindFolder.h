#pragma once
// Asked while settings are loaded when a stored folder or file no longer
// exists (dialog 503): relocate it, keep it, skip it, or do the same for
// every further missing item, once or always. Esc and the close box do
// nothing: only its buttons end it.
#include "controls/Dialog.h"
#include "model/MissingItemService.h"
#include "platform/Resource.h"

#include <QString>

class QLineEdit;
class WinFs;

class DlgFindFolder : public CDialog {
    Q_OBJECT
public:
    // fs tells whether a relocation's choice exists.
    explicit DlgFindFolder(const WinFs& fs, QWidget* parent = nullptr);

    QString m_path;
    bool m_keepIt = false;
    bool m_keepAll = false;
    bool m_alwaysKeepAll = false;
    bool m_skipIt = false;
    bool m_skipAll = false;
    bool m_alwaysSkipAll = false;
    bool m_isFile = false;

    void OnRelocate();
    // The answer of the dialog's result and flags.
    FindFolderAnswer Answer(int result) const;

    void reject() override;

protected:
    bool OnInitDialog() override;
    bool OnOK() override;

private:
    void EndWith(bool* first, bool* second, bool* third);

    const WinFs& m_fs;
    QLineEdit* m_edit;
};

// The loaders' question answered by the dialog.
class FindFolderService : public MissingItemService {
public:
    explicit FindFolderService(const WinFs& fs) : m_fs(fs) {}
    FindFolderAnswer AskMissingItem(const QString& path, bool isFile) override;

private:
    const WinFs& m_fs;
};
