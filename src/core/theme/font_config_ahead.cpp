#include "core/theme/font_config_ahead.h"

#include <dlfcn.h>

namespace vorela::fonts {

FontConfigAhead::FontConfigAhead()
{
    // Looked up in what the program has loaded already (Qt Gui's fontconfig) rather than linked: without it the
    // toolkit reads fonts some other way, and there is nothing to read ahead.
    using Init = int (*)();
    const auto init = reinterpret_cast<Init>(dlsym(RTLD_DEFAULT, "FcInit"));
    if (!init)
        return;
    m_reader = std::thread([init] { init(); });
}

void FontConfigAhead::wait()
{
    if (m_reader.joinable())
        m_reader.join();
}

} // namespace vorela::fonts
