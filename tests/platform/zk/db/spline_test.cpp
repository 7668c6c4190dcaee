// The spline entity: its two forms, the curve protocol over them, the splines other curves
// give, and refusals.

#include "zk/db/arc.h"
#include "zk/db/line.h"
#include "zk/db/polyline3d.h"
#include "zk/db/spline.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/matrix3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace db_spline_test {

namespace {

// Arc angles are in radians, so the cases below write 30 degrees as kPi / 6 and 200 degrees as kPi
// * 200 / 180.
constexpr double kPi = 3.14159265358979323846;

// The curve test compares the spline with these same literals, so a value changed here has to be
// changed there too.
void giveTraits(ZkDbEntity& e) {
    e.setColorIndex(3);
    e.setLinetype("DASHED");
    e.setLinetypeScale(2.5);
    e.setVisibility(ZkDb::kInvisible);
    e.setLayer("Pipes");
}

} // namespace

// Lines, arcs and circles give splines that run over the same points from the same start to
// the same end, and carry the curve's traits.
TEST(ZkDbSplineTest, CurvesGiveSplinesOverTheirOwnPoints) {
    // Each case builds its curve through a factory, because the test takes ownership of a fresh
    // object per round. The degree is the one the resulting spline must have: 1 for a straight
    // line, 2 for circular shapes, which a rational quadratic can represent exactly.
    struct Case {
        const char* what;
        std::function<ZkDbCurve*()> make;
        int degree;
    };
    // The two arcs lie on either side of a half turn. One quadratic piece has the middle weight
    // cos(sweep / 2): about 0.97 for 30 degrees, but negative for 200, since cos(100 degrees) is
    // about -0.17. The longer arc and the full circle therefore need several pieces if all weights
    // are to stay positive.
    const Case cases[] = {
        {"line", [] { return new ZkDbLine({1, 2, 3}, {7, -1, 3}); }, 1},
        {"arc of 30 degrees",
         [] { return new ZkDbArc({1, 1, 0}, {0, 0, 1}, 2.0, 0.2, 0.2 + kPi / 6); }, 2},
        {"arc of 200 degrees, tilted",
         [] { return new ZkDbArc({0, 0, 4}, ZkGeVector3d(1, 0, 1).normal(), 3.0, 1.0,
                                 1.0 + kPi * 200 / 180); }, 2},
        {"circle", [] { return new ZkDbCircle({5, 0, 0}, {0, 1, 0}, 1.5); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<ZkDbCurve> curve(c.make());
        giveTraits(*curve);
        ZkDbSpline spline;
        ASSERT_EQ(curve->getSpline(spline), Zkad::eOk);
        EXPECT_FALSE(spline.hasFitData());
        EXPECT_EQ(spline.degree(), c.degree);
        EXPECT_EQ(spline.colorIndex(), 3);
        EXPECT_EQ(spline.layer(), "Pipes");
        EXPECT_EQ(spline.linetype(), "DASHED");
        EXPECT_EQ(spline.linetypeScale(), 2.5);
        EXPECT_EQ(spline.visibility(), ZkDb::kInvisible);
        // The ends are compared in order, start with start and end with end, so a spline running
        // backwards over an open curve fails here.
        ZkGePoint3d a, b;
        ASSERT_EQ(curve->getStartPoint(a), Zkad::eOk);
        ASSERT_EQ(spline.getStartPoint(b), Zkad::eOk);
        EXPECT_NEAR(a.distanceTo(b), 0.0, 1e-9);
        ASSERT_EQ(curve->getEndPoint(a), Zkad::eOk);
        ASSERT_EQ(spline.getEndPoint(b), Zkad::eOk);
        EXPECT_NEAR(a.distanceTo(b), 0.0, 1e-9);
        double start = 0.0, end = 0.0;
        spline.getStartParam(start);
        spline.getEndParam(end);
        // Seventeen samples, both ends included, are projected back onto the curve. This shows
        // that the spline lies on the curve without requiring equal parameters, since the two may
        // run at different speeds.
        for (int k = 0; k <= 16; ++k) {
            ZkGePoint3d on, back;
            ASSERT_EQ(spline.getPointAtParam(start + (end - start) * k / 16, on), Zkad::eOk);
            ASSERT_EQ(curve->getClosestPointTo(on, back), Zkad::eOk);
            EXPECT_NEAR(on.distanceTo(back), 0.0, 1e-9) << k;
        }
        // The lengths agree.
        double curveEnd = 0.0, curveLength = 0.0, splineLength = 0.0;
        // Points lying on the curve do not prove that all of it is covered, so the lengths are
        // compared as well. The tolerance is relative: the 200 degree arc of radius 3 is about
        // 10.47 long, which allows about 1e-5.
        curve->getEndParam(curveEnd);
        curve->getDistAtParam(curveEnd, curveLength);
        spline.getDistAtParam(end, splineLength);
        EXPECT_NEAR(splineLength, curveLength, 1e-6 * curveLength);
    }
    // Composite curves give none.
    ZkDbSpline untouched;
    EXPECT_EQ(ZkDb3dPolyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}).getSpline(untouched),
              Zkad::eNotApplicable);
    EXPECT_EQ(untouched.numControlPoints(), 0);
}

