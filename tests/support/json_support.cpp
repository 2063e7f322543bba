/*
 * Passes JSON keys and compact JSON text through std::string into Qt strings, read as UTF-8.
 */
#include "json_support.h"

namespace vorela::testing {

QStringList jsonKeys(const Json &map)
{
    QStringList keys;
    for (const auto &[key, value] : map.items())
        keys << QString::fromStdString(key);
    return keys;
}

QString jsonDump(const Json &value) { return QString::fromStdString(value.dump()); }

} // namespace vorela::testing
