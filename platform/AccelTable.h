#pragma once
// Accelerator tables as data: a key with its modifiers gives a command id.
// The program's tables are 128 (the main frame), 130 (the filters view), 131
// (the folder tree view) and 132 (while a label is edited).
#include <Qt>

#include <vector>

struct AccelEntry {
    int key = 0;                                      // Qt::Key
    Qt::KeyboardModifiers modifiers = Qt::NoModifier; // Shift, Control and Alt only
    int command = 0;
};

using AccelTable = std::vector<AccelEntry>;

// The table with that resource id; an empty table for an unknown id.
const AccelTable& LoadAccelTable(int id);

// The command of a key in a table, 0 when the table has none. Keypad Enter
// counts as Return, Backtab as Shift+Tab; modifiers other than Shift,
// Control and Alt are ignored.
int TranslateAccelerator(const AccelTable& table, int key, Qt::KeyboardModifiers modifiers);
