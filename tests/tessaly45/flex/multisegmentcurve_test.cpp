// The multi-segment member as a host curve beyond the walk: second derivatives, projections,
// its spline, the per-segment edits and the smooth path cut into polylines.

#include "tessaly45/flex/multisegment.h"

#include "support/closestalong.h"
#include "support/drawing.h"
#include "tessaly45/geometry/acisbody.h"
#include "tevmodeler/body.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tevbase/profile.h"
#include "tevdisplay/display.h"
#include "zk/db/arc.h"
#include "zk/db/line.h"
#include "zk/db/polyline3d.h"
#include "zk/db/spline.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/line3d.h"
#include "zk/ge/plane.h"
#include "zk/ge/spline3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>

namespace flex_multisegmentcurve_test {

namespace {

void expectNear(const ZkGePoint3d& a, const ZkGePoint3d& b, double tol = 1e-6) {
    EXPECT_NEAR(a.distanceTo(b), 0.0, tol) << "(" << a.x << "," << a.y << "," << a.z << ") vs ("
                                           << b.x << "," << b.y << "," << b.z << ")";
}

// A line of 10 along X, a quarter arc of radius 5 about (10,5,0), a line of 5 along Y; in no
// drawing.
std::unique_ptr<TevbDbMultiSegment> bent() {
    std::vector<std::unique_ptr<ZkGeCurve3d>> c;
    c.push_back(std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(0, 0, 0), ZkGePoint3d(10, 0, 0)));
    c.push_back(std::make_unique<ZkGeCircArc3d>(ZkGePoint3d(10, 5, 0), ZkGeVector3d::kZAxis,
                                                ZkGeVector3d(0, -1, 0), 5.0, 0.0, M_PI / 2));
    c.push_back(std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(15, 5, 0), ZkGePoint3d(15, 10, 0)));
    auto member = std::make_unique<TevbDbMultiSegment>();
    for (size_t i = 0; i < c.size(); ++i)
        EXPECT_EQ(member->setSegmentCurve(c[i], ZkGeVector3d::kZAxis, int32_t(i)), Zkad::eOk);
    member->setColorIndex(4);
    member->setLinetypeScale(2.0);
    return member;
}

const std::vector<ZkGePoint3d> kFit = {{0, 0, 0}, {4, 3, 0}, {8, 3, 0}, {12, 0, 0}};

// A member on a smooth path through kFit.
std::unique_ptr<TevbDbMultiSegment> smooth() {
    auto member = std::make_unique<TevbDbMultiSegment>();
    std::unique_ptr<ZkGeCurve3d> spline =
        std::make_unique<ZkGeNurbCurve3d>(kFit, ZkGeVector3d(1, 1, 0), ZkGeVector3d(1, 0, 0));
    EXPECT_EQ(member->setSmoothPath(spline, ZkGeVector3d::kZAxis), Zkad::eOk);
    return member;
}

} // namespace

TEST(TevbMultiSegmentCurve, SecondDerivativesAndProjectionsFollowTheSegments) {
    TestDrawing d;
    std::unique_ptr<TevbDbMultiSegment> member = bent();
    ZkGeVector3d deriv;
    ASSERT_EQ(member->getSecondDeriv(5.0, deriv), Zkad::eOk);
    EXPECT_FALSE(deriv.isZeroLength());
    EXPECT_NEAR(deriv.dotProduct(ZkGeVector3d::kXAxis), 0.0, 1e-9);
    const ZkGePoint3d onArc(10 + 5 * std::sqrt(0.5), 5 - 5 * std::sqrt(0.5), 0);
    ASSERT_EQ(member->getSecondDerivAt(onArc, deriv), Zkad::eOk);
    EXPECT_TRUE(deriv.isCodirectionalTo(ZkGePoint3d(10, 5, 0) - onArc));
    EXPECT_EQ(member->getSecondDerivAt(ZkGePoint3d(3, 3, 0), deriv), Zkad::eInvalidInput);

    const ZkGePlane raised(ZkGePoint3d(0, 0, 4), ZkGeVector3d::kZAxis);
    std::unique_ptr<ZkDbCurve> projected;
    ASSERT_EQ(member->getOrthoProjectedCurve(raised, projected), Zkad::eOk);
    ZkGePoint3d s, e;
    projected->getStartPoint(s);
    projected->getEndPoint(e);
    expectNear(s, {0, 0, 4});
    expectNear(e, {10, 0, 4});
    EXPECT_EQ(projected->colorIndex(), 4);
    EXPECT_EQ(projected->linetypeScale(), 2.0);
    ASSERT_EQ(member->getProjectedCurve(raised, ZkGeVector3d(0, 1, 1), projected), Zkad::eOk);
    projected->getEndPoint(e);
    expectNear(e, {10, 4, 4});
    // Segment 1 alone: the arc, raised.
    ASSERT_EQ(member->getSegmentOrthoProjectedCurve(raised, projected, 1), Zkad::eOk);
    projected->getEndPoint(e);
    expectNear(e, {15, 5, 4});
    EXPECT_EQ(projected->colorIndex(), 4);
    ASSERT_EQ(member->getSegmentProjectedCurve(raised, ZkGeVector3d::kZAxis, projected, 2),
              Zkad::eOk);
    projected->getEndPoint(e);
    expectNear(e, {15, 10, 4});
    EXPECT_EQ(member->getSegmentOrthoProjectedCurve(raised, projected, 3), Zkad::eInvalidInput);
    EXPECT_EQ(member->getSegmentOrthoProjectedCurve(raised, projected, -1), Zkad::eInvalidInput);
}

