#pragma once
// The main window's caption: a base text followed by pieces of text that
// command update handlers supply on idle. The caption is rewritten only when
// the pieces' text changes.
#include "platform/CmdTarget.h"

#include <QString>

#include <vector>

class CFrameWnd;

class CTitleBar : public CCmdTarget {
public:
    struct Piece {
        QString text;
        int id = 0;
        bool shown = true;
    };

    CTitleBar() = default;
    // One piece per command id, empty and shown; the owner calls it once.
    bool SetPieces(const std::vector<int>& ids);
    void SetBaseText(const QString& text) { m_baseText = text; }
    // The idle pass: routes each piece's update through the frame and
    // rebuilds the caption when the text changed.
    void OnIdleUpdate(CFrameWnd* frame, bool disableIfNoHandler);

    // String-table id of the caption's base; 0 for none. The owner sets it.
    int m_baseStringId = 0;

private:
    std::vector<Piece> m_pieces;
    QString m_applied;
    QString m_composed;
    QString m_baseText;
};

// Updates one caption piece: Enable shows or hides it, SetText sets its
// text, SetCheck does nothing.
class CTitleCmdUI : public CCmdUI {
public:
    explicit CTitleCmdUI(CTitleBar::Piece* piece) : CCmdUI(piece->id), m_piece(piece) {}
    void Enable(bool on) override;
    void SetCheck(int) override {}
    void SetText(const QString& text) override;

private:
    CTitleBar::Piece* m_piece;
};
