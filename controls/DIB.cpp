/*
 * Holds bitmaps of up to 256 colours and the palettes that go with them, and reads, writes,
 * decodes and paints both. Create, Attach and Load each build a new header in a local and check it
 * before Replace swaps header and bits in together, so a refused input leaves the old picture.
 * Pixel rows lie bottom row first and padded to 4 bytes, and the pixel operations below do their
 * arithmetic on that layout. Drawing goes through DecodeIndexed, which turns the rows into a
 * top-down image. The palette side follows the same pattern: parse into locals, then replace
 * entries and flags together, which keeps the two vectors equally long.
 */
#include "controls/DIB.h"

#include "controls/BrowseService.h"
#include "platform/MsgService.h"
#include "platform/WinFs.h"
#include "platform/WinPath.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

constexpr uint16_t kBitmapType = 0x4D42; // "BM"
constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr int kFileHeaderSize = 14;

// Reads exactly n bytes; a device that knows its size is asked first, so
// that a length taken from the data never allocates more than is there.
bool ReadExactly(QIODevice* file, int64_t n, std::vector<uint8_t>& out)
{
    if (n < 0 || n > CDIB::kMaxBitsSize)
        return false;
    if (!file->isSequential() && file->size() - file->pos() < n)
        return false;
    out.assign(static_cast<size_t>(n), 0);
    int64_t done = 0;
    while (done < n) {
        // A device may hand over less than was asked for, so the loop carries on from done. A read
        // takes at most 65536 bytes, so 150000 bytes need at least three. Zero or an error before
        // the end fails the whole call.
        const qint64 got = file->read(reinterpret_cast<char*>(out.data()) + done, std::min<int64_t>(n - done, 1 << 16));
        if (got <= 0)
            return false;
        done += got;
    }
    return true;
}

// For headers and tables of a bounded size: a single read, where a short answer counts as failure.
// The caller provides room for n bytes.
bool ReadSmall(QIODevice* file, void* to, qint64 n)
{
    return file->read(static_cast<char*>(to), n) == n;
}

uint16_t Le16(const uint8_t* p)
{
    return qFromLittleEndian<uint16_t>(p);
}

uint32_t Le32(const uint8_t* p)
{
    return qFromLittleEndian<uint32_t>(p);
}

// Bytes per row, rounded up to whole 32-bit words. A width of 5 at 8 bits gives (40 + 31) / 32 * 4
// = 8, and a width of 10 at 1 bit gives 4. The 64-bit width keeps the product from overflowing for
// large sides and bit counts.
int64_t RowStride(int64_t width, int bitCount)
{
    return (width * bitCount + 31) / 32 * 4;
}

// Picks the fields out by offset, little-endian, so that neither the byte order nor the alignment
// of the host matters. Width and height are signed: a negative height stays negative here and is
// refused later by SizeInBounds.
BITMAPINFOHEADER InfoHeaderFromBytes(const uint8_t* b)
{
    BITMAPINFOHEADER h;
    h.biSize = Le32(b);
    h.biWidth = static_cast<int32_t>(Le32(b + 4));
    h.biHeight = static_cast<int32_t>(Le32(b + 8));
    h.biPlanes = Le16(b + 12);
    h.biBitCount = Le16(b + 14);
    h.biCompression = Le32(b + 16);
    h.biSizeImage = Le32(b + 20);
    h.biXPelsPerMeter = static_cast<int32_t>(Le32(b + 24));
    h.biYPelsPerMeter = static_cast<int32_t>(Le32(b + 28));
    h.biClrUsed = Le32(b + 32);
    h.biClrImportant = Le32(b + 36);
    return h;
}

void InfoHeaderToBytes(const BITMAPINFOHEADER& h, uint8_t* b)
{
    qToLittleEndian<uint32_t>(h.biSize, b);
    qToLittleEndian<int32_t>(h.biWidth, b + 4);
    qToLittleEndian<int32_t>(h.biHeight, b + 8);
    qToLittleEndian<uint16_t>(h.biPlanes, b + 12);
    qToLittleEndian<uint16_t>(h.biBitCount, b + 14);
    qToLittleEndian<uint32_t>(h.biCompression, b + 16);
    qToLittleEndian<uint32_t>(h.biSizeImage, b + 20);
    qToLittleEndian<int32_t>(h.biXPelsPerMeter, b + 24);
    qToLittleEndian<int32_t>(h.biYPelsPerMeter, b + 28);
    qToLittleEndian<uint32_t>(h.biClrUsed, b + 32);
    qToLittleEndian<uint32_t>(h.biClrImportant, b + 36);
}

