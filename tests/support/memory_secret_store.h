/*
 * Holds the secrets in a plain map and answers every call with a future that is already finished,
 * so a test has the outcome, or the refusal as an exception, as soon as the call returns.
 */
#pragma once

#include "data/api/secret_store.h"

#include "core/errors.h"

namespace vorela::test {

// A protected store in memory, counting its writes, that can be told to refuse them.
class MemorySecretStore final : public SecretStore
{
public:
    SecretMap map;
    // Counts accepted writeAll() calls; a refused one and removeAll() leave it unchanged.
    int writes = 0;
    bool refuseWrites = false;
    bool refuseReads = false;

    QFuture<SecretMap> readAll() override
    {
        if (refuseReads)
            return QtFuture::makeExceptionalFuture<SecretMap>(std::make_exception_ptr(Error("refused read")));
        return QtFuture::makeReadyFuture(map);
    }
    QFuture<void> writeAll(const SecretMap &next) override
    {
        if (refuseWrites)
            return QtFuture::makeExceptionalFuture(std::make_exception_ptr(Error("refused write")));
        ++writes;
        map = next;
        return QtFuture::makeReadyFuture();
    }
    QFuture<void> removeAll() override
    {
        // Removal obeys refuseWrites too, and a refusal keeps the map whole.
        if (refuseWrites)
            return QtFuture::makeExceptionalFuture(std::make_exception_ptr(Error("refused removal")));
        map.clear();
        return QtFuture::makeReadyFuture();
    }
};

} // namespace vorela::test
