// Projections of lines and arcs onto the view plane.

#include "support/drawing.h"

#include "tessaly45/geometry/displaygeom.h"

#include "tevbase/profile.h"
#include "tevdisplay/drawcontext.h"
#include "zk/db/database.h"
#include "zk/db/polyline3d.h"
#include "zk/ge/matrix3d.h"
#include "zk/gi/recorder.h"

#include "zk/ge/circarc3d.h"
#include "zk/ge/line3d.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace geometry_displaygeom_test {

TEST(DisplayGeometry, ProjectionsKeepWhatShowsAndDropWhatCollapses) {
    const double pi = 3.14159265358979323846;
    // A vertical line seen from above is a point.
    EXPECT_EQ(tevbProjectCurveToPlane(ZkGeLineSeg3d({1, 1, 0}, {1, 1, 5}), {0, 0, 1}), nullptr);
    // A sloping line lands in the plane.
    auto line = tevbProjectCurveToPlane(ZkGeLineSeg3d({0, 0, 3}, {2, 0, 7}), {0, 0, 1});
    ASSERT_NE(line, nullptr);
    // The type is checked with a fatal assertion because the next line downcasts with static_cast,
    // which would be undefined behaviour on any other curve type.
    ASSERT_EQ(line->type(), ZkGe::kLineSeg3d);
    // The end (2, 0, 7) loses its height and keeps x and y, so it becomes (2, 0, 0).
    EXPECT_TRUE(static_cast<ZkGeLineSeg3d&>(*line).endPoint().isEqualTo({2, 0, 0}));
    // A quarter arc in the XZ plane seen from above is a line from its start to its end.
    ZkGeCircArc3d upright({0, 0, 0}, {0, -1, 0}, {1, 0, 0}, 1.0, 0.0, pi / 2);
    // With normal (0, -1, 0) and reference axis (1, 0, 0), the arc climbs from (1, 0, 0) to (0, 0,
    // 1). Seen along Z it covers x from 1 to 0 at y = 0, so a line segment is expected and not an
    // arc.
    auto edge = tevbProjectCurveToPlane(upright, {0, 0, 1});
    ASSERT_NE(edge, nullptr);
    EXPECT_EQ(edge->type(), ZkGe::kLineSeg3d);
    // A flat arc stays an arc with its midpoint.
    ZkGeCircArc3d flat({0, 0, 4}, {0, 0, 1}, {1, 0, 0}, 2.0, 0.0, pi);
    auto arc = tevbProjectCurveToPlane(flat, {0, 0, 1});
    ASSERT_NE(arc, nullptr);
    ASSERT_EQ(arc->type(), ZkGe::kCircArc3d);
    ZkGePoint3d mid;
    // The half circle has radius 2, so its midpoint is a quarter turn from (2, 0, 4), at (0, 2,
    // 4). Projection takes z to 0. Checking the midpoint also shows that the arc still bulges
    // towards +y, which its end points alone would not tell.
    ASSERT_TRUE(tevbCurveMidPoint(mid, *arc));
    EXPECT_TRUE(mid.isEqualTo({0, 2, 0}));
    // A zero direction gives nothing.
    EXPECT_EQ(tevbProjectCurveToPlane(flat, {0, 0, 0}), nullptr);
}

namespace {

// Builds a closed rectangle at z = 0 from two opposite corners. The polyline is allocated with new
// and the caller owns it; the test below frees its boxes through tevbDeletePolylines.
ZkDb3dPolyline* box(double x0, double y0, double x1, double y1) {
    return new ZkDb3dPolyline({{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}}, true);
}

} // namespace

