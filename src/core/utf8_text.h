#pragma once

// The texts headers keep their Persian words as UTF-8 string literals; utf8Text makes one a QString.
#include <QString>

namespace vorela {

inline QString utf8Text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace vorela
