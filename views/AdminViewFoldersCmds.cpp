// The folder tree view's commands: the shortcut menu, renaming on disk, the
// visibility and access commands, expand and compact, added files, network
// locations, opening an item and the special folders. Dropped files go on
// to the main frame, which takes drops for all its views.
#include "views/AdminViewFolders.h"

#include "controls/BrowseService.h"
#include "controls/IconMenu.h"
#include "controls/SpecialFolderService.h"
#include "controls/WaitCursor.h"
#include "model/AttrCommands.h"
#include "model/FolderTreeCommands.h"
#include "platform/AccelTable.h"
#include "platform/CmdTarget.h"
#include "platform/MsgService.h"
#include "platform/Resource.h"
#include "platform/ShellService.h"
#include "platform/Texts.h"
#include "platform/WinFs.h"
#include "platform/WinPath.h"
#include "views/AttrMenu.h"
#include "views/FolderTreeCtrl.h"
#include "views/FolderTreeModel.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyle>

namespace {
constexpr unsigned kGrayed = MF_GRAYED | MF_DISABLED;

// A null item counts as not a file, so callers can pass the selection without testing it first.
bool IsFileItem(const FolderNode* item)
{
    return item && item->Data().GetClassBits() == FOLDER_CLASS_FILE;
}
} // namespace

QString FolderViewHost::GetAttrCaption(AttrHalf half) const
{
    return AttrCommands::GetAttrCaption(half, QString(), 1);
}

// ---------------------------------------------------------------- set-up

void CAdminViewFolders::InitCommands()
{
    // The view is the delegate's parent and so owns it, because setItemDelegate takes no
    // ownership. It has to exist before closeEditor is connected below.
    m_delegate = new FolderLabelDelegate(*this, this);
    m_treeView->setItemDelegate(m_delegate);
    // However an edit ends, the flag goes and the main window's table is back.
    connect(m_delegate, &QAbstractItemDelegate::closeEditor, this, [this] { LeaveLabelEdit(); });
    // Keys arrive at the tree itself and mouse events at its viewport, so both are filtered. The
    // destructor takes both filters off before it deletes the tree, since eventFilter reads
    // m_treeView.
    m_treeView->installEventFilter(this);
    m_treeView->viewport()->installEventFilter(this);

    // The arguments are captured by copy: the handlers run long after this callback has returned,
    // and each pair must keep its own half and value.
    ForEachAttrCommand([this](int id, const AttrCommandArgs& c) {
        AddUpdate(id, [this, c](CCmdUI& ui) { UpdateAttributeCommand(&ui, c.half, c.value); });
        AddCommand(id, [this, c] { SetAttribute(c); });
    });
    AddCommand(ID_EXPAND_COMPACT, [this] { OnExpandCompact(); });
    AddCommand(ID_ADD_FILES, [this] { OnAddFile(); });
    AddUpdate(ID_ADD_FILES, [](CCmdUI& ui) { ui.Enable(true); });
    AddCommand(ID_REMOVE_FILE, [this] { OnRemoveFile(); });
    AddUpdate(ID_REMOVE_FILE, [this](CCmdUI& ui) { ui.Enable(OnUpdateRemoveFile()); });
    // The main frame hands these on from every view.
    AddCommand(ID_ADD_NETWORK_LOCATION, [this] { AddNetworkLocation(); });
    AddUpdate(ID_ADD_NETWORK_LOCATION, [](CCmdUI& ui) { ui.Enable(true); });
    AddCommand(ID_REMOVE_NETWORK_LOCATION, [this] { RemoveNetworkLocation(); });
    AddUpdate(ID_REMOVE_NETWORK_LOCATION, [this](CCmdUI& ui) { ui.Enable(IsNetworkLocationSelected()); });
    AddCommand(ID_GO_TO_SPECIAL_FOLDER, [this] { OnGoToSpecialFolder(); });
    AddCommand(ID_OPEN_ITEM, [this] { OnOpenItem(); });
    AddCommand(ID_RENAME_ITEM, [this] { OnRename(); });
    AddCommand(ID_REFRESH_BRANCH, [this] {
        FolderNode* item = GetSelectedItem();
        // The root has no parent and is left out here; its shortcut menu offers ID_REFRESH_ALL
        // instead.
        if (!item || !item->Parent())
            return;
        m_host.OnRefreshBranch(item);
        // The branch was collapsed, refilled and expanded.
        m_treeView->expand(m_model->IndexOf(item));
    });
}

