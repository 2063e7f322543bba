// Paints the full-grown tree into a 400x400 image for 200 wind frames and prints the time per frame.
// With a directory argument it also writes tree-<percent>.png there for a few percentages, on a dark
// and a light background, for looking at.
#include "services/tree/tree_painter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    constexpr int frames = 200;
    constexpr double frameStep = 1.0 / 60;

    QImage image(400, 400, QImage::Format_ARGB32_Premultiplied);
    // One untimed frame so that the model is generated before the clock runs.
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        vorela::TreePainter(1.0, 0).paint(painter, image.size());
    }

    const auto run = [&](const char *label) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < frames; ++i) {
            image.fill(Qt::transparent);
            QPainter painter(&image);
            vorela::TreePainter(1.0, i * frameStep).paint(painter, image.size());
        }
        const double perFrameMs = timer.nsecsElapsed() / 1e6 / frames;
        std::printf("tree 400x400 at 100%%, %s: %d frames, %.3f ms per frame\n", label, frames, perFrameMs);
    };
    run("as linked");
#if defined(__x86_64__) && defined(__GNUC__)
    // The same frames once the upper halves of the vector registers are cleared, for comparison.
    asm volatile("vzeroupper");
    run("upper vector state cleared");
#endif

    if (argc > 1) {
        const QDir dir(QString::fromLocal8Bit(argv[1]));
        for (const int percent : {0, 10, 30, 50, 70, 90, 100}) {
            for (const auto &[theme, background] : {std::pair{"dark", QColor(0x12, 0x16, 0x1c)},
                                                    std::pair{"light", QColor(0xf7, 0xf8, 0xfa)}}) {
                QImage shot(400, 400, QImage::Format_ARGB32_Premultiplied);
                shot.fill(background);
                QPainter painter(&shot);
                vorela::TreePainter(percent / 100.0, 2.5).paint(painter, shot.size());
                painter.end();
                const QString name = QStringLiteral("tree-%1-%2.png").arg(percent).arg(QLatin1String(theme));
                if (!shot.save(dir.filePath(name)))
                    std::fprintf(stderr, "could not write %s\n", qPrintable(dir.filePath(name)));
            }
        }
    }
    return 0;
}