// Zero and negative sides are refused, so a top-down picture, which has a negative height, is
// never held and the row order can be taken as bottom first. The pixel limit applies besides the
// side limit: 8192 by 8192 is exactly kMaxPixels and passes, while 32767 by 32767 does not.
bool SizeInBounds(int64_t width, int64_t height)
{
    return width > 0 && height > 0 && width <= CDIB::kMaxSide && height <= CDIB::kMaxSide &&
           width * height <= CDIB::kMaxPixels;
}

// Walks an RLE8 stream over a picture of width x height (bottom row first),
// writing indexes into out when it is given: the stream's row y (0 the
// bottom one) starts at out + y * rowStep. Stops with false at a run,
// absolute stretch or delta that leaves its row or the picture, or an
// absolute stretch past the data; the end of the data counts as the end of
// the picture.
bool WalkRle8(const uint8_t* data, size_t size, int width, int height, uint8_t* out = nullptr, int64_t rowStep = 0)
{
    int64_t x = 0;
    int64_t y = 0;
    size_t i = 0;
    // The codes come in pairs of bytes; a single byte left over at the end is ignored.
    while (i + 2 <= size) {
        const uint8_t count = data[i];
        const uint8_t value = data[i + 1];
        i += 2;
        if (count > 0) {
            // Checked before the write, since out has room for the picture alone. With a width of
            // 10, a run of 4 at x = 6 just fits and one of 5 is refused. Runs do not wrap to the
            // next row; the stream has to send an end of line.
            if (y >= height || x + count > width)
                return false;
            if (out)
                std::memset(out + y * rowStep + x, value, count);
            x += count;
            continue;
        }
        switch (value) {
        case 0: // end of line
            x = 0;
            ++y;
            // y may reach height, because a stream can close its top row with an end of line
            // before the end of the picture. A run, stretch or delta after that fails its own test
            // of y against height.
            if (y > height)
                return false;
            break;
        case 1: // end of picture
            return true;
        case 2: // delta
            if (i + 2 > size)
                return false;
            x += data[i];
            y += data[i + 1];
            i += 2;
            // x may stand just past the last pixel, where an end of line can still follow; a run
            // from there fails its own width test.
            if (x > width || y >= height)
                return false;
            break;
        default: // absolute stretch, padded to a 16-bit boundary
            if (i + value > size || y >= height || x + value > width)
                return false;
            if (out)
                std::memcpy(out + y * rowStep + x, data + i, value);
            x += value;
            // The padding byte is not part of the picture: a stretch of 3 indexes takes 4 bytes of
            // the stream. If the padding is missing at the very end, i passes size and the loop
            // simply ends.
            i += value + (value & 1);
            break;
        }
    }
    return true;
}

// Whether header and bits of size bytes make a picture this class holds.
bool IsAcceptable(const BITMAPINFOHEADER& h, const uint8_t* bits, size_t size)
{
    // The size is tested first, so that the stride and row arithmetic below works on positive,
    // bounded sides.
    if (!SizeInBounds(h.biWidth, h.biHeight))
        return false;
    // The colour tables here have room for 256 entries. Depths above 8 bits can announce more in
    // biClrUsed, and this stops them.
    if (CDIB::NumColors(h) > CDIB::kMaxColors)
        return false;
    if (static_cast<int64_t>(size) > CDIB::kMaxBitsSize)
        return false;
    switch (h.biCompression) {
    case BI_RGB:
    case BI_BITFIELDS:
        return h.biBitCount > 0 && RowStride(h.biWidth, h.biBitCount) * h.biHeight <= static_cast<int64_t>(size);
    case BI_RLE8:
        // A dry run without an output buffer: the whole stream is checked before the picture is
        // taken.
        return h.biBitCount == 8 && WalkRle8(bits, size, h.biWidth, h.biHeight);
    default:
        // Other compressions are held and can be saved again as they are, but DecodeIndexed
        // answers a null image for them, so Draw paints nothing.
        return true;
    }
}

void ShowFailure(QWidget* owner, const char* text)
{
    Msg(owner, MB_OK, QString::fromLatin1(text));
}

// The name given, or one the user chooses (nothing on cancel).
std::optional<QString> FileName(const QString& name, QWidget* owner, bool save, const char* filter)
{
    if (!name.isEmpty())
        return name;
    BrowseFileRequest request;
    request.save = save;
    request.filter = QString::fromLatin1(filter);
    return GetBrowseService()->BrowseForFile(owner, request);
}

