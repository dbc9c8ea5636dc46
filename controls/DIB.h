#pragma once
// A device-independent bitmap of up to 256 colours with its colour table
// (CDIB), and a logical palette made from one or read from a palette file
// (CDIBPal).
//
// Everything read from outside is bounded: a file or resource that does not
// describe a picture this class can hold is refused, and the picture held
// before stays as it was. Operations that work on pixels in place
// (GetPixelAddress, CopyBits, MapColorsToPalette) need uncompressed 8-bit
// rows and refuse anything else; Draw also shows RLE8 and 1- and 4-bit
// pictures.
#include <QImage>
#include <QRect>
#include <QRgb>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

class QIODevice;
class QPainter;
class QWidget;
class WinFs;
class CDIBPal;

// Compression values of the info header.
constexpr uint32_t BI_RGB = 0;
constexpr uint32_t BI_RLE8 = 1;
constexpr uint32_t BI_RLE4 = 2;
constexpr uint32_t BI_BITFIELDS = 3;

struct BITMAPINFOHEADER {
    uint32_t biSize = 0;
    int32_t biWidth = 0;
    int32_t biHeight = 0;
    uint16_t biPlanes = 0;
    uint16_t biBitCount = 0;
    uint32_t biCompression = 0;
    uint32_t biSizeImage = 0;
    int32_t biXPelsPerMeter = 0;
    int32_t biYPelsPerMeter = 0;
    uint32_t biClrUsed = 0;
    uint32_t biClrImportant = 0;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct RGBQUAD {
    uint8_t rgbBlue = 0;
    uint8_t rgbGreen = 0;
    uint8_t rgbRed = 0;
    uint8_t rgbReserved = 0;
};
static_assert(sizeof(RGBQUAD) == 4);

// The header block: the info header with room for 256 colour entries.
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[256];
};
static_assert(sizeof(BITMAPINFO) == 1064);

class CDIB {
public:
    static constexpr int kMaxColors = 256;
    // Bounds of a picture this class takes: each side, the pixel count (so
    // that a decoded picture stays within 256 MB) and the bits it holds.
    static constexpr int kMaxSide = 32767;
    static constexpr int64_t kMaxPixels = 64LL * 1024 * 1024;
    static constexpr int64_t kMaxBitsSize = 256LL * 1024 * 1024;
    // Where Save puts the bits: after the file header and the whole block.
    static constexpr uint32_t kSavedBitsOffset = 14 + sizeof(BITMAPINFO);

    static constexpr const char* kFileFilter = "Image files (*.DIB, *.BMP)|*.DIB;*.BMP|All files (*.*)|*.*||";

    // A 16 by 16 black picture with a grey-ramp colour table.
    CDIB();
    ~CDIB();
    CDIB(const CDIB&) = delete;
    CDIB& operator=(const CDIB&) = delete;

    // A new empty 8-bit picture; refused (false, picture unchanged) for a
    // size outside the bounds.
    bool Create(int width, int height);
    // Copies the header (with its colour table) and borrows size bytes of
    // bits, which the caller keeps alive as long as this picture uses them.
    // Refused like a file that says the same.
    bool Attach(const BITMAPINFO* header, uint8_t* bits, size_t size);

    // The program's picture resource ":/dib/<id>.bmp", a complete bitmap
    // file; the bits are copied.
    bool LoadResource(int id);
    // A bitmap file read from the device's current position.
    bool Load(QIODevice* file);
    // A file by Windows path; an empty name asks for one (cancel: false). A
    // file that cannot be read answers false without a message.
    bool Load(WinFs& fs, const QString& name, QWidget* owner = nullptr);
    // Writes the file header, the whole header block (room for 256 colours,
    // bits at offset 1078) and the bits as held.
    bool Save(QIODevice* file) const;
    // Saves to a Windows path (written beside the old file, then renamed into
    // place); an empty name asks for one. Failures show a message.
    bool Save(WinFs& fs, const QString& name, QWidget* owner = nullptr) const;
    bool Serialize(QIODevice* file, bool storing);

