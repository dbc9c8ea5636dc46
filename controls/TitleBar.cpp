/*
 * Builds the window caption from a base text and pieces that command handlers fill in. On an idle
 * pass CTitleCmdUI writes a handler's answer straight into its piece, then the shown pieces are
 * joined in order. The frame is touched only if the result differs from the one last applied.
 */
#include "controls/TitleBar.h"

#include "controls/FrameWnd.h"
#include "platform/Resource.h"
#include "platform/Texts.h"

void CTitleCmdUI::Enable(bool on)
{
    CCmdUI::Enable(on);
    m_piece->shown = on;
}

void CTitleCmdUI::SetText(const QString& text)
{
    CCmdUI::SetText(text);
    m_piece->text = text;
}

bool CTitleBar::SetPieces(const std::vector<int>& ids)
{
    m_pieces.clear();
    for (int id : ids)
        m_pieces.push_back({QString(), id, true});
    return true;
}

void CTitleBar::OnIdleUpdate(CFrameWnd* frame, bool)
{
    if (!frame)
        return;
    m_composed.clear();
    const int count = static_cast<int>(m_pieces.size());
    for (int i = 0; i < count; ++i) {
        Piece& piece = m_pieces[i];
        CTitleCmdUI ui(&piece);
        ui.m_nIndex = i;
        ui.m_nIndexMax = count;
        // A piece without a handler keeps its state.
        ui.DoUpdate(frame, false);
        if (piece.shown)
            m_composed += piece.text;
    }
    if (m_composed == m_applied)
        return;
    // The frame's own title update runs first, so the caption set below is the one that stays.
    frame->OnUpdateFrameTitle(true);
    QString base;
    if (m_baseStringId != 0)
        base = LoadString(m_baseStringId);
    else if (!m_baseText.isEmpty())
        base = m_baseText;
    else
        base = LoadString(AFX_IDS_APP_TITLE);
    frame->setWindowTitle(base + m_composed);
    m_applied = m_composed;
}