// ---------------------------------------------------------------- shortcut menu

void CAdminViewFolders::BuildAttrSubmenu(IconMenu* menu, AttrHalf half)
{
    ::BuildAttrMenu(GetItemData(GetSelectedItem()), m_tree.GetCurrentUser(), menu, half);
}

// Fills the menu group by group for the selected item. Without item data it returns before
// CreatePopup, and TrackItemMenu then finds the menu not ready. Either sub-menu pointer may be
// null, which leaves both value menus out.
void CAdminViewFolders::BuildItemMenu(IconMenu* menu, IconMenu* visibilityMenu, IconMenu* accessMenu)
{
    FolderNode* item = GetSelectedItem();
    const FolderItemData* data = GetItemData(item);
    if (!menu || !data)
        return;
    const QString path = GetItemPath(item);
    const bool isRoot = item == GetRootItem();
    // Any nonzero kind counts here, not one particular value.
    const bool isDrive = data->GetKind() != 0;
    const bool treeShown = m_host.GetViewMode() == FolderTreeView;
    menu->CreatePopup();
    // A group's line is drawn only when something stands above it. For the root in a list view the
    // path is empty and there is no refresh entry, so the count is still 0 and the menu does not
    // begin with a line.
    auto separator = [menu] {
        if (menu->GetCount() > 0)
            menu->AppendSeparator();
    };
    auto add = [menu](int id, int textId, unsigned flags = 0) {
        menu->AppendItem(id, GetLangString(textId), QIcon(), flags);
    };

    if (!path.isEmpty()) {
        add(ID_OPEN_ITEM, IsFileItem(item) ? IDL_CONTEXT_OPEN_FILE : IDL_CONTEXT_OPEN_FOLDER);
        // Renaming edits the label in the tree, so it needs the tree on screen. OnRename refuses
        // an empty path and a drive path as well, for calls that do not come from this menu.
        if (treeShown && !isRoot && !isDrive)
            add(ID_RENAME_ITEM, IDL_CONTEXT_RENAME);
    }
    if (treeShown)
        add(isRoot ? ID_REFRESH_ALL : ID_REFRESH_BRANCH, IDL_CONTEXT_REFRESH);

    // Both checks are asked with quiet set, because a menu is only being built and the user has
    // not chosen anything yet.
    const bool canLock = CanLock(item, data, true);
    const bool canRestrict = CanRestrict(item, data, true);
    bool valueMenus = false;
    // Equal answers cover two cases. If both are true, the wizard entry comes with the value
    // menus; if both are false, it comes alone. Without m_checks both are false, so a view without
    // checks shows the wizard entry and no value menus.
    if (canLock == canRestrict) {
        separator();
        add(isRoot ? ID_PROTECT_WIZARD : ID_PROTECT_SELECTED_WIZARD, IDL_CONTEXT_PROTECT_WIZARD);
        valueMenus = canRestrict;
    } else if (canLock) {
        // An item that can only be locked gets the password entries. valueMenus stays false, so
        // visibility and access are not offered.
        separator();
        add(ID_PASSWORD_PROTECT, IDL_CONTEXT_PASSWORD_PROTECT);
        if (data->HasPasswords())
            add(ID_REMOVE_PASSWORDS, IDL_CONTEXT_REMOVE_PASSWORDS);
    } else {
        separator();
        // An item without values of its own is sent to the wizard; one that has some can be
        // restricted further or cleared.
        if (data->IsEmpty())
            add(ID_PROTECT_SELECTED_WIZARD, IDL_CONTEXT_PROTECT_WIZARD);
        else
            add(ID_RESTRICT_SELECTED, IDL_CONTEXT_RESTRICT);
        if (!data->IsEmpty())
            add(ID_UNRESTRICT, IDL_CONTEXT_UNRESTRICT);
        valueMenus = true;
    }
    if (valueMenus && visibilityMenu && accessMenu) {
        separator();
        // Both sub-menus are filled before they are attached to the menu.
        BuildAttrSubmenu(accessMenu, AttrHalf::Access);
        BuildAttrSubmenu(visibilityMenu, AttrHalf::Visibility);
        // The caption is cut to 259 characters, which with a closing null fills a buffer of
        // MAX_PATH (260).
        menu->AppendSubMenu(*accessMenu, m_host.GetAttrCaption(AttrHalf::Access).left(MAX_PATH - 1));
        menu->AppendSubMenu(*visibilityMenu, m_host.GetAttrCaption(AttrHalf::Visibility).left(MAX_PATH - 1));
    }

    if (treeShown) {
        separator();
        add(ID_ADD_FILES, IDL_CONTEXT_ADD_FILES);
        // The entry is grayed rather than left out for an item that is not a file.
        add(ID_REMOVE_FILE, IDL_CONTEXT_REMOVE_FILE, IsFileItem(item) ? 0 : kGrayed);
        if (isRoot || isDrive) {
            separator();
            add(ID_ADD_NETWORK_LOCATION, IDL_MENU_ADD_NETWORK_LOCATION);
            // Only a location added by hand can go: a mapped drive comes
            // back at the next reset without its settings.
            add(ID_REMOVE_NETWORK_LOCATION, IDL_MENU_REMOVE_NETWORK_LOCATION, IsNetworkLocation(item) ? 0 : kGrayed);
        }
    }
}

