/*
 * These tests hold the generated cherry tree to one exact shape and to the rules its data must
 * follow. The model is a flat list of branches that name their parents by index, plus lists of
 * clusters, leaves, blossoms and cherries that name the branch they sit on. goldenShape() fixes
 * counts, sample values and a hash of the whole model; the later tests check order, nesting and
 * value ranges, which helps to show what broke when the hash moves. generate() builds a new model,
 * while cherry() returns a shared one.
 */
#include "services/tree/tree_model.h"

#include <QtTest>

#include <cmath>
#include <numbers>

using vorela::TreeAttachment;
using vorela::TreeBranch;
using vorela::TreeModel;

namespace {

// FNV-1a over every field of the model, with doubles rounded to 1e-9 so that only a change of the
// generator (not of the last bit of a product) moves it.
quint64 fingerprint(const TreeModel &model)
{
    quint64 hash = 0xcbf29ce484222325ULL;
    // The eight bytes go in lowest first by shifting, so the hash does not depend on the machine's
    // byte order. A parent of -1 goes in as eight bytes of 0xff.
    const auto mix = [&hash](qint64 value) {
        for (int i = 0; i < 8; ++i) {
            hash ^= static_cast<quint64>(value >> (8 * i)) & 0xff;
            hash *= 0x100000001b3ULL;
        }
    };
    // A length of 0.3 enters as the whole number 300000000.
    const auto real = [&mix](double value) { mix(std::llround(value * 1e9)); };
    for (const TreeBranch &b : model.branches) {
        mix(b.parent);
        mix(b.depth);
        real(b.angle);
        real(b.length);
        real(b.width);
        real(b.start);
        real(b.phase);
    }
    for (const auto *list : {&model.clusters, &model.leaves, &model.blossoms, &model.cherries}) {
        // Hashing the size first marks where each list begins, so moving an entry from the end of
        // one list to the start of the next changes the result.
        mix(static_cast<qint64>(list->size()));
        for (const TreeAttachment &a : *list) {
            mix(a.branch);
            real(a.along);
            real(a.angle);
            real(a.size);
            real(a.seed);
            mix(a.variant);
            real(a.phase);
        }
    }
    return hash;
}

// Counts the direct children of each branch, at the same index as the branch itself. The trunk's
// parent is -1, so it adds to no count.
QList<int> childCounts(const TreeModel &model)
{
    QList<int> counts(static_cast<qsizetype>(model.branches.size()), 0);
    for (const TreeBranch &b : model.branches) {
        if (b.parent >= 0)
            ++counts[b.parent];
    }
    return counts;
}

} // namespace

class TestTreeModel : public QObject
{
    Q_OBJECT
private slots:
    // The shape must never change by accident: counts, leading values and a fingerprint of everything.
    // These figures were checked against a separate implementation of the same draws.
    void goldenShape()
    {
        const TreeModel model = TreeModel::generate();
        // The totals follow from the counts per depth below. Clusters sit on depth 2 and deeper: 6
        // + 16 + 36 + 88 = 146. Leaves come to 3 * 2 + 6 * 2 + 16 * 3 + 36 * 4 + 88 * 4 = 562, and
        // blossoms to 16 + 36 + 88 * 2 = 228.
        QCOMPARE(model.branches.size(), std::size_t(150));
        QCOMPARE(model.clusters.size(), std::size_t(146));
        QCOMPARE(model.leaves.size(), std::size_t(562));
        QCOMPARE(model.blossoms.size(), std::size_t(228));
        QCOMPARE(model.cherries.size(), std::size_t(45));

        QList<int> perDepth(6, 0);
        for (const TreeBranch &b : model.branches)
            ++perDepth[b.depth];
        QCOMPARE(perDepth, QList<int>({1, 3, 6, 16, 36, 88}));

        const TreeBranch &first = model.branches[1];
        QCOMPARE(first.parent, 0);
        QCOMPARE(first.depth, 1);
        // The sample figures are given to nine decimals, hence the tolerance of 1e-8.
        QVERIFY(std::abs(first.angle - -0.614861108) < 1e-8);
        QVERIFY(std::abs(first.length - 0.198590323) < 1e-8);
        QVERIFY(std::abs(first.width - 0.033287232) < 1e-8);
        QVERIFY(std::abs(first.start - 0.913371874) < 1e-8);
        QVERIFY(std::abs(first.phase - 4.262715181) < 1e-8);
        QVERIFY(std::abs(model.branches[0].phase - 1.797759020) < 1e-8);

        const TreeAttachment &leaf = model.leaves.front();
        // The trunk carries no leaves, so the first one sits on branch 1.
        QCOMPARE(leaf.branch, 1);
        QVERIFY(std::abs(leaf.along - 0.684427425) < 1e-8);
        QVERIFY(std::abs(leaf.angle - 0.970233599) < 1e-8);
        QCOMPARE(leaf.variant, 4);
        const TreeAttachment &cherry = model.cherries.front();
        // Branches are stored depth first, so indices 0 to 4 run straight down from the trunk, and
        // branch 4 is the first one deep enough to bear a cherry.
        QCOMPARE(cherry.branch, 4);
        QVERIFY(std::abs(cherry.along - 0.539058949) < 1e-8);

        // A deliberate change to the generator needs a new value here, along with any counts and
        // samples above that moved.
        QCOMPARE(fingerprint(model), quint64(975147776553398572ULL));
    }

    void sameTreeEveryTime()
    {
        const TreeModel a = TreeModel::generate();
        const TreeModel b = TreeModel::generate();
        // Two separate calls agree only if the random draws start from the same state each time.
        QCOMPARE(fingerprint(a), fingerprint(b));
        QCOMPARE(fingerprint(TreeModel::cherry()), fingerprint(a));
        // Comparing addresses shows that the shared model is built once and the same object is
        // returned, which is why the tests below can hold it by reference.
        QCOMPARE(&TreeModel::cherry(), &TreeModel::cherry());
    }

