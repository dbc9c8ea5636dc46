#pragma once
// Holds the modifier keys a test wants.
#include "app/KeyStateService.h"

class FakeKeyState : public KeyStateService {
public:
    Qt::KeyboardModifiers QueryModifiers() const override { return m_modifiers; }
    Qt::KeyboardModifiers m_modifiers = Qt::NoModifier;
};
