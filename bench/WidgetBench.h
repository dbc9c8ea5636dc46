#pragma once
// What the benchmarks that show widgets share: the clock, page-by-page
// painting of a scrolled view, and a main that runs them under the offscreen
// platform.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollBar>

#include <chrono>

using BenchClock = std::chrono::steady_clock;

inline double Seconds(BenchClock::time_point a, BenchClock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// Scrolls page by page to the end, painting each page at once; the seconds
// it took.
template <typename View> double PaintPages(View* view)
{
    QScrollBar* bar = view->verticalScrollBar();
    bar->setValue(0);
    const auto a = BenchClock::now();
    for (;;) {
        view->viewport()->repaint();
        if (bar->value() >= bar->maximum())
            break;
        bar->setValue(bar->value() + bar->pageStep());
    }
    return Seconds(a, BenchClock::now());
}

inline int RunWidgetBenchmarks(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
