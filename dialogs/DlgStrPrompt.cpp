/*
 * Asks for one line of text, with m_value serving as both the initial text and the result.
 * OnInitDialog copies the members into the controls and OnOK copies the controls back.
 */
#include "dialogs/DlgStrPrompt.h"

#include "controls/WindowHelpers.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

DlgStrPrompt::DlgStrPrompt(int dialogId, const QString& title, const QString& prompt, int promptControlId,
                           int editControlId, QWidget* parent)
    : CDialog(dialogId, parent), m_title(title), m_prompt(prompt), m_promptId(promptControlId), m_editId(editControlId)
{
    // This text and the label's are placeholders that OnInitDialog replaces from m_title and
    // m_prompt.
    setWindowTitle(QStringLiteral("Title"));
    m_promptLabel = new QLabel(QStringLiteral("Prompt"), this);
    SetDlgItemId(m_promptLabel, m_promptId);
    m_edit = new QLineEdit(this);
    SetDlgItemId(m_edit, m_editId);
    m_promptLabel->setBuddy(m_edit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_promptLabel);
    layout->addWidget(m_edit);
    layout->addWidget(CreateStandardButtons(false));
    setMinimumWidth(320);
}

bool DlgStrPrompt::OnInitDialog()
{
    m_edit->setText(m_value);
    m_promptLabel->setText(m_prompt);
    setWindowTitle(m_title);
    m_edit->setFocus();
    return true;
}

bool DlgStrPrompt::OnOK()
{
    // The text is taken as typed: it is not trimmed, and an empty line is accepted.
    m_value = m_edit->text();
    m_prompt = m_promptLabel->text();
    return true;
}
