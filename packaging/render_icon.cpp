// peregra-render-icon SVG SIZE PNG: draws the icon SVG as a SIZE x SIZE PNG at build time, so that
// the PNG sizes of the icon theme are made from the one drawing kept in the repository.
#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("Usage: peregra-render-icon SVG SIZE PNG\n", stderr);
        return 2;
    }
    bool isNumber = false;
    const int size = QString::fromLocal8Bit(argv[2]).toInt(&isNumber);
    if (!isNumber || size < 16 || size > 1024) {
        std::fprintf(stderr, "peregra-render-icon: size %s is not from 16 to 1024\n", argv[2]);
        return 2;
    }
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "peregra-render-icon: %s is not a drawing Qt SVG reads\n", argv[1]);
        return 1;
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
    }
    if (!image.save(QString::fromLocal8Bit(argv[3]), "PNG")) {
        std::fprintf(stderr, "peregra-render-icon: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
