#pragma once

// The song player gives up on a file that has not opened within 10 s and skips it as one that does not open.
// On a machine loaded by a parallel build a real pipeline can take longer than that (and the skips then walk the
// whole queue, each song "failing", so that nothing plays): a test's real player waits six times as long.

#include "core/one_shot_timer.h"

#include <memory>

namespace vorela::testing {

class PatientTimer final : public OneShotTimer
{
public:
    explicit PatientTimer(const QString &purpose) : m_inner(qtOneShotTimer(purpose))
    {
        m_inner->setCallback([this] { timeout(); });
    }
    void start(std::chrono::milliseconds interval) override { m_inner->start(interval * 6); }
    void stop() override { m_inner->stop(); }
    bool isActive() const override { return m_inner->isActive(); }

    static std::unique_ptr<OneShotTimer> make(const QString &purpose) { return std::make_unique<PatientTimer>(purpose); }

private:
    std::unique_ptr<OneShotTimer> m_inner;
};

} // namespace vorela::testing
