// The disk side of a configuration load on a real (host) disk: the folder
// tree lists every level that holds stored items (the drive, its top folders
// and their parts, as bench_config's configuration has them) through the
// host file system, each entry with its status and whether it has a
// sub-folder. Against a bare POSIX walk of the same folders that learns the
// same facts with the fewest calls: one listing per level, and per entry a
// status call relative to the open folder and a listing of the entry up to
// its first sub-folder ("fill_vs_posix").
// With files, every listed folder (the drive's top folders and their parts)
// also holds that many files, which a sub-folder listing passes over.
// Beside it, a load of stored items that no longer exist in a folder full of
// others, against a pugixml parse of the same file plus one bare listing of
// the levels it names ("load_vs_bare"), on the host disk and the in-memory
// one.
// The folders are made once per shape in a temporary folder; every timing
// runs with the folders in the kernel's caches (one untimed fill first).
#include "ConfigShape.h"
#include "model/FolderTree.h"
#include "model/FoldersSection.h"
#include "model/MasterPassword.h"
#include "model/QVTree.h"
#include "platform/AppOpts.h"
#include "platform/HostWinFs.h"
#include "platform/MemWinFs.h"
#include "platform/XmlTree.h"

#include <benchmark/benchmark.h>

#include <pugixml.hpp>

#include <QByteArray>
#include <QTemporaryDir>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

using namespace configshape;

// C: a fixed drive showing the host folder.
HostMapping DriveC(const QString& hostFolder)
{
    HostMapping m;
    m.drives[2].type = DRIVE_FIXED;
    m.drives[2].hostFolder = hostFolder;
    return m;
}

struct Disk {
    QTemporaryDir dir;
    int folders = 0;

    Disk(int items, int files)
    {
        if (!dir.isValid())
            std::abort();
        const std::string root = QFile::encodeName(dir.path()).toStdString();
        auto make = [&](const std::string& path) {
            if (::mkdir(path.c_str(), 0755) != 0)
                std::abort();
            ++folders;
        };
        auto addFiles = [&](const std::string& folder) {
            char file[32];
            for (int f = 0; f < files; ++f) {
                std::snprintf(file, sizeof file, "/file %04d.txt", f);
                const int fd = ::open((folder + file).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
                if (fd < 0)
                    std::abort();
                ::close(fd);
            }
        };
        char name[32];
        for (int t = 0; t < TopFolders(items); ++t) {
            std::snprintf(name, sizeof name, "/Project %03d", t);
            const std::string top = root + name;
            make(top);
            addFiles(top);
            for (int m = 0; m < kMiddle; ++m) {
                std::snprintf(name, sizeof name, "/Part %02d", m);
                const std::string middle = top + name;
                make(middle);
                addFiles(middle);
                for (int l = 0; l < kLeaves; ++l) {
                    std::snprintf(name, sizeof name, "/Leaf %02d", l);
                    make(middle + name);
                }
            }
        }
    }

    HostMapping Mapping() const { return DriveC(dir.path()); }
};

Disk& DiskOf(int items, int files)
{
    static std::map<std::pair<int, int>, std::unique_ptr<Disk>> disks;
    auto& d = disks[{items, files}];
    if (!d)
        d = std::make_unique<Disk>(items, files);
    return *d;
}

// The folder tree's fill of the levels a load lists; returns the items made.
size_t TreeFill(const HostWinFs& fs)
{
    FolderTree tree(fs);
    tree.ResetTree(nullptr); // lists the drive's first level
    FolderNode* drive = tree.FindItemByPath(QStringLiteral("C:"), false);
    if (!drive)
        std::abort();
    size_t items = size_t(drive->ChildCount());
    for (FolderNode* top : drive->Children()) {
        tree.ExpandItem(top);
        items += size_t(top->ChildCount());
        for (FolderNode* middle : top->Children()) {
            tree.ExpandItem(middle);
            items += size_t(middle->ChildCount());
        }
    }
    return items;
}

// The entries of the folder open as fd, handed to each until it returns false.
template <class Each> void ForEachRaw(int fd, Each each)
{
    alignas(struct dirent64) char buffer[8192];
    for (;;) {
        const ssize_t n = ::getdents64(fd, buffer, sizeof buffer);
        if (n <= 0)
            return;
        for (ssize_t pos = 0; pos < n;) {
            const auto* e = reinterpret_cast<const struct dirent64*>(buffer + pos);
            pos += e->d_reclen;
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0 && !each(*e))
                return;
        }
    }
}

