// Start-up: the program against a bare Qt Widgets program that shows a main
// window with a menu bar and a status-bar text, both under the offscreen
// platform, each started by a plain fork and exec with the same environment
// and its standard output on a pipe. Two times per run:
//  - to shown: from the fork to the "shown" line, printed once the main
//    window is up and painted;
//  - whole: from the fork to the process's end, its exit included.
// Goal: both ratios (counters "shown_vs_peer" and "whole_vs_peer", medians of
// the ratios of pairs run back to back, the two sides taking turns going
// first) at most 1.5.
//
// The program is run with QVANTA_EXIT_AFTER_SHOW=1 in a data folder of its
// own (QVANTA_HOME): it then asks nothing, prints "shown" once its main
// window is up and exits the ordinary way. The first run of that data folder
// (sandbox drive, default document) happens before the timing; every timed
// run is an ordinary later start.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int kTimeoutMs = 60000;

struct RunTimes {
    double shownMs = -1;
    double wholeMs = -1;
};

double MsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Runs program with envp; times as above, -1 where it failed.
RunTimes Run(const char* program, char* const* envp)
{
    RunTimes t;
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return t;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        char* const argv[] = {const_cast<char*>(program), nullptr};
        ::execve(program, argv, envp);
        ::_exit(127);
    }
    ::close(out[1]);
    if (pid < 0) {
        ::close(out[0]);
        return t;
    }
    std::string seen;
    char buffer[4096];
    for (;;) {
        pollfd p{out[0], POLLIN, 0};
        if (::poll(&p, 1, kTimeoutMs) <= 0)
            break;
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        seen.append(buffer, static_cast<size_t>(n));
        if (t.shownMs < 0 && seen.find("shown\n") != std::string::npos)
            t.shownMs = MsSince(start);
    }
    ::close(out[0]);
    int status = 0;
    if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        t.wholeMs = MsSince(start);
    if (t.wholeMs < 0)
        t.shownMs = -1;
    return t;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t mid = v.size() / 2;
    return v.size() % 2 ? v[mid] : (v[mid - 1] + v[mid]) / 2;
}

void BM_Startup(benchmark::State& state)
{
    QTemporaryDir home;
    std::vector<std::string> vars;
    const char* const ours[] = {"QT_QPA_PLATFORM=", "QVANTA_HOME=", "XDG_RUNTIME_DIR=", "QVANTA_EXIT_AFTER_SHOW="};
    for (char** e = environ; *e; ++e) {
        const std::string var(*e);
        if (std::none_of(std::begin(ours), std::end(ours), [&](const char* name) { return var.rfind(name, 0) == 0; }))
            vars.push_back(var);
    }
    vars.push_back("QT_QPA_PLATFORM=offscreen");
    vars.push_back("QVANTA_HOME=" + home.filePath(QStringLiteral("home")).toStdString());
    vars.push_back("XDG_RUNTIME_DIR=" + home.path().toStdString());
    vars.push_back("QVANTA_EXIT_AFTER_SHOW=1");
    std::vector<char*> envp;
    for (std::string& v : vars)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    const char* qvanta = QVANTA_PROGRAM;
    const char* peer = STARTUP_PEER_PROGRAM;

    // The first run of the data folder, and one warm start of each program.
    if (Run(qvanta, envp.data()).wholeMs < 0 || Run(qvanta, envp.data()).wholeMs < 0 ||
        Run(peer, envp.data()).wholeMs < 0) {
        state.SkipWithError("the program did not show its window");
        return;
    }
    double peerShown = 0, appShown = 0, peerWhole = 0, appWhole = 0;
    std::vector<double> shownRatios;
    std::vector<double> wholeRatios;
    int runs = 0;
    for (auto _ : state) {
        RunTimes bare;
        RunTimes app;
        if (runs % 2 == 0) {
            bare = Run(peer, envp.data());
            app = Run(qvanta, envp.data());
        } else {
            app = Run(qvanta, envp.data());
            bare = Run(peer, envp.data());
        }
        if (bare.shownMs < 0 || app.shownMs < 0) {
            state.SkipWithError("a run did not show its window or failed");
            return;
        }
        peerShown += bare.shownMs;
        appShown += app.shownMs;
        peerWhole += bare.wholeMs;
        appWhole += app.wholeMs;
        shownRatios.push_back(app.shownMs / bare.shownMs);
        wholeRatios.push_back(app.wholeMs / bare.wholeMs);
        ++runs;
        state.SetIterationTime(app.wholeMs / 1000.0);
    }
    state.counters["peer_shown_ms"] = peerShown / runs;
    state.counters["qvanta_shown_ms"] = appShown / runs;
    state.counters["peer_whole_ms"] = peerWhole / runs;
    state.counters["qvanta_whole_ms"] = appWhole / runs;
    // Medians of the pairs' ratios: a pair shares the machine's state of the
    // moment, so that a busy spell on a shared machine moves one pair, not
    // the result.
    state.counters["shown_vs_peer"] = Median(shownRatios);
    state.counters["whole_vs_peer"] = Median(wholeRatios);
}
BENCHMARK(BM_Startup)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
