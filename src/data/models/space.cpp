/*
 * Translates a space between its enum, its stored name and its labels. Both parsers fall back to
 * daily, so reading a space cannot fail.
 */
#include "data/models/space.h"

#include "core/json.h"
#include "data/models/models_texts.h"

namespace vorela {

Space parseSpace(QStringView name) { return name == u"study" ? Space::study : Space::daily; }

Space parseSpace(const Json &value)
{
    // The string test guards get_ref, which throws on another type; a number such as 1 therefore
    // gives daily.
    return value.is_string() && value.get_ref<const std::string &>() == "study" ? Space::study : Space::daily;
}

QString spaceName(Space space) { return space == Space::study ? QStringLiteral("study") : QStringLiteral("daily"); }

QString spaceLabel(Space space) { return space == Space::study ? texts::spaceStudyLabel : texts::spaceDailyLabel; }

QString spaceShortLabel(Space space)
{
    return space == Space::study ? texts::spaceStudyShortLabel : texts::spaceDailyShortLabel;
}

} // namespace vorela
