// Reading the per-user values of a configuration's items: 20,000 attribute
// texts ("a,v;id:a,v;..."), each item holding values for one user in three,
// with 20, 200 and 800 users. Ours applies each text to a folder item (an
// entry per user, a repeated id changing its entry); the peer reads the same
// texts into a plain vector of entries with no check at all. Both sides run
// in turn in the same round, the side that goes first alternating.
// Goal: "ns_per_value" flat from 20 to 800 users (and "ratio_to_bare_read"
// with it).
// BM_LoadedTexts reads the texts of a loaded configuration the same way,
// each into an item with no values yet: a bare pair ("2,1", nine items in
// ten of a dense configuration) or a pair and 20 users in ascending order
// (what an item with values holds); "ns_per_text" is the cost per text.
#include "model/FolderItemData.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

constexpr int kItems = 20000;

struct Texts {
    std::vector<QString> texts;
    int64_t values = 0;

    explicit Texts(int users)
    {
        // Each text names one user in three.
        texts.reserve(kItems);
        for (int i = 0; i < kItems; ++i) {
            QString t = QStringLiteral("%1,%2").arg(i % 4).arg((i / 4) % 4);
            for (int u = 1; u <= users; ++u) {
                if ((u + i) % 3 != 0)
                    continue;
                t += QStringLiteral(";%1:%2,%3").arg(u).arg(1 + (u + i) % 3).arg((u * i) % 4);
                ++values;
            }
            texts.push_back(t);
        }
    }

    // Texts as a configuration holds them: a pair, then users 1 to users.
    static Texts Loaded(int users)
    {
        Texts out(0);
        for (int i = 0; i < kItems; ++i) {
            QString& t = out.texts[size_t(i)];
            for (int u = 1; u <= users; ++u)
                t += QStringLiteral(";%1:%2,%3").arg(u).arg(1 + (u + i) % 3).arg(1 + (u * i) % 3);
            out.values += users;
        }
        return out;
    }
};

// The peer: the digits of each piece read into an entry, appended as they
// come to the item's own vector, sized at once as ours is.
size_t BareRead(QStringView text, std::vector<AttrUserEntry>& out)
{
    const char16_t* p = text.utf16();
    const char16_t* end = p + text.size();
    out.reserve(size_t(std::count(p, end, u';')));
    auto number = [&] {
        uint32_t v = 0;
        while (p < end && *p >= u'0' && *p <= u'9')
            v = v * 10 + uint32_t(*p++ - u'0');
        return v;
    };
    uint16_t user = 0;
    for (;;) {
        const auto access = uint8_t(number());
        ++p; // ','
        const auto visibility = uint8_t(number());
        if (user != 0)
            out.push_back({user, access, visibility});
        if (p >= end)
            return out.size();
        ++p; // ';'
        user = uint16_t(number());
        ++p; // ':'
    }
}

// Applies t's texts to fresh items, ours and the peer in turn.
void ReadRounds(benchmark::State& state, const Texts& t)
{
    using Clock = std::chrono::steady_clock;
    double oursSeconds = 0, bareSeconds = 0;
    bool oursFirst = true;
    for (auto _ : state) {
        std::vector<std::unique_ptr<FolderItemData>> items(kItems);
        for (auto& item : items)
            item = std::make_unique<FolderItemData>(QStringLiteral("f"));
        std::vector<std::vector<AttrUserEntry>> bareItems(kItems);
        double ours = 0, bare = 0;
        for (int pass = 0; pass < 2; ++pass) {
            const auto t0 = Clock::now();
            if ((pass == 0) == oursFirst) {
                for (int i = 0; i < kItems; ++i)
                    benchmark::DoNotOptimize(items[size_t(i)]->ParseAttrText(t.texts[size_t(i)]));
                ours = std::chrono::duration<double>(Clock::now() - t0).count();
            } else {
                size_t sum = 0;
                for (int i = 0; i < kItems; ++i)
                    sum += BareRead(t.texts[size_t(i)], bareItems[size_t(i)]);
                benchmark::DoNotOptimize(sum);
                bare = std::chrono::duration<double>(Clock::now() - t0).count();
            }
        }
        oursFirst = !oursFirst;
        oursSeconds += ours;
        bareSeconds += bare;
        state.SetIterationTime(ours);
    }
    const double rounds = double(state.iterations());
    state.counters["values"] = double(t.values);
    if (t.values > 0) {
        state.counters["ns_per_value"] = 1e9 * oursSeconds / rounds / double(t.values);
        state.counters["bare_ns_per_value"] = 1e9 * bareSeconds / rounds / double(t.values);
    }
    state.counters["ns_per_text"] = 1e9 * oursSeconds / rounds / kItems;
    state.counters["ratio_to_bare_read"] = oursSeconds / bareSeconds;
}

void BM_UserValues(benchmark::State& state)
{
    ReadRounds(state, Texts(int(state.range(0))));
}
BENCHMARK(BM_UserValues)->Arg(20)->Arg(200)->Arg(800)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_LoadedTexts(benchmark::State& state)
{
    ReadRounds(state, Texts::Loaded(int(state.range(0))));
}
BENCHMARK(BM_LoadedTexts)->Arg(0)->Arg(20)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);

} // namespace

BENCHMARK_MAIN();
