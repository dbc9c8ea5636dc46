/*
 * Drives the protection wizard from a request to the change in the tree, with m_state as the
 * memory shared by the steps. Start turns the request into a mask of pages and a first state. The
 * page methods run twice, with leaving false to fill a fields struct and with leaving true to
 * check the answers and keep them, and their result tells whether to stay, go on, jump to a dialog
 * or close. Resets agreed to on the way are collected, not run. Apply then runs them and carries
 * out a deletion, a lock or a restriction, and End wipes the password text.
 */
#include "model/WizardRun.h"

#include "model/FolderChecks.h"
#include "model/FolderTree.h"
#include "model/FolderTreeCommands.h"
#include "platform/Crypto.h"
#include "platform/MsgService.h"
#include "platform/Texts.h"
#include "platform/WinFs.h"
#include "platform/WinPath.h"

#include <algorithm>

namespace {
// MAX_PATH counts the terminating null, so the longest path taken has 259 characters.
constexpr int kMaxWizardPath = MAX_PATH - 1;
constexpr int kMaxTypedPassword = 32;
constexpr unsigned kAllPages = 0xFF;

constexpr int TEXT_USER_SUFFIX = 40274;
constexpr int TEXT_VISIBILITY_QUESTION = 40289;
constexpr int TEXT_ACCESS_QUESTION = 40297;
constexpr int TEXT_NEW_PASSWORD_HEADER = 40307;
constexpr int TEXT_CHANGE_PASSWORD_HEADER = 40308;
constexpr int TEXT_IS_FILE = 40325;
constexpr int TEXT_NO_FOLDER = 40326;
constexpr int TEXT_NOT_FOUND = 40327;
constexpr int TEXT_ALREADY_LOCKED = 40328;
constexpr int TEXT_NOT_IN_TREE = 40329;
constexpr int TEXT_EMPTY_PATH = 40330;
constexpr int TEXT_EMPTY_PASSWORD = 40331;
constexpr int TEXT_DIGEST_DIFFERS = 40332;
constexpr int TEXT_SAME_AS_OTHER = 40333;
constexpr int TEXT_DELETE_PASSWORD = 40334;
constexpr int TEXT_NO_USER_KIND = 40335;
constexpr int TEXT_TOO_LONG = 40406;
constexpr int TEXT_MISMATCH = 40407;

// The flags that page 538 shows. PasswordPropertiesPage clears these bits and sets them again from
// its fields, so a bit outside this set passes through the page unchanged.
constexpr uint32_t kPropertyBits = FOLDER_PW_ANY_LOCAL_USER | FOLDER_PW_ANY_NETWORK_USER | FOLDER_PW_READ_ONLY |
                                   FOLDER_PW_NO_NOTIFY | FOLDER_PW_LOCK_ON_EXPLORER_CLOSE |
                                   FOLDER_PW_LOCK_ON_SCREEN_LOCK | FOLDER_PW_CLEAR_HISTORY;

struct PageId {
    unsigned bit;
    int dialogId;
};
// The rows must stand in ascending order of bit. GetNextPageId takes the first row above a bit and
// GetPrevPageId the last row below it, so a row out of order would send Next or Back to the wrong
// page.
constexpr PageId kPages[] = {
    {kWizSelectFolder, IDD_WIZ_SELECT_FOLDER},
    {kWizMethod, IDD_WIZ_METHOD},
    {kWizUser, IDD_WIZ_USER},
    {kWizVisibility, IDD_WIZ_VISIBILITY},
    {kWizAccess, IDD_WIZ_ACCESS},
    {kWizSelectPassword, IDD_WIZ_SELECT_PASSWORD},
    {kWizSetPassword, IDD_WIZ_SET_PASSWORD},
    {kWizPasswordProps, IDD_WIZ_PASSWORD_PROPS},
};

// Radio ids of the values 0-3.
constexpr int kVisibilityRadios[4] = {IDC_VIS_DEFAULT, IDC_VIS_VISIBLE, IDC_VIS_EMPTY, IDC_VIS_HIDDEN};
constexpr int kAccessRadios[4] = {IDC_ACC_DEFAULT, IDC_ACC_FULL, IDC_ACC_READ_ONLY, IDC_ACC_NO_ACCESS};

uint8_t Half(const AttrPair& p, bool isVisibility)
{
    return isVisibility ? p.m_visibility : p.m_access;
}

// Tells CheckTypedPassword whether an entry without text has a digest to compare with.
bool HashIsZero(const FolderPwHash& h)
{
    return std::all_of(h.begin(), h.end(), [](uint8_t b) { return b == 0; });
}

// Adds what is not there yet and keeps the order of first appearance: {A, B} with {B, C} gives {A,
// B, C}. A reset agreed to at two steps is thus listed once for RunItemResets.
void Append(ItemResets& to, const ItemResets& from)
{
    for (const ItemReset& r : from)
        if (std::find(to.begin(), to.end(), r) == to.end())
            to.push_back(r);
}
} // namespace

// The match is exact, so a mask of several bits gives 0 just as an unknown bit does.
int WizardPageBitToDialogId(unsigned bit)
{
    for (const PageId& p : kPages)
        if (p.bit == bit)
            return p.dialogId;
    return 0;
}

unsigned WizardDialogIdToPageBit(int dialogId)
{
    for (const PageId& p : kPages)
        if (p.dialogId == dialogId)
            return p.bit;
    return 0;
}

ProtectionWizardRun::ProtectionWizardRun(WizardHost& host) : m_host(host) {}

// A run dropped without Apply still has its password text wiped here.
ProtectionWizardRun::~ProtectionWizardRun()
{
    End();
}

