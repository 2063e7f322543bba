/*
 * Holds the stage table and the growth curves of the tree. Stages are looked up in a table built
 * once from the text constants, while the amounts map one clamped progress value through ramps to
 * the size or share of the tree's parts.
 */
#include "services/tree/tree_stage.h"

#include "services/tree/tree_texts.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vorela {

namespace {

constexpr std::size_t stageCount = std::size(treetexts::stages);

const std::array<TreeStage, stageCount> &stageTable()
{
    static const std::array<TreeStage, stageCount> table = [] {
        std::array<TreeStage, stageCount> built;
        for (std::size_t i = 0; i < stageCount; ++i) {
            const treetexts::StageText &text = treetexts::stages[i];
            built[i] = TreeStage{static_cast<int>(i), text.minPercent, QString::fromUtf8(text.name),
                                 QString::fromUtf8(text.emoji), QString::fromUtf8(text.message)};
        }
        return built;
    }();
    return table;
}

} // namespace

std::span<const TreeStage> TreeStage::stages()
{
    return stageTable();
}

const TreeStage &TreeStage::of(double percent)
{
    const auto &table = stageTable();
    // Searches from the back for the last stage whose threshold is not above percent, which relies
    // on ascending thresholds. NaN, or a percent below the first threshold, matches nothing and
    // gets the first stage.
    for (auto it = table.rbegin(); it != table.rend(); ++it) {
        if (it->minPercent <= percent)
            return *it;
    }
    return table.front();
}

const TreeStage *TreeStage::after(const TreeStage &stage)
{
    // By index rather than by address, so that a copy of a stage also finds its successor.
    const auto &table = stageTable();
    if (stage.index < 0 || static_cast<std::size_t>(stage.index) + 1 >= table.size())
        return nullptr;
    return &table[static_cast<std::size_t>(stage.index) + 1];
}

TreeAmounts::TreeAmounts(double progress) : m_progress(clampUnit(progress)) {}

double TreeAmounts::clampUnit(double x)
{
    // NaN is caught first because std::clamp would hand it back unchanged.
    return std::isnan(x) ? 0.0 : std::clamp(x, 0.0, 1.0);
}

double TreeAmounts::smooth(double from, double to, double x)
{
    // from and to must differ. For leaves at progress 0.35, s is 0.25 / 0.5 = 0.5 and the result
    // is 0.5.
    const double s = clampUnit((x - from) / (to - from));
    return s * s * (3 - 2 * s);
}

double TreeAmounts::scale() const
{
    return 0.4 + 0.6 * smooth(0, 0.75, m_progress);
}

double TreeAmounts::sprout() const
{
    return 1 - smooth(0.2, 0.4, m_progress);
}

double TreeAmounts::leaves() const
{
    return smooth(0.1, 0.6, m_progress);
}

double TreeAmounts::blossoms() const
{
    // Full from 0.88 to 0.92, then thinning to 0.45 at progress 1 while the cherries come in.
    return smooth(0.66, 0.88, m_progress) * (1 - 0.55 * smooth(0.92, 1.0, m_progress));
}

double TreeAmounts::cherries() const
{
    return smooth(0.86, 1.0, m_progress);
}

double TreeAmounts::fallingPetals() const
{
    return blossoms() * (1 - 0.5 * cherries());
}

double TreeAmounts::branchGrowth(int depth) const
{
    // Levels start 1/7 of progress apart: the trunk is already half grown at 0, while depth 5
    // starts at 4.5 / 7 = 0.64 and is full at 0.79.
    return std::clamp(7 * m_progress + 0.5 - depth, 0.0, 1.0);
}

} // namespace vorela
