#pragma once
// The folder tree view: a tree of the computer's drives, network locations,
// folders and added files with the current user's effective visibility as
// each item's icon, the effective access as its state image, and in bold the
// items that carry values of their own. The data is the settings' FolderTree;
// this view shows it through FolderTreeModel and forwards the tree's
// operations to it under their names.
#include "controls/View.h"
#include "model/AttrCommands.h"
#include "model/FolderChecks.h"
#include "model/FolderTree.h"
#include "model/ViewMode.h"

#include <QPersistentModelIndex>
#include <QPoint>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <optional>

class CCmdUI;
class FolderChecks;
class FolderTreeModel;
class FolderTreeCtrl;
class FolderLabelDelegate;
class IconMenu;
class QTreeView;
class QModelIndex;
class WinFs;

// What the view asks of the main frame around it.
class FolderViewHost {
public:
    virtual ~FolderViewHost() = default;
    virtual ViewMode GetViewMode() const { return FolderTreeView; }
    virtual void SwitchView(ViewMode /*mode*/) {}
    // Creates the frame's other three views.
    virtual void CreateViews() {}
    // Queues a command to the main window (code 1).
    virtual void PostCommand(int /*id*/) {}
    // The status bar; an empty text puts the idle prompt back.
    virtual void SetStatusText(const QString& /*text*/) {}

    // The program's file system, for renames on disk; null: none.
    virtual WinFs* FileSystem() { return nullptr; }
    virtual void SetModified(bool /*modified*/) {}
    virtual bool IsProtectionOn() const { return false; }
    // The main window's edit accelerators while a label is edited.
    virtual void UseEditAccelerators(bool /*editing*/) {}
    // One idle pass of the application, so that command states are current.
    virtual void RunIdle() {}
    // Runs a command through the main window's routing; false when there is
    // no main window (the view then runs it itself).
    virtual bool RunFrameCommand(int /*id*/) { return false; }
    // The item the attribute commands act on (the main frame's selection);
    // nullopt: the view's selected item unless it is the root.
    virtual std::optional<FolderNode*> GetAttrSelection() const { return std::nullopt; }
    // The caption of the visibility or access sub-menu.
    virtual QString GetAttrCaption(AttrHalf half) const;
    // Command 34506 on the item (the document's branch refresh).
    virtual void OnRefreshBranch(FolderNode* /*item*/) {}
};

class CAdminViewFolders : public CView, private FolderTreeObserver {
    Q_OBJECT
public:
    // tree and host must outlive the view.
    CAdminViewFolders(FolderTree& tree, FolderViewHost& host, QWidget* parent = nullptr);
    ~CAdminViewFolders() override;

    // Styles, hidden, the other views made, 34504 posted (compact the tree).
    void OnInitialUpdate() override;

    QTreeView* TreeCtrl() const;
    FolderTreeModel* Model() const { return m_model.get(); }
    FolderTree& Tree() const { return m_tree; }

    // --- items, paths and selection
    static const FolderItemData* GetItemData(FolderNode* item) { return FolderTree::GetItemData(item); }
    QString GetItemPath(const FolderNode* item) const { return m_tree.GetItemPath(item); }
    QString GetSelectedPath() const { return GetItemPath(GetSelectedItem()); }
    FolderNode* GetSelectedItem() const;
    FolderNode* GetRootItem() const { return m_tree.GetRootItem(); }
    FolderNode* GetFirstTopItem() const { return m_tree.GetFirstTopItem(); }
    // With switchToTree the folder tree is shown first; the item's parents
    // are expanded so that it can be seen.
    void SelectItem(FolderNode* item, bool switchToTree);
    // A path with one trailing backslash removed, found or created; nothing
    // happens for a path that has no item and is not on the disk.
    void SelectPath(const QString& path, bool switchToTree);
    void SelectFirstTopItem() { SelectItem(GetFirstTopItem(), false); }
    static void NextSibling(FolderNode*& item) { item = item ? item->NextSibling() : nullptr; }