TEST(TevbMultiSegmentCurve, TheSplineIsTheFirstSegmentsOrTheSmoothPaths) {
    TestDrawing d;
    std::unique_ptr<TevbDbMultiSegment> member = bent();
    ZkDbSpline spline;
    ASSERT_EQ(member->getSpline(spline), Zkad::eOk);
    EXPECT_EQ(spline.degree(), 1);
    EXPECT_EQ(spline.colorIndex(), 4);
    ZkGePoint3d e;
    spline.getEndPoint(e);
    expectNear(e, {10, 0, 0});
    ZkDbSpline untouched;
    EXPECT_EQ(TevbDbMultiSegment().getSpline(untouched), Zkad::eInvalidInput);

    // A smooth path: the caller's control data give way to the fit data through the vertices.
    std::unique_ptr<TevbDbMultiSegment> curved = smooth();
    ASSERT_EQ(spline.setNurbsData(1, {{0, 0, 0}, {1, 0, 0}}, {0, 0, 1, 1}, {}), Zkad::eOk);
    ASSERT_EQ(curved->getSpline(spline), Zkad::eOk);
    std::vector<ZkGePoint3d> fit;
    int degree = 0;
    double tolerance = -1.0;
    ZkGeVector3d t0, t1;
    ASSERT_EQ(spline.getFitData(fit, degree, tolerance, t0, t1), Zkad::eOk);
    EXPECT_EQ(spline.numControlPoints(), 0);
    EXPECT_EQ(degree, 4);
    EXPECT_EQ(tolerance, 0.0);
    ASSERT_EQ(fit.size(), kFit.size());
    for (size_t k = 0; k < fit.size(); ++k)
        expectNear(fit[k], kFit[k]);
    EXPECT_TRUE(t1.normal().isEqualTo(ZkGeVector3d::kXAxis));
}

