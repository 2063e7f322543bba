/*
 * Turns a percentage into growth and a clock into wind, one frame at a time. The setters and the
 * motion preference change the targets and flags; the ticker then calls advanceFrame(), which
 * derives both values from the clock and asks for a repaint where they changed. Only
 * updateTicker() starts the ticker, so it has to run after each change of a condition it reads. An
 * item gets going through followMotion(), on completion or on entering a scene.
 */
#include "services/tree/cherry_tree.h"

#include "services/motion/motion_preference.h"
#include "services/tree/tree_painter.h"
#include "services/tree/tree_stage.h"

#include <QAbstractAnimation>
#include <QElapsedTimer>
#include <QPainter>
#include <QQuickWindow>

namespace vorela {

// Calls back on every animation frame of Qt's animation timer, which follows the window's frames.
class TreeFrameTicker final : public QAbstractAnimation
{
public:
    TreeFrameTicker(std::function<void()> onFrame, QObject *parent)
        : QAbstractAnimation(parent), m_onFrame(std::move(onFrame))
    {
    }
    // Without a defined duration the animation runs until it is stopped.
    int duration() const override { return -1; }

protected:
    void updateCurrentTime(int) override { m_onFrame(); }

private:
    std::function<void()> m_onFrame;
};

namespace {

qint64 monotonicMicroseconds()
{
    // Started at the first call and shared by all trees, so only differences between readings mean
    // anything.
    static const QElapsedTimer timer = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return timer.nsecsElapsed() / 1000;
}

} // namespace

CherryTree::CherryTree(QQuickItem *parent)
    : QQuickPaintedItem(parent), m_timeSource(monotonicMicroseconds)
{
    setAntialiasing(true);
    m_ticker = new TreeFrameTicker([this] { advanceFrame(); }, this);
}

CherryTree::~CherryTree()
{
    // Deleted here, not left to the QObject parent: that would destroy it only after the members
    // its callback uses are gone.
    m_ticker->stop();
    delete m_ticker;
}

qint64 CherryTree::now() const
{
    return m_timeSource();
}

void CherryTree::setTimeSource(TimeSource source)
{
    // An empty source brings the monotonic clock back, so now() can call it unchecked.
    m_timeSource = source ? std::move(source) : TimeSource(monotonicMicroseconds);
}

void CherryTree::setMotionPreference(MotionPreference *preference)
{
    if (m_motion == preference)
        return;
    if (m_motion)
        disconnect(m_motion, nullptr, this, nullptr);
    m_motion = preference;
    if (m_motion)
        connect(m_motion, &MotionPreference::reducedChanged, this, &CherryTree::onMotionChanged);
    onMotionChanged();
}

bool CherryTree::reducedMotion() const
{
    return m_motion && m_motion->reduced();
}

void CherryTree::setPercent(double percent)
{
    if (percent == m_percent)
        return;
    m_percent = percent;
    emit percentChanged();

    // Only the target is clamped: at 150, percent stays 150 while the growth heads for 1.
    const double target = TreeAmounts::clampUnit(percent / 100);
    if (!isComponentComplete() || reducedMotion())
        m_growth.jumpTo(target);
    else
        m_growth.retarget(target, now());
    showProgress(m_growth.valueAt(now()));
    updateTicker();
}

void CherryTree::setElapsed(double seconds)
{
    if (seconds == m_elapsed)
        return;
    m_elapsed = seconds;
    emit elapsedChanged();
    update();
}

void CherryTree::showProgress(double value)
{
    // Both painters get the same elapsed time, so the growth alone decides. A step the painter
    // need not redraw leaves m_progress as it was and emits nothing.
    if (!TreePainter(value, m_elapsed).shouldRepaint(TreePainter(m_progress, m_elapsed)))
        return;
    m_progress = value;
    emit progressChanged();
    update();
}

void CherryTree::paint(QPainter *painter)
{
    TreePainter(m_progress, m_elapsed).paint(*painter, size());
}

bool CherryTree::isMuted() const
{
    const QQuickWindow *shownIn = window();
    if (!isVisible() || !shownIn)
        return true;
    const QWindow::Visibility visibility = shownIn->visibility();
    return visibility == QWindow::Hidden || visibility == QWindow::Minimized;
}

bool CherryTree::isTicking() const
{
    return m_ticker->state() == QAbstractAnimation::Running;
}

void CherryTree::advanceFrame()
{
    // Read once, so that wind and growth show the same moment.
    const qint64 at = now();
    // The distance from the start, not a sum of frames: started at 2,000,000 and read at 3,500,000
    // gives 1.5 s. Time spent hidden therefore counts too.
    if (m_windRunning && !isMuted())
        setElapsed(static_cast<double>(at - m_windStartUs) / 1'000'000);
    showProgress(m_growth.valueAt(at));
    // With the wind stopped, this ends the frames once the growth has arrived.
    updateTicker();
}

void CherryTree::onMotionChanged()
{
    emit reducedMotionChanged();
    if (reducedMotion()) {
        m_growth.jumpTo(m_growth.target());
        showProgress(m_growth.target());
    }
    updateWind();
}

void CherryTree::updateWind()
{
    const bool wanted = !reducedMotion();
    // A wind already running keeps its start, so a repeated call, as on a change of window, does
    // not set it back.
    if (wanted && !m_windRunning) {
        // A wind that starts (again) counts its seconds from 0.
        m_windStartUs = now();
        m_windRunning = true;
        emit windRunningChanged();
    } else if (!wanted && m_windRunning) {
        m_windRunning = false;
        emit windRunningChanged();
    }
    updateTicker();
}

void CherryTree::updateTicker()
{
    const bool wanted = isComponentComplete() && !isMuted()
                     && (m_windRunning || m_growth.isAnimating(now()));
    if (wanted && !isTicking())
        m_ticker->start();
    else if (!wanted && isTicking())
        m_ticker->stop();
}

void CherryTree::componentComplete()
{
    // The base class comes first: it marks the item complete, which updateTicker() requires.
    QQuickPaintedItem::componentComplete();
    followMotion();
}

void CherryTree::followMotion()
{
    // A preference set earlier is kept; the desktop's is only the fallback. Setting it reaches
    // updateWind() through onMotionChanged().
    if (!m_motion)
        setMotionPreference(&MotionPreference::desktop());
    else
        updateWind();
}

void CherryTree::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickPaintedItem::itemChange(change, value);
    if (change == ItemSceneChange) {
        // Drops the previous window's connection, so that its visibility no longer drives this
        // item.
        disconnect(m_windowVisibility);
        if (value.window)
            m_windowVisibility = connect(value.window, &QWindow::visibilityChanged, this, &CherryTree::updateTicker);
        // An item made in C++ is complete from the start and only gets going once it is placed in a scene.
        if (value.window && isComponentComplete())
            followMotion();
        updateTicker();
    } else if (change == ItemVisibleHasChanged) {
        updateTicker();
    }
}

} // namespace vorela

#include "moc_cherry_tree.cpp"
