#pragma once

// A real store in a fresh folder and scripted media for the controllers that keep a media choice (a download
// from the service or a copy of the user's own file): each download and each pick waits until the test answers
// it, and downloads and deleted copies are logged in order, for a test to read with take().

#include "data/local/local_store.h"
#include "data/models/media_item.h"
#include "held_future.h"
#include "services/device_media.h"

#include <QFuture>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>
#include <utility>

namespace vorela::testing {

struct MediaChoiceRig
{
    QTemporaryDir dir;
    LocalStore store{dir.path()};
    QStringList log; // "download <id>", "delete <path>", and what the test adds
    QList<HeldFuture<QString>> downloads;
    QList<HeldFuture<std::optional<DeviceFile>>> picks;

    MediaChoiceRig() { store.init(); }

    // For the controller's services: a held download, logged; a held pick; a logged delete.
    QFuture<QString> download(const MediaItem &item)
    {
        log << QStringLiteral("download ") + item.id;
        downloads.append(HeldFuture<QString>());
        return downloads.last().start();
    }
    QFuture<std::optional<DeviceFile>> pick()
    {
        picks.append(HeldFuture<std::optional<DeviceFile>>());
        return picks.last().start();
    }
    void deleteCopy(const QString &path) { log << QStringLiteral("delete ") + path; }

    // The log so far, emptied.
    QStringList take() { return std::exchange(log, {}); }
};

} // namespace vorela::testing