// A spline of fit data runs through its fit points; setting one form replaces the other; a
// spline answers the curve queries and moves under a matrix.
TEST(ZkDbSplineTest, FitDataAnswerTheCurveQueries) {
    // Both chords are 5 long: (3, 4) from the origin, then 5 along x. The parameters of the fit
    // points are therefore 0, 5 and 10.
    const std::vector<ZkGePoint3d> fit = {{0, 0, 0}, {3, 4, 0}, {8, 4, 0}};
    ZkDbSpline spline;
    // The control form goes in first so that the fit data have something to replace. Degree 1 with
    // two control points takes 2 + 1 + 1 = 4 knots.
    ASSERT_EQ(spline.setNurbsData(1, {{0, 0, 0}, {1, 0, 0}}, {0, 0, 1, 1}, {}), Zkad::eOk);
    ASSERT_EQ(spline.setFitData(fit, 4, 0.0, {1, 0, 0}, {}), Zkad::eOk);
    EXPECT_EQ(spline.numControlPoints(), 0);
    int degree = 0;
    std::vector<ZkGePoint3d> control;
    std::vector<double> knots, weights;
    EXPECT_EQ(spline.getNurbsData(degree, control, knots, weights), Zkad::eNotApplicable);
    std::vector<ZkGePoint3d> points;
    double tolerance = -1.0;
    ZkGeVector3d startTangent, endTangent;
    ASSERT_EQ(spline.getFitData(points, degree, tolerance, startTangent, endTangent), Zkad::eOk);
    EXPECT_EQ(points, fit);
    EXPECT_EQ(degree, 4);
    EXPECT_EQ(startTangent, ZkGeVector3d(1, 0, 0));

    double end = 0.0, param = 0.0;
    spline.getEndParam(end);
    EXPECT_DOUBLE_EQ(end, 10.0); // chords of 5 and 5
    // The middle fit point sits at the end of the first chord, hence at parameter 5.
    ASSERT_EQ(spline.getParamAtPoint(fit[1], param), Zkad::eOk);
    EXPECT_NEAR(param, 5.0, 1e-7);
    ZkGeVector3d deriv;
    // The derivative is normalized before the comparison, as the start tangent fixes its direction
    // here and its length is not under test.
    ASSERT_EQ(spline.getFirstDeriv(0.0, deriv), Zkad::eOk);
    EXPECT_NEAR((deriv.normal() - ZkGeVector3d(1, 0, 0)).length(), 0.0, 1e-12);
    // The parameter range ends at 10, and a value past it is refused, not clamped. The first
    // element of points merely serves as an output argument.
    EXPECT_EQ(spline.getPointAtParam(10.5, points.front()), Zkad::eInvalidInput);

    ZkDbExtents box;
    ASSERT_EQ(spline.getGeomExtents(box), Zkad::eOk);
    // The box has to contain the last fit point at x = 8. It may reach further, because a curve
    // can bulge beyond its fit points.
    EXPECT_GE(box.maxPoint.x, 8.0);

    ZkGeMatrix3d move;
    move.setToTranslation(ZkGeVector3d(0, 0, 2));
    ASSERT_EQ(spline.transformBy(move), Zkad::eOk);
    ZkGePoint3d start;
    spline.getStartPoint(start);
    EXPECT_EQ(start, ZkGePoint3d(0, 0, 2));

    // No carrier: intersections are not answered.
    std::vector<ZkGePoint3d> hits;
    // The line is placed in the plane z = 2, where the spline now lies, and stands at x = 4,
    // between the spline's ends at x = 0 and x = 8. The empty result thus stands for a refusal and
    // not for a miss.
    ZkDbLine across({4, -10, 2}, {4, 10, 2});
    EXPECT_EQ(spline.intersectWith(&across, hits), Zkad::eNotApplicable);
    EXPECT_EQ(across.intersectWith(&spline, hits), Zkad::eNotApplicable);
    EXPECT_TRUE(hits.empty());
}

