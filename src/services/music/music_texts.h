#pragma once

// The music player's Persian texts.

#include "core/display_text.h"

#include <QString>

namespace vorela::musictexts {

// Song::fromJson gives this title to a song stored without one.
inline const QString untitled = QStringLiteral("بی‌نام");
inline const QString unknownArtist = QStringLiteral("خواننده ناشناس");
inline const QString noAlbum = QStringLiteral("بدون آلبوم");
inline const QString otherFolder = QStringLiteral("سایر");
inline const QString folderDialogTitle = QStringLiteral("پوشه آهنگ‌هایت را انتخاب کن");
// "«title» باز نشد"
inline QString cannotOpen(const QString &title)
{
    return QStringLiteral("«%1» باز نشد").arg(isolated(title));
}

} // namespace vorela::musictexts
