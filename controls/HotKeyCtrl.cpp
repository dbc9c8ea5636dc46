/*
 * Turns a key press into a Windows virtual-key code with modifier flags and shows the pair as
 * text. keyPressEvent sorts out navigation, clearing and bare modifier keys, maps the rest through
 * VirtualKeyOfQtKey and passes the result to SetHotKey, which stores it and refreshes the text
 * through ShowKey. Code 0 stands for no key throughout: the mapping returns it for keys it does
 * not know, and the field shows it as None.
 */
#include "controls/HotKeyCtrl.h"

#include <QKeyEvent>
#include <QKeySequence>

// Letters, digits and function keys are computed by offset, since both numberings run
// consecutively: Key_C gives 0x41 + 2 = 0x43, and F5 gives 0x70 + 4 = 0x74. Other keys are looked
// up in kMap. With keypad set, digits move to 0x60 through 0x69.
quint16 VirtualKeyOfQtKey(int k, bool keypad, bool* extended)
{
    bool ext = false;
    quint16 vk = 0;
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        vk = quint16(0x41 + (k - Qt::Key_A));
    else if (k >= Qt::Key_0 && k <= Qt::Key_9)
        vk = quint16(keypad ? 0x60 + (k - Qt::Key_0) : 0x30 + (k - Qt::Key_0));
    else if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        vk = quint16(0x70 + (k - Qt::Key_F1));
    else {
        struct Map {
            int qt;
            quint16 vk;
            bool ext;
        };
        // Plus and Equal share 0xBB because they are the shifted and unshifted characters of one
        // key on a US keyboard.
        static const Map kMap[] = {
            {Qt::Key_Space, 0x20, false},       {Qt::Key_PageUp, 0x21, true},     {Qt::Key_PageDown, 0x22, true},
            {Qt::Key_End, 0x23, true},          {Qt::Key_Home, 0x24, true},       {Qt::Key_Left, 0x25, true},
            {Qt::Key_Up, 0x26, true},           {Qt::Key_Right, 0x27, true},      {Qt::Key_Down, 0x28, true},
            {Qt::Key_Insert, 0x2D, true},       {Qt::Key_Delete, 0x2E, true},     {Qt::Key_Pause, 0x13, false},
            {Qt::Key_Print, 0x2C, true},        {Qt::Key_Asterisk, 0x6A, false},  {Qt::Key_Plus, 0xBB, false},
            {Qt::Key_Minus, 0xBD, false},       {Qt::Key_Comma, 0xBC, false},     {Qt::Key_Period, 0xBE, false},
            {Qt::Key_Slash, 0xBF, false},       {Qt::Key_Semicolon, 0xBA, false}, {Qt::Key_Equal, 0xBB, false},
            {Qt::Key_BracketLeft, 0xDB, false}, {Qt::Key_Backslash, 0xDC, false}, {Qt::Key_BracketRight, 0xDD, false},
            {Qt::Key_Apostrophe, 0xDE, false},  {Qt::Key_QuoteLeft, 0xC0, false},
        };
        for (const Map& m : kMap) {
            if (m.qt == k) {
                vk = m.vk;
                // Navigation keys exist twice; those of the separate block are extended, their
                // keypad twins are not.
                ext = m.ext && !keypad;
                break;
            }
        }
        // Keypad operators replace the code found in the table: minus becomes 0x6D instead of
        // 0xBD. Of these, only divide is an extended key.
        if (keypad) {
            if (k == Qt::Key_Asterisk)
                vk = 0x6A;
            else if (k == Qt::Key_Plus)
                vk = 0x6B;
            else if (k == Qt::Key_Minus)
                vk = 0x6D;
            else if (k == Qt::Key_Period)
                vk = 0x6E;
            else if (k == Qt::Key_Slash) {
                vk = 0x6F;
                ext = true;
            }
        }
    }
    if (extended)
        *extended = ext;
    return vk;
}

