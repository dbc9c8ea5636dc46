/*
 * Decides whether a folder tree item may be restricted or locked, asks the user where needed, and
 * then opens the protection wizard. RestrictItem and LockItem go through CanRestrict and CanLock,
 * which share FirstChecks for the system-folder advice and for locks higher up. Resets the user
 * agrees to are either collected for the caller, who passes them on in the WizardRequest, or run
 * at once when no list was given. CheckSystemFolder compares a proposed value, or the values
 * already in the tree when value is 0, with a table of limits for known folders. In quiet mode
 * nothing is shown, and a check that would need an answer fails.
 */
#include "model/FolderChecks.h"

#include "model/FolderTree.h"
#include "platform/Advisor.h"
#include "platform/MsgService.h"
#include "platform/Resource.h"
#include "platform/Texts.h"
#include "platform/WinFs.h"
#include "platform/WinPath.h"

#include <algorithm>

namespace {
constexpr int TEXT_BELOW_LOCKED_RESTRICT = 40131;
constexpr int TEXT_BELOW_LOCKED_LOCK = 40133;
constexpr int TEXT_RESET_OWN = 40130;
constexpr int TEXT_RESET_BELOW = 40134;
// The second button, No, is the default, so pressing Enter does not agree to a reset.
constexpr uint32_t kAskStyle = MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2;

bool IsRestrictedOrLocked(const FolderItemData& d)
{
    // Passwords count on their own. Otherwise the item must have data of its own and differ from
    // the pair 1,1: access 2 with visibility 1 counts, an empty item does not.
    return d.HasPasswords() || (!d.IsEmpty() && (d.GetEffectiveAccess() != 1 || d.GetEffectiveVisibility() != 1));
}
} // namespace

bool FolderChecks::IsRoot(const FolderNode* item) const
{
    return item && item == m_tree.GetRootItem();
}

// With a caller's list, local stays empty and the later RunItemResets(local) does nothing. Without
// one, the reset lands in local and is run before the check returns.
void FolderChecks::Agree(ItemResets* resets, ItemResets& local, ItemReset reset)
{
    (resets ? *resets : local).push_back(reset);
}

void FolderChecks::ShowDriveNotice(const FolderItemData& data)
{
    const uint32_t kind = data.GetKind();
    // Kind 0 and network drives get no notice.
    if (kind > 0 && kind != FOLDER_KIND_NETWORK)
        m_host.ShowUsbNotice(m_host.GetMainWnd());
}

// --- restricting and locking

bool FolderChecks::RestrictItem(FolderNode* item, const FolderItemData* data, uint16_t user)
{
    if (!item)
        return false;
    if (!data)
        data = &item->Data();
    ItemResets resets;
    if (!CanRestrict(item, data, false, &resets))
        return false;
    // The placeholder is replaced by a real user id here, since the request carries the id to the
    // wizard.
    if (user == kCurrentUser)
        user = m_tree.GetCurrentUser();
    WizardRequest request;
    request.parent = m_host.GetMainWnd();
    // With fewer than two users there is nothing to choose, so the user page is left out.
    request.mask = m_host.GetUserCount() < 2 ? (kWizVisibility | kWizAccess) : (kWizUser | kWizVisibility | kWizAccess);
    request.item = item;
    request.slotOrUser = user;
    request.resets = std::move(resets);
    return GetProtectionWizardService()->RunProtectionWizard(request);
}

bool FolderChecks::LockItem(FolderNode* item, const FolderItemData* data, int slot, unsigned pageMask)
{
    if (!item)
        return false;
    if (!data)
        data = &item->Data();
    ItemResets resets;
    // The agreed resets are only collected here and travel with the request, so answering Yes does
    // not by itself change the tree.
    if (!CanLock(item, data, false, &resets))
        return false;
    const bool done = OpenPasswordWizard(item, data, slot, pageMask, std::move(resets));
    // Only a completed wizard marks the configuration as modified, recomputes the tree and
    // refreshes the lists, in that order, so the views read recomputed values.
    if (done) {
        m_host.SetModified(true);
        m_tree.RecomputeFromParent(item, m_tree.GetCurrentUser());
        m_host.RefreshListViews();
    }
    return done;
}

