// The application's commands on the whole program (the real document
// template, frame, bars and views over an in-memory drive C:):
// - discard: command 32930 over a configuration of 100,040 folder items
//   with values (a new document, then the saved file read again), against a
//   plain open of the same file into a new configuration (File > Open after
//   File > New) in the same run. Goal: "discard_vs_open" at most 1.5.
//   "discard_vs_reopen" compares with reading the file again over the items
//   it made already (no new document between), the cheapest open there is.
// - idle: one idle pass (every bar's and the caption's update handlers) and
//   the update handlers of every menu popup, with 1,111,110 folders in the
//   tree and one of the deepest selected, against the same pass over an
//   empty tree in the same run. Goal: "idle_vs_empty" at most 1.2 (no update
//   handler walks the tree).
// Run: build/release/bench/bench_app_commands (no display needed).
#include "TreeShape.h"
#include "app/AdminApp.h"
#include "app/MainFrame.h"
#include "app/StartupServices.h"
#include "model/AdminSettings.h"
#include "model/CAdminDoc.h"
#include "model/FolderTree.h"
#include "model/MasterPasswordService.h"
#include "platform/DriverSim.h"
#include "platform/MemWinFs.h"
#include "platform/MsgService.h"
#include "tests/support/FakeKeyState.h"
#include "tests/support/FakeMsgService.h"
#include "views/AdminViewFolders.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <memory>