// Loads target from a file's bytes; nothing when the file cannot be read.
template <class T> std::optional<bool> LoadFile(T& target, WinFs& fs, const QString& path)
{
    // The result has three states: no value when the file could not be read, false when its bytes
    // were refused, true when loaded. CDIB::Load folds the first two into false, while
    // CDIBPal::Load shows a different message for each.
    const std::optional<QByteArray> data = fs.ReadFile(path);
    if (!data)
        return std::nullopt;
    QBuffer buffer;
    // QBuffer takes new data only while it is closed, so this has to come before open.
    buffer.setData(*data);
    buffer.open(QIODevice::ReadOnly);
    return target.Load(&buffer);
}

} // namespace

// ---------------------------------------------------------------- CDIB

CDIB::CDIB()
{
    // A new object thus starts with a valid picture, and the size getters do not answer 0. The
    // result needs no check, as 16 by 16 lies within the bounds.
    Create(16, 16);
}

CDIB::~CDIB() = default;

// Up to 8 bits the depth sets the ceiling: at 4 bits, a biClrUsed of 0 gives 16, 10 gives 10 and
// 300 gives 16. Other depths have no table unless biClrUsed names one, and then that number comes
// back uncut, so callers must compare it with kMaxColors before using it as an array size. The
// 12-byte core header has no such field, hence the test of biSize.
int CDIB::NumColors(const BITMAPINFOHEADER& header)
{
    const int bits = header.biBitCount;
    const int maximum = bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 256 : 0;
    int64_t count = maximum;
    if (header.biSize != kCoreHeaderSize && header.biClrUsed != 0)
        count = header.biClrUsed;
    if (maximum != 0 && count > maximum)
        count = maximum;
    return static_cast<int>(std::min<int64_t>(count, std::numeric_limits<int>::max()));
}

int CDIB::StorageWidth() const
{
    return static_cast<int>(RowStride(GetWidth(), m_header.bmiHeader.biBitCount));
}

bool CDIB::IsPlain8Bit() const
{
    return m_header.bmiHeader.biBitCount == 8 && m_header.bmiHeader.biCompression == BI_RGB;
}

// The one place that changes header, bits, size and ownership together. With borrowed set, the
// picture's own buffer is given up and m_bits points into the caller's memory; otherwise the
// vector is moved in. m_bits has to be taken from m_ownBits after the move, and anything that
// resizes that vector must set it again.
void CDIB::Replace(const BITMAPINFO& header, std::vector<uint8_t>&& ownBits, uint8_t* borrowed, size_t size)
{
    m_header = header;
    if (borrowed) {
        m_ownBits.clear();
        m_ownBits.shrink_to_fit();
        m_bits = borrowed;
        m_ownsBits = false;
    } else {
        m_ownBits = std::move(ownBits);
        m_bits = m_ownBits.data();
        m_ownsBits = true;
    }
    m_bitsSize = size;
}

bool CDIB::Create(int width, int height)
{
    if (!SizeInBounds(width, height))
        return false;
    BITMAPINFO header{};
    header.bmiHeader.biSize = kInfoHeaderSize;
    header.bmiHeader.biWidth = width;
    header.bmiHeader.biHeight = height;
    header.bmiHeader.biPlanes = 1;
    header.bmiHeader.biBitCount = 8;
    // The ramp makes an index its own grey level, so the zeroed bits show as black. biClrUsed
    // stays 0, which NumColors reads as the full 256.
    for (int i = 0; i < 256; ++i) {
        const auto v = static_cast<uint8_t>(i);
        header.bmiColors[i] = RGBQUAD{v, v, v, 0};
    }
    const auto size = static_cast<size_t>(RowStride(width, 8) * height);
    std::vector<uint8_t> bits(size, 0);
    Replace(header, std::move(bits), nullptr, size);
    return true;
}

bool CDIB::Attach(const BITMAPINFO* header, uint8_t* bits, size_t size)
{
    if (!header || !bits)
        return false;
    // Has to come before the copy of the table, because it is what limits NumColors to the 256
    // entries that copy can hold.
    if (!IsAcceptable(header->bmiHeader, bits, size))
        return false;
    BITMAPINFO copy{};
    copy.bmiHeader = header->bmiHeader;
    // Copies just the entries the header describes; the rest stay black from the zeroed block.
    std::memcpy(copy.bmiColors, header->bmiColors, sizeof(RGBQUAD) * static_cast<size_t>(NumColors(copy.bmiHeader)));
    Replace(copy, {}, bits, size);
    return true;
}

