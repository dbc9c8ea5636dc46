// Reading bitmap files and RIFF palettes from arbitrary bytes: no crash, no
// leak, no read outside the data; a refused file leaves the picture or
// palette held before as it was; a picture that loads draws, and saves into
// a file that loads back to the same picture; a palette that loads saves and
// loads back the same.
#include "controls/DIB.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

bool SameHeldPicture(const CDIB& a, const QByteArray& header, const QByteArray& bits)
{
    return std::memcmp(&a.GetHeader(), header.constData(), sizeof(BITMAPINFO)) == 0 &&
           a.GetBitsSize() == static_cast<size_t>(bits.size()) &&
           std::memcmp(a.GetBitsAddress(), bits.constData(), a.GetBitsSize()) == 0;
}

void FuzzPicture(const QByteArray& data)
{
    CDIB dib;
    Check(dib.Create(3, 2));
    *dib.GetPixelAddress(2, 1) = 7;
    const QByteArray header(reinterpret_cast<const char*>(&dib.GetHeader()), sizeof(BITMAPINFO));
    const QByteArray bits(reinterpret_cast<const char*>(dib.GetBitsAddress()),
                          static_cast<qsizetype>(dib.GetBitsSize()));

    QBuffer in;
    in.setData(data);
    in.open(QIODevice::ReadOnly);
    if (!dib.Load(&in)) {
        Check(SameHeldPicture(dib, header, bits));
        return;
    }
    Check(dib.GetWidth() > 0 && dib.GetHeight() > 0 && dib.GetNumColors() <= CDIB::kMaxColors);
    // Decoding touches every pixel; keep the slow inputs small.
    const bool small = int64_t(dib.GetWidth()) * dib.GetHeight() <= 1 << 20;
    QImage image;
    if (small)
        image = dib.DecodeImage();
    // Every in-place operation stays inside the bits.
    if (uint8_t* p = dib.GetPixelAddress(dib.GetWidth() - 1, 0))
        *p ^= 1;
    dib.CopyBits(&dib, 0, 0, dib.GetWidth(), 1, 0, dib.GetHeight() - 1, 0xFFFFFF05);
    if (small)
        image = dib.DecodeImage();

    QBuffer out;
    out.open(QIODevice::ReadWrite);
    Check(dib.Save(&out));
    out.seek(0);
    CDIB again;
    Check(again.Load(&out));
    Check(again.GetWidth() == dib.GetWidth() && again.GetHeight() == dib.GetHeight());
    Check(again.GetNumColors() == dib.GetNumColors());
    if (small)
        Check(again.DecodeImage() == image);

    CDIBPal pal;
    if (pal.Create(&dib))
        Check(pal.GetNumColors() == dib.GetNumColors());
}

void FuzzPalette(const QByteArray& data)
{
    CDIB grey;
    CDIBPal pal;
    Check(pal.Create(&grey));
    QBuffer in;
    in.setData(data);
    in.open(QIODevice::ReadOnly);
    if (!pal.Load(&in)) {
        Check(pal.GetNumColors() == 256 && pal.GetEntry(255) == qRgb(255, 255, 255));
        return;
    }
    Check(pal.GetNumColors() > 0);
    QBuffer out;
    out.open(QIODevice::ReadWrite);
    Check(pal.Save(&out));
    out.seek(0);
    CDIBPal again;
    Check(again.Load(&out));
    Check(again.GetNumColors() == pal.GetNumColors());
    for (int i = 0; i < pal.GetNumColors(); ++i)
        Check(again.GetEntry(i) == pal.GetEntry(i) && again.GetFlags(i) == pal.GetFlags(i));
    CDIB dib;
    dib.MapColorsToPalette(&pal);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    FuzzPicture(bytes);
    FuzzPalette(bytes);
    return 0;
}
