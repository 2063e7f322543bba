#pragma once

// A future the test answers or fails when it chooses, for fakes of asynchronous services.

#include <QFuture>
#include <QPromise>

#include <exception>
#include <memory>
#include <utility>

namespace vorela::testing {

template<typename T>
struct HeldFuture
{
    std::shared_ptr<QPromise<T>> promise = std::make_shared<QPromise<T>>();
    QFuture<T> start()
    {
        promise->start();
        return promise->future();
    }
    void answer(T value)
    {
        promise->addResult(std::move(value));
        promise->finish();
    }
    template<typename E>
    void fail(const E &error) // by its own type: a copy as std::exception would lose what it is
    {
        promise->setException(std::make_exception_ptr(error));
        promise->finish();
    }
};

} // namespace vorela::testing