    // Paints the picture with its top-left corner at (x, y); answers the
    // number of rows drawn, 0 for a format it cannot show.
    int Draw(QPainter* painter, int x, int y) const;
    // The picture as 32-bit RGB; null for a format Draw cannot show.
    QImage DecodeImage() const;
    // The same picture as 8-bit indexes into its colour table (a quarter of
    // the memory), top row first; null alike.
    QImage DecodeIndexed() const;
    // Paints the part area of a picture from DecodeIndexed with its top-left
    // corner at at. A band of rows at a time is made full-colour, so that no
    // full-colour copy of the whole picture is ever held.
    static void DrawIndexed(QPainter& painter, QPoint at, const QImage& indexed, const QRect& area);

    int GetWidth() const { return m_header.bmiHeader.biWidth; }
    int GetHeight() const { return m_header.bmiHeader.biHeight; }
    QRect GetRect() const { return QRect(0, 0, GetWidth(), GetHeight()); }

    // Remaps the pixels and the colour table to the nearest entries of the
    // palette (its first 256).
    bool MapColorsToPalette(const CDIBPal* palette);
    // Copies a rectangle of this picture into target; with a transparent
    // value other than 0xFFFFFFFF, source pixels equal to its low byte are
    // skipped. Nothing is copied (false) unless both rectangles lie inside
    // their pictures.
    bool CopyBits(CDIB* target, int targetX, int targetY, int width, int height, int sourceX, int sourceY,
                  uint32_t transparent);
    // The byte of pixel (x, y), counted from the top; null outside the
    // picture.
    uint8_t* GetPixelAddress(int x, int y);

    int GetNumColors() const { return NumColors(m_header.bmiHeader); }
    // The colour count a header describes (see the .cpp), not yet bounded.
    static int NumColors(const BITMAPINFOHEADER& header);
    RGBQUAD* GetColorTable() { return m_header.bmiColors; }
    const RGBQUAD* GetColorTable() const { return m_header.bmiColors; }
    const BITMAPINFO& GetHeader() const { return m_header; }
    uint8_t* GetBitsAddress() { return m_bits; }
    const uint8_t* GetBitsAddress() const { return m_bits; }
    size_t GetBitsSize() const { return m_bitsSize; }
    bool OwnsBits() const { return m_ownsBits; }
    // Bytes per row for the held bit count, rows padded to 4 bytes.
    int StorageWidth() const;

    // Uncompressed 8-bit rows: what the in-place operations need.
    bool IsPlain8Bit() const;

private:
    void Replace(const BITMAPINFO& header, std::vector<uint8_t>&& ownBits, uint8_t* borrowed, size_t size);

    BITMAPINFO m_header{};
    std::vector<uint8_t> m_ownBits;
    uint8_t* m_bits = nullptr;
    size_t m_bitsSize = 0;
    bool m_ownsBits = true;
};

// A logical palette: up to 65535 entries with their flags.
class CDIBPal {
public:
    static constexpr int kMaxEntries = 65535;
    static constexpr uint16_t kVersion = 0x300;
    static constexpr const char* kFileFilter = "Palette files (*.PAL)|*.PAL|All files (*.*)|*.*||";

    // The picture's colour table; false when it has no colours.
    bool Create(const CDIB* dib);
    int GetNumColors() const { return static_cast<int>(m_entries.size()); }
    QRgb GetEntry(int index) const { return m_entries.at(static_cast<size_t>(index)); }
    uint8_t GetFlags(int index) const { return m_flags.at(static_cast<size_t>(index)); }
    // The entry nearest to colour among the first limit entries; -1 when
    // there are none.
    int GetNearestPaletteIndex(QRgb colour, int limit = kMaxEntries) const;

    // The entries as a grid of 16 by 16 cells over rect.
    void Draw(QPainter* painter, const QRect& rect, bool background) const;
    // This display has no hardware palette to match: always false.
    bool SetSysPalette() { return false; }

    // The RIFF "PAL " form: a "data" chunk with version 0x300, the count and
    // the entries (red, green, blue, flags).
    bool Load(QIODevice* file);
    bool Load(WinFs& fs, const QString& name, QWidget* owner = nullptr);
    bool Save(QIODevice* file) const;

private:
    std::vector<QRgb> m_entries;
    std::vector<uint8_t> m_flags;
};
