#include "tessaly45/base/viewindex.h"

#include "tevdisplay/display.h"
#include "tevdisplay/drawcontext.h"
#include "zk/ge/plane.h"
#include "zk/gi/recorder.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <array>
#include <cmath>

namespace base_viewindexplaced_test {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The six axis directions in the order of their view indices.
const ZkGeVector3d kAxis[6] = {{0, 0, 1}, {0, 0, -1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};

// A placement whose linear part turns, and may mirror, the axes onto the axes, then scales by s:
// column j is s * sign[j] * e(perm[j]). It moves the origin to `at`.
struct AxisPlacement {
    std::array<int, 3> perm{0, 1, 2};
    std::array<int, 3> sign{1, 1, 1};
    double scale = 1.0;
    ZkGePoint3d at;

    ZkGeVector3d column(int j) const {
        double c[3] = {0, 0, 0};
        c[perm[static_cast<size_t>(j)]] = scale * sign[static_cast<size_t>(j)];
        return ZkGeVector3d(c[0], c[1], c[2]);
    }
    ZkGeMatrix3d matrix() const {
        ZkGeMatrix3d m;
        m.setCoordSystem(at, column(0), column(1), column(2));
        return m;
    }
    // The unit direction d seen in this placement's frame: the transpose of the turn applied
    // to d (the scale drops out once the result is a unit vector).
    ZkGeVector3d seen(const ZkGeVector3d& d) const {
        const double w[3] = {d.x, d.y, d.z};
        double r[3];
        for (int j = 0; j < 3; ++j)
            r[j] = sign[static_cast<size_t>(j)] * w[perm[static_cast<size_t>(j)]];
        return ZkGeVector3d(r[0], r[1], r[2]);
    }
};

int indexOfAxis(const ZkGeVector3d& v) {
    for (int i = 0; i < 6; ++i)
        if (v.x == kAxis[i].x && v.y == kAxis[i].y && v.z == kAxis[i].z) return i;
    return -1;
}

rc::Gen<AxisPlacement> genAxisPlacement() {
    return rc::gen::map(
        rc::gen::tuple(rc::gen::inRange(0, 6), rc::gen::inRange(0, 8), rc::gen::inRange(-3, 4),
                       rc::gen::element(0.0, 5000.0, -3000.0, 1e6, -1e6),
                       rc::gen::element(0.0, 3000.0, 1e6)),
        [](const std::tuple<int, int, int, double, double>& t) {
            static const std::array<int, 3> kPerms[6] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2},
                                                         {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
            AxisPlacement p;
            p.perm = kPerms[std::get<0>(t)];
            const int s = std::get<1>(t);
            p.sign = {(s & 1) ? -1 : 1, (s & 2) ? -1 : 1, (s & 4) ? -1 : 1};
            p.scale = std::pow(10.0, std::get<2>(t));
            p.at = ZkGePoint3d(std::get<3>(t), std::get<4>(t), -std::get<3>(t));
            return p;
        });
}

} // namespace

// A block placed turned, mirrored, scaled and far out, seen through a reference placed the same
// way (two levels), takes the view index of the view direction carried into its own frame.
RC_GTEST_PROP(ViewIndexPlaced, AxisTurnsMirrorsAndScalesCarryTheViewIntoTheBlocksFrame, ()) {
    const AxisPlacement outer = *genAxisPlacement();
    const AxisPlacement inner = *genAxisPlacement();
    const int view = *rc::gen::inRange(0, 6);
    const ZkGeVector3d expected = inner.seen(outer.seen(kAxis[view]));
    const int want = indexOfAxis(expected);
    RC_ASSERT(want >= 0);

    ZkGiRecorder rec;
    TevDrawContext context(&rec, nullptr, kAxis[view]);
    context.pushModelTransform(outer.matrix());
    RC_ASSERT(tevbViewIndexOfObject(&context, inner.matrix()) == want);
    // Asked again, the same answer.
    RC_ASSERT(tevbViewIndexOfObject(&context, inner.matrix()) == want);
    // The two placements as one block transform, without a context: the current view decides.
    tevSetCurrentView(TevView{kAxis[view], kTevViewKindModel});
    RC_ASSERT(tevbViewIndexOfObject(nullptr, outer.matrix() * inner.matrix()) == want);
    tevResetCurrentView();
}

// A block turned about one of its axes by an angle that is no multiple of a quarter turn still
// sees the view along that axis as its own axis; a view across the axis is "other".
RC_GTEST_PROP(ViewIndexPlaced, ABlockTurnedAboutItsNormalSeesItsNormalAxisOnly, ()) {
    const AxisPlacement tilt = *genAxisPlacement();
    const int quarter = *rc::gen::inRange(0, 4);
    const double degrees = *rc::gen::inRange(1, 89) + 90.0 * quarter;
    const ZkGeMatrix3d turned =
        tilt.matrix() * ZkGeMatrix3d::rotation(degrees * kPi / 180.0, ZkGeVector3d::kZAxis);
    // The block's Z axis in the world, and a world axis across it.
    const ZkGeVector3d normal = tilt.column(2).normal();
    ZkGeVector3d across = tilt.column(0).normal();
    for (const bool up : {true, false}) {
        const ZkGeVector3d view = up ? normal : -normal;
        ZkGiRecorder rec;
        TevDrawContext context(&rec, nullptr, view);
        RC_ASSERT(tevbViewIndexOfObject(&context, turned) ==
                  (up ? kTevbViewTop : kTevbViewBottom));
    }
    ZkGiRecorder rec;
    TevDrawContext context(&rec, nullptr, across);
    RC_ASSERT(tevbViewIndexOfObject(&context, turned) == kTevbViewOther);
}

// The plan view looking up (-Z) through a reference turned a half turn about X is the block's
// plan; through one mirrored in its XY plane as well.
TEST(ViewIndexPlaced, LookingUpThroughAReferenceTurnedOverSeesThePlan) {
    ZkGiRecorder rec;
    TevDrawContext context(&rec, nullptr, ZkGeVector3d(0, 0, -1));
    ASSERT_EQ(tevbViewIndexOfObject(&context, ZkGeMatrix3d::kIdentity), kTevbViewBottom);
    const ZkGeMatrix3d over = ZkGeMatrix3d::translation({5000, 3000, 0}) *
                              ZkGeMatrix3d::rotation(kPi, ZkGeVector3d::kXAxis);
    EXPECT_EQ(tevbViewIndexOfObject(&context, over), kTevbViewTop);
    const ZkGeMatrix3d mirrored =
        ZkGeMatrix3d::mirroring(ZkGePlane(ZkGePoint3d(0, 0, 7), ZkGeVector3d::kZAxis));
    EXPECT_EQ(tevbViewIndexOfObject(&context, mirrored), kTevbViewTop);
}

} // namespace base_viewindexplaced_test
