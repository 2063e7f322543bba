#pragma once

// The two separate worlds of tasks and columns. Records carry their space by name.

#include "core/json_fwd.h"

#include <QString>
#include <QStringView>
#include <array>

namespace vorela {

enum class Space { daily, study };

inline constexpr std::array<Space, 2> kAllSpaces = {Space::daily, Space::study};

// The value named exactly by the text ("study"); daily for anything else.
Space parseSpace(QStringView name);
// Any JSON value: only the text "study" gives study; a missing, null, other or non-text value gives daily.
Space parseSpace(const Json &value);

QString spaceName(Space space);       // "daily", "study"
QString spaceLabel(Space space);      // the long label, e.g. in the task editor
QString spaceShortLabel(Space space); // the label on the space switch

} // namespace vorela
