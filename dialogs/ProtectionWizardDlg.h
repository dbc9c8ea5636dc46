#pragma once
// The protection wizard's windows: a QWizard whose pages are QSWPageCommon,
// one page per page bit of the run (the bit is the page's QWizard id, so
// Qt's page order is the bit order), and the wizard service that runs it.
// The pages show what the run's handlers give them and hand their controls'
// values back; the run (model/WizardRun.h) decides and applies.
#include "model/ProtectionWizard.h"
#include "model/WizardRun.h"

#include <QWizard>
#include <QWizardPage>

#include <functional>

class CProtectionSheet;
class QButtonGroup;
class QLabel;
class QRadioButton;
class QVBoxLayout;

// What every page shares: the header band, the page's place in the run and
// its navigation. Each page is a class of its own that builds its controls
// and hands their values to and from its handler of the run.
class QSWPageCommon : public QWizardPage {
    Q_OBJECT
public:
    // The page of a page bit of the run, with its controls.
    static QSWPageCommon* Create(ProtectionWizardRun& run, unsigned bit, CProtectionSheet& sheet);

    int GetDlgId() const { return m_dialogId; }
    unsigned Bit() const { return m_bit; }
    QWidget* GetDlgItem(int controlId) const;

    // The page becomes the shown one (forwards or back).
    void OnSetActive();
    // Next and Finish: the page's handler decides.
    bool validatePage() override;
    int nextId() const override;

protected:
    // Lays out the header band; the page adds its controls below it.
    QSWPageCommon(ProtectionWizardRun& run, CProtectionSheet& sheet, int dialogId);

    // Runs the page's handler (leaving false on activation, true on Next or
    // Finish) and gives its answer for the sheet (see kWizGoOn).
    virtual int RunHandler(bool leaving) = 0;

    ProtectionWizardRun& Run() const { return m_run; }
    CProtectionSheet& Sheet() const { return m_sheet; }
    QVBoxLayout* Layout() const;
    void SetWizardHeader(const QString& text);
    void SetLabelText(int id, const QString& text);
    QLabel* AddLabel(int id, const QString& text);
    QRadioButton* AddRadio(int id, int textId, int iconId = 0);
    // Makes a radio built elsewhere one choice with the page's other radios.
    void AddToChoice(QRadioButton* radio);
    bool IsChecked(int id) const;
    void SetChecked(int id, bool on);

private:
    ProtectionWizardRun& m_run;
    CProtectionSheet& m_sheet;
    int m_dialogId;
    unsigned m_bit;
    bool m_initialised = false;
    unsigned m_jumpBit = 0; // set by Next when the handler jumps
    QLabel* m_header = nullptr;
    // The radios of a page are one choice, whatever box holds them.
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
