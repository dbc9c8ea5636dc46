#pragma once
// The properties of one filter (dialog 514): the six lists and the comment,
// each shown read-only and changed only through its "..." button, which
// opens the filter-text editor on the whole text.
#include "controls/Dialog.h"
#include "platform/AppOpts.h"
#include "platform/Resource.h"

#include <QString>

class WinFs;

class DlgFilterProp : public CDialog {
    Q_OBJECT
public:
    // fs tells the network drives; placement is the editor's, kept in the
    // option store.
    DlgFilterProp(const WinFs& fs, FilterEditorPlacement& placement, QWidget* parent = nullptr);

    QString m_strExcludeFiles;
    QString m_strApplyToFiles;
    QString m_strExcludeFolders;
    QString m_strApplyToFolders;
    QString m_strExcludePrograms;
    QString m_strApplyToPrograms;
    QString m_strComment;
    QString m_strName;

    // Runs the editor of one button (1296..1302).
    void OnEditButton(int buttonId);
    // The drives of the list's items that are network drives, "X:,Y:"; an
    // information message names them. Nothing is changed.
    QString WarnNetworkFolders(const QString& list);

protected:
    bool OnInitDialog() override;
    bool OnOK() override;

private:
    struct Field {
        int button;
        int edit;
        QString DlgFilterProp::*member;
        int title;
        int kind;
        bool warn;
    };
    static const Field* FindField(int buttonId);
    void PutTexts();

    const WinFs& m_fs;
    FilterEditorPlacement& m_placement;
};

// The drives of the list's items that a network drive holds, in item order,
// each as its first two characters, joined by ","; at most 259 characters.
QString NetworkDrivesOfList(const WinFs& fs, const QString& list);
