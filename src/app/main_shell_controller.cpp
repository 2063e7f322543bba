/*
 * Builds one open-and-resume sequence and one birthday greeting per shell from the registered
 * steps, and holds the tab, space and profile state that QML binds to. The steps factory, clock
 * and lifecycle are shared by the whole process and read in the constructor QML uses, so they have
 * to be set before a shell is made. opened() and resume() run the same sequence; what differs is
 * whether the catalog refresh becomes due.
 */
#include "app/main_shell_controller.h"

#include "core/startup_phase.h"

#include "services/app_lifecycle.h"

#include <QPointer>

#include <cstdio>
#include <exception>

namespace vorela {

namespace {
// A function-local static is built on first use, so the factory can be set whatever the order of
// static initialisation.
std::function<ShellOpenSteps()> &stepsFactory()
{
    static std::function<ShellOpenSteps()> factory;
    return factory;
}
// Not owned: a controller keeps a reference to this clock, so it must outlive the shells made with
// it.
const Clock *s_clock = nullptr;
QPointer<AppLifecycle> s_shellLifecycle;

ShellOpenSteps registeredSteps()
{
    return stepsFactory() ? stepsFactory()() : ShellOpenSteps{};
}
} // namespace

MainShellController::MainShellController(QObject *parent)
    : MainShellController(registeredSteps(), s_clock ? *s_clock : SystemClock::instance(), parent)
{
    if (s_shellLifecycle)
        connect(s_shellLifecycle, &AppLifecycle::resumed, this, &MainShellController::resume);
}

MainShellController::MainShellController(ShellOpenSteps steps, const Clock &clock, QObject *parent)
    : QObject(parent), m_steps(std::move(steps)), m_clock(clock)
{
    build();
}

MainShellController::~MainShellController() = default;

void MainShellController::setStepsFactory(std::function<ShellOpenSteps()> factory)
{
    stepsFactory() = std::move(factory);
}

void MainShellController::setClock(const Clock *clock)
{
    s_clock = clock;
}

void MainShellController::setLifecycle(AppLifecycle *lifecycle)
{
    s_shellLifecycle = lifecycle;
}

void MainShellController::build()
{
    m_sequence = std::make_unique<OpenSequence>(m_clock);
    m_greeting = std::make_unique<BirthdayGreeting>(m_clock);
    m_greeting->isBirthdayToday = m_steps.birthdayIsToday;
    m_greeting->celebratedThisYear = m_steps.celebratedThisYear;
    // The controller lives exactly as long as the shell's page, so while it answers the shell is there.
    QPointer<MainShellController> self(this);
    m_greeting->mounted = [self] { return !self.isNull(); };
    m_greeting->push = [self] {
        if (self)
            emit self->birthdayScreenRequested();
    };

    OpenSequence &s = *m_sequence;
    // The order matters: a failed awaited step ends the pass. If the profile refresh answers
    // false, the birthday reschedule, the greeting and both refreshes below wait for the next
    // pass.
    s.addAwaited(QStringLiteral("planner sync"), m_steps.plannerSync);
    s.addAwaited(QStringLiteral("azan reschedule"), m_steps.azanReschedule);
    s.addAwaited(QStringLiteral("profile refresh"), m_steps.profileRefresh);
    s.addAwaited(QStringLiteral("birthday reschedule"), m_steps.birthdayReschedule);
    // A plain pointer will do: the step runs only from the sequence this controller owns, and an
    // answer arriving after both are gone finds the sequence's state expired.
    BirthdayGreeting *greeting = m_greeting.get();
    s.addStep(QStringLiteral("birthday greeting"), [greeting] { greeting->check(); });
    s.addStarted(QStringLiteral("remote settings refresh"), m_steps.refreshRemoteConfig);
    s.addStarted(QStringLiteral("catalog refresh"), m_steps.refreshCatalog, /*firstOpenOnly=*/true);
}

QVariantList MainShellController::tabs() const
{
    // The same ten tabs for the whole run, read by several of the shell's bindings as it is made: built once.
    static const QVariantList tabs = [] {
        QVariantList list;
        for (const AppTabInfo &t : apptabs::all()) {
            list.append(QVariantMap{
                {QStringLiteral("key"), QString::fromLatin1(t.key)},
                {QStringLiteral("label"), QString::fromUtf8(t.label)},
                {QStringLiteral("icon"), QString::fromLatin1(t.icon)},
                {QStringLiteral("activeIcon"), QString::fromLatin1(t.activeIcon)},
                {QStringLiteral("showSpaceSwitch"), t.showSpaceSwitch},
                {QStringLiteral("showSearch"), t.showSearch},
                {QStringLiteral("hideAppBar"), t.hideAppBar},
                {QStringLiteral("fullWidth"), t.fullWidth},
            });
        }
        return list;
    }();
    return tabs;
}

QList<int> MainShellController::visited() const
{
    QList<int> list;
    for (AppTab t : m_visited)
        list.append(static_cast<int>(t));
    return list;
}

bool MainShellController::isVisited(int tab) const
{
    return m_visited.contains(static_cast<AppTab>(tab));
}

void MainShellController::open(int tab)
{
    if (tab < 0 || tab >= apptabs::count)
        return;
    const auto next = static_cast<AppTab>(tab);
    // Recorded and announced before the tab changes, so a listener to currentTabChanged already
    // finds the new tab in `visited`.
    if (!m_visited.contains(next)) {
        m_visited.append(next);
        emit visitedChanged();
    }
    if (next == m_tab)
        return;
    m_tab = next;
    emit currentTabChanged();
    emit titleChanged();
}

void MainShellController::setStudySpace(bool study)
{
    if (study == m_study)
        return;
    m_study = study;
    emit studySpaceChanged();
    emit titleChanged();
}

void MainShellController::setProfileSignature(const QString &signature)
{
    // A separate flag, because an empty text may be a real first value. Setting "", "" and then
    // "A" signals, does nothing, then signals and reschedules.
    const bool first = !m_profileSignatureSet;
    m_profileSignatureSet = true;
    if (!first && signature == m_profileSignature)
        return;
    m_profileSignature = signature;
    emit profileSignatureChanged();
    // Only changes count: the value the shell starts with is what the open sequence schedules for.
    if (!first && m_steps.birthdayReschedule) {
        // This runs inside a property write, so a std::exception is printed here instead of
        // reaching the caller; a false answer is dropped.
        try {
            m_steps.birthdayReschedule([](bool) {});
        } catch (const std::exception &e) {
            std::fprintf(stderr, "Vorela: birthday reschedule failed: %s\n", e.what());
        }
    }
}

// Both wait for the start-up's first frame: the sync and the reschedules start once the shell is on screen.
void MainShellController::opened()
{
    StartupPhase::instance().whenSettled(this, [this] { m_sequence->run(true); });
}

void MainShellController::resume()
{
    StartupPhase::instance().whenSettled(this, [this] { m_sequence->run(false); });
}

} // namespace vorela

#include "moc_main_shell_controller.cpp"
