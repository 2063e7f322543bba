#include "core/theme/fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>

namespace vorela::fonts {

void load()
{
    for (const char *file : {"Vazirmatn-Regular.ttf", "Vazirmatn-Medium.ttf", "Vazirmatn-Bold.ttf",
                             "MaterialIcons-Outlined.woff", "MaterialIcons-Filled.woff"})
        QFontDatabase::addApplicationFont(QStringLiteral(":/assets/fonts/") + QLatin1String(file));
    QFont font(QString::fromLatin1(text));
    font.setPixelSize(14);
    QGuiApplication::setFont(font);
}

} // namespace vorela::fonts
