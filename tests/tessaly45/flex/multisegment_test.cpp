#include "tessaly45/flex/multisegment.h"

#include "support/drawing.h"
#include "support/filing.h"
#include "tessaly45/base/strings.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tevbase/collection.h"
#include "tevbase/impobj.h"
#include "tevbase/profile.h"
#include "zk/db/arc.h"
#include "zk/db/database.h"
#include "zk/filer/dwgfiler.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/line3d.h"
#include "zk/ge/spline3d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace flex_multisegment_test {

namespace {

void expectNear(const ZkGePoint3d& a, const ZkGePoint3d& b, double tol = 1e-9) {
    EXPECT_NEAR(a.distanceTo(b), 0.0, tol) << "(" << a.x << "," << a.y << "," << a.z << ") vs ("
                                           << b.x << "," << b.y << "," << b.z << ")";
}

std::unique_ptr<ZkGeCurve3d> line(const ZkGePoint3d& a, const ZkGePoint3d& b) {
    return std::make_unique<ZkGeLineSeg3d>(a, b);
}

// A quarter arc of radius 5 from (10,0,0) turning towards +Y, about (10,5,0).
std::unique_ptr<ZkGeCurve3d> quarterArc() {
    return std::make_unique<ZkGeCircArc3d>(ZkGePoint3d(10, 5, 0), ZkGeVector3d::kZAxis,
                                           ZkGeVector3d(0, -1, 0), 5.0, 0.0, M_PI / 2);
}

// A chain in model space: a line of 10 along X, the quarter arc, a line of 5 along Y.
struct Chain {
    TestDrawing d;
    ZkDbObjectId id;
    Chain() {
        auto* member = new TevbDbMultiSegment;
        std::unique_ptr<ZkGeCurve3d> c = line({0, 0, 0}, {10, 0, 0});
        EXPECT_EQ(member->setSegmentCurve(c, ZkGeVector3d::kZAxis, 0), Zkad::eOk);
        c = quarterArc();
        EXPECT_EQ(member->setSegmentCurve(c, ZkGeVector3d::kZAxis, 1), Zkad::eOk);
        c = line({15, 5, 0}, {15, 10, 0});
        EXPECT_EQ(member->setSegmentCurve(c, ZkGeVector3d::kZAxis, 2), Zkad::eOk);
        id = d.appendToModelSpace(member);
    }
};

} // namespace

TEST(TevbMultiSegment, TheChainAnswersTheCurveProtocolAcrossItsJoints) {
    Chain c;
    ZkDbObjectPointer<TevbDbMultiSegment> m(c.id, ZkDb::kForRead);
    ASSERT_TRUE(m);
    double start = -1.0, end = 0.0;
    ASSERT_EQ(m->getStartParam(start), Zkad::eOk);
    ASSERT_EQ(m->getEndParam(end), Zkad::eOk);
    EXPECT_NEAR(start, 0.0, 1e-12);
    // Each segment adds its own end parameter: the arc's runs over its angles.
    double arcEnd = 0.0;
    ASSERT_EQ(m->getSegmentCurve(1)->getEndParam(arcEnd), Zkad::eOk);
    EXPECT_NEAR(end, 10.0 + arcEnd + 5.0, 1e-9);
    ZkGePoint3d p;
    ASSERT_EQ(m->getStartPoint(p), Zkad::eOk);
    expectNear(p, {0, 0, 0});
    ASSERT_EQ(m->getEndPoint(p), Zkad::eOk);
    expectNear(p, {15, 10, 0});
    // The joint belongs to the earlier segment: its end point, not the next one's start.
    ASSERT_EQ(m->getPointAtParam(10.0, p), Zkad::eOk);
    expectNear(p, {10, 0, 0});
    ZkGeVector3d d;
    ASSERT_EQ(m->getFirstDeriv(10.0, d), Zkad::eOk);
    EXPECT_NEAR((d - ZkGeVector3d(1, 0, 0)).length(), 0.0, 1e-9);
    double dist = 0.0;
    ASSERT_EQ(m->getDistAtParam(end, dist), Zkad::eOk);
    EXPECT_NEAR(dist, 15.0 + 2.5 * M_PI, 1e-6);
    double t = 0.0;
    ASSERT_EQ(m->getParamAtPoint({15, 7, 0}, t), Zkad::eOk);
    EXPECT_NEAR(t, 10.0 + arcEnd + 2.0, 1e-9);
    ASSERT_EQ(m->getClosestPointTo({20, 8, 0}, p), Zkad::eOk);
    expectNear(p, {15, 8, 0});
    EXPECT_EQ(m->getPointAtParam(end + 1.0, p), Zkad::eInvalidInput);
    EXPECT_FALSE(m->isClosed());
}

