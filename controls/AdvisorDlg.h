#pragma once
// The advisor as a dialog of the program: the message (its text formatted
// with the one argument), Yes and No for a question (kind 5) or OK for an
// information (kind 4), and with option 1 a "Do not show this message again"
// box. A message shown with the box ticked is remembered in the registry and
// from then on answered without showing: a question with Yes, an
// information with OK. A question answered No is never remembered, so that
// a refusal cannot become silent. Reset forgets every remembered message.
#include "platform/Advisor.h"

#include <QDialog>

class QCheckBox;
class QLabel;

class AdvisorDialog : public QDialog {
    Q_OBJECT
public:
    // Button object names are the answers' ids: "6" Yes, "7" No, "1" OK; the
    // box is "dontShowAgain", the text "message".
    AdvisorDialog(const QString& text, bool question, bool offerDontShow, QWidget* parent = nullptr);
    // 6 Yes, 7 No, 1 OK; 0 when closed otherwise.
    int Answer() const { return m_answer; }
    bool DontShowAgain() const;

private:
    int m_answer = 0;
    QCheckBox* m_dontShow = nullptr;
};

class QtAdvisor : public DlgAdvisor {
public:
    // registryKey: where remembered messages are kept (one value per text id).
    explicit QtAdvisor(const QString& registryKey);
    int Show(unsigned textId, int kind, int option, const QString& arg = QString()) override;
    void Reset() override;

    bool IsRemembered(unsigned textId) const;

private:
    QString m_key;
};
