#pragma once

// The module's readers of song files (TagLib), as the program resolves them by name: the header with the length
// and the names, the cover picture, and the length alone.

#include "services/media_playback.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

extern "C" Q_DECL_EXPORT qint64 vorela_media_header_length_ms(const QString &path);
extern "C" Q_DECL_EXPORT bool vorela_media_header(const QString &path, vorela::MediaHeader *out);
extern "C" Q_DECL_EXPORT bool vorela_media_cover(const QString &path, qint64 maxBytes, QByteArray *out);