FolderTree& ProtectionWizardRun::Tree() const
{
    return m_host.Attrs().Checks().Tree();
}

FolderChecks& ProtectionWizardRun::Checks() const
{
    return m_host.Attrs().Checks();
}

FolderCheckHost& ProtectionWizardRun::CheckHost() const
{
    return Checks().Host();
}

int ProtectionWizardRun::UserCount() const
{
    return CheckHost().GetUserCount();
}

bool ProtectionWizardRun::PathIsFolder(const QString& path) const
{
    return !path.isEmpty() && Tree().FileSystem().FolderExists(path);
}

bool ProtectionWizardRun::PathIsFile(const QString& path) const
{
    return !path.isEmpty() && Tree().FileSystem().FileExists(path);
}

QString ProtectionWizardRun::ResolveNetDrivePath(const QString& path) const
{
    // A path on a network-mapped drive letter is kept in its universal form,
    // as the driver sees it.
    if (path.size() >= 2 && path[1] == u':') {
        const int drive = GetDrive(path[0]);
        const WinFs& fs = Tree().FileSystem();
        if (drive >= 0 && fs.GetDriveType(drive) == DRIVE_REMOTE) {
            const QString unc = fs.GetUniversalName(path);
            // Without a universal name, or with one longer than 259 characters, the path keeps its
            // drive letter. PathIsOnNetwork therefore tests the drive type as well.
            if (!unc.isEmpty() && unc.size() <= kMaxWizardPath)
                return unc;
        }
    }
    return path;
}

QString ProtectionWizardRun::FormatWithPath(int textId) const
{
    return FormatMsg(GetLangString(textId), {m_state.path});
}

int ProtectionWizardRun::Tell(uint32_t icon, int textId, const QStringList& args) const
{
    return MsgFmt(m_owner, MB_OK | icon, textId, args);
}

// Has to follow a change of m_state.item and a call of RunItemResets, since the code after both
// decides by m_state.data. Without an item the data is null.
void ProtectionWizardRun::RefreshData()
{
    m_state.data = m_state.item ? FolderTree::GetItemData(m_state.item) : nullptr;
}

// --- start and navigation

bool ProtectionWizardRun::Start(const WizardRequest& request)
{
    // A true result ends the start before m_state is touched.
    if (m_host.EndLabelEditIfActive())
        return false;
    unsigned mask = request.mask & kAllPages;
    // With fewer than two users there is nothing to choose, and the restriction goes to user 0
    // unless the request names another.
    if ((mask & kWizUser) && UserCount() < 2)
        mask &= ~unsigned(kWizUser);
    m_state = WizardState();
    m_state.item = request.item;
    m_state.resets = request.resets;
    if (!request.path.isEmpty()) {
        // Kept whole: page 524 refuses a path that is too long.
        m_state.path = ResolveNetDrivePath(request.path);
        // A path in the request wins over its item: page 524 looks the item up again from the
        // path.
        m_state.item = nullptr;
        mask |= kWizSelectFolder;
    } else {
        // Without an item, the folder tree's selection is the one.
        const bool selection = !m_state.item;
        // An item named by the request is taken unchecked; a selection has to get through
        // SelectionPasses first. Without either, the path is empty and page 524 asks.
        if (selection)
            m_state.item = m_host.GetSelectedItem();
        m_state.path = m_state.item ? Tree().GetItemPath(m_state.item) : QString();
        if (!m_state.path.isEmpty() && (!selection || SelectionPasses(MethodOfMask(mask)))) {
            m_state.data = FolderTree::GetItemData(m_state.item);
            mask &= ~unsigned(kWizSelectFolder);
            m_state.isFolder = PathIsFolder(m_state.path);
        } else {
            // The root, or a selection refused: page 524 asks, filled with it.
            mask |= kWizSelectFolder;
        }
    }
    // Choosing among passwords makes no sense for an item known to have none. While the item is
    // still open, data is null and the page stays in the run.
    if ((mask & kWizSelectPassword) && m_state.data && !m_state.data->HasPasswords())
        mask &= ~unsigned(kWizSelectPassword);
    m_state.pwFlags = FOLDER_PW_ANY_LOCAL_USER;
    // One number of the request serves as password slot and as user id, and the method decides
    // which is read. A negative one leaves the user unset and the slot negative, to be filled in
    // by SelectPasswordPage or NormaliseSlot.
    m_state.slot = request.slotOrUser;
    if (request.slotOrUser >= 0)
        m_state.user = uint16_t(request.slotOrUser);
    m_state.mask = mask;
    m_state.method = MethodOfMask(mask);
    // Comes last because it reads the slot and the data set above, and replaces the flags just
    // preset with those of a stored entry.
    if (m_state.method == WizardMethod::Lock && m_state.data)
        LoadPasswordSlot();
    return true;
}

// Password pages alone mean Lock and restriction pages alone mean Restrict; both kinds or neither
// leave the method open. kWizAccess gives Restrict, while kWizAccess with kWizSetPassword gives
// None.
WizardMethod ProtectionWizardRun::MethodOfMask(unsigned mask)
{
    const bool passwordPages = mask & (kWizSetPassword | kWizPasswordProps);
    const bool restrictPages = mask & (kWizVisibility | kWizAccess);
    if (passwordPages == restrictPages)
        return WizardMethod::None; // page 532 decides
    return passwordPages ? WizardMethod::Lock : WizardMethod::Restrict;
}