TEST(DisplayGeometry, CurvesAreTrimmedWhereTheyLeaveTheOutlinesTheirEndsLieIn) {
    // Each box is {x0, y0, x1, y1}, passed on to box(). The start and end are those expected after
    // trimming a line that runs from (0, 0, 0) to (10, 0, 0).
    struct Case {
        const char* what;
        std::vector<std::array<double, 4>> boxes;
        Zkad::ErrorStatus status;
        ZkGePoint3d start, end;
    };
    // In the case with both ends in one outline, the first box spans x from -1 to 11 and holds the
    // whole line, so it trims nothing and sets the error status. The second spans -1 to 3 and
    // holds only the start, which still moves to x = 3. An error status therefore does not mean
    // that the curve was left untouched.
    const Case cases[] = {
        {"start inside", {{-1, -1, 2, 1}}, Zkad::eOk, {2, 0, 0}, {10, 0, 0}},
        {"end inside", {{8, -1, 11, 1}}, Zkad::eOk, {0, 0, 0}, {8, 0, 0}},
        {"both, in two outlines",
         {{-1, -1, 2, 1}, {8, -1, 11, 1}},
         Zkad::eOk,
         {2, 0, 0},
         {8, 0, 0}},
        {"both in one outline: 3, the others still trim",
         {{-1, -1, 11, 1}, {-1, -2, 3, 2}},
         Zkad::eInvalidInput,
         {3, 0, 0},
         {10, 0, 0}},
        {"an outline elsewhere", {{3, 5, 4, 6}}, Zkad::eOk, {0, 0, 0}, {10, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<ZkDb3dPolyline*> outlines;
        for (const auto& b : c.boxes)
            outlines.push_back(box(b[0], b[1], b[2], b[3]));
        outlines.push_back(nullptr); // passed over
        // The line is built anew for each case because trimming changes the curve in place.
        ZkGeLineSeg3d line({0, 0, 0}, {10, 0, 0});
        EXPECT_EQ(tevbIntersectPolylinesWithCurve(&line, outlines), c.status);
        EXPECT_TRUE(line.startPoint().isEqualTo(c.start));
        EXPECT_TRUE(line.endPoint().isEqualTo(c.end));
        // Deleting the polylines must also empty the vector, so that no dangling pointers stay
        // behind in it.
        tevbDeletePolylines(outlines);
        EXPECT_TRUE(outlines.empty());
    }

    // An arc keeps its sense: a half circle starting inside a box starts where it leaves it.
    const double pi = 3.14159265358979323846;
    // The arc runs from (5, 0, 0) over the top to (-5, 0, 0). It leaves the box through the edge y
    // = 1, where x = sqrt(25 - 1), about 4.9, which lies between the box's sides at 4 and 6. The
    // far end is outside the box and stays put.
    ZkGeCircArc3d arc({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 5.0, 0.0, pi);
    std::vector<ZkDb3dPolyline*> outlines = {box(4, -1, 6, 1)};
    ASSERT_EQ(tevbIntersectPolylinesWithCurve(&arc, outlines), Zkad::eOk);
    EXPECT_TRUE(arc.startPoint().isEqualTo({std::sqrt(24.0), 1, 0}));
    EXPECT_TRUE(arc.endPoint().isEqualTo({-5, 0, 0}));
    EXPECT_NEAR(arc.radius(), 5.0, 1e-9);
    tevbDeletePolylines(outlines);

    // A line of no length is refused even with no outlines to trim against, and so is a null
    // curve.
    ZkGeLineSeg3d point({1, 1, 1}, {1, 1, 1});
    EXPECT_EQ(tevbIntersectPolylinesWithCurve(&point, {}), Zkad::eInvalidInput);
    EXPECT_EQ(tevbIntersectPolylinesWithCurve(nullptr, {}), Zkad::eInvalidInput);
}

TEST(DisplayGeometry, CurvesAtElevationTakeTheExtentsTopOnlyWhenFlattened) {
    TestDrawing drawing;
    // The top of the extents is set to z = 12, a height that neither curve has, so a result at 12
    // can only come from the drawing.
    ASSERT_EQ(drawing.db().setExtmax({5, 5, 12}), Zkad::eOk);
    const double pi = 3.14159265358979323846;
    ZkGeLineSeg3d line({0, 0, 3}, {1, 0, 4});
    ZkGeCircArc3d arc({0, 0, 2}, {0, 0, 1}, {1, 0, 0}, 1.0, 0.0, pi);
    for (TevDrawContextClass cls :
         {TevDrawContextClass::kWorldDraw, TevDrawContextClass::kStream}) {
        // A fresh recorder for each context class keeps the count at two and the indices fixed:
        // the line is primitive 0 and the arc primitive 1.
        ZkGiRecorder rec;
        TevDrawContext ctx(&rec, drawing.get(), ZkGeVector3d::kZAxis, cls);
        ctx.setProxyGraphics(true);
        // A stream for proxy graphics draws flattened (draw mode 1).
        EXPECT_EQ(ctx.drawMode(), cls == TevDrawContextClass::kStream ? 1 : 0);
        // The curves' own heights (3 to 4 for the line, 2 for the arc) must be gone in both modes:
        // z is 12 when flattened and 0 otherwise.
        const double z = ctx.drawMode() == 1 ? 12.0 : 0.0;
        SCOPED_TRACE(ctx.drawMode());
        ASSERT_EQ(tevbDrawCurveAtElevation(line, &ctx), Zkad::eOk);
        ASSERT_EQ(tevbDrawCurveAtElevation(arc, &ctx), Zkad::eOk);
        ASSERT_EQ(rec.primitives().size(), 2u);
        EXPECT_DOUBLE_EQ(rec.primitives()[0].points[0].z, z);
        EXPECT_DOUBLE_EQ(rec.primitives()[0].points[1].z, z);
        EXPECT_EQ(rec.primitives()[1].kind, ZkGiPrimitiveKind::kCircularArc);
        EXPECT_DOUBLE_EQ(rec.primitives()[1].center.z, z);
    }
    // Degenerate pieces draw nothing; no context is refused.
    ZkGiRecorder rec;
    TevDrawContext ctx(&rec, drawing.get());
    // The vertical line collapses to a point when projected. That counts as success with nothing
    // recorded, not as an error.
    ASSERT_EQ(tevbDrawCurveAtElevation(ZkGeLineSeg3d({1, 1, 0}, {1, 1, 9}), &ctx), Zkad::eOk);
    EXPECT_TRUE(rec.primitives().empty());
    EXPECT_EQ(tevbDrawCurveAtElevation(line, nullptr), Zkad::eInvalidInput);
}

TEST(DisplayGeometry, AProfilesExtentLineIsTheDiagonalOfItsTurnedExtents) {
    TestDrawing drawing;
    ZkGiRecorder rec;
    TevDrawContext ctx(&rec, drawing.get());
    const double pi = 3.14159265358979323846;
    TevProfile profile;
    ASSERT_EQ(profile.makeRectangle(4, 2), Zkad::eOk);
    // The angle is held in a variable because the function takes it by pointer.
    const double quarter = pi / 2;
    // The rectangle is centred on the origin, with corners (-2, -1) and (2, 1). The quarter turn
    // makes its extents (-1, -2) to (1, 2), and the matrix then lifts the diagonal to z = 5.
    ASSERT_EQ(
        tevbDrawProfileExtentLine(&ctx, &profile, &quarter, ZkGeMatrix3d::translation({0, 0, 5})),
        Zkad::eOk);
    ASSERT_EQ(rec.primitives().size(), 1u);
    // Turned a quarter, the 4 x 2 rectangle is 2 wide and 4 high; the profile keeps the turn.
    EXPECT_TRUE(rec.primitives()[0].points[0].isEqualTo({-1, -2, 5}));
    EXPECT_TRUE(rec.primitives()[0].points[1].isEqualTo({1, 2, 5}));
    // The height was 2 before the call, so 4 shows that the turn was applied to the caller's
    // profile and not to a copy.
    EXPECT_NEAR(profile.height(), 4.0, 1e-9);
    EXPECT_EQ(tevbDrawProfileExtentLine(&ctx, nullptr, nullptr, ZkGeMatrix3d()),
              Zkad::eInvalidInput);
}

} // namespace geometry_displaygeom_test
