/*
 * Implements helpers for paths, dialog items, window texts, tool tips, toolbars, image lists and
 * status panes. Enabling, showing, focusing and sending to a dialog item all go through
 * GetDlgItem, which relies on the id property stored by SetDlgItemId. Icon pictures pass through
 * one shared cache: IconPath finds the resource file, IconPixmap makes the picture for an id and
 * size, and CImageList holds either finished pixmaps or ids that Image draws on first use. The
 * list loaders fill a list once; a further call with other ids or sizes leaves it as it is.
 */
#include "controls/WindowHelpers.h"

#include "controls/MenuData.h"
#include "controls/StatusBar.h"
#include "platform/CmdTarget.h"
#include "platform/MsgService.h"
#include "platform/Resource.h"
#include "platform/Texts.h"
#include "platform/WinPath.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QResource>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QToolBar>
#include <QWidget>

#include <algorithm>
#include <map>
#include <tuple>

void AddBackslash(QString& path)
{
    // An empty path stays empty, since a lone backslash would turn it into a root path.
    if (!path.isEmpty() && !IsSep(path.back()))
        path += QLatin1Char('\\');
}

int FindLastSeparator(const QString& path)
{
    const int back = path.lastIndexOf(QLatin1Char('\\'));
    // A slash is looked for only when the path has no backslash at all.
    return back >= 0 ? back : path.lastIndexOf(QLatin1Char('/'));
}

void RemoveFileSpec(QString& path)
{
    const int sep = FindLastSeparator(path);
    // The separator goes with the name: "C:\dir\a.txt" becomes "C:\dir". A bare file name leaves
    // an empty path.
    path.truncate(sep >= 0 ? sep : 0);
}

void RemoveTrailingBackslash(QString& path)
{
    if (path.isEmpty() || !IsSep(path.back()))
        return;
    // A drive root such as "D:\" stays.
    if (path.size() >= 2 && path.at(path.size() - 2) == QLatin1Char(':'))
        return;
    // One separator goes per call: "D:\a\" becomes "D:\a".
    path.chop(1);
}

namespace {
constexpr const char* kDlgIdProperty = "qvDlgItemId";
}

void SetDlgItemId(QWidget* item, int id)
{
    if (item) {
        item->setProperty(kDlgIdProperty, id);
        // Tests and stylesheets find a control by its id too.
        item->setObjectName(QString::number(id));
    }
}

int GetDlgItemId(const QWidget* item)
{
    // A null item and an unmarked one both give 0, so the result does not tell them from an item
    // marked 0.
    return item ? item->property(kDlgIdProperty).toInt() : 0;
}

QWidget* GetDlgItem(const QWidget* parent, int id)
{
    if (!parent)
        return nullptr;
    // The search covers the whole subtree, so items inside nested containers are found too. When
    // an id occurs twice, the first match in this order wins.
    const auto children = parent->findChildren<QWidget*>();
    for (QWidget* w : children) {
        // Only marked children count: an unmarked one would otherwise pass
        // for id 0.
        const QVariant v = w->property(kDlgIdProperty);
        if (v.isValid() && v.toInt() == id)
            return w;
    }
    return nullptr;
}

bool EnableDlgItem(QWidget* parent, int id, bool enable)
{
    QWidget* w = GetDlgItem(parent, id);
    if (!w)
        return false;
    w->setEnabled(enable);
    return true;
}

bool ShowDlgItem(QWidget* parent, int id, bool show)
{
    QWidget* w = GetDlgItem(parent, id);
    if (!w)
        return false;
    w->setVisible(show);
    return true;
}

bool IsDlgItemEnabled(const QWidget* parent, int id)
{
    QWidget* w = GetDlgItem(parent, id);
    // isEnabled also reflects the ancestors: an item enabled by EnableDlgItem still reads as
    // disabled while its parent is disabled.
    return w && w->isEnabled();
}

bool FocusDlgItem(QWidget* parent, int id)
{
    QWidget* w = GetDlgItem(parent, id);
    if (!w)
        return false;
    w->setFocus();
    return true;
}

bool SendToDlgItem(QWidget* parent, int id, QEvent* event)
{
    QWidget* w = GetDlgItem(parent, id);
    if (!w)
        return false;
    // With a null event nothing is sent, and the result just tells whether the item exists.
    if (event)
        QCoreApplication::sendEvent(w, event);
    return true;
}