TEST(TevbMultiSegmentCurve, PerSegmentEditsTakeOneSegment) {
    TestDrawing d;
    std::unique_ptr<TevbDbMultiSegment> member = bent();
    struct Case {
        const char* what;
        std::function<Zkad::ErrorStatus(std::vector<std::unique_ptr<ZkGeCurve3d>>&)> edit;
        Zkad::ErrorStatus status;
        std::vector<std::pair<ZkGePoint3d, ZkGePoint3d>> ends;
    };
    const TevbDbMultiSegment& m = *member;
    const Case cases[] = {
        {"a line offset to its right",
         [&](auto& out) { return m.getSegmentOffsetCurves(1.0, out, 0); }, Zkad::eOk,
         {{{0, -1, 0}, {10, -1, 0}}}},
        {"an arc grown",
         [&](auto& out) { return m.getSegmentOffsetCurves(1.0, out, 1); }, Zkad::eOk,
         {{{10, -1, 0}, {16, 5, 0}}}},
        {"an arc shrunk to nothing",
         [&](auto& out) { return m.getSegmentOffsetCurves(-6.0, out, 1); }, Zkad::eInvalidInput,
         {}},
        {"an offset of no segment",
         [&](auto& out) { return m.getSegmentOffsetCurves(1.0, out, 3); }, Zkad::eInvalidInput,
         {}},
        {"a line cut at a point",
         [&](auto& out) { return m.getSegmentSplitCurvesAtPoints({{4, 0, 0}}, out, 0); },
         Zkad::eOk, {{{0, 0, 0}, {4, 0, 0}}, {{4, 0, 0}, {10, 0, 0}}}},
        {"a line cut at its own parameters",
         [&](auto& out) { return m.getSegmentSplitCurvesAtParams({1.0, 3.0}, out, 2); },
         Zkad::eOk,
         {{{15, 5, 0}, {15, 6, 0}}, {{15, 6, 0}, {15, 8, 0}}, {{15, 8, 0}, {15, 10, 0}}}},
        {"a point off the segment",
         [&](auto& out) { return m.getSegmentSplitCurvesAtPoints({{4, 4, 0}}, out, 0); },
         Zkad::eInvalidInput, {}},
        {"a split of no segment",
         [&](auto& out) { return m.getSegmentSplitCurvesAtParams({1.0}, out, 7); },
         Zkad::eInvalidInput, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::unique_ptr<ZkGeCurve3d>> out;
        EXPECT_EQ(c.edit(out), c.status);
        ASSERT_EQ(out.size(), c.ends.size());
        for (size_t k = 0; k < out.size(); ++k) {
            ZkGeInterval range;
            out[k]->getInterval(range);
            expectNear(out[k]->evalPoint(range.lowerBound()), c.ends[k].first);
            expectNear(out[k]->evalPoint(range.upperBound()), c.ends[k].second);
        }
    }
    // Extending a segment to one of its own parameters writes it back; one inside it is
    // refused, as is a segment that is not there.
    ASSERT_EQ(member->extendSegmentToParam(7.0, 2), Zkad::eOk);
    ZkGePoint3d e;
    member->getEndPoint(e);
    expectNear(e, {15, 12, 0});
    EXPECT_EQ(member->extendSegmentToParam(3.0, 2), Zkad::eInvalidInput);
    EXPECT_EQ(member->extendSegmentToParam(20.0, 5), Zkad::eInvalidInput);
    member->getEndPoint(e);
    expectNear(e, {15, 12, 0});
}

// Seen along a plane's normal every segment is asked in turn: the hits of all of them, the last
// segment's status.
TEST(TevbMultiSegmentCurve, ProjectedIntersectionAsksEverySegment) {
    TestDrawing d;
    std::unique_ptr<TevbDbMultiSegment> member = bent();
    // Raised above the chain: crosses the first line and, beyond the arc, the last line.
    const ZkDb3dPolyline raised({{5, -3, 7}, {5, 3, 7}, {20, 8, 7}});
    const ZkDbLine acrossFirst({5, -3, 0}, {5, 3, 0});
    // An arc standing in the member's plane (XY) is seen at a slant along (0, 1, 1).
    const ZkGeVector3d slant(0, 1, 1);
    auto lineThenArc = std::make_unique<TevbDbMultiSegment>();
    std::unique_ptr<ZkGeCurve3d> first =
        std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(0, 0, 0), ZkGePoint3d(10, 0, 0));
    std::unique_ptr<ZkGeCurve3d> second = std::make_unique<ZkGeCircArc3d>(
        ZkGePoint3d(10, 5, 0), ZkGeVector3d::kZAxis, ZkGeVector3d(0, -1, 0), 5.0, 0.0, M_PI / 2);
    ASSERT_EQ(lineThenArc->setSegmentCurve(first, ZkGeVector3d::kZAxis, 0), Zkad::eOk);
    ASSERT_EQ(lineThenArc->setSegmentCurve(second, ZkGeVector3d::kZAxis, 1), Zkad::eOk);
    const TevbDbMultiSegment empty;
    struct Case {
        const char* what;
        const TevbDbMultiSegment* member;
        const ZkDbEntity* other;
        ZkGeVector3d normal;
        Zkad::ErrorStatus status;
        std::vector<ZkGePoint3d> want;
    };
    const Case cases[] = {
        {"hits on two segments", member.get(), &raised, ZkGeVector3d::kZAxis, Zkad::eOk,
         {{5, 0, 0}, {15, 19.0 / 3.0, 0}}},
        {"the middle arc at a slant, the last line answers", member.get(), &acrossFirst, slant,
         Zkad::eOk, {{5, 0, 0}}},
        {"the last segment's status, the earlier hits kept", lineThenArc.get(), &acrossFirst,
         slant, Zkad::eNotApplicable, {{5, 0, 0}}},
        {"an empty chain", &empty, &raised, ZkGeVector3d::kZAxis, Zkad::eInvalidInput, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<ZkGePoint3d> got;
        EXPECT_EQ(c.member->intersectWith(c.other, ZkDb::kOnBothOperands,
                                          ZkGePlane(ZkGePoint3d(0, 0, -2), c.normal), got),
                  c.status);
        ASSERT_EQ(got.size(), c.want.size());
        for (size_t k = 0; k < got.size(); ++k) expectNear(got[k], c.want[k]);
    }
}

// On a smooth path the split gives polylines of the spline seen from above, cut where the
// points lie, in the spline's order whatever the points' order.
TEST(TevbMultiSegmentCurve, ASmoothPathSplitsIntoPolylines) {
    TestDrawing d;
    tevResetCurrentView();
    std::unique_ptr<TevbDbMultiSegment> member = smooth();
    struct Case {
        const char* what;
        std::vector<ZkGePoint3d> points;
        std::vector<std::pair<ZkGePoint3d, ZkGePoint3d>> ends;
    };
    const Case cases[] = {
        {"one point at a vertex", {kFit[1]}, {{kFit[0], kFit[1]}, {kFit[1], kFit[3]}}},
        {"two points given backwards",
         {kFit[2], kFit[1]},
         {{kFit[0], kFit[1]}, {kFit[1], kFit[2]}, {kFit[2], kFit[3]}}},
        {"a point off the path: the whole path", {{6, -20, 0}}, {{kFit[0], kFit[3]}}},
    };
    size_t whole = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::unique_ptr<ZkGeCurve3d>> out;
        ASSERT_EQ(member->splitCurveAtPoints(c.points, out), Zkad::eOk);
        if (out.size() == 1) whole = static_cast<const ZkGeNurbCurve3d&>(*out[0]).numControlPoints();
        ASSERT_EQ(out.size(), c.ends.size());
        for (size_t k = 0; k < out.size(); ++k) {
            ASSERT_EQ(out[k]->type(), ZkGe::kNurbCurve3d);
            const auto& poly = static_cast<const ZkGeNurbCurve3d&>(*out[k]);
            EXPECT_EQ(poly.degree(), 1);
            EXPECT_GE(poly.numControlPoints(), 2);
            expectNear(poly.controlPoints().front(), c.ends[k].first);
            expectNear(poly.controlPoints().back(), c.ends[k].second);
        }
    }
    EXPECT_GE(whole, 2u);
    std::vector<std::unique_ptr<ZkGeCurve3d>> none;
    EXPECT_EQ(member->splitCurveAtPoints({}, none), Zkad::eInvalidInput);
    EXPECT_TRUE(none.empty());
}

