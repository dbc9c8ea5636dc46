#pragma once
// The notice shown when a removable drive gets a restriction: at most once in
// ten minutes, and never again once its "Do not show this message again" box
// was ticked (AdminOptions bit 4096).
#include <QString>

#include <cstdint>
#include <functional>

class CSOptsLoader;

class UsbNotice {
public:
    // Milliseconds since start (GetTickCount); wraps around.
    using Ticks = std::function<uint32_t()>;
    explicit UsbNotice(Ticks ticks) : m_ticks(std::move(ticks)) {}

    // True when the notice was shown.
    bool Show(const void* owner, CSOptsLoader& adminOptions);

    static QString Topic() { return QStringLiteral("qv-usbc-info"); }

private:
    Ticks m_ticks;
    uint32_t m_last = 0;
};
