// The filters view with 1,000 filters of eight texts, measured in the same
// run under the offscreen platform against a bare QTreeView with the same
// settings (the same 32x16 pictures in column 0); goal for each ratio at most
// 1.5:
// - show: make the view over the rows and show it painted, against a bare
//   table model over the same texts, held in plain vectors made before the
//   timing, shown in its tree view ("show_vs_bare"); each side's posted
//   layout is done before its paint, so that both paint their rows;
// - refresh: the rows computed for another user and repainted, against
//   setting every row's picture of a QStandardItemModel and repainting
//   ("refresh_vs_standard");
// - scroll: painting page by page from the top to the bottom, against the
//   same QStandardItemModel ("scroll_vs_standard");
// - reset: the 1,000 rows replaced by the built-in filters and repainted,
//   against the bare table model's rows replaced by the built-in texts
//   behind one model reset ("reset_vs_bare").
#include "WidgetBench.h"
#include "model/AdminSettings.h"
#include "model/AttrItemData.h"
#include "platform/MemWinFs.h"
#include "views/AdminViewFilters.h"
#include "views/FilterListModel.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTreeView>

#include <functional>
#include <memory>

namespace {

constexpr int kRows = 1000;
constexpr int kWidth = 1000;
constexpr int kHeight = 600;

FilterTexts RowTexts(int i)
{
    const QString n = QString::number(i);
    return {QStringLiteral("Filter %1 of the department").arg(n),
            QStringLiteral("*.exe;*.dll;*.%1x").arg(n),
            QStringLiteral("setup%1.exe").arg(n),
            QStringLiteral("C:\\Projects\\%1;C:\\Shared\\%1").arg(n),
            QStringLiteral("C:\\Projects\\%1\\Public").arg(n),
            QStringLiteral("C:\\Tools\\tool%1.exe").arg(n),
            QStringLiteral("C:\\Tools\\safe%1.exe").arg(n),
            QStringLiteral("Keeps the tools of team %1 away from the projects").arg(n)};
}

// The settings with kRows filters, users 1 and 2 holding different values.
struct World {
    MemWinFs fs;
    std::unique_ptr<AdminSettings> settings;
    FiltersViewHost host;
    FiltersViewState viewState;

    World()
    {
        fs.CreateStandardLayout(QStringLiteral("alice"));
        settings = std::make_unique<AdminSettings>(fs, nullptr, QStringLiteral("C:\\Program Files\\Quorvanta"));
        settings->m_users.AppendUser(1, QStringLiteral("alice"));
        settings->m_users.AppendUser(2, QStringLiteral("bob"));
        Fill();
    }
    void Fill()
    {
        FilterList& filters = settings->m_filters;
        filters.DeleteAllRows();
        for (int i = 0; i < kRows; ++i) {
            auto data = std::make_unique<FilterItemData>();
            data->SetUserAttr(1, uint8_t(i % 4), 0);
            data->SetUserAttr(2, uint8_t((i + 1) % 4), 0);
            filters.AppendRow(std::move(data), RowTexts(i));
        }
    }
};

World& TheWorld()
{
    static World world;
    return world;
}

// The pictures of the four access values, as ours draws them.
std::vector<QPixmap> AccessPictures(const FilterListModel& ours)
{
    std::vector<QPixmap> pictures;
    for (int a = 0; a < 4; ++a)
        pictures.push_back(ours.Decoration(a));
    return pictures;
}

// A tree view in report form, as ours is set up.
void ReportForm(QTreeView& view)
{
    view.setRootIsDecorated(false);
    view.setUniformRowHeights(true);
    view.setAllColumnsShowFocus(true);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setIconSize(QSize(32, 16));
    view.resize(kWidth, kHeight);
}

// The bare peer of show and reset: a table model over rows that exist, held
// in plain vectors, with the picture of each row's access in column 0.
class BareRowModel final : public QAbstractTableModel {
public:
    explicit BareRowModel(std::vector<QPixmap> pictures) : m_pictures(std::move(pictures)) {}

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(m_texts.size()); }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(FC_Count); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto row = size_t(index.row());
        if (role == Qt::DisplayRole)
            return m_texts[row][size_t(index.column())];
        if (role == Qt::DecorationRole && index.column() == 0)
            return m_pictures[m_access[row]];
        return {};
    }
    // The rows replaced behind one reset.
    void Replace(int count, const std::function<FilterTexts(int)>& texts, const std::function<int(int)>& access)
    {
        beginResetModel();
        m_texts.clear();
        m_access.clear();
        m_texts.reserve(size_t(count));
        m_access.reserve(size_t(count));
        for (int i = 0; i < count; ++i) {
            m_texts.push_back(texts(i));
            m_access.push_back(uint8_t(access(i)));
        }
        endResetModel();
    }

