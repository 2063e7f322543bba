#pragma once

// Small helpers for tests of JSON records.

#include "core/json.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vorela::testing {

// The keys of a map, in their stored order.
QStringList jsonKeys(const Json &map);

// A compact JSON text as a QString, for readable comparisons.
QString jsonDump(const Json &value);

inline Json parseJson(const QByteArray &text) { return Json::parse(text.constData()); }

} // namespace vorela::testing
