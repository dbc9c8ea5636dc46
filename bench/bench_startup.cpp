// Start-up: time from the start of the process to the first shown and
// painted main window with the default document, against a bare Qt program
// that shows one empty window, both under the offscreen platform.
// Goal: the ratio (counter "startup_vs_bare") at most 2.
//
// The program is run with QVANTA_EXIT_AFTER_SHOW=1 in a data folder of its
// own (QVANTA_HOME): it then asks nothing, prints "shown" once its main
// window is up and exits. The first run of that data folder (sandbox drive,
// default document) happens before the timing; every timed run is an
// ordinary later start. Both programs are this executable: with --run-app it
// is the application (RunAdminApp, what main() runs), with --bare-window the
// baseline.
#include "app/RunAdminApp.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstring>

namespace {

constexpr int kTimeoutMs = 60000;

QString g_self;

int RunBareWindow(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare"));
    window.resize(800, 600);
    window.show();
    QTimer::singleShot(0, &window, [&window] {
        window.repaint();
        std::fputs("shown\n", stdout);
        std::fflush(stdout);
        QCoreApplication::quit();
    });
    return app.exec();
}

// Milliseconds from the start of the process to its "shown" line; -1 on
// failure.
double TimeToShown(const QString& program, const QStringList& args, const QProcessEnvironment& env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer timer;
    timer.start();
    process.start(program, args);
    if (!process.waitForStarted(kTimeoutMs))
        return -1;
    QByteArray out;
    double ms = -1;
    while (process.waitForReadyRead(kTimeoutMs)) {
        out += process.readAllStandardOutput();
        if (out.contains("shown\n")) {
            ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
            break;
        }
    }
    process.waitForFinished(kTimeoutMs);
    return ms;
}

void BM_StartupToFirstWindow(benchmark::State& state)
{
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QVANTA_HOME"), home.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    env.insert(QStringLiteral("QVANTA_EXIT_AFTER_SHOW"), QStringLiteral("1"));
    const QString qvanta = g_self;
    const QStringList appArgs{QStringLiteral("--run-app")};

    // The first run of the data folder, and one warm start of each program.
    if (TimeToShown(qvanta, appArgs, env) < 0 || TimeToShown(qvanta, appArgs, env) < 0 ||
        TimeToShown(g_self, {QStringLiteral("--bare-window")}, env) < 0) {
        state.SkipWithError("the program did not show its window");
        return;
    }
    double bareTotal = 0;
    double appTotal = 0;
    int runs = 0;
    for (auto _ : state) {
        const double bare = TimeToShown(g_self, {QStringLiteral("--bare-window")}, env);
        const double app = TimeToShown(qvanta, appArgs, env);
        if (bare < 0 || app < 0) {
            state.SkipWithError("a run did not show its window");
            return;
        }
        bareTotal += bare;
        appTotal += app;
        ++runs;
        state.SetIterationTime(app / 1000.0);
    }
    state.counters["bare_ms"] = bareTotal / runs;
    state.counters["qvanta_ms"] = appTotal / runs;
    state.counters["startup_vs_bare"] = appTotal / bareTotal;
}
BENCHMARK(BM_StartupToFirstWindow)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--bare-window") == 0)
            return RunBareWindow(argc, argv);
        if (std::strcmp(argv[i], "--run-app") == 0) {
            // The application sees no arguments of the benchmark's.
            char* appArgv[] = {argv[0], nullptr};
            return RunAdminApp(1, appArgv);
        }
    }
    QCoreApplication app(argc, argv);
    g_self = QCoreApplication::applicationFilePath();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
