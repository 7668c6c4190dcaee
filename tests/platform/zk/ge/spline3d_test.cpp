#include "zk/ge/spline3d.h"

#include "zk/ge/matrix3d.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const std::vector<ZkGePoint3d> kFit = {{0, 0, 0}, {3, 4, 0}, {8, 4, 0}, {10, 0, 1}};

} // namespace

// The spline passes through every fit point at the summed chord lengths, keeps its fit data
// readable, and leaves each end along the given tangent.
TEST(ZkGeSpline, PassesThroughItsFitPointsAlongItsEndTangents) {
    const ZkGeNurbCurve3d nurbs(kFit, ZkGeVector3d(0, 2, 0), ZkGeVector3d(1, -1, 0));
    ASSERT_TRUE(nurbs.hasFitData());
    ASSERT_EQ(nurbs.numFitPoints(), 4);
    double t = 0.0;
    for (int k = 0; k < nurbs.numFitPoints(); ++k) {
        SCOPED_TRACE(k);
        ZkGePoint3d p;
        ASSERT_TRUE(nurbs.getFitPointAt(k, p));
        EXPECT_EQ(p, kFit[size_t(k)]);
        if (k > 0) t += kFit[size_t(k - 1)].distanceTo(kFit[size_t(k)]);
        EXPECT_NEAR(nurbs.evalPoint(t).distanceTo(p), 0.0, 1e-12);
    }
    ZkGePoint3d none;
    EXPECT_FALSE(nurbs.getFitPointAt(4, none));
    EXPECT_NEAR(nurbs.interval().upperBound(), t, 1e-12);
    EXPECT_NEAR((nurbs.firstDeriv(0.0).normal() - ZkGeVector3d(0, 1, 0)).length(), 0.0, 1e-12);
    EXPECT_NEAR((nurbs.firstDeriv(t).normal() - ZkGeVector3d(1, -1, 0).normal()).length(), 0.0,
                1e-12);
    // The second derivative is that of the piece: a difference quotient of the first agrees.
    const double h = 1e-6, at = 2.0;
    const ZkGeVector3d numeric = (nurbs.firstDeriv(at + h) - nurbs.firstDeriv(at - h)) / (2 * h);
    EXPECT_NEAR((nurbs.secondDeriv(at) - numeric).length(), 0.0, 1e-5);
}

TEST(ZkGeSpline, ReversesTransformsAndCopiesAsItsKind) {
    ZkGeCubicSplineCurve3d spline(kFit);
    EXPECT_TRUE(spline.isKindOf(ZkGe::kSplineEnt3d));
    EXPECT_FALSE(spline.isKindOf(ZkGe::kNurbCurve3d));
    std::unique_ptr<ZkGeCurve3d> copy = spline.copy();
    EXPECT_EQ(copy->type(), ZkGe::kCubicSplineCurve3d);
    const double end = spline.interval().upperBound();
    const ZkGePoint3d mid = spline.evalPoint(0.3 * end);
    spline.reverseParam();
    EXPECT_NEAR(spline.evalPoint(0.0).distanceTo(kFit.back()), 0.0, 1e-12);
    EXPECT_NEAR(spline.evalPoint(0.7 * end).distanceTo(mid), 0.0, 1e-9);
    ZkGeMatrix3d move;
    move.setToTranslation(ZkGeVector3d(1, 2, 3));
    copy->transformBy(move);
    EXPECT_NEAR(copy->evalPoint(0.0).distanceTo(ZkGePoint3d(1, 2, 3)), 0.0, 1e-12);
    // Fewer than two fit points make no curve.
    const ZkGeCubicSplineCurve3d lone({ZkGePoint3d(5, 5, 5)});
    EXPECT_EQ(lone.interval().upperBound(), 0.0);
    EXPECT_EQ(lone.evalPoint(3.0), ZkGePoint3d(5, 5, 5));
}
