#include "views/AdminViewFolders.h"

#include "model/FolderRowList.h"
#include "platform/CmdTarget.h"
#include "platform/Resource.h"
#include "views/FolderTreeCtrl.h"
#include "views/FolderTreeModel.h"

#include <QGuiApplication>
#include <QTreeView>

CAdminViewFolders::CAdminViewFolders(FolderTree& tree, FolderViewHost& host, QWidget* parent)
    : CView(parent), m_tree(tree), m_host(host), m_model(std::make_unique<FolderTreeModel>(tree))
{
    m_treeView = new FolderTreeCtrl(this);
    m_treeView->setObjectName(QStringLiteral("FolderTree"));
    // The focus given to the view goes to its tree, which takes the keys.
    setFocusProxy(m_treeView);
    m_treeView->setHeaderHidden(true);
    // Every row is one line of text beside a 32x16 picture (state image and
    // icon): the view never measures rows one by one.
    m_treeView->setUniformRowHeights(true);
    m_treeView->setIconSize(QSize(32, 16));
    m_treeView->setModel(m_model.get());
    connect(m_model.get(), &FolderTreeModel::subtreeChanged, m_treeView->viewport(), qOverload<>(&QWidget::update));
    // Registered after the model, so the model has taken a change when the
    // view hears of it.
    m_tree.AddObserver(this);
    connect(m_treeView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { OnCurrentChanged(current); });
    AddCommand(ID_RESTRICT_SELECTED, [this] { OnRestrict(); });
    AddUpdate(ID_RESTRICT_SELECTED, [this](CCmdUI& ui) { ui.Enable(OnUpdateRestrict()); });
    InitCommands();
}

QTreeView* CAdminViewFolders::TreeCtrl() const
{
    return m_treeView;
}

CAdminViewFolders::~CAdminViewFolders()
{
    m_tree.RemoveObserver(this);
    m_treeView->removeEventFilter(this);
    m_treeView->viewport()->removeEventFilter(this);
    // The view goes before the model it shows.
    delete m_treeView;
    m_treeView = nullptr;
    while (m_waitCursors > 0) {
        QGuiApplication::restoreOverrideCursor();
        --m_waitCursors;
    }
}

void CAdminViewFolders::resizeEvent(QResizeEvent* event)
{
    CView::resizeEvent(event);
    // The tree fills the view; a layout would measure it on every show.
    if (m_treeView)
        m_treeView->setGeometry(rect());
}

void CAdminViewFolders::OnInitialUpdate()
{
    // Buttons, lines (the style's), a decorated root, the selection shown
    // without focus, labels edited only by command.
    m_treeView->setRootIsDecorated(true);
    m_treeView->setItemsExpandable(true);
    m_treeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_treeView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_treeView->setAllColumnsShowFocus(true);
    QPalette pal = m_treeView->palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText, pal.color(QPalette::Active, QPalette::HighlightedText));
    m_treeView->setPalette(pal);
    // The tree's icons are drawn when the model first asks for them.
    // The frame shows the view it chooses.
    hide();
    m_host.CreateViews();
    m_host.PostCommand(ID_EXPAND_COMPACT);
}

FolderNode* CAdminViewFolders::GetSelectedItem() const
{
    return FolderTreeModel::NodeOf(m_treeView->currentIndex());
}

void CAdminViewFolders::SelectItem(FolderNode* item, bool switchToTree)
{
    if (switchToTree)
        m_host.SwitchView(FolderTreeView);
    const QModelIndex idx = m_model->IndexOf(item);
    if (!idx.isValid())
        return;
    m_treeView->setCurrentIndex(idx);
    m_treeView->scrollTo(idx); // expands its parents
}

void CAdminViewFolders::SelectPath(const QString& path, bool switchToTree)
{
    if (switchToTree)
        m_host.SwitchView(FolderTreeView);
    QString p = path.left(260);
    if (p.endsWith(u'\\'))
        p.chop(1);
    if (FolderNode* item = m_tree.FindItemByPath(p, true))
        SelectItem(item, false);
}

