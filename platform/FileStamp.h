#pragma once
// Identity of a file as last seen (device, inode, size, modification time),
// to notice a change made on disk since without reading the file again.
#include <QFile>
#include <QString>

#include <cstdint>
#include <sys/stat.h>

struct FileStamp {
    bool exists = false;
    uint64_t dev = 0;
    uint64_t ino = 0;
    int64_t size = 0;
    int64_t mtimeNs = 0;
    bool operator==(const FileStamp&) const = default;
};

inline FileStamp StampOf(const QString& file)
{
    FileStamp s;
    struct stat st;
    // The entry itself: a link put in the file's place is a change too.
    if (::lstat(QFile::encodeName(file).constData(), &st) != 0)
        return s;
    s.exists = true;
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    s.size = st.st_size;
    s.mtimeNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return s;
}
