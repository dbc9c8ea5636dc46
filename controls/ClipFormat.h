#pragma once
// A named clipboard format: data of the MIME type
// "application/x-qvanta-<name>", moved through a block the caller reads or
// fills between Open and SetData or Close.
#include <QByteArray>
#include <QString>

#include <cstddef>

class QObject;

class ClipFormat {
public:
    // The largest block Open hands out for writing; a larger request fails
    // as an allocation failure would, without trying.
    static constexpr std::size_t kMaxBlockSize = std::size_t(64) << 20;

    explicit ClipFormat(const QString& name);
    ~ClipFormat();
    ClipFormat(const ClipFormat&) = delete;
    ClipFormat& operator=(const ClipFormat&) = delete;

    const QString& Format() const { return m_format; }
    bool IsAvailable() const;

    // size 0 reads: the format's data on the clipboard, null when there is
    // none. A size above 0 writes: a zero-filled block of that size to fill,
    // and the clipboard is emptied. A block that cannot be had throws
    // std::bad_alloc, leaving the clipboard and the holder as they were.
    // Opening an open holder closes it first. The clipboard has no owner
    // window here and never fails to open; owner is kept for the callers.
    void* Open(QObject* owner, std::size_t size);
    // The size of the block Open returned (the data read, or the size asked
    // for), 0 when none.
    std::size_t Size() const { return static_cast<std::size_t>(m_block.size()); }
    // Hands the filled block to the clipboard under the format; the holder
    // keeps nothing and the pointer from Open must no longer be used. False
    // when no block is open for writing.
    bool SetData();
    // Forgets the block; the pointer from Open must no longer be used.
    void Close();
    bool IsOpen() const { return m_open; }

private:
    QString m_format;
    QByteArray m_block;
    bool m_writing = false;
    bool m_open = false;
};
