#pragma once
// A wait cursor for the lifetime of the object; they nest.
#include <QGuiApplication>

class CSWaitCursor {
public:
    CSWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CSWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    CSWaitCursor(const CSWaitCursor&) = delete;
    CSWaitCursor& operator=(const CSWaitCursor&) = delete;
};