// Needs an item, as Lock reads its data without a null test; Start calls it only with a path that
// is not empty, which implies one. The check that fills selectResets runs only after the one
// before it has passed. An open method passes here, and MethodPage makes the checks later.
bool ProtectionWizardRun::SelectionPasses(WizardMethod method)
{
    // No caller checked the selection: it gets the checks of page 524, and
    // only where none of them would show or ask anything is page 524 left
    // out; otherwise that page asks them on its Next.
    FolderNode* item = m_state.item;
    const FolderItemData* data = FolderTree::GetItemData(item);
    FolderChecks& checks = Checks();
    switch (method) {
    case WizardMethod::Restrict:
        return checks.CanRestrict(item, data, true) && checks.CanRestrict(item, data, false, &m_state.selectResets);
    case WizardMethod::Lock:
        return !data->HasPasswords() && checks.CanLock(item, data, true) &&
               checks.CanLock(item, data, false, &m_state.selectResets);
    case WizardMethod::None:
        break;
    }
    return true;
}

std::vector<unsigned> ProtectionWizardRun::PageBits() const
{
    std::vector<unsigned> bits;
    for (const PageId& p : kPages)
        if (m_state.mask & p.bit)
            bits.push_back(p.bit);
    return bits;
}

// fromBit need not be in the mask: 0 gives the first page of the run, and MethodPage passes
// kWizAccess to get past the restriction pages. 0 is returned when no page is left.
int ProtectionWizardRun::GetNextPageId(unsigned fromBit) const
{
    for (const PageId& p : kPages)
        if (p.bit > fromBit && (m_state.mask & p.bit))
            return p.dialogId;
    return 0;
}

// The loop goes on after a match, so the nearest page below fromBit wins, not the first of the
// run.
int ProtectionWizardRun::GetPrevPageId(unsigned fromBit) const
{
    int found = 0;
    for (const PageId& p : kPages)
        if (p.bit < fromBit && (m_state.mask & p.bit))
            found = p.dialogId;
    return found;
}

// The mask does not change when a method is chosen, so it can still hold an access page that a
// Lock run never showed. Plain Back would land there.
int ProtectionWizardRun::OnWizBack(unsigned fromBit) const
{
    const int prev = GetPrevPageId(fromBit);
    // The lock method skipped the user, visibility and access pages.
    if ((fromBit == kWizSelectPassword || fromBit == kWizSetPassword) && prev == IDD_WIZ_ACCESS &&
        (m_state.mask & kWizMethod))
        return IDD_WIZ_METHOD;
    return prev;
}

// A cancel by the user clears the method, so Apply(false) runs neither ApplyLock nor
// ApplyRestrict. With cancelSimulated set the wizard is closing itself after its last answer, and
// the method must stay for Apply to find it.
void ProtectionWizardRun::OnQueryCancel()
{
    if (!m_state.cancelSimulated)
        m_state.method = WizardMethod::None;
}

void ProtectionWizardRun::InitPage(int dialogId)
{
    // The flag is cleared at the first page of a run and left alone by later pages.
    if (!m_state.firstPageInitialised) {
        m_state.cancelSimulated = false;
        m_state.firstPageInitialised = true;
    }
    switch (dialogId) {
    // The item is dropped but the path stays, so page 524 opens filled in and finds the item anew
    // when it is left.
    case IDD_WIZ_SELECT_FOLDER:
        m_state.item = nullptr;
        m_state.data = nullptr;
        m_state.isFolder = true;
        break;
    case IDD_WIZ_VISIBILITY:
        m_state.visibility = 0;
        break;
    case IDD_WIZ_ACCESS:
        m_state.access = 0;
        break;
    case IDD_WIZ_SET_PASSWORD:
        LoadPasswordSlot();
        break;
    default:
        break;
    }
}

// Takes text and flags from the stored entry of the slot, or prepares a new password when the slot
// names none. With two entries, slot 1 loads the second, while slot 2 or -1 gives an empty new one
// for local users. The old text is wiped before it is replaced.
void ProtectionWizardRun::LoadPasswordSlot()
{
    const FolderPwList* list = m_state.data ? m_state.data->GetPwList() : nullptr;
    SecureWipe(m_state.password);
    if (list && m_state.slot >= 0 && m_state.slot < int(list->GetCount())) {
        const FolderPwEntry* e = list->GetEntry(uint32_t(m_state.slot));
        m_state.password = e->GetText().toString();
        m_state.pwFlags = e->GetFlags();
        m_state.newPassword = false;
    } else {
        m_state.pwFlags = FOLDER_PW_ANY_LOCAL_USER;
        m_state.newPassword = true;
    }
    m_state.deleteRequested = false;
    // Lets SetPasswordPage notice that another item was picked since, in which case text and flags
    // belong to the wrong item and are loaded again.
    m_state.slotLoadedFor = m_state.item;
}

// --- page 524

FolderNode* ProtectionWizardRun::AddFile(const QString& path)
{
    // Added as the folder tree's own command adds files: a change of the
    // document, which stays when the wizard is cancelled.
    if (AddFileItems(Tree(), {path}).inserted > 0)
        CheckHost().SetModified(true);
    // Null when the tree has no node for the file after the attempt; SelectFolderPage then tells
    // the user and stays.
    return Tree().FindItemByPath(path, false);
}

QString ProtectionWizardRun::BrowseStartFolder(const QString& comboText) const
{
    return PathIsFile(comboText) ? StripFileName(comboText) : comboText;
}