void SetWindowTextFmt(QWidget* window, const QString& format, const QStringList& args)
{
    if (!window)
        return;
    QString text = FormatMsg(format, args);
    constexpr qsizetype kMaxTextLength = 1023; // the text buffer's size, less its end
    if (text.size() > kMaxTextLength)
        text.truncate(kMaxTextLength);
    // The label test comes first, so a label that is itself a top-level window gets its text and
    // not a title. Other child widgets go through the "text" property, which buttons and line
    // edits have; on a class without it, the value is merely stored as a dynamic property and
    // nothing visible changes.
    if (auto* label = qobject_cast<QLabel*>(window))
        label->setText(text);
    else if (window->isWindow())
        window->setWindowTitle(text);
    else
        window->setProperty("text", text);
}

QString PlainWindowTitle(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // "Save && &Exit..." becomes "Save & Exit...": the first '&' of a pair is skipped and the
        // second kept, while a single one, even at the very end, is dropped.
        if (text[i] != u'&')
            out.append(text[i]);
        else if (i + 1 < text.size() && text[i + 1] == u'&')
            out.append(text[++i]);
    }
    out = out.trimmed();
    if (out.endsWith(QLatin1String("...")))
        out.chop(3);
    // Trimmed again for a space that stood before the dots: "Find ..." becomes "Find " and then
    // "Find".
    out = out.trimmed();
    return out.isEmpty() ? LoadString(AFX_IDS_APP_TITLE) : out;
}

namespace {
// Keeps the tool tip on the entry shown, which may be drawn elided.
class ComboToolTips final : public QObject {
public:
    static constexpr const char* kName = "comboToolTips";
    explicit ComboToolTips(QComboBox* combo) : QObject(combo)
    {
        // KeepComboWidth looks for this name to see whether the combo already has its helper. The
        // combo is the parent and so deletes the helper with itself.
        setObjectName(QLatin1String(kName));
        const auto update = [combo] { combo->setToolTip(combo->currentText()); };
        connect(combo, &QComboBox::currentTextChanged, this, update);
        // The signal reports later changes only, so the entry already shown needs this first call.
        update();
        combo->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // The cast holds because the filter is installed on the combo alone.
        auto* combo = static_cast<QComboBox*>(watched);
        if (e->type() == QEvent::Paint && !combo->isEditable()) {
            // The closed list's entry, elided in the middle to fit.
            QStylePainter painter(combo);
            QStyleOptionComboBox opt;
            opt.initFrom(combo);
            opt.editable = false;
            opt.frame = true;
            opt.currentText = combo->currentText();
            opt.currentIcon = combo->itemIcon(combo->currentIndex());
            opt.iconSize = combo->iconSize();
            // While the popup is open the control is drawn in its pressed state.
            if (combo->view() && combo->view()->isVisible())
                opt.state |= QStyle::State_On;
            painter.drawComplexControl(QStyle::CC_ComboBox, opt);
            const QRect text =
                combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo);
            // The frame and arrow are drawn by now; only the label uses the shortened text, 4
            // pixels narrower than the edit field. A field of 120 pixels leaves 116 for it.
            opt.currentText = combo->fontMetrics().elidedText(opt.currentText, Qt::ElideMiddle, text.width() - 4);
            painter.drawControl(QStyle::CE_ComboBoxLabel, opt);
            // True keeps the combo's own painting from running, which would draw over this label.
            return true;
        }
        return QObject::eventFilter(watched, e);
    }
};
} // namespace

void KeepComboWidth(QComboBox* combo, int minChars)
{
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(minChars);
    combo->view()->setTextElideMode(Qt::ElideMiddle);
    // A repeated call changes the width but must not add a second helper, which would filter and
    // paint the same combo again.
    if (!combo->findChild<QObject*>(QLatin1String(ComboToolTips::kName), Qt::FindDirectChildrenOnly))
        new ComboToolTips(combo);
}

QString NMTTDISPINFO::Text() const
{
    // Both branches stop at the buffer's end, so a buffer filled without a terminating 0 is not
    // read past its 80 characters.
    if (code == TTN_NEEDTEXTA)
        return QString::fromLatin1(szTextA, qstrnlen(szTextA, sizeof szTextA));
    return QString::fromUtf16(szText, std::find(szText, szText + 80, u'\0') - szText);
}