TEST(TevbMultiSegment, AnEmptyChainAnswersThreeAndZero) {
    TestDrawing d;
    TevbDbMultiSegment member;
    double end = 7.0;
    EXPECT_EQ(member.getEndParam(end), Zkad::eInvalidInput);
    EXPECT_EQ(end, 0.0);
    ZkGePoint3d p;
    EXPECT_EQ(member.getStartPoint(p), Zkad::eInvalidInput);
    std::vector<int32_t> indices;
    EXPECT_EQ(member.getImpForRead()->getConnectorIndices(indices),
              static_cast<Zkad::ErrorStatus>(5));
}

TEST(TevbMultiSegment, WritingACurveGrowsTheChainOnlyForACurveItTakes) {
    TestDrawing d;
    TevbDbMultiSegment member;
    // A null curve empties the caches and answers 3; a curve of another kind stays the
    // caller's; neither grows the chain.
    std::unique_ptr<ZkGeCurve3d> none;
    EXPECT_EQ(member.setSegmentCurve(none, ZkGeVector3d::kZAxis, 3), Zkad::eInvalidInput);
    std::unique_ptr<ZkGeCurve3d> other =
        std::make_unique<ZkGeLine3d>(ZkGePoint3d(0, 0, 0), ZkGeVector3d(1, 0, 0));
    EXPECT_EQ(member.setSegmentCurve(other, ZkGeVector3d::kZAxis, 3), Zkad::eInvalidInput);
    EXPECT_TRUE(other);
    EXPECT_EQ(member.getSegmentCount(), 0);
    // A taken curve beyond the chain grows it with default segments up to its index.
    std::unique_ptr<ZkGeCurve3d> c = line({0, 0, 0}, {4, 0, 0});
    EXPECT_EQ(member.setSegmentCurve(c, ZkGeVector3d::kZAxis, 2), Zkad::eOk);
    EXPECT_FALSE(c);
    EXPECT_EQ(member.getSegmentCount(), 3);
    std::unique_ptr<ZkDbCurve> last = member.getSegmentCurve(2);
    ASSERT_TRUE(last);
    ZkGePoint3d e;
    last->getEndPoint(e);
    expectNear(e, {4, 0, 0});
}

TEST(TevbMultiSegment, TheFirstLinePlacesTheMember) {
    struct Case {
        const char* name;
        ZkGePoint3d a, b;
        ZkGeVector3d up, expectX, expectZ;
    };
    const Case cases[] = {
        {"across the up vector", {1, 2, 3}, {5, 2, 3}, ZkGeVector3d::kZAxis, {1, 0, 0}, {0, 0, 1}},
        {"along the up vector",
         {0, 0, 0},
         {0, 0, 6},
         ZkGeVector3d::kZAxis,
         ZkGeVector3d(0, 0, 1).perpVector().normal(),
         {0, 0, 1}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TestDrawing d;
        TevbDbMultiSegment member;
        std::unique_ptr<ZkGeCurve3d> c = line(k.a, k.b);
        ASSERT_EQ(member.setSegmentCurve(c, k.up, 0), Zkad::eOk);
        const TevbImpMultiSegment* imp = member.getImpForRead();
        EXPECT_TRUE(imp->isCoordinateSystemSet());
        const ZkGeMatrix3d cs = imp->placement();
        expectNear(cs.getCsOrigin(), k.a);
        EXPECT_NEAR((cs.getCsXAxis().normal() - k.expectX).length(), 0.0, 1e-9);
        EXPECT_NEAR((cs.getCsZAxis().normal() - k.expectZ).length(), 0.0, 1e-9);
        // The segment lies in the member's own coordinates; the world curve is where it was.
        ZkGePoint3d s, e;
        member.getStartPoint(s);
        member.getEndPoint(e);
        expectNear(s, k.a);
        expectNear(e, k.b);
    }
}

TEST(TevbMultiSegment, ExtendGrowsOnlyTheEndSegmentTheParameterLiesBeyond) {
    Chain c;
    ZkDbObjectPointer<TevbDbMultiSegment> m(c.id, ZkDb::kForWrite);
    double end = 0.0;
    ASSERT_EQ(m->getEndParam(end), Zkad::eOk);
    // Inside the chain nothing is extended.
    EXPECT_EQ(m->extend(end - 1.0), Zkad::eInvalidInput);
    ASSERT_EQ(m->extend(end + 2.0), Zkad::eOk);
    ZkGePoint3d p;
    ASSERT_EQ(m->getEndPoint(p), Zkad::eOk);
    expectNear(p, {15, 12, 0});
    // The inner joints did not move.
    ASSERT_EQ(m->getPointAtParam(10.0, p), Zkad::eOk);
    expectNear(p, {10, 0, 0});
    ASSERT_EQ(m->extend(-3.0), Zkad::eOk);
    ASSERT_EQ(m->getStartPoint(p), Zkad::eOk);
    expectNear(p, {-3, 0, 0});
    EXPECT_EQ(m->getSegmentCount(), 3);
}

TEST(TevbMultiSegment, PerSegmentSettersOutsideTheChainAnswerThree) {
    Chain c;
    ZkDbObjectPointer<TevbDbMultiSegment> m(c.id, ZkDb::kForWrite);
    EXPECT_EQ(m->setStartRotation(0.5, 7), Zkad::eInvalidInput);
    EXPECT_EQ(m->setEndRotation(0.5, -1), Zkad::eInvalidInput);
    EXPECT_EQ(m->getStartRotation(0), 0.0);
    EXPECT_EQ(m->setStartRotation(0.5, 1), Zkad::eOk);
    EXPECT_EQ(m->getStartRotation(1), 0.5);
    // Getters outside the chain read segment 0.
    EXPECT_EQ(m->getStartRotation(9), 0.0);
}

TEST(TevbMultiSegment, JointCutsMarkOnlyTheChainEndsAsConnections) {
    Chain c;
    {
        ZkDbObjectPointer<TevbDbMultiSegment> m(c.id, ZkDb::kForWrite);
        // Without the solid union the joints take plain mitres (the union's cut needs profiles).
        ASSERT_EQ(m->setSolidUnion(false), Zkad::eOk);
    }
    ZkDbObjectPointer<TevbDbMultiSegment> m(c.id, ZkDb::kForRead);
    std::vector<int32_t> indices;
    ASSERT_EQ(m->getImpForRead()->getConnectorIndices(indices), Zkad::eOk);
    EXPECT_EQ(indices, (std::vector<int32_t>{1, 2}));
    ZkGePoint3d p;
    ASSERT_EQ(m->getImpForRead()->getConnectorPoint(2, p), Zkad::eOk);
    expectNear(p, {15, 10, 0});
    EXPECT_EQ(m->getImpForRead()->getConnectorPoint(3, p), Zkad::eInvalidInput);
    const TevbGeCurveSweep* first = m->getImpForRead()->getSegment(0);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isStartConnection());
    EXPECT_FALSE(first->isEndConnection());
    EXPECT_TRUE(first->isEndCut());
}