void CAdminViewFolders::RedrawItem(FolderNode* item)
{
    const QRect r = m_treeView->visualRect(m_model->IndexOf(item));
    if (r.isValid())
        m_treeView->viewport()->repaint(QRect(0, r.top(), m_treeView->viewport()->width(), r.height()));
}

void CAdminViewFolders::RefreshListViews()
{
    ::RefreshListViews(m_tree, m_host.GetViewMode(), kCurrentUser);
}

void CAdminViewFolders::OnCurrentChanged(const QModelIndex& current)
{
    // The root's path is empty: the idle prompt.
    m_host.SetStatusText(m_tree.GetItemPath(FolderTreeModel::NodeOf(current)));
}

void CAdminViewFolders::BeginReset()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    ++m_waitCursors;
}

void CAdminViewFolders::EndReset()
{
    // The model has been reset: the root is selected and collapsed.
    const QModelIndex root = m_model->index(0, 0);
    m_treeView->collapse(root);
    m_treeView->setCurrentIndex(root);
    m_host.SetStatusText(QString());
    if (m_waitCursors > 0) {
        QGuiApplication::restoreOverrideCursor();
        --m_waitCursors;
    }
}

void CAdminViewFolders::BeginRefresh(FolderNode* item)
{
    // Not while the filters are shown.
    if (!item && m_host.GetViewMode() != FiltersView && m_reselectPath.isEmpty())
        m_reselectPath = GetSelectedPath();
}

void CAdminViewFolders::EndRefresh(FolderNode* item)
{
    if (item || m_reselectPath.isEmpty())
        return;
    const QString path = m_reselectPath;
    SelectPath(path, false);
    m_reselectPath.clear();
}

void CAdminViewFolders::SubtreeChanged(FolderNode*)
{
    // A recompute shows at once.
    if (!m_model->IsFetching() && m_treeView->isVisible())
        m_treeView->viewport()->repaint();
}

// --- restriction and lock checks

void CAdminViewFolders::OnRestrict()
{
    if (m_checks)
        m_checks->OnRestrict(GetSelectedItem());
}

bool CAdminViewFolders::OnUpdateRestrict() const
{
    return m_checks && m_checks->OnUpdateRestrict(GetSelectedItem());
}

bool CAdminViewFolders::RestrictItem(FolderNode* item, const FolderItemData* data, uint16_t user)
{
    return m_checks && m_checks->RestrictItem(item, data, user);
}

bool CAdminViewFolders::LockItem(FolderNode* item, const FolderItemData* data, int slot, unsigned pageMask)
{
    return m_checks && m_checks->LockItem(item, data, slot, pageMask);
}

bool CAdminViewFolders::OpenPasswordWizard(FolderNode* item, const FolderItemData* data, int slot, unsigned pageMask)
{
    return m_checks && m_checks->OpenPasswordWizard(item, data, slot, pageMask);
}

void CAdminViewFolders::ResetItem(FolderNode* item, const FolderItemData* data)
{
    if (m_checks)
        m_checks->ResetItem(item, data);
}

bool CAdminViewFolders::CanRestrict(FolderNode* item, const FolderItemData* data, bool quiet)
{
    return m_checks && m_checks->CanRestrict(item, data, quiet);
}

bool CAdminViewFolders::CanLock(FolderNode* item, const FolderItemData* data, bool quiet)
{
    return m_checks && m_checks->CanLock(item, data, quiet);
}

void CAdminViewFolders::ResetRestrictedItems(FolderNode* item)
{
    if (m_checks)
        m_checks->ResetRestrictedItems(item);
}

bool CAdminViewFolders::CheckSystemFolder(FolderNode* item, uint8_t value, bool isVisibility)
{
    // Without the checks nothing is advised against.
    return !m_checks || m_checks->CheckSystemFolder(item, value, isVisibility);
}
