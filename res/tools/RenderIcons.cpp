// Makes pictures of the program's drawn icons at build time, at the sizes the
// program asks for most, so that the program takes the pixels as they are
// instead of parsing and drawing the drawing (or inflating a compressed
// picture) while it starts. Each picture is made as the program draws the
// icon itself: the image reader's "svg" format at that size. A picture is
// its pixels alone, premultiplied 32-bit ARGB in this machine's byte order,
// row after row (size x size x 4 bytes).
//
// Usage: qv_render_icons <out folder> <size>[,<size>...] <icon.svg>...
// writes <out folder>/<name>-<size>.argb for every icon and size.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: qv_render_icons <out folder> <size>[,<size>...] <icon.svg>...\n");
        return 2;
    }
    const QDir out(args.at(1));
    if (!out.mkpath(QStringLiteral(".")))
        return 1;
    QList<int> sizes;
    for (const QString& s : args.at(2).split(u',')) {
        bool ok = false;
        const int size = s.toInt(&ok);
        if (!ok || size <= 0 || size > 256)
            return 2;
        sizes.append(size);
    }
    for (const QString& path : args.mid(3)) {
        for (const int size : sizes) {
            QImageReader reader(path, "svg");
            reader.setScaledSize(QSize(size, size));
            const QImage image = reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
            const QString target =
                out.filePath(QStringLiteral("%1-%2.argb").arg(QFileInfo(path).completeBaseName()).arg(size));
            QFile file(target);
            const auto bytes = qsizetype(size) * size * 4;
            if (image.isNull() || image.size() != QSize(size, size) || image.bytesPerLine() != size * 4 ||
                !file.open(QIODevice::WriteOnly) ||
                file.write(reinterpret_cast<const char*>(image.constBits()), bytes) != bytes || !file.flush()) {
                std::fprintf(stderr, "qv_render_icons: cannot make %s: %s\n", qPrintable(target),
                             qPrintable(reader.errorString()));
                return 1;
            }
        }
    }
    return 0;
}