namespace {

using namespace benchtree;

double Seconds(const std::function<void()>& job)
{
    const auto t0 = std::chrono::steady_clock::now();
    job();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

class MasterPrompt : public PasswordPrompt {
public:
    std::optional<QString> AskPassword(const void*, bool) override { return QStringLiteral("master"); }
    std::optional<QString> AskNewPassword(const void*, NewPasswordKind) override { return QStringLiteral("master"); }
};

// The program started on an empty drive C: in a data folder of its own;
// every question is answered Yes.
struct Program {
    QTemporaryDir home;
    FakeMsgService msgs;
    std::unique_ptr<ScopedMsgService> useMsgs;
    MemWinFs fs;
    std::unique_ptr<DriverSim> driver;
    std::unique_ptr<StartupServices> startup;
    MasterPrompt prompt;
    std::unique_ptr<MasterPasswordService> passwords;
    FakeKeyState keys;
    std::unique_ptr<CAdminApp> app;

    Program()
    {
        qputenv("QVANTA_HOME", home.path().toUtf8());
        msgs.SetDefaultAnswer(IDYES);
        useMsgs = std::make_unique<ScopedMsgService>(&msgs);
        fs.CreateStandardLayout(QStringLiteral("alice"));
        driver = std::make_unique<DriverSim>(home.filePath(QStringLiteral("driver.json")));
        startup = std::make_unique<StartupServices>(fs);
        passwords = std::make_unique<MasterPasswordService>(prompt);
        AdminAppServices services{fs, *driver, *startup, *passwords, {}, nullptr};
        services.keys = &keys;
        services.sleep = [](int) {};
        app = std::make_unique<CAdminApp>(services);
        if (!app->InitInstance()) {
            std::fprintf(stderr, "the program did not start\n");
            std::exit(1);
        }
        QCoreApplication::processEvents();
    }
    ~Program()
    {
        app.reset();
        QCoreApplication::processEvents();
    }
    CMainFrame& Frame() const { return *CMainFrame::Get(); }
    FolderTree& Tree() const { return Frame().Settings()->m_tree; }
    void Settle()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
};

// --- discard against a plain open

void BM_DiscardVsOpen(benchmark::State& state)
{
    Program p;
    FolderTree& tree = p.Tree();
    // 40 folders below C:, 50 in each, 49 in each of those: 100,040 items,
    // on the disk and each with a value.
    int n = 0;
    const QString base = QStringLiteral("C:\\Bench");
    QStringList paths;
    std::function<void(const QString&, int)> grow = [&](const QString& path, int level) {
        const int count = level == 0 ? 40 : level == 1 ? 50 : 49;
        for (int i = 0; i < count; ++i) {
            const QString child = path + u'\\' + TwelveCharName(n++);
            p.fs.AddFolder(child);
            paths.append(child);
            if (level < 2)
                grow(child, level + 1);
        }
    };
    grow(base, 0);
    n = 0;
    for (const QString& path : paths) {
        FolderNode* item = tree.FindItemByPath(path, true);
        tree.SetUserAttr(item, 0, uint8_t(1 + n % 3), uint8_t(1 + (n / 3) % 3));
        ++n;
    }
    FolderNode* root = tree.FindItemByPath(base, false);
    CAdminDoc* doc = CAdminDoc::Instance();
    doc->SetModifiedFlag(true);
    if (!doc->DoFileSave())
        state.SkipWithError("save failed");
    p.Settle();
    const QString path = doc->GetPathName();
    FolderNode* changed = root->Child(0);

    double discardTime = 0;
    double openTime = 0;
    double reopenTime = 0;
    for (auto _ : state) {
        // A change, then Discard.
        tree.SetUserAttr(changed, 0, 3, 3);
        doc->SetModifiedFlag(true);
        discardTime += Seconds([&] { RunCommand(p.Frame(), ID_DISCARD_CHANGES); });
        if (doc->IsModified())
            state.SkipWithError("discard kept the changes");
        p.Settle();
        // The plain open: the file opened into a new configuration, as File >
        // Open does after File > New.
        p.app->OnFileNew();
        p.Settle();
        doc->SetModifiedFlag(false); // nothing of the new configuration is saved
        openTime += Seconds([&] { p.app->OpenDocumentFile(path); });
        p.Settle();
        // The same file read again over the items it already made.
        reopenTime += Seconds([&] { p.app->OpenDocumentFile(path); });
        p.Settle();
        if (tree.FindItemByPath(base, false)->ChildCount() != 40)
            state.SkipWithError("the file was not read");
        changed = tree.FindItemByPath(base, false)->Child(0);
    }
    const double iterations = double(state.iterations());
    state.counters["items"] = n + 1;
    state.counters["discard_ms"] = discardTime / iterations * 1e3;
    state.counters["open_ms"] = openTime / iterations * 1e3;
    state.counters["reopen_ms"] = reopenTime / iterations * 1e3;
    state.counters["discard_vs_open"] = discardTime / openTime;
    state.counters["discard_vs_reopen"] = discardTime / reopenTime;
}
BENCHMARK(BM_DiscardVsOpen)->Unit(benchmark::kMillisecond)->Iterations(5);

// --- the idle pass with a large tree against an empty one

double IdlePass(Program& p, int passes)
{
    CMainFrame& frame = p.Frame();
    const QList<QMenu*> menus = frame.menuBar()->findChildren<QMenu*>();
    return Seconds([&] {
        for (int i = 0; i < passes; ++i) {
            p.app->RunIdleLoop();
            for (QMenu* menu : menus)
                frame.OnInitMenuPopup(menu);
        }
    });
}

void BM_IdlePassLargeVsEmptyTree(benchmark::State& state)
{
    constexpr int kPasses = 200;
    Program p;
    CMainFrame& frame = p.Frame();
    frame.SwitchView(CMainFrame::FolderTreeView);
    auto* view = qobject_cast<CAdminViewFolders*>(frame.GetView(CMainFrame::FolderTreeView));
    FolderTree& tree = p.Tree();
    FolderNode* drive = tree.FindItemByPath(QStringLiteral("C:"), false);
    if (view)
        view->SelectItem(drive, false);
    p.Settle();
    IdlePass(p, 10); // warm
    double emptyTime = 0;
    for (int i = 0; i < 3; ++i)
        emptyTime += IdlePass(p, kPasses);

    // 1,111,110 folders below C:, one of the deepest selected.
    int nodes = 0;
    FolderNode* deepest = nullptr;
    std::function<void(FolderNode*, int)> grow = [&](FolderNode* parent, int level) {
        for (int i = 0; i < kFanOut; ++i) {
            FolderNode* child = tree.InsertFolderItem(parent, FolderInsertPos::AtLast(), TwelveCharName(nodes++));
            if (nodes % 97 == 0)
                tree.SetUserAttr(child, 0, 2, 0);
            if (level + 1 < kDepth)
                grow(child, level + 1);
            else
                deepest = child;
        }
    };
    grow(drive, 0);
    if (view)
        view->SelectItem(deepest, false);
    p.Settle();
    IdlePass(p, 10);

    double largeTime = 0;
    for (auto _ : state)
        largeTime += IdlePass(p, kPasses);
    emptyTime = emptyTime / 3 * double(state.iterations());
    state.counters["nodes"] = nodes;
    state.counters["pass_us"] = largeTime / double(state.iterations()) / kPasses * 1e6;
    state.counters["empty_pass_us"] = emptyTime / double(state.iterations()) / kPasses * 1e6;
    state.counters["idle_vs_empty"] = largeTime / emptyTime;
}
BENCHMARK(BM_IdlePassLargeVsEmptyTree)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
