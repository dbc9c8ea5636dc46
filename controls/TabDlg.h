#pragma once
// A modal dialog that shows property pages in a tab control, one page a tab.
// The pages belong to the caller; the sheet creates their contents when the
// dialog opens, switches between them (a page may refuse to be left), routes
// the keys between tabs, page and dialog, and applies every page on OK.
#include "controls/Dialog.h"

#include <QPointer>
#include <QTabWidget>
#include <QWidget>

#include <vector>

class CPropertyPage;

// One data exchange between a page's members and its controls. A failed
// check shows its message, puts the focus on the control and stops the
// exchange; the members already taken keep their new values.
class CDataExchange {
public:
    CDataExchange(QWidget* dlg, bool save) : m_pDlgWnd(dlg), m_bSaveAndValidate(save) {}
    QWidget* m_pDlgWnd;
    bool m_bSaveAndValidate;
    bool Failed() const { return m_failed; }
    // Shows nothing; marks the exchange failed and focuses the control.
    void Fail(int controlId);
    int FailedControl() const { return m_failedId; }

private:
    bool m_failed = false;
    int m_failedId = 0;
};

// A check box (or radio button) and a BOOL member.
void DDX_Check(CDataExchange* pDX, int controlId, bool& value);
// The selected index of a list or drop-down list (-1 for none).
void DDX_CBIndex(CDataExchange* pDX, int controlId, int& value);
// An integer typed into an edit; text that is no integer gives string 61712.
void DDX_Text(CDataExchange* pDX, int controlId, int& value);
// Checks a value just taken from controlId: outside [min, max] gives string
// 61714 with the bounds.
void DDV_MinMaxInt(CDataExchange* pDX, int controlId, int value, int minVal, int maxVal);

class CPropertyPage : public QWidget {
    Q_OBJECT
public:
    explicit CPropertyPage(int dialogId, QWidget* parent = nullptr);
    int GetDlgId() const { return m_dialogId; }

    // Moves data between the members and the controls; false when a check
    // failed (its message was shown and the focus is on the control).
    bool UpdateData(bool saveAndValidate = true);
    // The control of the last failed check; 0 after a clean exchange.
    int FailedControl() const { return m_failedId; }

    virtual bool OnSetActive() { return true; }
    // Leaving the page takes its data; false keeps the page.
    virtual bool OnKillActive() { return UpdateData(true); }
    virtual void OnOK() {}
    virtual void OnCancel() {}
    // Builds the page's controls and loads the data; runs once, when the
    // sheet creates the page.
    virtual bool OnInitDialog();

protected:
    virtual void DoDataExchange(CDataExchange*) {}

private:
    int m_dialogId;
    int m_failedId = 0;
};

class CTabSheet : public QTabWidget {
    Q_OBJECT
public:
    explicit CTabSheet(QWidget* parent = nullptr);
    // The pages are the caller's: they are handed back, never deleted.
    ~CTabSheet() override;

    void AddPage(CPropertyPage* page);
    // Creates every page's contents and tab, then shows page 0.
    void CreatePages();
    bool SetActivePage(int index);
    bool ActivateNextPage(bool forward);
    bool CanLeaveActivePage();
    CPropertyPage* GetActivePage() const { return m_activePage; }
    int GetActiveIndex() const;
    int GetPageIndex(CPropertyPage* page) const;
    CPropertyPage* GetPage(int index) const;
    int GetPageCount() const { return int(m_pages.size()); }
    void RemovePage(int index);
    // Takes every page's data, the active page last; a page whose data
    // cannot be taken becomes active and nothing is applied (false). Then
    // every page's OnOK runs in the same order.
    virtual bool OnOKAllPages();

    // Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+Page Up and Ctrl+Page Down change the
    // page, wherever the focus is in the dialog; true when key was one.
    bool OnCtrlKey(const QKeyEvent* key);
    // The page's first control that the Tab key reaches; null when none.
    static QWidget* FirstTabStop(QWidget* page);

    // Tab titles hold at most this many characters.
    static constexpr int kMaxTitle = 39;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void OnTabChanged(int index);
    void SelectTabQuietly(int index);
    void FilterKeysOf(QWidget* w);

    std::vector<QPointer<CPropertyPage>> m_pages;
    QPointer<CPropertyPage> m_activePage;
    bool m_switching = false;
};

class CTabDlg : public CDialog {
    Q_OBJECT
public:
    CTabDlg(int dialogId, int tabControlId, QWidget* parent = nullptr);

    void AddPage(CPropertyPage* page) { m_pages.push_back(page); }
    void RemoveAllPages() { m_pages.clear(); }
    CTabSheet& GetSheet() { return m_sheet; }
    // The page shown when the dialog opens; after OK or Cancel, the page that
    // was active.
    int m_nActiveIndex = 0;

protected:
    bool OnInitDialog() override;
    bool OnOK() override;
    void OnCancel() override;
    // The page keys reach the dialog from its buttons.
    void keyPressEvent(QKeyEvent* e) override;
    // Tab goes round the tab strip, the shown page's controls and the
    // buttons, and back to the strip.
    bool focusNextPrevChild(bool next) override;
    // The dialog's button row; derived dialogs may change its texts and ids.
    class QDialogButtonBox* m_buttons = nullptr;

private:
    CTabSheet m_sheet;
    std::vector<CPropertyPage*> m_pages;
};