    void trunkAndBranching()
    {
        const TreeModel &model = TreeModel::cherry();
        const TreeBranch &trunk = model.branches.front();
        QCOMPARE(trunk.parent, -1);
        QCOMPARE(trunk.depth, 0);
        QCOMPARE(trunk.angle, -std::numbers::pi / 2);
        QCOMPARE(trunk.length, 0.3);
        QCOMPARE(trunk.width, 0.055);
        QCOMPARE(trunk.start, 0.0);

        const QList<int> children = childCounts(model);
        QCOMPARE(children[0], 3);
        for (std::size_t i = 0; i < model.branches.size(); ++i) {
            const TreeBranch &b = model.branches[i];
            const int index = static_cast<int>(i);
            QVERIFY(b.depth >= 0 && b.depth <= TreeModel::maxDepth);
            QVERIFY(b.phase >= 0 && b.phase < 2 * std::numbers::pi);
            if (index > 0) {
                // Parents come before their children, so one forward pass over the list can work
                // out each branch from a parent already done.
                QVERIFY(b.parent >= 0 && b.parent < index);
                QCOMPARE(b.depth, model.branches[b.parent].depth + 1);
                // The trunk's own children have a higher lower bound than deeper branches; the
                // first of them, at about 0.913, lies above 0.82.
                QVERIFY(b.start >= (b.depth == 1 ? 0.82 : 0.6) && b.start < 1.0);
            }
            if (b.depth == TreeModel::maxDepth) {
                QCOMPARE(children[index], 0);
            } else {
                // This must pass before the next element is read: a branch with children has later
                // entries, so i + 1 stays inside the list.
                QVERIFY(children[index] == 2 || children[index] == 3);
                // Depth first: a branch's first child comes right after it.
                QCOMPARE(model.branches[i + 1].parent, index);
            }
        }
    }

    // What each branch carries, by depth, and the ranges of every attachment's values.
    void attachmentsPerBranch()
    {
        const TreeModel &model = TreeModel::cherry();
        const std::size_t count = model.branches.size();
        std::vector<int> clusters(count), leaves(count), blossoms(count), cherries(count);
        // Checks the values shared by all four kinds and adds up how many each branch carries. A
        // failed check returns from the lambda only, so the tallies may then be incomplete while
        // the test runs on.
        const auto tally = [&](const std::vector<TreeAttachment> &list, std::vector<int> &into, int variants) {
            int lastBranch = 0;
            for (const TreeAttachment &a : list) {
                // As lastBranch starts at 0, this also rules out a negative index before it is
                // used below.
                QVERIFY(a.branch >= lastBranch); // grouped by branch, in branch order
                lastBranch = a.branch;
                ++into[static_cast<std::size_t>(a.branch)];
                QVERIFY(a.variant >= 0 && a.variant < variants);
                QVERIFY(a.seed >= 0 && a.seed < 1);
                QVERIFY(a.phase >= 0 && a.phase < 2 * std::numbers::pi);
            }
        };
        tally(model.clusters, clusters, 5);
        tally(model.leaves, leaves, 5);
        tally(model.blossoms, blossoms, 4);
        tally(model.cherries, cherries, 1);

        // Both tables are indexed by depth, from the trunk at 0 to the twigs at 5.
        const int expectedLeaves[] = {0, 2, 2, 3, 4, 4};
        const int expectedBlossoms[] = {0, 0, 0, 1, 1, 2};
        for (std::size_t i = 0; i < count; ++i) {
            const int d = model.branches[i].depth;
            QCOMPARE(clusters[i], d >= 2 ? 1 : 0);
            QCOMPARE(leaves[i], expectedLeaves[d]);
            QCOMPARE(blossoms[i], expectedBlossoms[d]);
            // Only an upper limit holds here: 36 + 88 = 124 branches could bear a cherry, but 45
            // do.
            QVERIFY(cherries[i] <= (d >= 4 ? 1 : 0));
        }

        for (const TreeAttachment &c : model.clusters) {
            const int d = model.branches[static_cast<std::size_t>(c.branch)].depth;
            // Clusters shrink with depth: from 0.075 up to 0.095 at depth 2, 0.06 to 0.08 at depth
            // 3, and 0.04 to 0.06 beyond.
            const double low = d == 2 ? 0.075 : d == 3 ? 0.06 : 0.04;
            QVERIFY(c.size >= low && c.size < low + 0.02);
            QVERIFY(c.along >= 0.75 && c.along < 1.0);
            QCOMPARE(c.angle, 0.0);
        }
        for (const TreeAttachment &l : model.leaves) {
            // The sign is free, so leaves may lean to either side, but the least angle of 0.5
            // keeps them from lying along the branch.
            QVERIFY(std::abs(l.angle) >= 0.5 && std::abs(l.angle) < 1.2);
            QVERIFY(l.size >= 0.026 && l.size < 0.04);
            QVERIFY(l.along >= 0.35 && l.along < 1.0);
        }
        for (const TreeAttachment &b : model.blossoms) {
            QVERIFY(b.angle >= 0 && b.angle < std::numbers::pi);
            QVERIFY(b.size >= 0.011 && b.size < 0.017);
        }
        for (const TreeAttachment &c : model.cherries) {
            QVERIFY(c.along >= 0.45 && c.along < 0.95);
            QVERIFY(c.size >= 0.011 && c.size < 0.014);
            QCOMPARE(c.variant, 0);
            QCOMPARE(c.angle, 0.0);
        }
    }
};

QTEST_GUILESS_MAIN(TestTreeModel)
#include "tst_tree_model.moc"