// Returns 0 both when no menu could be built and when the user dismissed it, so callers need one
// test only.
int CAdminViewFolders::TrackItemMenu(QWidget* owner, const QPoint& screenPoint)
{
    // The sub-menus are attached by reference, so all three objects must live until Track returns.
    IconMenu menu;
    IconMenu visibilityMenu;
    IconMenu accessMenu;
    BuildItemMenu(&menu, &visibilityMenu, &accessMenu);
    if (!menu.IsReady())
        return 0;
    return menu.Track(screenPoint, owner);
}

// Handles the release of the right button. A click on blank space leaves the selection as it is,
// and the menu then belongs to the item selected before.
void CAdminViewFolders::OnRightClick(const QPoint& viewportPos)
{
    const QModelIndex hit = m_treeView->indexAt(viewportPos);
    if (hit.isValid())
        m_treeView->setCurrentIndex(hit);
    const QPoint global = m_treeView->viewport()->mapToGlobal(viewportPos);
    // Posting lets the mouse event finish before the menu starts its own loop. The position is
    // mapped from the viewport to this view, which receives the event; event() then calls
    // OnContextMenu with the mouse reason. The event queue owns the posted object.
    QCoreApplication::postEvent(this, new QContextMenuEvent(QContextMenuEvent::Mouse, mapFromGlobal(global), global));
}

void CAdminViewFolders::OnContextMenu(const QPoint& screenPoint, bool mouse)
{
    // The idle pass comes first so that the menu is built on current command states; the selection
    // is read after it.
    m_host.RunIdle();
    m_treeView->setFocus();
    FolderNode* item = GetSelectedItem();
    if (!item)
        return;
    QPoint at = screenPoint;
    if (!mouse) {
        // At the left edge of the item's text, one pixel below its row.
        const QModelIndex idx = m_model->IndexOf(item);
        // Scrolling must come before visualRect, which gives an empty rectangle for an item inside
        // a collapsed branch.
        m_treeView->scrollTo(idx);
        // The style works out where the text begins, so the option has to describe the row as it
        // is drawn. Without HasDecoration and the icon size, the text would seem to start where
        // the picture does.
        QStyleOptionViewItem opt;
        opt.initFrom(m_treeView);
        opt.rect = m_treeView->visualRect(idx);
        opt.features = QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
        opt.decorationSize = m_treeView->iconSize();
        opt.text = idx.data().toString();
        opt.font = m_treeView->font();
        opt.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        const QRect text = m_treeView->style()->subElementRect(QStyle::SE_ItemViewItemText, &opt, m_treeView);
        // QRect::bottom() is the last pixel row inside the rectangle. A row at top 40 with height
        // 18 ends at 57, so the menu opens at 58.
        at = m_treeView->viewport()->mapToGlobal(QPoint(text.left(), opt.rect.bottom() + 1));
    }
    const int id = TrackItemMenu(this, at);
    // A dismissed menu chooses nothing, so nothing is posted.
    if (id != 0)
        m_host.PostCommand(id);
}