bool FolderChecks::OpenPasswordWizard(FolderNode* item, const FolderItemData* data, int slot, unsigned pageMask,
                                      ItemResets resets)
{
    // Files carry no passwords.
    if (!data || data->IsFile())
        return false;
    const FolderPwList* set = data->GetPwList();
    // Compared as signed numbers: slot -1 is not new when a set exists.
    const bool newSlot = !set || slot >= int(set->GetCount());
    // CanLock has already tested access 3; a new password also tests visibility 3. With two
    // passwords in the set, slot 2 is new and slot 1 is not, so changing an existing one skips
    // this advice.
    if (newSlot && !CheckSystemFolder(item, 3, true))
        return false;
    // Slot -1 means no particular password was named, so an existing set adds the selection page.
    // Without a set, the request below starts at slot 0.
    if (slot == -1 && set)
        pageMask |= kWizSelectPassword;
    WizardRequest request;
    request.parent = m_host.GetMainWnd();
    request.mask = pageMask;
    request.item = item;
    request.slotOrUser = slot == -1 ? 0 : slot;
    request.resets = std::move(resets);
    return GetProtectionWizardService()->RunProtectionWizard(request);
}

void FolderChecks::ResetItem(FolderNode* item, const FolderItemData* /*data: the item's own*/)
{
    if (!item)
        return;
    // The clearing comes before the recompute, which must work from the item's emptied data.
    m_tree.ChangeItemData(item, [](FolderItemData& d) { d.ClearAll(); });
    m_host.SetModified(true);
    m_tree.RecomputeFromParent(item, m_tree.GetCurrentUser());
    m_host.RefreshListViews();
}

// --- checks

bool FolderChecks::FirstChecks(FolderNode* item, const FolderItemData*& data, bool quiet, uint8_t proposedAccess,
                               int belowLockedText, FolderNode** locked)
{
    if (!item || IsRoot(item))
        return false;
    if (!data)
        data = &item->Data();
    // The advice can open a dialog, so quiet callers skip it altogether.
    if (!quiet && !CheckSystemFolder(item, proposedAccess, false))
        return false;
    *locked = m_tree.FindLockedAncestor(item);
    // The search can return the item itself, and that is no obstacle here; a lock on a folder
    // above it is, because the item is then governed from there.
    if (*locked && *locked != item) {
        if (!quiet)
            Msg(m_host.GetViewWnd(), MB_OK | MB_ICONEXCLAMATION, belowLockedText);
        return false;
    }
    return true;
}

bool FolderChecks::CanRestrict(FolderNode* item, const FolderItemData* data, bool quiet, ItemResets* resets,
                               const ItemResets* agreed)
{
    FolderNode* locked = nullptr;
    if (!FirstChecks(item, data, quiet, 2, TEXT_BELOW_LOCKED_RESTRICT, &locked))
        return false;
    ItemResets local;
    const ItemReset resetItem{item, ItemReset::Kind::Item};
    // A caller that already holds the user's consent passes it in agreed, which avoids a second
    // question and a second entry for the same reset.
    const bool alreadyAgreed = agreed && std::find(agreed->begin(), agreed->end(), resetItem) != agreed->end();
    if (locked == item && !alreadyAgreed) {
        // The quiet test comes first, so a quiet call fails without opening the message box.
        if (quiet || Msg(m_host.GetMainWnd(), kAskStyle, IDL_UNRESTRICT_LOCKED_QUESTION) != IDYES)
            return false;
        Agree(resets, local, resetItem);
    }
    if (!quiet)
        ShowDriveNotice(*data);
    RunItemResets(local);
    return true;
}

