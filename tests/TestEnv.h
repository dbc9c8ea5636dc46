#pragma once
// Shared helpers for the test executables.
#include <QString>
#include <QTemporaryDir>

namespace testenv {
// A temporary folder that survives when the current test failed, so its files
// can be read afterwards.
class KeptTempDir {
public:
    KeptTempDir();
    ~KeptTempDir();
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};
} // namespace testenv
