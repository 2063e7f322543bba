#pragma once

#include "core/errors.h"
#include "data/local/local_store.h"

namespace vorela {

// An answer that arrived after the local store was cleared (the account signed out while the request ran). It
// was dropped before anything was written; callers that refresh in the background ignore it like any failure.
class StaleAnswer : public Error
{
public:
    StaleAnswer() : Error(QStringLiteral("The answer arrived after the local data was cleared")) {}
};

// Throws StaleAnswer when `store` was cleared since `generation` was read.
inline void requireGeneration(const LocalStore &store, quint64 generation)
{
    if (store.generation() != generation)
        throw StaleAnswer();
}

} // namespace vorela
