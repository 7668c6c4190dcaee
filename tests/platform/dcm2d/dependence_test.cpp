// The kit's check for relations that follow from others, block by block: it must find the same
// relations dependent, and answer the same determined quantities, as the check over the whole
// sketch at once.

#include "dcm2d/backend.h"
#include "dcm2d/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace dependence_test {

namespace {

using dcm2d::Problem;
using K = Problem::Kind;

Problem::Relation rel(K kind, int a = -1, int b = -1, int l = -1, int m = -1) {
    Problem::Relation r;
    r.kind = kind;
    r.a = a, r.b = b, r.l = l, r.m = m;
    return r;
}

std::vector<char> dependent(const Problem& pb, bool oneBlock) {
    std::vector<char> dropped(pb.relations.size(), 0);
    dcm2d::removeDependentRelations(pb, dropped, oneBlock);
    return dropped;
}

TEST(Dcm2dDependence, RedundantAndContradictoryRelationsAreFoundInEachBlock) {
    Problem pb;
    const int origin = pb.point(0, 0, true);
    const int p = pb.point(1, 2, false), q = pb.point(5, 1, false);   // one block
    const int s = pb.point(20, 3, false), t = pb.point(22, 7, false); // another
    pb.relations.push_back(rel(K::Coincident, p, origin));
    pb.relations.push_back(rel(K::Coincident, s, origin));
    pb.relations.push_back(rel(K::PointDistance, p, q));
    pb.relations.back().value = 4.0;
    pb.relations.push_back(rel(K::PointDistance, s, t));
    pb.relations.back().value = 4.0;
    // The same distances again, one agreeing and one contradicting: both follow from the ones
    // before (the values do not change the gradients) and are held back to be checked.
    pb.relations.push_back(rel(K::PointDistance, q, p));
    pb.relations.back().value = 4.0;
    pb.relations.push_back(rel(K::PointDistance, t, s));
    pb.relations.back().value = 9.0;
    // Fixed parameters only: nothing to solve.
    pb.relations.push_back(rel(K::Coincident, origin, origin));
    const std::vector<char> expected{0, 0, 0, 0, 1, 1, 1};
    EXPECT_EQ(dependent(pb, false), expected);
    EXPECT_EQ(dependent(pb, true), expected);
}

TEST(Dcm2dDependence, ARelationJoiningTwoBlocksDependsOnBoth) {
    // p and s each on the fixed origin; "p on s" joins their blocks and follows from the two.
    Problem pb;
    const int origin = pb.point(0, 0, true);
    const int p = pb.point(1, 2, false), s = pb.point(3, -1, false);
    pb.relations.push_back(rel(K::Coincident, p, origin));
    pb.relations.push_back(rel(K::Coincident, s, origin));
    pb.relations.push_back(rel(K::Coincident, p, s));
    EXPECT_EQ(dependent(pb, false), (std::vector<char>{0, 0, 1}));
    // Given first, the joining relation is kept and the last one follows.
    std::swap(pb.relations[0], pb.relations[2]);
    EXPECT_EQ(dependent(pb, false), (std::vector<char>{0, 0, 1}));

    // Rows alike in different blocks do not depend on one another.
    Problem apart;
    const int o2 = apart.point(0, 0, true);
    const int a = apart.point(1, 1, false), b = apart.point(1, 1, false);
    apart.relations.push_back(rel(K::Coincident, a, o2));
    apart.relations.push_back(rel(K::Coincident, b, o2));
    EXPECT_EQ(dependent(apart, false), (std::vector<char>{0, 0}));
}

// A closed chain of points (one block of every point) with each distance given twice: every
// second one follows, and the check keeps the basis about as sparse as the chain, where an
// orthonormal basis would fill to the block's square and cost its cube. The last corner is
// determined only with the closing distance, which is found independent.
TEST(Dcm2dDependence, AChainsBasisStaysAsSparseAsTheChain) {
    Problem pb;
    const int n = 3000;
    for (int i = 0; i < n; ++i)
        pb.point(100.0 * std::cos(0.002 * i), 100.0 * std::sin(0.002 * i), i == 0);
    for (int i = 0; i < n; ++i)
        for (int twice = 0; twice < 2; ++twice) {
            pb.relations.push_back(rel(K::PointDistance, i, (i + 1) % n));
            pb.relations.back().value = 0.2;
        }
    std::vector<char> dropped(pb.relations.size(), 0);
    const dcm2d::RowSpace space = dcm2d::removeDependentRelations(pb, dropped);
    for (size_t k = 0; k < dropped.size(); ++k)
        ASSERT_EQ(dropped[k], k % 2) << k;
    ASSERT_EQ(space.blocks.size(), 1u);
    size_t entries = 0, rows = 0;
    for (const dcm2d::RowSpace::SparseRow& row : space.blocks[0].rows) {
        entries += row.size();
        rows += row.empty() ? 0 : 1;
    }
    EXPECT_EQ(rows, static_cast<size_t>(n));
    EXPECT_LT(entries, static_cast<size_t>(8 * n));
    // A point's distance from its neighbour is held; a point's own x is not (the chain turns).
    const Problem::Point& p = pb.points[5];
    const Problem::Point& q = pb.points[6];
    const double dx =
        pb.params[static_cast<size_t>(q.x)].value - pb.params[static_cast<size_t>(p.x)].value;
    const double dy =
        pb.params[static_cast<size_t>(q.y)].value - pb.params[static_cast<size_t>(p.y)].value;
    EXPECT_TRUE(space.determines({{p.x, -dx}, {p.y, -dy}, {q.x, dx}, {q.y, dy}}));
    EXPECT_FALSE(space.determines({{p.x, 1.0}}));
}

TEST(Dcm2dDependence, BlocksAnswerAsTheWholeSketchOnRandomSketches) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> coord(-10.0, 10.0);
    const K kinds[] = {K::Coincident, K::PointDistance, K::PointOnLine,
                       K::Parallel,   K::Perpendicular, K::EqualLength,
                       K::Midpoint,   K::Symmetric,     K::ProjectedDistance};
    int dependentSeen = 0;
    for (int trial = 0; trial < 40; ++trial) {
        Problem pb;
        const int points = 6 + trial % 7;
        for (int i = 0; i < points; ++i)
            pb.point(coord(rng), coord(rng), i == 0);
        // Lines over pairs of points; a few points repeated so that relations chain.
        for (int i = 0; i + 1 < points; i += 2)
            pb.lines.push_back({i, i + 1});
        std::uniform_int_distribution<int> pt(0, points - 1);
        std::uniform_int_distribution<int> ln(0, static_cast<int>(pb.lines.size()) - 1);
        std::uniform_int_distribution<int> kind(0, static_cast<int>(std::size(kinds)) - 1);
        const int relations = 4 + trial % 15;
        for (int k = 0; k < relations; ++k) {
            Problem::Relation r = rel(kinds[kind(rng)], pt(rng), pt(rng), ln(rng), ln(rng));
            r.value = 3.0;
            pb.relations.push_back(r);
            if (k % 5 == 4) pb.relations.push_back(pb.relations[static_cast<size_t>(k / 2)]);
        }
        const std::vector<char> whole = dependent(pb, true), blocks = dependent(pb, false);
        EXPECT_EQ(blocks, whole) << "trial " << trial;
        for (char d : whole)
            dependentSeen += d;

        // The same quantities are determined: each coordinate, and a mix of two points.
        std::vector<char> d1(pb.relations.size(), 0), d2(pb.relations.size(), 0);
        const dcm2d::RowSpace a = dcm2d::removeDependentRelations(pb, d1, true);
        const dcm2d::RowSpace b = dcm2d::removeDependentRelations(pb, d2, false);
        for (size_t i = 0; i < pb.params.size(); ++i) {
            EXPECT_EQ(a.determines({{static_cast<int>(i), 1.0}}),
                      b.determines({{static_cast<int>(i), 1.0}}))
                << "trial " << trial << " parameter " << i;
            const int other = static_cast<int>((i * 7 + 3) % pb.params.size());
            EXPECT_EQ(a.determines({{static_cast<int>(i), 0.6}, {other, 0.8}}),
                      b.determines({{static_cast<int>(i), 0.6}, {other, 0.8}}))
                << "trial " << trial << " parameters " << i << ", " << other;
        }
    }
    EXPECT_GT(dependentSeen, 10); // the sketches did have dependent relations to find
}

} // namespace

} // namespace dependence_test