bool CDIB::LoadResource(int id)
{
    QFile file(QStringLiteral(":/dib/%1.bmp").arg(id));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return Load(&file);
}

bool CDIB::Load(QIODevice* file)
{
    if (!file || !file->isOpen())
        return false;
    // Offsets in the file count from its first byte, so the start is kept for the seek below. A
    // bitmap that lies further into a device loads as well.
    const qint64 start = file->pos();
    uint8_t fileHeader[kFileHeaderSize];
    if (!ReadSmall(file, fileHeader, kFileHeaderSize) || Le16(fileHeader) != kBitmapType)
        return false;
    const uint32_t fileSize = Le32(fileHeader + 2);
    const uint32_t bitsOffset = Le32(fileHeader + 10);

    uint8_t raw[kInfoHeaderSize] = {};
    if (!ReadSmall(file, raw, 4))
        return false;
    BITMAPINFO header{};
    const uint32_t headerSize = Le32(raw);
    if (headerSize == kInfoHeaderSize) {
        if (!ReadSmall(file, raw + 4, kInfoHeaderSize - 4))
            return false;
        header.bmiHeader = InfoHeaderFromBytes(raw);
    } else if (headerSize == kCoreHeaderSize) {
        if (!ReadSmall(file, raw + 4, kCoreHeaderSize - 4))
            return false;
        // The short header is widened to the 40-byte form, so later code deals with one layout.
        // The fields it lacks stay 0: biCompression then means BI_RGB, and biClrUsed gives the
        // full table for the depth.
        header.bmiHeader.biSize = kInfoHeaderSize;
        header.bmiHeader.biWidth = Le16(raw + 4);
        header.bmiHeader.biHeight = Le16(raw + 6);
        header.bmiHeader.biPlanes = Le16(raw + 8);
        header.bmiHeader.biBitCount = Le16(raw + 10);
    } else {
        return false;
    }

    const int colours = NumColors(header.bmiHeader);
    if (colours > kMaxColors)
        return false;
    // Tables after a core header have three bytes per entry, without the reserved one.
    const int entrySize = headerSize == kCoreHeaderSize ? 3 : 4;
    uint8_t table[4 * kMaxColors];
    if (!ReadSmall(file, table, static_cast<qint64>(colours) * entrySize))
        return false;
    for (int i = 0; i < colours; ++i) {
        const uint8_t* e = table + i * entrySize;
        header.bmiColors[i] = RGBQUAD{e[0], e[1], e[2], entrySize == 4 ? e[3] : uint8_t(0)};
    }

    // The bits lie after the colour table and end where the file says it
    // ends.
    const uint32_t tableEnd = kFileHeaderSize + headerSize + static_cast<uint32_t>(colours * entrySize);
    // With 256 colours, the table ends at 14 + 40 + 1024 = 1078, or at 14 + 12 + 768 = 794 after a
    // core header. A gap between table and bits is accepted, and Save relies on this: it writes
    // room for 256 entries even when the header names fewer. The second test keeps the length of
    // the bits from going negative.
    if (bitsOffset < tableEnd || bitsOffset > fileSize)
        return false;
    if (!file->seek(start + bitsOffset))
        return false;
    std::vector<uint8_t> bits;
    if (!ReadExactly(file, static_cast<int64_t>(fileSize) - bitsOffset, bits))
        return false;
    if (!IsAcceptable(header.bmiHeader, bits.data(), bits.size()))
        return false;
    const size_t size = bits.size();
    Replace(header, std::move(bits), nullptr, size);
    return true;
}

bool CDIB::Save(QIODevice* file) const
{
    if (!file || !file->isWritable())
        return false;
    uint8_t fileHeader[kFileHeaderSize] = {};
    qToLittleEndian<uint16_t>(kBitmapType, fileHeader);
    // The size field covers headers and bits, and Load takes the length of the bits from it: a 16
    // by 16 picture at 8 bits gives 1078 + 256 = 1334.
    qToLittleEndian<uint32_t>(static_cast<uint32_t>(kSavedBitsOffset + m_bitsSize), fileHeader + 2);
    qToLittleEndian<uint32_t>(kSavedBitsOffset, fileHeader + 10);
    uint8_t block[sizeof(BITMAPINFO)];
    InfoHeaderToBytes(m_header.bmiHeader, block);
    // RGBQUAD has the file's byte order (blue, green, red, reserved) and is made of single bytes,
    // so the table can be copied as a block.
    std::memcpy(block + kInfoHeaderSize, m_header.bmiColors, sizeof(m_header.bmiColors));
    return file->write(reinterpret_cast<const char*>(fileHeader), kFileHeaderSize) == kFileHeaderSize &&
           file->write(reinterpret_cast<const char*>(block), sizeof(block)) == qint64(sizeof(block)) &&
           file->write(reinterpret_cast<const char*>(m_bits), static_cast<qint64>(m_bitsSize)) ==
               static_cast<qint64>(m_bitsSize);
}