// The spline through the vertices, as the member hands it out: the fit points in world or in
// the member's own coordinates (the first line placed the member along (4, 3, 0)); none off a
// smooth path.
TEST(TevbMultiSegmentCurve, TheSplineThroughTheVerticesInEitherCoordinates) {
    TestDrawing d;
    std::unique_ptr<TevbDbMultiSegment> curved = smooth();
    std::unique_ptr<ZkGeNurbCurve3d> world = curved->getSplineThroughVertices(0, true);
    ASSERT_TRUE(world);
    ASSERT_EQ(world->fitPoints().size(), kFit.size());
    for (size_t k = 0; k < kFit.size(); ++k) expectNear(world->fitPoints()[k], kFit[k]);
    std::unique_ptr<ZkGeNurbCurve3d> local = curved->getSplineThroughVertices(0, false);
    ASSERT_TRUE(local);
    ASSERT_EQ(local->fitPoints().size(), kFit.size());
    expectNear(local->fitPoints()[0], {0, 0, 0});
    expectNear(local->fitPoints()[1], {5, 0, 0});
    EXPECT_FALSE(bent()->getSplineThroughVertices(0, true));
}

// A pick near a smooth path snaps onto the spline shown, not onto the straight pieces under it;
// a plain chain still answers its nearest segment's point.
TEST(TevbMultiSegmentCurve, ASmoothPathsClosestPointLiesOnTheSpline) {
    TestDrawing d;
    std::unique_ptr<TevbDbMultiSegment> curved = smooth();
    std::unique_ptr<ZkGeNurbCurve3d> spline = curved->getSplineThroughVertices(0, true);
    ASSERT_TRUE(spline);
    const ZkGeInterval range = spline->interval();
    const double lo = range.lowerBound(), hi = range.upperBound();
    // Within the first and last spans, where the spline bows away from the chords, and next to
    // the bend at (4, 3, 0).
    for (const double f : {0.12, 0.3, 0.36, 0.88}) {
        SCOPED_TRACE(f);
        const double t = lo + (hi - lo) * f;
        const ZkGePoint3d on = spline->evalPoint(t);
        ZkGeVector3d across = spline->firstDeriv(t).crossProduct(ZkGeVector3d::kZAxis);
        across.normalize();
        const ZkGePoint3d given = on + across * 0.05;
        ZkGePoint3d got;
        ASSERT_EQ(curved->getClosestPointTo(given, got), Zkad::eOk);
        expectNear(got, on, 1e-5);
        // The chords' nearest point lies elsewhere.
        double chordBest = -1.0;
        ZkGePoint3d chordPoint;
        for (int32_t i = 0; i < curved->getSegmentCount(); ++i) {
            std::unique_ptr<ZkDbCurve> piece = curved->getSegmentCurve(i);
            ASSERT_TRUE(piece);
            ZkGePoint3d near;
            ASSERT_EQ(piece->getClosestPointTo(given, near), Zkad::eOk);
            if (chordBest < 0.0 || near.distanceTo(given) < chordBest) {
                chordBest = near.distanceTo(given);
                chordPoint = near;
            }
        }
        EXPECT_GT(chordPoint.distanceTo(got), 1e-3);
    }

    ZkGePoint3d got;
    ASSERT_EQ(bent()->getClosestPointTo(ZkGePoint3d(16, 8, 3), got), Zkad::eOk);
    expectNear(got, {15, 8, 0});
    // The smooth-path flag on an empty chain: no spline to snap to.
    TevbDbMultiSegment empty;
    ASSERT_EQ(empty.setSmoothPath(true), Zkad::eOk);
    got = ZkGePoint3d(1, 2, 3);
    EXPECT_EQ(empty.getClosestPointTo(ZkGePoint3d::kOrigin, got), Zkad::eInvalidInput);
    expectNear(got, {1, 2, 3});
}

