/*
 * Lets the user pick a folder from a tree that is filled one level at a time. An item carries its
 * full path and a mark that tells whether its children were listed. Opening a branch by hand and
 * SelectPath both go through FillChildren, so a folder is listed at most once. A change of the
 * current item drives the path box and the OK button, and the caller reads the result with
 * SelectedPath.
 */
#include "controls/FolderBrowserDlg.h"

#include "controls/WindowHelpers.h"
#include "platform/Resource.h"
#include "platform/Texts.h"
#include "platform/WinFs.h"
#include "platform/WinPath.h"
#include "platform/WinPathParts.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
constexpr int kPathRole = Qt::UserRole;
constexpr int kFilledRole = Qt::UserRole + 1;

QTreeWidgetItem* NewFolderItem(const QString& text, const QString& path, bool mayHaveChildren)
{
    auto* item = new QTreeWidgetItem(QStringList{text});
    item->setData(0, kPathRole, path);
    item->setToolTip(0, path);
    // The arrow is shown before the children are known; without the forced indicator a folder not
    // listed yet would look empty and could not be opened.
    item->setChildIndicatorPolicy(mayHaveChildren ? QTreeWidgetItem::ShowIndicator
                                                  : QTreeWidgetItem::DontShowIndicator);
    return item;
}
} // namespace

// fs is kept by reference and read again when a branch is first opened, so it must outlive the
// dialog.
FolderBrowserDlg::FolderBrowserDlg(const WinFs& fs, const QString& title, const QString& start, QWidget* parent)
    : QDialog(parent), m_fs(fs), m_tree(new QTreeWidget(this)), m_path(new QLineEdit(this))
{
    setObjectName(QStringLiteral("FolderBrowser"));
    setWindowTitle(PlainWindowTitle(title));
    m_tree->setObjectName(QStringLiteral("folders"));
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    m_tree->setTextElideMode(Qt::ElideMiddle);
    m_path->setObjectName(QStringLiteral("path"));
    m_path->setReadOnly(true); // a long path scrolls, never widens the window
    auto* box = new QDialogButtonBox(this);
    QPushButton* ok = box->addButton(GetLangString(IDL_OK), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("1"));
    box->addButton(GetLangString(IDL_CANCEL), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("2"));
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tree, 1);
    layout->addWidget(m_path);
    layout->addWidget(box);
    resize(440, 420);

    for (const QString& drive : m_fs.GetLogicalDrives())
        m_tree->addTopLevelItem(NewFolderItem(drive, drive, true));
    connect(m_tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { FillChildren(item); });
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this, ok](QTreeWidgetItem* item) {
        const QString path = item ? item->data(0, kPathRole).toString() : QString();
        m_path->setToolTip(path);
        m_path->setText(path);
        // setText leaves the cursor at the end; moving it back shows the start of a long path.
        m_path->setCursorPosition(0);
        ok->setEnabled(item != nullptr);
    });
    // The signals are connected already, so the selection made below fills the path box and
    // enables OK. When start matches no drive, nothing is selected and OK stays disabled.
    ok->setEnabled(false);
    if (!start.isEmpty())
        SelectPath(start);
    else if (m_tree->topLevelItemCount() > 0)
        m_tree->setCurrentItem(m_tree->topLevelItem(0));
}

void FolderBrowserDlg::FillChildren(QTreeWidgetItem* item)
{
    if (item->data(0, kFilledRole).toBool())
        return;
    item->setData(0, kFilledRole, true);
    const QString folder = item->data(0, kPathRole).toString();
    m_fs.ForEachSubfolder(folder, [&](const QString& parent, const WinFindData& entry) {
        const QString path = MakePath(parent, entry.cFileName);
        // A negative value means that the listing does not know, which costs one more query; zero
        // and positive values are taken as they are.
        const bool more = entry.hasSubfolders < 0 ? m_fs.IsFolderHasSubfolders(path) : entry.hasSubfolders > 0;
        item->addChild(NewFolderItem(entry.cFileName, path, more));
        return true;
    });
    // From now on the real children decide: a folder that was announced with subfolders but turned
    // out to have none loses its arrow.
    item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

bool FolderBrowserDlg::SelectPath(const QString& path)
{
    const std::optional<WinPathParts> parts = WinPathParts::Parse(path);
    if (!parts || parts->IsShare())
        return false;
    QTreeWidgetItem* at = nullptr;
    for (int i = 0; i < m_tree->topLevelItemCount() && !at; ++i) {
        if (PathEquals(m_tree->topLevelItem(i)->data(0, kPathRole).toString(), parts->Root()))
            at = m_tree->topLevelItem(i);
    }
    bool found = at != nullptr;
    for (const QString& name : parts->names) {
        if (!at)
            break;
        FillChildren(at);
        QTreeWidgetItem* next = nullptr;
        for (int i = 0; i < at->childCount() && !next; ++i) {
            if (PathEquals(at->child(i)->text(0), name))
                next = at->child(i);
        }
        if (!next) {
            found = false;
            break;
        }
        // This emits itemExpanded, but the item is marked as filled by now, so the second
        // FillChildren returns at once.
        at->setExpanded(true);
        at = next;
    }
    if (at) {
        m_tree->setCurrentItem(at);
        m_tree->scrollToItem(at);
    }
    return found;
}

QString FolderBrowserDlg::SelectedPath() const
{
    const QTreeWidgetItem* item = m_tree->currentItem();
    return item ? item->data(0, kPathRole).toString() : QString();
}
