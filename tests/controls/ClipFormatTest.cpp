// The named clipboard format, on the in-process clipboard.
#include "controls/ClipFormat.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <cstring>
#include <limits>
#include <new>
#include <optional>

namespace {
QClipboard* Clipboard()
{
    return QGuiApplication::clipboard();
}

void PutOnClipboard(const QString& mime, const QByteArray& bytes)
{
    // The clipboard takes ownership of the QMimeData, so it is allocated here and never deleted.
    // setMimeData replaces the whole content, which leaves this format alone on the clipboard.
    auto* data = new QMimeData;
    data->setData(mime, bytes);
    Clipboard()->setMimeData(data);
}
} // namespace

TEST(ClipFormat, WrittenDataReachAnotherHolderOfTheSameName)
{
    Clipboard()->clear();
    ClipFormat writer(QStringLiteral("AttrData"));
    ClipFormat reader(QStringLiteral("AttrData"));
    ClipFormat other(QStringLiteral("QV_FiltersData"));
    EXPECT_FALSE(writer.IsAvailable());

    // A non-zero size opens for writing and hands out a zeroed block of that size; size 0, as used
    // further down, opens for reading.
    char* block = static_cast<char*>(writer.Open(nullptr, 5));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(writer.Size(), 5u);
    EXPECT_EQ(std::memcmp(block, "\0\0\0\0\0", 5), 0);
    // The zero byte at index 1 shows that the data go by size: handled as a C string they would
    // end after "h".
    std::memcpy(block, "h\0llo", 5);
    EXPECT_TRUE(writer.SetData());
    EXPECT_EQ(writer.Size(), 0u);
    EXPECT_FALSE(writer.SetData()); // the block went to the clipboard
    writer.Close();

    ASSERT_NE(Clipboard()->mimeData(), nullptr);
    EXPECT_TRUE(Clipboard()->mimeData()->hasFormat(QStringLiteral("application/x-qvanta-AttrData")));
    EXPECT_TRUE(reader.IsAvailable());
    EXPECT_FALSE(other.IsAvailable());
    // Nothing is held under this name, so the read returns null and leaves the object closed.
    EXPECT_EQ(other.Open(nullptr, 0), nullptr);
    EXPECT_FALSE(other.IsOpen());

    char* read = static_cast<char*>(reader.Open(nullptr, 0));
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(reader.Size(), 5u);
    EXPECT_EQ(QByteArray(read, 5), QByteArray("h\0llo", 5));
    // The reader's block is its own: writing to it leaves the clipboard.
    read[0] = 'X';
    // A block opened for reading cannot be published, so the changed byte stays with the reader.
    EXPECT_FALSE(reader.SetData());
    reader.Close();
    EXPECT_EQ(Clipboard()->mimeData()->data(QStringLiteral("application/x-qvanta-AttrData")), QByteArray("h\0llo", 5));
}

TEST(ClipFormat, ReadingFindsOnlyItsOwnFormat)
{
    const QString mime = QStringLiteral("application/x-qvanta-AttrData");
    struct Case {
        const char* what;
        std::optional<QString> format; // nothing: an empty clipboard
        QByteArray bytes;
        bool found;
    };
    // The similar name would pass a prefix match. Empty data must still give a non-null pointer
    // with size 0, because null means that the format is absent.
    const Case cases[] = {
        {"empty clipboard", std::nullopt, {}, false},
        {"plain text only", QStringLiteral("text/plain"), "AttrData", false},
        {"similar name", QStringLiteral("application/x-qvanta-AttrDataX"), "x", false},
        {"empty data", mime, QByteArray(), true},
        {"bytes", mime, QByteArray("\x01\x02\x03", 3), true},
    };
    for (const Case& c : cases) {
        if (c.format)
            PutOnClipboard(*c.format, c.bytes);
        else
            Clipboard()->clear();
        ClipFormat f(QStringLiteral("AttrData"));
        EXPECT_EQ(f.IsAvailable(), c.found) << c.what;
        const char* p = static_cast<const char*>(f.Open(nullptr, 0));
        EXPECT_EQ(p != nullptr, c.found) << c.what;
        EXPECT_EQ(f.IsOpen(), c.found) << c.what;
        if (p) {
            EXPECT_EQ(QByteArray(p, static_cast<qsizetype>(f.Size())), c.bytes) << c.what;
        }
    }
}

TEST(ClipFormat, OpeningToWriteEmptiesTheClipboardButAFailedBlockLeavesIt)
{
    ClipFormat f(QStringLiteral("QV_FiltersData"));
    // One byte over the limit, and the largest value, which would wrap round to a small one if
    // anything were added to it.
    for (std::size_t size : {ClipFormat::kMaxBlockSize + 1, std::numeric_limits<std::size_t>::max()}) {
        Clipboard()->setText(QStringLiteral("keep"));
        // The throw has to come before the clipboard is emptied, or the text would be lost.
        EXPECT_THROW(f.Open(nullptr, size), std::bad_alloc) << size;
        EXPECT_FALSE(f.IsOpen());
        EXPECT_EQ(f.Size(), 0u);
        EXPECT_EQ(Clipboard()->text(), "keep");
    }

    // The same object opens normally after two failures, and the clipboard is emptied by Open, not
    // by SetData.
    ASSERT_NE(f.Open(nullptr, 3), nullptr);
    EXPECT_TRUE(f.IsOpen());
    EXPECT_TRUE(Clipboard()->text().isEmpty());
    // Closed without SetData: nothing reaches the clipboard.
    f.Close();
    EXPECT_FALSE(f.IsOpen());
    EXPECT_FALSE(f.IsAvailable());
    EXPECT_FALSE(f.SetData());
}