// The point is a placeholder: with mouse false, OnContextMenu works out its own position from the
// selected item.
void CAdminViewFolders::RunKeyboardMenu()
{
    OnContextMenu(QPoint(), false);
}

bool CAdminViewFolders::event(QEvent* e)
{
    if (e->type() == QEvent::ContextMenu) {
        auto* cm = static_cast<QContextMenuEvent*>(e);
        // A keyboard reason makes OnContextMenu ignore the event's position and use the selected
        // row.
        OnContextMenu(cm->globalPos(), cm->reason() == QContextMenuEvent::Mouse);
        return true;
    }
    return CView::event(e);
}

bool CAdminViewFolders::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == m_treeView->viewport()) {
        if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::RightButton) {
            OnRightClick(static_cast<QMouseEvent*>(e)->position().toPoint());
            return true;
        }
        // The press is swallowed so that the tree does not act on it; selecting the item is left
        // to the release above.
        if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(e)->button() == Qt::RightButton)
            return true;
    }
    if (watched == m_treeView || watched == m_treeView->viewport()) {
        if (e->type() == QEvent::ContextMenu) {
            // A click has its own path (the release above); the keyboard's
            // menu key comes here.
            if (static_cast<QContextMenuEvent*>(e)->reason() != QContextMenuEvent::Mouse)
                RunKeyboardMenu();
            // Context events with the mouse reason end here too. If they went on, one click could
            // open a second menu beside the one OnRightClick posts.
            return true;
        }
        if (e->type() == QEvent::KeyPress && watched == m_treeView) {
            auto* key = static_cast<QKeyEvent*>(e);
            // Shift+F10 does the same as the menu key. The modifiers must be exactly Shift, so
            // Ctrl+Shift+F10 passes through.
            if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier) {
                RunKeyboardMenu();
                return true;
            }
        }
    }
    return CView::eventFilter(watched, e);
}

// ---------------------------------------------------------------- rename

QWidget* FolderLabelDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                           const QModelIndex& index) const
{
    // Only the rename command edits a label.
    if (!m_view.m_labelEditing)
        return nullptr;
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    // OnRename looks at this pointer to learn whether an edit really began. It is a QPointer, so
    // it turns null by itself when the editor is deleted.
    m_view.m_editor = editor;
    return editor;
}

// Nothing is written to the model here. The text goes to OnEndLabelEdit, which renames on disk and
// in the tree.
void FolderLabelDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const
{
    auto* line = qobject_cast<QLineEdit*>(editor);
    // An edit that ended already (a message box took the focus) is not
    // committed twice.
    if (!line || !m_view.m_labelEditing)
        return;
    m_view.OnEndLabelEdit(FolderTreeModel::NodeOf(index), line->text());
}

void CAdminViewFolders::OnRename()
{
    FolderNode* item = GetSelectedItem();
    const QString path = GetItemPath(item);
    if (path.isEmpty() || IsDrivePath(path))
        return;
    // The flag must be set before edit(), because createEditor refuses to make an editor without
    // it. If none was made, LeaveLabelEdit below undoes the flag and the accelerators.
    m_labelEditing = true;
    m_host.UseEditAccelerators(true);
    const QModelIndex idx = m_model->IndexOf(item);
    m_treeView->scrollTo(idx);
    m_treeView->edit(idx);
    if (!m_editor)
        LeaveLabelEdit();
}

void CAdminViewFolders::LeaveLabelEdit()
{
    // One edit can come here twice, first from OnEndLabelEdit and then from closeEditor. The
    // second call finds the flag clear and does nothing.
    if (!m_labelEditing)
        return;
    m_labelEditing = false;
    m_editor = nullptr;
    m_host.UseEditAccelerators(false);
}

