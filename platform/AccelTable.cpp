/*
 * Turns a key press into a command id by searching small constant tables. LoadAccelTable picks a
 * table by its id, and TranslateAccelerator brings the key and modifiers into the form the rows
 * use before comparing them. The tables are built on first use and are constant from then on, so a
 * returned reference stays good after the call.
 */
#include "platform/AccelTable.h"

#include <map>

namespace {
constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kAlt = Qt::AltModifier;

const std::map<int, AccelTable>& Tables()
{
    static const std::map<int, AccelTable> tables = {
        {128,
         {
             {Qt::Key_F4, kCtrl | kAlt, 57665}, // exit
             {Qt::Key_F1, kNone, 57670},        // help
             {Qt::Key_F6, kNone, 57680},        // next pane
             {Qt::Key_F6, kShift, 57680},
             {Qt::Key_F5, kNone, 34505},           // refresh all
             {Qt::Key_Tab, kNone, 32876},          // focus switch
             {Qt::Key_Tab, kCtrl, 32874},          // next view
             {Qt::Key_Tab, kCtrl | kShift, 32875}, // previous view
             {Qt::Key_O, kCtrl | kAlt, 57601},     // open
             {Qt::Key_S, kCtrl | kAlt, 57604},     // save as
         }},
        {130,
         {
             {Qt::Key_R, kCtrl, 57632},
             {Qt::Key_Delete, kShift, 57635},
             {Qt::Key_Insert, kShift, 57637},
             {Qt::Key_Backspace, kAlt, 57643},
             {Qt::Key_Delete, kNone, 34403},
             {Qt::Key_F2, kNone, 34402},
             {Qt::Key_Down, kCtrl, 34406},
             {Qt::Key_Up, kCtrl, 34405},
             {Qt::Key_Insert, kNone, 34401},
             {Qt::Key_Return, kNone, 34404},
         }},
        {131,
         {
             {Qt::Key_Insert, kNone, 34206},
             {Qt::Key_Delete, kNone, 34207},
             {Qt::Key_Return, kNone, 32907},
             {Qt::Key_F2, kNone, 1231},
         }},
        {132,
         {
             {Qt::Key_F1, kNone, 57670},
         }},
    };
    return tables;
}
} // namespace

const AccelTable& LoadAccelTable(int id)
{
    // Static because the function returns a reference, which must outlive the call for an unknown
    // id too.
    static const AccelTable empty;
    const auto& tables = Tables();
    auto it = tables.find(id);
    return it == tables.end() ? empty : it->second;
}

int TranslateAccelerator(const AccelTable& table, int key, Qt::KeyboardModifiers modifiers)
{
    // Qt adds KeypadModifier to keypad keys, so without this mask keypad Enter would fail the
    // exact comparison below.
    modifiers &= (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (key == Qt::Key_Enter)
        key = Qt::Key_Return;
    if (key == Qt::Key_Backtab) {
        // Qt reports Shift+Tab as Backtab. Ctrl+Backtab thus becomes Ctrl+Shift+Tab, which gives
        // 32875 in table 128.
        key = Qt::Key_Tab;
        modifiers |= Qt::ShiftModifier;
    }
    for (const AccelEntry& e : table) {
        // Modifiers must match exactly: in table 130 Delete alone gives 34403, with Shift 57635.
        if (e.key == key && e.modifiers == modifiers)
            return e.command;
    }
    return 0;
}
