#pragma once
// A bar made from a dialog template: a row of controls at places given in
// dialog units of the template's font. On idle every control with an id
// runs its update handler like a menu item, except that only push buttons
// are disabled for want of a handler.
#include "controls/ControlBar.h"
#include "controls/FlatBar.h"

#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>

#include <vector>

class CFrameWnd;

struct DialogControlDef {
    enum Kind { Static, StaticRight, DropDownList, PushButton };
    int id = 0;
    Kind kind = Static;
    QRect units; // x, y, width, height in dialog units
    QString text;
};

struct DialogTemplateDef {
    int id = 0;
    QSize units; // width, height in dialog units
    QString fontFamily;
    int pointSize = 8;
    std::vector<DialogControlDef> controls;
};

// Dialog units of font into pixels: a horizontal unit is a quarter of the
// font's average character width, a vertical unit an eighth of its height.
QRect MapDialogRect(const QFont& font, const QRect& units);

class CDialogBar : public CFlatBar, public CControlBar {
    Q_OBJECT
public:
    explicit CDialogBar(QWidget* parent = nullptr);
    ~CDialogBar() override;

    // Makes the bar and its controls and puts it at the frame's edge that
    // the style names.
    bool Create(CFrameWnd* frame, const DialogTemplateDef& dialog, unsigned barStyle, int id);
    // The template's area holding the controls.
    QWidget* Body() const { return m_body; }

    void OnUpdateCmdUI(CCmdTarget* target, bool disableIfNoHandler) override;

protected:
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    QWidget* m_body = nullptr;
};
