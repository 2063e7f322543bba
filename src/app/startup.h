#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace vorela {

class LocalStore;

// True exactly when one argument is "--autostart" (whole argument, case-sensitive).
bool hasAutostartFlag(const QStringList &arguments);

// Asked when a box does not open because its file is damaged: true moves that box's file aside (renamed, never
// deleted) and starts the box empty. `box` names the box, `error` is the store's error text.
using ConfirmMoveAside = std::function<bool(const QString &box, const QString &error)>;

// Creates and opens the local store in `folder`. A damaged box is moved aside when `confirm` agrees; a record
// box started empty gets a full sync next time (last_sync is cleared), and a `meta` started empty marks every
// stored record dirty so that no unsent edit is lost. Anything else fails with the store's error.
std::unique_ptr<LocalStore> openLocalStore(const QString &folder, const ConfirmMoveAside &confirm);

// At most two malloc arenas for all the threads, unless MALLOC_ARENA_MAX says otherwise; before any thread starts.
void limitMallocArenas();

// glibc's thresholds for giving large blocks and the heap's free top back to the system stay at their starting
// values (128 kB) instead of growing with each large block freed, unless the user set them
// (MALLOC_MMAP_THRESHOLD_, MALLOC_TRIM_THRESHOLD_, GLIBC_TUNABLES).
void keepMallocThresholds();

// Takes the process from launch to a running interface and then runs the event loop.
int runApplication(int argc, char *argv[]);

} // namespace vorela
