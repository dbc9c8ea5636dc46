/*
 * Queues command ids as events on Qt's event queue and drains that queue on demand. A flag shared
 * by the pump functions, cleared by a scope guard, keeps one pump from starting inside another.
 */
#include "platform/MessagePump.h"

#include <QCoreApplication>
#include <QObject>

QEvent::Type CommandEvent::EventType()
{
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void PostCommand(QObject* window, int id)
{
    // Id 0 counts as no command.
    if (!window || id == 0)
        return;
    QCoreApplication::postEvent(window, new CommandEvent(id));
}

namespace {
bool g_pumping = false;
}

bool IsPumpingMessages()
{
    return g_pumping;
}

void PumpWaitingMessages()
{
    if (g_pumping || !QCoreApplication::instance())
        return;
    g_pumping = true;
    struct Reset {
        ~Reset() { g_pumping = false; }
    } reset;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}
