#include "platform/CmdTarget.h"

void CCmdUI::Enable(bool on)
{
    m_enabled = on;
    m_bEnableChanged = true;
}

void CCmdUI::SetCheck(int check)
{
    m_check = check;
}

void CCmdUI::SetRadio(bool on)
{
    m_radio = on;
    m_check = on ? 1 : 0;
}

void CCmdUI::SetText(const QString& text)
{
    m_text = text;
}

bool CCmdUI::DoUpdate(CCmdTarget* target, bool disableIfNoHandler)
{
    if (!target || m_nID == 0)
        return false;
    m_bEnableChanged = false;
    const bool handled = target->OnCmdMsg(m_nID, CmdCall::Update, this);
    // System commands (0xF000 and above) are never disabled for want of a
    // handler.
    // Without an update handler that decided, the element is enabled
    // exactly while a command handler exists: a bar button disabled on one
    // pass comes back once its handler is there.
    if (disableIfNoHandler && !m_bEnableChanged && m_nID < 0xF000)
        Enable(target->OnCmdMsg(m_nID, CmdCall::Probe, nullptr));
    return handled;
}

bool CCmdTarget::OnCmdMsg(int id, CmdCall call, CCmdUI* ui)
{
    switch (call) {
    case CmdCall::Run:
        return OnCommand(id);
    case CmdCall::Update:
        return ui && OnUpdateCmdUI(*ui);
    case CmdCall::Probe:
        return HasCommandHandler(id);
    }
    return false;
}

namespace {
template <typename Map> auto FindHandler(Map& map, int id) -> decltype(map.begin())
{
    // Ranges are few; a single id is the range (id, id).
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (id >= it->first.first && id <= it->first.second)
            return it;
    }
    return map.end();
}
} // namespace

bool CCmdTarget::OnCommand(int id)
{
    auto it = FindHandler(m_commands, id);
    if (it == m_commands.end())
        return false;
    // Copy first: the handler may replace the table entry.
    auto handler = it->second;
    return handler(id);
}

bool CCmdTarget::OnUpdateCmdUI(CCmdUI& ui)
{
    auto it = FindHandler(m_updates, ui.m_nID);
    if (it == m_updates.end())
        return false;
    auto handler = it->second;
    ui.m_bContinueRouting = false;
    handler(ui);
    return !ui.m_bContinueRouting;
}

bool CCmdTarget::HasCommandHandler(int id) const
{
    for (const auto& [range, handler] : m_commands) {
        if (id >= range.first && id <= range.second)
            return true;
    }
    return false;
}

void CCmdTarget::AddCommand(int id, std::function<void()> handler)
{
    m_commands[{id, id}] = [h = std::move(handler)](int) {
        h();
        return true;
    };
}

void CCmdTarget::AddCommandEx(int id, std::function<bool()> handler)
{
    m_commands[{id, id}] = [h = std::move(handler)](int) { return h(); };
}

void CCmdTarget::AddCommandRange(int first, int last, std::function<void(int)> handler)
{
    m_commands[{first, last}] = [h = std::move(handler)](int id) {
        h(id);
        return true;
    };
}

void CCmdTarget::AddUpdate(int id, std::function<void(CCmdUI&)> handler)
{
    m_updates[{id, id}] = std::move(handler);
}

bool IsCommandEnabled(CCmdTarget& target, int id)
{
    if (id == 0)
        return false;
    // A plain recording element: the update handlers' state, no side effects.
    CCmdUI probe(id);
    target.OnCmdMsg(id, CmdCall::Update, &probe);
    return probe.IsEnabled();
}

CmdResult RunCommand(CCmdTarget& target, int id)
{
    if (id == 0)
        return CmdResult::Unhandled;
    if (!IsCommandEnabled(target, id))
        return CmdResult::Disabled;
    return target.OnCmdMsg(id, CmdCall::Run, nullptr) ? CmdResult::Ran : CmdResult::Unhandled;
}
