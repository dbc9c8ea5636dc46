/*
 * Turns attribute commands into stored values in two stages. DecideAttr works out the value and
 * runs the guards without storing anything, and StoreAttr carries out the resets, writes the value
 * and brings the tree, the lists and the modified mark up to date. SetAttr joins the two for
 * callers that need no pause between them. An item with a folder node is written through the
 * folder tree, one without through the filter list. Values are kept per user, but the command
 * states and the recompute follow the tree's current user, who need not be the user being changed.
 */
#include "model/AttrCommands.h"

#include "model/FilterList.h"
#include "model/FolderTree.h"
#include "model/UserList.h"
#include "platform/Advisor.h"
#include "platform/CmdTarget.h"
#include "platform/MsgService.h"
#include "platform/Resource.h"
#include "platform/Texts.h"

#include <algorithm>

namespace {
// The first two are plain messages that go with a refusal. The two advice ids below are questions,
// and an answer of 0 refuses the command.
constexpr int TEXT_ROOT_ITEM = 40469;
constexpr int TEXT_HIDE_DRIVE = 40468;
constexpr unsigned ADVICE_HIDE_WITH_SETTINGS_BELOW = 40336;
constexpr unsigned ADVICE_SHOW_BELOW_HIDDEN = 40337;

uint8_t Half(const AttrPair& p, AttrHalf half)
{
    return half == AttrHalf::Visibility ? p.m_visibility : p.m_access;
}

AttrHalf HalfOf(bool visibility)
{
    return visibility ? AttrHalf::Visibility : AttrHalf::Access;
}
} // namespace

std::optional<AttrCommandArgs> AttrCommandOf(int id)
{
    // Command ids lie two apart, so an id at an odd distance from the first is no command.
    // Visibility and access follow each other without a gap: 34005 gives n = 2, visibility 2, and
    // 34011 gives n = 5, access 1.
    if (id >= ID_VISIBILITY_DEFAULT && id <= ID_ACCESS_NONE && (id - ID_VISIBILITY_DEFAULT) % 2 == 0) {
        const int n = (id - ID_VISIBILITY_DEFAULT) / 2; // 0-7
        return AttrCommandArgs{HalfOf(n < 4), uint8_t(n % 4), AttrChange::Set};
    }
    if (id >= ID_TOGGLE_VISIBLE && id <= ID_TOGGLE_NO_ACCESS && (id - ID_TOGGLE_VISIBLE) % 2 == 0) {
        // Toggles have no command for value 0, hence three per half and the + 1: 34025 gives n =
        // 4, access 2.
        const int n = (id - ID_TOGGLE_VISIBLE) / 2; // 0-5
        return AttrCommandArgs{HalfOf(n < 3), uint8_t(n % 3 + 1), AttrChange::Toggle};
    }
    return std::nullopt;
}

uint16_t AttrCommands::GetCurrentUser() const
{
    return m_checks.Tree().GetCurrentUser();
}

AttrCmdState AttrCommands::GetAttrCmdState(const AttrItemData* data, AttrHalf half, uint8_t value) const
{
    AttrCmdState state;
    if (data) {
        const uint8_t own = Half(data->GetUserAttr(GetCurrentUser()), half);
        const uint8_t cap = Half(data->GetCaps(), half);
        state.check = own == value;
        // A cap of 0 sets no limit. With a cap of 2 the commands for 0, 1 and 2 are enabled and
        // the one for 3 is disabled.
        state.enable = !(cap != 0 && value > cap);
    }
    return state;
}

void AttrCommands::UpdateAttrCmdUI(CCmdUI* ui, const AttrItemData* data, AttrHalf half, uint8_t value) const
{
    if (!ui)
        return;
    const AttrCmdState state = GetAttrCmdState(data, half, value);
    ui->SetCheck(state.check ? 1 : 0);
    ui->Enable(state.enable);
}

uint8_t AttrCommands::ClampAttrValue(uint16_t user, const AttrItemData* data, AttrCommandArgs args)
{
    uint8_t value = args.value;
    if (!data)
        return value;
    const AttrPair own = data->GetUserAttr(user);
    const AttrPair caps = data->GetCaps();
    if (args.half == AttrHalf::Visibility && data->IsFile() && value == 2)
        value = 3;
    if (value > Half(caps, args.half))
        value = Half(caps, args.half);
    // Tested last, so that the adjusted value is compared and not the requested one. On a file
    // that holds 3, with a visibility cap of 3, a toggle of 2 has become 3 by now, matches and
    // gives 0.
    if (args.change == AttrChange::Toggle && value == Half(own, args.half))
        value = 0;
    return value;
}

