// The palette bitmap and palette: the fixture folder (good and malformed
// files, each malformed one refused with the picture held before kept), the
// pixel operations and their bounds, saving, and the start-up picture.
#include "controls/DIB.h"
#include "platform/MemWinFs.h"
#include "platform/MsgService.h"
#include "support/FakeBrowseService.h"
#include "support/FakeMsgService.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QtEndian>

#include <cstring>

namespace {

QByteArray ReadFixture(const QString& name)
{
    QFile f(QStringLiteral(QV_TEST_DATA "/dib/") + name);
    // EXPECT records the failure and lets the function go on, since ASSERT cannot be used where a
    // value is returned. The caller then gets empty bytes.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return f.readAll();
}

bool LoadBytes(CDIB& dib, const QByteArray& data)
{
    // The buffer lives only for this call, so Load has to take what it needs before it returns.
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    return dib.Load(&buffer);
}

bool LoadBytes(CDIBPal& pal, const QByteArray& data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    return pal.Load(&buffer);
}

QByteArray SaveBytes(const CDIB& dib)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(dib.Save(&buffer));
    return buffer.data();
}

// Everything a refused load must leave as it was.
struct Snapshot {
    // Copies the bytes instead of pointing at them, so a later change to the picture cannot change
    // the snapshot as well. The size of BITMAPINFO takes in the colour table along with the header
    // fields.
    explicit Snapshot(const CDIB& dib)
        : header(reinterpret_cast<const char*>(&dib.GetHeader()), sizeof(BITMAPINFO)),
          bits(reinterpret_cast<const char*>(dib.GetBitsAddress()), static_cast<qsizetype>(dib.GetBitsSize())),
          address(dib.GetBitsAddress())
    {
    }
    QByteArray header;
    QByteArray bits;
    // Compared as a pointer: a refused load that put equal bytes into a new buffer would still be
    // noticed.
    const uint8_t* address;
};

void ExpectUnchanged(const Snapshot& before, const CDIB& dib)
{
    const Snapshot after(dib);
    EXPECT_EQ(before.header, after.header);
    EXPECT_EQ(before.bits, after.bits);
    EXPECT_EQ(before.address, after.address);
}

// A 7 by 5 picture with a known pattern, held before each fixture loads.
void MakeKnownPicture(CDIB& dib)
{
    // An ASSERT in a helper leaves only the helper; the calling test goes on.
    ASSERT_TRUE(dib.Create(7, 5));
    // Each pixel gets its own value, from 0 to 46; pixel (3, 2) holds 23. Any moved or overwritten
    // byte therefore shows.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            *dib.GetPixelAddress(x, y) = static_cast<uint8_t>(10 * y + x);
}

// The expected picture as 32-bit RGB.
QImage ExpectedImage(const QString& png)
{
    QImage image(QStringLiteral(QV_TEST_DATA "/dib/") + png);
    EXPECT_FALSE(image.isNull()) << png.toStdString();
    // QImage compares as unequal when the formats differ, so the reference is brought to the
    // format of the images drawn by the tests.
    return image.convertToFormat(QImage::Format_RGB32);
}

struct FixtureCase {
    QString file;
    bool ok = false;
    // For a picture: width, height, number of colours, bits per pixel and, if it can be drawn, the
    // name of the reference image.
    QStringList fields;
};

std::vector<FixtureCase> ReadCases()
{
    std::vector<FixtureCase> cases;
    const QString text = QString::fromUtf8(ReadFixture(QStringLiteral("cases.txt")));
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
        if (line.startsWith(u'#'))
            continue;
        const QStringList f = line.split(u' ', Qt::SkipEmptyParts);
        // A line such as "a.bmp ok 5 3 5 8 a.png" gives the name, true and five fields. Words are
        // split at spaces, so file names cannot contain any. value() gives an empty string for a
        // missing word, so a line with a name alone counts as a file to refuse.
        cases.push_back({f.value(0), f.value(1) == QLatin1String("ok"), f.mid(2)});
    }
    return cases;
}

