#pragma once
// The protection wizard's windows: a QWizard whose pages are QSWPageCommon,
// one per page bit of the run (the bit is the page's QWizard id, so Qt's
// page order is the bit order), and the wizard service that runs it. The
// pages show what the run's handlers give them and hand their controls'
// values back; the run (model/WizardRun.h) decides and applies.
#include "model/ProtectionWizard.h"
#include "model/WizardRun.h"

#include <QWizard>
#include <QWizardPage>

#include <functional>

class CHistComboBox;
class CProtectionSheet;
class QButtonGroup;
class QLabel;
class QListWidget;

// Control ids of the sheet's buttons.
constexpr int ID_WIZBACK = 0x3023;
constexpr int ID_WIZNEXT = 0x3024;
constexpr int ID_WIZFINISH = 0x3025;

class QSWPageCommon : public QWizardPage {
    Q_OBJECT
public:
    QSWPageCommon(ProtectionWizardRun& run, int dialogId, unsigned bit, CProtectionSheet& sheet);

    int GetDlgId() const { return m_dialogId; }
    unsigned Bit() const { return m_bit; }
    QWidget* GetDlgItem(int controlId) const;

    // The page becomes the shown one (forwards or back).
    void OnSetActive();
    // Next and Finish: the page's handler decides.
    bool validatePage() override;
    int nextId() const override;

private:
    void BuildControls();
    void SetWizardHeader(const QString& text);
    QLabel* AddLabel(int id, const QString& text);
    void AddRadio(int id, int textId, int iconId = 0);
    bool IsChecked(int id) const;
    void SetChecked(int id, bool on);
    // Runs the handler; leaving false on activation.
    int RunHandler(bool leaving);
    // Command handlers.
    void OnSelectFolderCommand(int id);
    void ShowRestrictDescription(int radioId);
    void OnSetPasswordCommand(int id);
    void OnPasswordPropertiesCommand(int id);

    ProtectionWizardRun& m_run;
    CProtectionSheet& m_sheet;
    int m_dialogId;
    unsigned m_bit;
    bool m_initialised = false;
    unsigned m_jumpBit = 0; // set by Next when the handler jumps
    QLabel* m_header = nullptr;
    CHistComboBox* m_combo = nullptr;
    QListWidget* m_list = nullptr;
    QButtonGroup* m_radios = nullptr;
};

class CProtectionSheet : public QWizard {
    Q_OBJECT
public:
    CProtectionSheet(ProtectionWizardRun& run, QWidget* parent = nullptr);

    ProtectionWizardRun& Run() const { return m_run; }
    QSWPageCommon* Page(int dialogId) const;
    QSWPageCommon* CurrentPage() const;
    // Closes the sheet after a page decided the result.
    void SimulateWizardCancel();
    // Presses Next (or Finish on the last page).
    void SimulateNext();

    void reject() override;
    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void OnHelp();
    void OnWizBack();
    ProtectionWizardRun& m_run;
};

// The wizard service of the program. host gives the program's side (null:
// nothing to protect yet, the run is refused); parent the owner window.
class QtProtectionWizard : public ProtectionWizardService {
public:
    QtProtectionWizard(std::function<WizardHost*()> host, std::function<QWidget*()> parent);
    bool RunProtectionWizard(const WizardRequest& request) override;
    // A run is under way (a second one is refused).
    static bool IsRunning();

private:
    std::function<WizardHost*()> m_host;
    std::function<QWidget*()> m_parent;
};