// A refusal shows a message or comes from the checks, and keeps the page. What was stored up to
// then, such as the path and the item, stays in m_state and is overwritten by the next attempt.
int ProtectionWizardRun::SelectFolderPage(SelectFolderFields& f, bool leaving)
{
    const bool lock = m_state.method == WizardMethod::Lock;
    if (!leaving) {
        // An undecided method gets no proposal from the selection; a path already in the run is
        // shown in either case.
        if (m_state.path.isEmpty() && m_state.method != WizardMethod::None)
            m_state.path = Tree().GetItemPath(m_host.GetSelectedItem());
        f.setComboText = !m_state.path.isEmpty();
        if (f.setComboText)
            f.comboText = m_state.path;
        f.lockOnly = lock;
        return kWizGoOn;
    }
    m_state.path = f.comboText;
    if (m_state.path.isEmpty()) {
        Tell(MB_ICONINFORMATION, TEXT_EMPTY_PATH);
        return kWizKeepPage;
    }
    // Too long for a Windows path: refused, never cut into another one.
    if (m_state.path.size() > kMaxWizardPath) {
        Tell(MB_ICONINFORMATION, lock ? TEXT_NO_FOLDER : TEXT_NOT_FOUND, {m_state.path});
        return kWizKeepPage;
    }
    // Done before the existence tests and the search, so that both work on the form of the path
    // that is kept.
    m_state.path = ResolveNetDrivePath(m_state.path);
    const bool isFile = PathIsFile(m_state.path);
    m_state.isFolder = PathIsFolder(m_state.path);
    if (lock && isFile) {
        Tell(MB_ICONINFORMATION, TEXT_IS_FILE, {m_state.path});
        return kWizKeepPage;
    }
    if (lock && !m_state.isFolder) {
        Tell(MB_ICONINFORMATION, TEXT_NO_FOLDER, {m_state.path});
        return kWizKeepPage;
    }
    if (!isFile && !m_state.isFolder) {
        Tell(MB_ICONINFORMATION, TEXT_NOT_FOUND, {m_state.path});
        return kWizKeepPage;
    }
    m_state.path = StripBackSlash(m_state.path);
    // A missing file is added to the tree, a missing folder is refused. Lock cannot reach the
    // adding, since it has turned away whatever is not a folder.
    FolderNode* item = Tree().FindItemByPath(m_state.path, true);
    if (!item && !m_state.isFolder)
        item = AddFile(m_state.path);
    if (!item) {
        Tell(MB_ICONINFORMATION, m_state.isFolder ? TEXT_NOT_IN_TREE : TEXT_NO_FOLDER, {m_state.path});
        return kWizKeepPage;
    }
    m_state.item = item;
    RefreshData();
    // The page may be left a second time with another item. Resets agreed to for the earlier one
    // would otherwise stay in AgreedResets and be run by Apply.
    m_state.selectResets.clear();
    if (m_state.method == WizardMethod::Restrict &&
        !Checks().CanRestrict(item, m_state.data, false, &m_state.selectResets))
        return kWizKeepPage;
    if (lock) {
        if (m_state.data->HasPasswords()) {
            Tell(MB_ICONINFORMATION, TEXT_ALREADY_LOCKED);
            return kWizKeepPage;
        }
        if (!Checks().CanLock(item, m_state.data, false, &m_state.selectResets))
            return kWizKeepPage;
    }
    CheckHost().SelectItem(item, false);
    return kWizGoOn;
}

// --- page 532

int ProtectionWizardRun::MethodPage(MethodFields& f, bool leaving)
{
    if (!leaving) {
        RefreshData();
        f.isFile = PathIsFile(m_state.path) || (m_state.data && m_state.data->IsFile());
        if (f.isFile) {
            f.lockChecked = false;
        } else {
            // Proposes Lock where there is no data, where passwords exist or where the item is
            // empty. An item with other values gets Restrict, because ApplyLock would clear its
            // attributes. A method already set is kept.
            if (m_state.method == WizardMethod::None)
                m_state.method = !m_state.data || m_state.data->HasPasswords() || m_state.data->IsEmpty()
                                     ? WizardMethod::Lock
                                     : WizardMethod::Restrict;
            f.lockChecked = m_state.method == WizardMethod::Lock;
        }
        f.question = FormatWithPath(IDL_WIZ_METHOD_QUESTION);
        return kWizGoOn;
    }
    m_state.method = f.lockChecked && !f.isFile ? WizardMethod::Lock : WizardMethod::Restrict;
    // Cleared before AgreedResets is called, so that an earlier answer on this page does not count
    // as agreed when the page is left again.
    m_state.methodResets.clear();
    ItemResets agreed = AgreedResets();
    if (m_state.method == WizardMethod::Restrict) {
        if (!Checks().CanRestrict(m_state.item, m_state.data, false, &m_state.methodResets, &agreed))
            return kWizKeepPage;
        return kWizGoOn;
    }
    if (!Checks().CanLock(m_state.item, m_state.data, false, &m_state.methodResets))
        return kWizKeepPage;
    m_host.RunIdleLoop();
    // Lock skips the user, visibility and access pages by asking for the page after the access
    // page. If none follows, the result is a plain kWizGoOn.
    const int next = GetNextPageId(kWizAccess);
    return next ? next : kWizGoOn;
}

// --- page 540

AttrPair ProtectionWizardRun::ShownUserAttr(uint16_t user) const
{
    // The resets agreed to are made when the run finishes; the pages show
    // the values the item will have by then. Before a restriction the checks
    // only ever agree to reset the item itself.
    const ItemResets agreed = AgreedResets();
    const ItemReset resetItem{m_state.item, ItemReset::Kind::Item};
    if (!m_state.data || std::find(agreed.begin(), agreed.end(), resetItem) != agreed.end())
        return AttrPair{};
    return m_state.data->GetUserAttr(user);
}