TEST(DIBFixtures, EveryFileLoadsOrIsRefusedWithThePictureKept)
{
    const std::vector<FixtureCase> cases = ReadCases();
    // Every fixture in the folder is listed.
    const QStringList files = QDir(QStringLiteral(QV_TEST_DATA "/dib")).entryList({"*.bmp", "*.pal"}, QDir::Files);
    // Only the numbers are compared, which is enough to catch a file that was added without a line
    // in cases.txt.
    ASSERT_EQ(static_cast<size_t>(files.size()), cases.size());
    int refused = 0;
    for (const FixtureCase& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const QByteArray data = ReadFixture(c.file);
        if (c.file.endsWith(QLatin1String(".pal"))) {
            CDIBPal pal;
            // A good palette goes in first, so that a refused file has something to leave
            // untouched.
            ASSERT_TRUE(LoadBytes(pal, ReadFixture(QStringLiteral("ok-palette.pal"))));
            EXPECT_EQ(LoadBytes(pal, data), c.ok);
            // Refused or not, the palette holds the three entries of a good file.
            ASSERT_EQ(pal.GetNumColors(), 3);
            EXPECT_EQ(pal.GetEntry(1), qRgb(0, 128, 0));
            EXPECT_EQ(pal.GetFlags(1), 4);
            refused += c.ok ? 0 : 1;
            continue;
        }
        CDIB dib;
        // The known picture is loaded over, so a refused file can be shown to have changed neither
        // header, bits nor buffer address.
        MakeKnownPicture(dib);
        const Snapshot before(dib);
        const bool loaded = LoadBytes(dib, data);
        // Stops the test on a mismatch, because the checks below depend on whether the file was
        // loaded.
        ASSERT_EQ(loaded, c.ok);
        if (!c.ok) {
            ExpectUnchanged(before, dib);
            ++refused;
            continue;
        }
        EXPECT_EQ(dib.GetWidth(), c.fields.value(0).toInt());
        EXPECT_EQ(dib.GetHeight(), c.fields.value(1).toInt());
        EXPECT_EQ(dib.GetNumColors(), c.fields.value(2).toInt());
        EXPECT_EQ(dib.GetHeader().bmiHeader.biBitCount, c.fields.value(3).toInt());
        // The header is held in the 40-byte form whichever header the file had; the folder also
        // has a file with the older core header.
        EXPECT_EQ(dib.GetHeader().bmiHeader.biSize, 40u);
        EXPECT_TRUE(dib.OwnsBits());
        QImage target(dib.GetWidth(), dib.GetHeight(), QImage::Format_RGB32);
        // Magenta marks pixels that Draw left alone, so a gap shows up in the comparison with the
        // reference.
        target.fill(Qt::magenta);
        QPainter painter(&target);
        const int rows = dib.Draw(&painter, 0, 0);
        // The painter must be finished before the image under it is read.
        painter.end();
        // A fifth field names the reference image. Without it the picture loads, but Draw returns
        // 0 rows.
        if (c.fields.size() > 4) {
            EXPECT_EQ(rows, dib.GetHeight());
            EXPECT_EQ(target, ExpectedImage(c.fields.at(4)));
        } else {
            EXPECT_EQ(rows, 0); // a format that is held but not drawn
        }
    }
    // Keeps the test from passing on a list that has lost its malformed files.
    EXPECT_GE(refused, 20);
}

// A new picture is 16 by 16, black, with a grey ramp.
TEST(DIB, NewPictureIsBlackWithAGreyRamp)
{
    CDIB dib;
    EXPECT_EQ(dib.GetRect(), QRect(0, 0, 16, 16));
    EXPECT_EQ(dib.StorageWidth(), 16);
    EXPECT_EQ(dib.GetNumColors(), 256);
    // An ASSERT, because the loop below reads 256 bytes: 16 rows of 16.
    ASSERT_EQ(dib.GetBitsSize(), 256u);
    for (size_t i = 0; i < 256; ++i)
        EXPECT_EQ(dib.GetBitsAddress()[i], 0);
    for (int i = 0; i < 256; ++i) {
        const RGBQUAD& q = dib.GetColorTable()[i];
        EXPECT_TRUE(q.rgbRed == i && q.rgbGreen == i && q.rgbBlue == i && q.rgbReserved == 0) << i;
    }
    EXPECT_EQ(dib.DecodeImage().pixel(3, 3), qRgb(0, 0, 0));
}