// The nearest connector to a point (0 for a chain without connection ends), each bound curve as
// a host entity (an index outside the chain takes segment 0), and no secondary extents.
TEST(TevbMultiSegment, NearestConnectorBoundCurveEntitiesAndNoSecondaryExtents) {
    Chain c;
    {
        ZkDbObjectPointer<TevbDbMultiSegment> m(c.id, ZkDb::kForWrite);
        ASSERT_EQ(m->setSolidUnion(false), Zkad::eOk);
    }
    ZkDbObjectPointer<TevbDbMultiSegment> m(c.id, ZkDb::kForRead);
    struct Near {
        ZkGePoint3d pick;
        int32_t index;
    };
    for (const Near& n :
         {Near{{-3, 1, 0}, 1}, Near{{16, 12, 0}, 2}, Near{{4, 4, 0}, 1}, Near{{14, 9, 0}, 2}})
        EXPECT_EQ(m->getNearestConnectorIndex(n.pick), n.index) << n.pick.x << "," << n.pick.y;

    struct Entity {
        int32_t i;
        bool arc;
        ZkGePoint3d start, end;
    };
    for (const Entity& e :
         {Entity{0, false, {0, 0, 0}, {10, 0, 0}}, Entity{1, true, {10, 0, 0}, {15, 5, 0}},
          Entity{2, false, {15, 5, 0}, {15, 10, 0}}, Entity{3, false, {0, 0, 0}, {10, 0, 0}},
          Entity{-1, false, {0, 0, 0}, {10, 0, 0}}}) {
        SCOPED_TRACE(e.i);
        std::unique_ptr<ZkDbCurve> curve = m->getBoundCurveEntity(e.i);
        ASSERT_TRUE(curve);
        EXPECT_EQ(ZkDbArc::cast(curve.get()) != nullptr, e.arc);
        ZkGePoint3d a, b;
        ASSERT_EQ(curve->getStartPoint(a), Zkad::eOk);
        ASSERT_EQ(curve->getEndPoint(b), Zkad::eOk);
        expectNear(a, e.start, 1e-9);
        expectNear(b, e.end, 1e-9);
    }
    ZkGeBoundBlock3d block;
    EXPECT_EQ(m->getImpForRead()->getSecondaryExtents(block), Zkad::eInvalidInput);

    // A chain with no segment has no connectors and no curves.
    TevbDbMultiSegment empty;
    EXPECT_EQ(empty.getImpForRead()->getNearestConnectorIndex({0, 0, 0}), 0);
    EXPECT_FALSE(empty.getImpForRead()->getBoundCurveEntity(0));
}

// The plain closest point with the extend flag: extended, every segment counts as its whole
// line or circle; not extended, as the chain's own closest point.
TEST(TevbMultiSegment, TheExtendFlagOfTheClosestPointExtendsEverySegment) {
    Chain c;
    ZkDbObjectPointer<TevbDbMultiSegment> m(c.id, ZkDb::kForRead);
    const ZkGePoint3d pick(20, 1, 0);
    ZkGePoint3d plain, same, extended;
    ASSERT_EQ(m->getClosestPointTo(pick, plain), Zkad::eOk);
    ASSERT_EQ(m->getClosestPointTo(pick, same, false), Zkad::eOk);
    expectNear(same, plain);
    // On the arc, in its own range, away from the line of 10 along X.
    EXPECT_NEAR(plain.distanceTo({10, 5, 0}), 5.0, 1e-9);
    EXPECT_GT(plain.x, 10.0);
    // The first line extended passes under the pick.
    ASSERT_EQ(m->getClosestPointTo(pick, extended, true), Zkad::eOk);
    expectNear(extended, {20, 0, 0});
    TevbDbMultiSegment empty;
    EXPECT_EQ(empty.getClosestPointTo(pick, extended, true), Zkad::eInvalidInput);
}

