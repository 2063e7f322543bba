#pragma once

#include "core/json.h"

namespace vorela {

// How this computer describes itself at sign-in, in this order: `appVersion` (left out when the installed
// version is unknown), `device` and `platform`. The last two name the system the build is made for:
// "کامپیوتر ویندوز" and "Windows" on Windows, "کامپیوتر لینوکس" and "Linux" elsewhere. Never fails.
Json describeThisDevice();

} // namespace vorela