bool CDIB::Load(WinFs& fs, const QString& name, QWidget* owner)
{
    const std::optional<QString> path = FileName(name, owner, false, kFileFilter);
    return path && LoadFile(*this, fs, *path).value_or(false);
}

bool CDIB::Save(WinFs& fs, const QString& name, QWidget* owner) const
{
    const std::optional<QString> chosen = FileName(name, owner, true, kFileFilter);
    if (!chosen)
        return false;
    const QString& path = *chosen;
    // A file that cannot be made at all (no folder there, a folder or a
    // read-only file by that name) cannot be opened; a write that fails
    // later is a failed save.
    const uint32_t attributes = fs.GetFileAttributes(path);
    // The comparison with INVALID_FILE_ATTRIBUTES has to come first: that value has every bit set,
    // so a file that does not exist yet would otherwise look like a read-only folder.
    const bool blocked =
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY));
    if (blocked || !fs.FolderExists(StripFileName(path))) {
        ShowFailure(owner, "Failed to open file");
        return false;
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // The picture is first written to memory, so the file on disk is touched only once the
    // complete contents are ready.
    if (!Save(&buffer) || !fs.WriteFileAtomic(path, buffer.data())) {
        ShowFailure(owner, "Failed to save file");
        return false;
    }
    return true;
}

bool CDIB::Serialize(QIODevice* file, bool storing)
{
    return storing ? Save(file) : Load(file);
}

QImage CDIB::DecodeIndexed() const
{
    const BITMAPINFOHEADER& h = m_header.bmiHeader;
    const int width = GetWidth();
    const int height = GetHeight();
    if (!SizeInBounds(width, height))
        return {};
    const bool plain = h.biCompression == BI_RGB;
    const bool rle8 = h.biCompression == BI_RLE8 && h.biBitCount == 8;
    if (!(plain && (h.biBitCount == 1 || h.biBitCount == 4 || h.biBitCount == 8)) && !rle8)
        return {};
    const int64_t stride = RowStride(width, h.biBitCount);
    if (plain && stride * height > static_cast<int64_t>(m_bitsSize))
        return {};
    QImage image(width, height, QImage::Format_Indexed8);
    if (image.isNull())
        return {};
    // Indexes beyond the colour table show black.
    QList<QRgb> colours(kMaxColors, qRgb(0, 0, 0));
    const int count = std::min(GetNumColors(), kMaxColors);
    for (int i = 0; i < count; ++i) {
        const RGBQUAD& q = m_header.bmiColors[i];
        colours[i] = qRgb(q.rgbRed, q.rgbGreen, q.rgbBlue);
    }
    image.setColorTable(colours);

    // The bits hold the bottom row first; the image the top row.
    if (rle8) {
        // Pixels that the stream skips keep index 0; a stream that leaves the
        // picture stops there.
        image.fill(0);
        // Row 0 of the stream is the bottom one, so the walk starts at the image's last line and
        // steps back by one line per row. The step is the image's own line length, not the stride
        // of the held bits.
        WalkRle8(m_bits, m_bitsSize, width, height, image.scanLine(height - 1), -int64_t(image.bytesPerLine()));
        return image;
    }
    const int bpp = h.biBitCount;
    const int mask = (1 << bpp) - 1;
    for (int row = 0; row < height; ++row) {
        uchar* line = image.scanLine(height - 1 - row);
        const uint8_t* src = m_bits + row * stride;
        if (bpp == 8) {
            std::memcpy(line, src, static_cast<size_t>(width));
            continue;
        }
        for (int x = 0; x < width; ++x) {
            const int64_t bit = static_cast<int64_t>(x) * bpp;
            // The leftmost pixel sits in the highest bits of a byte. At 4 bits, pixel 3 starts at
            // bit 12: byte 1, shift 8 - 4 - 4 = 0, the low half. At 1 bit, pixel 0 has shift 7.
            const int shift = 8 - bpp - static_cast<int>(bit % 8);
            line[x] = static_cast<uchar>((src[bit / 8] >> shift) & mask);
        }
    }
    return image;
}

QImage CDIB::DecodeImage() const
{
    const QImage indexed = DecodeIndexed();
    return indexed.isNull() ? QImage() : indexed.convertToFormat(QImage::Format_RGB32);
}

