// Projections of lines and arcs onto the view plane.

#include "tessaly45/geometry/displaygeom.h"

#include "zk/ge/circarc3d.h"
#include "zk/ge/line3d.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(DisplayGeometry, ProjectionsKeepWhatShowsAndDropWhatCollapses) {
    const double pi = 3.14159265358979323846;
    // A vertical line seen from above is a point.
    EXPECT_EQ(tevbProjectCurveToPlane(ZkGeLineSeg3d({1, 1, 0}, {1, 1, 5}), {0, 0, 1}), nullptr);
    // A sloping line lands in the plane.
    auto line = tevbProjectCurveToPlane(ZkGeLineSeg3d({0, 0, 3}, {2, 0, 7}), {0, 0, 1});
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->type(), ZkGe::kLineSeg3d);
    EXPECT_TRUE(static_cast<ZkGeLineSeg3d&>(*line).endPoint().isEqualTo({2, 0, 0}));
    // A quarter arc in the XZ plane seen from above is a line from its start to its end.
    ZkGeCircArc3d upright({0, 0, 0}, {0, -1, 0}, {1, 0, 0}, 1.0, 0.0, pi / 2);
    auto edge = tevbProjectCurveToPlane(upright, {0, 0, 1});
    ASSERT_NE(edge, nullptr);
    EXPECT_EQ(edge->type(), ZkGe::kLineSeg3d);
    // A flat arc stays an arc with its midpoint.
    ZkGeCircArc3d flat({0, 0, 4}, {0, 0, 1}, {1, 0, 0}, 2.0, 0.0, pi);
    auto arc = tevbProjectCurveToPlane(flat, {0, 0, 1});
    ASSERT_NE(arc, nullptr);
    ASSERT_EQ(arc->type(), ZkGe::kCircArc3d);
    ZkGePoint3d mid;
    ASSERT_TRUE(tevbCurveMidPoint(mid, *arc));
    EXPECT_TRUE(mid.isEqualTo({0, 2, 0}));
    // A zero direction gives nothing.
    EXPECT_EQ(tevbProjectCurveToPlane(flat, {0, 0, 0}), nullptr);
}