void CAdminViewFolders::EndLabelEditIfActive()
{
    if (!m_labelEditing || !m_editor)
        return;
    // A local copy is needed: commitData leads through setModelData and OnEndLabelEdit to
    // LeaveLabelEdit, which clears m_editor before closeEditor is emitted.
    QWidget* editor = m_editor;
    Q_EMIT m_delegate->commitData(editor);
    Q_EMIT m_delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

bool CAdminViewFolders::OnEndLabelEdit(FolderNode* item, const QString& text)
{
    // The editing state ends before any message box appears. A box takes the focus, which makes
    // the editor commit again, and setModelData drops that second commit because the flag is
    // clear.
    LeaveLabelEdit();
    if (!item)
        return false;
    WinFs* fs = m_host.FileSystem();
    if (!fs)
        return false;
    auto confirm = [&] {
        return MsgFmt(window(), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, IDS_RENAME_WHILE_ON, {text}) == IDYES;
    };
    // The function stays empty while protection is off, so there is no question to ask. The lambda
    // refers to locals by reference and must not outlive this call.
    std::function<bool()> ask;
    if (m_host.IsProtectionOn())
        ask = confirm;
    switch (RenameItemOnDisk(m_tree, *fs, item, text, ask)) {
    case RenameResult::InvalidName:
        MsgFmt(window(), MB_OK | MB_ICONERROR, IDL_INVALID_NAME, {text});
        return false;
    case RenameResult::Failed:
        MsgFmt(window(), MB_OK | MB_ICONERROR, IDL_CANNOT_RENAME, {text});
        return false;
    case RenameResult::Declined:
        return false;
    // An unchanged name shares the success path, so it also marks the settings as modified.
    case RenameResult::SameName:
    case RenameResult::Renamed:
        m_host.SetModified(true);
        // The status bar shows the selected item's path, which is new now.
        if (item == GetSelectedItem())
            m_host.SetStatusText(m_tree.GetItemPath(item));
        return true;
    }
    return false;
}

bool CAdminViewFolders::TranslateViewAccelerator(QKeyEvent* key)
{
    if (!key)
        return false;
    // While a label is edited, the keys follow the edit table, so the folder shortcuts do not fire
    // on what is typed.
    const int table = m_labelEditing ? IDR_ACCEL_EDIT : IDR_ACCEL_FOLDERS;
    const int id = TranslateAccelerator(LoadAccelTable(table), key->key(), key->modifiers());
    if (id == 0)
        return false;
    // The main window's routing gets the command first; the view runs it itself only when that
    // returns false. The key counts as used in both cases.
    if (!m_host.RunFrameCommand(id))
        RunCommand(*this, id);
    return true;
}

// ---------------------------------------------------------------- values

FolderNode* CAdminViewFolders::AttrItem() const
{
    // An answer from the frame is final even when it holds a null pointer: the commands then have
    // no item. Only nullopt falls back to the view's own selection, where the root counts as none.
    if (const std::optional<FolderNode*> frame = m_host.GetAttrSelection())
        return *frame;
    FolderNode* item = GetSelectedItem();
    return item == GetRootItem() ? nullptr : item;
}

void CAdminViewFolders::UpdateAttributeCommand(CCmdUI* ui, AttrHalf half, uint8_t value)
{
    FolderNode* item = AttrItem();
    // Without an item the command's state is left untouched, neither enabled nor disabled.
    if (!ui || !item)
        return;
    const FolderItemData* data = GetItemData(item);
    // Visibility value 2 is not available for files, whatever the setter would say.
    if (half == AttrHalf::Visibility && value == 2 && data->IsFile()) {
        ui->Enable(false);
        return;
    }
    if (m_attrs)
        m_attrs->UpdateAttrCmdUI(ui, data, half, value);
    else
        ui->Enable(false);
}

void CAdminViewFolders::SetAttribute(AttrCommandArgs args)
{
    FolderNode* item = AttrItem();
    if (!item || !m_attrs)
        return;
    const uint16_t user = m_tree.GetCurrentUser();
    if (m_attrs->SetAttr(item, user, GetItemData(item), args)) {
        // A second recompute and refresh, on purpose: the setter has done
        // both already, and the command repeats them for its item.
        RecomputeFromParent(item, user);
        RefreshListViews();
    }
}

// ---------------------------------------------------------------- expand and compact

void CAdminViewFolders::OnExpandCompact()
{
    CSWaitCursor wait;
    if (GetRootItem())
        CompactBranch(GetRootItem());
    // Collapsing and expanding move the rows, so the selected one is brought back into sight at
    // the end.
    if (FolderNode* selected = GetSelectedItem())
        m_treeView->scrollTo(m_model->IndexOf(selected));
}

// Collapses the branch, then opens just the items that CompactExpansions lists. For the root the
// whole tree is collapsed at once; for another item its descendants are walked one by one.
void CAdminViewFolders::CompactBranch(FolderNode* item)
{
    if (!item)
        return;
    const std::vector<FolderNode*> expand = CompactExpansions(m_tree, item);
    // Every expansion of the pass is laid out once.
    m_treeView->DeferLayout();
    const QModelIndex top = m_model->IndexOf(item);
    if (item == GetRootItem()) {
        m_treeView->collapseAll();
        // collapseAll lays the items out itself, so the delay is asked for again before the
        // expansions below.
        m_treeView->DeferLayout();
    } else {
        m_treeView->collapse(top);
        // Collapsing an item keeps the expanded state of those below it, so they are collapsed
        // too. With a folder A holding a1 and a leaf B, the stack gives B (skipped), A (collapsed,
        // a1 pushed), then a1 (skipped).
        std::vector<FolderNode*> stack(item->Children().begin(), item->Children().end());
        while (!stack.empty()) {
            FolderNode* n = stack.back();
            stack.pop_back();
            if (n->ChildCount() == 0)
                continue;
            m_treeView->collapse(m_model->IndexOf(n));
            stack.insert(stack.end(), n->Children().begin(), n->Children().end());
        }
        // The items to open lie inside this branch and would stay hidden if its parent were
        // collapsed.
        if (!expand.empty() && item->Parent())
            m_treeView->expand(m_model->IndexOf(item->Parent()));
    }
    for (FolderNode* n : expand)
        m_treeView->expand(m_model->IndexOf(n));
    m_treeView->LayoutNow();
}

// Opens the item itself as well as its parents, which scrollTo alone would not do. A null item
// ends the loop at once.
void CAdminViewFolders::ExpandWithAncestors(FolderNode* item)
{
    for (FolderNode* n = item; n; n = n->Parent())
        m_treeView->expand(m_model->IndexOf(n));
}

// ---------------------------------------------------------------- files

void CAdminViewFolders::OnAddFile()
{
    const WinFs& fs = m_tree.FileSystem();
    QString start = GetSelectedPath();
    // With a file selected, the browser starts in its folder: C:\Docs\a.txt gives C:\Docs.
    if (fs.FileExists(start))
        start = StripBackSlash(StripFileName(start));
    // The root's empty path, or a folder that is gone from the disk, falls back to the desktop
    // folder.
    if (start.isEmpty() || !fs.FolderExists(start))
        start = fs.GetSpecialFolderPath(CSIDL_DESKTOPDIRECTORY);
    const std::optional<QStringList> chosen = GetBrowseService()->BrowseForFilesMulti(this, start);
    if (!chosen || chosen->isEmpty())
        return;
    if (!AddFiles(*chosen))
        Msg(this, MB_OK | MB_ICONERROR, IDS_CANNOT_ADD_FILE);
}

// Returns false only when the whole request failed, and OnAddFile then shows the message. Names
// skipped for their length are reported here and still return true, so the user is not told twice.
bool CAdminViewFolders::AddFiles(const QStringList& buffer)
{
    CSWaitCursor wait;
    const AddFilesResult result = AddFileItems(m_tree, buffer);
    if (!result.ok)
        return false;
    ExpandWithAncestors(result.folder);
    // When no item was inserted, the selection stays and the settings are not marked as modified.
    if (result.lastInserted) {
        SelectItem(result.lastInserted, false);
        m_host.SetModified(true);
    }
    // A name that would have been cut is left out and told once.
    if (result.skippedTooLong > 0)
        Msg(this, MB_OK | MB_ICONERROR, IDS_CANNOT_ADD_FILE);
    return true;
}

bool CAdminViewFolders::OnUpdateRemoveFile() const
{
    const FolderNode* item = GetSelectedItem();
    if (!item)
        return false;
    const uint32_t bits = item->Data().GetClassBits();
    // The root counts as well: the command stays enabled there, and OnRemoveFile answers with a
    // message that only added files can be removed.
    return bits == FOLDER_CLASS_FILE || bits == FOLDER_CLASS_ROOT;
}

void CAdminViewFolders::OnRemoveFile()
{
    FolderNode* item = GetSelectedItem();
    if (!item)
        return;
    if (!IsFileItem(item)) {
        MsgFmt(this, MB_OK | MB_ICONINFORMATION, IDL_ONLY_ADDED_FILES_REMOVED, {});
        return;
    }
    if (MsgFmt(this, MB_YESNO | MB_ICONEXCLAMATION, IDL_REMOVE_FILE_QUESTION, {item->Data().GetName()}) != IDYES)
        return;
    // The call returns the item to select next, and the removed one must not be used afterwards.
    // On null neither the selection nor the modified state changes.
    if (FolderNode* select = RemoveFileItem(m_tree, item)) {
        m_host.SetModified(true);
        SelectItem(select, false);
    }
}

// ---------------------------------------------------------------- network locations

void CAdminViewFolders::AddNetworkLocation()
{
    BrowseFolderRequest request;
    request.networkOnly = true;
    request.title = GetLangString(IDL_MENU_ADD_NETWORK_LOCATION); // the command's own name
    // The dialog comes back after a choice that is not a network path, until the user picks one or
    // cancels.
    for (;;) {
        const std::optional<QString> chosen = GetBrowseService()->BrowseForFolder(window(), request);
        if (!chosen)
            return;
        if (IsNetworkPath(*chosen)) {
            // The item is created when it is missing. A location that is already in the tree is
            // found too, and it also sets the modified state.
            if (m_tree.FindItemByPath(*chosen, true))
                m_host.SetModified(true);
            return;
        }
        Msg(window(), MB_OK | MB_ICONERROR, IDL_CHOOSE_NETWORK_LOCATION);
    }
}

bool CAdminViewFolders::IsNetworkLocationSelected() const
{
    return IsNetworkLocation(GetSelectedItem());
}

void CAdminViewFolders::RemoveNetworkLocation()
{
    // The condition is tested again here, because the command can be run without its enabled state
    // having been looked at.
    if (!IsNetworkLocationSelected())
        return;
    FolderNode* item = GetSelectedItem();
    if (MsgFmt(window(), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, IDL_REMOVE_FILE_QUESTION,
               {item->Data().GetName()}) != IDYES)
        return;
    if (m_tree.DeleteItem(item))
        m_host.SetModified(true);
}

// ---------------------------------------------------------------- navigation

void CAdminViewFolders::OnOpenItem()
{
    const OpenTarget target = OpenTargetOf(m_tree, GetSelectedItem());
    // An empty path means there is nothing to open for this selection.
    if (target.path.isEmpty())
        return;
    if (target.select)
        GetShellService()->ShowInFolder(target.path);
    else
        GetShellService()->OpenFolder(target.path);
}

void CAdminViewFolders::OnGoToSpecialFolder()
{
    // The view is switched before the chooser opens, so the folder tree stays shown even when the
    // user cancels.
    m_host.SwitchView(FolderTreeView);
    const std::optional<SpecialFolderChoice> choice =
        GetSpecialFolderService()->ChooseSpecialFolder(window(), m_lastSpecialFolder);
    if (!choice || choice->path.isEmpty())
        return;
    // Remembered only after a usable choice, so a cancelled dialog keeps the earlier one. It is
    // stored before the lookup, so the next dialog starts from it even if no item was found.
    m_lastSpecialFolder = choice->csidl;
    if (FolderNode* item = m_tree.FindItemByPath(choice->path, true))
        SelectItem(item, false);
}
