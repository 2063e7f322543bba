#pragma once

// Makes every later write of one box of an open store fail, as a full or read-only disk would: the box's open
// data file is swapped, under the same descriptor, for a read-only one. Reads keep working (they are served from
// memory). Linux only (it looks the descriptor up in /proc/self/fd).

#include "data/local/box.h"
#include "data/local/local_store.h"

#include <QFileInfo>

#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace vorela::testing {

inline bool breakWritesOf(Box &box)
{
    const std::filesystem::path data = QFileInfo(box.dataPath()).canonicalFilePath().toStdString();
    bool swapped = false;
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        std::error_code linkError;
        if (std::filesystem::read_symlink(entry.path(), linkError) != data)
            continue;
        const int readOnly = ::open(data.c_str(), O_RDONLY);
        if (readOnly < 0)
            return false;
        swapped = ::dup2(readOnly, std::stoi(entry.path().filename().string())) >= 0;
        ::close(readOnly);
    }
    return swapped;
}

inline bool breakWritesOf(LocalStore &store, RecordBox box)
{
    return breakWritesOf(store.boxFor(box));
}

} // namespace vorela::testing
