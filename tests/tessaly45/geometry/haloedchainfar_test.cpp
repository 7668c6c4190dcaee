#include "tessaly45/geometry/haloedlines.h"

#include "zk/ge/pointtol.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace geometry_haloedchainfar_test {

namespace {

// The corners of a path turning by the given angles (radians; negative turns right), steps long,
// from `from` along +X. Each corner is built from the previous one, as a builder would, so a
// corner far from the origin carries that rounding.
std::vector<ZkGePoint3d> path(const ZkGePoint3d& from, double step, const std::vector<double>& turns) {
    std::vector<ZkGePoint3d> corners = {from};
    double heading = 0.0;
    for (double turn : turns) {
        const ZkGePoint3d& p = corners.back();
        corners.push_back(ZkGePoint3d(p.x + step * std::cos(heading), p.y + step * std::sin(heading),
                                      p.z));
        heading += turn;
    }
    return corners;
}

// Piece k of the path, from corner k to corner k + 1, with depths that name the corners.
TevbHaloedLine* piece(const std::vector<ZkGePoint3d>& corners, int k, bool reversed) {
    auto* l = new TevbHaloedLine;
    std::vector<ZkGePoint3d> pts = {corners[static_cast<size_t>(k)],
                                    corners[static_cast<size_t>(k) + 1]};
    // The far end is carried by the piece's own vector from the near one: the same corner, up to
    // the rounding of the coordinates.
    const ZkGeVector3d along = pts[1] - pts[0];
    pts[1] = pts[0] + along;
    std::vector<double> depths = {static_cast<double>(k), static_cast<double>(k + 1)};
    if (reversed) {
        std::reverse(pts.begin(), pts.end());
        std::reverse(depths.begin(), depths.end());
    }
    l->setPoints(pts);
    l->setDepths(depths);
    return l;
}

bool meets(const ZkGePoint3d& a, const ZkGePoint3d& b) {
    return zkgeSamePoint(a, b);
}

} // namespace

// Pieces of one open path, far from the origin and turning either way, inserted chained in any
// order and either way round: each lands beside a piece it continues (before one its end meets
// the start of, after one whose end its start meets) or, meeting none, last; and its depths stay
// with their points.
RC_GTEST_PROP(HaloedChainFar, ChainedPiecesOfAPathLandBesideThePiecesTheyMeet, ()) {
    const ZkGePoint3d from = *rc::gen::element(ZkGePoint3d(0, 0, 0), ZkGePoint3d(5000, 3000, 0),
                                               ZkGePoint3d(1e6, -1e6, 7));
    const int count = *rc::gen::inRange(2, 8);
    std::vector<double> turns;
    for (int i = 0; i < count; ++i)
        turns.push_back(*rc::gen::element(-0.5, 0.5, 1.2, -1.2, 0.0));
    const std::vector<ZkGePoint3d> corners = path(from, 0.1, turns);
    std::vector<int> order(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        order[static_cast<size_t>(i)] = i;
    const std::vector<int> shuffled = *rc::gen::elementOf(std::vector<std::vector<int>>{
        order, std::vector<int>(order.rbegin(), order.rend())});
    std::vector<int> mixed = shuffled;
    const int rotate = *rc::gen::inRange(0, count);
    std::rotate(mixed.begin(), mixed.begin() + rotate, mixed.end());

    TevbHaloedLines set;
    for (int k : mixed) {
        const bool reversed = *rc::gen::arbitrary<bool>();
        TevbHaloedLine* l = piece(corners, k, reversed);
        const ZkGePoint3d s = l->getPointAt(0), e = l->getPointAt(1);
        bool anyMeets = false;
        for (int i = 0; i < set.lineCount(); ++i) {
            const TevbHaloedLine* o = set.lineAt(i);
            anyMeets = anyMeets || meets(o->getPointAt(0), s) || meets(o->getPointAt(0), e) ||
                       meets(o->getPointAt(1), s) || meets(o->getPointAt(1), e);
        }
        RC_ASSERT(set.insertLineChained(l));
        int at = -1;
        for (int i = 0; i < set.lineCount(); ++i)
            if (set.lineAt(i) == l) at = i;
        RC_ASSERT(at >= 0);
        // Its depths still name its corners.
        for (int j = 0; j < 2; ++j) {
            const int corner = static_cast<int>(l->getDepthAt(j));
            RC_ASSERT(meets(l->getPointAt(j), corners[static_cast<size_t>(corner)]));
        }
        if (!anyMeets) {
            RC_ASSERT(at == set.lineCount() - 1);
            continue;
        }
        const TevbHaloedLine* next = set.lineAt(at + 1);
        const TevbHaloedLine* previous = set.lineAt(at - 1);
        const bool before = next && meets(l->getPointAt(1), next->getPointAt(0));
        const bool after = previous && meets(previous->getPointAt(1), l->getPointAt(0));
        RC_ASSERT(before || after);
    }
    RC_ASSERT(set.lineCount() == count);
}

// A set looking up (-Z) takes the plane's x axis from its matrix, and a point on that plane goes
// to plane z 0, at the origin and far out alike.
TEST(HaloedChainFar, ASetLookingUpTakesItsXDirectionFromItsMatrix) {
    TevbHaloedLines set;
    set.setViewDirection(-ZkGeVector3d::kZAxis);
    const ZkGeMatrix3d m = set.worldToPlane();
    EXPECT_EQ(set.xDirection(), ZkGeVector3d(m(0, 0), m(0, 1), m(0, 2)));
    EXPECT_NEAR(std::fabs(set.xDirection().x), 1.0, 1e-12);
    for (const ZkGePoint3d& p : {ZkGePoint3d(0, 0, 0), ZkGePoint3d(5000, 3000, 0),
                                 ZkGePoint3d(1e6, 1e6, 0)}) {
        ZkGePoint3d q = p;
        q.transformBy(m);
        EXPECT_NEAR(q.z, 0.0, 1e-6) << p.x;
    }
}

} // namespace geometry_haloedchainfar_test