void SetToolTipText(NMTTDISPINFO* info, const QString& text)
{
    if (!info)
        return;
    constexpr qsizetype kMax = 79; // and the terminating 0
    qsizetype n = std::min(text.size(), kMax);
    if (info->code == TTN_NEEDTEXTA) {
        // One byte per character, so a cut never splits one.
        const QByteArray bytes = text.left(n).toLatin1();
        std::copy_n(bytes.constData(), bytes.size(), info->szTextA);
        // At most 79 bytes were copied, so the terminator lands at index 79 at the latest.
        info->szTextA[bytes.size()] = '\0';
    } else {
        // With 100 characters and a high surrogate at index 78, n drops from 79 to 78 and the
        // whole pair is left out. Text that was not cut is copied unchanged.
        if (n < text.size() && n > 0 && text.at(n - 1).isHighSurrogate())
            --n;
        std::copy_n(reinterpret_cast<const char16_t*>(text.utf16()), n, info->szText);
        info->szText[n] = u'\0';
    }
    if (info->hwndFrom)
        info->hwndFrom->raise();
}

void InsertToolbarSeparators(QToolBar* toolbar, int index, int count)
{
    if (!toolbar)
        return;
    for (int i = 0; i < count; ++i) {
        // The actions are read anew each time because every insertion shifts them. With A B C,
        // index 1 and count 2, the first separator goes before B and the second before the first
        // separator, giving two between A and B. A null action appends at the end.
        const auto actions = toolbar->actions();
        QAction* before = index >= 0 && index < actions.size() ? actions.at(index) : nullptr;
        toolbar->insertSeparator(before);
    }
}

bool GetButtonScreenRect(const QToolBar* toolbar, int command, QRect* rect)
{
    // Command 0 is refused outright, so actions that report no command cannot match it.
    if (!toolbar || command == 0)
        return false;
    for (QAction* a : toolbar->actions()) {
        if (ActionCommandId(a) != command)
            continue;
        const QWidget* button = toolbar->widgetForAction(a);
        // The first action with the command decides; when the bar has no widget for it, later
        // actions are not tried.
        if (!button)
            return false;
        if (rect)
            *rect = QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
        return true;
    }
    return false;
}

bool GetButtonDropPoint(const QToolBar* toolbar, int command, QPoint* point)
{
    QRect r;
    if (!GetButtonScreenRect(toolbar, command, &r))
        return false;
    // QRect::bottom() is the last row of the button; the menu opens below it.
    if (point)
        *point = QPoint(r.left(), r.top() + r.height());
    return true;
}

bool CImageList::Create(int cx, int cy)
{
    // Creating again empties the list, icons not drawn yet included. The loaders check HasHandle
    // first to avoid that.
    m_created = true;
    m_size = QSize(cx, cy);
    m_images.clear();
    m_pendingIcons.clear();
    return true;
}

int CImageList::Add(const QPixmap& image)
{
    if (!m_created || image.isNull())
        return -1;
    // Another size is stretched to the list's size without keeping its proportions.
    m_images.push_back(image.size() == m_size ? image : image.scaled(m_size));
    // Both containers grow together, as Image uses one index for the two; 0 marks a picture that
    // is ready.
    m_pendingIcons.push_back(0);
    return GetImageCount() - 1;
}

// Outside any namespace, as Q_INIT_RESOURCE requires; the icons live in a
// static library, whose resource initialiser the linker may leave out.
static void InitIconResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(icons);
        return true;
    }();
    (void)done;
}

