// Draws the buttons' SVG pictures once, at build time, exactly as
// look::svgPixmap draws them for a screen of the usual pixel ratio, and
// writes their pixels beside them; the program then only copies them at
// start instead of drawing every picture (and laying out the letters some
// of them carry) each time it starts.
//   bakepictures WIDTH HEIGHT OUTPUT_FOLDER PICTURE.svg...
// writes OUTPUT_FOLDER/PICTURE.svg.WIDTHxHEIGHT.argb, premultiplied ARGB
// pixels row by row, as PictureButton reads them.
#include "ui/kit/look.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[])
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: bakepictures WIDTH HEIGHT OUTPUT_FOLDER PICTURE.svg...\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QSize size(std::atoi(argv[1]), std::atoi(argv[2]));
    const QString folder = QFile::decodeName(argv[3]);
    for (int i = 4; i < argc; ++i) {
        const QString svg = QFile::decodeName(argv[i]);
        const QImage image
            = kalmero::look::svgPixmap(svg, size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QFile out(QStringLiteral("%1/%2.%3x%4.argb")
                      .arg(folder, QFileInfo(svg).fileName())
                      .arg(size.width())
                      .arg(size.height()));
        if (image.size() != size || !out.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "bakepictures: %s could not be drawn or written\n", argv[i]);
            return 1;
        }
        for (int y = 0; y < image.height(); ++y)
            out.write(reinterpret_cast<const char *>(image.constScanLine(y)), image.width() * 4);
    }
    return 0;
}
