// Scales the desktop icon down to the sizes of the freedesktop icon theme, at build time:
//   icon_sizes PICTURE OUTPUT_FOLDER NAME SIZE...    writes OUTPUT_FOLDER/<size>x<size>/apps/NAME.png
// No size may exceed the picture's own (a scaled-up icon only looks sharp in its folder's name).
#include <QDir>
#include <QImage>
#include <QString>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: icon_sizes PICTURE OUTPUT_FOLDER NAME SIZE...\n");
        return 2;
    }
    const QImage picture(QString::fromLocal8Bit(argv[1]));
    if (picture.isNull() || picture.width() != picture.height()) {
        std::fprintf(stderr, "icon_sizes: %s is not a square picture\n", argv[1]);
        return 1;
    }
    const QImage source = picture.convertToFormat(QImage::Format_ARGB32);
    const QDir out(QString::fromLocal8Bit(argv[2]));
    const QString name = QString::fromLocal8Bit(argv[3]);
    for (int i = 4; i < argc; ++i) {
        bool ok = false;
        const int size = QString::fromLatin1(argv[i]).toInt(&ok);
        if (!ok || size <= 0 || size > source.width()) {
            std::fprintf(stderr, "icon_sizes: size %s is not between 1 and %d\n", argv[i], source.width());
            return 1;
        }
        const QString folder = QStringLiteral("%1x%1/apps").arg(size);
        const QString path = out.filePath(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
        const QImage scaled = size == source.width()
                                  ? source
                                  : source.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (!out.mkpath(folder) || !scaled.save(path, "PNG")) {
            std::fprintf(stderr, "icon_sizes: could not write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
