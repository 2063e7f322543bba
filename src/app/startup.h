#pragma once

#include <QStringList>

namespace vorela {

// True exactly when one argument is "--autostart" (whole argument, case-sensitive).
bool hasAutostartFlag(const QStringList &arguments);

// Takes the process from launch to a running interface and then runs the event loop.
int runApplication(int argc, char *argv[]);

} // namespace vorela