void CDIB::DrawIndexed(QPainter& painter, QPoint at, const QImage& indexed, const QRect& area)
{
    constexpr int kBandRows = 32;
    // Clipped to the picture; an empty area leaves bottom above top, and the loop does not run.
    const QRect part = area & indexed.rect();
    for (int y = part.top(); y <= part.bottom(); y += kBandRows) {
        // The last band takes what is left: 70 rows go as 32, 32 and 6. The + 1 is there because
        // QRect::bottom is the last row itself, not the edge after it.
        const QRect band(part.left(), y, part.width(), std::min(kBandRows, part.bottom() + 1 - y));
        // The band keeps its place in the picture, so at is where the picture's pixel (0, 0)
        // lands, even when area starts further in.
        painter.drawImage(at + band.topLeft(), indexed.copy(band).convertToFormat(QImage::Format_RGB32));
    }
}

int CDIB::Draw(QPainter* painter, int x, int y) const
{
    if (!painter)
        return 0;
    const QImage indexed = DecodeIndexed();
    if (indexed.isNull())
        return 0;
    DrawIndexed(*painter, QPoint(x, y), indexed, indexed.rect());
    return indexed.height();
}

bool CDIB::MapColorsToPalette(const CDIBPal* palette)
{
    if (!palette || palette->GetNumColors() == 0 || !IsPlain8Bit())
        return false;
    const int64_t size = static_cast<int64_t>(StorageWidth()) * GetHeight();
    if (size > static_cast<int64_t>(m_bitsSize))
        return false;
    // A byte holds only the first 256 entries.
    const int usable = std::min(palette->GetNumColors(), kMaxColors);
    // Maps each old index to its new one. It has to be complete before the colour table is
    // overwritten below, since it is worked out from the old colours. The palette is known to have
    // entries here, so the search cannot answer -1.
    uint8_t map[256];
    for (int i = 0; i < 256; ++i) {
        const RGBQUAD& q = m_header.bmiColors[i];
        map[i] = static_cast<uint8_t>(palette->GetNearestPaletteIndex(qRgb(q.rgbRed, q.rgbGreen, q.rgbBlue), usable));
    }
    // Runs over whole stored rows, padding included, which does no harm to the picture. When the
    // bits are borrowed, this changes the caller's buffer.
    for (int64_t i = 0; i < size; ++i)
        m_bits[i] = map[m_bits[i]];
    for (int i = 0; i < 256; ++i) {
        if (i < usable) {
            const QRgb c = palette->GetEntry(i);
            m_header.bmiColors[i] = RGBQUAD{static_cast<uint8_t>(qBlue(c)), static_cast<uint8_t>(qGreen(c)),
                                            static_cast<uint8_t>(qRed(c)), 0};
        } else {
            m_header.bmiColors[i] = RGBQUAD{};
        }
    }
    // The table now counts as full, even if the palette had fewer entries and the rest are black.
    m_header.bmiHeader.biClrUsed = 256;
    return true;
}

uint8_t* CDIB::GetPixelAddress(int x, int y)
{
    if (!IsPlain8Bit() || x < 0 || y < 0 || x >= GetWidth() || y >= GetHeight())
        return nullptr;
    // Turns a row counted from the top into one counted from the bottom: in a 16 by 16 picture,
    // (0, 0) is at 15 * 16 = 240 and (0, 15) at 0.
    const int64_t offset = static_cast<int64_t>(GetHeight() - y - 1) * StorageWidth() + x;
    if (offset >= static_cast<int64_t>(m_bitsSize))
        return nullptr;
    return m_bits + offset;
}

bool CDIB::CopyBits(CDIB* target, int targetX, int targetY, int width, int height, int sourceX, int sourceY,
                    uint32_t transparent)
{
    if (!target || width <= 0 || height <= 0 || !IsPlain8Bit() || !target->IsPlain8Bit())
        return false;
    // The coordinates are widened to 64 bits, so that adding the width or height to a large one
    // cannot overflow and slip past the test.
    auto inside = [width, height](const CDIB& dib, int64_t x, int64_t y) {
        return x >= 0 && y >= 0 && x + width <= dib.GetWidth() && y + height <= dib.GetHeight();
    };
    if (!inside(*this, sourceX, sourceY) || !inside(*target, targetX, targetY))
        return false;
    // Lowest address first, as the rows lie in memory; the same order as
    // before matters when a picture copies onto itself.
    const bool copyAll = transparent == 0xFFFFFFFFu;
    const auto skip = static_cast<uint8_t>(transparent & 0xFF);
    // The last picture row has the lowest address. Going this way, a picture copied onto itself
    // further down has each source row read before it is written over; reversing the loop would
    // change what overlapping copies produce.
    for (int row = height - 1; row >= 0; --row) {
        const uint8_t* src = GetPixelAddress(sourceX, sourceY + row);
        uint8_t* dst = target->GetPixelAddress(targetX, targetY + row);
        if (!src || !dst)
            return false;
        for (int i = 0; i < width; ++i) {
            if (copyAll || src[i] != skip)
                dst[i] = src[i];
        }
    }
    return true;
}

