#pragma once
// A combo box that shows and keeps a history of entered texts (CSHistList,
// newest first). Flags:
//   0x1        the list ends with "<Clear list...>", which offers to clear
//              the history
//   0x8, 0x10  CSHistList::Update's options: compare without regard to case,
//              and keep an entry that is already there in its place
//   0x1000000  choosing "<Clear list...>" does not clear
//   0x2000000  after an entry is chosen, Enter is posted to the combo box
//   0x4000000  Delete removes the highlighted history entry while the list
//              is open
// With the extended interface, the Down key opens the list and F4 does not.
#include "controls/ComboBox2.h"
#include "platform/HistList.h"

class CHistComboBox : public CComboBox2 {
    Q_OBJECT
public:
    enum Flags : uint32_t {
        HCB_CLEARITEM = 0x1,
        HCB_IGNORECASE = 0x8,
        HCB_KEEPPLACE = 0x10,
        HCB_NOCLEAR = 0x1000000,
        HCB_ENTERONSELECT = 0x2000000,
        HCB_DELETEKEY = 0x4000000,
    };
    static constexpr const char* kClearItem = "<Clear list...>";
    static constexpr const char* kClearPrompt = "Are you sure you want to clear the history list?";

    explicit CHistComboBox(QWidget* parent = nullptr);

    void Init(const QString& key, uint32_t flags);
    void Reload();
    void Store();
    void AddCurrentText();
    void SaveHistory();
    void StoreAndReload();
    bool ClearHistory();
    bool IsClearItemSelected() const;
    int GetText(QString& out) const;
    int GetEditTextLength() const { return static_cast<int>(GetWindowText().size()); }
    QString GetEditText() const { return GetWindowText(); }

    const CSHistList& History() const { return m_hist; }
    uint32_t GetFlags() const { return m_flags; }

protected:
    bool OnEditTextSet(const QString& text) override;
    bool OnEditKey(QKeyEvent* event) override;
    void OnSelEndOk() override;

private:
    // With the clear entry: whether the list holds it now.
    bool HasClearItem() const;
    void RemoveClearItem();

    CSHistList m_hist;
    QString m_key;
    uint32_t m_flags = 0;
    bool m_extendedUi = false;
};
