// Probe: a schematic line placed anywhere, either turning sense, answers its curve protocol and
// its offset as the same line drawn in XY at the origin.
#include "tessaly45/schematic/schematic.h"

#include "zk/db/curve.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/line3d.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/pointtol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace schematic_placedoffset_test {

namespace {

struct Placed {
    ZkGeMatrix3d m;
    ZkGeVector3d n;
};

// A line (3 long), an arc of radius 2 turning by a quarter (left for turn 1, right for -1), a
// line 3 long, carried by m.
std::unique_ptr<TevbDbSchematic> chainOf(int turn, const ZkGeMatrix3d& m) {
    const double s = turn;
    std::vector<std::unique_ptr<ZkGeCurve3d>> c;
    c.push_back(std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(0, 0, 0), ZkGePoint3d(3, 0, 0)));
    c.push_back(std::make_unique<ZkGeCircArc3d>(ZkGePoint3d(3, 2 * s, 0), ZkGeVector3d(0, 0, s),
                                                ZkGeVector3d(0, -s, 0), 2.0, 0.0, M_PI / 2));
    c.push_back(
        std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(5, 2 * s, 0), ZkGePoint3d(5, 5 * s, 0)));
    ZkGeVector3d up = ZkGeVector3d::kZAxis;
    up.transformBy(m);
    auto line = std::make_unique<TevbDbSchematic>();
    for (auto& curve : c) {
        curve->transformBy(m);
        EXPECT_EQ(line->appendPieceCurve(curve, up.normal()), Zkad::eOk);
    }
    return line;
}

std::vector<ZkGeMatrix3d> placements() {
    std::vector<ZkGeMatrix3d> out;
    out.push_back(ZkGeMatrix3d());
    out.push_back(ZkGeMatrix3d::translation(ZkGeVector3d(5000, 3000, 0)));
    out.push_back(ZkGeMatrix3d::translation(ZkGeVector3d(1e6, -2e6, 3e5)) *
                  ZkGeMatrix3d::rotation(1.1, ZkGeVector3d(1, 2, 3).normal()));
    // Up along -Z: turned over about X.
    out.push_back(ZkGeMatrix3d::translation(ZkGeVector3d(5000, 3000, 0)) *
                  ZkGeMatrix3d::rotation(M_PI, ZkGeVector3d::kXAxis));
    // A wall's plane.
    out.push_back(ZkGeMatrix3d::rotation(M_PI / 2, ZkGeVector3d::kXAxis) *
                  ZkGeMatrix3d::rotation(0.3, ZkGeVector3d::kZAxis));
    return out;
}

ZkGePoint3d startOf(const ZkGeCurve3d& c) {
    ZkGeInterval iv;
    c.getInterval(iv);
    return c.evalPoint(iv.lowerBound());
}
ZkGePoint3d endOf(const ZkGeCurve3d& c) {
    ZkGeInterval iv;
    c.getInterval(iv);
    return c.evalPoint(iv.upperBound());
}

} // namespace

TEST(SchematicLinePlaced, TheParametersAndTheOffsetFollowThePlacement) {
    for (int turn : {1, -1}) {
        for (const ZkGeMatrix3d& m : placements()) {
            SCOPED_TRACE(::testing::Message() << "turn " << turn << " origin " << m.getCsOrigin().x
                                              << "," << m.getCsOrigin().y);
            std::unique_ptr<TevbDbSchematic> canon = chainOf(turn, ZkGeMatrix3d());
            std::unique_ptr<TevbDbSchematic> s = chainOf(turn, m);
            ASSERT_EQ(s->getPieceCount(), 3);
            // The chain's parameters add the pieces' end parameters, and an arc's depend on
            // its reference direction: the placed and the canonical line are compared by
            // distance along them.
            double end = 0.0, length = 0.0;
            ASSERT_EQ(s->getEndParam(end), Zkad::eOk);
            ASSERT_EQ(s->getDistAtParam(end, length), Zkad::eOk);
            EXPECT_NEAR(length, 6.0 + M_PI, 1e-6);
            for (double f : {0.0, 0.1, 0.3, 0.5, 0.6, 0.75, 0.9, 1.0}) {
                const double along = f * (6.0 + M_PI);
                ZkGePoint3d p, q;
                ASSERT_EQ(s->getPointAtDist(along, p), Zkad::eOk) << f;
                ASSERT_EQ(canon->getPointAtDist(along, q), Zkad::eOk) << f;
                q.transformBy(m);
                EXPECT_NEAR(p.distanceTo(q), 0.0, 1e-6) << f;
                double t = -1.0;
                ASSERT_EQ(s->getParamAtPoint(p, t), Zkad::eOk) << f;
                ZkGePoint3d back;
                ASSERT_EQ(s->getPointAtParam(t, back), Zkad::eOk) << f;
                EXPECT_NEAR(back.distanceTo(p), 0.0, 1e-6) << f;
                double dist = 0.0;
                ASSERT_EQ(s->getDistAtPoint(p, dist), Zkad::eOk) << f;
                EXPECT_NEAR(dist, along, 1e-6) << f;
            }
            for (double d : {0.5, -0.5, 2.5, -2.5}) {
                SCOPED_TRACE(d);
                std::vector<std::unique_ptr<ZkDbCurve>> placedOut, canonOut;
                ASSERT_EQ(s->getOffsetCurves(d, placedOut), Zkad::eOk);
                ASSERT_EQ(canon->getOffsetCurves(d, canonOut), Zkad::eOk);
                ASSERT_EQ(placedOut.size(), 1u);
                ASSERT_EQ(canonOut.size(), 1u);
                auto* placed = TevbDbSchematic::cast(placedOut[0].get());
                auto* ref = TevbDbSchematic::cast(canonOut[0].get());
                ASSERT_TRUE(placed && ref);
                // The reference: the pieces meet end to end, each at the distance from its
                // original (an arc that would vanish is gone).
                const bool arcGone = (turn == 1 && d < -2.0) || (turn == -1 && d > 2.0);
                ASSERT_EQ(ref->getPieceCount(), arcGone ? 2 : 3)
                    << "an arc offset inward beyond its radius is gone";
                ASSERT_EQ(placed->getPieceCount(), ref->getPieceCount());
                for (int32_t i = 0; i < ref->getPieceCount(); ++i) {
                    std::unique_ptr<ZkGeCurve3d> a = placed->getPieceCurve(i);
                    std::unique_ptr<ZkGeCurve3d> b = ref->getPieceCurve(i);
                    ASSERT_TRUE(a && b);
                    ZkGePoint3d bs = startOf(*b), be = endOf(*b);
                    bs.transformBy(m);
                    be.transformBy(m);
                    // The ends lie where the canonical ones carried do, within the rounding of
                    // their coordinates: some 1e-9 two million out. The pieces meet where they
                    // touch, and a touch is found as one point, not two crossings parted by
                    // the rounding (they drifted 3.4e-5 apart there).
                    const double tol = std::max(1e-9, 1e-14 * zkgeMagnitude(m.getCsOrigin()) * 2.0);
                    EXPECT_NEAR(startOf(*a).distanceTo(bs), 0.0, tol) << "piece " << i;
                    EXPECT_NEAR(endOf(*a).distanceTo(be), 0.0, tol) << "piece " << i;
                    if (i > 0 && !arcGone) {
                        std::unique_ptr<ZkGeCurve3d> prev = ref->getPieceCurve(i - 1);
                        EXPECT_NEAR(endOf(*prev).distanceTo(startOf(*b)), 0.0, 1e-6)
                            << "reference joint " << i;
                    }
                }
            }
        }
    }
}

} // namespace schematic_placedoffset_test
