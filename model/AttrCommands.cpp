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
constexpr int TEXT_ROOT_ITEM = 40469;
constexpr int TEXT_HIDE_DRIVE = 40468;
constexpr unsigned ADVICE_HIDE_WITH_SETTINGS_BELOW = 40336;
constexpr unsigned ADVICE_SHOW_BELOW_HIDDEN = 40337;

uint8_t Half(const AttrPair& p, bool isVisibility)
{
    return isVisibility ? p.m_visibility : p.m_access;
}
} // namespace

std::optional<AttrCommandArgs> AttrCommandOf(int id)
{
    if (id >= ID_VISIBILITY_DEFAULT && id <= ID_ACCESS_NONE && (id - ID_VISIBILITY_DEFAULT) % 2 == 0) {
        const int n = (id - ID_VISIBILITY_DEFAULT) / 2; // 0-7
        return AttrCommandArgs{n < 4, uint8_t(n % 4), false};
    }
    if (id >= ID_TOGGLE_VISIBLE && id <= ID_TOGGLE_NO_ACCESS && (id - ID_TOGGLE_VISIBLE) % 2 == 0) {
        const int n = (id - ID_TOGGLE_VISIBLE) / 2; // 0-5
        return AttrCommandArgs{n < 3, uint8_t(n % 3 + 1), true};
    }
    return std::nullopt;
}

uint16_t AttrCommands::GetCurrentUser() const
{
    return m_checks.Tree().GetCurrentUser();
}

void AttrCommands::GetAttrCmdState(const AttrItemData* data, bool isVisibility, uint8_t value, bool* enable,
                                   bool* check) const
{
    bool on = false;
    bool checked = false;
    if (data) {
        const uint8_t own = Half(data->GetUserAttr(GetCurrentUser()), isVisibility);
        const uint8_t cap = Half(data->GetCaps(), isVisibility);
        checked = own == value;
        on = !(cap != 0 && value > cap);
    }
    if (enable)
        *enable = on;
    if (check)
        *check = checked;
}

void AttrCommands::UpdateAttrCmdUI(CCmdUI* ui, const AttrItemData* data, bool isVisibility, uint8_t value) const
{
    if (!ui)
        return;
    bool enable = false;
    bool check = false;
    GetAttrCmdState(data, isVisibility, value, &enable, &check);
    ui->SetCheck(check ? 1 : 0);
    ui->Enable(enable);
}

uint8_t AttrCommands::ClampAttrValue(uint16_t user, const AttrItemData* data, bool isVisibility, uint8_t value,
                                     bool toggle)
{
    if (!data)
        return value;
    const AttrPair own = data->GetUserAttr(user);
    const AttrPair caps = data->GetCaps();
    if (isVisibility && data->IsFile() && value == 2)
        value = 3;
    if (value > Half(caps, isVisibility))
        value = Half(caps, isVisibility);
    if (toggle && value == Half(own, isVisibility))
        value = 0;
    return value;
}

std::optional<AttrDecision> AttrCommands::DecideAttr(FolderNode* item, uint16_t user, const AttrItemData* data,
                                                     bool isVisibility, uint8_t value, bool toggle,
                                                     const ItemResets* agreed)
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
    AttrDecision decision;
    // Decided on the value that would be stored: a toggle back to Default
    // removes a value and neither asks about nor resets passwords.
    const uint8_t v = ClampAttrValue(user, data, isVisibility, value, toggle);
    decision.m_value = v;
    if (item && v >= 2 && data->IsFolderItem() &&
        !m_checks.CanRestrict(item, static_cast<const FolderItemData*>(data), false, &decision.m_resets, agreed))
        return std::nullopt;
    if (item && v != 0 && !m_checks.CheckSystemFolder(item, v, isVisibility))
        return std::nullopt;
    if (!isVisibility || !item)
        return decision;
    const uint32_t kind = data->IsFolderItem() ? static_cast<const FolderItemData*>(data)->GetKind() : 0;
    if (v == 3) {
        if (kind > 0) {
            Msg(host.GetMainWnd(), MB_OK | MB_ICONINFORMATION, TEXT_HIDE_DRIVE);
            return std::nullopt;
        }
        if (!tree.DescendantsDefaultOrHidden(item) &&
            GetAdvisor()->Show(ADVICE_HIDE_WITH_SETTINGS_BELOW, ADVISOR_QUESTION, 1) == 0)
            return std::nullopt;
    } else if (v == 1 || v == 2) {
        if (!tree.NoAncestorHidden(item) && GetAdvisor()->Show(ADVICE_SHOW_BELOW_HIDDEN, ADVISOR_QUESTION, 1) == 0)
            return std::nullopt;
    }
    return decision;
}

void AttrCommands::WriteUserAttr(FolderNode* item, const AttrItemData* data, uint16_t user, uint8_t access,
                                 uint8_t visibility)
{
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

void AttrCommands::StoreAttr(FolderNode* item, uint16_t user, const AttrItemData* data, bool isVisibility,
                             const AttrDecision& decision)
{
    if (!data)
        return;
    m_checks.RunItemResets(decision.m_resets);
    // Read after the resets, so that a reset pair stays reset.
    const AttrPair own = data->GetUserAttr(user);
    const uint8_t access = isVisibility ? own.m_access : decision.m_value;
    const uint8_t visibility = isVisibility ? decision.m_value : own.m_visibility;
    FolderTree& tree = m_checks.Tree();
    WriteUserAttr(item, data, user, access, visibility);
    tree.RecomputeFromParent(item, GetCurrentUser());
    m_checks.Host().RefreshListViews();
    m_checks.Host().SetModified(true);
}

bool AttrCommands::SetAttr(FolderNode* item, uint16_t user, const AttrItemData* data, bool isVisibility, uint8_t value,
                           bool toggle)
{
    const std::optional<AttrDecision> decision = DecideAttr(item, user, data, isVisibility, value, toggle);
    if (!decision)
        return false;
    StoreAttr(item, user, data, isVisibility, *decision);
    return true;
}

int AttrCommands::ApplyLockPreset(FolderNode* item, const AttrItemData* data)
{
    if (data)
        WriteUserAttr(item, data, 0, 3, 2);
    m_checks.Host().SetModified(true);
    return 1;
}

QString AttrCommands::GetAttrCaption(bool isVisibility, const QString& currentUserName, int userCount, int capacity)
{
    QString caption;
    if (userCount >= 2) {
        const QString name = currentUserName.isEmpty() ? GetLangString(IDL_DEFAULT_USER) : currentUserName;
        caption = FormatMsg(GetLangString(isVisibility ? 40350 : 40352), {name});
    } else {
        caption = GetLangString(isVisibility ? 40349 : 40351);
    }
    return caption.left(std::max(capacity - 1, 0));
}
