#pragma once
// A vertical list of rows written in the DrawHTML markup, scrolled by
// pixels, with one selected row, optional images with two overlays, check
// boxes and numbered links. The parent hears of mouse, selection, check and
// deletion events synchronously (CHTMLListOwner), and a left release over
// link n runs the command control id + n through the parent's routing.
#include "controls/DrawHTML.h"
#include "controls/WindowHelpers.h"

#include <QAbstractScrollArea>
#include <QPixmap>
#include <QRect>
#include <QString>

#include <memory>
#include <vector>

// One row.
struct HTMLLIST_ITEM {
    int id = -1; // always its position in the list
    int height = 0;
    QString text;
    void* data = nullptr; // the caller's; not owned
    // The layout position when added, then the viewport position as of the
    // last layout or paint; hit tests use it.
    QRect rect;
    bool visible = true;
    bool checked = false;
    bool fixedHeight = false;
    int image = -1;
    int overlay1 = -1;
    int overlay2 = -1;
    int imageWidth = 0;
    int imageHeight = 0;
    DrawHTMLLinks links;
    bool linksKnown = false; // links match the present text and width
};

class CHTMLListCtrl;

// Notification codes.
enum HTMLListNotifyCode {
    HTMLLIST_SELCHANGED = 1,
    HTMLLIST_LBUTTONDOWN = 2,
    HTMLLIST_LBUTTONUP = 3,
    HTMLLIST_LBUTTONDBLCLICK = 4,
    HTMLLIST_ITEMCHECKED = 5,
    HTMLLIST_RBUTTONDOWN = 6,
    HTMLLIST_RBUTTONUP = 7,
    HTMLLIST_ITEMDELETING = 8,
};

struct HTMLLIST_NOTIFY {
    CHTMLListCtrl* hwndFrom = nullptr;
    int idFrom = 0;
    int code = 0;
    // The row concerned, null when the event is not on a row. Valid only
    // during the call (freed right after code 8).
    HTMLLIST_ITEM* item = nullptr;
};

// A parent that wants the list's notifications implements this.
class CHTMLListOwner {
public:
    virtual ~CHTMLListOwner() = default;
    virtual void OnHTMLListNotify(const HTMLLIST_NOTIFY& notify) = 0;
};

class CHTMLListCtrl : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum Style { Checkboxes = 1, Edges = 2, Images = 4 };
    static constexpr QRgb kSelectionColour = 0xF0F0F0;
    // Lines, pages and wheel steps, in pixels.
    static constexpr int kLineStep = 50;
    static constexpr int kWheelStep = 40;

    // The check boxes come from a bitmap of two 16x16 images (empty box,
    // checked box) with magenta as the transparent colour: a bitmap
    // resource id (0 for none) or the bitmap itself.
    explicit CHTMLListCtrl(int checkBitmapId = 0, int font = DrawHTMLTools::GuiFont);
    explicit CHTMLListCtrl(const QPixmap& checkBitmap, int font = DrawHTMLTools::GuiFont);
    ~CHTMLListCtrl() override;

    // Makes the list a child of parent with that geometry and control id.
    bool Create(QWidget* parent, const QRect& rect, int id);
    int GetDlgCtrlID() const { return m_controlId; }

    void SetListStyle(int bits);
    int GetListStyle() const { return m_style; }
    void SetImageList(const CImageList* images) { m_images = images; }
    void SetMargins(int top, int bottom, int left, int checkOffset);
    void SetSpacing(int before, int after);
    // Re-measures every row, sets the scroll range and repaints.
    void Relayout();

    // Appends a row; the id is the row count before the append.
    int AddItem(const QString& html, int image = -1, int fixedHeight = 0, bool checked = false, bool visible = true);
    bool DeleteItem(int id);
    void DeleteAllItems();
    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    void* GetItemData(int id) const;
    void SetItemData(int id, void* data);
    QString GetItemText(int id) const;
    void SetItemText(int id, const QString& html, bool remeasure);
    int GetItemImage(int id) const;
    void SetItemImage(int id, int image);
    void SetItemOverlays(int id, int overlay1, int overlay2);
    bool GetItemCheck(int id) const;
    void SetItemCheck(int id, bool checked);
    void SetAllChecks(bool checked);
    // The flag only: painting and hit tests follow at once, the heights at
    // the next re-measure.
    void SetItemVisible(int id, bool visible);
    const QRect* GetItemRect(int id) const;
    HTMLLIST_ITEM* FindItem(int id) const;
    // The first visible row holding the viewport point; index (hidden rows
    // counted) -1 when none.
    HTMLLIST_ITEM* HitTest(const QPoint& point, int* index = nullptr) const;
    // Calls back for each row in order until the callback answers false.
    template <typename F> void ForEachItem(F&& callback)
    {
        for (const auto& item : m_items) {
            if (!callback(item.get()))
                break;
        }
    }
    int GetCurSel() const { return m_selection; }
    bool SetCurSel(int index);
    void EnsureVisible(int id);
    int MeasureItem(HTMLLIST_ITEM* item, int width);

    // Where the link with that command shows in the row (viewport
    // coordinates, its first area as of the last measure or paint); empty
    // when the row has no such link.
    QRect GetLinkRect(int id, int command) const;
    // The command of the link under the pointer, 0 for none.
    int HoveredCommand() const { return m_hoveredCommand; }
    int TotalHeight() const { return m_totalHeight; }
    int ScrollPos() const;

protected:
    virtual void DrawItem(QPainter* painter, const QRect& rect, HTMLLIST_ITEM* item, bool selected);

    void paintEvent(QPaintEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    bool viewportEvent(QEvent* e) override;

private:
    void Init(const QPixmap& checkBitmap, int font);
    void Notify(int code, HTMLLIST_ITEM* item);
    QRect TextRect(const HTMLLIST_ITEM* item, const QRect& rect) const;
    void Remeasure();
    void UpdateScrollRange();
    // Row rectangles in viewport coordinates at the present scroll position.
    void PositionRows();
    // The command of the link at the point and its row; 0 for none.
    int LinkAtPoint(const QPoint& point, int* row = nullptr) const;
    // Records the row's link areas when they are not known yet.
    void EnsureLinks(HTMLLIST_ITEM* item, const QRect& text) const;
    void UpdateHover(const QPoint& point);
    void ClearHover();
    void ClickSelect(const QPoint& point);
    void SetScrollPos(int pos);
    void OnScrollAction(int action);
    void RepaintItem(int id);

    std::vector<std::unique_ptr<HTMLLIST_ITEM>> m_items;
    int m_controlId = 0;
    int m_totalHeight = 0;
    int m_layoutWidth = 0;
    int m_pageHeight = 0;
    int m_selection = -1;
    bool m_hasFocus = false;
    int m_style = 0;
    CImageList m_checkImages;
    const CImageList* m_images = nullptr;
    int m_marginTop = 5;
    int m_marginBottom = 5;
    int m_marginLeft = 5;
    int m_checkOffset = 3;
    int m_spacingBefore = 5;
    int m_spacingAfter = 5;
    DrawHTML m_renderer{0};
    DrawHTMLTools m_tools;
    int m_hoveredCommand = 0;
    int m_hoveredRow = -1;
    // Where the next added row goes (content coordinates); unset until the
    // first row is added.
    int m_layoutCursor = 0;
    bool m_layoutCursorSet = false;
};
