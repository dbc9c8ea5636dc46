#include "controls/WindowHelpers.h"

#include "controls/StatusBar.h"
#include "platform/CmdTarget.h"

#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QWidget>

void AddBackslash(QString& path)
{
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('\\')) && !path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('\\');
}

int FindLastSeparator(const QString& path)
{
    const int back = path.lastIndexOf(QLatin1Char('\\'));
    return back >= 0 ? back : path.lastIndexOf(QLatin1Char('/'));
}

void RemoveFileSpec(QString& path)
{
    const int sep = FindLastSeparator(path);
    path.truncate(sep >= 0 ? sep : 0);
}

void RemoveTrailingBackslash(QString& path)
{
    if (!path.endsWith(QLatin1Char('\\')) && !path.endsWith(QLatin1Char('/')))
        return;
    // A drive root such as "D:\" stays.
    if (path.size() >= 2 && path.at(path.size() - 2) == QLatin1Char(':'))
        return;
    path.chop(1);
}

namespace {
constexpr const char* kDlgIdProperty = "qvDlgItemId";
}

void SetDlgItemId(QWidget* item, int id)
{
    if (item)
        item->setProperty(kDlgIdProperty, id);
}

int GetDlgItemId(const QWidget* item)
{
    return item ? item->property(kDlgIdProperty).toInt() : 0;
}

QWidget* GetDlgItem(const QWidget* parent, int id)
{
    if (!parent)
        return nullptr;
    const auto children = parent->findChildren<QWidget*>();
    for (QWidget* w : children) {
        if (GetDlgItemId(w) == id)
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

QString FormatText(const QString& format, const QStringList& args)
{
    QString out;
    out.reserve(format.size());
    int next = 0;
    for (int i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c != QLatin1Char('%') || i + 1 >= format.size()) {
            out += c;
            continue;
        }
        const QChar n = format.at(i + 1);
        if (n == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
        } else if (n >= QLatin1Char('1') && n <= QLatin1Char('9')) {
            const int index = n.digitValue() - 1;
            out += index < args.size() ? args.at(index) : QString();
            ++i;
        } else if (n == QLatin1Char('s') || n == QLatin1Char('d') || n == QLatin1Char('u')) {
            out += next < args.size() ? args.at(next) : QString();
            ++next;
            ++i;
        } else if (n == QLatin1Char('l') && i + 2 < format.size() && format.at(i + 2) == QLatin1Char('s')) {
            out += next < args.size() ? args.at(next) : QString();
            ++next;
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

void SetWindowTextFmt(QWidget* window, const QString& format, const QStringList& args)
{
    if (!window)
        return;
    QString text = FormatText(format, args);
    if (text.size() > 1023)
        text.truncate(1023);
    if (auto* label = qobject_cast<QLabel*>(window))
        label->setText(text);
    else if (window->isWindow())
        window->setWindowTitle(text);
    else
        window->setProperty("text", text);
}

bool CImageList::Create(int cx, int cy)
{
    m_created = true;
    m_size = QSize(cx, cy);
    m_images.clear();
    return true;
}

int CImageList::Add(const QPixmap& image)
{
    if (!m_created || image.isNull())
        return -1;
    m_images.push_back(image.size() == m_size ? image : image.scaled(m_size));
    return GetImageCount() - 1;
}

QIcon LoadIconResource(int id)
{
    for (const char* ext : {"png", "svg", "ico"}) {
        const QString path = QStringLiteral(":/icons/%1.%2").arg(id).arg(QLatin1String(ext));
        if (QFile::exists(path))
            return QIcon(path);
    }
    return QIcon();
}

bool LoadIconImageList(CImageList* list, const std::vector<int>& ids, int count, int cx, int cy)
{
    if (!list)
        return false;
    if (list->HasHandle())
        return true;
    int n = count;
    if (n <= 0) {
        n = 0;
        while (n < static_cast<int>(ids.size()) && ids[n] != 0)
            ++n;
    }
    n = std::min<int>(n, static_cast<int>(ids.size()));
    list->Create(cx, cy);
    bool ok = true;
    for (int i = 0; i < n; ++i) {
        const QIcon icon = LoadIconResource(ids[i]);
        const QPixmap pm = icon.isNull() ? QPixmap() : icon.pixmap(cx, cy);
        if (pm.isNull() || list->Add(pm) < 0)
            ok = false;
    }
    return ok;
}

void SetPaneTextAutoWidth(CStatusBar* bar, CCmdUI* ui, const QString& text)
{
    if (!bar || !ui)
        return;
    if (QLabel* pane = bar->Pane(ui->m_nIndex)) {
        const int width = QFontMetrics(pane->font()).horizontalAdvance(text) + 6;
        if (width > bar->GetPaneWidth(ui->m_nIndex))
            bar->SetPaneWidth(ui->m_nIndex, width);
    }
    ui->SetText(text);
    ui->Enable(true);
}