// The per-view cache refresh records the graphics modified and empties the plan cache, leaves
// a read open one for read with the graph's flag as it was, and answers 1 for an erased member.
TEST(TevbMultiSegment, TheViewCacheRefreshMarksTheGraphicsAndKeepsTheOpen) {
    Chain c;
    unsigned before = 0;
    {
        ZkDbObjectPointer<TevbDbMultiSegment> m(c.id, ZkDb::kForRead);
        before = m->graphicsChangeCount();
        EXPECT_EQ(m->refreshViewCache(), Zkad::eOk);
        EXPECT_FALSE(m->isWriteEnabled());
        EXPECT_GT(m->graphicsChangeCount(), before);
        EXPECT_TRUE(m->getImpForRead()->isGraphicsChanged());
    }
    {
        ZkDbObjectPointer<TevbDbMultiSegment> m(c.id, ZkDb::kForWrite);
        EXPECT_EQ(m->refreshViewCache(), Zkad::eOk);
        EXPECT_TRUE(m->isWriteEnabled());
        ASSERT_EQ(m->erase(), Zkad::eOk);
        EXPECT_EQ(m->refreshViewCache(), Zkad::eNotImplementedYet);
    }
}

// A member that others hold open for read as well cannot be raised to write: the refresh
// changes nothing and says so with the upgrade's 83, as the straight run's refresh does, not 0.
TEST(TevbMultiSegment, TheViewCacheRefreshOfAMemberHeldOpenElsewhereAnswers83) {
    Chain c;
    ZkDbObjectPointer<TevbDbMultiSegment> held(c.id, ZkDb::kForRead);
    ZkDbObjectPointer<TevbDbMultiSegment> m(c.id, ZkDb::kForRead);
    ASSERT_TRUE(held);
    ASSERT_TRUE(m);
    const unsigned before = m->graphicsChangeCount();
    EXPECT_EQ(m->refreshViewCache(), Zkad::eWasOpenedForWrite);
    EXPECT_FALSE(m->isWriteEnabled());
    EXPECT_TRUE(m->isReadEnabled());
    EXPECT_EQ(m->graphicsChangeCount(), before);
}

TEST(TevbMultiSegment, ACopyIsUnconnectedAndKeepsTheChain) {
    Chain c;
    ZkDbObjectId other;
    {
        ZkDbObjectPointer<TevbDbMultiSegment> m(c.id, ZkDb::kForWrite);
        other = c.id; // any entity id serves as the joined object
        ASSERT_EQ(m->setStartConnection(other, 1), Zkad::eOk);
        ASSERT_EQ(m->setConnected(true), Zkad::eOk);
        // The same id again keeps the stored index.
        ASSERT_EQ(m->setStartConnection(other, 4), Zkad::eOk);
        ZkDbObjectId id;
        uint32_t index = 0;
        EXPECT_EQ(m->getStartConnection(id, index), 1u);
    }
    ZkDbObjectPointer<TevbDbMultiSegment> m(c.id, ZkDb::kForRead);
    for (ZkDb::FilerType type : {ZkDb::kCopyFiler, ZkDb::kFileFiler}) {
        ZkDbDwgFiler filer(type, m->database());
        ASSERT_EQ(m->dwgOutFields(&filer), Zkad::eOk);
        TevbDbMultiSegment back;
        filer.rewind();
        ASSERT_EQ(back.dwgInFields(&filer), Zkad::eOk);
        EXPECT_EQ(back.isConnected(), type == ZkDb::kFileFiler);
        EXPECT_EQ(back.getSegmentCount(), 3);
        double end = 0.0;
        ASSERT_EQ(back.getEndParam(end), Zkad::eOk);
        double expected = 0.0;
        ASSERT_EQ(m->getEndParam(expected), Zkad::eOk);
        EXPECT_NEAR(end, expected, 1e-9);
    }
}