private:
    std::vector<QPixmap> m_pictures;
    std::vector<FilterTexts> m_texts;
    std::vector<uint8_t> m_access;
};

struct BarePeer {
    BareRowModel model;
    QTreeView view;

    explicit BarePeer(const FilterListModel& ours) : model(AccessPictures(ours)) { ReportForm(view); }
};

// The peer of refresh and scroll: a tree view in report form over an item
// model.
struct Peer {
    QStandardItemModel model;
    QTreeView view;
    std::vector<QPixmap> pictures;

    explicit Peer(const FilterListModel& ours) : pictures(AccessPictures(ours)) { ReportForm(view); }
    void PutRows(int count, const std::function<FilterTexts(int)>& texts, const std::function<int(int)>& access)
    {
        model.setColumnCount(FC_Count);
        for (int i = 0; i < count; ++i) {
            const FilterTexts t = texts(i);
            QList<QStandardItem*> row;
            for (int c = 0; c < FC_Count; ++c) {
                auto* item = new QStandardItem(t[size_t(c)]);
                if (c == 0)
                    item->setData(pictures[size_t(access(i))], Qt::DecorationRole);
                row.append(item);
            }
            model.appendRow(row);
        }
    }
};

// What the view has posted (its layout, its header's sections) done, then a
// repaint: each side shows its rows painted, not an empty frame.
void PaintNow(QTreeView* view)
{
    QCoreApplication::processEvents();
    view->viewport()->repaint();
}

// Seconds of both sides summed over rounds, the side that goes first taking
// turns.
struct Turns {
    double ours = 0;
    double bare = 0;
    bool oursFirst = true;

    template <typename Ours, typename Bare> void Run(Ours&& timeOurs, Bare&& timeBare)
    {
        if (oursFirst) {
            ours += timeOurs();
            bare += timeBare();
        } else {
            bare += timeBare();
            ours += timeOurs();
        }
        oursFirst = !oursFirst;
    }
};

void Report(benchmark::State& state, const char* name, double ours, double bare)
{
    state.counters["ours_ms"] = 1000 * ours / double(state.iterations());
    state.counters["peer_ms"] = 1000 * bare / double(state.iterations());
    state.counters[name] = ours / bare;
}

void BM_ShowView(benchmark::State& state)
{
    World& w = TheWorld();
    w.settings->m_filters.RefreshAllRows(1);
    FilterListModel pictures(w.settings->m_filters);
    // The peer's rows exist before the timing, as ours do.
    BareRowModel rows(AccessPictures(pictures));
    rows.Replace(kRows, RowTexts, [&](int i) { return w.settings->m_filters.GetRowItemData(i)->GetEffectiveAccess(); });
    auto showOurs = [&] {
        const auto a = BenchClock::now();
        CAdminViewFilters view(w.settings->m_filters, w.host, w.viewState);
        view.resize(kWidth, kHeight);
        view.show();
        PaintNow(view.ListCtrl());
        return Seconds(a, BenchClock::now());
    };
    auto showBare = [&] {
        const auto a = BenchClock::now();
        QTreeView view;
        ReportForm(view);
        view.setModel(&rows);
        view.show();
        PaintNow(&view);
        return Seconds(a, BenchClock::now());
    };
    Turns turns;
    for (auto _ : state)
        turns.Run(showOurs, showBare);
    Report(state, "show_vs_bare", turns.ours, turns.bare);
}
BENCHMARK(BM_ShowView)->Unit(benchmark::kMillisecond)->Iterations(6);

