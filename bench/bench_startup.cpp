// Start-up: time from the start of the process to the first shown and
// painted main window with the default document, against a bare Qt Widgets
// program that shows a main window with a menu bar and a status-bar text,
// both under the offscreen platform and started the same way (a separate
// process with the same environment). Goal: the ratio (counter
// "startup_vs_peer", the median of the ratios of pairs run back to back) at
// most 1.5.
//
// The program is run with QVANTA_EXIT_AFTER_SHOW=1 in a data folder of its
// own (QVANTA_HOME): it then asks nothing, prints "shown" once its main
// window is up and exits. The first run of that data folder (sandbox drive,
// default document) happens before the timing; every timed run is an
// ordinary later start. The two programs take turns going first.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kTimeoutMs = 60000;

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
    const QString qvanta = QStringLiteral(QVANTA_PROGRAM);
    const QString peer = QStringLiteral(STARTUP_PEER_PROGRAM);

    // The first run of the data folder, and one warm start of each program.
    if (TimeToShown(qvanta, {}, env) < 0 || TimeToShown(qvanta, {}, env) < 0 || TimeToShown(peer, {}, env) < 0) {
        state.SkipWithError("the program did not show its window");
        return;
    }
    double peerTotal = 0;
    double appTotal = 0;
    int runs = 0;
    std::vector<double> ratios; // of each pair, run back to back
    for (auto _ : state) {
        double bare = 0;
        double app = 0;
        if (runs % 2 == 0) {
            bare = TimeToShown(peer, {}, env);
            app = TimeToShown(qvanta, {}, env);
        } else {
            app = TimeToShown(qvanta, {}, env);
            bare = TimeToShown(peer, {}, env);
        }
        if (bare < 0 || app < 0) {
            state.SkipWithError("a run did not show its window");
            return;
        }
        peerTotal += bare;
        appTotal += app;
        ratios.push_back(app / bare);
        ++runs;
        state.SetIterationTime(app / 1000.0);
    }
    state.counters["peer_ms"] = peerTotal / runs;
    state.counters["qvanta_ms"] = appTotal / runs;
    // The median of the pairs' ratios: a pair shares the machine's state of
    // the moment, so that a busy spell on a shared machine moves one pair,
    // not the result. The ratio of the means is given beside it.
    std::sort(ratios.begin(), ratios.end());
    const size_t mid = ratios.size() / 2;
    state.counters["startup_vs_peer"] =
        ratios.size() % 2 ? ratios[mid] : (ratios[mid - 1] + ratios[mid]) / 2;
    state.counters["startup_vs_peer_of_means"] = appTotal / peerTotal;
}
BENCHMARK(BM_StartupToFirstWindow)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
