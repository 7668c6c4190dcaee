#include "tessaly45/flex/multisegment.h"
#include "tessaly45/flex/multisegmentstyle.h"

#include "support/curvepoints.h"
#include "support/profileshapes.h"
#include "support/drawing.h"
#include "support/generated.h"
#include "support/placements.h"
#include "support/rigidmotions.h"
#include "tessaly45/base/drawingdata.h"
#include "tessaly45/geometry/acisbody.h"
#include "tessaly45/geometry/bodydraw.h"
#include "tessaly45/geometry/bodymakers.h"
#include "tevbase/dependents.h"
#include "zk/db/line.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/family/memberbodies.h"
#include "tessaly45/geometry/sweepbody.h"
#include "tevbase/profile.h"
#include "tevmodeler/body.h"
#include "solidkernel/outcome.h"
#include "zk/ge/boundblock.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/line3d.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/plane.h"
#include "zk/ge/spline3d.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iomanip>
#include <functional>
#include <string>

namespace flex_multisegmentbodies_test {

namespace {

void expectNear(const ZkGePoint3d& a, const ZkGePoint3d& b, double tol = 1e-9) {
    EXPECT_NEAR(a.distanceTo(b), 0.0, tol) << "(" << a.x << "," << a.y << "," << a.z << ") vs ("
                                           << b.x << "," << b.y << "," << b.z << ")";
}

std::unique_ptr<ZkGeCurve3d> line(const ZkGePoint3d& a, const ZkGePoint3d& b) {
    return std::make_unique<ZkGeLineSeg3d>(a, b);
}

// A smooth member through the fit points (tangents along the first and last legs), every piece
// round of radius r, appended to the drawing's model space.
ZkDbObjectId appendSmoothMember(TestDrawing& d, const std::vector<ZkGePoint3d>& fit, double r) {
    auto* member = new TevbDbMultiSegment;
    std::unique_ptr<ZkGeCurve3d> spline =
        std::make_unique<ZkGeNurbCurve3d>(fit, fit[1] - fit[0], fit.back() - fit[fit.size() - 2]);
    EXPECT_EQ(member->setSmoothPath(spline, ZkGeVector3d::kZAxis), Zkad::eOk);
    TevbImpMultiSegment* own = member->getImpForWrite();
    for (int32_t i = 0; i < own->getSegmentCount(); ++i)
        EXPECT_EQ(own->setStartProfile(circleProfile(r), i), Zkad::eOk);
    return d.appendToModelSpace(member);
}

// A member in model space from curves written in order, every segment with a round profile of
// radius 1.
struct Chain {
    TestDrawing d;
    ZkDbObjectId id;
    explicit Chain(std::vector<std::unique_ptr<ZkGeCurve3d>> curves) {
        auto* member = new TevbDbMultiSegment;
        for (size_t i = 0; i < curves.size(); ++i)
            EXPECT_EQ(member->setSegmentCurve(curves[i], ZkGeVector3d::kZAxis, int32_t(i)),
                      Zkad::eOk);
        TevbImpMultiSegment* imp = member->getImpForWrite();
        for (int32_t i = 0; i < imp->getSegmentCount(); ++i)
            EXPECT_EQ(imp->setStartProfile(circleProfile(1.0), i), Zkad::eOk);
        id = d.appendToModelSpace(member);
    }
};

// A line of 10 along X, a quarter arc of radius 5 about (10,5,0), a line of 5 along Y.
std::vector<std::unique_ptr<ZkGeCurve3d>> bentCurves() {
    std::vector<std::unique_ptr<ZkGeCurve3d>> c;
    c.push_back(line({0, 0, 0}, {10, 0, 0}));
    c.push_back(std::make_unique<ZkGeCircArc3d>(ZkGePoint3d(10, 5, 0), ZkGeVector3d::kZAxis,
                                                ZkGeVector3d(0, -1, 0), 5.0, 0.0, M_PI / 2));
    c.push_back(line({15, 5, 0}, {15, 10, 0}));
    return c;
}

// The same turning right: the quarter arc about (10,-5,0) is drawn about -Z.
std::vector<std::unique_ptr<ZkGeCurve3d>> rightBentCurves() {
    std::vector<std::unique_ptr<ZkGeCurve3d>> c;
    c.push_back(line({0, 0, 0}, {10, 0, 0}));
    c.push_back(std::make_unique<ZkGeCircArc3d>(ZkGePoint3d(10, -5, 0), -ZkGeVector3d::kZAxis,
                                                ZkGeVector3d(0, 1, 0), 5.0, 0.0, M_PI / 2));
    c.push_back(line({15, -5, 0}, {15, -10, 0}));
    return c;
}

std::vector<std::unique_ptr<ZkGeCurve3d>> straightCurves() {
    std::vector<std::unique_ptr<ZkGeCurve3d>> c;
    c.push_back(line({0, 0, 0}, {10, 0, 0}));
    c.push_back(line({10, 0, 0}, {20, 0, 0}));
    return c;
}

// A smooth member written from a fit-data spline (its lines between the fit points).
struct SmoothChain {
    TestDrawing d;
    TevbDbMultiSegment* member = new TevbDbMultiSegment;
    ZkDbObjectId id;
    std::vector<ZkGePoint3d> fit{{0, 0, 0}, {4, 3, 0}, {8, 3, 0}, {12, 0, 0}};
    SmoothChain() {
        std::unique_ptr<ZkGeCurve3d> spline =
            std::make_unique<ZkGeNurbCurve3d>(fit, ZkGeVector3d(1, 1, 0), ZkGeVector3d(1, 0, 0));
        EXPECT_EQ(member->setSmoothPath(spline, ZkGeVector3d::kZAxis), Zkad::eOk);
        TevbImpMultiSegment* imp = member->getImpForWrite();
        for (int32_t i = 0; i < imp->getSegmentCount(); ++i)
            EXPECT_EQ(imp->setStartProfile(circleProfile(0.5), i), Zkad::eOk);
        id = d.appendToModelSpace(member);
        member = nullptr;
        EXPECT_EQ(TevbDbMultiSegment::openAndCast(member, id, ZkDb::kForWrite), Zkad::eOk);
    }
};

} // namespace

TEST(TevbMultiSegmentBodies, TheSplineRunsThroughTheVerticesWithTheEndTangents) {
    SmoothChain c;
    TevbImpMultiSegment* imp = c.member->getImpForWrite();
    std::unique_ptr<ZkGeNurbCurve3d> spline = imp->getSplineThroughVertices(0, true);
    ASSERT_TRUE(spline);
    ASSERT_EQ(spline->numFitPoints(), 4);
    for (int k = 0; k < 4; ++k)
        expectNear(spline->fitPoints()[size_t(k)], c.fit[size_t(k)]);
    ZkGeVector3d t0, t1;
    spline->getFitTangents(t0, t1);
    EXPECT_TRUE(t0.normal().isEqualTo(ZkGeVector3d(1, 1, 0).normal()));
    EXPECT_TRUE(t1.normal().isEqualTo(ZkGeVector3d(1, 0, 0)));
    // Kind 2 has no spline; nor has a member without the flag.
    EXPECT_FALSE(imp->getSplineThroughVertices(2, true));
    ASSERT_EQ(imp->setSmoothPath(false), Zkad::eOk);
    EXPECT_FALSE(imp->getSplineThroughVertices(0, true));
    c.member->close();
}

TEST(TevbMultiSegmentBodies, OneVertexGivesNoSplineAndTheBodyComesFromTheSegments) {
    std::vector<std::unique_ptr<ZkGeCurve3d>> curves;
    curves.push_back(line({0, 0, 0}, {10, 0, 0}));
    Chain c(std::move(curves));
    TevbDbMultiSegment* m = nullptr;
    ASSERT_EQ(TevbDbMultiSegment::openAndCast(m, c.id, ZkDb::kForWrite), Zkad::eOk);
    TevbImpMultiSegment* imp = m->getImpForWrite();
    ASSERT_EQ(imp->setSmoothPath(true), Zkad::eOk);
    imp->getSegment(0)->setFlagBit17(true);
    imp->getSegment(0)->setFlagBit18(false);
    EXPECT_FALSE(imp->getSplineThroughVertices(0, true));
    TevbAcisBody body;
    ASSERT_EQ(imp->getSolid(body), Zkad::eOk);
    EXPECT_NEAR(body.getVolume(), M_PI * 10, M_PI * 10 * 2e-3);
    EXPECT_EQ(imp->smoothBuildFailures() & 1u, 1u);
    m->close();
}

TEST(TevbMultiSegmentBodies, ResamplingKeepsTheFitPointsAsVertices) {
    SmoothChain c;
    TevbImpMultiSegment* imp = c.member->getImpForWrite();
    ASSERT_EQ(imp->resampleFromSpline(), Zkad::eOk);
    ASSERT_GT(imp->getSegmentCount(), 3);
    std::vector<ZkGePoint3d> vertices;
    ASSERT_EQ(imp->getVertices(vertices, false), Zkad::eOk);
    // Each fit point is a marked vertex; inner ones end one piece and start the next.
    std::vector<ZkGePoint3d> unique;
    for (const ZkGePoint3d& p : vertices)
        if (unique.empty() || !unique.back().isEqualTo(p)) unique.push_back(p);
    ASSERT_EQ(unique.size(), c.fit.size());
    for (size_t k = 0; k < unique.size(); ++k)
        expectNear(unique[k], c.fit[k], 1e-9);
    // The pieces run on: each starts where the last ended.
    for (int32_t i = 1; i < imp->getSegmentCount(); ++i)
        expectNear(imp->getSegment(i)->getCurveStartPoint(),
                   imp->getSegment(i - 1)->getCurveEndPoint());
    EXPECT_FALSE(imp->getSegment(0)->getStartFaceNormal().isZeroLength());
    c.member->close();
}

// A changed smooth chain is rebuilt from its spline when it closes: sampled pieces through the
// same fit points, each piece keeping the chain's profile; a second change rebuilds the same
// pieces. A chain without the flag keeps its segments.
TEST(TevbMultiSegmentBodies, AChangedSmoothChainIsResampledWhenItCloses) {
    TestDrawing d;
    const std::vector<ZkGePoint3d> fit{{0, 0, 0}, {4, 3, 0}, {8, 3, 0}, {12, 0, 0}};
    auto* member = new TevbDbMultiSegment;
    std::unique_ptr<ZkGeCurve3d> spline =
        std::make_unique<ZkGeNurbCurve3d>(fit, ZkGeVector3d(1, 1, 0), ZkGeVector3d(1, 0, 0));
    ASSERT_EQ(member->setSmoothPath(spline, ZkGeVector3d::kZAxis), Zkad::eOk);
    TevbImpMultiSegment* own = member->getImpForWrite();
    ASSERT_EQ(own->getSegmentCount(), 3); // the lines between the fit points, until it closes
    for (int32_t i = 0; i < own->getSegmentCount(); ++i)
        ASSERT_EQ(own->setStartProfile(circleProfile(0.5), i), Zkad::eOk);
    const ZkDbObjectId id = d.appendToModelSpace(member);

    std::vector<ZkGePoint3d> first;
    {
        ZkDbObjectPointer<TevbDbMultiSegment> m(id, ZkDb::kForRead);
        const TevbImpMultiSegment* imp = m->getImpForRead();
        ASSERT_GT(imp->getSegmentCount(), 3);
        // The piece ends are samples of the spline (both in the member's coordinates).
        std::unique_ptr<ZkGeNurbCurve3d> path = imp->getSplineThroughVertices(0, false);
        ASSERT_TRUE(path);
        ASSERT_EQ(path->numFitPoints(), 4);
        const double tol = 1e-6;
        for (int32_t i = 0; i < imp->getSegmentCount(); ++i) {
            const TevbGeCurveSweep* piece = imp->getSegment(i);
            EXPECT_NE(piece->getStartProfile(), nullptr) << i;
            const ZkGePoint3d end = piece->getCurveEndPoint();
            EXPECT_LE(path->evalPoint(path->paramOf(end)).distanceTo(end), tol) << i;
            first.push_back(end);
        }
        std::unique_ptr<ZkGeNurbCurve3d> world = imp->getSplineThroughVertices(0, true);
        for (size_t k = 0; k < fit.size(); ++k)
            expectNear(world->fitPoints()[k], fit[k], 1e-9);
    }
    {
        ZkDbObjectPointer<TevbDbMultiSegment> m(id, ZkDb::kForWrite);
        ASSERT_EQ(m->setInsulationThickness(0.25), Zkad::eOk);
    }
    {
        ZkDbObjectPointer<TevbDbMultiSegment> m(id, ZkDb::kForWrite);
        TevbImpMultiSegment* imp = m->getImpForWrite();
        ASSERT_EQ(size_t(imp->getSegmentCount()), first.size());
        for (int32_t i = 0; i < imp->getSegmentCount(); ++i)
            expectNear(imp->getSegment(i)->getCurveEndPoint(), first[size_t(i)], 1e-9);
        TevbAcisBody body;
        EXPECT_EQ(imp->getSolid(body), Zkad::eOk);
    }

    Chain bent(bentCurves());
    {
        ZkDbObjectPointer<TevbDbMultiSegment> m(bent.id, ZkDb::kForWrite);
        ASSERT_EQ(m->setInsulationThickness(0.25), Zkad::eOk);
    }
    ZkDbObjectPointer<TevbDbMultiSegment> m(bent.id, ZkDb::kForRead);
    EXPECT_EQ(m->getImpForRead()->getSegmentCount(), 3);
    EXPECT_EQ(m->getImpForRead()->getSegment(1)->getPathType(), TevbImpMultiSegment::kArcPath);
}

TEST(TevbMultiSegmentBodies, WithoutTheSmoothFlagResamplingChangesNothing) {
    Chain c(bentCurves());
    TevbDbMultiSegment* m = nullptr;
    ASSERT_EQ(TevbDbMultiSegment::openAndCast(m, c.id, ZkDb::kForWrite), Zkad::eOk);
    TevbImpMultiSegment* imp = m->getImpForWrite();
    ASSERT_EQ(imp->resampleFromSpline(), Zkad::eOk);
    EXPECT_EQ(imp->getSegmentCount(), 3);
    EXPECT_EQ(imp->getSegment(1)->getPathType(), TevbImpMultiSegment::kArcPath);
    m->close();
}

TEST(TevbMultiSegmentBodies, TheSamplePolylineIsThePathProjectedWithoutRepeats) {
    std::vector<std::unique_ptr<ZkGeCurve3d>> curves;
    curves.push_back(line({0, 0, 2}, {10, 0, 2}));
    curves.push_back(line({10, 0, 2}, {10, 10, 6}));
    Chain c(std::move(curves));
    TevbDbMultiSegment* m = nullptr;
    ASSERT_EQ(TevbDbMultiSegment::openAndCast(m, c.id, ZkDb::kForRead), Zkad::eOk);
    const TevbImpMultiSegment* imp = m->getImpForRead();
    std::vector<ZkGePoint3d> points;
    ASSERT_EQ(imp->getSamplePolyline(points, ZkGeVector3d::kZAxis, ZkGeMatrix3d()), Zkad::eOk);
    ASSERT_EQ(points.size(), 3u);
    expectNear(points[0], {0, 0, 0});
    expectNear(points[1], {10, 0, 0});
    expectNear(points[2], {10, 10, 0});
    // Seen along the first line, it collapses to one point: too few for a polyline.
    std::vector<ZkGePoint3d> one;
    m->close();
    TestDrawing d;
    TevbDbMultiSegment lone;
    std::unique_ptr<ZkGeCurve3d> l = line({0, 0, 0}, {10, 0, 0});
    ASSERT_EQ(lone.setSegmentCurve(l, ZkGeVector3d::kZAxis, 0), Zkad::eOk);
    EXPECT_EQ(lone.getImpForRead()->getSamplePolyline(one, ZkGeVector3d::kXAxis, ZkGeMatrix3d()),
              Zkad::eInvalidInput);
}

TEST(TevbMultiSegmentBodies, SolidsMatchTheirClosedFormsByKind) {
    const double pi = M_PI;
    struct Case {
        const char* name;
        bool bent;
        int kind;
        bool solidUnion;
        double volume;
        ZkGePoint3d lo, hi;
    } cases[] = {
        {"straight, all", false, 0, true, pi * 20, {0, -1, -1}, {20, 1, 1}},
        {"straight, separate lumps", false, 0, false, pi * 20, {0, -1, -1}, {20, 1, 1}},
        {"bent, all", true, 0, true, pi * (15 + 2.5 * pi), {0, -1, -1}, {16, 10, 1}},
        {"bent, unflagged lines", true, 1, true, pi * 15, {0, -1, -1}, {16, 10, 1}},
        {"bent, flagged arc", true, 2, true, pi * 2.5 * pi, {9.9, -1, -1}, {16, 5.1, 1}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Chain c(k.bent ? bentCurves() : straightCurves());
        TevbDbMultiSegment* m = nullptr;
        ASSERT_EQ(TevbDbMultiSegment::openAndCast(m, c.id, ZkDb::kForWrite), Zkad::eOk);
        TevbImpMultiSegment* imp = m->getImpForWrite();
        ASSERT_EQ(imp->setSolidUnion(k.solidUnion), Zkad::eOk);
        if (k.bent) {
            imp->getSegment(1)->setFlagBit3(true);
            imp->setHasFlaggedSegments(true);
        }
        TevbAcisBody body;
        ASSERT_EQ(imp->getSolidBody(body, k.kind), Zkad::eOk);
        EXPECT_TRUE(body.isSolid());
        EXPECT_NEAR(body.getVolume(), k.volume, k.volume * 3e-3);
        ZkGeBoundBlock3d box;
        ASSERT_EQ(body.getBoundingBox(box), Zkad::eOk);
        if (k.kind != 2) {
            expectNear(box.getMinPoint(), k.lo, 2e-2);
            expectNear(box.getMaxPoint(), k.hi, 2e-2);
        }
        // The facet body of the kind agrees.
        Facetmodeler::Body facets;
        ASSERT_EQ(imp->getFacetBody(facets, k.kind), Zkad::eOk);
        EXPECT_NEAR(facets.volume(), k.volume, k.volume * 2e-2);
        m->close();
    }
}

// A flexible duct's line, quarter arc and line turning right: the solid and the facet body are
// the left turn's mirrored in y = 0, each piece there, united or kept as separate lumps.
TEST(TevbMultiSegmentBodies, ALineArcLineTurningRightIsTheLeftTurnMirrored) {
    const double pi = M_PI;
    const double volume = pi * (15 + 2.5 * pi);
    struct Case {
        const char* name;
        bool right;
        bool solidUnion;
    } cases[] = {
        {"left, united", false, true},
        {"right, united", true, true},
        {"left, separate lumps", false, false},
        {"right, separate lumps", true, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Chain c(k.right ? rightBentCurves() : bentCurves());
        TevbDbMultiSegment* m = nullptr;
        ASSERT_EQ(TevbDbMultiSegment::openAndCast(m, c.id, ZkDb::kForWrite), Zkad::eOk);
        TevbImpMultiSegment* imp = m->getImpForWrite();
        ASSERT_EQ(imp->setSolidUnion(k.solidUnion), Zkad::eOk);
        const double side = k.right ? -1.0 : 1.0;
        const ZkGePoint3d lo(0, k.right ? -10 : -1, -1), hi(16, k.right ? 1 : 10, 1);
        TevbAcisBody body;
        ASSERT_EQ(imp->getSolidBody(body, 0), Zkad::eOk);
        EXPECT_TRUE(body.isSolid());
        EXPECT_NEAR(body.getVolume(), volume, volume * 3e-3);
        ZkGeBoundBlock3d box;
        ASSERT_EQ(body.getBoundingBox(box), Zkad::eOk);
        expectNear(box.getMinPoint(), lo, 2e-2);
        expectNear(box.getMaxPoint(), hi, 2e-2);
        // Every piece is there: the first line's middle, the arc's and the last line's.
        for (const ZkGePoint3d& p :
             {ZkGePoint3d(5, 0, 0),
              ZkGePoint3d(10 + 5 * std::sqrt(0.5), side * (5 - 5 * std::sqrt(0.5)), 0),
              ZkGePoint3d(15, side * 7.5, 0)}) {
            TevbAcisBody probe;
            ASSERT_EQ(probe.createBlock(p - ZkGeVector3d(0.1, 0.1, 0.1), {0.2, 0.2, 0.2}),
                      Zkad::eOk);
            TevbAcisBody copy;
            ASSERT_EQ(copy.copyFrom(&body), Zkad::eOk);
            ASSERT_EQ(copy.intersect(&probe), Zkad::eOk);
            EXPECT_NEAR(copy.getVolume(), 0.008, 1e-6) << "at (" << p.x << ", " << p.y << ")";
        }
        Facetmodeler::Body facets;
        ASSERT_EQ(imp->getFacetBody(facets, 0), Zkad::eOk);
        EXPECT_NEAR(facets.volume(), volume, volume * 2e-2);
        m->close();
    }
}

// A move keeps every body the chain built in its own frame (the solids and facet bodies of the
// kinds, the insulation and lining), carried to the new place when taken: nothing is built
// again.
TEST(TevbMultiSegmentBodies, RepeatsComeFromTheCellsAndAMoveKeepsTheOwnFrameBodies) {
    Chain c(straightCurves());
    const ZkDbObjectId style = c.d.add(new TevbDbMultiSegmentStyle);
    TevbDbMultiSegment* m = nullptr;
    ASSERT_EQ(TevbDbMultiSegment::openAndCast(m, c.id, ZkDb::kForWrite), Zkad::eOk);
    TevbImpMultiSegment* imp = m->getImpForWrite();
    using Cell = TevbImpMultiSegment;
    // Without a style there is no insulation body.
    ASSERT_EQ(imp->setInsulationThickness(0.5), Zkad::eOk);
    TevbAcisBody refused;
    EXPECT_EQ(imp->getSolidInsulationBody(refused), Zkad::eInvalidInput);
    EXPECT_TRUE(refused.isNull());
    ASSERT_EQ(imp->setStyleId(style), Zkad::eOk);

    TevbAcisBody solid, insulation;
    ASSERT_EQ(imp->getSolid(solid), Zkad::eOk);
    ASSERT_EQ(imp->getSolidInsulationBody(insulation), Zkad::eOk);
    EXPECT_NEAR(insulation.getVolume(), M_PI * 2.25 * 20, M_PI * 2.25 * 20 * 3e-3);
    EXPECT_EQ(imp->cell(Cell::kSolidBodyCell).getState(), TevCacheCell::kCurrent);
    EXPECT_EQ(imp->cell(Cell::kSolidInsulationCell).getState(), TevCacheCell::kCurrent);
    TevbAcisBody again;
    ASSERT_EQ(imp->getSolid(again), Zkad::eOk);
    EXPECT_NEAR(again.getVolume(), solid.getVolume(), 1e-9);

    Facetmodeler::Body facets;
    ASSERT_EQ(imp->getFacetBody(facets, 0), Zkad::eOk);
    EXPECT_EQ(imp->cell(Cell::kFacetBodyCell).getState(), TevCacheCell::kCurrent);

    ZkGeMatrix3d move;
    move.setToTranslation(ZkGeVector3d(0, 0, 7));
    ASSERT_EQ(m->transformBy(move), Zkad::eOk);
    for (int k : {Cell::kSolidBodyCell, Cell::kFacetBodyCell, Cell::kSolidInsulationCell})
        EXPECT_EQ(imp->cell(k).getState(), TevCacheCell::kCurrent) << k;
    // The kept bodies are carried to the member's new place.
    struct Taken {
        const char* name;
        double radius;
        std::function<Zkad::ErrorStatus(ZkGeBoundBlock3d&, double&)> take;
    };
    const Taken taken[] = {
        {"solid", 1.0,
         [&](ZkGeBoundBlock3d& box, double& volume) {
             TevbAcisBody body;
             const Zkad::ErrorStatus es = imp->getSolid(body);
             volume = body.getVolume();
             return es == Zkad::eOk ? body.getBoundingBox(box) : es;
         }},
        {"insulation", 1.5,
         [&](ZkGeBoundBlock3d& box, double& volume) {
             TevbAcisBody body;
             const Zkad::ErrorStatus es = imp->getSolidInsulationBody(body);
             volume = body.getVolume();
             return es == Zkad::eOk ? body.getBoundingBox(box) : es;
         }},
        {"facet body", 1.0,
         [&](ZkGeBoundBlock3d& box, double& volume) {
             Facetmodeler::Body body;
             const Zkad::ErrorStatus es = imp->getFacetBody(body, 0);
             volume = body.volume();
             ZkGePoint3d low, high;
             if (es != Zkad::eOk || !body.extents(low, high)) return Zkad::eInvalidInput;
             box.set(low, high);
             return es;
         }},
    };
    for (const Taken& t : taken) {
        SCOPED_TRACE(t.name);
        ZkGeBoundBlock3d box;
        double volume = 0.0;
        ASSERT_EQ(t.take(box, volume), Zkad::eOk);
        EXPECT_NEAR(box.getMinPoint().z, 7 - t.radius, 2e-2);
        EXPECT_NEAR(box.getMaxPoint().z, 7 + t.radius, 2e-2);
        EXPECT_NEAR(volume, M_PI * t.radius * t.radius * 20,
                    M_PI * t.radius * t.radius * 20 * 3e-3);
    }
    EXPECT_NEAR(facets.volume(), M_PI * 20, M_PI * 20 * 3e-3);
    m->close();
}

// Each placement setter is a move: the extents go stale, the united bodies and the haloed lines
// are emptied, the bodies kept in segment coordinates (the kinds' solids and facet bodies, the
// insulation) stay. A member moved by setLocation has its solid at the new place.
TEST(TevbMultiSegmentBodies, EveryPlacementSetterEmptiesThePlacedBodies) {
    using Cell = TevbImpMultiSegment;
    struct Case {
        const char* name;
        std::function<Zkad::ErrorStatus(TevbImpMultiSegment&)> set;
    };
    ZkGeMatrix3d frame;
    frame.setCoordSystem(ZkGePoint3d(0, 0, 7), ZkGeVector3d::kXAxis, ZkGeVector3d::kYAxis,
                         ZkGeVector3d::kZAxis);
    const std::vector<Case> cases{
        {"setLocation",
         [](TevbImpMultiSegment& m) {
             return m.setLocation({0, 0, 7});
         }},
        {"setRotation", [](TevbImpMultiSegment& m) { return m.setRotation(M_PI / 2); }},
        {"setScaleFactor",
         [](TevbImpMultiSegment& m) { return m.setScaleFactor(ZkGeScale3d(2, 2, 2)); }},
        {"setNormal", [](TevbImpMultiSegment& m) { return m.setNormal(ZkGeVector3d(0, 1, 1)); }},
        {"setCoordSystem", [&](TevbImpMultiSegment& m) { return m.setCoordSystem(frame); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Chain chain(straightCurves());
        const ZkDbObjectId style = chain.d.add(new TevbDbMultiSegmentStyle);
        ZkDbObjectPointer<TevbDbMultiSegment> m(chain.id, ZkDb::kForWrite);
        ASSERT_TRUE(m);
        TevbImpMultiSegment* imp = m->getImpForWrite();
        ASSERT_EQ(imp->setStyleId(style), Zkad::eOk);
        ASSERT_EQ(imp->setInsulationThickness(0.5), Zkad::eOk);
        TevbAcisBody solid, insulation, united;
        Facetmodeler::Body sheets, facets;
        bool solidMade = false, sheetsMade = false;
        ASSERT_EQ(imp->getSolid(solid), Zkad::eOk);
        ASSERT_EQ(imp->getFacetBody(facets, 0), Zkad::eOk);
        ASSERT_EQ(imp->getSolidInsulationBody(insulation), Zkad::eOk);
        ASSERT_EQ(imp->buildUnitedBody(united, solidMade, sheets, sheetsMade, 1, 0.0), Zkad::eOk);
        ASSERT_EQ(imp->cell(Cell::kSolidBodyCell).getState(), TevCacheCell::kCurrent);
        ASSERT_EQ(imp->updateExtents(), Zkad::eOk);
        ASSERT_FALSE(imp->isExtentsStale());

        ASSERT_EQ(c.set(*imp), Zkad::eOk);
        EXPECT_TRUE(imp->isExtentsStale());
        for (int k : {Cell::kUnitedSolidCell, Cell::kUnitedFacetCell})
            EXPECT_NE(imp->cell(k).getState(), TevCacheCell::kCurrent) << k;
        for (int k : {Cell::kSolidBodyCell, Cell::kFacetBodyCell, Cell::kSolidInsulationCell})
            EXPECT_EQ(imp->cell(k).getState(), TevCacheCell::kCurrent) << k;
    }

    // The member's own edge case: moved to z 7, its solid is built there, not where it was.
    Chain chain(straightCurves());
    ZkDbObjectPointer<TevbDbMultiSegment> m(chain.id, ZkDb::kForWrite);
    TevbImpMultiSegment* imp = m->getImpForWrite();
    TevbAcisBody before;
    ASSERT_EQ(imp->getSolid(before), Zkad::eOk);
    ASSERT_EQ(imp->setLocation({0, 0, 7}), Zkad::eOk);
    TevbAcisBody after;
    ASSERT_EQ(imp->getSolid(after), Zkad::eOk);
    ZkGeBoundBlock3d box;
    ASSERT_EQ(after.getBoundingBox(box), Zkad::eOk);
    EXPECT_NEAR(box.getMinPoint().z, 6.0, 2e-2);
    EXPECT_NEAR(box.getMaxPoint().z, 8.0, 2e-2);
}

// A chain with a member that depends on it has that member cut out of its bodies where the chain
// stands: moved away from the member, its solid and facet body are whole; moved back, cut again.
TEST(TevbMultiSegmentBodies, ACutBodyServesThePlacementItWasCutAt) {
    Chain c(straightCurves());
    auto* crossing = new TevbDbMultiSegment;
    std::unique_ptr<ZkGeCurve3d> across = line({10, -5, 0}, {10, 5, 0});
    ASSERT_EQ(crossing->setSegmentCurve(across, ZkGeVector3d::kZAxis, 0), Zkad::eOk);
    ASSERT_EQ(crossing->getImpForWrite()->setStartProfile(circleProfile(0.5), 0), Zkad::eOk);
    const ZkDbObjectId dependent = c.d.appendToModelSpace(crossing);
    auto* service = tevbDrawingPart<TevDependencyService>(c.d.get());
    ASSERT_TRUE(service);
    ASSERT_EQ(service->addDependent(c.id, dependent), Zkad::eOk);
    ZkDbObjectPointer<TevbDbMultiSegment> m(c.id, ZkDb::kForWrite);
    ASSERT_TRUE(m);
    TevbImpMultiSegment* imp = m->getImpForWrite();
    const double whole = M_PI * 20;
    auto volumes = [&](double& solid, double& facet) {
        TevbAcisBody body;
        ASSERT_EQ(imp->getSolid(body), Zkad::eOk);
        solid = body.getVolume();
        Facetmodeler::Body facets;
        ASSERT_EQ(imp->getFacetBody(facets, 0), Zkad::eOk);
        facet = facets.volume();
    };
    const ZkGeMatrix3d away = ZkGeMatrix3d::translation(ZkGeVector3d(0, 0, 7));
    const struct Step {
        const char* name;
        ZkGeMatrix3d move;
        bool cut;
    } steps[] = {{"as drawn", ZkGeMatrix3d::kIdentity, true},
                 {"moved away", away, false},
                 {"moved back", away.inverse(), true}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_EQ(m->transformBy(step.move), Zkad::eOk);
        for (int repeat = 0; repeat < 2; ++repeat) {
            double solid = 0.0, facet = 0.0;
            volumes(solid, facet);
            if (step.cut) {
                EXPECT_LT(solid, whole * 0.99);
                EXPECT_LT(facet, whole * 0.99);
            } else {
                EXPECT_NEAR(solid, whole, whole * 3e-3);
                EXPECT_NEAR(facet, whole, whole * 3e-3);
            }
        }
    }
}

// The united body of the chain: separate lumps (no solid union) give the whole chain as a solid,
// kept in its cell for the next call; kind 0 with an offset is grown and cached apart; another
// kind and offset is built without a cell.
TEST(TevbMultiSegmentBodies, TheUnitedBodyIsTheWholeChainCachedPerKindAndOffset) {
    using Cell = TevbImpMultiSegment;
    Chain chain(straightCurves());
    ZkDbObjectPointer<TevbDbMultiSegment> m(chain.id, ZkDb::kForWrite);
    TevbImpMultiSegment* imp = m->getImpForWrite();
    ASSERT_EQ(imp->setSolidUnion(false), Zkad::eOk);
    TevbAcisBody solid;
    Facetmodeler::Body sheets;
    bool solidMade = false, sheetsMade = false;
    ASSERT_EQ(imp->buildUnitedBody(solid, solidMade, sheets, sheetsMade, 1, 0.0), Zkad::eOk);
    ASSERT_TRUE(solidMade);
    EXPECT_FALSE(sheetsMade);
    EXPECT_NEAR(solid.getVolume(), M_PI * 20, M_PI * 20 * 3e-3);
    EXPECT_EQ(imp->cell(Cell::kUnitedSolidCell).getState(), TevCacheCell::kCurrent);
    TevbAcisBody again;
    ASSERT_EQ(imp->buildUnitedBody(again, solidMade, sheets, sheetsMade, 1, 0.0), Zkad::eOk);
    ASSERT_TRUE(solidMade);
    EXPECT_NEAR(again.getVolume(), solid.getVolume(), 1e-9);

    TevbAcisBody grown;
    ASSERT_EQ(imp->buildUnitedBody(grown, solidMade, sheets, sheetsMade, 0, 0.5), Zkad::eOk);
    ASSERT_TRUE(solidMade);
    EXPECT_NEAR(grown.getVolume(), M_PI * 2.25 * 20, M_PI * 2.25 * 20 * 3e-3);
    EXPECT_EQ(imp->cell(Cell::kUnitedSolidInsulationCell).getState(), TevCacheCell::kCurrent);

    TevbAcisBody uncached;
    ASSERT_EQ(imp->buildUnitedBody(uncached, solidMade, sheets, sheetsMade, 0, 0.0), Zkad::eOk);
    EXPECT_TRUE(solidMade);
    EXPECT_NE(imp->cell(Cell::kUnitedSolidLiningCell).getState(), TevCacheCell::kCurrent);
}

TEST(TevbMultiSegmentBodies, AFailingBuildLeavesTheCallersBodyEmptyAndOwned) {
    Chain c(straightCurves());
    TevbDbMultiSegment* m = nullptr;
    ASSERT_EQ(TevbDbMultiSegment::openAndCast(m, c.id, ZkDb::kForWrite), Zkad::eOk);
    TevbImpMultiSegment* imp = m->getImpForWrite();
    using Cell = TevbImpMultiSegment;
    // A body that held something before.
    auto filled = [] {
        auto b = std::make_unique<TevbAcisBody>();
        EXPECT_EQ(b->createSphere(ZkGePoint3d(50, 50, 50), 1.0), Zkad::eOk);
        return b;
    };
    // A kernel failure at any step of the build: the body is left empty, nothing is cached.
    int failures = 0;
    for (int n = 1; n <= 12; ++n) {
        SCOPED_TRACE(n);
        std::unique_ptr<TevbAcisBody> body = filled();
        sk_fail_call(n, 337);
        const Zkad::ErrorStatus es = imp->getSolid(*body);
        sk_fail_next_call(0);
        if (es == Zkad::eOk) {
            EXPECT_TRUE(body->isSolid());
            imp->invalidateCache();
            continue;
        }
        ++failures;
        EXPECT_TRUE(body->isNull());
        EXPECT_NE(imp->cell(Cell::kSolidBodyCell).getState(), TevCacheCell::kCurrent);
    }
    EXPECT_GT(failures, 0);
    std::unique_ptr<TevbAcisBody> body;
    // Flagged solids need flagged segments.
    body = filled();
    EXPECT_EQ(imp->getSolidFlagged(*body), Zkad::eInvalidInput);
    EXPECT_TRUE(body->isNull());
    // No insulation: nothing built, the body untouched.
    body = filled();
    EXPECT_EQ(imp->getSolidInsulationBody(*body), Zkad::eOk);
    EXPECT_FALSE(body->isNull());
    // The next build works again.
    ASSERT_EQ(imp->getSolid(*body), Zkad::eOk);
    EXPECT_NEAR(body->getVolume(), M_PI * 20, M_PI * 20 * 3e-3);
    m->close();
}

TEST(TevbMultiSegmentBodies, TheSmoothPathSweepsAlongTheSpline) {
    SmoothChain c;
    TevbImpMultiSegment* imp = c.member->getImpForWrite();
    TevbAcisBody body;
    ASSERT_EQ(imp->getSolid(body), Zkad::eOk);
    EXPECT_EQ(imp->smoothBuildFailures() & 1u, 0u);
    std::unique_ptr<ZkGeNurbCurve3d> spline = imp->getSplineThroughVertices(0, true);
    ZkGeInterval range;
    spline->getInterval(range);
    const double length = spline->length(range.lowerBound(), range.upperBound());
    // The body follows the path sampled at the drawing's sampling tolerance, or finer for a
    // member small for it (this one, 1 across, at a twentieth of that), its chords running short
    // of the spline where it bends (pieces whose corners the sweep mitres), and starting and
    // ending with short runs along the spline's end tangents.
    const double tolerance = tevbCoveredSweepTolerance(c.d.get(), 1.0);
    ASSERT_LT(tolerance, tevbSkinChordTolerance(c.d.get()));
    const std::vector<ZkGePoint3d> sampled = tevbCoveredSweepPath(*spline, tolerance, 1.0 * 0.125);
    ASSERT_GE(sampled.size(), 3u);
    // It passes by the points drawn within that tolerance, where the drawing's tolerance alone
    // leaves them far off.
    auto missed = [&](const std::vector<ZkGePoint3d>& line) {
        double worst = 0.0;
        for (const ZkGePoint3d& p : c.fit) {
            double best = HUGE_VAL;
            for (size_t i = 0; i + 1 < line.size(); ++i) {
                const ZkGeVector3d chord = line[i + 1] - line[i];
                const double f =
                    std::clamp((p - line[i]).dotProduct(chord) / chord.lengthSqrd(), 0.0, 1.0);
                best = std::min(best, p.distanceTo(line[i] + chord * f));
            }
            worst = std::max(worst, best);
        }
        return worst;
    };
    ASSERT_GT(missed(tevbCoveredSweepPath(*spline, tevbSkinChordTolerance(c.d.get()), 0.125)), 0.3);
    EXPECT_LE(missed(sampled), tolerance * 1.1);
    double chords = 0;
    for (size_t i = 1; i < sampled.size(); ++i)
        chords += sampled[i].distanceTo(sampled[i - 1]);
    // The section stands square to the start tangent, from which the spline's first chord leaves
    // askew; it travels along that tangent first, and so square to the path: the body is the
    // whole section times the chords' length.
    const std::vector<ZkGePoint3d> chordsOnly = tevbCoveredSweepPath(*spline, tolerance, 0.0);
    const ZkGeVector3d leaving = spline->firstDeriv(range.lowerBound()).normal();
    ASSERT_LT(leaving.dotProduct((chordsOnly[1] - chordsOnly[0]).normal()), 1.0 - 1e-4);
    EXPECT_TRUE(sampled[1].isEqualTo(sampled[0] + leaving * 0.125));
    EXPECT_NEAR(body.getVolume(), M_PI * 0.25 * chords, M_PI * 0.25 * chords * 1e-6);
    // The facet body follows the same spline.
    Facetmodeler::Body facets;
    ASSERT_EQ(imp->getFacet(facets), Zkad::eOk);
    EXPECT_EQ(imp->smoothBuildFailures() & 8u, 0u);
    // Its path is sampled at the drawing's sampling tolerance, so its chords run a little short.
    EXPECT_NEAR(facets.volume(), M_PI * 0.25 * length, M_PI * 0.25 * length * 0.1);
    c.member->close();
}

TEST(TevbMultiSegmentBodies, MemberWalksFindChainsWithTheirInsulation) {
    Chain c(straightCurves());
    {
        TevbDbMultiSegment* m = nullptr;
        ASSERT_EQ(TevbDbMultiSegment::openAndCast(m, c.id, ZkDb::kForWrite), Zkad::eOk);
        ASSERT_EQ(m->getImpForWrite()->setInsulationThickness(0.5), Zkad::eOk);
        m->close();
    }
    tevbRegisterChainKinds();
    struct Case {
        int mode;
        double radius;
    } cases[] = {{0, 1.0}, {3, 1.5}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.mode);
        TevbAcisBody united;
        ASSERT_EQ(tevbAddMemberListBodies(united, k.mode, {c.id}, &c.d.db()), Zkad::eOk);
        const double volume = M_PI * k.radius * k.radius * 20;
        EXPECT_NEAR(united.getVolume(), volume, volume * 3e-3);
    }
    tevbUnregisterChainKinds();
    TevbAcisBody none;
    EXPECT_EQ(tevbAddMemberListBodies(none, 0, {c.id}, &c.d.db()), Zkad::eOk);
    EXPECT_TRUE(none.isNull());
    tevbRegisterChainKinds();
}

// A chain that depends on an object (either query) is cut out of that object's facet body,
// whole, once the chains are registered; unregistered, it cuts nothing.
TEST(TevbMultiSegmentBodies, ADependentChainIsCutOutOfTheObjectsFacetBody) {
    Chain c(straightCurves());
    const ZkDbObjectId first = c.d.appendToModelSpace(new ZkDbLine({0, 5, 0}, {1, 5, 0}));
    const ZkDbObjectId second = c.d.appendToModelSpace(new ZkDbLine({0, 6, 0}, {1, 6, 0}));
    auto* service = tevbDrawingPart<TevDependencyService>(c.d.get());
    ASSERT_TRUE(service);
    ASSERT_EQ(service->addDependent(first, c.id), Zkad::eOk);
    ASSERT_EQ(service->addSecondDependent(second, c.id), Zkad::eOk);
    double chainVolume = 0.0;
    {
        TevbDbMultiSegment* m = nullptr;
        ASSERT_EQ(TevbDbMultiSegment::openAndCast(m, c.id, ZkDb::kForRead), Zkad::eOk);
        Facetmodeler::Body whole;
        ASSERT_EQ(const_cast<TevbImpMultiSegment*>(m->getImpForRead())->getFacetBody(whole, 0),
                  Zkad::eOk);
        chainVolume = whole.volume();
        m->close();
    }
    ASSERT_GT(chainVolume, 0.0);
    // A box over the middle half of the chain.
    const double boxVolume = 10.0 * 4.0 * 4.0;
    struct Case {
        const char* name;
        ZkDbObjectId owner;
        Zkad::ErrorStatus (*subtract)(Facetmodeler::Body&, const ZkDbObject*, bool);
    } cases[] = {{"first query", first, &tevbSubtractDependentBodies},
                 {"second query", second, &tevbSubtractSecondDependentBodies}};
    for (bool installed : {true, false}) {
        if (installed)
            tevbRegisterChainKinds();
        else
            tevbUnregisterChainKinds();
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(k.name) + (installed ? ", installed" : ", not installed"));
            ZkDbObject* owner = nullptr;
            ASSERT_EQ(zkdbOpenObject(owner, k.owner, ZkDb::kForRead), Zkad::eOk);
            Facetmodeler::Body body = Facetmodeler::Body::box({5, -2, -2}, {10, 4, 4});
            EXPECT_EQ(k.subtract(body, owner, true), Zkad::eOk);
            owner->close();
            const double expected = installed ? boxVolume - chainVolume / 2 : boxVolume;
            EXPECT_NEAR(body.volume(), expected, boxVolume * 1e-5);
        }
    }
    // The module's own registration, as loading left it, for the tests after this one.
    tevbRegisterChainKinds();
}

// An arc whose sweep fails is built again as straight pieces through its samples (a temporary
// flexible duct): its solid, insulation or lining comes out near the arc's own. A line whose
// sweep fails keeps its failure.
TEST(TevbMultiSegmentBodies, AnArcWhoseSweepFailsIsBuiltFromStraightPieces) {
    TestDrawing d;
    struct Case {
        const char* name;
        bool arc;
        double offset;
        double radius; // the body's profile radius
    } cases[] = {
        {"arc", true, 0.0, 1.0},
        {"arc insulation", true, 0.5, 1.5},
        {"arc lining", true, -0.25, 0.75},
        {"line", false, 0.0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TevbGeCurveSweep sweep;
        std::unique_ptr<ZkGeCurve3d> path =
            c.arc ? std::unique_ptr<ZkGeCurve3d>(
                        std::make_unique<ZkGeCircArc3d>(ZkGePoint3d(0, 5, 0), ZkGeVector3d::kZAxis,
                                                        ZkGeVector3d(0, -1, 0), 5.0, 0.0, M_PI / 2))
                  : line(ZkGePoint3d(0, 0, 0), ZkGePoint3d(10, 0, 0));
        ASSERT_EQ(sweep.setPathFromCurve(path, ZkGeVector3d::kZAxis), Zkad::eOk);
        ASSERT_EQ(sweep.setStartProfile(circleProfile(1.0)), Zkad::eOk);
        TevbAcisBody body;
        sk_fail_next_call(337);
        const Zkad::ErrorStatus es = tevbAddSweepBody(
            &body, 2, &d.db(), sweep, ZkGeMatrix3d::translation({0, 0, 7}), c.offset);
        sk_fail_next_call(0);
        if (!c.arc) {
            EXPECT_NE(es, Zkad::eOk);
            continue;
        }
        ASSERT_EQ(es, Zkad::eOk);
        ASSERT_TRUE(body.isSolid());
        // The offset widens the profile (insulation) or narrows it (lining) as the sweep
        // itself would: pi r^2 l, l = 5 pi / 2 along the arc's centre line.
        const double expected = M_PI * c.radius * c.radius * 5.0 * M_PI / 2;
        EXPECT_NEAR(body.getVolume(), expected, expected * 0.02);
        ZkGeBoundBlock3d box;
        ASSERT_EQ(body.getBoundingBox(box), Zkad::eOk);
        EXPECT_NEAR(box.getMinPoint().z, 7.0 - c.radius, 1e-3);
        EXPECT_NEAR(box.getMaxPoint().x, 5.0 + c.radius, 0.05);
        // The pieces run forward along the end tangents: nothing reaches back past the arc's
        // start face (x = 0) or beyond its end face (y = 5).
        EXPECT_NEAR(box.getMinPoint().x, 0.0, 1e-3);
        EXPECT_NEAR(box.getMaxPoint().y, 5.0, 1e-3);
    }
}

namespace {

ZkGeMatrix3d stretchedAlongX(double factor) {
    ZkGeMatrix3d m;
    m.setCoordSystem(ZkGePoint3d(), ZkGeVector3d::kXAxis * factor, ZkGeVector3d::kYAxis,
                     ZkGeVector3d::kZAxis);
    return m;
}

} // namespace

// A transform the member's placement refuses (a mirror, a scale that is not uniform) changes
// nothing: not the smooth path's end face normals, not its spline, not the bodies it keeps. A
// move is taken.
TEST(TevbMultiSegmentBodies, ARefusedTransformLeavesTheSmoothChainAsItWas) {
    const struct Case {
        const char* name;
        ZkGeMatrix3d m;
        Zkad::ErrorStatus want;
    } cases[] = {
        {"mirror", ZkGeMatrix3d::mirroring(ZkGePlane(ZkGePoint3d(5, 0, 0), ZkGeVector3d::kXAxis)),
         Zkad::eTransformRefused},
        {"scale 2 along x", stretchedAlongX(2.0), Zkad::eTransformRefused},
        {"move", ZkGeMatrix3d::translation(ZkGeVector3d(0, 0, 7)), Zkad::eOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SmoothChain chain;
        TevbImpMultiSegment* imp = chain.member->getImpForWrite();
        const int32_t n = imp->getSegmentCount();
        ASSERT_GT(n, 1);
        const ZkGeVector3d startNormal = imp->getSegment(0)->getStartFaceNormal();
        const ZkGeVector3d endNormal = imp->getSegment(n - 1)->getEndFaceNormal();
        ASSERT_FALSE(startNormal.isZeroLength());
        TevbAcisBody solid;
        ASSERT_EQ(imp->getSolid(solid), Zkad::eOk);
        ASSERT_EQ(chain.member->transformBy(c.m), c.want);
        if (c.want != Zkad::eOk) {
            EXPECT_TRUE(imp->getSegment(0)->getStartFaceNormal().isEqualTo(startNormal));
            EXPECT_TRUE(imp->getSegment(n - 1)->getEndFaceNormal().isEqualTo(endNormal));
            std::unique_ptr<ZkGeNurbCurve3d> spline = imp->getSplineThroughVertices(0, true);
            ASSERT_TRUE(spline);
            for (int k = 0; k < spline->numFitPoints(); ++k)
                expectNear(spline->fitPoints()[size_t(k)], chain.fit[size_t(k)]);
            EXPECT_EQ(imp->cell(TevbImpMultiSegment::kSolidBodyCell).getState(),
                      TevCacheCell::kCurrent);
        } else {
            ZkGePoint3d start;
            ASSERT_EQ(chain.member->getStartPoint(start), Zkad::eOk);
            expectNear(start, {0, 0, 7});
        }
        chain.member->close();
    }
}

namespace {

// A straight smooth member of radius 0.5 through (0,0,0), (6,0,0), (12,0,0), carried by the
// matrix, with a style, insulation 0.5 and lining 0.25.
struct InsulatedSmoothChain {
    TestDrawing d;
    ZkDbObjectId id;
    explicit InsulatedSmoothChain(const ZkGeMatrix3d& at) {
        std::vector<ZkGePoint3d> fit{{0, 0, 0}, {6, 0, 0}, {12, 0, 0}};
        for (ZkGePoint3d& p : fit)
            p.transformBy(at);
        const ZkGeVector3d along = ZkGeVector3d(ZkGeVector3d::kXAxis).transformBy(at);
        std::unique_ptr<ZkGeCurve3d> spline = std::make_unique<ZkGeNurbCurve3d>(fit, along, along);
        auto* member = new TevbDbMultiSegment;
        EXPECT_EQ(member->setSmoothPath(spline, ZkGeVector3d(ZkGeVector3d::kZAxis).transformBy(at)),
                  Zkad::eOk);
        TevbImpMultiSegment* imp = member->getImpForWrite();
        for (int32_t i = 0; i < imp->getSegmentCount(); ++i)
            EXPECT_EQ(imp->setStartProfile(circleProfile(0.5), i), Zkad::eOk);
        EXPECT_EQ(imp->setStyleId(d.add(new TevbDbMultiSegmentStyle)), Zkad::eOk);
        EXPECT_EQ(imp->setInsulationThickness(0.5), Zkad::eOk);
        EXPECT_EQ(imp->setLiningThickness(0.25), Zkad::eOk);
        id = d.appendToModelSpace(member);
    }
};

struct ShellQuery {
    const char* name;
    std::function<Zkad::ErrorStatus(TevbImpMultiSegment&, TevbAcisBody&)> build;
};

const std::vector<ShellQuery>& shellQueries() {
    static const std::vector<ShellQuery> q{
        {"insulation",
         [](TevbImpMultiSegment& m, TevbAcisBody& b) { return m.getSolidInsulationBody(b); }},
        {"lining", [](TevbImpMultiSegment& m, TevbAcisBody& b) { return m.getSolidLiningBody(b); }},
        {"drawn insulation",
         [](TevbImpMultiSegment& m, TevbAcisBody& b) {
             bool solidMade = false, facetsMade = false;
             Facetmodeler::Body facets;
             const Zkad::ErrorStatus es =
                 m.buildUnitedBody(b, solidMade, facets, facetsMade, 0, 0.5);
             return solidMade ? es : Zkad::eInvalidInput;
         }},
    };
    return q;
}

} // namespace

// The insulation and lining of a smooth member are rings about its own axis: a straight member
// of radius 0.5 with insulation 0.5 fills (0,-1,-1)-(12,1,1) (not a ring beside the duct), and
// placed anywhere each shell is the canonical one carried there: same volume, centroid and box.
TEST(TevbMultiSegmentBodies, ASmoothMembersShellsLieAboutItsAxisWhereverItStands) {
    InsulatedSmoothChain canonical(ZkGeMatrix3d::kIdentity);
    ZkDbObjectPointer<TevbDbMultiSegment> c(canonical.id, ZkDb::kForWrite);
    ASSERT_EQ(c.openStatus(), Zkad::eOk);
    const double radius[] = {1.0, 0.25, 1.0};
    for (size_t k = 0; k < shellQueries().size(); ++k) {
        const ShellQuery& q = shellQueries()[k];
        SCOPED_TRACE(q.name);
        TevbAcisBody reference;
        ASSERT_EQ(q.build(*c->getImpForWrite(), reference), Zkad::eOk);
        ASSERT_EQ(c->getImpForWrite()->smoothBuildFailures(), 0u);
        // The reference is the shell about the axis.
        ZkGeBoundBlock3d box;
        ASSERT_EQ(reference.getBoundingBox(box), Zkad::eOk);
        const double r = radius[k];
        expectNear(box.getMinPoint(), ZkGePoint3d(0, -r, -r), 2e-2);
        expectNear(box.getMaxPoint(), ZkGePoint3d(12, r, r), 2e-2);
        double volume = 0;
        ZkGePoint3d centroid;
        ASSERT_EQ(reference.getCentroid(ZkGeVector3d::kZAxis, 0, volume, centroid, 0, 0),
                  Zkad::eOk);
        ASSERT_GT(volume, 0.0);
        for (const Placement& p : placements()) {
            SCOPED_TRACE(p.name);
            InsulatedSmoothChain placed(p.xform);
            ZkDbObjectPointer<TevbDbMultiSegment> m(placed.id, ZkDb::kForWrite);
            ASSERT_EQ(m.openStatus(), Zkad::eOk);
            TevbAcisBody body;
            // The smooth sweep holds wherever the member stands: its tolerances follow the
            // member's size, not its distance from the origin.
            ASSERT_EQ(q.build(*m->getImpForWrite(), body), Zkad::eOk);
            EXPECT_EQ(m->getImpForWrite()->smoothBuildFailures(), 0u);
            double v = 0;
            ZkGePoint3d at;
            ASSERT_EQ(body.getCentroid(ZkGeVector3d::kZAxis, 0, v, at, 0, 0), Zkad::eOk);
            EXPECT_NEAR(v, volume, volume * 1e-3);
            expectNear(at, ZkGePoint3d(centroid).transformBy(p.xform), 1e-3);
            TevbAcisBody carried;
            ASSERT_EQ(carried.copyFrom(&reference), Zkad::eOk);
            ASSERT_EQ(carried.transformBy(p.xform), Zkad::eOk);
            ZkGeBoundBlock3d want, got;
            ASSERT_EQ(carried.getBoundingBox(want), Zkad::eOk);
            ASSERT_EQ(body.getBoundingBox(got), Zkad::eOk);
            expectNear(got.getMinPoint(), want.getMinPoint(), 2e-2);
            expectNear(got.getMaxPoint(), want.getMaxPoint(), 2e-2);
        }
    }
}

namespace {

// The pieces of a smooth member through the fit points (tangents along the first and last
// legs), round 1, as it stands after it is moved by the matrix: each piece's ends in the
// member's own coordinates.
std::vector<std::pair<ZkGePoint3d, ZkGePoint3d>>
smoothPiecesMovedBy(const std::vector<ZkGePoint3d>& fit, const ZkGeMatrix3d& move) {
    TestDrawing d;
    const ZkDbObjectId id = appendSmoothMember(d, fit, 0.5);
    if (!move.isEqualTo(ZkGeMatrix3d::kIdentity)) {
        ZkDbObjectPointer<TevbDbMultiSegment> m(id, ZkDb::kForWrite);
        EXPECT_EQ(m->transformBy(move), Zkad::eOk);
    }
    std::vector<std::pair<ZkGePoint3d, ZkGePoint3d>> pieces;
    ZkDbObjectPointer<TevbDbMultiSegment> m(id, ZkDb::kForRead);
    const TevbImpMultiSegment* imp = m->getImpForRead();
    for (int32_t i = 0; i < imp->getSegmentCount(); ++i)
        pieces.emplace_back(imp->getSegment(i)->getCurveStartPoint(),
                            imp->getSegment(i)->getCurveEndPoint());
    return pieces;
}

// Whether the moved member's pieces are the member's at the origin, what differs otherwise.
::testing::AssertionResult samePieces(const std::vector<std::pair<ZkGePoint3d, ZkGePoint3d>>& got,
                                      const std::vector<std::pair<ZkGePoint3d, ZkGePoint3d>>& want,
                                      double tol) {
    if (got.size() != want.size())
        return ::testing::AssertionFailure() << got.size() << " pieces where " << want.size();
    for (size_t i = 0; i < got.size(); ++i)
        if (got[i].first.distanceTo(want[i].first) > tol ||
            got[i].second.distanceTo(want[i].second) > tol)
            return ::testing::AssertionFailure()
                   << "piece " << i << " from (" << got[i].first.x << "," << got[i].first.y << ","
                   << got[i].first.z << ") to (" << got[i].second.x << "," << got[i].second.y << ","
                   << got[i].second.z << ") where (" << want[i].first.x << "," << want[i].first.y
                   << "," << want[i].first.z << ") to (" << want[i].second.x << ","
                   << want[i].second.y << "," << want[i].second.z << ")";
    return ::testing::AssertionSuccess();
}

} // namespace

// A smooth member through (0,0,0), (10,0,0) and (16.74,7.387,0) moved to (0,-6694348,0) is rebuilt
// from its spline when it closes: into the pieces it had, with no piece of 1e-10 kept at
// (10,0,0), where the samples taken in the world's coordinates lay a rounding of the place off
// the fit point.
TEST(TevbMultiSegmentBodies, ASmoothMemberMovedFarOutKeepsItsPieces) {
    const std::vector<ZkGePoint3d> fit{
        {0, 0, 0}, {10, 0, 0}, {16.73996836538722, 7.3873423119264956, 0}};
    const auto want = smoothPiecesMovedBy(fit, ZkGeMatrix3d::kIdentity);
    ASSERT_EQ(want.size(), 2u);
    for (const auto& piece : want)
        ASSERT_GT(piece.first.distanceTo(piece.second), 1e-3);
    EXPECT_TRUE(samePieces(
        smoothPiecesMovedBy(fit, ZkGeMatrix3d::translation(ZkGeVector3d(0, -6694348, 0))), want,
        1e-9));
}

// A smooth member through generated points (legs 1 to 50 long, turning at most a right angle),
// turned about any axis and moved out to 1e7, keeps the pieces it has at the origin.
RC_GTEST_PROP(TevbMultiSegmentBodies, ASmoothMemberMovedAnywhereKeepsItsPieces, ()) {
    const auto legs = *rc::gen::container<std::vector<std::pair<double, double>>>(
        static_cast<std::size_t>(*anyIn(2, 4)),
        rc::gen::pair(
            roundOr({1.0, 10.0, 12.5}, between(1, 50, true)),
            roundOr({0.0, 0.5, -0.5, M_PI / 4, -M_PI / 4}, between(-M_PI / 2, M_PI / 2))));
    std::vector<ZkGePoint3d> fit{ZkGePoint3d::kOrigin};
    double heading = 0;
    for (const auto& [length, turn] : legs) {
        heading += turn;
        fit.push_back(fit.back() + ZkGeVector3d(std::cos(heading), std::sin(heading), 0) * length);
    }
    const ZkGeVector3d axis = *anyAxis();
    const double turn = *roundOrBetween({0.0, M_PI / 2, M_PI, 0.7}, -M_PI, M_PI);
    const ZkGeVector3d to(*coordinate(1e7), *coordinate(1e7), *coordinate(1e7));
    const ZkGeMatrix3d move = ZkGeMatrix3d::translation(to) * ZkGeMatrix3d::rotation(turn, axis);
    for (const ZkGePoint3d& p : fit)
        RC_LOG() << "through (" << p.x << "," << p.y << "," << p.z << ")\n";
    RC_LOG() << "moved by " << describeMatrix(move) << "\n";
    const auto want = smoothPiecesMovedBy(fit, ZkGeMatrix3d::kIdentity);
    RC_ASSERT(want.size() >= fit.size() - 1);
    // Within a ten-millionth of the chain's reach: a turn within 1e-8 of the plan is kept as a
    // plan placement, while the end tangents carried with it keep the tilt, and the moved chain's
    // spline leaves its plane by that much.
    double reach = 1;
    for (const ZkGePoint3d& p : fit)
        reach = std::max(reach, p.asVector().length());
    const ::testing::AssertionResult same =
        samePieces(smoothPiecesMovedBy(fit, move), want, 1e-7 * reach);
    if (!same) RC_FAIL(same.message());
}

namespace {

// The paths of a smooth member's pieces in its own frame, as they are stored (each line's start,
// direction and length), after it is made through the fit points (tangents along the first and
// last legs, round 1) and after each of the moves, every one a change that closes: one list per
// step.
std::vector<std::vector<double>> ownPathsAfterMoves(const std::vector<ZkGePoint3d>& fit,
                                                    const std::vector<ZkGeMatrix3d>& moves) {
    TestDrawing d;
    const ZkDbObjectId id = appendSmoothMember(d, fit, 1.0);
    auto paths = [&] {
        std::vector<double> out;
        ZkDbObjectPointer<TevbDbMultiSegment> m(id, ZkDb::kForRead);
        const TevbImpMultiSegment* imp = m->getImpForRead();
        for (int32_t i = 0; i < imp->getSegmentCount(); ++i) {
            const TevbPathData& p = imp->getSegment(i)->path();
            out.insert(out.end(), {double(p.kind), p.startPoint.x, p.startPoint.y, p.startPoint.z,
                                   p.direction.x, p.direction.y, p.direction.z, p.length});
        }
        return out;
    };
    std::vector<std::vector<double>> steps{paths()};
    for (const ZkGeMatrix3d& move : moves) {
        {
            ZkDbObjectPointer<TevbDbMultiSegment> m(id, ZkDb::kForWrite);
            EXPECT_EQ(m->transformBy(move), Zkad::eOk);
        }
        steps.push_back(paths());
    }
    return steps;
}

// Whether every step's paths are the first step's to the last bit; the first that differs
// otherwise.
::testing::AssertionResult sameBits(const std::vector<std::vector<double>>& steps) {
    for (size_t k = 1; k < steps.size(); ++k) {
        if (steps[k].size() != steps[0].size())
            return ::testing::AssertionFailure() << "step " << k << ": " << steps[k].size() / 8
                                                 << " pieces where " << steps[0].size() / 8;
        for (size_t i = 0; i < steps[k].size(); ++i)
            if (std::memcmp(&steps[k][i], &steps[0][i], sizeof(double)) != 0)
                return ::testing::AssertionFailure()
                       << "step " << k << ", piece " << i / 8 << ", value " << i % 8 << ": "
                       << std::setprecision(17) << steps[k][i] << " where " << steps[0][i];
    }
    return ::testing::AssertionSuccess();
}

} // namespace

// A smooth member through (0,0,0), (0,-4,0) and (1.637,-5.919,0) is resampled from its spline
// on every close that changed it: moved far out and back, again and again, it keeps its pieces
// in its own frame to the last bit. Each resample read its vertices back a rounding off the
// points its pieces were made through and moved them by that much, so that the moved member's
// solid, and the outline its plan hatch fills, were not the ones of the member left in place.
TEST(TevbMultiSegmentBodies, ASmoothMemberMovedAndBackKeepsItsPiecesToTheLastBit) {
    const std::vector<ZkGePoint3d> fit{
        {0, 0, 0}, {2.4492935982947064e-16, -4, 0}, {1.6366358285646223, -5.9188067628945831, 0}};
    const ZkGeMatrix3d away = ZkGeMatrix3d::translation(ZkGeVector3d(-1e7, -1e7, -1e7));
    const auto steps =
        ownPathsAfterMoves(fit, {away, away.inverse(), away, away.inverse(), away, away.inverse()});
    ASSERT_GE(steps.front().size(), 8u * 2);
    EXPECT_TRUE(sameBits(steps));
}

// A smooth member through generated points (legs 1 to 50 long, turning at most a right angle),
// moved again and again by generated placements (turned about any axis, out to 1e7), keeps its
// pieces in its own frame to the last bit.
RC_GTEST_PROP(TevbMultiSegmentBodies, ASmoothMemberMovedAgainAndAgainKeepsItsPiecesToTheLastBit,
              ()) {
    const auto legs = *rc::gen::container<std::vector<std::pair<double, double>>>(
        static_cast<std::size_t>(*anyIn(2, 4)),
        rc::gen::pair(
            roundOr({1.0, 4.0, 10.0, 12.5}, between(1, 50, true)),
            roundOr({0.0, 0.5, -0.5, M_PI / 4, -M_PI / 2}, between(-M_PI / 2, M_PI / 2))));
    std::vector<ZkGePoint3d> fit{ZkGePoint3d::kOrigin};
    double heading = *roundOrBetween({0.0, -M_PI / 2, M_PI}, -M_PI, M_PI);
    for (const auto& [length, turn] : legs) {
        fit.push_back(fit.back() + ZkGeVector3d(std::cos(heading), std::sin(heading), 0) * length);
        heading += turn;
    }
    std::vector<ZkGeMatrix3d> moves;
    const int count = *anyIn(1, 4);
    for (int k = 0; k < count; ++k) {
        const ZkGeVector3d axis = *anyAxis();
        const double turn = *roundOrBetween({0.0, M_PI / 2, M_PI, 0.7}, -M_PI, M_PI);
        const ZkGeVector3d to(*coordinate(1e7), *coordinate(1e7), *coordinate(1e7));
        moves.push_back(ZkGeMatrix3d::translation(to) * ZkGeMatrix3d::rotation(turn, axis));
        RC_LOG() << "moved by " << describeMatrix(moves.back()) << "\n";
    }
    for (const ZkGePoint3d& p : fit)
        RC_LOG() << "through (" << p.x << "," << p.y << "," << p.z << ")\n";
    const auto steps = ownPathsAfterMoves(fit, moves);
    RC_ASSERT(steps.front().size() >= 8u * (fit.size() - 1));
    const ::testing::AssertionResult same = sameBits(steps);
    if (!same) RC_FAIL(same.message());
}

// An insulated chain's box holds its insulation: a straight smooth chain round 1 insulated 0.5
// where it was made and turned far out, and a chain of a line, a quarter arc and a line round 2
// insulated 0.005 (the box held the bare segments only).
TEST(TevbMultiSegmentBodies, AnInsulatedChainsBoxHoldsItsInsulation) {
    const ZkGeMatrix3d far = ZkGeMatrix3d::translation(ZkGeVector3d(-3e6, 7e6, 30)) *
                             ZkGeMatrix3d::rotation(0.7, ZkGeVector3d(1, 2, 3).normal());
    auto holds = [](TevbDbMultiSegment& m) {
        TevbAcisBody insulation;
        ASSERT_EQ(m.getImpForWrite()->getSolidInsulationBody(insulation), Zkad::eOk);
        ASSERT_FALSE(insulation.isNull());
        ZkGeBoundBlock3d drawn;
        ASSERT_EQ(insulation.getBoundingBox(drawn), Zkad::eOk);
        drawn.setToBox(true);
        ZkDbExtents box;
        ASSERT_EQ(m.getGeomExtents(box), Zkad::eOk);
        EXPECT_TRUE(curvepoints::blockWithin(drawn, box.minPoint, box.maxPoint, 1e-6));
    };
    for (const ZkGeMatrix3d& at : {ZkGeMatrix3d(ZkGeMatrix3d::kIdentity), far}) {
        SCOPED_TRACE(at.isEqualTo(far) ? "smooth, far" : "smooth");
        InsulatedSmoothChain c(at);
        ZkDbObjectPointer<TevbDbMultiSegment> m(c.id, ZkDb::kForWrite);
        ASSERT_EQ(m.openStatus(), Zkad::eOk);
        holds(*m.object());
    }
    SCOPED_TRACE("bent");
    Chain bent(bentCurves());
    ZkDbObjectPointer<TevbDbMultiSegment> m(bent.id, ZkDb::kForWrite);
    ASSERT_EQ(m->getImpForWrite()->setStyleId(bent.d.add(new TevbDbMultiSegmentStyle)), Zkad::eOk);
    ASSERT_EQ(m->getImpForWrite()->setInsulationThickness(0.005), Zkad::eOk);
    holds(*m.object());
}

// A smooth chain round 0.5 through (0,0,0), (6,0,0) and (6,6,0), insulated 0.25 and lined
// 0.125, where it was made and turned far out: its outer box (the box the halo's neighbours are
// found by) holds its body, its insulation and its lining. Grown by the insulation across its
// first direction only, round the chords of the chain's segments, it left out the insulation
// round the bend.
TEST(TevbMultiSegmentBodies, ASmoothChainsOuterBoxHoldsItsInsulation) {
    const ZkGeMatrix3d far = ZkGeMatrix3d::translation(ZkGeVector3d(-3e6, 7e6, 30)) *
                             ZkGeMatrix3d::rotation(0.7, ZkGeVector3d(1, 2, 3).normal());
    for (const ZkGeMatrix3d& at : {ZkGeMatrix3d(ZkGeMatrix3d::kIdentity), far}) {
        SCOPED_TRACE(at.isEqualTo(far) ? "far" : "at the origin");
        TestDrawing d;
        const ZkDbObjectId id = appendSmoothMember(d, {{0, 0, 0}, {6, 0, 0}, {6, 6, 0}}, 0.5);
        ZkDbObjectPointer<TevbDbMultiSegment> m(id, ZkDb::kForWrite);
        ASSERT_EQ(m.openStatus(), Zkad::eOk);
        TevbImpMultiSegment* imp = m->getImpForWrite();
        ASSERT_EQ(imp->setStyleId(d.add(new TevbDbMultiSegmentStyle)), Zkad::eOk);
        ASSERT_EQ(imp->setInsulationThickness(0.25), Zkad::eOk);
        ASSERT_EQ(imp->setLiningThickness(0.125), Zkad::eOk);
        ASSERT_EQ(m->transformBy(at), Zkad::eOk);
        ZkDbExtents outer;
        ASSERT_EQ(m->getOuterExtents(outer), Zkad::eOk);
        const double tol = 1e-6 * (1.0 + outer.minPoint.distanceTo(outer.maxPoint));
        using Build = Zkad::ErrorStatus (TevbImpMultiSegment::*)(TevbAcisBody&);
        const std::pair<const char*, Build> bodies[] = {
            {"body", &TevbImpMultiSegment::getSolid},
            {"insulation", &TevbImpMultiSegment::getSolidInsulationBody},
            {"lining", &TevbImpMultiSegment::getSolidLiningBody},
        };
        for (const auto& [name, build] : bodies) {
            SCOPED_TRACE(name);
            TevbAcisBody body;
            ASSERT_EQ((m->getImpForWrite()->*build)(body), Zkad::eOk);
            ASSERT_FALSE(body.isNull());
            ZkGeBoundBlock3d drawn;
            ASSERT_EQ(body.getBoundingBox(drawn), Zkad::eOk);
            drawn.setToBox(true);
            const ZkGePoint3d lo = drawn.getMinPoint(), hi = drawn.getMaxPoint();
            EXPECT_GE(lo.x, outer.minPoint.x - tol);
            EXPECT_GE(lo.y, outer.minPoint.y - tol);
            EXPECT_GE(lo.z, outer.minPoint.z - tol);
            EXPECT_LE(hi.x, outer.maxPoint.x + tol);
            EXPECT_LE(hi.y, outer.maxPoint.y + tol);
            EXPECT_LE(hi.z, outer.maxPoint.z + tol);
        }
    }
}

} // namespace flex_multisegmentbodies_test

namespace flex_multisegmentbodies_test {

// A smooth chain's bodies follow chords of its spline, mitred where they meet: a chain through
// generated points (legs 1 to 5 long, turning up to 2.2 radians), round 0.05 to 1, insulated
// and lined, placed anywhere out to 1e7, has a box that holds its body, its insulation and
// its lining.
RC_GTEST_PROP(TevbMultiSegmentBodies, ASmoothChainsBoxHoldsItsMitredBodies, ()) {
    const auto legs = *rc::gen::container<std::vector<std::pair<double, double>>>(
        static_cast<std::size_t>(*anyIn(2, 4)),
        rc::gen::pair(roundOr({1.0, 2.0}, between(1, 5, true)),
                      roundOr({0.0, 2.0, -2.0, M_PI / 2}, between(-2.2, 2.2))));
    std::vector<ZkGePoint3d> fit{ZkGePoint3d::kOrigin};
    double heading = 0;
    for (const auto& [length, turn] : legs) {
        heading += turn;
        fit.push_back(fit.back() + ZkGeVector3d(std::cos(heading), std::sin(heading), 0) * length);
    }
    const double r = *roundOr({0.125, 0.5}, between(0.05, 1, true));
    const double insulation = *roundOr({0.025, 0.25}, between(0.01, 0.5, true));
    const ZkGeVector3d axis = *anyAxis();
    const double turn = *roundOrBetween({0.0, M_PI / 2, 0.7}, -M_PI, M_PI);
    const ZkGeVector3d to(*coordinate(1e7), *coordinate(1e7), *coordinate(1e7));
    const ZkGeMatrix3d move = ZkGeMatrix3d::translation(to) * ZkGeMatrix3d::rotation(turn, axis);
    for (const ZkGePoint3d& p : fit)
        RC_LOG() << "through (" << p.x << "," << p.y << "," << p.z << ")\n";
    RC_LOG() << "round " << r << ", insulation " << insulation << ", moved by "
             << describeMatrix(move) << "\n";
    TestDrawing d;
    const ZkDbObjectId id = appendSmoothMember(d, fit, r);
    ZkDbObjectPointer<TevbDbMultiSegment> m(id, ZkDb::kForWrite);
    RC_ASSERT(m.openStatus() == Zkad::eOk);
    TevbImpMultiSegment* imp = m->getImpForWrite();
    RC_ASSERT(imp->setStyleId(d.add(new TevbDbMultiSegmentStyle)) == Zkad::eOk);
    RC_ASSERT(imp->setInsulationThickness(insulation) == Zkad::eOk);
    RC_ASSERT(imp->setLiningThickness(0.5 * r) == Zkad::eOk);
    RC_ASSERT(m->transformBy(move) == Zkad::eOk);
    ZkDbExtents box;
    RC_ASSERT(m->getGeomExtents(box) == Zkad::eOk);
    const double tol = 1e-6 * (1.0 + box.minPoint.distanceTo(box.maxPoint));
    using Build = Zkad::ErrorStatus (TevbImpMultiSegment::*)(TevbAcisBody&);
    const std::pair<const char*, Build> bodies[] = {
        {"body", &TevbImpMultiSegment::getSolid},
        {"insulation", &TevbImpMultiSegment::getSolidInsulationBody},
        {"lining", &TevbImpMultiSegment::getSolidLiningBody},
    };
    for (const auto& [name, build] : bodies) {
        TevbAcisBody body;
        if ((m->getImpForWrite()->*build)(body) != Zkad::eOk || body.isNull()) continue;
        ZkGeBoundBlock3d drawn;
        RC_ASSERT(body.getBoundingBox(drawn) == Zkad::eOk);
        drawn.setToBox(true);
        const ZkGePoint3d lo = drawn.getMinPoint(), hi = drawn.getMaxPoint();
        if (!(lo.x >= box.minPoint.x - tol && lo.y >= box.minPoint.y - tol &&
              lo.z >= box.minPoint.z - tol && hi.x <= box.maxPoint.x + tol &&
              hi.y <= box.maxPoint.y + tol && hi.z <= box.maxPoint.z + tol))
            RC_FAIL(std::string("the box leaves out part of the ") + name);
    }
}

} // namespace flex_multisegmentbodies_test
