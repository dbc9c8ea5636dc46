#pragma once
// A list whose rows carry a check box with a third state, partly checked,
// whose look (state index 2, 3 or 4) the parent chooses when asked. Each row
// holds a state index: 0 no box, 1 unchecked, 2 to 4 partly checked, 5
// checked; the state image list shows image index - 1 in front of the text.
// A click on that image, or Space, toggles the row.
#include "controls/WindowHelpers.h"

#include <QTreeWidget>

#include <memory>

// The query sent to the parent when a row becomes partly checked. The
// parent may set result to 0, 1 or 2 (the look); it starts at 2.
struct CHECKLIST_NOTIFY {
    static constexpr int kCode = 4320;
    QWidget* hwndFrom = nullptr;
    int idFrom = 0;
    int code = kCode;
    int item = -1;
    int result = 2;
};

class CCheckListCtrl : public QTreeWidget {
    Q_OBJECT
public:
    // Check states as GetCheck and SetCheck give and take them.
    enum { Unchecked = 0, Checked = 1, Partial = 2 };
    static constexpr int kStateImageSize = 16;

    explicit CCheckListCtrl(QWidget* parent = nullptr);
    ~CCheckListCtrl() override;

    // The state images from a bitmap resource (16 pixels each; colour32
    // masks magenta, else maskColour) and the one column, as wide as the
    // client area plus 100. Bitmap 0: nothing.
    void Init(int bitmapId, const QColor& maskColour, bool colour32);
    int AddItem(const QString& text);
    int GetItemCount() const { return topLevelItemCount(); }
    QString GetItemText(int row) const;

    int GetCheck(int row) const;
    void SetCheck(int row, int state);
    int SetAllChecks(int state);
    void ToggleCheck(int row);
    // Asks the parent (a direct call) and answers its result.
    int QueryPartialState(int row);

    // The row's state index (0 to 5).
    int GetStateIndex(int row) const;
    void SetStateIndex(int row, int index);
    const CImageList* GetStateImageList() const { return m_stateImages.get(); }
    // Where a row's state image is drawn (empty without a state list).
    QRect StateIconRect(int row) const;

Q_SIGNALS:
    // Emitted synchronously; a handler may change info->result.
    void QueryPartialStateRequested(CHECKLIST_NOTIFY* info);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool ToggleAt(const QPoint& pos);

    std::unique_ptr<CImageList> m_stateImages;
};
