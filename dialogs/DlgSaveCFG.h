#pragma once
// Tells that the program settings could not be written to their file and
// offers another place: Retry (1) takes the edited path, Ignore (2) leaves
// it, Help (9) shows the dialog's help and keeps it open, and "&..." browses
// for a file to save to.
#include "controls/Dialog.h"

class QLineEdit;

class DlgSaveCFG : public CDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 509;
    static constexpr int kIconId = 138;
    static constexpr int kPathEditId = 3085;
    static constexpr int kBrowseId = 3129;
    static constexpr int kRetryId = 1;
    static constexpr int kIgnoreId = 2;
    static constexpr int kMaxPath = 259;
    // String-table texts of the browser.
    static constexpr int kFilterTextId = 1060;
    static constexpr int kTitleTextId = 1061;

    // path: the caller's buffer, read at start, written by Retry and by a
    // browse choice.
    explicit DlgSaveCFG(QString* path, QWidget* parent = nullptr);

protected:
    bool OnInitDialog() override;
    bool OnOK() override;

private:
    void OnBrowse();

    QString* m_path;
    QLineEdit* m_edit;
};

// Runs the dialog over a copy of path; Retry (1) copies the edited path back
// (at most 259 characters). Answers the dialog's result.
int PromptConfigFileLocation(QString& path, QWidget* parent = nullptr);
