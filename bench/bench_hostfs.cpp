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
// Beside it, stored items that no longer exist in a folder full of others:
// each lookup without regard to case lists the folder, against the bare
// lookup that tries the name as spelled and then compares every entry
// ("missing_vs_posix").
// The folders are made once per shape in a temporary folder; every timing
// runs with the folders in the kernel's caches (one untimed fill first).
#include "ConfigShape.h"
#include "model/FolderTree.h"
#include "platform/HostWinFs.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QTemporaryDir>

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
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

// A folder of that many sub-folders, made once per size.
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

// The bare lookup of a name without regard to case on a disk that has it:
// the name as spelled, else a listing of the folder compared entry by entry.
bool BareFindAnyCase(const char* folder, const char* name)
{
    struct stat st;
    if (::fstatat(AT_FDCWD, (std::string(folder) + '/' + name).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        return true;
    const int fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    bool found = false;
    ForEachRaw(fd, [&](const struct dirent64& e) { return !(found = ::strcasecmp(e.d_name, name) == 0); });
    ::close(fd);
    return found;
}

// Stored items that no longer exist, all in one folder that holds as many
// other sub-folders: each is looked for without regard to case, which lists
// the folder. Against the bare lookup ("missing_vs_posix").
void BM_MissingNamesInAFullFolder(benchmark::State& state)
{
    const int entries = int(state.range(0));
    static std::map<int, std::unique_ptr<FullFolder>> folders;
    auto& folder = folders[entries];
    if (!folder)
        folder = std::make_unique<FullFolder>(entries);
    const HostWinFs fs(DriveC(folder->dir.path()));
    const std::string full = QFile::encodeName(folder->dir.path()).toStdString() + "/Full";
    std::vector<QString> asked;
    std::vector<std::string> bareAsked;
    char name[32];
    for (int i = 0; i < entries; ++i) {
        std::snprintf(name, sizeof name, "Gone %05d", i);
        asked.push_back(QStringLiteral("C:\\Full\\") + QLatin1String(name));
        bareAsked.emplace_back(name);
    }
    double ourTime = 0;
    double bareTime = 0;
    for (auto _ : state) {
        int found = 0;
        const auto b0 = Clock::now();
        for (const std::string& n : bareAsked)
            found += BareFindAnyCase(full.c_str(), n.c_str());
        const auto b1 = Clock::now();
        for (const QString& path : asked)
            found += fs.FolderExists(path);
        const auto o1 = Clock::now();
        bareTime += Seconds(b0, b1);
        ourTime += Seconds(b1, o1);
        if (found != 0)
            state.SkipWithError("a missing name was found");
    }
    const double n = double(state.iterations());
    state.counters["missing_vs_posix"] = ourTime / bareTime;
    state.counters["us_per_lookup"] = ourTime / n / entries * 1e6;
    state.counters["posix_us_per_lookup"] = bareTime / n / entries * 1e6;
}
BENCHMARK(BM_MissingNamesInAFullFolder)
    ->ArgName("entries")
    ->Arg(1'000)
    ->Arg(4'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

BENCHMARK_MAIN();