size_t BareWalk(int parentFd, const char* name, int depth, int64_t& sum)
{
    const int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    size_t items = 0;
    ForEachRaw(fd, [&](const struct dirent64& e) {
        // Neither a folder nor a link that may lead to one.
        if (e.d_type != DT_DIR && e.d_type != DT_LNK && e.d_type != DT_UNKNOWN)
            return true;
        struct statx st;
        if (::statx(fd, e.d_name, AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &st) != 0 ||
            !S_ISDIR(st.stx_mode))
            return true;
        ++items;
        sum += int64_t(st.stx_mtime.tv_sec);
        if (depth > 1) {
            items += BareWalk(fd, e.d_name, depth - 1, sum);
        } else {
            const int sub = ::openat(fd, e.d_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            bool has = false;
            ForEachRaw(sub, [&](const struct dirent64& s) { return !(has = s.d_type == DT_DIR); });
            ::close(sub);
            sum += has;
        }
        return true;
    });
    ::close(fd);
    return items;
}

double Seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

void BM_FillFromHostDisk(benchmark::State& state)
{
    const int items = int(state.range(0));
    Disk& disk = DiskOf(items, int(state.range(1)));
    const HostWinFs fs(disk.Mapping());
    const QByteArray root = QFile::encodeName(disk.dir.path());
    benchmark::DoNotOptimize(TreeFill(fs));
    double fillTime = 0;
    double bareTime = 0;
    size_t filled = 0;
    for (auto _ : state) {
        const auto b0 = Clock::now();
        int64_t sum = 0;
        const size_t walked = BareWalk(AT_FDCWD, root.constData(), 3, sum);
        const auto b1 = Clock::now();
        benchmark::DoNotOptimize(sum);
        bareTime += Seconds(b0, b1);

        const auto f0 = Clock::now();
        filled = TreeFill(fs);
        const auto f1 = Clock::now();
        fillTime += Seconds(f0, f1);
        if (filled != walked || int(filled) != disk.folders)
            state.SkipWithError("the fill and the walk saw different folders");
    }
    const double n = double(state.iterations());
    state.counters["fill_vs_posix"] = fillTime / bareTime;
    state.counters["fill_ms"] = fillTime / n * 1e3;
    state.counters["posix_ms"] = bareTime / n * 1e3;
    state.counters["fill_us_per_item"] = fillTime / n / double(filled) * 1e6;
}
BENCHMARK(BM_FillFromHostDisk)
    ->ArgNames({"items", "files"})
    ->Args({10'000, 0})
    ->Args({100'000, 0})
    ->Args({10'000, 20})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// A folder "Full" of that many sub-folders, made once per size.
struct FullFolder {
    QTemporaryDir dir;

    explicit FullFolder(int entries)
    {
        const std::string full = QFile::encodeName(dir.path()).toStdString() + "/Full";
        if (!dir.isValid() || ::mkdir(full.c_str(), 0755) != 0)
            std::abort();
        char name[32];
        for (int i = 0; i < entries; ++i) {
            std::snprintf(name, sizeof name, "/Folder %05d", i);
            if (::mkdir((full + name).c_str(), 0755) != 0)
                std::abort();
        }
    }
};

// The same folder on the in-memory disk.
std::unique_ptr<MemWinFs> FullMemFolder(int entries)
{
    auto fs = std::make_unique<MemWinFs>();
    fs->AddDrive(u'C');
    char name[32];
    for (int i = 0; i < entries; ++i) {
        std::snprintf(name, sizeof name, "C:\\Full\\Folder %05d", i);
        fs->AddFolder(QString::fromLatin1(name));
    }
    return fs;
}

// A configuration whose items are that many folders of C:\Full that no
// longer exist ("Gone 00000"...), in the text form.
QByteArray MissingItemsConfiguration(int entries)
{
    QVTree tree;
    XmlTree& folders = *AddFoldersSection(*AddRootSection(tree));
    XmlTreeItem* drive = AddFolderItem(folders, QStringLiteral("C:"), DRIVE_FIXED, QStringLiteral("0,0"));
    XmlTreeItem* full = AddFolderItem(drive->EnsureSubTree(), QStringLiteral("Full"), 0, QStringLiteral("0,0"));
    XmlTree& level = full->EnsureSubTree();
    char name[32];
    for (int i = 0; i < entries; ++i) {
        std::snprintf(name, sizeof name, "Gone %05d", i);
        AddFolderItem(level, QString::fromLatin1(name), 0, QStringLiteral("2,1"));
    }
    return WriteTreeToBuffer(tree);
}

// The folders section of text loaded into a new tree over fs, every missing
// item kept; returns the items of C:\Full.
int LoadFolders(const WinFs& fs, const QByteArray& text, AppOpts& options)
{
    QVTree config;
    if (!ReadTreeFromBuffer(config, text))
        std::abort();
    FolderTree tree(fs);
    const KPWD key;
    FoldersSection section(tree, key, fs, options);
    section.LoadFolders(config);
    const FolderNode* full = tree.FindItemByPath(QStringLiteral("C:\\Full"), false);
    return full ? full->ChildCount() : -1;
}

// The bare side: the file parsed by pugixml and the levels listed once (by
// listing, the drive's root holding Full and Full's entries, each with its
// children hint); returns the folder's entries.
template <class List> size_t ParseAndList(const QByteArray& text, List list)
{
    pugi::xml_document doc;
    if (!doc.load_buffer(text.constData(), size_t(text.size())))
        std::abort();
    return list();
}

// Stored items that no longer exist, all in one folder that holds as many
// other sub-folders, loaded from a configuration and kept as missing items:
// on the host disk (disk 0) or the in-memory one (1). Against the file's
// pugixml parse plus one listing of the levels it names ("load_vs_bare");
// "load_us_per_item" should not grow with the entries. The sides take turns
// going first.
void BM_LoadMissingInAFullFolder(benchmark::State& state)
{
    const int entries = int(state.range(0));
    const bool onHost = state.range(1) == 0;
    static std::map<int, std::unique_ptr<FullFolder>> folders;
    std::unique_ptr<MemWinFs> mem;
    std::unique_ptr<HostWinFs> host;
    std::string root;
    if (onHost) {
        auto& folder = folders[entries];
        if (!folder)
            folder = std::make_unique<FullFolder>(entries);
        host = std::make_unique<HostWinFs>(DriveC(folder->dir.path()));
        root = QFile::encodeName(folder->dir.path()).toStdString();
    } else {
        mem = FullMemFolder(entries);
    }
    const WinFs& fs = onHost ? static_cast<const WinFs&>(*host) : *mem;
    const QByteArray text = MissingItemsConfiguration(entries);
    AppOpts options(QStringLiteral("HKCU\\Software\\Bench\\HostFs"));
    auto bare = [&] {
        return ParseAndList(text, [&] {
            int64_t sum = 0;
            if (onHost) {
                const size_t walked = BareWalk(AT_FDCWD, root.c_str(), 2, sum);
                benchmark::DoNotOptimize(sum);
                return walked;
            }
            size_t seen = 0;
            mem->ForEachSubfolder(QStringLiteral("C:"), [&](const QString& parent, const WinFindData& entry) {
                ++seen;
                sum += entry.hasSubfolders;
                mem->ForEachSubfolder(parent + u'\\' + entry.cFileName, [&](const QString&, const WinFindData& e) {
                    ++seen;
                    sum += e.cFileName.size() + e.hasSubfolders;
                    return true;
                });
                return true;
            });
            benchmark::DoNotOptimize(sum);
            return seen;
        });
    };
    benchmark::DoNotOptimize(LoadFolders(fs, text, options)); // warm caches
    double ourTime = 0;
    double bareTime = 0;
    bool oursFirst = false;
    for (auto _ : state) {
        oursFirst = !oursFirst;
        int loaded = 0;
        size_t listed = 0;
        auto timeOurs = [&] {
            const auto t0 = Clock::now();
            loaded = LoadFolders(fs, text, options);
            ourTime += Seconds(t0, Clock::now());
        };
        auto timeBare = [&] {
            const auto t0 = Clock::now();
            listed = bare();
            bareTime += Seconds(t0, Clock::now());
        };
        if (oursFirst) {
            timeOurs();
            timeBare();
        } else {
            timeBare();
            timeOurs();
        }
        if (loaded != 2 * entries || listed != size_t(entries) + 1)
            state.SkipWithError("the load or the listing saw other items");
    }
    const double n = double(state.iterations());
    state.counters["load_vs_bare"] = ourTime / bareTime;
    state.counters["load_us_per_item"] = ourTime / n / entries * 1e6;
    state.counters["bare_us_per_item"] = bareTime / n / entries * 1e6;
}
BENCHMARK(BM_LoadMissingInAFullFolder)
    ->ArgNames({"entries", "disk"})
    ->ArgsProduct({{500, 1'000, 2'000, 4'000, 8'000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.3);

} // namespace

BENCHMARK_MAIN();