int ProtectionWizardRun::UserPage(UserFields& f, bool leaving)
{
    if (!leaving) {
        f.label = FormatWithPath(IDL_WIZ_USER_LABEL);
        f.rows.clear();
        const int count = UserCount();
        for (int id = 0; id < count; ++id) {
            UserRow row;
            row.user = uint16_t(id);
            row.text = m_host.GetUserNameById(uint16_t(id)).left(64);
            const AttrPair pair = ShownUserAttr(uint16_t(id));
            // A user with both halves 0 is listed by name alone; the others get their values
            // described behind the name.
            if (pair.m_access != 0 || pair.m_visibility != 0) {
                QString text = FormatMsg(QStringLiteral("%s: "), {row.text});
                AttrItemData::DescribeAttr(text, 256, id == 0, pair.m_access, pair.m_visibility);
                row.text = text;
            }
            f.rows.push_back(row);
        }
        // Must be read before the next step turns a missing user into 0, or Default would be
        // preselected instead of the current user.
        f.selectedUser = m_state.user.value_or(Tree().GetCurrentUser());
        if (!m_state.user)
            m_state.user = 0;
        return kWizGoOn;
    }
    // No row chosen (a Ctrl+click clears the list's selection) gives none,
    // which the value pages take as Default.
    m_state.user = f.selectedUser;
    return kWizGoOn;
}

// --- pages 525 and 526

int ProtectionWizardRun::RestrictPage(RestrictFields& f, AttrHalf half, bool leaving)
{
    const bool isVisibility = half == AttrHalf::Visibility;
    // A missing user becomes Default, and is stored so that both value pages and ApplyRestrict
    // work on the same one.
    const uint16_t user = m_state.user.value_or(0);
    m_state.user = user;
    if (!leaving) {
        QString suffix = QStringLiteral(":");
        if (UserCount() >= 2)
            suffix =
                FormatMsg(QStringLiteral(" %s '%s':"), {GetLangString(TEXT_USER_SUFFIX), m_host.GetUserNameById(user)});
        f.question =
            (FormatWithPath(isVisibility ? TEXT_VISIBILITY_QUESTION : TEXT_ACCESS_QUESTION) + suffix).left(511);
        f.value = Half(ShownUserAttr(user), isVisibility);
        // Value 2 of the visibility half is the IDC_VIS_EMPTY radio, which is offered for folders
        // only. A file that carries a 2 is shown as 0, the default, rather than with a disabled
        // choice selected.
        f.emptyEnabled = !isVisibility || m_state.isFolder;
        if (isVisibility && !m_state.isFolder && f.value == 2)
            f.value = 0;
        return kWizGoOn;
    }
    // 3 is the highest value the radio tables have; a 7 would become 3.
    const uint8_t value = std::min<uint8_t>(f.value, 3);
    (isVisibility ? m_state.visibility : m_state.access) = value;
    std::optional<AttrDecision>& kept = isVisibility ? m_state.visibilityDecision : m_state.accessDecision;
    // The earlier decision goes before AgreedResets is called, so its resets are not taken as
    // agreed when the page is left again. If DecideAttr then gives nothing, this half stays
    // undecided and ApplyRestrict leaves it out.
    kept.reset();
    const ItemResets agreed = AgreedResets();
    std::optional<AttrDecision> decision =
        m_host.Attrs().DecideAttr(m_state.item, user, m_state.data, {half, value}, &agreed);
    if (!decision)
        return kWizKeepPage;
    kept = std::move(decision);
    if (isVisibility)
        return kWizGoOn;
    // The access page is the restriction's last page.
    SimulateWizardCancel();
    return kWizClosed;
}

// Gives the text id of the note for a radio, 0 for an unknown id. The default and empty choices
// have one text for files and folders alike.
int ProtectionWizardRun::ShowRestrictDescription(int radioId) const
{
    const bool folder = m_state.isFolder;
    switch (radioId) {
    case IDC_VIS_DEFAULT:
        return IDL_WIZ_VIS_DEFAULT_NOTE;
    case IDC_VIS_HIDDEN:
        return folder ? IDL_WIZ_VIS_HIDDEN_FOLDER_NOTE : IDL_WIZ_VIS_HIDDEN_FILE_NOTE;
    case IDC_VIS_EMPTY:
        return IDL_WIZ_VIS_EMPTY_NOTE;
    case IDC_VIS_VISIBLE:
        return folder ? IDL_WIZ_VIS_VISIBLE_FOLDER_NOTE : IDL_WIZ_VIS_VISIBLE_FILE_NOTE;
    case IDC_ACC_DEFAULT:
        return IDL_WIZ_ACC_DEFAULT_NOTE;
    case IDC_ACC_NO_ACCESS:
        return folder ? IDL_WIZ_ACC_NONE_FOLDER_NOTE : IDL_WIZ_ACC_NONE_FILE_NOTE;
    case IDC_ACC_READ_ONLY:
        return folder ? IDL_WIZ_ACC_READ_ONLY_FOLDER_NOTE : IDL_WIZ_ACC_READ_ONLY_FILE_NOTE;
    case IDC_ACC_FULL:
        return folder ? IDL_WIZ_ACC_FULL_FOLDER_NOTE : IDL_WIZ_ACC_FULL_FILE_NOTE;
    default:
        return 0;
    }
}

// The value is the index into the table, held to 3 at most: access 2 gives IDC_ACC_READ_ONLY, and
// 9 gives IDC_ACC_NO_ACCESS.
int RestrictRadioOf(AttrHalf half, uint8_t value)
{
    const int* radios = half == AttrHalf::Visibility ? kVisibilityRadios : kAccessRadios;
    return radios[std::min<int>(value, 3)];
}