TEST(TevbMultiSegment, AWholeSplineBecomesVertexMarkedLines) {
    TestDrawing d;
    TevbDbMultiSegment member;
    std::unique_ptr<ZkGeCurve3d> c = line({0, 0, 0}, {1, 0, 0});
    ASSERT_EQ(member.setSegmentCurve(c, ZkGeVector3d::kZAxis, 0), Zkad::eOk);
    const std::vector<ZkGePoint3d> fit = {{0, 0, 0}, {4, 3, 0}, {8, 3, 0}};
    std::unique_ptr<ZkGeCurve3d> spline =
        std::make_unique<ZkGeNurbCurve3d>(fit, ZkGeVector3d(1, 1, 0), ZkGeVector3d(1, 0, 0));
    ASSERT_EQ(member.setSegmentCurve(spline, ZkGeVector3d::kZAxis, 5), Zkad::eOk);
    EXPECT_FALSE(spline);
    ASSERT_EQ(member.getSegmentCount(), 2);
    EXPECT_TRUE(member.isSmoothPath());
    for (int32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const TevbGeCurveSweep* s = member.getImpForRead()->getSegment(i);
        EXPECT_EQ(s->getPathType(), TevbImpMultiSegment::kLinePath);
        EXPECT_TRUE(s->isFlagBit17());
        EXPECT_TRUE(s->isFlagBit18());
        std::unique_ptr<ZkDbCurve> piece = member.getSegmentCurve(i);
        ZkGePoint3d a, b;
        piece->getStartPoint(a);
        piece->getEndPoint(b);
        expectNear(a, fit[size_t(i)]);
        expectNear(b, fit[size_t(i) + 1]);
    }
    // The fit tangents become the end faces.
    const TevbGeCurveSweep* first = member.getImpForRead()->getSegment(0);
    EXPECT_FALSE(first->getStartFaceNormal().isZeroLength());
}

// Only a spline given by its fit points is a smooth path. A NURBS curve of control points alone
// is a curve of another kind: refused with 3, left with the caller, the chain as it was. So is
// (deleted, though) a spline whose fit points make no line.
TEST(TevbMultiSegment, OnlyASplineOfFitPointsReplacesTheChain) {
    TestDrawing d;
    struct Case {
        const char* name;
        std::function<std::unique_ptr<ZkGeCurve3d>()> make;
        Zkad::ErrorStatus status;
        bool taken;
        int32_t segments;
        bool smooth;
    } cases[] = {
        {"cubic spline",
         [] {
             return std::make_unique<ZkGeCubicSplineCurve3d>(
                 std::vector<ZkGePoint3d>{{0, 0, 0}, {4, 3, 0}, {8, 3, 0}});
         },
         Zkad::eOk, true, 2, true},
        {"NURBS of fit data",
         [] {
             return std::make_unique<ZkGeNurbCurve3d>(
                 std::vector<ZkGePoint3d>{{0, 0, 0}, {4, 3, 0}, {8, 3, 0}, {9, 0, 0}},
                 ZkGeVector3d(1, 0, 0), ZkGeVector3d(0, -1, 0));
         },
         Zkad::eOk, true, 3, true},
        {"NURBS of control points",
         [] {
             return std::make_unique<ZkGeNurbCurve3d>(
                 3, std::vector<ZkGePoint3d>{{0, 0, 0}, {2, 4, 0}, {6, 4, 0}, {8, 0, 0}},
                 std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1});
         },
         Zkad::eInvalidInput, false, 2, false},
        {"one fit point",
         [] {
             return std::make_unique<ZkGeCubicSplineCurve3d>(std::vector<ZkGePoint3d>{{3, 3, 0}});
         },
         Zkad::eInvalidInput, true, 2, false},
        {"fit points all at one spot",
         [] {
             return std::make_unique<ZkGeCubicSplineCurve3d>(
                 std::vector<ZkGePoint3d>{{3, 3, 0}, {3, 3, 0}});
         },
         Zkad::eInvalidInput, true, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TevbDbMultiSegment member;
        std::unique_ptr<ZkGeCurve3d> first = line({0, 0, 0}, {5, 0, 0});
        ASSERT_EQ(member.setSegmentCurve(first, ZkGeVector3d::kZAxis, 0), Zkad::eOk);
        std::unique_ptr<ZkGeCurve3d> second = line({5, 0, 0}, {5, 5, 0});
        ASSERT_EQ(member.setSegmentCurve(second, ZkGeVector3d::kZAxis, 1), Zkad::eOk);
        std::unique_ptr<ZkGeCurve3d> spline = c.make();
        EXPECT_EQ(member.setSegmentCurve(spline, ZkGeVector3d::kZAxis, 0), c.status);
        EXPECT_EQ(spline == nullptr, c.taken);
        EXPECT_EQ(member.getSegmentCount(), c.segments);
        EXPECT_EQ(member.isSmoothPath(), c.smooth);
        if (c.smooth) continue;
        // Refused: the two lines are still there.
        ZkGePoint3d end;
        ASSERT_EQ(member.getEndPoint(end), Zkad::eOk);
        expectNear(end, {5, 5, 0});
    }
}