TEST(DIB, CreateRefusesSizesOutsideTheBounds)
{
    // The last pair has two allowed sides but too large an area, so checking the sides alone would
    // not be enough.
    for (auto [w, h] : std::vector<std::pair<int, int>>{
             {0, 5}, {5, 0}, {-1, 5}, {5, -1}, {CDIB::kMaxSide + 1, 1}, {CDIB::kMaxSide, CDIB::kMaxSide}}) {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        CDIB dib;
        MakeKnownPicture(dib);
        const Snapshot before(dib);
        EXPECT_FALSE(dib.Create(w, h));
        ExpectUnchanged(before, dib);
    }
    CDIB dib;
    ASSERT_TRUE(dib.Create(5, 2));
    // A row of 5 bytes is stored in 8, so two rows take 16 bytes.
    EXPECT_EQ(dib.StorageWidth(), 8); // rows padded to 4 bytes
    EXPECT_EQ(dib.GetBitsSize(), 16u);
}

TEST(DIB, PixelAddressesAndTheirBounds)
{
    // Three rows of 8 stored bytes, bottom row first: pixel (x, y) lies at (2 - y) * 8 + x, so (4,
    // 0) is at byte 20.
    CDIB dib;
    ASSERT_TRUE(dib.Create(5, 3));
    uint8_t* bits = dib.GetBitsAddress();
    struct Case {
        int x, y;
        // Points into the picture's own buffer, so the table is good only until the picture is
        // loaded again below.
        const uint8_t* want;
    };
    const Case cases[] = {
        {0, 0, bits + 2 * 8}, // the top row is the last in memory
        {4, 0, bits + 2 * 8 + 4},
        {0, 2, bits},
        {4, 2, bits + 4},
        {-1, 0, nullptr},
        {0, -1, nullptr},
        {5, 0, nullptr}, // x = width
        {0, 3, nullptr}, // y = height
        {INT_MIN, INT_MIN, nullptr},
    };
    // The row with INT_MIN needs the bounds checked before an address is worked out, since
    // subtracting such a y from the height would overflow.
    for (const Case& c : cases)
        EXPECT_EQ(dib.GetPixelAddress(c.x, c.y), c.want) << c.x << "," << c.y;

    // Compressed or other than 8 bits: no addresses.
    for (const char* file : {"ok-rle8.bmp", "ok-4bit-clr0.bmp"}) {
        ASSERT_TRUE(LoadBytes(dib, ReadFixture(QString::fromLatin1(file))));
        // Run-length data have no fixed place for a pixel, and at 4 bits two pixels share a byte,
        // so a byte address cannot name one.
        EXPECT_EQ(dib.GetPixelAddress(0, 0), nullptr) << file;
    }
}

TEST(DIB, CopyBitsWithAndWithoutTransparency)
{
    auto fill = [](CDIB& dib, int w, int h, uint8_t base) {
        ASSERT_TRUE(dib.Create(w, h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                *dib.GetPixelAddress(x, y) = static_cast<uint8_t>(base + y * w + x);
    };
    CDIB source;
    CDIB target;
    // The source holds 0 to 15 and the target 100 to 129. The ranges do not meet, so each value
    // tells which picture it came from.
    fill(source, 4, 4, 0); // pixel (x, y) = 4y + x; index 5 is (1, 1)
    fill(target, 6, 5, 100);

    // Every pixel copied.
    ASSERT_TRUE(source.CopyBits(&target, 2, 1, 3, 2, 1, 1, 0xFFFFFFFF));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) {
            const bool inside = x >= 2 && x < 5 && y >= 1 && y < 3;
            const int want = inside ? 4 * (y - 1 + 1) + (x - 2 + 1) : 100 + 6 * y + x;
            EXPECT_EQ(*target.GetPixelAddress(x, y), want) << x << "," << y;
        }

    // Index 5 transparent: the target keeps its pixel there.
    fill(target, 6, 5, 100);
    // Only the low byte, 5, is taken as the transparent index; the higher bytes must not matter.
    // Target pixel (1, 1) therefore keeps 107.
    ASSERT_TRUE(source.CopyBits(&target, 0, 0, 4, 4, 0, 0, 0x12345605));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const int want = (x == 1 && y == 1) ? 100 + 6 + 1 : 4 * y + x;
            EXPECT_EQ(*target.GetPixelAddress(x, y), want) << x << "," << y;
        }

    // Rectangles not inside both pictures copy nothing.
    struct Bad {
        int tx, ty, w, h, sx, sy;
    };
    // A rectangle that does not fit is refused whole, not clipped. For the INT_MAX rows a test
    // such as tx + w > width would overflow, and so could not be relied on to refuse them.
    const Bad bad[] = {
        {0, 0, 5, 1, 0, 0},       // wider than the source
        {4, 0, 3, 1, 0, 0},       // past the target's right edge
        {0, 4, 1, 2, 0, 0},       // past the target's bottom
        {-1, 0, 2, 2, 0, 0},      // negative target
        {0, 0, 2, 2, -1, 0},      // negative source
        {0, 0, 2, 2, 3, 3},       // past the source's corner
        {0, 0, -2, 2, 0, 0},      // negative width
        {0, 0, 0, 2, 0, 0},       // nothing to copy
        {INT_MAX, 0, 2, 2, 0, 0}, // sums that would overflow
        {0, 0, INT_MAX, INT_MAX, 0, 0},
    };
    for (const Bad& b : bad) {
        // Filled again for each row, so that one wrong copy does not spoil the rows after it.
        fill(target, 6, 5, 100);
        const Snapshot before(target);
        EXPECT_FALSE(source.CopyBits(&target, b.tx, b.ty, b.w, b.h, b.sx, b.sy, 0xFFFFFFFF))
            << b.tx << "," << b.ty << " " << b.w << "x" << b.h << " from " << b.sx << "," << b.sy;
        ExpectUnchanged(before, target);
    }
    EXPECT_FALSE(source.CopyBits(nullptr, 0, 0, 1, 1, 0, 0, 0xFFFFFFFF));

    // A compressed target or source is refused.
    CDIB rle;
    ASSERT_TRUE(LoadBytes(rle, ReadFixture(QStringLiteral("ok-rle8.bmp"))));
    const Snapshot rleBefore(rle);
    // The run-length picture is tried on both sides, since the source and the target each need one
    // byte per pixel at a fixed place.
    EXPECT_FALSE(source.CopyBits(&rle, 0, 0, 2, 2, 0, 0, 0xFFFFFFFF));
    EXPECT_FALSE(rle.CopyBits(&target, 0, 0, 2, 2, 0, 0, 0xFFFFFFFF));
    ExpectUnchanged(rleBefore, rle);
}