// --- page 539

int ProtectionWizardRun::SelectPasswordPage(SelectPasswordFields& f, bool leaving)
{
    const FolderPwList* list = m_state.data ? m_state.data->GetPwList() : nullptr;
    const int count = list ? int(list->GetCount()) : 0;
    if (!leaving) {
        f.label = FormatWithPath(IDL_WIZ_SELECT_PASSWORD_LABEL);
        if (m_state.slot < 0)
            m_state.slot = 0;
        f.radios.clear();
        for (int i = 0; i < count; ++i) {
            const uint32_t flags = list->GetEntry(uint32_t(i))->GetFlags();
            const bool network = flags & FOLDER_PW_ANY_NETWORK_USER;
            // An entry with neither user flag counts as one for local users, as on page 538. Flags
            // 0 give the local text, the network flag alone the network text, both flags the text
            // for any user.
            const bool local = (flags & FOLDER_PW_ANY_LOCAL_USER) || !network;
            const int who = local && network ? IDL_PW_ANY_USER
                            : local          ? IDL_PW_ANY_LOCAL_USER
                                             : IDL_PW_ANY_NETWORK_USER;
            const int what = (flags & FOLDER_PW_READ_ONLY) ? IDL_PW_READ_ONLY : IDL_PW_FULL_ACCESS;
            f.radios << (QStringLiteral("%1. ").arg(i + 1) + GetLangString(who) + QStringLiteral(", ") +
                         GetLangString(what))
                            .left(MAX_PATH - 1);
        }
        // The row for adding follows the stored entries, so its index equals count: with two
        // passwords it is radio 2. A full set has no such row.
        if (count < FOLDER_PW_MAX_ENTRIES)
            f.radios << GetLangString(IDL_ADD_PASSWORD);
        f.checked = std::min<int>(m_state.slot, int(f.radios.size()) - 1);
        return kWizGoOn;
    }
    // The radio index is the slot. A missing choice, given as a negative index, becomes the first
    // one.
    m_state.slot = std::clamp(f.checked, 0, FOLDER_PW_MAX_ENTRIES - 1);
    SecureWipe(m_state.password);
    if (list) {
        if (m_state.slot < count) {
            const FolderPwEntry* e = list->GetEntry(uint32_t(m_state.slot));
            m_state.password = e->GetText().toString();
            m_state.pwFlags = e->GetFlags();
        } else {
            // A new password starts without flags; page 538 shows that as local users ticked and
            // notification on.
            m_state.pwFlags = 0;
        }
    }
    m_state.newPassword = m_state.slot == count;
    m_state.deleteRequested = false;
    m_state.slotLoadedFor = m_state.item;
    return kWizGoOn;
}

// --- page 537

void ProtectionWizardRun::NormaliseSlot()
{
    // A run that was given no slot writes a new password, never over a
    // stored one.
    if (m_state.slot < 0) {
        // The slot after the last entry means a new password: with three stored it is 3. For a
        // full set it equals FOLDER_PW_MAX_ENTRIES, which ApplyLock refuses.
        const FolderPwList* list = m_state.data ? m_state.data->GetPwList() : nullptr;
        m_state.slot = list ? int(list->GetCount()) : 0;
    }
}

int ProtectionWizardRun::SetPasswordPage(SetPasswordFields& f, bool leaving)
{
    if (!leaving) {
        NormaliseSlot();
        if (m_state.slotLoadedFor != m_state.item)
            LoadPasswordSlot();
        f.label = FormatWithPath(IDL_WIZ_SET_PASSWORD_LABEL);
        // Both fields get the stored text, so a password left as it is passes the comparison. An
        // entry known only by its digest leaves them empty.
        f.first = m_state.password;
        f.second = m_state.password;
        f.headerId = m_state.newPassword ? TEXT_NEW_PASSWORD_HEADER : TEXT_CHANGE_PASSWORD_HEADER;
        f.deleteShown = !m_state.newPassword;
        return kWizGoOn;
    }
    const int result = CheckTypedPassword(f.first, f.second);
    if (result == kWizGoOn) {
        SecureWipe(m_state.password);
        m_state.password = f.first;
    }
    // The typed texts are wiped after a refusal too, not just when one is accepted.
    SecureWipe(f.first);
    SecureWipe(f.second);
    return result;
}