// The distance at a parameter only where a segment holds it: before the start, past the end
// and in the gap an arc's own range leaves (an arc's parameters start at its start angle) the
// answer is 3 with distance 0.
TEST(TevbMultiSegment, TheDistanceAtAParameterNoSegmentHoldsIsThree) {
    TestDrawing d;
    TevbDbMultiSegment member;
    std::unique_ptr<ZkGeCurve3d> c = line({0, 0, 0}, {10, 0, 0});
    ASSERT_EQ(member.setSegmentCurve(c, ZkGeVector3d::kZAxis, 0), Zkad::eOk);
    // A quarter arc whose own parameters run from 1 to 1 + pi/2.
    c = std::make_unique<ZkGeCircArc3d>(ZkGePoint3d(10, 5, 0), ZkGeVector3d::kZAxis,
                                        ZkGeVector3d(0, -1, 0), 5.0, 1.0, 1.0 + M_PI / 2);
    ASSERT_EQ(member.setSegmentCurve(c, ZkGeVector3d::kZAxis, 1), Zkad::eOk);
    std::unique_ptr<ZkDbCurve> arc = member.getSegmentCurve(1);
    ASSERT_TRUE(arc);
    double arcStart = 0.0, arcEnd = 0.0, chainEnd = 0.0;
    ASSERT_EQ(arc->getStartParam(arcStart), Zkad::eOk);
    ASSERT_EQ(arc->getEndParam(arcEnd), Zkad::eOk);
    ASSERT_EQ(member.getEndParam(chainEnd), Zkad::eOk);
    struct Case {
        const char* name;
        double param;
        Zkad::ErrorStatus status;
        double dist;
    } cases[] = {
        {"start", 0.0, Zkad::eOk, 0.0},
        {"on the line", 4.0, Zkad::eOk, 4.0},
        {"the joint", 10.0, Zkad::eOk, 10.0},
        {"end", chainEnd, Zkad::eOk, 10.0 + 5.0 * (arcEnd - arcStart)},
        {"before the start", -5.0, Zkad::eInvalidInput, 0.0},
        {"past the end", chainEnd + 1.0, Zkad::eInvalidInput, 0.0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        double dist = 99.0;
        EXPECT_EQ(member.getDistAtParam(k.param, dist), k.status);
        EXPECT_NEAR(dist, k.dist, 1e-9);
    }
    if (arcStart > 1e-6) {
        // Between the line's end and the arc's own start parameter.
        double dist = 99.0;
        EXPECT_EQ(member.getDistAtParam(10.0 + arcStart / 2, dist), Zkad::eInvalidInput);
        EXPECT_EQ(dist, 0.0);
    }
}

// Unit conversion: the segments and the thicknesses follow a conversion that carries a scale;
// one that does not leaves the thicknesses as they were.
TEST(TevbMultiSegment, ThicknessesScaleOnlyWhenTheConversionCarriesAScale) {
    TestDrawing d;
    struct Case {
        const char* name;
        bool hasScale;
        double factor;
        double insulation, lining;
    } cases[] = {
        {"scaled", true, 2.0, 2.0, 0.5},
        {"mirrored, still scaled", true, -2.0, 2.0, 0.5},
        {"no scale", false, 2.0, 1.0, 0.25},
        {"factor 1", true, 1.0, 1.0, 0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TevbDbMultiSegment member;
        std::unique_ptr<ZkGeCurve3d> first = line({0, 0, 0}, {5, 0, 0});
        ASSERT_EQ(member.setSegmentCurve(first, ZkGeVector3d::kZAxis, 0), Zkad::eOk);
        TevbImpMultiSegment* imp = member.getImpForWrite();
        ASSERT_EQ(imp->setInsulationThickness(1.0), Zkad::eOk);
        ASSERT_EQ(imp->setLiningThickness(0.25), Zkad::eOk);
        TevScaleData data(c.factor);
        data.hasScale = c.hasScale;
        ASSERT_EQ(imp->convertUnits(data), Zkad::eOk);
        EXPECT_DOUBLE_EQ(imp->getInsulationThickness(), c.insulation);
        EXPECT_DOUBLE_EQ(imp->getLiningThickness(), c.lining);
    }
}

// Both kinds of joint cut at a right-angled corner: a plain mitre without the solid union (the
// plane halving the corner), the joining normal with it, which needs the segments' profiles
// (none: no cut).
TEST(TevbMultiSegment, JointCutsAreMitresOrJoiningNormals) {
    struct Case {
        const char* name;
        bool solidUnion, profiles, cut;
    } cases[] = {{"plain mitre", false, false, true},
                 {"joining normal", true, true, true},
                 {"joining normal without profiles", true, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDrawing d;
        TevbDbMultiSegment member;
        ASSERT_EQ(member.setSolidUnion(c.solidUnion), Zkad::eOk);
        std::unique_ptr<ZkGeCurve3d> a = line({0, 0, 0}, {10, 0, 0});
        std::unique_ptr<ZkGeCurve3d> b = line({10, 0, 0}, {10, 10, 0});
        ASSERT_EQ(member.setSegmentCurve(a, ZkGeVector3d::kZAxis, 0), Zkad::eOk);
        ASSERT_EQ(member.setSegmentCurve(b, ZkGeVector3d::kZAxis, 1), Zkad::eOk);
        for (int32_t i = 0; c.profiles && i < 2; ++i) {
            auto profile = std::make_unique<TevProfile>(ZkGePoint2d(0, 0));
            profile->makeCircle(1.0);
            ASSERT_EQ(member.getImpForWrite()->setStartProfile(std::move(profile), i), Zkad::eOk);
        }
        ASSERT_EQ(member.updateJointCuts(), Zkad::eOk);
        const TevbGeCurveSweep* first = member.getImpForRead()->getSegment(0);
        const TevbGeCurveSweep* second = member.getImpForRead()->getSegment(1);
        EXPECT_EQ(first->isEndCut(), c.cut);
        EXPECT_EQ(second->isStartCut(), c.cut);
        EXPECT_FALSE(first->isStartCut());
        if (!c.cut) continue;
        // In the segments' coordinates the corner's mitre plane has the normal +-(1, 1, 0)
        // turned into the member's frame; both sides of the joint agree on the plane.
        const ZkGeVector3d n1 = first->getEndCutNormal(), n2 = second->getStartCutNormal();
        EXPECT_FALSE(n1.isZeroLength());
        EXPECT_NEAR(std::fabs(n1.normal().dotProduct(n2.normal())), 1.0, 1e-9);
        ZkGeVector3d world = n1;
        world.transformBy(member.getImpForRead()->placement());
        EXPECT_NEAR(std::fabs(world.normal().dotProduct(ZkGeVector3d(1, 1, 0).normal())), 1.0,
                    1e-9);
        // Each cut normal points out of its own segment, towards the neighbour: the first
        // segment's end along its run, the second one's start against it.
        EXPECT_GT(n1.dotProduct(first->getDirection()), 0.0);
        EXPECT_LT(n2.dotProduct(second->getDirection()), 0.0);
    }
}

// The plain mitre between a line and an arc takes the arc's tangent leaving the joint, as it
// takes a line's: the cut halves the corner (normal along (1, 1, 0) for a line along +X meeting
// an arc that starts along +Y) and points out of each segment, so neither end is cut inward.
TEST(TevbMultiSegment, APlainMitreAtAnArcJointHalvesTheCorner) {
    TestDrawing d;
    TevbDbMultiSegment member;
    ASSERT_EQ(member.setSolidUnion(false), Zkad::eOk);
    std::unique_ptr<ZkGeCurve3d> a = line({0, 0, 0}, {10, 0, 0});
    // From (10, 0, 0) about (5, 0, 0), leaving along +Y.
    std::unique_ptr<ZkGeCurve3d> b = std::make_unique<ZkGeCircArc3d>(
        ZkGePoint3d(5, 0, 0), ZkGeVector3d::kZAxis, ZkGeVector3d::kXAxis, 5.0, 0.0, M_PI / 2);
    ASSERT_EQ(member.setSegmentCurve(a, ZkGeVector3d::kZAxis, 0), Zkad::eOk);
    ASSERT_EQ(member.setSegmentCurve(b, ZkGeVector3d::kZAxis, 1), Zkad::eOk);
    ASSERT_EQ(member.updateJointCuts(), Zkad::eOk);
    const TevbImpMultiSegment* imp = member.getImpForRead();
    const TevbGeCurveSweep* first = imp->getSegment(0);
    const TevbGeCurveSweep* second = imp->getSegment(1);
    ASSERT_TRUE(first->isEndCut());
    ASSERT_TRUE(second->isStartCut());
    ZkGeVector3d n1 = first->getEndCutNormal(), n2 = second->getStartCutNormal();
    n1.transformBy(imp->placement());
    n2.transformBy(imp->placement());
    EXPECT_TRUE(n1.normal().isEqualTo(ZkGeVector3d(1, 1, 0).normal()));
    EXPECT_TRUE(n2.normal().isEqualTo(ZkGeVector3d(-1, -1, 0).normal()));
}

// A chain filed at version 32 ends after its flag word: no stored extents, no cached graphics;
// its extents come from its segments.
TEST(TevbMultiSegment, AVersion32ChainRecomputesItsExtents) {
    TestDrawing d;
    TevbDbMultiSegment source;
    std::unique_ptr<ZkGeCurve3d> c = line({0, 0, 0}, {10, 0, 0});
    ASSERT_EQ(source.setSegmentCurve(c, ZkGeVector3d::kZAxis, 0), Zkad::eOk);
    ZkDbDwgFiler f(ZkDb::kFileFiler, d.get());
    const TevbImpMultiSegment* imp = source.getImpForRead();
    ASSERT_EQ(imp->TevbImpBuildingServiceMember::dwgOutFields(&f), Zkad::eOk);
    f.writeInt16(32);
    TevNamedCollection chain("TEVB_MULTISEGMENT");
    auto sweep = std::make_unique<TevbGeCurveSweep>();
    ASSERT_EQ(sweep->copyFrom(imp->getSegment(0)), Zkad::eOk);
    ASSERT_EQ(chain.append(sweep.release()), Zkad::eOk);
    ASSERT_EQ(chain.dwgOutFields(&f), Zkad::eOk);
    f.writeBool(false);
    f.writeHardPointerId(ZkDbObjectId());
    f.writeHardPointerId(ZkDbObjectId());
    f.writeUInt32(0);
    f.writeUInt32(0);
    f.writeDouble(0.25);
    f.writeDouble(0.0);
    f.writeBool(true);
    f.writeBool(false);
    f.writeUInt32(TevbImpMultiSegment::kPlainDisplay);
    f.rewind();
    TevbImpMultiSegment back;
    ASSERT_EQ(back.dwgInFields(&f), Zkad::eOk);
    EXPECT_TRUE(f.atEnd());
    EXPECT_EQ(back.getSegmentCount(), 1);
    EXPECT_EQ(back.getInsulationThickness(), 0.25);
    EXPECT_FALSE(back.isSolidUnion());
    EXPECT_TRUE(back.isPlainDisplay());
    EXPECT_TRUE(back.isExtentsFromSegments());
    ZkGeBoundBlock3d block;
    ASSERT_EQ(back.getExtents(block), Zkad::eOk);
    EXPECT_NEAR(block.getMaxPoint().x - block.getMinPoint().x, 10.0, 1e-6);
}

// The listing gives each segment's start and end profiles under their headings, with their
// sizes; the end profile falls back to the start one. A smooth path lists the first
// segment's profile once, before its vertices.
namespace {

// A new member whose segment 0 runs 10 along X from the origin.
TevbDbMultiSegment* memberAlongX() {
    auto* member = new TevbDbMultiSegment;
    std::unique_ptr<ZkGeCurve3d> line =
        std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(0, 0, 0), ZkGePoint3d(10, 0, 0));
    EXPECT_EQ(member->setSegmentCurve(line, ZkGeVector3d::kZAxis, 0), Zkad::eOk);
    return member;
}

} // namespace

TEST(TevbMultiSegmentListing, ListsEachSegmentsProfiles) {
    TestDrawing d;
    auto* member = memberAlongX();
    auto round = std::make_unique<TevProfile>();
    ASSERT_EQ(round->makeCircle(2.0), Zkad::eOk);
    ASSERT_EQ(member->getImpForWrite()->setStartProfile(std::move(round), 0), Zkad::eOk);
    const ZkDbObjectId id = d.appendToModelSpace(member);
    auto listing = [&] {
        ZkDbObjectPointer<TevbDbMultiSegment> open(id, ZkDb::kForRead);
        TevListWriter out;
        open->getImpForRead()->list(out);
        return out.lines();
    };
    auto after = [](const std::vector<std::string>& lines, const std::string& heading) {
        const auto at = std::find(lines.begin(), lines.end(), heading);
        return at == lines.end() || at + 1 == lines.end() ? std::string() : *(at + 1);
    };
    std::vector<std::string> lines = listing();
    EXPECT_EQ(after(lines, "Start profile"), "Diameter: 4.0000");
    EXPECT_EQ(after(lines, "End profile"), "Diameter: 4.0000");
    {
        ZkDbObjectPointer<TevbDbMultiSegment> open(id, ZkDb::kForWrite);
        TevbImpMultiSegment* imp = open->getImpForWrite();
        ASSERT_EQ(imp->setSmoothPath(true), Zkad::eOk);
        imp->getSegment(0)->setFlagBit17(true);
        imp->getSegment(0)->setFlagBit18(true);
    }
    lines = listing();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Diameter: 4.0000"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Start profile"), 0);
    const auto size = std::find(lines.begin(), lines.end(), "Diameter: 4.0000");
    const auto vertex = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.rfind("Start point", 0) == 0;
    });
    EXPECT_LT(size, vertex);
}

