#pragma once
// The framework's toolbar over QToolBar, with the toolbar control's own
// calls: buttons as TBBUTTON records (image index, command, state, style),
// an image list, button and image sizes, texts under the images, and the
// control's style bits. CToolBar2 adds the flat look (when the common
// controls allow it) and a new layout of its frame. The control answers
// its customisation notifications through OnNotify.
//
// The wide-character insert messages of the Windows control have no
// counterpart: Qt has one insert call, so there is nothing to retry.
#include "controls/ControlBar.h"
#include "controls/FlatBar.h"
#include "controls/WindowHelpers.h"

#include <QSize>
#include <QString>

#include <cstdint>
#include <vector>

class QAction;
class QToolButton;

// Button states and styles.
constexpr uint8_t TBSTATE_CHECKED = 0x01;
constexpr uint8_t TBSTATE_ENABLED = 0x04;
constexpr uint8_t TBSTYLE_BUTTON = 0x00;
constexpr uint8_t TBSTYLE_SEP = 0x01;
constexpr uint8_t TBSTYLE_CHECK = 0x02;
constexpr uint8_t TBSTYLE_DROPDOWN = 0x08;
constexpr uint8_t BTNS_SHOWTEXT = 0x40;
// Control styles.
constexpr unsigned TBSTYLE_TOOLTIPS = 0x0100;
constexpr unsigned TBSTYLE_FLAT = 0x0800;
constexpr unsigned TBSTYLE_LIST = 0x1000;
constexpr unsigned CCS_ADJUSTABLE = 0x0020;

struct TBBUTTON {
    int iBitmap = 0;
    int idCommand = 0;
    uint8_t fsState = 0;
    uint8_t fsStyle = 0;
    quintptr dwData = 0;
    qintptr iString = -1;
};

// Customisation notifications of the toolbar control.
constexpr int TBN_GETBUTTONINFOW = -720;
constexpr int TBN_BEGINDRAG = -701;
constexpr int TBN_ENDDRAG = -702;
constexpr int TBN_BEGINADJUST = -703;
constexpr int TBN_ENDADJUST = -704;
constexpr int TBN_RESET = -705;
constexpr int TBN_QUERYINSERT = -706;
constexpr int TBN_QUERYDELETE = -707;
constexpr int TBN_TOOLBARCHANGE = -708;
constexpr int TBN_CUSTHELP = -709;

struct NMTOOLBAR {
    int code = 0;
    int iItem = 0;
    TBBUTTON tbButton;
    int cchText = 0; // size of the text buffer, the terminating 0 included
    QString pszText; // the button text a handler gives back
};

// The common controls' version as the core library reports it (0x600 for
// 6.0); a test may pretend an older one.
uint32_t GetVerDll_ComCtl32();
void SetComCtl32VersionForTest(uint32_t version); // 0: the real answer again

class CToolBar2 : public CFlatBar, public CControlBar {
    Q_OBJECT
public:
    explicit CToolBar2(QWidget* parent = nullptr);
    ~CToolBar2() override;

    // Makes the bar a child of frame with its style and id, at the frame's
    // edge that the style names (CBRS_TOP, CBRS_LEFT, CBRS_BOTTOM), shown
    // when WS_VISIBLE is wanted.
    bool Create(CFrameWnd* frame, bool visible, unsigned barStyle, int id);

    // --- the toolbar control
    unsigned GetStyle() const { return m_ctrlStyle; }
    void SetStyle(unsigned style);
    int GetCount() const;
    bool GetButton(int index, TBBUTTON* button) const;
    int GetItemID(int index) const;
    int CommandToIndex(int id) const;
    bool InsertButton(int index, const TBBUTTON& button);
    bool DeleteButton(int index);
    uint8_t GetButtonStyle(int index) const;
    void SetButtonStyle(int index, uint8_t style);
    uint8_t GetButtonState(int index) const;
    void SetButtonState(int index, uint8_t state);
    QString GetButtonText(int index) const;
    bool SetButtonText(int index, const QString& text);
    // The image list the control keeps (TB_SETIMAGELIST).
    void SetImageList(const CImageList& images);
    const CImageList& GetImageList() const { return m_images; }
    void SetSizes(QSize button, QSize image);
    // Replaces the buttons by ids (0 a separator), images in order.
    bool SetButtons(const std::vector<uint16_t>& ids);
    // The framework's LoadToolBar: the buttons and sizes of the toolbar
    // resource, then its bitmap; false when either is missing.
    bool LoadToolBar(int resourceId);
    QAction* ButtonAction(int index) const;
    QToolButton* ButtonWidget(int index) const;

    // --- CToolBar2
    void SetFlatStyle(bool flat);
    // The frame lays its bars out again and repaints.
    void RelayoutDockFrame();

    // Customisation notification from the control; the answer.
    virtual qintptr OnNotify(NMTOOLBAR* nm);

    void OnUpdateCmdUI(CCmdTarget* target, bool disableIfNoHandler) override;

protected:
    void contextMenuEvent(QContextMenuEvent* e) override;
    void OnBarDoubleClick() override;
    // The customise dialog; nothing here.
    virtual void Customize() {}

private:
    void ApplyButton(QAction* action);
    void ApplyState(QAction* action);
    void UpdateButtonWidget(QAction* action);

    unsigned m_ctrlStyle = 0;
    CImageList m_images;
    QSize m_buttonSize;
};

// Inserts one button into the toolbar control (TB_INSERTBUTTON).
qintptr SendInsertButton(CToolBar2* toolbar, int index, const TBBUTTON* button);
