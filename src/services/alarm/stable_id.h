#pragma once

#include <QString>

namespace vorela {

// The 31-bit id of an alarm, a notification or a song, made from a text key: 32-bit FNV-1a over the text's UTF-8
// bytes with the top bit cleared. Equal texts give equal ids on every run and every machine; never negative.
int stableId(const QString &text);

} // namespace vorela
