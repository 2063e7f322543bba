/*
 * Grows one cherry tree from a fixed random seed. A recursive walk first appends the branches,
 * trunk first, and a second walk over the finished list hangs clusters, leaves, blossoms and
 * cherries on them by depth. Both walks draw from the same random sequence, so the branch walk has
 * to finish before the second one starts. The result is built once and shared by reference.
 */
#include "services/tree/tree_model.h"

#include "services/tree/tree_random.h"

#include <numbers>

namespace vorela {

namespace {

constexpr double twoPi = 2 * std::numbers::pi;

// The order of the draws below is what fixes the tree's shape: every draw happens once, in this order,
// even where its value is multiplied by 0.
class Generator
{
public:
    explicit Generator(TreeModel &model) : m_model(model), m_random(TreeModel::seed) {}

    // Appends this branch before recursing, which is what puts a parent's index below its
    // children's; the frame layout relies on that. The angle is relative to the parent, while
    // absolute carries the running sum down the recursion and is not stored.
    void grow(int parent, int depth, double angle, double absolute, double length, double width, double start)
    {
        const int index = static_cast<int>(m_model.branches.size());
        const double phase = m_random.between(0, twoPi);
        m_model.branches.push_back({parent, depth, angle, length, width, start, phase});
        if (depth == TreeModel::maxDepth)
            return;

        const int children = depth == 0 ? 3 : (m_random.nextDouble() < 0.35 ? 3 : 2);
        for (int i = 0; i < children; ++i) {
            const double spread = children == 3 ? (i - 1) * m_random.between(0.5, 0.7)
                                                : (i == 0 ? -1.0 : 1.0) * m_random.between(0.32, 0.6);
            const double jitter = m_random.between(-0.12, 0.12);
            // absolute + pi/2 is the parent's lean from upright, and a quarter of it is taken off,
            // bending the child back up. A parent leaning 0.4 to the right shifts its children by
            // -0.1.
            const double relative = spread + jitter - (absolute + std::numbers::pi / 2) * 0.25;
            // These draws go into named locals because C++ does not fix the order in which call
            // arguments are evaluated; drawn inside the call, they could swap.
            const double childLength = length * m_random.between(0.66, 0.8);
            const double childWidth = width * m_random.between(0.6, 0.7);
            const double childStart = depth == 0 ? m_random.between(0.82, 1.0) : m_random.between(0.6, 1.0);
            grow(index, depth + 1, relative, absolute + relative, childLength, childWidth, childStart);
        }
    }

    void attach()
    {
        // What a branch carries follows from its depth: the trunk bears nothing, depth 1 only two
        // leaves, and depth 5 a cluster, four leaves, two blossoms and perhaps a cherry.
        for (int b = 0; b < static_cast<int>(m_model.branches.size()); ++b) {
            const int d = m_model.branches[b].depth;
            if (d >= 2) {
                TreeAttachment cluster{};
                cluster.branch = b;
                cluster.along = m_random.between(0.75, 1.0);
                cluster.size = d == 2 ? m_random.between(0.075, 0.095)
                             : d == 3 ? m_random.between(0.06, 0.08)
                                      : m_random.between(0.04, 0.06);
                cluster.seed = m_random.nextDouble();
                cluster.variant = m_random.nextInt(5);
                cluster.phase = m_random.between(0, twoPi);
                m_model.clusters.push_back(cluster);
            }
            if (d >= 1) {
                const int count = d <= 2 ? 2 : d == 3 ? 3 : 4;
                for (int i = 0; i < count; ++i) {
                    TreeAttachment leaf{};
                    leaf.branch = b;
                    leaf.along = m_random.between(0.35, 1.0);
                    const double side = m_random.nextInt(2) == 0 ? 1.0 : -1.0;
                    leaf.angle = side * m_random.between(0.5, 1.2);
                    leaf.size = m_random.between(0.026, 0.04);
                    leaf.seed = m_random.nextDouble();
                    leaf.variant = m_random.nextInt(5);
                    leaf.phase = m_random.between(0, twoPi);
                    m_model.leaves.push_back(leaf);
                }
            }
            if (d >= 3) {
                const int count = d == 5 ? 2 : 1;
                for (int i = 0; i < count; ++i) {
                    TreeAttachment blossom{};
                    blossom.branch = b;
                    blossom.along = m_random.between(0.4, 1.0);
                    blossom.angle = m_random.between(0, std::numbers::pi);
                    blossom.size = m_random.between(0.011, 0.017);
                    blossom.seed = m_random.nextDouble();
                    blossom.variant = m_random.nextInt(4);
                    blossom.phase = m_random.between(0, twoPi);
                    m_model.blossoms.push_back(blossom);
                }
            }
            // The depth test stands first so that shallower branches use up no draw here; swapping
            // the operands would shift the later items.
            if (d >= 4 && m_random.nextDouble() < 0.3) {
                TreeAttachment cherry{};
                cherry.branch = b;
                cherry.along = m_random.between(0.45, 0.95);
                cherry.size = m_random.between(0.011, 0.014);
                cherry.seed = m_random.nextDouble();
                cherry.phase = m_random.between(0, twoPi);
                m_model.cherries.push_back(cherry);
            }
        }
    }

private:
    TreeModel &m_model;
    TreeRandom m_random;
};

} // namespace

TreeModel TreeModel::generate()
{
    TreeModel model;
    Generator generator(model);
    generator.grow(-1, 0, -std::numbers::pi / 2, -std::numbers::pi / 2, 0.3, 0.055, 0.0);
    generator.attach();
    return model;
}

const TreeModel &TreeModel::cherry()
{
    // Initialised on the first call, and C++ makes concurrent first callers wait for it.
    static const TreeModel shared = generate();
    return shared;
}

} // namespace vorela
