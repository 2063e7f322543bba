#pragma once

// A pick of the user's own file, wrapped in the standard messages.

#include <QFuture>
#include <QObject>
#include <QString>

#include <functional>

namespace vorela {

// Waits for `pick` (true: a file was chosen and stored; false: nothing was chosen) and then, while `context`
// still exists, tells the user: `successText` for true, nothing for false, a DeviceMediaException's own message,
// or "این فایل باز نشد" for any other failure. `finally` runs last in every case (while `context` exists).
void chooseOwnFile(QObject *context, QFuture<bool> pick, const QString &successText,
                   std::function<void()> finally = {});

} // namespace vorela
