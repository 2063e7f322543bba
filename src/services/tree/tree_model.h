#pragma once

#include <vector>

namespace vorela {

// Lengths and sizes are in tree units (the painter scales them); angles are radians in screen coordinates,
// y pointing down, so -pi/2 points straight up.
struct TreeBranch
{
    int parent = -1;     // index in TreeModel::branches; -1 for the trunk
    int depth = 0;       // 0 for the trunk, at most TreeModel::maxDepth
    double angle = 0;    // relative to the parent's absolute angle; absolute for the trunk
    double length = 0;
    double width = 0;    // stroke width
    double start = 0;    // where along the parent it begins, 0 to 1
    double phase = 0;    // sway phase, 0 to 2 pi
};

// One cluster, leaf, blossom or cherry; the list holding it gives its kind.
struct TreeAttachment
{
    int branch = 0;
    double along = 0;    // where along the branch, 0 to 1; shown once the branch has grown this far
    double angle = 0;    // leaves: relative to the branch; blossoms: petal ring rotation; else 0
    double size = 0;     // cluster radius, leaf length, blossom radius or cherry radius
    double seed = 0;     // staggers when the item pops in, 0 to 1
    int variant = 0;     // colour and pass: below 5 for clusters and leaves, below 4 for blossoms, 0 for cherries
    double phase = 0;    // phase of its own motion, 0 to 2 pi
};

struct TreeModel
{
    static constexpr int maxDepth = 5;
    static constexpr unsigned seed = 1404;

    std::vector<TreeBranch> branches;    // index 0 is the trunk; every parent precedes its children
    std::vector<TreeAttachment> clusters;
    std::vector<TreeAttachment> leaves;
    std::vector<TreeAttachment> blossoms;
    std::vector<TreeAttachment> cherries;

    // Builds the one tree from the fixed seed; the same tree every time.
    static TreeModel generate();
    // The shared tree, generated on first use and never changed.
    static const TreeModel &cherry();
};

} // namespace vorela
