// The user commands over a large configuration (1,111,111 tree nodes, 1,000
// filters, 50 users): selecting a user as the main frame does with the
// restricted list shown (tree recompute, filter rows, the list's rows), the
// user manager's renumbering with every user
// kept in reversed order, copying all of a user's values and removing them.
// Each reports its time against a bare depth-first walk of the same tree in
// the same run.
#include "model/AdminSettings.h"
#include "model/FolderRowList.h"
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

// A folder list that keeps its rows as the list view is handed them; filling
// the list's widget is the lists' own benchmark.
struct RecordedList : FolderRowList {
    using FolderRowList::FolderRowList;
    std::vector<LockedRowData> m_rows;
    void ClearRows() override { m_rows.clear(); }
    void AddRow(FolderNode* item, const QString& path, uint8_t, uint8_t, const FolderItemData*) override
    {
        m_rows.push_back({item, path});
    }
    void AddSummaryRow() override { m_rows.push_back({}); }
    const LockedRowData* GetSelectedRowData() const override { return nullptr; }
};

struct Config {
    MemWinFs fs;
    AdminSettings settings{fs, nullptr, QStringLiteral("C:\\Program Files\\Quorvanta")};
    FolderTree& tree = settings.m_tree;
    FilterList& filters = settings.m_filters;
    UserList& users = settings.m_users;
    RecordedList lockedList{LockedView};
    RecordedList restrictedList{RestrictedView};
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
        user = uint16_t(user % kUsers + 1);
        c.settings.SelectUser(user, RestrictedView);
        benchmark::DoNotOptimize(c.restrictedList.m_rows.size());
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