TEST(DIB, AttachBorrowsTheBitsAndRefusesWhatLoadRefuses)
{
    CDIB source;
    ASSERT_TRUE(LoadBytes(source, ReadFixture(QStringLiteral("ok-8bit.bmp"))));
    // The borrowed bytes belong to the test. The vector is declared before the picture that uses
    // it and is not resized afterwards, so the pointer stays good.
    std::vector<uint8_t> bits(source.GetBitsAddress(), source.GetBitsAddress() + source.GetBitsSize());
    CDIB dib;
    ASSERT_TRUE(dib.Attach(&source.GetHeader(), bits.data(), bits.size()));
    EXPECT_FALSE(dib.OwnsBits());
    EXPECT_EQ(dib.GetBitsAddress(), bits.data());
    EXPECT_EQ(dib.DecodeImage(), source.DecodeImage());
    *dib.GetPixelAddress(0, 0) = 4;
    // Pixel (0, 0) is in the top row, the last of three rows of 8 bytes, so it lies at byte 16.
    EXPECT_EQ(bits[2 * 8], 4); // the borrowed bytes changed

    // The valid header that each row below starts from; with the full size it would be accepted,
    // so a refusal comes from the one thing the row changes.
    BITMAPINFO header = source.GetHeader();
    struct Case {
        const char* what;
        std::function<void(BITMAPINFO&)> change;
        size_t size;
    };
    // The last row leaves the bytes alone and only declares them run-length coded, so the refusal
    // must come from walking the runs and not from the header fields.
    const Case cases[] = {
        {"bits shorter than the rows", [](BITMAPINFO&) {}, bits.size() - 1},
        {"over 256 colours", [](BITMAPINFO& h) { h.bmiHeader.biBitCount = 24, h.bmiHeader.biClrUsed = 257; },
         bits.size()},
        {"negative height", [](BITMAPINFO& h) { h.bmiHeader.biHeight = -3; }, bits.size()},
        {"RLE8 run past the row", [](BITMAPINFO& h) { h.bmiHeader.biCompression = BI_RLE8; }, bits.size()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BITMAPINFO changed = header;
        c.change(changed);
        CDIB other;
        MakeKnownPicture(other);
        const Snapshot before(other);
        // All checks must come before the first change, or the picture held before would be lost
        // on refusal.
        EXPECT_FALSE(other.Attach(&changed, bits.data(), c.size));
        ExpectUnchanged(before, other);
    }
}

TEST(DIB, SaveWritesTheBitsAt1078WithRoomFor256Colours)
{
    // Four kinds of source: 4 bits, plain 8 bits, run-length coded and the older core header. All
    // are saved in the same layout.
    for (const char* file : {"ok-4bit-clr0.bmp", "ok-8bit.bmp", "ok-rle8.bmp", "ok-core-8bit.bmp"}) {
        SCOPED_TRACE(file);
        CDIB dib;
        ASSERT_TRUE(LoadBytes(dib, ReadFixture(QString::fromLatin1(file))));
        const QByteArray saved = SaveBytes(dib);
        const auto* p = reinterpret_cast<const uint8_t*>(saved.constData());
        // 1078 is the 14-byte file header, the 40-byte info header and 256 colours of 4 bytes. The
        // bits follow directly, to the end of the file.
        ASSERT_EQ(saved.size(), 1078 + static_cast<qsizetype>(dib.GetBitsSize()));
        EXPECT_EQ(saved.left(2), QByteArray("BM"));
        // Byte 2 holds the size of the whole file and byte 10 the offset of the bits, both
        // little-endian.
        EXPECT_EQ(qFromLittleEndian<uint32_t>(p + 2), static_cast<uint32_t>(saved.size()));
        EXPECT_EQ(qFromLittleEndian<uint32_t>(p + 10), 1078u);
        EXPECT_EQ(saved.mid(1078), QByteArray(reinterpret_cast<const char*>(dib.GetBitsAddress()),
                                              static_cast<qsizetype>(dib.GetBitsSize())));
        CDIB again;
        ASSERT_TRUE(LoadBytes(again, saved));
        EXPECT_EQ(again.DecodeImage(), dib.DecodeImage());
        // The table always has room for 256 colours, so the true number must come back from the
        // header and not from the space.
        EXPECT_EQ(again.GetNumColors(), dib.GetNumColors());
        // Serialising is the same file.
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        // True writes and false reads.
        ASSERT_TRUE(dib.Serialize(&buffer, true));
        EXPECT_EQ(buffer.data(), saved);
        // The buffer stands at its end after writing; without going back the read would find no
        // data.
        buffer.seek(0);
        CDIB read;
        ASSERT_TRUE(read.Serialize(&buffer, false));
        EXPECT_EQ(read.DecodeImage(), dib.DecodeImage());
    }
}

TEST(DIB, LoadsAndSavesByWindowsPath)
{
    MemWinFs fs;
    fs.AddDrive(u'C');
    fs.AddFile(QStringLiteral("C:\\Pics\\a.bmp"), ReadFixture(QStringLiteral("ok-8bit.bmp")));
    FakeMsgService msgs;
    ScopedMsgService useMsgs(&msgs);

    CDIB dib;
    // A missing file is reported by the return value alone, as the check for no messages below
    // confirms.
    EXPECT_FALSE(dib.Load(fs, QStringLiteral("C:\\Pics\\missing.bmp")));
    ASSERT_TRUE(dib.Load(fs, QStringLiteral("C:\\Pics\\a.bmp")));
    EXPECT_TRUE(msgs.Requests().empty()); // a load says nothing

    ASSERT_TRUE(dib.Save(fs, QStringLiteral("C:\\Pics\\b.bmp")));
    EXPECT_EQ(fs.ReadFile(QStringLiteral("C:\\Pics\\b.bmp")).value(), SaveBytes(dib));

    // A folder that is not there, and a read-only file: cannot be opened.
    EXPECT_FALSE(dib.Save(fs, QStringLiteral("C:\\Nowhere\\b.bmp")));
    // The read-only file exists and its folder too, so it is the attribute that stops the save.
    fs.AddFile(QStringLiteral("C:\\Pics\\ro.bmp"), "old", FILE_ATTRIBUTE_READONLY);
    EXPECT_FALSE(dib.Save(fs, QStringLiteral("C:\\Pics\\ro.bmp")));
    // A write that fails keeps the old file.
    fs.FailNextWrite();
    EXPECT_FALSE(dib.Save(fs, QStringLiteral("C:\\Pics\\a.bmp")));
    EXPECT_EQ(fs.ReadFile(QStringLiteral("C:\\Pics\\a.bmp")).value(), ReadFixture(QStringLiteral("ok-8bit.bmp")));
    // One message for each failed save, in order: two that could not be opened and one that could
    // not be written. The save that worked adds none.
    ASSERT_EQ(msgs.Requests().size(), 3u);
    EXPECT_EQ(msgs.Requests()[0].text, QStringLiteral("Failed to open file"));
    EXPECT_EQ(msgs.Requests()[1].text, QStringLiteral("Failed to open file"));
    EXPECT_EQ(msgs.Requests()[2].text, QStringLiteral("Failed to save file"));
    EXPECT_EQ(msgs.Requests()[2].style, MB_OK);
}

TEST(DIB, AnEmptyNameAsksForTheFile)
{
    MemWinFs fs;
    fs.AddDrive(u'C');
    fs.AddFile(QStringLiteral("C:\\a.bmp"), ReadFixture(QStringLiteral("ok-8bit.bmp")));
    fs.AddFile(QStringLiteral("C:\\p.pal"), ReadFixture(QStringLiteral("ok-palette.pal")));
    FakeBrowseService browse;
    ScopedBrowseService useBrowse(&browse);
    FakeMsgService msgs;
    ScopedMsgService useMsgs(&msgs);

    CDIB dib;
    // The answers are used up in order, one for each dialog: a cancelled load, a load, a save and
    // a cancelled save.
    browse.files = {std::nullopt, QStringLiteral("C:\\a.bmp"), QStringLiteral("C:\\b.bmp"), std::nullopt};
    EXPECT_FALSE(dib.Load(fs, QString())); // cancelled
    // Still the width of a new picture, so cancelling changed nothing.
    EXPECT_EQ(dib.GetWidth(), 16);
    ASSERT_TRUE(dib.Load(fs, QString()));
    EXPECT_EQ(dib.GetWidth(), 5);
    ASSERT_TRUE(dib.Save(fs, QString()));
    EXPECT_EQ(fs.ReadFile(QStringLiteral("C:\\b.bmp")).value(), SaveBytes(dib));
    EXPECT_FALSE(dib.Save(fs, QString()));
    ASSERT_EQ(browse.fileRequests.size(), 4u);
    EXPECT_FALSE(browse.fileRequests[0].save);
    EXPECT_TRUE(browse.fileRequests[2].save);
    EXPECT_EQ(browse.fileRequests[0].filter, "Image files (*.DIB, *.BMP)|*.DIB;*.BMP|All files (*.*)|*.*||");

    CDIBPal pal;
    // Only one answer is given, so the second load below finds none left and counts as cancelled.
    browse.files = {QStringLiteral("C:\\p.pal")};
    EXPECT_TRUE(pal.Load(fs, QString()));
    EXPECT_EQ(browse.fileRequests.back().filter, "Palette files (*.PAL)|*.PAL|All files (*.*)|*.*||");
    EXPECT_FALSE(pal.Load(fs, QString())); // cancelled: no message
    EXPECT_TRUE(msgs.Requests().empty());
}

TEST(DIB, MapColorsToPaletteRemapsPixelsAndTable)
{
    CDIB dib;
    ASSERT_TRUE(LoadBytes(dib, ReadFixture(QStringLiteral("ok-8bit.bmp"))));
    const QImage before = dib.DecodeImage();
    CDIBPal pal;
    ASSERT_TRUE(LoadBytes(pal, ReadFixture(QStringLiteral("ok-palette.pal")))); // red, green, (1,2,3)
    ASSERT_TRUE(dib.MapColorsToPalette(&pal));
    // The table is filled to 256 entries: the palette's three first, then zeros, as the check of
    // entry 3 shows.
    EXPECT_EQ(dib.GetHeader().bmiHeader.biClrUsed, 256u);
    // Red stays red (entry 0), green goes to dark green (1), blue and the
    // greys to (1, 2, 3) or the nearest.
    EXPECT_EQ(*dib.GetPixelAddress(0, 0), 0);
    EXPECT_EQ(*dib.GetPixelAddress(1, 0), 1);
    EXPECT_EQ(*dib.GetPixelAddress(4, 0), 2);
    EXPECT_EQ(dib.GetColorTable()[1].rgbGreen, 128);
    EXPECT_EQ(dib.GetColorTable()[3].rgbRed, 0); // past the palette's entries
    // The palette has this red exactly, so the pixel looks the same after its index was remapped.
    EXPECT_EQ(dib.DecodeImage().pixel(0, 0), before.pixel(0, 0));

    EXPECT_FALSE(dib.MapColorsToPalette(nullptr));
    CDIBPal empty;
    // An empty palette has no nearest entry to offer and is refused like a null one.
    EXPECT_FALSE(dib.MapColorsToPalette(&empty));
    CDIB rle;
    ASSERT_TRUE(LoadBytes(rle, ReadFixture(QStringLiteral("ok-rle8.bmp"))));
    const Snapshot rleBefore(rle);
    EXPECT_FALSE(rle.MapColorsToPalette(&pal));
    ExpectUnchanged(rleBefore, rle);
}

TEST(DIBPal, CreateFromAPictureAndSaveAsRiff)
{
    CDIB dib;
    ASSERT_TRUE(LoadBytes(dib, ReadFixture(QStringLiteral("ok-8bit.bmp"))));
    CDIBPal pal;
    ASSERT_TRUE(pal.Create(&dib));
    // Only the colours the picture uses are taken, five here, not all 256 of its table.
    ASSERT_EQ(pal.GetNumColors(), 5);
    EXPECT_EQ(pal.GetEntry(4), qRgb(40, 50, 60));
    EXPECT_FALSE(pal.SetSysPalette());

    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    ASSERT_TRUE(pal.Save(&buffer));
    const QByteArray& out = buffer.data();
    EXPECT_EQ(out.left(4), QByteArray("RIFF"));
    EXPECT_EQ(out.mid(8, 8), QByteArray("PAL data"));
    // The data chunk holds 4 bytes of version and count and then 4 for each entry: 24 for five
    // entries. With the 20 bytes before it the file has 44.
    EXPECT_EQ(qFromLittleEndian<uint32_t>(out.constData() + 16), 4u + 5 * 4);
    EXPECT_EQ(out.size(), 20 + 4 + 5 * 4);
    CDIBPal again;
    buffer.seek(0);
    ASSERT_TRUE(again.Load(&buffer));
    ASSERT_EQ(again.GetNumColors(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(again.GetEntry(i), pal.GetEntry(i));

    CDIB grey24;
    ASSERT_TRUE(LoadBytes(grey24, ReadFixture(QStringLiteral("ok-24bit.bmp"))));
    // A 24-bit picture without a colour table has nothing to make a palette from; the five entries
    // held before stay.
    EXPECT_FALSE(again.Create(&grey24)); // no colours
    EXPECT_EQ(again.GetNumColors(), 5);
    CDIBPal empty;
    EXPECT_FALSE(empty.Save(&buffer));
}

TEST(DIBPal, DrawShowsTheEntriesAsAGrid)
{
    CDIB dib; // grey ramp
    CDIBPal pal;
    // The grey ramp gives each entry its own colour, so a swapped or shifted cell is noticed.
    ASSERT_TRUE(pal.Create(&dib));
    QImage image(160, 160, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    QPainter painter(&image);
    // 160 pixels over 16 cells make 10 each. The check reads the centre of a cell, away from any
    // border; entry 17 is read at (15, 15).
    pal.Draw(&painter, QRect(0, 0, 160, 160), false);
    painter.end();
    // Cell (row i, column j) shows entry 16i + j; cells are 10 pixels.
    for (int i = 0; i < 16; ++i)
        for (int j = 0; j < 16; ++j)
            EXPECT_EQ(image.pixel(10 * j + 5, 10 * i + 5), pal.GetEntry(16 * i + j)) << i << "," << j;
}

TEST(DIBPal, LoadByPathShowsWhyItFailed)
{
    MemWinFs fs;
    fs.AddDrive(u'C');
    fs.AddFile(QStringLiteral("C:\\p.pal"), ReadFixture(QStringLiteral("ok-palette.pal")));
    fs.AddFile(QStringLiteral("C:\\bad.pal"), ReadFixture(QStringLiteral("bad-pal-version.pal")));
    FakeMsgService msgs;
    ScopedMsgService useMsgs(&msgs);
    CDIBPal pal;
    EXPECT_TRUE(pal.Load(fs, QStringLiteral("C:\\p.pal")));
    // This file opens but its content is refused, while the next is not there at all. The two
    // messages must differ accordingly, and neither failure may touch the three entries loaded
    // first.
    EXPECT_FALSE(pal.Load(fs, QStringLiteral("C:\\bad.pal")));
    EXPECT_FALSE(pal.Load(fs, QStringLiteral("C:\\missing.pal")));
    ASSERT_EQ(msgs.Requests().size(), 2u);
    EXPECT_EQ(msgs.Requests()[0].text, QStringLiteral("Failed to load file"));
    EXPECT_EQ(msgs.Requests()[1].text, QStringLiteral("Failed to open file"));
    EXPECT_EQ(pal.GetNumColors(), 3);
}

// A part of a picture taller than one band of rows is drawn exactly where
// it lies, in the picture's colours, and nothing around it; the indexed form
// holds the same picture.
TEST(DIB, DrawIndexedPaintsOnlyThePartAskedFor)
{
    CDIB dib;
    // Rows of 21 bytes are stored in 24, so code that takes the width for the row length would
    // slant the picture.
    ASSERT_TRUE(dib.Create(21, 75)); // rows that are not a multiple of four bytes
    for (int y = 0; y < 75; ++y)
        for (int x = 0; x < 21; ++x)
            *dib.GetPixelAddress(x, y) = static_cast<uint8_t>((7 * y + x) % 256);
    const QImage full = dib.DecodeImage();
    const QImage indexed = dib.DecodeIndexed();
    ASSERT_EQ(indexed.format(), QImage::Format_Indexed8);
    // Looking the indexes up in the image's own colour table must give the directly decoded
    // picture.
    EXPECT_EQ(indexed.convertToFormat(QImage::Format_RGB32), full);
    // Pixel (4, 70) holds 494 % 256 = 238, so its colour is entry 238.
    const RGBQUAD& entry = dib.GetHeader().bmiColors[(7 * 70 + 4) % 256];
    EXPECT_EQ(full.pixel(4, 70), qRgb(entry.rgbRed, entry.rgbGreen, entry.rgbBlue));

    // A part inside, the whole picture, and a part that runs out at the right and bottom: the last
    // is cut to 6 by 15 pixels.
    for (const QRect area : {QRect(3, 20, 10, 45), QRect(0, 0, 21, 75), QRect(15, 60, 30, 30)}) {
        SCOPED_TRACE(QStringLiteral("%1,%2 %3x%4")
                         .arg(area.x())
                         .arg(area.y())
                         .arg(area.width())
                         .arg(area.height())
                         .toStdString());
        // Larger than the picture on all sides once it is placed at (2, 3), so painting past an
        // edge hits magenta.
        QImage target(25, 80, QImage::Format_RGB32);
        target.fill(Qt::magenta);
        QPainter painter(&target);
        // The point is where the picture's corner (0, 0) would lie, not the corner of the part.
        // The part starting at (3, 20) is therefore painted from (5, 23).
        CDIB::DrawIndexed(painter, QPoint(2, 3), indexed, area);
        painter.end();
        const QRect drawn = area & indexed.rect();
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 25; ++x) {
                const QPoint source(x - 2, y - 3);
                // Expected is the picture inside the clipped part and magenta everywhere else,
                // margins included.
                const QRgb want = drawn.contains(source) ? full.pixel(source) : QColor(Qt::magenta).rgb();
                ASSERT_EQ(target.pixel(x, y), want) << x << "," << y;
            }
    }
}

// The start-up picture: our own 480 x 270 RLE8 bitmap with 256 colours,
// drawn exactly as the reference rendering made beside it.
TEST(DIB, StartupPictureDrawsAsItsReference)
{
    CDIB dib;
    ASSERT_TRUE(dib.LoadResource(499));
    EXPECT_EQ(dib.GetWidth(), 480);
    EXPECT_EQ(dib.GetHeight(), 270);
    EXPECT_EQ(dib.GetNumColors(), 256);
    // The picture stays run-length coded in memory, so Draw below has to decode it.
    EXPECT_EQ(dib.GetHeader().bmiHeader.biCompression, BI_RLE8);
    EXPECT_TRUE(dib.OwnsBits()); // a copy: resources are read-only
    CDIBPal pal;
    ASSERT_TRUE(pal.Create(&dib));
    EXPECT_EQ(pal.GetNumColors(), 256);

    QImage target(480, 270, QImage::Format_RGB32);
    target.fill(Qt::magenta);
    QPainter painter(&target);
    EXPECT_EQ(dib.Draw(&painter, 0, 0), 270);
    painter.end();
    // Every pixel is compared, so rows that are missing, turned over or in wrong colours all fail.
    EXPECT_EQ(target, ExpectedImage(QStringLiteral("499.png")));

    // An unknown resource is refused and the picture loaded before is kept.
    EXPECT_FALSE(dib.LoadResource(12345));
    EXPECT_EQ(dib.GetWidth(), 480);
}

} // namespace
