/*
 * Fills an HTML list with rows that stand for folder tree items, and turns link clicks, menu
 * commands and file drops on it into calls on the three host roles. The AddRow calls must come
 * before AddSummaryRow, which counts the rows already there. Each row carries a heap-allocated
 * LockedRowData that links it to its tree node, and an empty path in it marks the summary row,
 * which the handlers treat apart. The nodes are held as raw pointers, so the tree's observer calls
 * drop rows before their nodes go.
 */
#include "views/AdminViewLocked.h"

#include "model/AttrCommands.h"
#include "model/FolderItemData.h"
#include "model/FolderPwList.h"
#include "model/ProtectionWizard.h"
#include "platform/CmdTarget.h"
#include "platform/Resource.h"
#include "platform/WinFs.h"
#include "views/LockedRowText.h"

#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QResizeEvent>
#include <QUrl>

#include <vector>

namespace {

// Images of the rows (indexes into kIconIds).
enum RowImage {
    kImageSummary = 0,
    kImageFolder = 1,
    kImageEmpty = 2,
    kImageFolderHidden = 3,
    kImageFile = 4,
    kImageFileHidden = 5,
    kOverlayFull = 6,
    kOverlayReadOnly = 7,
    kOverlayNoAccess = 8,
    // Index 9 is not used by the rows; 10 is the last of the eleven icon ids.
    kImageLocked = 10,
};

// Wizard page masks of the summary rows and of the password links.
constexpr unsigned kMaskLockSummary = kWizSelectFolder | kWizSetPassword | kWizPasswordProps;        // 193
constexpr unsigned kMaskRestrictSummary = kWizSelectFolder | kWizUser | kWizVisibility | kWizAccess; // 29
constexpr unsigned kMaskSetPassword = kWizSetPassword;                                               // 64
constexpr unsigned kMaskPasswordProps = kWizPasswordProps;                                           // 128

// Whether node lies in rows first..last of parent or below them.
bool InRemovedRange(const FolderNode* node, const FolderNode* parent, int first, int last)
{
    // Climbs from node to the ancestor that is a direct child of parent and tests that ancestor's
    // row. With rows 2 to 3 removed, a node two levels below row 3 climbs to row 3 and matches.
    // The parent itself, or a node elsewhere in the tree, finds no such ancestor and is kept.
    for (const FolderNode* n = node; n; n = n->Parent()) {
        if (n->Parent() == parent)
            return n->Row() >= first && n->Row() <= last;
    }
    return false;
}

LockedRowData* RowData(const HTMLLIST_ITEM* item)
{
    return item ? static_cast<LockedRowData*>(item->data) : nullptr;
}

} // namespace

CAdminViewLocked::CAdminViewLocked(FolderTree& tree, const LockedListHosts& hosts, ViewMode mode, QWidget* parent)
    : CView(parent), FolderRowList(mode), m_tree(tree), m_frame(hosts.frame), m_treeView(hosts.tree),
      m_commands(hosts.commands)
{
    // Paired with RemoveObserver in the destructor; the tree must outlive the view for both calls.
    m_tree.AddObserver(this);
    // Link n of the selected row arrives as command kListId + n, so ids 155 to 164 carry links 0
    // to 9.
    AddCommandRange(kListId, kListId + 9, [this](int id) { OnLink(id); });
    // Stays enabled without a selected item, because the command then opens the wizard instead.
    AddUpdate(ID_RESTRICT_SELECTED, [](CCmdUI& ui) { ui.Enable(true); });
    AddCommand(ID_RESTRICT_SELECTED, [this] { OnRestrictSelected(); });
    AddUpdate(ID_UNRESTRICT, [this](CCmdUI& ui) { OnUpdateUnrestrictSelected(ui); });
    AddCommand(ID_UNRESTRICT, [this] { OnUnrestrictSelected(); });
    // The value commands act on the restricted list's selected row only.
    ForEachAttrCommand([this](int id, const AttrCommandArgs& c) {
        AddUpdate(id, [this](CCmdUI& ui) {
            if (m_frame.GetViewMode() == RestrictedView && SelectedItemRow()) {
                m_treeView.UpdateAttributeCommand(ui);
            } else {
                ui.Enable(false);
                ui.SetCheck(0);
            }
        });
        // The handler repeats the update's test, so it does not depend on an update having run
        // first. c is copied because the handler runs after the reference passed to this callback
        // has ended.
        AddCommand(id, [this, c] {
            if (m_frame.GetViewMode() == RestrictedView && SelectedItemRow())
                m_treeView.SetAttribute(c);
        });
    });
}

