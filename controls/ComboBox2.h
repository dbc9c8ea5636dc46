#pragma once
// An editable combo box whose edit field keeps the typed text: while the
// drop-down list is open no text set other than typing changes it, a
// selection that empties leaves it alone, and nothing ever jumps to a list
// entry that matches what was typed (no inline completion, no match on
// Enter). After every text set that is not typing, handled or swallowed,
// code 99 is posted to the parent (the signal Command, queued).
#include <QComboBox>

#include <cstdint>

class QLineEdit;

// Auto-completion of an edit field; the program has none of its own, so the
// default does nothing. Tests install a recorder.
class AutoCompleteService {
public:
    virtual ~AutoCompleteService() = default;
    virtual void MySHAutoComplete(QLineEdit* edit, uint32_t flags) = 0;
};
AutoCompleteService* GetAutoCompleteService();
void SetAutoCompleteService(AutoCompleteService* service);

class CComboBox2 : public QComboBox {
    Q_OBJECT
public:
    static constexpr int kEditTextSet = 99;

    explicit CComboBox2(QWidget* parent = nullptr);
    ~CComboBox2() override;

    // Applied at once when the edit field is known (from the first show
    // on), else kept until then.
    void SetAutoComplete(uint32_t flags);

    QString GetWindowText() const;
    // A text set that is not typing: it may be swallowed, and it posts 99.
    void SetWindowText(const QString& text);
    // Empties the list, leaving the edit field's text as the swallowing
    // rules have it.
    void ResetContent();
    bool IsDropped() const { return m_dropped; }
    // The edit field once known, else null.
    QLineEdit* GetEdit() const { return m_edit; }
    // The entry highlighted in the open list, else the current one; -1 for
    // none.
    int GetCurSel() const;

    void showPopup() override;
    void hidePopup() override;

Q_SIGNALS:
    // (control id, notification code), posted.
    void Command(int controlId, int code);

protected:
    // A text about to reach the edit field other than by typing; true
    // swallows it (the field keeps its text).
    virtual bool OnEditTextSet(const QString& text);
    // A key pressed in the edit field, or in the list while it is open;
    // true when handled.
    virtual bool OnEditKey(QKeyEvent* event);
    // An entry was chosen from the list.
    virtual void OnSelEndOk();

    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FindChildren();
    void OnTextChanged(const QString& text);
    void PostTextSet();
    // Whether a text arriving now is swallowed.
    bool Swallows(const QString& text);
    void Restore();

    QLineEdit* m_edit = nullptr;
    bool m_dropped = false;
    bool m_autoCompletePending = false;
    uint32_t m_autoCompleteFlags = 0;
    QString m_lastText;
    int m_lastIndex = -1;
    int m_guard = 0; // inside one of our own sets
};
