#pragma once

#include "app/main_shell_controller.h"

namespace vorela {

class Services;

// The main shell's open and resume steps, over the services of the registry.
ShellOpenSteps shellOpenSteps(Services &services);

} // namespace vorela