bool FolderChecks::CanLock(FolderNode* item, const FolderItemData* data, bool quiet, ItemResets* resets)
{
    FolderNode* locked = nullptr;
    if (!FirstChecks(item, data, quiet, 3, TEXT_BELOW_LOCKED_LOCK, &locked))
        return false;
    ItemResets local;
    // Asked first, made only once every question was answered Yes.
    bool resetItem = false;
    // An item that is itself locked is not asked about, and neither is one whose preset values are
    // unchanged. Other values of its own would be lost by locking, so the user must agree.
    if (!locked && !data->IsEmpty() && (!data->HasPresetAttr() || data->PresetAttrChanged())) {
        if (quiet || Msg(m_host.GetMainWnd(), kAskStyle, TEXT_RESET_OWN) != IDYES)
            return false;
        resetItem = true;
    }
    if (!quiet)
        ShowDriveNotice(*data);
    bool resetBelow = false;
    if (m_tree.HasRestrictedDescendants(item)) {
        if (quiet || Msg(m_host.GetMainWnd(), kAskStyle, TEXT_RESET_BELOW) != IDYES)
            return false;
        resetBelow = true;
    }
    // Both answers are in by now, so a No to the second question leaves no trace of the first Yes.
    // The item's own reset is listed before the one for the items below, and RunItemResets keeps
    // that order.
    if (resetItem)
        Agree(resets, local, {item, ItemReset::Kind::Item});
    if (resetBelow)
        Agree(resets, local, {item, ItemReset::Kind::RestrictedBelow});
    RunItemResets(local);
    return true;
}

void FolderChecks::ResetRestrictedItems(FolderNode* item)
{
    if (!item)
        return;
    // Each test reads the pairs that the resets before it have left.
    if (IsRestrictedOrLocked(item->Data()))
        ResetItem(item);
    for (int i = 0; i < item->ChildCount(); ++i)
        ResetRestrictedItems(item->Child(i));
}

void FolderChecks::RunItemResets(const ItemResets& resets)
{
    for (const ItemReset& r : resets) {
        if (r.kind == ItemReset::Kind::Item)
            ResetItem(r.node);
        else
            ResetRestrictedItems(r.node);
    }
}

// --- system-folder advice

bool FolderChecks::CheckFolderAdvice(const QString& folder, uint8_t maxAccess, uint8_t maxVisibility, unsigned adviceId,
                                     const QString& name, bool ask, uint8_t value, bool isVisibility)
{
    FolderNode* item = nullptr;
    uint8_t access = 0;
    uint8_t visibility = 0;
    // Value 0 checks what the tree holds now. A folder that is not in the tree leaves both numbers
    // at 0 and passes.
    if (value == 0) {
        item = m_tree.FindItemByPath(folder, false);
        if (item) {
            access = item->Data().GetEffectiveAccess();
            visibility = item->Data().GetEffectiveVisibility();
        }
    } else if (isVisibility) {
        visibility = value;
    } else {
        access = value;
    }
    // Zero stands for not set and passes, so a proposed value is tested against one limit only.
    // With maxAccess 2, a proposed access of 2 passes and 3 brings up the advice.
    if ((access == 0 || access <= maxAccess) && (visibility == 0 || visibility <= maxVisibility))
        return true;
    DlgAdvisor* advisor = GetAdvisor();
    if (ask) {
        // Any answer but 0 lets the caller go on. The information form below offers no such choice
        // and ends in a refusal.
        if (advisor->Show(adviceId, ADVISOR_QUESTION, 1, name) != 0)
            return true;
    } else {
        advisor->Show(adviceId, ADVISOR_INFORMATION, 1, name);
    }
    // item is set only when existing values were checked, so a proposed change never moves the
    // selection.
    if (item)
        m_host.SelectItem(item, true);
    return false;
}

