// Common main for every test executable: no display, and no test ever touches
// the real data folder, registry store or sandbox drive.
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QtGlobal>

#include <cstdio>
#include <memory>

#ifdef QT_WIDGETS_LIB
#include <QApplication>
#endif

namespace testenv {
KeptTempDir::KeptTempDir() {}
KeptTempDir::~KeptTempDir()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    if (info && info->result() && info->result()->Failed()) {
        m_dir.setAutoRemove(false);
        std::fprintf(stderr, "kept temporary folder %s\n", qPrintable(m_dir.path()));
    }
}
} // namespace testenv

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QVANTA_HOME", QDir(home.path()).filePath("qvanta-home").toUtf8());
    qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
    ::testing::InitGoogleTest(&argc, argv);
#ifdef QT_WIDGETS_LIB
    QApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    return RUN_ALL_TESTS();
}
