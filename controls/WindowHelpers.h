#pragma once
// Small helpers for paths, dialog items, window texts, image lists and the
// status bar.
#include <QColor>
#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <vector>

class QEvent;
class QToolBar;
class QWidget;
class CCmdUI;
class CStatusBar;

// Paths (either separator).
void AddBackslash(QString& path);
void RemoveFileSpec(QString& path);
void RemoveTrailingBackslash(QString& path);
int FindLastSeparator(const QString& path);

// Dialog items: a child window carries its id as a property and as its
// object name.
void SetDlgItemId(QWidget* item, int id);
int GetDlgItemId(const QWidget* item);
QWidget* GetDlgItem(const QWidget* parent, int id);
bool EnableDlgItem(QWidget* parent, int id, bool enable);
bool ShowDlgItem(QWidget* parent, int id, bool show);
bool IsDlgItemEnabled(const QWidget* parent, int id);
bool FocusDlgItem(QWidget* parent, int id);
// Sends event to the child at once; its answer is dropped. The caller keeps
// the event.
bool SendToDlgItem(QWidget* parent, int id, QEvent* event);

// Sets the window text formatted as the program's texts are (FormatMsg: an
// argument is never read as a format), cut at 1023 characters.
void SetWindowTextFmt(QWidget* window, const QString& format, const QStringList& args = {});

// A window title made of a command or button text: without its access-key
// marks ("&&" keeps one '&') and a trailing "...". An empty result is the
// program's name.
QString PlainWindowTitle(const QString& text);

// A drop-down list that keeps a sensible width however long its entries
// are: it is sized for minChars characters, a longer entry is shown elided
// in the middle, and the tool tip holds the whole entry.
void KeepComboWidth(class QComboBox* combo, int minChars);

// A tool tip's request for its text. The buffers hold 79 characters and the
// terminating 0; TTN_NEEDTEXTA asks for 8-bit text in szTextA.
constexpr int TTN_NEEDTEXTA = -520;
constexpr int TTN_NEEDTEXTW = -530;
struct NMTTDISPINFO {
    QWidget* hwndFrom = nullptr; // the tool tip asking
    quintptr idFrom = 0;         // the tool: a command id
    int code = TTN_NEEDTEXTW;
    char szTextA[80] = {};
    char16_t szText[80] = {};

    // The text in the buffer the request asked for.
    QString Text() const;
};
// Copies text into the request's buffer, cut to fit (never between the two
// halves of a surrogate pair; 8-bit text is Latin-1, '?' for what Latin-1
// cannot hold), then raises the tool tip above its siblings without moving,
// resizing or activating it.
void SetToolTipText(NMTTDISPINFO* info, const QString& text);

// Inserts count separators before the action at index, or at the end for a
// negative index (or one past the last action).
void InsertToolbarSeparators(QToolBar* toolbar, int index, int count);
// The screen rectangle of the button of that command; false (rect left
// alone) when the bar has no such button.
bool GetButtonScreenRect(const QToolBar* toolbar, int command, QRect* rect);
// The point just below the button's bottom-left corner, where a drop-down
// menu opens.
bool GetButtonDropPoint(const QToolBar* toolbar, int command, QPoint* point);

// An image list: images of one size, created once.
class CImageList {
public:
    bool Create(int cx, int cy);
    bool HasHandle() const { return m_created; }
    int Add(const QPixmap& image);
    // Adds the icon resource of that id, drawn at the list's size when its
    // picture is first asked for.
    int AddIcon(int id);
    int GetImageCount() const { return static_cast<int>(m_images.size()); }
    const QPixmap& Image(int index) const;
    QSize ImageSize() const { return m_size; }

private:
    bool m_created = false;
    QSize m_size;
    mutable QList<QPixmap> m_images;
    // The icon id of each picture not drawn yet, 0 for one that is.
    mutable std::vector<int> m_pendingIcons;
};

// The program's icon resource of that id (":/icons/<id>.png", .svg or .ico),
// null when there is none.
QIcon LoadIconResource(int id);
// Creates the list (when it has none yet) and adds the icons in order,
// count 0 meaning up to the first 0 id. A missing icon is left out and
// makes the result false; a list that already exists is left alone (true).
bool LoadIconImageList(CImageList* list, const std::vector<int>& ids, int count, int cx, int cy);

// The same for a bar's images, whose indexes follow the id list: a missing
// icon keeps its place as an empty image, so that every later button still
// gets its own picture.
bool LoadIconImageListKeepingPlaces(CImageList* list, const std::vector<int>& ids, int cx, int cy);

// The size of text in the window's font.
QSize GetTextSizeForWindow(const QWidget* window, const QString& text);

// The program's bitmap resource of that id (":/bitmaps/<id>.bmp" or .png),
// null when there is none.
QPixmap LoadBitmapResource(int id);
// Creates the list (when it has none yet) and adds the bitmap resource cut
// into cx-wide images from the left, with the transparent colour masked out
// and the 3D greys (128, 192, 223) mapped to the palette's Dark, Button and
// Midlight. True when the bitmap loaded; a list that already exists is left
// alone (true).
bool LoadBitmapImageList(CImageList* list, int bitmapId, const QColor& transparent, int cx, int cy);
// The same from a bitmap at hand; true when it is not null.
bool LoadBitmapImageList(CImageList* list, const QPixmap& bitmap, const QColor& transparent, int cx, int cy);

// Widens the pane of ui's index to fit the text (a pane never shrinks), then
// sets the text and enables the pane.
void SetPaneTextAutoWidth(CStatusBar* bar, CCmdUI* ui, const QString& text);
