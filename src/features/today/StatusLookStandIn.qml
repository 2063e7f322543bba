import QtQuick
import Vorela

// Stand-in: replaced by the task tile's StatusStyle at merge.
// The icon and colours of a day's status ("none", "in_progress", "done", "failed").
QtObject {
    function of(status) {
        switch (status) {
        case "in_progress":
            return { icon: "hourglass_top", filled: true, color: AppColors.progress, bg: AppColors.progressBg,
                     textColor: AppColors.progressText }
        case "done":
            return { icon: "check_circle", filled: true, color: AppColors.accent, bg: AppColors.primaryDark,
                     textColor: AppColors.primaryPale }
        case "failed":
            return { icon: "cancel", filled: true, color: AppColors.danger, bg: AppColors.failedBg,
                     textColor: AppColors.failedText }
        default:
            return { icon: "radio_button_unchecked", filled: false, color: AppColors.muted4,
                     bg: AppColors.surfaceRaised, textColor: AppColors.text }
        }
    }
}
