#pragma once
// A one-line text prompt: the caller chooses the dialog id, the title, the
// prompt and the ids of the prompt text and the edit field (template 512
// uses 3213 and 3214). OK takes the typed text into m_value; Cancel leaves
// it; F1 asks for the dialog's help.
#include "controls/Dialog.h"

class QLabel;
class QLineEdit;

class DlgStrPrompt : public CDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 512;
    static constexpr int kPromptId = 3213;
    static constexpr int kEditId = 3214;

    DlgStrPrompt(int dialogId, const QString& title, const QString& prompt, int promptControlId, int editControlId,
                 QWidget* parent = nullptr);

    QString m_value;
    QString m_title;
    QString m_prompt;
    int m_promptId;
    int m_editId;

protected:
    bool OnInitDialog() override;
    bool OnOK() override;

private:
    QLabel* m_promptLabel;
    QLineEdit* m_edit;
};