// Checks in a fixed order and stops at the first failure: empty, different lengths, too long,
// different text, digest, clash with another slot. m_state is read but not changed;
// SetPasswordPage stores the text when the result is kWizGoOn.
int ProtectionWizardRun::CheckTypedPassword(const QString& first, const QString& second)
{
    const FolderPwList* list = m_state.data ? m_state.data->GetPwList() : nullptr;
    const int count = list ? int(list->GetCount()) : 0;
    const FolderPwEntry* stored = list && !m_state.newPassword && m_state.slot >= 0 && m_state.slot < count
                                      ? list->GetEntry(m_state.slot)
                                      : nullptr;
    const uint32_t kExclamation = MB_ICONEXCLAMATION;
    if (first.isEmpty()) {
        Tell(kExclamation, TEXT_EMPTY_PASSWORD);
        return kWizKeepPage;
    }
    // Stands before the length limit, so 40 and 33 characters are reported as a mismatch, and two
    // equal texts of 40 as too long.
    if (first.size() != second.size()) {
        Tell(kExclamation, TEXT_MISMATCH);
        return kWizKeepPage;
    }
    // The limit is for a new text; a stored one passes as it is.
    const bool unchangedStored = stored && !stored->GetText().isEmpty() && stored->GetText() == first;
    if (first.size() > kMaxTypedPassword && !unchangedStored) {
        Tell(kExclamation, TEXT_TOO_LONG, {QString::number(kMaxTypedPassword)});
        return kWizKeepPage;
    }
    if (first != second) {
        Tell(kExclamation, TEXT_MISMATCH);
        return kWizKeepPage;
    }
    // The entry has a digest but no text, so the typed text is hashed and compared. A difference
    // does not refuse it: the user may answer Yes and replace the password.
    if (stored && stored->GetText().isEmpty() && !HashIsZero(stored->GetHash())) {
        if (CalcFolderPWHash(first) != stored->GetHash() &&
            Msg(m_owner, MB_YESNO | MB_ICONEXCLAMATION, TEXT_DIGEST_DIFFERS) != IDYES)
            return kWizKeepPage;
    }
    for (int i = 0; i < count; ++i) {
        // The slot being edited is left out, or an unchanged password would clash with itself.
        if (i == m_state.slot)
            continue;
        if (list->GetEntry(uint32_t(i))->GetText() == first) {
            Tell(kExclamation, TEXT_SAME_AS_OTHER);
            return kWizKeepPage;
        }
    }
    return kWizGoOn;
}

// Records the wish and closes the wizard; the entry is removed in Apply, which looks at
// deleteRequested before the method.
bool ProtectionWizardRun::OnDeletePassword()
{
    if (Msg(m_owner, MB_YESNO | MB_ICONQUESTION, TEXT_DELETE_PASSWORD) != IDYES)
        return false;
    m_state.deleteRequested = true;
    SimulateWizardCancel();
    return true;
}

// --- page 538

bool ProtectionWizardRun::PathIsOnNetwork() const
{
    if (IsNetworkPath(m_state.path))
        return true;
    // Covers a mapped drive whose path was not turned into a universal name. The colon is
    // required, so a first letter alone does not count as a drive.
    const int drive = m_state.path.isEmpty() ? -1 : GetDrive(m_state.path[0]);
    return drive >= 0 && m_state.path.size() >= 2 && m_state.path[1] == u':' &&
           Tree().FileSystem().GetDriveType(drive) == DRIVE_REMOTE;
}

int ProtectionWizardRun::PasswordPropertiesPage(PasswordPropertiesFields& f, bool leaving)
{
    if (!leaving) {
        NormaliseSlot();
        f.label = FormatWithPath(IDL_WIZ_PROPERTIES_LABEL);
        const uint32_t flags = m_state.pwFlags;
        // With neither user flag stored, local is ticked, so the page does not open in the state
        // it refuses on leaving.
        f.local = (flags & FOLDER_PW_ANY_LOCAL_USER) || !(flags & FOLDER_PW_ANY_NETWORK_USER);
        f.network = flags & FOLDER_PW_ANY_NETWORK_USER;
        // For a folder that itself lies on the network, the choice for network users is disabled
        // and unticked whatever the flags say. Local must then stay ticked for the page to be
        // left.
        f.networkEnabled = !PathIsOnNetwork();
        if (!f.networkEnabled)
            f.network = false;
        f.readOnly = flags & FOLDER_PW_READ_ONLY;
        f.lockOnExplorerClose = flags & FOLDER_PW_LOCK_ON_EXPLORER_CLOSE;
        // Stored the other way round: the flag means no notification, the box means notify.
        f.notify = !(flags & FOLDER_PW_NO_NOTIFY);
        f.lockOnScreenLock = flags & FOLDER_PW_LOCK_ON_SCREEN_LOCK;
        f.clearHistory = flags & FOLDER_PW_CLEAR_HISTORY;
        return kWizGoOn;
    }
    if (!f.local && !f.network) {
        Tell(MB_ICONEXCLAMATION, TEXT_NO_USER_KIND);
        return kWizKeepPage;
    }
    uint32_t flags = m_state.pwFlags & ~kPropertyBits;
    if (f.local)
        flags |= FOLDER_PW_ANY_LOCAL_USER;
    if (f.network)
        flags |= FOLDER_PW_ANY_NETWORK_USER;
    if (f.readOnly)
        flags |= FOLDER_PW_READ_ONLY;
    if (f.lockOnExplorerClose)
        flags |= FOLDER_PW_LOCK_ON_EXPLORER_CLOSE;
    if (!f.notify)
        flags |= FOLDER_PW_NO_NOTIFY;
    if (f.lockOnScreenLock)
        flags |= FOLDER_PW_LOCK_ON_SCREEN_LOCK;
    if (f.clearHistory)
        flags |= FOLDER_PW_CLEAR_HISTORY;
    m_state.pwFlags = flags;
    m_host.RunIdleLoop();
    return kWizGoOn;
}

// --- applying the result

ItemResets ProtectionWizardRun::AgreedResets() const
{
    // Built anew at each call in the order of the steps: the request, page 524, page 532, then the
    // visibility and access decisions. A step that clears its own part before calling this sees
    // only what the others agreed to.
    ItemResets all = m_state.resets;
    Append(all, m_state.selectResets);
    Append(all, m_state.methodResets);
    if (m_state.visibilityDecision)
        Append(all, m_state.visibilityDecision->m_resets);
    if (m_state.accessDecision)
        Append(all, m_state.accessDecision->m_resets);
    return all;
}