// Seen along a direction: a smooth path answers the spline's point seen nearest, a plain chain
// the segment seen nearest; a direction of zero length is refused.
TEST(TevbMultiSegmentCurve, TheClosestPointSeenAlongADirection) {
    TestDrawing d;
    std::unique_ptr<TevbDbMultiSegment> curved = smooth();
    std::unique_ptr<ZkGeNurbCurve3d> spline = curved->getSplineThroughVertices(0, true);
    ASSERT_TRUE(spline);
    const ZkGeInterval range = spline->interval();
    const double lo = range.lowerBound(), hi = range.upperBound();
    const ZkGeVector3d slant(0, 1, 1);
    // Far out along the slant from a spline point: seen along it, that point; in space the
    // nearest point lies near the spline's top instead (not so at its middle).
    for (const double f : {0.12, 0.5, 0.88}) {
        SCOPED_TRACE(f);
        const ZkGePoint3d on = spline->evalPoint(lo + (hi - lo) * f);
        const ZkGePoint3d given = on + slant * 30.0;
        ZkGePoint3d got, plain;
        ASSERT_EQ(curved->getClosestPointTo(given, slant, got), Zkad::eOk);
        expectNear(got, on, 1e-6);
        ASSERT_EQ(curved->getClosestPointTo(given, plain), Zkad::eOk);
        if (f != 0.5) {
            EXPECT_GT(plain.distanceTo(on), 1e-2);
        }
    }

    std::unique_ptr<TevbDbMultiSegment> member = bent();
    const double r = 5 / std::sqrt(20.0);
    struct Case {
        const char* name;
        ZkGePoint3d given;
        ZkGeVector3d direction;
        bool extend;
        ZkGePoint3d want;
    } cases[] = {
        {"from high above, the arc", {12, 1, 50}, ZkGeVector3d::kZAxis, false,
         {10 + 2 * r, 5 - 4 * r, 0}},
        {"from below, the last line", {16, 8, -3}, ZkGeVector3d::kZAxis, false, {15, 8, 0}},
        {"along X the first line is one spot, the arc edge-on", {20, 8, 0}, {1, 0, 0}, false,
         {15, 8, 0}},
        {"before the start", {-3, 1, 0}, ZkGeVector3d::kZAxis, false, {0, 0, 0}},
        {"before the start, extended", {-3, 1, 0}, ZkGeVector3d::kZAxis, true, {-3, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZkGePoint3d got;
        ASSERT_EQ(member->getClosestPointTo(c.given, c.direction, got, c.extend), Zkad::eOk);
        expectNear(got, c.want);
    }

    ZkGePoint3d untouched(1, 2, 3);
    const ZkGeVector3d none(0, 0, 0);
    EXPECT_EQ(member->getClosestPointTo(ZkGePoint3d::kOrigin, none, untouched),
              Zkad::eInvalidInput);
    EXPECT_EQ(curved->getClosestPointTo(ZkGePoint3d::kOrigin, none, untouched),
              Zkad::eInvalidInput);
    TevbDbMultiSegment empty;
    ASSERT_EQ(empty.setSmoothPath(true), Zkad::eOk);
    EXPECT_EQ(empty.getClosestPointTo(ZkGePoint3d::kOrigin, slant, untouched),
              Zkad::eInvalidInput);
    expectNear(untouched, {1, 2, 3});
}

// The queries the host's curve class leaves out, answered over the chain: distance at a point,
// point at a distance, first derivative at a point; planarity of the whole chain; no area.
TEST(TevbMultiSegmentCurve, DistancesDerivativesAtPointsPlanarityAndArea) {
    TestDrawing d;
    std::unique_ptr<TevbDbMultiSegment> member = bent();
    double dist = -1.0;
    ASSERT_EQ(member->getDistAtPoint(ZkGePoint3d(15, 7, 0), dist), Zkad::eOk);
    EXPECT_NEAR(dist, 10 + 5 * M_PI / 2 + 2, 1e-6);
    EXPECT_EQ(member->getDistAtPoint(ZkGePoint3d(3, 3, 0), dist), Zkad::eInvalidInput);
    ZkGePoint3d at;
    ASSERT_EQ(member->getPointAtDist(10 + 5 * M_PI / 4, at), Zkad::eOk);
    const ZkGePoint3d onArc(10 + 5 * std::sqrt(0.5), 5 - 5 * std::sqrt(0.5), 0);
    expectNear(at, onArc);
    EXPECT_EQ(member->getPointAtDist(100.0, at), Zkad::eInvalidInput);
    ZkGeVector3d deriv;
    ASSERT_EQ(member->getFirstDerivAt(onArc, deriv), Zkad::eOk);
    EXPECT_TRUE(deriv.isCodirectionalTo(ZkGeVector3d(1, 1, 0)));
    ASSERT_EQ(member->getFirstDerivAt(ZkGePoint3d(15, 7, 0), deriv), Zkad::eOk);
    EXPECT_TRUE(deriv.isCodirectionalTo(ZkGeVector3d::kYAxis));
    EXPECT_EQ(member->getFirstDerivAt(ZkGePoint3d(3, 3, 0), deriv), Zkad::eInvalidInput);

    auto chainOf = [](const std::vector<ZkGePoint3d>& corners) {
        auto m = std::make_unique<TevbDbMultiSegment>();
        for (size_t k = 0; k + 1 < corners.size(); ++k) {
            std::unique_ptr<ZkGeCurve3d> c =
                std::make_unique<ZkGeLineSeg3d>(corners[k], corners[k + 1]);
            EXPECT_EQ(m->setSegmentCurve(c, ZkGeVector3d::kZAxis, int32_t(k)), Zkad::eOk);
        }
        return m;
    };
    // An arc standing up from the end of a line along X leaves the line's plane.
    auto standing = chainOf({{0, 0, 0}, {10, 0, 0}});
    std::unique_ptr<ZkGeCurve3d> up = std::make_unique<ZkGeCircArc3d>(
        ZkGePoint3d(10, 5, 0), ZkGeVector3d::kXAxis, ZkGeVector3d(0, -1, 0), 5.0, 0.0, M_PI / 2);
    ASSERT_EQ(standing->setSegmentCurve(up, ZkGeVector3d::kZAxis, 1), Zkad::eOk);
    const struct {
        const char* what;
        std::unique_ptr<TevbDbMultiSegment> member;
        bool planar;
    } cases[] = {
        {"lines and an arc in XY", bent(), true},
        {"a rise out of the plane", chainOf({{0, 0, 0}, {10, 0, 0}, {10, 0, 5}, {10, 5, 5}}), false},
        {"a slanted plane", chainOf({{0, 0, 0}, {10, 0, 10}, {10, 5, 10}, {0, 5, 0}}), true},
        {"along one line", chainOf({{0, 0, 0}, {4, 4, 4}, {9, 9, 9}}), true},
        {"an arc standing up", std::move(standing), false},
        {"no segments", std::make_unique<TevbDbMultiSegment>(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.member->isPlanar(), c.planar);
        EXPECT_FALSE(c.member->isPeriodic());
    }
    double area = 7.0;
    EXPECT_EQ(member->getArea(area), Zkad::eNotImplementedYet);
    EXPECT_EQ(area, 7.0);
}

// The per-segment settings and the sampled path reach the implementation through the member.
TEST(TevbMultiSegmentCurve, PerSegmentSettingsPassThroughTheMember) {
    TestDrawing d;
    std::unique_ptr<TevbDbMultiSegment> member = bent();
    ASSERT_EQ(member->setStartJustificationSize(2.5, 1), Zkad::eOk);
    ASSERT_EQ(member->setEndJustificationSize(3.5, 2), Zkad::eOk);
    EXPECT_EQ(member->getStartJustificationSize(1), 2.5);
    EXPECT_EQ(member->getEndJustificationSize(2), 3.5);
    EXPECT_EQ(member->setStartJustificationSize(1.0, 3), Zkad::eInvalidInput);
    auto profile = std::make_unique<TevProfile>();
    ASSERT_EQ(profile->makeRectangle(10.0, 6.0), Zkad::eOk);
    ASSERT_EQ(member->setEndProfile(std::move(profile), 1), Zkad::eOk);
    ASSERT_TRUE(member->getEndProfile(1));
    EXPECT_EQ(member->getEndProfile(1), member->getImpForRead()->getEndProfile(1));
    EXPECT_FALSE(member->getStartProfile(1));
    ASSERT_TRUE(member->getSegment(2));
    EXPECT_EQ(member->getSegment(2), member->getImpForWrite()->getSegment(2));
    EXPECT_FALSE(member->getSegment(3));
    std::vector<ZkGePoint3d> samples;
    ASSERT_EQ(member->getSamplePolyline(samples, ZkGeVector3d::kZAxis, ZkGeMatrix3d::kIdentity),
              Zkad::eOk);
    ASSERT_GE(samples.size(), 4u);
    expectNear(samples.front(), {0, 0, 0});
    expectNear(samples.back(), {15, 10, 0});

    // The nearest segment (the earlier at a joint) and the layout tool's geometry, segment 0.
    const struct {
        ZkGePoint3d point;
        int32_t segment;
    } nearest[] = {{{3, -1, 0}, 0}, {{10, 0, 0}, 0}, {{14, 2, 5}, 1}, {{16, 6, 0}, 2},
                   {{14, 9, 0}, 2}};
    for (const auto& n : nearest)
        EXPECT_EQ(member->getNearestSegment(n.point), member->getSegment(n.segment))
            << n.point.x << " " << n.point.y;
    TevbDbMultiSegment empty;
    EXPECT_FALSE(empty.getNearestSegment(ZkGePoint3d::kOrigin));
    EXPECT_TRUE(member->hasLayoutToolGeometry());
    std::unique_ptr<ZkDbCurve> tool = member->getLayoutToolGeometry();
    ASSERT_TRUE(tool);
    ZkGePoint3d s, e;
    tool->getStartPoint(s);
    tool->getEndPoint(e);
    expectNear(s, {0, 0, 0});
    expectNear(e, {10, 0, 0});
    EXPECT_FALSE(empty.getLayoutToolGeometry());
}

// Growing the chain through the member: a curve appended at the end, a sweep inserted and
// re-seated in the member's coordinates; the bodies and their drawing reach the implementation.
TEST(TevbMultiSegmentCurve, GrowingTheChainAndItsBodiesThroughTheMember) {
    TestDrawing d;
    std::unique_ptr<TevbDbMultiSegment> member = bent();
    std::unique_ptr<ZkGeCurve3d> tail =
        std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(15, 10, 0), ZkGePoint3d(15, 14, 0));
    ASSERT_EQ(member->appendCurveSegment(tail, ZkGeVector3d::kZAxis), Zkad::eOk);
    EXPECT_EQ(member->getSegmentCount(), 4);
    ZkGePoint3d end;
    ASSERT_EQ(member->getEndPoint(end), Zkad::eOk);
    expectNear(end, {15, 14, 0});

    auto sweep = std::make_unique<TevbGeCurveSweep>();
    std::unique_ptr<ZkGeCurve3d> lead =
        std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(-4, 0, 0), ZkGePoint3d(0, 0, 0));
    ASSERT_EQ(sweep->setPathFromCurve(lead, ZkGeVector3d::kZAxis), Zkad::eOk);
    ASSERT_EQ(member->insertSegment(0, std::move(sweep)), Zkad::eOk);
    EXPECT_EQ(member->getSegmentCount(), 5);
    ZkGePoint3d start;
    ASSERT_EQ(member->getStartPoint(start), Zkad::eOk);
    expectNear(start, {-4, 0, 0});
    EXPECT_EQ(member->insertSegment(9, std::make_unique<TevbGeCurveSweep>()), Zkad::eInvalidInput);
    EXPECT_EQ(member->insertSegment(0, nullptr), Zkad::eNullObjectPointer);
    EXPECT_EQ(member->getSegmentCount(), 5);

    // No segment is flagged: the flagged solid is refused, as the implementation refuses it.
    TevbAcisBody solid;
    EXPECT_EQ(member->getSolidFlagged(solid), Zkad::eInvalidInput);
    Facetmodeler::Body viaMember, viaImp;
    EXPECT_EQ(member->getBody(viaMember), member->getImpForWrite()->getFacet(viaImp));
    // Without a context each draw answers as the implementation's own does.
    TevbImpMultiSegment* imp = member->getImpForWrite();
    using Draw = Zkad::ErrorStatus (TevbDbMultiSegment::*)(TevDrawContext*);
    using ImpDraw = Zkad::ErrorStatus (TevbImpMultiSegment::*)(TevDrawContext*);
    const std::pair<Draw, ImpDraw> draws[] = {
        {&TevbDbMultiSegment::drawFacet, &TevbImpMultiSegment::drawFacet},
        {&TevbDbMultiSegment::drawFacetUnflagged, &TevbImpMultiSegment::drawFacetUnflagged},
        {&TevbDbMultiSegment::drawFacetFlagged, &TevbImpMultiSegment::drawFacetFlagged},
        {&TevbDbMultiSegment::drawOwnBody, &TevbImpMultiSegment::drawOwnBody},
        {&TevbDbMultiSegment::drawInsulationBody, &TevbImpMultiSegment::drawInsulationBody},
        {&TevbDbMultiSegment::drawLiningBody, &TevbImpMultiSegment::drawLiningBody},
    };
    for (const auto& draw : draws)
        EXPECT_EQ((member.get()->*draw.first)(nullptr), (imp->*draw.second)(nullptr));
    using DrawLines = Zkad::ErrorStatus (TevbDbMultiSegment::*)(TevDrawContext*, bool);
    using ImpDrawLines = Zkad::ErrorStatus (TevbImpMultiSegment::*)(TevDrawContext*, bool);
    const std::pair<DrawLines, ImpDrawLines> lines[] = {
        {&TevbDbMultiSegment::drawOwnHaloedLines, &TevbImpMultiSegment::drawOwnHaloedLines},
        {&TevbDbMultiSegment::drawInsulationHaloedLines,
         &TevbImpMultiSegment::drawInsulationHaloedLines},
        {&TevbDbMultiSegment::drawLiningHaloedLines, &TevbImpMultiSegment::drawLiningHaloedLines},
        {&TevbDbMultiSegment::drawFlaggedHaloedLines,
         &TevbImpMultiSegment::drawFlaggedHaloedLines},
        {&TevbDbMultiSegment::drawNestedOutline, &TevbImpMultiSegment::drawNestedOutline},
        {&TevbDbMultiSegment::drawFlexPattern, &TevbImpMultiSegment::drawFlexPattern},
    };
    for (const auto& draw : lines)
        EXPECT_EQ((member.get()->*draw.first)(nullptr, true), (imp->*draw.second)(nullptr, true));
}

// Seen along a direction the segments' answers are ranked by how far they are seen from the
// given point (across the direction), not by their distance in space; a segment that cannot be
// seen along the direction leaves the answer unknown.
TEST(TevbMultiSegmentCurve, AlongADirectionTheSegmentSeenNearestWins) {
    TestDrawing d;
    auto chain = [](std::vector<std::unique_ptr<ZkGeCurve3d>> c) {
        auto member = std::make_unique<TevbDbMultiSegment>();
        for (size_t i = 0; i < c.size(); ++i)
            EXPECT_EQ(member->setSegmentCurve(c[i], ZkGeVector3d::kZAxis, int32_t(i)), Zkad::eOk);
        return member;
    };
    // A line on the ground, a rise and a line 50 up. From (5, 1, 60) straight down the ground
    // line is seen nearest (1 across), though the upper line lies nearer in space (about 21).
    std::vector<std::unique_ptr<ZkGeCurve3d>> rising;
    rising.push_back(std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(0, 0, 0), ZkGePoint3d(10, 0, 0)));
    rising.push_back(
        std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(10, 0, 0), ZkGePoint3d(30, 20, 50)));
    rising.push_back(
        std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(30, 20, 50), ZkGePoint3d(0, 20, 50)));
    ZkGePoint3d got;
    ASSERT_EQ(chain(std::move(rising))->getClosestPointTo({5, 1, 60}, ZkGeVector3d::kZAxis, got),
              Zkad::eOk);
    expectNear(got, {5, 0, 0});

    // A line, then an arc that cannot be seen along a slanted direction (an ellipse): the arc's
    // status, the output untouched.
    std::vector<std::unique_ptr<ZkGeCurve3d>> bend;
    bend.push_back(std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(0, 0, 0), ZkGePoint3d(10, 0, 0)));
    bend.push_back(std::make_unique<ZkGeCircArc3d>(ZkGePoint3d(10, 5, 0), ZkGeVector3d::kZAxis,
                                                   ZkGeVector3d(0, -1, 0), 5.0, 0.0, M_PI / 2));
    got = ZkGePoint3d(99, 99, 99);
    EXPECT_EQ(chain(std::move(bend))->getClosestPointTo({4, 0, 5}, ZkGeVector3d(0, 1, 1), got),
              Zkad::eNotApplicable);
    expectNear(got, {99, 99, 99});

    // The rule every chain of pieces answers by.
    auto member = std::make_unique<TevbDbMultiSegment>();
    int32_t i = 0;
    for (auto& piece : closestAlongPieces())
        ASSERT_EQ(member->setSegmentCurve(piece, ZkGeVector3d::kZAxis, i++), Zkad::eOk);
    expectClosestPointAlongRule(*member);
}

} // namespace flex_multisegmentcurve_test
