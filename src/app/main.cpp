/*
 * Imports the static QML plugin, then hands over to runApplication.
 */
#include "app/startup.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(VorelaPlugin)

int main(int argc, char *argv[])
{
    return vorela::runApplication(argc, argv);
}
