#pragma once

// Guards a planning run that calls out to code which may ask for the run again (an engine listener, a store
// observer). A request made while a run, or a section marked busy, is going is not nested: it is remembered and
// run once that ends, with whatever inputs are latest by then. The caller of the outermost request sees the
// failure of its own run; the failure of a queued run (whose caller has returned) is printed.

#include <QDebug>
#include <QString>

#include <exception>
#include <functional>
#include <utility>

namespace vorela {

class RerunQueue
{
public:
    // `run` does one planning run with the latest inputs; `owner` names it in the log.
    RerunQueue(QString owner, std::function<void()> run) : m_owner(std::move(owner)), m_run(std::move(run)) {}

    // Marks a section in which requests are queued; the section itself runs nothing queued.
    class Busy
    {
    public:
        explicit Busy(RerunQueue &queue) : m_queue(queue), m_was(std::exchange(queue.m_busy, true)) {}
        ~Busy() { m_queue.m_busy = m_was; }
        Busy(const Busy &) = delete;
        Busy &operator=(const Busy &) = delete;

    private:
        RerunQueue &m_queue;
        bool m_was;
    };

    // Runs now (then whatever was queued meanwhile), or queues the run when one is going. Rethrows the failure
    // of the run made for this call.
    void request()
    {
        if (m_busy) {
            m_queued = true;
            return;
        }
        m_queued = false;
        std::exception_ptr failure;
        try {
            Busy busy(*this);
            m_run();
        } catch (...) {
            failure = std::current_exception();
        }
        runQueued();
        if (failure)
            std::rethrow_exception(failure);
    }

    // Forgets a queued run (the inputs it would use are gone).
    void drop() { m_queued = false; }

    // Runs what was queued during a busy section, once it has ended.
    void runQueued()
    {
        while (m_queued && !m_busy) {
            m_queued = false;
            try {
                Busy busy(*this);
                m_run();
            } catch (const std::exception &error) {
                qWarning().noquote() << QStringLiteral("%1: rescheduling failed (%2)")
                                            .arg(m_owner, QString::fromUtf8(error.what()));
            } catch (...) {
                qWarning().noquote() << QStringLiteral("%1: rescheduling failed").arg(m_owner);
            }
        }
    }

private:
    QString m_owner;
    std::function<void()> m_run;
    bool m_busy = false;
    bool m_queued = false;
};

} // namespace vorela
