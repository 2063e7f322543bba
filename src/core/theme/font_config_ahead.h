#pragma once

#include <thread>

namespace vorela::fonts {

// Reads the system's font configuration (fontconfig's files and its cache of the installed fonts) on a thread of
// its own, started before the toolkit, so that the first use of the font database (the bundled fonts being
// added) finds it read instead of reading it on the interface thread. It is the one configuration the toolkit
// would have read itself: the same files, once. Nothing happens where the toolkit has no fontconfig.
class FontConfigAhead
{
public:
    FontConfigAhead();
    ~FontConfigAhead() { wait(); }
    FontConfigAhead(const FontConfigAhead &) = delete;
    FontConfigAhead &operator=(const FontConfigAhead &) = delete;

    // Returns once the configuration is read. Called before the font database is first used: a use that came
    // first would read the configuration again beside this one (the same result, twice the work).
    void wait();

private:
    std::thread m_reader;
};

} // namespace vorela::fonts