CAdminViewLocked::~CAdminViewLocked()
{
    // Unregistering comes first, so that the tree cannot call back into a view that is being taken
    // apart.
    m_tree.RemoveObserver(this);
    // The rows free their data through this view while it is still whole.
    ClearRows();
}

void CAdminViewLocked::OnInitialUpdate()
{
    setAcceptDrops(true);
    // The list is created only for a non-empty rectangle, so an empty view first borrows the
    // folder view's size. If that is empty too, m_list stays null and a later call tries again,
    // which is why the other methods test it.
    if (rect().isEmpty())
        resize(m_treeView.GetFolderViewSize());
    if (!m_list && !rect().isEmpty()) {
        m_list = new CHTMLListCtrl(0, DrawHTMLTools::GuiFont);
        m_list->Create(this, rect(), kListId);
        m_list->SetListStyle(m_list->GetListStyle() | CHTMLListCtrl::Edges | CHTMLListCtrl::Images);
        LoadIconImageList(&m_images, std::vector<int>(std::begin(kIconIds), std::end(kIconIds)),
                          int(std::size(kIconIds)), 32, 32);
        m_list->SetImageList(&m_images);
        m_list->SetMargins(10, 10, 10, 3);
        m_list->SetSpacing(10, 0);
        // The focus given to the view goes to its list, which takes the keys.
        setFocusProxy(m_list);
    }
    CView::OnInitialUpdate();
}

void CAdminViewLocked::OnActivateView(bool activate)
{
    if (activate && m_list)
        m_list->setFocus();
}

void CAdminViewLocked::resizeEvent(QResizeEvent* e)
{
    CView::resizeEvent(e);
    if (m_list)
        m_list->setGeometry(QRect(QPoint(0, 0), e->size()));
}

void CAdminViewLocked::ClearRows()
{
    // Deleting the items also frees their LockedRowData, through the HTMLLIST_ITEMDELETING
    // notification.
    if (m_list)
        m_list->DeleteAllItems();
}

void CAdminViewLocked::AddRow(FolderNode* item, const QString& path, uint8_t access, uint8_t visibility,
                              const FolderItemData* data)
{
    if (!m_list)
        return;
    // A locked row keeps this image and has no overlay, which is what -1 stands for; only the
    // restricted list derives both from the values.
    int image = kImageLocked;
    int overlay = -1;
    QString description;
    if (IsLockedList()) {
        description = lockedrow::LockedDescription(data ? data->GetPwList() : nullptr);
    } else {
        // What the path is on disk now: a kept file that is gone shows as a
        // folder.
        const bool file = m_tree.FileSystem().FileExists(path);
        // Visibility 0 and 1 give the plain image, 2 the empty one and anything higher the hidden
        // one. For an existing file, visibility 3 with access 2 gives kImageFileHidden under
        // kOverlayReadOnly.
        image = visibility <= 1   ? (file ? kImageFile : kImageFolder)
                : visibility == 2 ? kImageEmpty
                                  : (file ? kImageFileHidden : kImageFolderHidden);
        overlay = access <= 1 ? kOverlayFull : access == 2 ? kOverlayReadOnly : kOverlayNoAccess;
        lockedrow::UserNames users;
        users.count = m_frame.GetUserCount();
        users.nameOf = [this](uint16_t id) { return m_frame.GetUserNameById(id); };
        // Stands in for an item without data, since the description is built from a reference.
        static const AttrItemData kNoValues;
        description = lockedrow::RestrictedDescription(data ? static_cast<const AttrItemData&>(*data) : kNoValues,
                                                       access, visibility, users);
    }
    const int id = m_list->AddItem(lockedrow::RowText(path, description), image, 0, true, true);
    // Leaving before the allocation below means that a failed insert leaks nothing.
    if (id < 0)
        return;
    m_list->SetItemOverlays(id, overlay, -1);
    m_list->SetItemData(id, new LockedRowData{item, path.left(lockedrow::kPathLimit)});
}

