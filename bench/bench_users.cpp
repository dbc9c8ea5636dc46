// The user commands over a large configuration (1,111,111 tree nodes, 1,000
// filters, 50 users): selecting a user (tree recompute, filter rows, the
// restricted list's rows), the user manager's renumbering with every user
// kept in reversed order, copying all of a user's values and removing them.
// Each reports its time against a bare depth-first walk of the same tree in
// the same run.
#include "model/FilterList.h"
#include "model/FolderTree.h"
#include "model/UserListEdit.h"
#include "platform/MemWinFs.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>

namespace {

constexpr int kFanOut = 10;
constexpr int kDepth = 6;
constexpr int kUsers = 50;
constexpr int kFilters = 1000;

QString Name(int serial)
{
    return QStringLiteral("f%1").arg(serial, 11, 10, QLatin1Char('0'));
}

struct Config {
    MemWinFs fs;
    FolderTree tree{fs};
    FilterList filters;
    UserList users;
    int nodes = 0;

    void Grow(FolderNode* parent, int level)
    {
        for (int i = 0; i < kFanOut; ++i) {
            FolderNode* child = tree.InsertFolderItem(parent, FolderInsertPos::AtLast(), Name(nodes));
            ++nodes;
            // Values of a few users on about one item in 50, some Default
            // values, as a real configuration spreads them.
            if (nodes % 53 == 0)
                tree.SetUserAttr(child, 0, 0, 2);
            if (nodes % 47 == 0) {
                tree.SetUserAttr(child, uint16_t(1 + nodes % kUsers), 2, 0);
                tree.SetUserAttr(child, uint16_t(1 + (nodes / 7) % kUsers), 0, 3);
            }
            if (level + 1 < kDepth)
                Grow(child, level + 1);
        }
    }
    Config()
    {
        tree.ResetTree(nullptr);
        Grow(tree.GetRootItem(), 0);
        for (int u = 1; u <= kUsers; ++u)
            users.AppendUser(uint16_t(u), QStringLiteral("user%1").arg(u));
        for (int i = 0; i < kFilters; ++i) {
            auto data = std::make_unique<FilterItemData>();
            data->SetUserAttr(uint16_t(1 + i % kUsers), 3, 0);
            FilterTexts texts;
            texts[FC_Name] = QStringLiteral("filter %1").arg(i);
            filters.AppendRow(std::move(data), texts);
        }
        tree.ComputeEffectiveAttributes(nullptr, 0, 0, 0);
    }
};

Config& Cfg()
{
    static Config c;
    return c;
}

int64_t BareWalk(const FolderNode* item)
{
    int64_t sum = item->Data().GetEffectiveAccess();
    for (const FolderNode* c : item->Children())
        sum += BareWalk(c);
    return sum;
}

// Times job against the bare walk, alternating which goes first; prepare
// runs untimed before each job.
void Measure(benchmark::State& state, const std::function<void()>& prepare, const std::function<void()>& job)
{
    Config& c = Cfg();
    using Clock = std::chrono::steady_clock;
    double walkSeconds = 0, jobSeconds = 0;
    bool walkFirst = true;
    for (auto _ : state) {
        double walk = 0, work = 0;
        for (int pass = 0; pass < 2; ++pass) {
            if ((pass == 0) == walkFirst) {
                const auto t0 = Clock::now();
                benchmark::DoNotOptimize(BareWalk(c.tree.GetRootItem()));
                walk = std::chrono::duration<double>(Clock::now() - t0).count();
            } else {
                if (prepare)
                    prepare();
                const auto t0 = Clock::now();
                job();
                benchmark::ClobberMemory();
                work = std::chrono::duration<double>(Clock::now() - t0).count();
            }
        }
        walkFirst = !walkFirst;
        walkSeconds += walk;
        jobSeconds += work;
        state.SetIterationTime(work);
    }
    state.counters["nodes"] = c.nodes + 1;
    state.counters["ratio_to_bare_walk"] = jobSeconds / walkSeconds;
}

void BM_SelectUser(benchmark::State& state)
{
    Config& c = Cfg();
    uint16_t user = 1;
    Measure(state, nullptr, [&] {
        // What selecting a user redoes: the tree, the filter rows and the
        // restricted list's rows.
        user = uint16_t(user % kUsers + 1);
        c.users.SetCurrentUser(user);
        c.tree.ComputeEffectiveAttributes(nullptr, user, 0, 0);
        c.filters.RefreshAllRows(user);
        benchmark::DoNotOptimize(c.tree.CollectListRows(false, user).size());
    });
}
BENCHMARK(BM_SelectUser)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_RenumberReversed(benchmark::State& state)
{
    Config& c = Cfg();
    std::vector<UserEditItem> items;
    for (int i = c.users.GetUserCount() - 1; i >= 1; --i)
        items.push_back({c.users.GetUser(i)->m_name, i});
    Measure(state, nullptr, [&] { ModifyUserList(c.users, c.tree, c.filters, items); });
}
BENCHMARK(BM_RenumberReversed)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_CopyAllRestrictions(benchmark::State& state)
{
    Config& c = Cfg();
    Measure(
        state, [&] { c.tree.RemoveUserAttributes(nullptr, kUsers, true); },
        [&] { CopyAllRestrictions(c.tree, c.filters, 1, kUsers); });
}
BENCHMARK(BM_CopyAllRestrictions)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_RemoveAllRestrictions(benchmark::State& state)
{
    Config& c = Cfg();
    // User 2's values are copied back from user 1 before each run, and the
    // tree is computed for user 2 as the frame keeps it for the current user.
    Measure(
        state,
        [&] {
            CopyAllRestrictions(c.tree, c.filters, 1, 2);
            c.tree.ComputeEffectiveAttributes(nullptr, 2, 0, 0);
        },
        [&] { benchmark::DoNotOptimize(RemoveAllRestrictionsForUser(c.tree, c.filters, 2)); });
}
BENCHMARK(BM_RemoveAllRestrictions)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