namespace {
// What was learnt of the icon resources: each id's file is looked up once, and
// each picture rendered once per size. Emptied with the application, so that
// no pixmap outlives it.
struct IconCache {
    QHash<int, QString> paths;
    QHash<int, QIcon> icons;
    std::map<std::tuple<int, int, int>, QPixmap> pixmaps;
    bool clearWithApp = false;
};

IconCache& Icons()
{
    static IconCache cache;
    // The post routine runs when the Qt application is destroyed and resets the flag, so that a
    // later application registers its own clean-up. The paths are plain strings and may stay.
    if (!cache.clearWithApp) {
        cache.clearWithApp = true;
        qAddPostRoutine([] {
            cache.icons.clear();
            cache.pixmaps.clear();
            cache.clearWithApp = false;
        });
    }
    return cache;
}

// The resource path of the icon, empty when there is none.
QString IconPath(int id)
{
    InitIconResources();
    auto& paths = Icons().paths;
    auto it = paths.constFind(id);
    if (it == paths.cend()) {
        QString found;
        for (const char* ext : {"png", "svg", "ico"}) {
            const QString path = QStringLiteral(":/icons/%1.%2").arg(id).arg(QLatin1String(ext));
            if (QFile::exists(path)) {
                found = path;
                break;
            }
        }
        // An empty path is stored too, so a missing icon does not cost three file checks on every
        // request. When several files exist, png comes before svg and svg before ico.
        it = paths.insert(id, found);
    }
    return *it;
}

// The picture of the icon's drawing made at build time at size by size, null
// when there is none: its resource holds the premultiplied 32-bit pixels,
// uncompressed, row after row.
QPixmap MadePicture(int id, int size)
{
    const QResource made(QStringLiteral(":/icons/px/%1-%2.argb").arg(id).arg(size));
    // The size has to match exactly, 1024 bytes for 16 by 16, because the QImage below reads the
    // resource's memory directly and a shorter one would be read past its end. Compressed data
    // would be taken for pixels. The qint64 keeps the product from overflowing an int.
    if (!made.isValid() || made.compressionAlgorithm() != QResource::NoCompression ||
        made.size() != qint64(size) * size * 4)
        return {};
    const QImage pixels(made.data(), size, size, size * 4, QImage::Format_ARGB32_Premultiplied);
    return QPixmap::fromImage(pixels); // a copy: the pixels stay the resource's
}

// The icon's picture at cx by cy, null when there is none. A drawing is
// rendered straight at that size (one reading of the file), as the icon
// itself would draw it.
QPixmap IconPixmap(int id, int cx, int cy)
{
    auto& pixmaps = Icons().pixmaps;
    const auto key = std::make_tuple(id, cx, cy);
    const auto it = pixmaps.find(key);
    if (it != pixmaps.end())
        return it->second;
    const QString path = IconPath(id);
    const bool drawing = path.endsWith(QLatin1String(".svg"));
    QPixmap pm;
    // A drawing comes also as pictures of the common sizes, made at build
    // time just as it is drawn below: their pixels are taken as they are.
    if (drawing && cx == cy)
        pm = MadePicture(id, cx);
    // Without a ready-made picture, or when the width and height differ, the svg is rendered at
    // the wanted size.
    if (pm.isNull() && drawing) {
        QImageReader reader(path, "svg");
        reader.setScaledSize(QSize(cx, cy));
        const QImage image = reader.read();
        if (!image.isNull())
            pm = QPixmap::fromImage(image);
    }
    // Serves png and ico files, and drawings the reader could not render. QIcon may return a
    // picture smaller than asked for, which is why the image list checks the size afterwards.
    if (pm.isNull() && !path.isEmpty())
        pm = LoadIconResource(id).pixmap(cx, cy);
    // A null result is kept as well, so a picture that failed is not tried again while the cache
    // lasts.
    pixmaps.emplace(key, pm);
    return pm;
}
} // namespace

int CImageList::AddIcon(int id)
{
    if (!m_created || id == 0 || IconPath(id).isEmpty())
        return -1;
    // The empty pixmap holds the icon's place until Image draws it. Success here means that a
    // resource file exists, not that it can be drawn.
    m_images.push_back(QPixmap());
    m_pendingIcons.push_back(id);
    return GetImageCount() - 1;
}

const QPixmap& CImageList::Image(int index) const
{
    // The index must lie between 0 and GetImageCount() - 1. Drawing on first use changes both
    // containers in a const method, hence their mutable. The returned reference points into the
    // list, so adding images may invalidate it.
    QPixmap& image = m_images[index];
    if (int& id = m_pendingIcons.at(static_cast<size_t>(index)); id != 0) {
        const QPixmap drawn = IconPixmap(id, m_size.width(), m_size.height());
        image = drawn.isNull() || drawn.size() == m_size ? drawn : drawn.scaled(m_size);
        // Cleared even when nothing could be drawn: the image then stays null and later calls do
        // not try again.
        id = 0;
    }
    return image;
}

QIcon LoadIconResource(int id)
{
    const QString path = IconPath(id);
    if (path.isEmpty())
        return QIcon();
    auto& icons = Icons().icons;
    auto it = icons.constFind(id);
    if (it == icons.cend())
        it = icons.insert(id, QIcon(path));
    return *it;
}

bool LoadIconImageList(CImageList* list, const std::vector<int>& ids, int count, int cx, int cy)
{
    if (!list)
        return false;
    if (list->HasHandle())
        return true;
    int n = count;
    // For ids {10, 11, 0, 12}, count 0 gives n = 2. Count 4 tries all four entries, and the 0 is
    // refused by AddIcon, which makes the result false.
    if (n <= 0) {
        n = 0;
        while (n < static_cast<int>(ids.size()) && ids[n] != 0)
            ++n;
    }
    n = std::min<int>(n, static_cast<int>(ids.size()));
    list->Create(cx, cy);
    bool ok = true;
    for (int i = 0; i < n; ++i) {
        // A refused icon takes no place, so the indexes of the icons after it move down by one.
        if (list->AddIcon(ids[i]) < 0)
            ok = false;
    }
    return ok;
}