// ---------------------------------------------------------------- CDIBPal

bool CDIBPal::Create(const CDIB* dib)
{
    if (!dib)
        return false;
    const int count = std::min(dib->GetNumColors(), CDIB::kMaxColors);
    if (count <= 0)
        return false;
    std::vector<QRgb> entries;
    entries.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const RGBQUAD& q = dib->GetColorTable()[i];
        entries.push_back(qRgb(q.rgbRed, q.rgbGreen, q.rgbBlue));
    }
    m_entries = std::move(entries);
    // A bitmap's table has no palette flags, so they start as 0, one per entry, as Save needs.
    m_flags.assign(m_entries.size(), 0);
    return true;
}

// Nearest means the smallest sum of squared red, green and blue differences, at most 3 * 255 * 255
// = 195075, which fits an int. The strict comparison gives ties to the lower index.
int CDIBPal::GetNearestPaletteIndex(QRgb colour, int limit) const
{
    const int count = std::min(GetNumColors(), limit);
    int best = -1;
    int bestDistance = std::numeric_limits<int>::max();
    for (int i = 0; i < count; ++i) {
        const QRgb e = m_entries[static_cast<size_t>(i)];
        const int dr = qRed(e) - qRed(colour);
        const int dg = qGreen(e) - qGreen(colour);
        const int db = qBlue(e) - qBlue(colour);
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

void CDIBPal::Draw(QPainter* painter, const QRect& rect, bool background) const
{
    Q_UNUSED(background); // no hardware palette to realize
    if (!painter)
        return;
    // Right and bottom as exclusive edges; each cell overlaps its left and
    // upper neighbours by one pixel.
    const int right = rect.x() + rect.width();
    const int bottom = rect.y() + rect.height();
    int n = GetNumColors();
    int top = 0;
    for (int i = 0; i < 16 && n > 0; ++i) {
        // Edges are computed from the full extent and not by adding up a cell size, so rounding
        // does not pile up. For a rect at the origin and 160 wide, the first cell covers columns
        // -1 to 10 and the second 10 to 20. At most 256 entries are shown, and n ends the grid
        // early for fewer.
        const int cellBottom = (i + 1) * bottom / 16 + 1;
        int left = 0;
        for (int j = 0; j < 16 && n > 0; ++j) {
            const int cellRight = (j + 1) * right / 16 + 1;
            painter->fillRect(QRect(QPoint(left - 1, top - 1), QPoint(cellRight - 1, cellBottom - 1)),
                              QColor(m_entries[static_cast<size_t>(i * 16 + j)]));
            --n;
            left = cellRight;
        }
        top = cellBottom;
    }
}

namespace {
// The id is four bytes without a terminating zero, so it must be compared with IdIs and not as a
// string.
struct ChunkHeader {
    char id[4];
    uint32_t size;
};

bool ReadChunkHeader(QIODevice* file, ChunkHeader& chunk)
{
    uint8_t raw[8];
    if (!ReadSmall(file, raw, 8))
        return false;
    std::memcpy(chunk.id, raw, 4);
    chunk.size = Le32(raw + 4);
    return true;
}

bool IdIs(const char* id, const char* want)
{
    return std::memcmp(id, want, 4) == 0;
}

// Skips a chunk's data (padded to an even size); false when it runs past
// end.
bool SkipChunk(QIODevice* file, uint32_t size, qint64 end)
{
    // The sum is done in 64 bits, so a huge size from the file cannot wrap round to a small one. A
    // chunk of 7 bytes at position 20 leads to 28.
    const qint64 next = file->pos() + size + (size & 1);
    return next <= end && file->seek(next);
}
} // namespace

bool CDIBPal::Load(QIODevice* file)
{
    // The search for chunks needs the device's size and seek, which a sequential device does not
    // offer.
    if (!file || !file->isOpen() || file->isSequential())
        return false;
    const qint64 fileEnd = file->size();
    // The RIFF chunk of form "PAL ", skipping any other chunk before it.
    qint64 riffEnd = 0;
    for (;;) {
        ChunkHeader chunk;
        if (!ReadChunkHeader(file, chunk))
            return false;
        if (IdIs(chunk.id, "RIFF") && chunk.size >= 4) {
            char form[4];
            if (!ReadSmall(file, form, 4))
                return false;
            if (IdIs(form, "PAL ")) {
                // The RIFF size counts from the form id, which has just been read, hence the - 4.
                // Cutting it to the file's end means a size that claims too much cannot carry the
                // checks below past the data.
                riffEnd = std::min<qint64>(fileEnd, file->pos() - 4 + chunk.size);
                break;
            }
            // Four bytes of this chunk, its form id, are already behind us.
            if (!SkipChunk(file, chunk.size - 4, fileEnd))
                return false;
        } else if (!SkipChunk(file, chunk.size, fileEnd)) {
            return false;
        }
    }
    // Its "data" chunk.
    ChunkHeader data;
    for (;;) {
        if (!ReadChunkHeader(file, data) || file->pos() > riffEnd)
            return false;
        if (IdIs(data.id, "data"))
            break;
        if (!SkipChunk(file, data.size, riffEnd))
            return false;
    }
    // The whole chunk must be there, as a reader of the chunk would read it.
    uint8_t head[4];
    if (data.size < 4 || file->pos() + data.size > riffEnd || !ReadSmall(file, head, 4))
        return false;
    const uint16_t version = Le16(head);
    const uint16_t count = Le16(head + 2);
    // Four bytes of version and count come before the entries, so 3 entries need a chunk of at
    // least 16. A longer chunk is accepted and its tail left unread.
    if (version != kVersion || count == 0 || 4 + 4 * static_cast<uint64_t>(count) > data.size)
        return false;
    std::vector<uint8_t> raw;
    if (!ReadExactly(file, 4 * static_cast<int64_t>(count), raw))
        return false;
    std::vector<QRgb> entries(count);
    std::vector<uint8_t> flags(count);
    for (size_t i = 0; i < count; ++i) {
        entries[i] = qRgb(raw[4 * i], raw[4 * i + 1], raw[4 * i + 2]);
        flags[i] = raw[4 * i + 3];
    }
    m_entries = std::move(entries);
    m_flags = std::move(flags);
    return true;
}

bool CDIBPal::Load(WinFs& fs, const QString& name, QWidget* owner)
{
    const std::optional<QString> path = FileName(name, owner, false, kFileFilter);
    if (!path)
        return false;
    // Cancelling the file dialog has already returned without a message; from here on, a failure
    // is shown.
    const std::optional<bool> loaded = LoadFile(*this, fs, *path);
    if (!loaded)
        ShowFailure(owner, "Failed to open file");
    else if (!*loaded)
        ShowFailure(owner, "Failed to load file");
    return loaded.value_or(false);
}

bool CDIBPal::Save(QIODevice* file) const
{
    // A palette without entries makes a file that no reader takes.
    if (!file || !file->isWritable() || m_entries.empty())
        return false;
    const auto count = static_cast<uint32_t>(m_entries.size());
    const uint32_t dataSize = 4 + 4 * count;
    // The fixed part is 20 bytes: RIFF, its size, the form, the data id and its size. Two entries
    // give a data size of 12, a RIFF size of 24 and a file of 32 bytes, 8 more than the RIFF size
    // because that leaves out its own id and size field.
    QByteArray out(static_cast<qsizetype>(20 + dataSize), '\0');
    auto* p = reinterpret_cast<uint8_t*>(out.data());
    std::memcpy(p, "RIFF", 4);
    qToLittleEndian<uint32_t>(4 + 8 + dataSize, p + 4);
    std::memcpy(p + 8, "PAL data", 8);
    qToLittleEndian<uint32_t>(dataSize, p + 16);
    qToLittleEndian<uint16_t>(kVersion, p + 20);
    // The count fits 16 bits, because Create takes at most 256 entries and Load reads its count
    // from a field of this same width.
    qToLittleEndian<uint16_t>(static_cast<uint16_t>(count), p + 22);
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t* e = p + 24 + 4 * i;
        const QRgb c = m_entries[i];
        e[0] = static_cast<uint8_t>(qRed(c));
        e[1] = static_cast<uint8_t>(qGreen(c));
        e[2] = static_cast<uint8_t>(qBlue(c));
        e[3] = m_flags[i];
    }
    return file->write(out) == out.size();
}
