/*
 * QString constants whose characters are laid out at compile time; the ones starting with a space
 * are ready to append straight after a number.
 */
#pragma once

// What the music screens put in front of the user.

#include <QString>

namespace vorela::music_texts {

inline const QString screenTitle = QStringLiteral("موسیقی من");
inline const QString songCountSuffix = QStringLiteral(" آهنگ");
inline const QString normalSpeed = QStringLiteral("عادی");
inline const QString speedSuffix = QStringLiteral("×");
inline const QString hours = QStringLiteral(" ساعت");
inline const QString minutes = QStringLiteral(" دقیقه");
inline const QString joinAnd = QStringLiteral(" و ");
inline const QString unknownArtist = QStringLiteral("خواننده ناشناس");
inline const QString folderDialogTitle = QStringLiteral("پوشه آهنگ\u200cهایت را انتخاب کن");

} // namespace vorela::music_texts