bool FolderChecks::CheckSystemFolder(FolderNode* item, uint8_t value, bool isVisibility)
{
    const WinFs& fs = m_tree.FileSystem();
    FolderTreeHost* treeHost = m_tree.Host();
    QString p;
    // For null or the root p stays empty, which turns this into a check of the whole tree instead
    // of one folder.
    if (item && !IsRoot(item))
        p = StripBackSlash(m_tree.GetItemPath(item));
    const bool hasP = !p.isEmpty();

    struct Row {
        QString folder;
        bool runs;
        uint8_t maxAccess;
        uint8_t maxVisibility;
        unsigned advice;
        QString name;
        bool ask;
    };
    // A row that names a folder runs for the whole tree or for that folder.
    auto forFolder = [&](const QString& folder) { return !folder.isEmpty() && (!hasP || PathEquals(p, folder)); };

    bool systemItem = false;
    if (hasP && item->Data().GetKind() == 0) {
        // A missing item has no attributes at all, not every one.
        const uint32_t attrs = fs.GetFileAttributes(p);
        systemItem = attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_SYSTEM);
    }
    const QString windowsDir = fs.GetWindowsDirectory();
    const QString windowsRoot = windowsDir.left(3);
    const bool onWindowsRoot =
        hasP && !windowsRoot.isEmpty() && (PathEquals(p, windowsRoot) || PathEquals(p, windowsRoot.left(2)));
    const QString profile = fs.GetSpecialFolderPath(CSIDL_PROFILE);
    // The empty test keeps a missing profile path from being turned into a parent folder.
    const QString profileParent = profile.isEmpty() ? QString() : StripBackSlash(StripFileName(profile));
    const QString home = treeHost ? treeHost->GetHomeDir() : QString();
    QString programFiles = fs.GetSpecialFolderPath(CSIDL_PROGRAM_FILES);
    if (programFiles.isEmpty())
        programFiles = QStringLiteral("C:\\Program Files");
    const QString users = QStringLiteral("Users");

    // Each row holds folder, whether it runs, highest access, highest visibility, advice id, name
    // and whether the user may override. The two home rows split the work: access 3 exceeds the
    // first row's limit of 2, while visibility 3 passes there and exceeds the second row's limit
    // of 1.
    const Row rows[] = {
        {p, systemItem, 1, 1, ADVICE_SYSTEM, QStringLiteral("System"), true},
        {windowsRoot, onWindowsRoot, 1, 1, ADVICE_NEVER, GetLangString(IDL_WINDOWS_DRIVE), false},
        {profile, forFolder(profile), 1, 1, ADVICE_NEVER, users, false},
        {profileParent, forFolder(profileParent), 1, 1, ADVICE_NEVER, users, false},
        {home, forFolder(home), 2, 3, ADVICE_PROGRAM_FOLDER_ACCESS, QString(), true},
        {home, hasP && forFolder(home), 3, 1, ADVICE_PROGRAM_FOLDER_HIDDEN, QString(), true},
        {windowsDir, forFolder(windowsDir), 1, 1, ADVICE_SYSTEM, QStringLiteral("Windows"), true},
        {fs.GetSystemDirectory(), forFolder(fs.GetSystemDirectory()), 2, 1, ADVICE_SYSTEM, QStringLiteral("System"),
         true},
        {fs.GetSpecialFolderPath(CSIDL_PERSONAL), forFolder(fs.GetSpecialFolderPath(CSIDL_PERSONAL)), 3, 2,
         ADVICE_USER_FOLDER, GetLangString(IDL_DOCUMENTS), true},
        {fs.GetSpecialFolderPath(CSIDL_DESKTOPDIRECTORY), forFolder(fs.GetSpecialFolderPath(CSIDL_DESKTOPDIRECTORY)), 2,
         1, ADVICE_USER_FOLDER, GetLangString(IDL_DESKTOP), true},
        {programFiles, forFolder(programFiles), 2, 1, ADVICE_SYSTEM, GetLangString(IDL_PROGRAM_FILES_FILTER), true},
        {fs.GetSpecialFolderPath(CSIDL_PROGRAM_FILESX86), forFolder(fs.GetSpecialFolderPath(CSIDL_PROGRAM_FILESX86)), 2,
         1, ADVICE_SYSTEM, GetLangString(IDL_PROGRAM_FILES_FILTER), true},
        {fs.GetSpecialFolderPath(CSIDL_COMMON_DESKTOPDIRECTORY),
         forFolder(fs.GetSpecialFolderPath(CSIDL_COMMON_DESKTOPDIRECTORY)), 2, 1, ADVICE_USER_FOLDER,
         GetLangString(IDL_DESKTOP), true},
    };
    // Rows are tried in order and the first refusal ends the check. A Yes only passes its own row,
    // so a folder that matches several rows can raise several questions.
    for (const Row& r : rows)
        if (r.runs &&
            !CheckFolderAdvice(r.folder, r.maxAccess, r.maxVisibility, r.advice, r.name, r.ask, value, isVisibility))
            return false;
    return true;
}
