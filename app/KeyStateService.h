#pragma once
// The state of the keyboard's modifier keys, asked at the moment a decision
// depends on them (Ctrl+Alt while the main window closes). Tests hold the
// keys they want through the fake.
#include <QGuiApplication>

class KeyStateService {
public:
    virtual ~KeyStateService() = default;
    virtual Qt::KeyboardModifiers QueryModifiers() const { return QGuiApplication::queryKeyboardModifiers(); }
};

class FakeKeyState : public KeyStateService {
public:
    Qt::KeyboardModifiers QueryModifiers() const override { return m_modifiers; }
    Qt::KeyboardModifiers m_modifiers = Qt::NoModifier;
};
