/*
 * Fills one JSON object from the build's version and the platform branch picked at compile time,
 * so a given binary reports the same platform wherever it runs.
 */
#include "data/repositories/device_identity.h"

#include "data/repositories/repository_texts.h"
#include "deployment.h"

#include <QString>

namespace vorela {

Json describeThisDevice()
{
    Json description = Json::object();
    // The version only, as the build stamps it (no build number).
    const QString version = QString::fromUtf8(deployment::version).trimmed();
    // Tested after trimming, so a version of blanks alone adds no key, not an empty text.
    if (!version.isEmpty())
        description["appVersion"] = version.toStdString();
#ifdef Q_OS_WIN
    // toStdString() yields UTF-8, which keeps the Persian text intact.
    description["device"] = repository_texts::windowsDevice().toStdString();
    description["platform"] = "Windows";
#else
    description["device"] = repository_texts::linuxDevice().toStdString();
    description["platform"] = "Linux";
#endif
    return description;
}

} // namespace vorela