// A segment's length and radius are listed in the base library's distance form, its start
// rotation in the distance form too, and an arc's angle in the angle form (degrees).
TEST(TevbMultiSegmentListing, LengthsRadiiAndStartRotationsTakeTheDistanceForm) {
    TestDrawing d;
    auto* member = memberAlongX();
    std::unique_ptr<ZkGeCurve3d> arc = std::make_unique<ZkGeCircArc3d>(
        ZkGePoint3d(10, 5, 0), ZkGeVector3d::kZAxis, ZkGeVector3d(0, -1, 0), 5.0, 0.0, M_PI / 2);
    ASSERT_EQ(member->setSegmentCurve(arc, ZkGeVector3d::kZAxis, 1), Zkad::eOk);
    ASSERT_EQ(member->getImpForWrite()->getSegment(0)->setStartRotation(0.5), Zkad::eOk);
    const ZkDbObjectId id = d.appendToModelSpace(member);
    ZkDbObjectPointer<TevbDbMultiSegment> open(id, ZkDb::kForRead);
    TevListWriter out;
    open->getImpForRead()->list(out);
    const std::vector<std::string>& lines = out.lines();
    auto item = [](int label, const std::string& value) { return tevbText(label) + ": " + value; };
    for (const std::string& want : {item(585, "10.0000"), item(586, "0.5000"), item(601, "5.0000"),
                                    item(588, "90.00"), item(585, "7.8540")}) {
        SCOPED_TRACE(want);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), want), 1);
    }
}

} // namespace flex_multisegment_test