bool ProtectionWizardRun::Apply(bool finished)
{
    // A wizard that closed itself arrives here unfinished but with its method still set, and
    // counts as finished. After a cancel by the user the method is None, and nothing is locked or
    // restricted.
    bool result = finished;
    if (!result && m_state.method != WizardMethod::None)
        result = true;
    bool applied = false;
    if (m_state.deleteRequested && m_state.data)
        applied = ApplyDeletion();
    else if (result && m_state.method == WizardMethod::Lock)
        applied = ApplyLock();
    else if (result && m_state.method == WizardMethod::Restrict)
        applied = ApplyRestrict();
    if (applied && m_state.item) {
        // The effective values are recomputed for the current user, whichever user the change was
        // made for.
        Tree().RecomputeFromParent(m_state.item, Tree().GetCurrentUser());
        // Shows the list in which the changed item is to be found. The folder tree view stays, and
        // a deletion leaves the view as it is.
        if (!m_state.deleteRequested && m_host.GetViewMode() != FolderTreeView)
            m_host.SwitchView(m_state.method == WizardMethod::Lock ? LockedView : RestrictedView);
        CheckHost().RefreshListViews();
        m_host.RunIdleLoop();
    }
    CheckHost().RefreshListViews();
    // Must follow the apply step, since ApplyLock reads the password text that End wipes.
    End();
    return applied;
}

bool ProtectionWizardRun::ApplyDeletion()
{
    // The resets run first because they can take passwords away. The list is fetched and the slot
    // range tested only afterwards.
    Checks().RunItemResets(AgreedResets());
    RefreshData();
    const FolderPwList* list = m_state.data ? m_state.data->GetPwList() : nullptr;
    if (!list || m_state.slot < 0 || m_state.slot >= int(list->GetCount()))
        return false;
    const uint32_t slot = uint32_t(m_state.slot);
    Tree().ChangeItemData(m_state.item, [slot](FolderItemData& d) {
        FolderPwList* pw = d.GetPwList();
        pw->RemoveEntry(slot);
        // The legacy lock follows the password in slot 0. Deleting slot 0 of {A, B} moves B there,
        // so the lock is encoded again from B; deleting slot 1 leaves it alone. When no entry
        // remains, the passwords are cleared altogether.
        if (pw->GetCount() == 0) {
            d.ClearPasswords();
        } else if (slot == 0) {
            QString first = pw->GetEntry(0)->GetText().toString();
            d.SetLegacyLock(Encode_New(first));
            SecureWipe(first);
        }
    });
    CheckHost().SetModified(true);
    return true;
}

bool ProtectionWizardRun::ApplyLock()
{
    if (!m_state.item)
        return false;
    Checks().RunItemResets(AgreedResets());
    // The data is read again after the resets, and a file is turned away here even if the pages
    // let it through.
    RefreshData();
    if (!m_state.data || m_state.data->IsFile())
        return false;
    NormaliseSlot();
    const FolderPwList* list = m_state.data->GetPwList();
    const int count = list ? int(list->GetCount()) : 0;
    const int slot = m_state.slot;
    // A slot below count overwrites an entry, a slot equal to count adds one, and a higher one
    // would leave a gap. With two stored, 1 overwrites, 2 adds and 3 is refused.
    const bool existing = slot < count;
    // A new password needs a text, and a set holds four at most.
    if (slot >= FOLDER_PW_MAX_ENTRIES || slot > count || (!existing && m_state.password.isEmpty()))
        return false;
    // The clearing has to come before ApplyLockPreset, or it would take away the values the preset
    // has just stored.
    Tree().ChangeItemData(m_state.item, [](FolderItemData& d) { d.ClearAttributes(); });
    m_host.Attrs().ApplyLockPreset(m_state.item, m_state.data);
    const QString& text = m_state.password;
    const uint32_t flags = m_state.pwFlags;
    Tree().ChangeItemData(m_state.item, [&](FolderItemData& d) {
        FolderPwList& pw = d.EnsurePwList();
        if (existing && text.isEmpty()) {
            // Known only by its digest: only its properties change.
            FolderPwEntry* e = pw.GetEntry(uint32_t(slot));
            pw.SetEntry(uint32_t(slot), flags, e->GetHash(), e->GetText().toString());
        } else {
            pw.SetPassword(uint32_t(slot), text, flags);
        }
        // Keeps the legacy lock in step with the first password. Without a text there is nothing
        // to encode, and the present lock stays.
        if (slot == 0 && !text.isEmpty())
            d.SetLegacyLock(Encode_New(text));
    });
    CheckHost().SetModified(true);
    return true;
}

bool ProtectionWizardRun::ApplyRestrict()
{
    // One decided half is enough: a run with the visibility page alone leaves the access decision
    // empty, and the loop below skips it.
    if (!m_state.item || !m_state.data || (!m_state.visibilityDecision && !m_state.accessDecision))
        return false;
    Checks().RunItemResets(AgreedResets());
    RefreshData();
    // Passwords go only with the administrator's Yes, which reset them.
    if (m_state.data->HasPasswords())
        return false;
    const uint16_t user = m_state.user.value_or(0);
    AttrCommands& attrs = m_host.Attrs();
    for (AttrHalf half : {AttrHalf::Visibility, AttrHalf::Access}) {
        std::optional<AttrDecision>& d =
            half == AttrHalf::Visibility ? m_state.visibilityDecision : m_state.accessDecision;
        if (!d)
            continue;
        // Passes the value on with an empty list of resets, because RunItemResets has already run
        // them above.
        AttrDecision decided{d->m_value, {}};
        attrs.StoreAttr(m_state.item, user, m_state.data, half, decided);
    }
    return true;
}

void ProtectionWizardRun::End()
{
    SecureWipe(m_state.password);
}