void CAdminViewLocked::AddSummaryRow()
{
    if (!m_list)
        return;
    // Taken before the summary row is inserted, so it counts item rows only: after three AddRow
    // calls the text is given 3.
    const int count = m_list->GetItemCount();
    const int id = m_list->AddItem(lockedrow::SummaryText(IsLockedList(), count), kImageSummary, 0, true, true);
    // The root item gives the row a node, without which OnLink would ignore its clicks; the empty
    // path tells it from an item row.
    if (id >= 0)
        m_list->SetItemData(id, new LockedRowData{m_tree.GetRootItem(), QString()});
    // The row of the tree's selected item, else the summary row.
    const FolderNode* selected = m_treeView.GetSelectedItem();
    int select = m_list->GetItemCount() - 1;
    for (int i = 0; i < m_list->GetItemCount(); ++i) {
        const auto* row = static_cast<const LockedRowData*>(m_list->GetItemData(i));
        if (row && selected && row->m_item == selected) {
            select = i;
            break;
        }
    }
    m_list->SetCurSel(select);
}

const LockedRowData* CAdminViewLocked::GetSelectedRowData() const
{
    // The result belongs to the list row and is valid only until that row is deleted.
    if (!m_list || m_list->GetCurSel() < 0)
        return nullptr;
    return static_cast<const LockedRowData*>(m_list->GetItemData(m_list->GetCurSel()));
}

const LockedRowData* CAdminViewLocked::SelectedItemRow() const
{
    const LockedRowData* row = GetSelectedRowData();
    return row && row->m_item && !row->m_path.isEmpty() ? row : nullptr;
}

int CAdminViewLocked::RemoveUserAttributesOfRows(uint16_t user)
{
    if (!m_list)
        return 0;
    int count = 0;
    for (int i = 0; i < m_list->GetItemCount(); ++i) {
        const auto* row = static_cast<const LockedRowData*>(m_list->GetItemData(i));
        // The test is on the item alone, so the summary row's root item is included.
        if (row && row->m_item)
            count += m_tree.RemoveUserAttributes(row->m_item, user, false);
    }
    // One recompute after the loop covers the changes of all rows, and it is skipped when nothing
    // changed.
    if (count > 0)
        m_tree.ComputeEffectiveAttributes(nullptr, user, 0, 0);
    return count;
}

void CAdminViewLocked::RunWizard(unsigned mask)
{
    WizardRequest request;
    request.parent = window();
    request.mask = mask;
    GetProtectionWizardService()->RunProtectionWizard(request);
}

void CAdminViewLocked::OnLink(int command)
{
    const LockedRowData* row = GetSelectedRowData();
    if (!row || !row->m_item)
        return;
    // On the locked list, links 1 to 8 go in pairs to password slots 0 to 3. Links 5 and 6 both
    // give slot 2, 5 with the password page and 6 with the properties page.
    const int link = command - kListId;
    if (link == 0) {
        // Link 0 leads from an item row to the folder tree; on the summary row it opens the
        // wizard, whose mask includes the folder page because no item is given.
        if (!row->m_path.isEmpty())
            m_treeView.SelectItem(row->m_item, true);
        else
            RunWizard(IsLockedList() ? kMaskLockSummary : kMaskRestrictSummary);
        return;
    }
    if (row->m_path.isEmpty())
        return;
    if (!IsLockedList()) {
        // Links 1 to 8 all open the same restriction for the current user; link 9 does nothing on
        // this list.
        if (link < 9)
            m_treeView.RestrictItem(row->m_item, m_frame.GetCurrentUser());
        return;
    }
    // Link 9 adds a password: the count is the first slot after the existing ones, so two
    // passwords give slot 2, and no password list gives slot 0.
    if (link == 9) {
        const FolderPwList* passwords = row->m_item->Data().GetPwList();
        m_treeView.LockItem(row->m_item, passwords ? int(passwords->GetCount()) : 0,
                            kMaskSetPassword | kMaskPasswordProps);
        return;
    }
    // Odd links are a password's number, even ones its description.
    m_treeView.LockItem(row->m_item, (link - 1) / 2, link % 2 ? kMaskSetPassword : kMaskPasswordProps);
}

