#pragma once

#include <QString>

#include <span>

namespace vorela {

// A named growth stage of the tree. The six stages in stages() are the only instances, so they compare by
// address.
struct TreeStage
{
    int index = 0;
    double minPercent = 0;
    QString name;
    QString emoji;
    QString message;

    static std::span<const TreeStage> stages();
    // The last stage whose minPercent is at most percent; the first stage for a negative or NaN percent.
    static const TreeStage &of(double percent);
    // The stage after stage, or nullptr after the last one.
    static const TreeStage *after(const TreeStage &stage);
};

// The growth amounts of one frame for drawn progress p (clamped to 0 to 1; NaN counts as 0).
class TreeAmounts
{
public:
    explicit TreeAmounts(double progress);

    double progress() const { return m_progress; }
    double scale() const;         // size of the whole tree, 0.4 to 1
    double sprout() const;        // the two seedling leaves, 1 until p = 0.2, 0 from 0.4
    double leaves() const;        // leaves, clusters and the glow
    double blossoms() const;      // rises to 1 by 0.88, falls to 0.45 at p = 1
    double cherries() const;
    double fallingPetals() const; // blossoms * (1 - 0.5 * cherries)
    // Growth of a branch of the given depth: 0 before it starts, 1 once complete.
    double branchGrowth(int depth) const;

    // Smoothstep: 0 up to from, 1 from to on, easing in and out between.
    static double smooth(double from, double to, double x);
    // Clamps to 0 to 1, with NaN taken as 0.
    static double clampUnit(double x);

private:
    double m_progress;
};

} // namespace vorela
