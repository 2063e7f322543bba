#pragma once

#include <deque>
#include <functional>
#include <memory>

namespace vorela {

// Runs asynchronous jobs one at a time, in the order they were pushed. A job receives `done` and calls it once,
// when its work has finished (possibly much later, from the event loop); the next job then starts. Destroying the
// queue drops the jobs that have not started; a running job's `done` then does nothing.
class SerialQueue
{
public:
    using Done = std::function<void()>;
    using Job = std::function<void(Done done)>;

    SerialQueue() : m_state(std::make_shared<State>()) {}

    void push(Job job)
    {
        m_state->jobs.push_back(std::move(job));
        if (!m_state->running)
            next(m_state);
    }

    bool isIdle() const { return !m_state->running; }

private:
    struct State
    {
        std::deque<Job> jobs;
        bool running = false;
    };

    static void next(const std::shared_ptr<State> &state)
    {
        if (state->jobs.empty()) {
            state->running = false;
            return;
        }
        state->running = true;
        Job job = std::move(state->jobs.front());
        state->jobs.pop_front();
        std::weak_ptr<State> weak = state;
        auto called = std::make_shared<bool>(false);
        job([weak, called] {
            if (*called)
                return;
            *called = true;
            if (auto alive = weak.lock())
                next(alive);
        });
    }

    std::shared_ptr<State> m_state;
};

} // namespace vorela
