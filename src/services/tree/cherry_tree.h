#pragma once

#include "services/tree/growth_tween.h"

#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace vorela {

class MotionPreference;
class TreeFrameTicker;

// The growing cherry tree as a scene item. It draws the tree at `progress`, which follows `percent` / 100
// (clamped to 0 to 1) over 1.8 s with an ease-out curve, the first value being shown at once; and it
// keeps the wind going by setting `elapsed` (seconds since the wind started) on every frame. Frames stop
// while the item is hidden or its window is hidden or minimised, and start again on the same time line.
// When the desktop asks for reduced motion the wind stops where it stands and the growth jumps to its
// target; once lifted, the wind starts again from 0.
class CherryTree : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double percent READ percent WRITE setPercent NOTIFY percentChanged FINAL)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged FINAL)
    Q_PROPERTY(double elapsed READ elapsed WRITE setElapsed NOTIFY elapsedChanged FINAL)
    Q_PROPERTY(bool windRunning READ windRunning NOTIFY windRunningChanged FINAL)
    Q_PROPERTY(bool reducedMotion READ reducedMotion NOTIFY reducedMotionChanged FINAL)

public:
    // Microseconds on a monotonic clock.
    using TimeSource = std::function<qint64()>;

    explicit CherryTree(QQuickItem *parent = nullptr);
    ~CherryTree() override;

    double percent() const { return m_percent; }
    void setPercent(double percent);
    double progress() const { return m_progress; }
    double elapsed() const { return m_elapsed; }
    // Sets the wind's moment; while the wind runs the next frame overrides it.
    void setElapsed(double seconds);
    bool windRunning() const { return m_windRunning; }
    bool reducedMotion() const;

    void paint(QPainter *painter) override;

    // The clock behind the wind and the growth, and the source of the reduced-motion setting (the
    // desktop's by default); tests replace both.
    void setTimeSource(TimeSource source);
    void setMotionPreference(MotionPreference *preference);

    // True while frames are held back: the item or its window is not shown.
    bool isMuted() const;
    // True while the frame ticker runs.
    bool isTicking() const;
    // One frame: reads the clock, moves the wind and the growth. The ticker calls it.
    void advanceFrame();

signals:
    void percentChanged();
    void progressChanged();
    void elapsedChanged();
    void windRunningChanged();
    void reducedMotionChanged();

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    qint64 now() const;
    void showProgress(double value);
    void followMotion();
    void onMotionChanged();
    void updateWind();
    void updateTicker();

    double m_percent = 0;
    double m_progress = 0;
    double m_elapsed = 0;
    GrowthTween m_growth;
    bool m_windRunning = false;
    qint64 m_windStartUs = 0;
    TimeSource m_timeSource;
    QPointer<MotionPreference> m_motion;
    TreeFrameTicker *m_ticker = nullptr;
    QMetaObject::Connection m_windowVisibility;
};

} // namespace vorela