    // --- effective attributes and display
    void ComputeEffectiveAttributes(FolderNode* item, uint16_t user, uint8_t inheritedAccess,
                                    uint8_t inheritedVisibility)
    {
        m_tree.ComputeEffectiveAttributes(item, user, inheritedAccess, inheritedVisibility);
    }
    void RecomputeFromParent(FolderNode* item, uint16_t user) { m_tree.RecomputeFromParent(item, user); }
    static int GetItemIconIndex(const FolderItemData* data) { return data ? FolderTree::GetItemIconIndex(*data) : -1; }
    // Redraws the item's row at once.
    void RedrawItem(FolderNode* item);
    bool DescendantsDefaultOrHidden(const FolderNode* item) const { return m_tree.DescendantsDefaultOrHidden(item); }
    bool NoAncestorHidden(const FolderNode* item) const { return m_tree.NoAncestorHidden(item); }
    bool SubtreeHasSettings(const FolderNode* item) const { return m_tree.SubtreeHasSettings(item); }

    // --- presets and population
    void ApplySystemPresets() { m_tree.ApplySystemPresets(); }
    bool SetPresetByPath(const QString& path, uint8_t access, uint8_t visibility)
    {
        return m_tree.SetPresetByPath(path, access, visibility);
    }
    void FillDrives() { m_tree.FillDrives(); }
    FolderNode* FillChildren(FolderNode* item, const QString& wanted = QString())
    {
        return m_tree.FillChildren(item, wanted);
    }
    void AddNetworkRoot(const QString& uncName) { m_tree.AddNetworkRoot(uncName); }
    FolderNode* FindItemByPath(const QString& path, bool create) { return m_tree.FindItemByPath(path, create); }
    FolderNode* FindChildByName(FolderNode* parent, const QString& component) const
    {
        return m_tree.FindChildByName(parent, component);
    }
    QString GetItemPathComponent(const FolderNode* item) const { return m_tree.GetItemPathComponent(item); }
    QString BuildItemPath(const FolderNode* item) const { return m_tree.BuildItemPath(item); }
    QString BuildItemFullPath(const FolderNode* item) const { return m_tree.BuildItemFullPath(item); }
    void PopulateItemOnce(FolderNode* item) { m_tree.PopulateItemOnce(item); }
    void SetItemHasChildren(FolderNode* item, int cChildren) { m_tree.SetItemHasChildren(item, cChildren); }
    FolderNode* InsertFolderItem(FolderNode* parent, FolderInsertPos pos, const QString& name)
    {
        return m_tree.InsertFolderItem(parent, pos, name);
    }
    FolderNode* InsertFileItem(FolderNode* parent, FolderInsertPos pos, const QString& name)
    {
        return m_tree.InsertFileItem(parent, pos, name);
    }
    std::optional<FolderInsertPos> FindFileInsertPos(FolderNode* parent, const QString& name) const
    {
        return m_tree.FindFileInsertPos(parent, name);
    }

    // --- list views: the whole tree for the current user, into the list
    // that is shown (nothing while the tree or the filters are shown)
    void RefreshListViews();

    // --- restriction and lock checks (the frame's, over the same tree)
    void SetChecks(FolderChecks* checks) { m_checks = checks; }
    FolderChecks* Checks() const { return m_checks; }
    // Command 32901 and its update (an item other than the root selected).
    void OnRestrict();
    bool OnUpdateRestrict() const;
    bool RestrictItem(FolderNode* item, const FolderItemData* data, uint16_t user);
    bool LockItem(FolderNode* item, const FolderItemData* data, int slot, unsigned pageMask);
    bool OpenPasswordWizard(FolderNode* item, const FolderItemData* data, int slot, unsigned pageMask);
    void ResetItem(FolderNode* item, const FolderItemData* data);
    bool CanRestrict(FolderNode* item, const FolderItemData* data, bool quiet);
    bool CanLock(FolderNode* item, const FolderItemData* data, bool quiet);
    FolderNode* FindLockedAncestor(FolderNode* item) const { return m_tree.FindLockedAncestor(item); }
    bool HasRestrictedDescendants(const FolderNode* item) const { return m_tree.HasRestrictedDescendants(item); }
    void ResetRestrictedItems(FolderNode* item);
    bool CheckSystemFolder(FolderNode* item, uint8_t value, bool isVisibility);

    // --- document
    bool ValidateBeforeSave() const { return true; }
    void SaveViewState() {}

