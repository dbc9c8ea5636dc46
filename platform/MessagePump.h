#pragma once
// Posted commands and the pump that long operations call to keep the
// windows alive.
#include <QEvent>

class QObject;

// The event a posted command arrives as. Framework windows (frames, views)
// run it through their command routing, so the command's update handler is
// asked first, as for menus and keys.
class CommandEvent : public QEvent {
public:
    explicit CommandEvent(int id) : QEvent(EventType()), m_id(id) {}
    int Id() const { return m_id; }
    static QEvent::Type EventType();

private:
    int m_id;
};

// Queues command id for window; it runs when the event loop next gets
// there. A window that is deleted first never gets it.
void PostCommand(QObject* window, int id);

// Handles the events that are waiting and returns. A call made while a pump
// is already running (from a handler it dispatched) returns at once. A quit
// request is never consumed: the running event loop still ends.
void PumpWaitingMessages();
bool IsPumpingMessages();