namespace {
QString KeyName(quint16 vk)
{
    // These codes equal the character codes, so 0x41 gives "A".
    if ((vk >= 0x30 && vk <= 0x39) || (vk >= 0x41 && vk <= 0x5A))
        return QString(QChar(vk));
    // For 0x74 this gives 0x74 - 0x70 + 1 = 5, hence "F5".
    if (vk >= 0x70 && vk <= 0x87)
        return QStringLiteral("F%1").arg(vk - 0x70 + 1);
    if (vk >= 0x60 && vk <= 0x69)
        return QStringLiteral("Num %1").arg(vk - 0x60);
    switch (vk) {
    case 0x20:
        return QStringLiteral("Space");
    case 0x21:
        return QStringLiteral("Page Up");
    case 0x22:
        return QStringLiteral("Page Down");
    case 0x23:
        return QStringLiteral("End");
    case 0x24:
        return QStringLiteral("Home");
    case 0x25:
        return QStringLiteral("Left");
    case 0x26:
        return QStringLiteral("Up");
    case 0x27:
        return QStringLiteral("Right");
    case 0x28:
        return QStringLiteral("Down");
    case 0x2D:
        return QStringLiteral("Insert");
    case 0x2E:
        return QStringLiteral("Delete");
    default:
        // Keys without a name here, such as punctuation, show their code in lower-case hex: 0xBB
        // becomes "0xbb".
        return QStringLiteral("0x%1").arg(vk, 2, 16, QLatin1Char('0'));
    }
}
} // namespace

CHotKeyCtrl::CHotKeyCtrl(QWidget* parent) : QLineEdit(parent)
{
    setReadOnly(true);
    setContextMenuPolicy(Qt::NoContextMenu);
    ShowKey();
}

void CHotKeyCtrl::SetHotKey(quint16 virtualKey, quint16 modifiers)
{
    m_vk = virtualKey;
    m_mods = modifiers;
    ShowKey();
}

void CHotKeyCtrl::GetHotKey(quint16& virtualKey, quint16& modifiers) const
{
    virtualKey = m_vk;
    modifiers = m_mods;
}

void CHotKeyCtrl::keyPressEvent(QKeyEvent* e)
{
    const int k = e->key();
    const Qt::KeyboardModifiers qm = e->modifiers();
    // The keypad modifier is masked out because the keypad's Enter carries it and must still count
    // as a plain Enter.
    if (k == Qt::Key_Tab || k == Qt::Key_Backtab ||
        ((k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Escape) && !(qm & ~Qt::KeypadModifier))) {
        // Dialog navigation stays the dialog's.
        e->ignore();
        return;
    }
    // With Shift, Ctrl or Alt held, the key goes on to the mapping: Ctrl+Delete on the separate
    // block becomes 0x2E with flags 0x02 | 0x08 = 0x0A.
    if ((k == Qt::Key_Backspace || k == Qt::Key_Delete) &&
        !(qm & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
        SetHotKey(0, 0);
        return;
    }
    // A modifier alone sets nothing; its flag is read from the event of the main key that follows.
    if (k == Qt::Key_Shift || k == Qt::Key_Control || k == Qt::Key_Alt || k == Qt::Key_Meta)
        return;
    bool ext = false;
    const quint16 vk = VirtualKeyOfQtKey(k, qm & Qt::KeypadModifier, &ext);
    // An unmapped key, such as Enter with Ctrl, leaves the present hot key as it is.
    if (vk == 0)
        return;
    quint16 mods = 0;
    if (qm & Qt::ShiftModifier)
        mods |= HOTKEYF_SHIFT;
    if (qm & Qt::ControlModifier)
        mods |= HOTKEYF_CONTROL;
    if (qm & Qt::AltModifier)
        mods |= HOTKEYF_ALT;
    if (ext)
        mods |= HOTKEYF_EXT;
    SetHotKey(vk, mods);
}

// The modifier order is fixed: 0x74 with flags 3 reads "Ctrl + Shift + F5". The extended flag is
// not shown.
void CHotKeyCtrl::ShowKey()
{
    if (m_vk == 0) {
        setText(QStringLiteral("None"));
        return;
    }
    QStringList parts;
    if (m_mods & HOTKEYF_CONTROL)
        parts << QStringLiteral("Ctrl");
    if (m_mods & HOTKEYF_SHIFT)
        parts << QStringLiteral("Shift");
    if (m_mods & HOTKEYF_ALT)
        parts << QStringLiteral("Alt");
    parts << KeyName(m_vk);
    setText(parts.join(QStringLiteral(" + ")));
}