    // --- commands
    // The attribute setter the value commands end in (the main frame's);
    // without one they are disabled and do nothing.
    void SetAttrs(AttrSetter* attrs) { m_attrs = attrs; }
    // The selected item's shortcut menu tracked at a screen point; the chosen
    // command, 0 when none. The list views use it for their rows' items.
    int TrackItemMenu(QWidget* owner, const QPoint& screenPoint);
    void BuildItemMenu(IconMenu* menu, IconMenu* visibilityMenu, IconMenu* accessMenu);
    void BuildAttrSubmenu(IconMenu* menu, AttrHalf half);
    // A right click: the item under the pointer is selected, then the menu
    // comes as a posted context event.
    void OnRightClick(const QPoint& viewportPos);
    // mouse: the point is over the view (a click); otherwise the menu opens
    // below the selected item's text. The chosen command is posted.
    void OnContextMenu(const QPoint& screenPoint, bool mouse);

    // Label editing (rename on disk).
    void OnRename();
    bool IsLabelEditing() const { return m_labelEditing; }
    // Ends an edit under way keeping the typed text (the rename runs).
    void EndLabelEditIfActive();
    // The typed text of an edit that was not cancelled; false keeps the label.
    bool OnEndLabelEdit(FolderNode* item, const QString& text);
    // Table 132 while a label is edited, else 131.
    bool TranslateViewAccelerator(QKeyEvent* key) override;

    // The visibility and access commands (34001-34027), for the main
    // frame's selection; the two lists run theirs through these too.
    void UpdateAttributeCommand(CCmdUI* ui, AttrHalf half, uint8_t value);
    void SetAttribute(AttrCommandArgs args);

    // Expand and compact (34504).
    void OnExpandCompact();
    void CompactBranch(FolderNode* item);
    void ExpandWithAncestors(FolderNode* item);

    // Per-user operations (null: from the root).
    void ReplaceUserId(FolderNode* item, uint16_t oldId, uint16_t newId) { m_tree.ReplaceUserId(item, oldId, newId); }
    int RemoveUserAttributes(FolderNode* item, uint16_t user, bool recurse)
    {
        return m_tree.RemoveUserAttributes(item, user, recurse);
    }
    void CopyUserAttributes(FolderNode* item, uint16_t fromUser, uint16_t toUser)
    {
        m_tree.CopyUserAttributes(item, fromUser, toUser);
    }

    // Files and network locations.
    void OnAddFile();
    // A folder followed by file names, or one full path.
    bool AddFiles(const QStringList& buffer);
    void OnRemoveFile();
    bool OnUpdateRemoveFile() const;
    void AddNetworkLocation();
    void RemoveNetworkLocation();
    bool IsNetworkLocationSelected() const;

    // Navigation.
    void OnOpenItem();
    void OnGoToSpecialFolder();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    bool event(QEvent* e) override;

private:
    friend class FolderLabelDelegate;
    // FolderTreeObserver
    void BeginReset() override;
    void EndReset() override;
    void SubtreeChanged(FolderNode* item) override;
    // Refresh all selects the same path again afterwards.
    void BeginRefresh(FolderNode* item) override;
    void EndRefresh(FolderNode* item) override;

    void OnCurrentChanged(const QModelIndex& current);
    void InitCommands();
    // The attribute commands' item.
    FolderNode* AttrItem() const;
    // Clears the editing flag and gives the main window its table back.
    void LeaveLabelEdit();
    void RunKeyboardMenu();

    FolderTree& m_tree;
    FolderViewHost& m_host;
    std::unique_ptr<FolderTreeModel> m_model;
    FolderTreeCtrl* m_treeView = nullptr;
    FolderLabelDelegate* m_delegate = nullptr;
    AttrSetter* m_attrs = nullptr;
    bool m_labelEditing = false;
    QPointer<QWidget> m_editor;
    FolderChecks* m_checks = nullptr;
    int m_waitCursors = 0;
    // The path that Refresh all selects again.
    QString m_reselectPath;
    // The special-folder chooser's last choice (a CSIDL), kept while the
    // view lives, that is while the program runs.
    int m_lastSpecialFolder = 0;
};