bool LoadIconImageListKeepingPlaces(CImageList* list, const std::vector<int>& ids, int cx, int cy)
{
    if (!list)
        return false;
    if (list->HasHandle())
        return true;
    list->Create(cx, cy);
    bool ok = true;
    for (int id : ids) {
        // Drawn at once, unlike AddIcon, so a file that exists but cannot be rendered also gets
        // the empty image.
        QPixmap pm = IconPixmap(id, cx, cy);
        if (pm.isNull()) {
            ok = false;
            pm = QPixmap(cx, cy);
            // A new QPixmap starts with undefined pixels, so it has to be cleared explicitly.
            pm.fill(Qt::transparent);
        }
        list->Add(pm);
    }
    return ok;
}

QSize GetTextSizeForWindow(const QWidget* window, const QString& text)
{
    if (!window)
        return {};
    const QFontMetrics metrics(window->font());
    // The height is that of the font's line, whatever the text; an empty text gives width 0 with
    // the full height.
    return QSize(metrics.horizontalAdvance(text), metrics.height());
}

QPixmap LoadBitmapResource(int id)
{
    // When both files exist, the bmp is taken.
    for (const char* ext : {"bmp", "png"}) {
        const QString path = QStringLiteral(":/bitmaps/%1.%2").arg(id).arg(QLatin1String(ext));
        if (QFile::exists(path))
            return QPixmap(path);
    }
    return QPixmap();
}

bool LoadBitmapImageList(CImageList* list, int bitmapId, const QColor& transparent, int cx, int cy)
{
    if (!list)
        return false;
    if (list->HasHandle())
        return true;
    return LoadBitmapImageList(list, LoadBitmapResource(bitmapId), transparent, cx, cy);
}

bool LoadBitmapImageList(CImageList* list, const QPixmap& bitmap, const QColor& transparent, int cx, int cy)
{
    if (!list)
        return false;
    if (list->HasHandle())
        return true;
    list->Create(cx, cy);
    if (bitmap.isNull())
        return false;
    // Masking comes first, so that a grey transparent colour (the usual
    // 192 grey) is still found before the greys follow the palette.
    const QRgb key = transparent.rgb() & RGB_MASK;
    const QPalette palette = QGuiApplication::palette();
    const QRgb shadow = palette.color(QPalette::Dark).rgb();
    const QRgb face = palette.color(QPalette::Button).rgb();
    const QRgb light = palette.color(QPalette::Midlight).rgb();
    // In this format each pixel is one 32-bit QRgb, which the cast of the scan line below depends
    // on.
    QImage image = bitmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Alpha is left out of the comparison. Each pixel is matched once against its original
            // colour, so a palette colour that happens to equal another grey is not mapped a
            // second time.
            const QRgb rgb = line[x] & RGB_MASK;
            if (rgb == key)
                line[x] = 0;
            else if (rgb == (qRgb(128, 128, 128) & RGB_MASK))
                line[x] = (line[x] & ~RGB_MASK) | (shadow & RGB_MASK);
            else if (rgb == (qRgb(192, 192, 192) & RGB_MASK))
                line[x] = (line[x] & ~RGB_MASK) | (face & RGB_MASK);
            else if (rgb == (qRgb(223, 223, 223) & RGB_MASK))
                line[x] = (line[x] & ~RGB_MASK) | (light & RGB_MASK);
        }
    }
    // A zero width would never advance the loop. Only whole images are cut: a strip 70 pixels wide
    // with cx 16 gives 4 images, and the last 6 pixels are dropped.
    if (cx > 0 && cy > 0) {
        for (int x = 0; x + cx <= image.width(); x += cx)
            list->Add(QPixmap::fromImage(image.copy(x, 0, cx, cy)));
    }
    return true;
}

void SetPaneTextAutoWidth(CStatusBar* bar, CCmdUI* ui, const QString& text)
{
    if (!bar || !ui)
        return;
    if (QLabel* pane = bar->Pane(ui->m_nIndex)) {
        // Measured in the pane's own font with 6 pixels to spare: a text of 50 pixels widens a
        // pane of 40 to 56 and leaves one of 60 alone.
        const int width = QFontMetrics(pane->font()).horizontalAdvance(text) + 6;
        if (width > bar->GetPaneWidth(ui->m_nIndex))
            bar->SetPaneWidth(ui->m_nIndex, width);
    }
    ui->SetText(text);
    ui->Enable(true);
}
