#pragma once
// The checks before an item of the folder tree gets a restriction or a folder
// password, the system-folder advice, and the entry points that open the
// protection wizard for restricting and for locking an item.
//
// Questions go through the message service, the advisor and the wizard
// service. A reset that the administrator agreed to is not made while the
// check runs: it is handed back (ItemResets) and made when the wizard
// finishes, before its result is applied, so that a cancelled wizard or a
// later refusal leaves everything as it was.
#include "model/AttrItemData.h"
#include "model/ProtectionWizard.h"

#include <QString>

#include <cstdint>

class FolderItemData;
class FolderNode;
class FolderTree;

// What the checks ask of the program around them.
class FolderCheckHost {
public:
    virtual ~FolderCheckHost() = default;
    // Owners of the message boxes.
    virtual const void* GetMainWnd() const { return nullptr; }
    virtual const void* GetViewWnd() const { return nullptr; }
    // Entries of the user list, Default included.
    virtual int GetUserCount() const { return 1; }
    virtual void SetModified(bool /*modified*/) {}
    // Refills the list views for the whole tree and the current user.
    virtual void RefreshListViews() {}
    // Selects the item, switching to the folder tree first when asked.
    virtual void SelectItem(FolderNode* /*item*/, bool /*switchToTree*/) {}
    // The removable-drive notice; true when it was shown.
    virtual bool ShowUsbNotice(const void* /*owner*/) { return false; }
};

// Advice texts.
constexpr unsigned ADVICE_PROGRAM_FOLDER_ACCESS = 40340;
constexpr unsigned ADVICE_PROGRAM_FOLDER_HIDDEN = 40341;
constexpr unsigned ADVICE_SYSTEM = 40342;
constexpr unsigned ADVICE_USER_FOLDER = 40343;
constexpr unsigned ADVICE_NEVER = 40344;
// Advisor kinds.
constexpr int ADVISOR_INFORMATION = 4;
constexpr int ADVISOR_QUESTION = 5;

class FolderChecks {
public:
    // tree and host must outlive the checks.
    FolderChecks(FolderTree& tree, FolderCheckHost& host) : m_tree(tree), m_host(host) {}

    // Command 32901: RestrictItem on the selected item for the current user.
    bool OnRestrict(FolderNode* selected) { return RestrictItem(selected, nullptr, kCurrentUser); }
    // Its update: enabled while an item other than the root is selected.
    bool OnUpdateRestrict(const FolderNode* selected) const { return selected && !IsRoot(selected); }

    // The wizard's restriction pages for the item (user -1: the current
    // user); its result. Data null: the item's own.
    bool RestrictItem(FolderNode* item, const FolderItemData* data, uint16_t user);
    // The wizard's password pages; on success the document is modified and
    // the item recomputed and listed.
    bool LockItem(FolderNode* item, const FolderItemData* data, int slot, unsigned pageMask);
    // The wizard call behind LockItem; resets go with the request.
    bool OpenPasswordWizard(FolderNode* item, const FolderItemData* data, int slot, unsigned pageMask,
                            ItemResets resets = {});
    // Removes all the item carries: pairs, passwords, legacy lock value.
    void ResetItem(FolderNode* item, const FolderItemData* data = nullptr);

    // Quiet checks show, ask and change nothing. Loud ones hand the resets
    // agreed to back in resets; without resets they are made at once when
    // the check passes. A reset already in agreed (the wizard's earlier
    // answers) is not asked for again.
    bool CanRestrict(FolderNode* item, const FolderItemData* data, bool quiet, ItemResets* resets = nullptr,
                     const ItemResets* agreed = nullptr);
    bool CanLock(FolderNode* item, const FolderItemData* data, bool quiet, ItemResets* resets = nullptr);
    // The item itself, then everything below it (a parent before its
    // children) that has passwords or own values with an effective pair
    // other than 1,1 is reset.
    void ResetRestrictedItems(FolderNode* item);
    // Makes the resets, in order.
    void RunItemResets(const ItemResets& resets);

    // The system-folder advice for value proposed for the item; with no item
    // and value 0 the whole tree's current pairs are checked.
    bool CheckSystemFolder(FolderNode* item, uint8_t value, bool isVisibility);
    // One advice check: passes when the pair (value 0: the folder's current
    // effective pair) stays within the maxima, else shows the advice.
    bool CheckFolderAdvice(const QString& folder, uint8_t maxAccess, uint8_t maxVisibility, unsigned adviceId,
                           const QString& name, bool ask, uint8_t value, bool isVisibility);

    FolderTree& Tree() const { return m_tree; }
    FolderCheckHost& Host() const { return m_host; }

private:
    bool IsRoot(const FolderNode* item) const;
    // What restricting and locking check first: not the root, the advice as
    // if proposedAccess were set, no locked folder above (its message).
    // locked receives the item or the ancestor with passwords, or null.
    bool FirstChecks(FolderNode* item, const FolderItemData*& data, bool quiet, uint8_t proposedAccess,
                     int belowLockedText, FolderNode** locked);
    void ShowDriveNotice(const FolderItemData& data);
    void Agree(ItemResets* resets, ItemResets& local, ItemReset reset);

    FolderTree& m_tree;
    FolderCheckHost& m_host;
};
