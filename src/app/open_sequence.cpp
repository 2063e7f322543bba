/*
 * Runs a list of steps in order, one pass at a time, and decides when the birthday greeting is
 * pushed. next() walks the entries: inline and started steps run in its loop, while an awaited
 * step leaves the loop and its answer re-enters next() at the following index. Passes are
 * numbered, so an answer from an older pass can neither advance nor end the current one. Callbacks
 * hold the shared state weakly, so an answer after the sequence is destroyed does nothing. Nothing
 * is locked: requests and answers belong on one thread.
 */
#include "app/open_sequence.h"

#include <cstdio>
#include <exception>
#include <vector>

#include "core/errors.h"

namespace vorela {

namespace {
enum class Kind { Awaited, Inline, Started };

QString describe(const std::exception &e)
{
    if (const auto *own = dynamic_cast<const Error *>(&e))
        return own->message();
    return QString::fromLocal8Bit(e.what());
}
} // namespace

struct OpenSequence::State : std::enable_shared_from_this<OpenSequence::State>
{
    struct Entry
    {
        QString name;
        Kind kind;
        AsyncStep awaited;
        Step step;
        bool firstOpenOnly = false;
    };

    const Clock &clock;
    qint64 stallSeconds;
    std::vector<Entry> entries;
    std::function<void(const QString &, const QString &)> report;

    bool running = false;
    quint64 pass = 0; // the pass that runs, or ran last
    QDateTime passStarted;
    // A flag, not a count: five requests during one pass still lead to a single follow-up.
    bool followUp = false;
    // Stays set until a pass reaches the first-open step, so a first pass that fails earlier
    // leaves it to a later one.
    bool firstOpenDue = false;
    int started = 0;
    int finished = 0;

    State(const Clock &c, qint64 stall) : clock(c), stallSeconds(stall) {}

    void fail(const QString &step, const QString &error)
    {
        if (report)
            report(step, error);
    }

    void begin()
    {
        running = true;
        ++pass;
        ++started;
        passStarted = clock.now();
        next(pass, 0);
    }

    void end(quint64 which)
    {
        if (which != pass || !running)
            return;
        running = false;
        ++finished;
        // Cleared before begin(): a pass whose steps answer at once ends inside begin(), and a
        // flag still set would start passes without end.
        if (followUp) {
            followUp = false;
            begin();
        }
    }

    // A step threw. Started steps do not hold the pass up; any other ends it, unless an awaited step had
    // already answered before it threw. True when the pass goes on here.
    bool stepFailed(const Entry &e, const std::shared_ptr<bool> &called, quint64 which, const QString &error)
    {
        fail(e.name, error);
        if (e.kind == Kind::Started)
            return true;
        if (e.kind == Kind::Awaited) {
            if (*called)
                return false;
            *called = true;
        }
        end(which);
        return false;
    }

    // Runs the steps of pass `which` from `index` on, until one must be waited for.
    void next(quint64 which, size_t index)
    {
        for (; index < entries.size(); ++index) {
            if (which != pass || !running)
                return; // this pass was given up; a newer one runs
            Entry &e = entries[index];
            if (e.firstOpenOnly) {
                if (!firstOpenDue)
                    continue;
                // Cleared before the step runs, so a step that throws is not tried again until the
                // next run(true).
                firstOpenDue = false;
            }
            if (e.kind == Kind::Awaited && !e.awaited)
                continue;
            // Shared by the answer and the exception path: whichever comes first settles the step,
            // and a second answer is ignored.
            auto called = std::make_shared<bool>(false);
            try {
                if (e.kind == Kind::Awaited) {
                    auto self = weak_from_this();
                    const size_t after = index + 1;
                    const QString name = e.name;
                    e.awaited([self, called, which, after, name](bool ok) {
                        auto s = self.lock();
                        if (!s || *called)
                            return;
                        *called = true;
                        if (!ok) {
                            s->fail(name, QStringLiteral("did not succeed"));
                            s->end(which);
                            return;
                        }
                        s->next(which, after);
                    });
                    // Leaves the loop even if the step has already answered; in that case the
                    // callback ran the rest of the pass from `after`, nested in the call above.
                    return;
                }
                if (e.step)
                    e.step();
            } catch (const std::exception &ex) {
                if (!stepFailed(e, called, which, describe(ex)))
                    return;
            } catch (...) {
                if (!stepFailed(e, called, which, QStringLiteral("unknown failure")))
                    return;
            }
        }
        end(which);
    }
};

OpenSequence::OpenSequence(const Clock &clock, qint64 stallSeconds)
    : m_state(std::make_shared<State>(clock, stallSeconds))
{
    m_state->report = [](const QString &step, const QString &error) {
        std::fprintf(stderr, "Vorela: open sequence: %s: %s\n", step.toLocal8Bit().constData(),
                     error.toLocal8Bit().constData());
    };
}

OpenSequence::~OpenSequence() = default;

void OpenSequence::addAwaited(const QString &name, AsyncStep step)
{
    m_state->entries.push_back({name, Kind::Awaited, std::move(step), {}, false});
}

void OpenSequence::addStep(const QString &name, Step step)
{
    m_state->entries.push_back({name, Kind::Inline, {}, std::move(step), false});
}

void OpenSequence::addStarted(const QString &name, Step step, bool firstOpenOnly)
{
    m_state->entries.push_back({name, Kind::Started, {}, std::move(step), firstOpenOnly});
}

void OpenSequence::run(bool firstOpen)
{
    State &s = *m_state;
    // Set before the running check, so a first open folded into a follow-up still gets its step.
    if (firstOpen)
        s.firstOpenDue = true;
    if (s.running) {
        // With the default limit of 180, a request 179 seconds into a pass is folded and one at
        // 180 seconds replaces the pass. A replaced pass counts as started but not as finished.
        const bool stalled = s.passStarted.secsTo(s.clock.now()) >= s.stallSeconds;
        if (!stalled) {
            s.followUp = true;
            return;
        }
        s.fail(QStringLiteral("pass"), QStringLiteral("still waiting after %1 s; starting anew").arg(s.stallSeconds));
        s.running = false; // the stalled pass's late answers are ignored
        s.followUp = false;
    }
    s.begin();
}

bool OpenSequence::isRunning() const
{
    return m_state->running;
}

bool OpenSequence::followUpPending() const
{
    return m_state->followUp;
}

int OpenSequence::passesStarted() const
{
    return m_state->started;
}

int OpenSequence::passesFinished() const
{
    return m_state->finished;
}

void OpenSequence::setFailureReporter(std::function<void(const QString &, const QString &)> report)
{
    m_state->report = std::move(report);
}

bool BirthdayGreeting::check()
{
    const QDateTime now = m_clock.now().toLocalTime();
    const QDate today = now.date();
    if (m_greetedOn == today)
        return false;
    // An unset birthday test means no greeting, whereas an unset `celebratedThisYear` or `mounted`
    // does not hold it back.
    if (!isBirthdayToday || !isBirthdayToday(now))
        return false;
    // At 08:59 this refuses without marking the day, so a pass at 09:00 or later can still greet.
    if (now.time().hour() < 9)
        return false;
    if (celebratedThisYear && celebratedThisYear())
        return false;
    if (mounted && !mounted())
        return false;
    m_greetedOn = today;
    if (push)
        push();
    return true;
}

} // namespace vorela
