#pragma once
// Reading and writing the files the program keeps: the stores, the driver
// state, the settings file and the documents. In the data folder each is
// used only as a regular file of this account: a symbolic link is never
// followed (another account could point it at a file of its own, or at a
// system file for an elevated copy to overwrite), a pipe or a device is never
// opened blocking, and another account's file is never believed. A write goes
// to a new temporary beside the file (made exclusively, never through a
// link, owner-only), is flushed and renamed into place, so that a kill leaves
// the old file or the new one, never a torn one.
#include <QByteArray>
#include <QString>

#include <optional>
#include <utility>

#include <unistd.h>

// A descriptor closed at the end of its scope.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return m_fd; }
    int Release() { return std::exchange(m_fd, -1); }
    // Closes now; false when the close reports an error (a write that did
    // not reach the disk).
    bool Close() { return ::close(Release()) == 0; }

private:
    int m_fd;
};

// What made a read or a write of one file fail.
enum class DataFileFault {
    None,
    Missing,     // nothing under the name
    Link,        // a symbolic link
    NotRegular,  // a folder, a pipe, a device or a socket
    NotOurs,     // another account's file
    TooLarge,    // more than the reader takes
    ReadFailed,  // the system refused to open or read it
    WriteFailed, // the folder refused the new file, or the disk is full
};

// Where a file lies decides how strictly it is taken: the data folder's are
// ours alone; a document saved or opened elsewhere may be reached through a
// link or belong to another account, as any file a person picks.
enum class DataFileScope { DataFolder, Anywhere };

struct DataFileRead {
    std::optional<QByteArray> bytes;
    DataFileFault fault = DataFileFault::None;
};

// The whole file when it is a regular file (of this account, and not through
// a link, in the data folder's scope) of at most maxBytes.
DataFileRead ReadDataFile(const QString& hostPath, qint64 maxBytes, DataFileScope scope);

// Writes bytes as the whole file, owner-only, in one atomic step. What is
// there already must be a regular file (of this account, and no link, in the
// data folder's scope); anything else is left as it is and refused.
DataFileFault WriteDataFile(const QString& hostPath, const QByteArray& bytes, DataFileScope scope);

// The scope of a host path: the data folder's when it lies in it.
DataFileScope ScopeOf(const QString& hostPath);

// What is wrong with the file at hostPath before anything reads or writes it
// (None when it is missing or a usable file).
DataFileFault CheckDataFile(const QString& hostPath, DataFileScope scope);

// The fault in plain words, for a message that names the file ("it is a
// symbolic link ...").
QString DataFileFaultText(DataFileFault fault);
