#include "core/theme/fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QResource>

namespace vorela::fonts {

namespace {

// The fonts ship uncompressed in the program: the database is handed the bytes where they lie, so opening a face
// (once per weight, again after the font cache let it go) neither inflates nor copies the file.
void addBundled(const QString &path)
{
    const QResource resource(path);
    if (resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression && resource.size() > 0) {
        QFontDatabase::addApplicationFontFromData(
            QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()), qsizetype(resource.size())));
        return;
    }
    QFontDatabase::addApplicationFont(path);
}

} // namespace

void load()
{
    for (const char *file : {"Vazirmatn-Regular.ttf", "Vazirmatn-Medium.ttf", "Vazirmatn-Bold.ttf",
                             "MaterialIcons-Outlined.otf", "MaterialIcons-Filled.ttf"})
        addBundled(QStringLiteral(":/assets/fonts/") + QLatin1String(file));
    nameApplicationFont();
}

void nameApplicationFont()
{
    QFont font(QString::fromLatin1(text));
    font.setPixelSize(14);
    QGuiApplication::setFont(font);
}

} // namespace vorela::fonts