TEST(ZkDbSplineTest, RefusedDataChangeNothing) {
    const std::vector<ZkGePoint3d> two = {{0, 0, 0}, {1, 0, 0}};
    struct Case {
        const char* what;
        std::function<Zkad::ErrorStatus(ZkDbSpline&)> set;
    };
    // Every entry breaks one rule of otherwise plausible data. In the knot case, two control
    // points of degree 1 need four knots and get three.
    const Case cases[] = {
        {"no fit points", [](ZkDbSpline& s) { return s.setFitData({}, 3, 0.0, {}, {}); }},
        {"one fit point",
         [](ZkDbSpline& s) { return s.setFitData({{1, 1, 1}}, 3, 0.0, {}, {}); }},
        {"fit degree 0", [&](ZkDbSpline& s) { return s.setFitData(two, 0, 0.0, {}, {}); }},
        {"negative fit tolerance",
         [&](ZkDbSpline& s) { return s.setFitData(two, 3, -1.0, {}, {}); }},
        {"tangent not a number",
         [&](ZkDbSpline& s) { return s.setFitData(two, 3, 0.0, {NAN, 0, 0}, {}); }},
        {"fit point not finite",
         [](ZkDbSpline& s) {
             return s.setFitData({{0, 0, 0}, {HUGE_VAL, 0, 0}}, 3, 0.0, {}, {});
         }},
        {"no control points", [](ZkDbSpline& s) { return s.setNurbsData(1, {}, {}, {}); }},
        {"knot count", [&](ZkDbSpline& s) { return s.setNurbsData(1, two, {0, 1, 1}, {}); }},
        {"negative weight",
         [&](ZkDbSpline& s) { return s.setNurbsData(1, two, {0, 0, 1, 1}, {1, -1}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZkDbSpline spline;
        // A fresh spline with valid fit data for each case, so that one case cannot hide what
        // another changed. The two counts below show that the refused call neither touched the fit
        // form nor left a control form behind.
        ASSERT_EQ(spline.setFitData({{0, 0, 0}, {2, 2, 0}}, 3, 0.5, {}, {}), Zkad::eOk);
        EXPECT_EQ(c.set(spline), Zkad::eInvalidInput);
        EXPECT_EQ(spline.numFitPoints(), 2);
        EXPECT_EQ(spline.numControlPoints(), 0);
    }
}

// A DXF stream listing more points than a spline may hold is refused at the bound.
TEST(ZkDbSplineTest, DxfListsPastTheBoundAreRefused) {
    ZkDbSpline plain;
    ZkDbDxfFiler dxf;
    ASSERT_EQ(plain.dxfOutFields(&dxf), Zkad::eOk);
    // The loop includes the bound itself and so writes kMaxPoints + 1 points, the smallest number
    // that has to be refused.
    for (uint32_t i = 0; i <= ZkDbSpline::kMaxPoints; ++i)
        dxf.writePoint3d(11, ZkGePoint3d(i, 0, 0));
    dxf.rewind();
    ZkDbSpline read;
    // The target already holds two fit points. A reader that stored points in the entity as they
    // arrived would lose them before it met the bound.
    ASSERT_EQ(read.setFitData({{0, 0, 0}, {2, 2, 0}}, 3, 0.5, {}, {}), Zkad::eOk);
    EXPECT_EQ(read.dxfInFields(&dxf), Zkad::eInvalidInput);
    EXPECT_EQ(read.numFitPoints(), 2);
}

} // namespace db_spline_test
