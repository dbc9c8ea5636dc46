#pragma once
// A hot-key field: the next key pressed with its modifiers becomes the hot
// key, held as a Windows virtual-key code and the modifier flags 1 Shift,
// 2 Ctrl, 4 Alt, 8 extended key. Backspace or Delete alone clears it.
#include <QLineEdit>

constexpr quint16 HOTKEYF_SHIFT = 0x01;
constexpr quint16 HOTKEYF_CONTROL = 0x02;
constexpr quint16 HOTKEYF_ALT = 0x04;
constexpr quint16 HOTKEYF_EXT = 0x08;

// The Windows virtual-key code of a Qt key (0 when it has none) and whether
// it is one of the extended keys.
quint16 VirtualKeyOfQtKey(int qtKey, bool keypad, bool* extended = nullptr);

class CHotKeyCtrl : public QLineEdit {
    Q_OBJECT
public:
    explicit CHotKeyCtrl(QWidget* parent = nullptr);
    void SetHotKey(quint16 virtualKey, quint16 modifiers);
    void GetHotKey(quint16& virtualKey, quint16& modifiers) const;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void ShowKey();
    quint16 m_vk = 0;
    quint16 m_mods = 0;
};