std::optional<AttrDecision> AttrCommands::DecideAttr(FolderNode* item, uint16_t user, const AttrItemData* data,
                                                     AttrCommandArgs args, const ItemResets* agreed)
{
    // The root selected (no selection) reaches here without item data.
    if (!data)
        return std::nullopt;
    FolderTree& tree = m_checks.Tree();
    FolderCheckHost& host = m_checks.Host();
    if (item && item == tree.GetRootItem()) {
        Msg(host.GetMainWnd(), MB_OK | MB_ICONINFORMATION, TEXT_ROOT_ITEM);
        return std::nullopt;
    }
    // Resets gather in this local decision. If a later guard refuses, they are dropped with it,
    // and none has been carried out.
    AttrDecision decision;
    // Decided on the value that would be stored: a toggle back to Default
    // removes a value and neither asks about nor resets passwords.
    const uint8_t v = ClampAttrValue(user, data, args);
    const bool isVisibility = args.half == AttrHalf::Visibility;
    decision.m_value = v;
    // Only values of 2 and above restrict, so Default and 1 skip this guard. IsFolderItem has to
    // be tested before the cast to FolderItemData.
    if (item && v >= 2 && data->IsFolderItem() &&
        !m_checks.CanRestrict(item, static_cast<const FolderItemData*>(data), false, &decision.m_resets, agreed))
        return std::nullopt;
    if (item && v != 0 && !m_checks.CheckSystemFolder(item, v, isVisibility))
        return std::nullopt;
    // Access changes are settled here, and so is every change without a folder node. What follows
    // concerns only how visibility fits the item's place in the tree.
    if (!isVisibility || !item)
        return decision;
    // Data that is not a folder item counts as kind 0 and so passes the refusal for hiding below.
    const uint32_t kind = data->IsFolderItem() ? static_cast<const FolderItemData*>(data)->GetKind() : 0;
    if (v == 3) {
        if (kind > 0) {
            Msg(host.GetMainWnd(), MB_OK | MB_ICONINFORMATION, TEXT_HIDE_DRIVE);
            return std::nullopt;
        }
        // The question comes up only when something below has a setting that is neither default
        // nor hidden; otherwise hiding goes ahead unasked.
        if (!tree.DescendantsDefaultOrHidden(item) &&
            GetAdvisor()->Show(ADVICE_HIDE_WITH_SETTINGS_BELOW, ADVISOR_QUESTION, 1) == 0)
            return std::nullopt;
    } else if (v == 1 || v == 2) {
        // The reverse case: a value of 1 or 2 below a hidden ancestor needs a confirmation.
        // Default (0) reaches neither branch and raises no question.
        if (!tree.NoAncestorHidden(item) && GetAdvisor()->Show(ADVICE_SHOW_BELOW_HIDDEN, ADVISOR_QUESTION, 1) == 0)
            return std::nullopt;
    }
    return decision;
}

void AttrCommands::WriteUserAttr(FolderNode* item, const AttrItemData* data, uint16_t user, uint8_t access,
                                 uint8_t visibility)
{
    // The data pointer is const here on purpose of the call chain: the write goes through the
    // owner of the item. Without a node and without a filter list nothing is written.
    if (item) {
        // A folder item's data changes through its tree, which tells the views.
        m_checks.Tree().SetUserAttr(item, user, access, visibility);
        return;
    }
    // A filter row's data changes through its list, which tells the filters
    // view.
    if (m_filters)
        m_filters->ChangeRowData(m_filters->FindRowOfData(data),
                                 [&](FilterItemData& d) { d.SetUserAttr(user, access, visibility); });
}

void AttrCommands::StoreAttr(FolderNode* item, uint16_t user, const AttrItemData* data, AttrHalf half,
                             const AttrDecision& decision)
{
    if (!data)
        return;
    m_checks.RunItemResets(decision.m_resets);
    // Read after the resets, so that a reset pair stays reset.
    const AttrPair own = data->GetUserAttr(user);
    const bool isVisibility = half == AttrHalf::Visibility;
    // A pair is written whole, so the half that is not being changed is passed back as just read.
    // Setting visibility 3 on a pair of access 2, visibility 1 writes access 2, visibility 3.
    const uint8_t access = isVisibility ? own.m_access : decision.m_value;
    const uint8_t visibility = isVisibility ? decision.m_value : own.m_visibility;
    FolderTree& tree = m_checks.Tree();
    WriteUserAttr(item, data, user, access, visibility);
    // Has to follow the write, since the recompute works from the stored values, and precede the
    // list refresh.
    tree.RecomputeFromParent(item, GetCurrentUser());
    m_checks.Host().RefreshListViews();
    m_checks.Host().SetModified(true);
}

bool AttrCommands::SetAttr(FolderNode* item, uint16_t user, const AttrItemData* data, AttrCommandArgs args)
{
    const std::optional<AttrDecision> decision = DecideAttr(item, user, data, args);
    // A refusal returns before StoreAttr, so resets already agreed to are not carried out either.
    if (!decision)
        return false;
    StoreAttr(item, user, data, args.half, *decision);
    return true;
}

int AttrCommands::ApplyLockPreset(FolderNode* item, const AttrItemData* data)
{
    // User 0 is the Default pair, and access comes before visibility in the arguments. Unlike
    // StoreAttr, this path neither recomputes the tree nor refreshes the lists itself.
    if (data)
        WriteUserAttr(item, data, 0, 3, 2);
    m_checks.Host().SetModified(true);
    return 1;
}

QString AttrCommands::GetAttrCaption(AttrHalf half, const QString& currentUserName, int userCount, int capacity)
{
    QString caption;
    // The user's name appears only when there are at least two users to tell apart; an empty name
    // is replaced by the default user's text.
    if (userCount >= 2) {
        const QString name = currentUserName.isEmpty() ? GetLangString(IDL_DEFAULT_USER) : currentUserName;
        caption = FormatMsg(
            GetLangString(half == AttrHalf::Visibility ? IDL_VISIBILITY_MENU_OF_USER : IDL_ACCESS_MENU_OF_USER),
            {name});
    } else {
        caption = GetLangString(half == AttrHalf::Visibility ? IDL_VISIBILITY_MENU : IDL_ACCESS_MENU);
    }
    // The capacity counts a terminator, so 260 leaves 259 characters. The lower bound of 0 matters
    // because left() with a negative count returns the whole string.
    return caption.left(std::max(capacity - 1, 0));
}
