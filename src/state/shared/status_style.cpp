/*
 * Maps a task status to the label, icon, fill and colours it is drawn with, and packs them into
 * maps for QML. Both QML entry points build their result from the palette in force at the call and
 * keep no copy, so a palette change needs nothing here beyond the signal.
 */
#include "state/shared/status_style.h"

#include "core/theme/app_colors.h"
#include "state/task/task_texts.h"

namespace vorela {

StatusStyle StatusStyle::of(TaskStatus status, const AppPalette &p)
{
    switch (status) {
    case TaskStatus::inProgress:
        return {VORELA_TT(statusInProgress), QStringLiteral("hourglass_top"), true, p.progress, p.progressBg,
                p.progressText, p.progress};
    case TaskStatus::done:
        return {VORELA_TT(statusDone), QStringLiteral("check_circle"), true, fixedcolors::accent, p.primaryDark,
                p.primaryPale, fixedcolors::accent};
    case TaskStatus::failed:
        return {VORELA_TT(statusFailed), QStringLiteral("cancel"), true, fixedcolors::danger, p.failedBg,
                p.failedText, fixedcolors::danger};
    case TaskStatus::none:
        break;
    }
    // `none` comes here, and so would a value outside the enum, so each call returns a style.
    return {VORELA_TT(statusNone), QStringLiteral("radio_button_unchecked"), false, p.muted4, p.surfaceRaised, p.text,
            fixedcolors::accent};
}

QVariantMap StatusStyle::toMap() const
{
    return {{QStringLiteral("label"), label},         {QStringLiteral("icon"), icon},
            {QStringLiteral("filled"), filled},       {QStringLiteral("color"), color},
            {QStringLiteral("bg"), bg},               {QStringLiteral("textColor"), textColor},
            {QStringLiteral("checkColor"), checkColor}};
}

StatusStyles::StatusStyles(QObject *parent) : QObject(parent)
{
    connect(&AppColors::instance(), &AppColors::paletteChanged, this, &StatusStyles::stylesChanged);
}

QVariantMap StatusStyles::styles() const
{
    QVariantMap out;
    // The list is written out by hand: a status left out of it has no entry in the map.
    for (TaskStatus status : {TaskStatus::none, TaskStatus::inProgress, TaskStatus::done, TaskStatus::failed})
        out.insert(taskStatusName(status), StatusStyle::of(status, AppColors::instance().palette()).toMap());
    return out;
}

QVariantMap StatusStyles::of(const QString &status) const
{
    // A binding that only calls this is not run again on a palette change; one that reads `styles`
    // is.
    return StatusStyle::of(parseTaskStatus(status), AppColors::instance().palette()).toMap();
}

} // namespace vorela

#include "moc_status_style.cpp"
