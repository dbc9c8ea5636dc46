#pragma once
// Points QVANTA_HOME at a fresh temporary folder for one test, so that the
// registry hives and the sandbox drive start empty, and puts it back after.
#include "TestEnv.h"
#include "platform/RegStore.h"

#include <QByteArray>
#include <QtGlobal>

class ScopedHome {
public:
    ScopedHome() : m_old(qgetenv("QVANTA_HOME"))
    {
        RegStore::Instance().DropCache();
        qputenv("QVANTA_HOME", m_dir.path().toUtf8());
    }
    ~ScopedHome()
    {
        RegStore::Instance().DropCache();
        qputenv("QVANTA_HOME", m_old);
    }
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.file(name); }

private:
    QByteArray m_old;
    testenv::KeptTempDir m_dir;
};
