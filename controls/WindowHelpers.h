#pragma once
// Small helpers for paths, dialog items, window texts, image lists and the
// status bar.
#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringList>

#include <vector>

class QWidget;
class CCmdUI;
class CStatusBar;

// Paths (either separator).
void AddBackslash(QString& path);
void RemoveFileSpec(QString& path);
void RemoveTrailingBackslash(QString& path);
int FindLastSeparator(const QString& path);

// Dialog items: a child window carries its id as a property.
void SetDlgItemId(QWidget* item, int id);
int GetDlgItemId(const QWidget* item);
QWidget* GetDlgItem(const QWidget* parent, int id);
bool EnableDlgItem(QWidget* parent, int id, bool enable);
bool ShowDlgItem(QWidget* parent, int id, bool show);
bool IsDlgItemEnabled(const QWidget* parent, int id);
bool FocusDlgItem(QWidget* parent, int id);

// Fills the placeholders of a program text (%s, %d, %u, %ls, %1 to %9, and
// %% for a percent sign) with args, in one pass: an argument is never read
// as a format, so outside text can only be an argument.
QString FormatText(const QString& format, const QStringList& args);
// Sets the window text formatted that way, cut at 1023 characters.
void SetWindowTextFmt(QWidget* window, const QString& format, const QStringList& args = {});

// An image list: images of one size, created once.
class CImageList {
public:
    bool Create(int cx, int cy);
    bool HasHandle() const { return m_created; }
    int Add(const QPixmap& image);
    int GetImageCount() const { return static_cast<int>(m_images.size()); }
    const QPixmap& Image(int index) const { return m_images.at(index); }
    QSize ImageSize() const { return m_size; }

private:
    bool m_created = false;
    QSize m_size;
    QList<QPixmap> m_images;
};

// The program's icon resource of that id (":/icons/<id>.png", .svg or .ico),
// null when there is none.
QIcon LoadIconResource(int id);
// Creates the list (when it has none yet) and adds the icons in order,
// count 0 meaning up to the first 0 id. A missing icon is left out and
// makes the result false; a list that already exists is left alone (true).
bool LoadIconImageList(CImageList* list, const std::vector<int>& ids, int count, int cx, int cy);

// Widens the pane of ui's index to fit the text (a pane never shrinks), then
// sets the text and enables the pane.
void SetPaneTextAutoWidth(CStatusBar* bar, CCmdUI* ui, const QString& text);
