// Writes the app icon, drawn from the icon art, at the usual hicolor sizes and as SVG.
// Usage: velmora-export-icons OUTPUT_FOLDER (creates OUTPUT_FOLDER/hicolor/…).
#include "ui/brand/IconArt.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QSvgGenerator>
#include <cstdio>

namespace {
const QString iconName = QStringLiteral("app.velmora.Velmora");
constexpr int pixelSizes[] = {16, 24, 32, 48, 64, 128, 256, 512};
constexpr int svgCanvas = 1024;

bool writePng(const QString& root, int size) {
    // Both "%2" marks are filled by the one size: root "out" and size 48 give
    // "out/hicolor/48x48/apps".
    const QString folder = QStringLiteral("%1/hicolor/%2x%2/apps").arg(root).arg(size);
    // mkpath() also succeeds for a folder that already exists, so a repeated export works.
    return QDir().mkpath(folder) && IconArt::iconImage(size).save(folder + u'/' + iconName + QStringLiteral(".png"));
}

bool writeSvg(const QString& root) {
    const QString folder = root + QStringLiteral("/hicolor/scalable/apps");
    if (!QDir().mkpath(folder))
        return false;
    QSvgGenerator svg;
    svg.setFileName(folder + u'/' + iconName + QStringLiteral(".svg"));
    svg.setSize(QSize(svgCanvas, svgCanvas));
    svg.setViewBox(QRect(0, 0, svgCanvas, svgCanvas));
    svg.setTitle(QStringLiteral("Velmora"));
    QPainter painter(&svg);
    // The art arrives as a finished image, so the SVG embeds 1024 by 1024 pixels rather than
    // paths, and enlarging it further adds no detail.
    painter.drawImage(QRect(0, 0, svgCanvas, svgCanvas), IconArt::iconImage(svgCanvas));
    // Ending the painter completes the document, so it must happen before the generator goes away;
    // it gives false if painting never began.
    return painter.end();
}
}

int main(int argc, char* argv[]) {
    // Built before the argument check because Qt removes the options it recognises, such as
    // "-platform offscreen", from argc and argv.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("Usage: velmora-export-icons OUTPUT_FOLDER\n", stderr);
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    // The first failure ends the run with status 1, leaving the sizes already written in place.
    for (int size : pixelSizes) {
        if (!writePng(root, size)) {
            std::fprintf(stderr, "velmora-export-icons: cannot write the %d px icon\n", size);
            return 1;
        }
    }
    if (!writeSvg(root)) {
        std::fputs("velmora-export-icons: cannot write the SVG icon\n", stderr);
        return 1;
    }
    return 0;
}