void CAdminViewLocked::OnRestrictSelected()
{
    if (const LockedRowData* row = SelectedItemRow())
        m_treeView.RestrictItem(row->m_item, kCurrentUser);
    else
        RunWizard(kMaskRestrictSummary);
}

int CAdminViewLocked::FrameUnrestrictCommand() const
{
    // The locked-folders list removes the row's passwords.
    return IsLockedList() ? ID_REMOVE_PASSWORDS : ID_UNRESTRICT;
}

void CAdminViewLocked::OnUpdateUnrestrictSelected(CCmdUI& ui)
{
    if (!SelectedItemRow()) {
        ui.Enable(false);
        return;
    }
    // Asks the frame through a temporary CCmdUI, because the id to ask about can differ from the
    // one in ui; only the enabled state is carried back.
    CCmdUI frameUi(FrameUnrestrictCommand());
    m_commands.FrameCommands().OnUpdateCmdUI(frameUi);
    ui.Enable(frameUi.IsEnabled());
}

void CAdminViewLocked::OnUnrestrictSelected()
{
    if (SelectedItemRow())
        m_commands.FrameCommands().OnCommand(FrameUnrestrictCommand());
}

void CAdminViewLocked::OnHTMLListNotify(const HTMLLIST_NOTIFY& notify)
{
    switch (notify.code) {
    case HTMLLIST_SELCHANGED:
        // A change reported for an item other than the current one is ignored, so the tree follows
        // only the row that is now selected.
        if (notify.item && m_list && notify.item->id == m_list->GetCurSel()) {
            const LockedRowData* row = RowData(notify.item);
            if (row && row->m_item)
                m_treeView.SelectItem(row->m_item, false);
            else
                m_treeView.SelectFirstTopItem();
        }
        break;
    case HTMLLIST_RBUTTONUP: {
        const LockedRowData* row = RowData(notify.item);
        if (!row || !row->m_item || row->m_path.isEmpty())
            break;
        // The menu acts on the tree's selected item, so the clicked row's item must be selected
        // before it opens. The chosen command is posted rather than run here, and 0 posts nothing.
        m_treeView.SelectItem(row->m_item, false);
        const int command = m_treeView.TrackItemMenu(this, QCursor::pos());
        if (command == ID_OPEN_ITEM)
            m_commands.PostToFolderView(command);
        else if (command > 0)
            m_commands.PostToFrame(command);
        break;
    }
    case HTMLLIST_ITEMDELETING:
        // Row data is freed here and nowhere else, so each way of deleting a row must raise this
        // notification. Clearing the pointer keeps a later lookup from reaching freed data.
        delete RowData(notify.item);
        notify.item->data = nullptr;
        break;
    default:
        break;
    }
}

void CAdminViewLocked::BeginReset()
{
    ClearRows();
}

void CAdminViewLocked::EndRefresh(FolderNode*)
{
    // A list whose mode is not shown is not refilled here, so after a reset it stays empty until
    // another refresh fills it.
    if (m_frame.GetViewMode() == Mode())
        ::RefreshListViews(m_tree, Mode());
}

void CAdminViewLocked::BeginRemoveItems(FolderNode* parent, int first, int last)
{
    if (!m_list)
        return;
    // Runs from the end because DeleteItem shifts the later rows down: going forward, deleting row
    // 2 would move row 3 to 2 and skip it. The nodes must still be linked to their parents at this
    // point, as InRemovedRange walks those links.
    for (int i = m_list->GetItemCount() - 1; i >= 0; --i) {
        const auto* row = static_cast<const LockedRowData*>(m_list->GetItemData(i));
        if (row && row->m_item && InRemovedRange(row->m_item, parent, first, last))
            m_list->DeleteItem(i);
    }
}

void CAdminViewLocked::dragEnterEvent(QDragEnterEvent* e)
{
    // Qt delivers a drop only to a widget that accepted the drag, so drags without URLs never
    // reach dropEvent.
    if (e->mimeData()->hasUrls())
        e->acceptProposedAction();
}

void CAdminViewLocked::dropEvent(QDropEvent* e)
{
    const QList<QUrl> urls = e->mimeData()->urls();
    if (urls.isEmpty())
        return;
    e->acceptProposedAction();
    // Every name goes on: the frame tells when there are too many.
    m_commands.OnDropFile(urls);
}
