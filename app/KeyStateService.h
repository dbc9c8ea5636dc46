#pragma once
// The state of the keyboard's modifier keys, asked at the moment a decision
// depends on them (Ctrl+Alt while the main window closes). Tests hold the
// keys they want through a fake.
#include <QGuiApplication>

class KeyStateService {
public:
    virtual ~KeyStateService() = default;
    virtual Qt::KeyboardModifiers QueryModifiers() const { return QGuiApplication::queryKeyboardModifiers(); }
};