// Our view and the peer, both shown; the peer holds the rows when asked.
struct Shown {
    CAdminViewFilters view;
    Peer peer;

    Shown(World& w, bool peerRows) : view(w.settings->m_filters, w.host, w.viewState), peer(*view.Model())
    {
        view.resize(kWidth, kHeight);
        view.ResetToBuiltIn(); // the columns, as the first initial update makes them
        w.Fill();
        w.settings->m_filters.RefreshAllRows(1);
        view.show();
        if (peerRows)
            peer.PutRows(kRows, RowTexts, [&](int i) { return Access(w, i); });
        peer.view.setModel(&peer.model);
        for (int c = 0; c < FC_Count; ++c)
            peer.view.header()->resizeSection(c, view.ListCtrl()->header()->sectionSize(c));
        peer.view.show();
        QCoreApplication::processEvents();
    }
    static int Access(World& w, int row) { return w.settings->m_filters.GetRowItemData(row)->GetEffectiveAccess(); }
};

void BM_RefreshForAnotherUser(benchmark::State& state)
{
    World& w = TheWorld();
    Shown shown(w, true);
    double ours = 0, bare = 0;
    int n = 0;
    for (auto _ : state) {
        const uint16_t user = uint16_t(2 - n++ % 2);
        const auto a = BenchClock::now();
        w.settings->m_filters.RefreshAllRows(user);
        shown.view.ListCtrl()->viewport()->repaint();
        const auto b = BenchClock::now();
        for (int i = 0; i < kRows; ++i)
            shown.peer.model.item(i, 0)->setData(shown.peer.pictures[size_t(Shown::Access(w, i))], Qt::DecorationRole);
        shown.peer.view.viewport()->repaint();
        const auto c = BenchClock::now();
        ours += Seconds(a, b);
        bare += Seconds(b, c);
    }
    Report(state, "refresh_vs_standard", ours, bare);
}
BENCHMARK(BM_RefreshForAnotherUser)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ScrollPageByPage(benchmark::State& state)
{
    World& w = TheWorld();
    Shown shown(w, true);
    double ours = 0, bare = 0;
    for (auto _ : state) {
        ours += PaintPages(shown.view.ListCtrl());
        bare += PaintPages(&shown.peer.view);
    }
    Report(state, "scroll_vs_standard", ours, bare);
}
BENCHMARK(BM_ScrollPageByPage)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ResetFilterList(benchmark::State& state)
{
    World& w = TheWorld();
    Shown shown(w, false);
    BarePeer peer(*shown.view.Model());
    peer.view.setModel(&peer.model);
    for (int c = 0; c < FC_Count; ++c)
        peer.view.header()->resizeSection(c, shown.view.ListCtrl()->header()->sectionSize(c));
    peer.view.show();
    w.settings->m_filters.BuildBuiltInList();
    const std::vector<BuiltInFilter>& builtIn = w.settings->m_filters.BuiltInList();
    auto resetOurs = [&] {
        const auto a = BenchClock::now();
        shown.view.ResetToBuiltIn();
        PaintNow(shown.view.ListCtrl());
        return Seconds(a, BenchClock::now());
    };
    auto resetBare = [&] {
        const auto a = BenchClock::now();
        peer.model.Replace(
            int(builtIn.size()), [&](int i) { return builtIn[size_t(i)].m_texts; }, [](int) { return 0; });
        PaintNow(&peer.view);
        return Seconds(a, BenchClock::now());
    };
    Turns turns;
    for (auto _ : state) {
        state.PauseTiming();
        w.Fill();
        peer.model.Replace(kRows, RowTexts, [](int) { return 0; });
        PaintNow(shown.view.ListCtrl());
        PaintNow(&peer.view);
        state.ResumeTiming();
        turns.Run(resetOurs, resetBare);
    }
    Report(state, "reset_vs_bare", turns.ours, turns.bare);
}
BENCHMARK(BM_ResetFilterList)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    return RunWidgetBenchmarks(argc, argv);
}
