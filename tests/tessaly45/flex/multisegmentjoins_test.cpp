#include "tessaly45/flex/multisegment.h"
#include "tessaly45/flex/multisegmentstyle.h"

#include "support/drawing.h"
#include "support/generated.h"
#include "tessaly45/base/frameaccess.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tevbase/layoutaccess.h"
#include "zk/db/database.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/line3d.h"
#include "zk/ge/matrix3d.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <cmath>

namespace flex_multisegmentjoins_test {

namespace {

void expectNear(const ZkGePoint3d& a, const ZkGePoint3d& b, double tol = 1e-9) {
    EXPECT_NEAR(a.distanceTo(b), 0.0, tol) << "(" << a.x << "," << a.y << "," << a.z << ") vs ("
                                           << b.x << "," << b.y << "," << b.z << ")";
}

ZkDbObjectId addConnectorAt(TestDrawing& d, const ZkGePoint3d& location) {
    auto* member = new TevbDbBuildingServiceMember;
    TevbImpBuildingServiceMember* imp = member->getImpForWrite();
    imp->setLocation(location);
    imp->addConnector(1, ZkGePoint3d::kOrigin);
    return d.appendToModelSpace(member);
}

void moveMember(const ZkDbObjectId& id, const ZkGePoint3d& location) {
    ZkDbObjectPointer<TevbDbBuildingServiceMember> m(id, ZkDb::kForWrite);
    ASSERT_TRUE(m);
    m->getImpForWrite()->setLocation(location);
}

// An arc from (0,0,0) to (10,0,0) through (5,bulge,0).
std::unique_ptr<ZkGeCurve3d> arcThrough(double bulge) {
    auto arc = std::make_unique<ZkGeCircArc3d>();
    ZkGe::ErrorCondition error = ZkGe::kOk;
    arc->set(ZkGePoint3d(0, 0, 0), ZkGePoint3d(5, bulge, 0), ZkGePoint3d(10, 0, 0), error);
    EXPECT_EQ(error, ZkGe::kOk);
    return arc;
}

// A chain in the drawing, its ends marked as connection ends.
ZkDbObjectId addChain(TestDrawing& d, std::vector<std::unique_ptr<ZkGeCurve3d>> curves) {
    auto* member = new TevbDbMultiSegment;
    for (size_t i = 0; i < curves.size(); ++i)
        EXPECT_EQ(member->setSegmentCurve(curves[i], ZkGeVector3d::kZAxis, int32_t(i)), Zkad::eOk);
    EXPECT_EQ(member->updateJointCuts(), Zkad::eOk);
    return d.appendToModelSpace(member);
}

} // namespace

// A chain joined between two objects that moved follows both on its next modified close:
// lines are laid again, arcs keep their sagitta on the side they bulged to (an arc over half a
// circle too, whose sagitta exceeds its radius).
TEST(TevbMultiSegmentJoins, AChainBetweenTwoMovedObjectsFollowsBoth) {
    struct Case {
        const char* name;
        double bulge; // 0: a line
    } cases[] = {{"line", 0.0},
                 {"shallow arc", 2.0},
                 {"arc over half a circle", 8.0},
                 {"arc bulging the other way", -3.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDrawing d;
        const ZkDbObjectId a = addConnectorAt(d, ZkGePoint3d(0, 0, 0));
        const ZkDbObjectId b = addConnectorAt(d, ZkGePoint3d(10, 0, 0));
        std::vector<std::unique_ptr<ZkGeCurve3d>> curves;
        if (c.bulge == 0.0)
            curves.push_back(
                std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(0, 0, 0), ZkGePoint3d(10, 0, 0)));
        else
            curves.push_back(arcThrough(c.bulge));
        const ZkDbObjectId id = addChain(d, std::move(curves));
        {
            ZkDbObjectPointer<TevbDbMultiSegment> m(id, ZkDb::kForWrite);
            ASSERT_EQ(m->setStartConnection(a, 1), Zkad::eOk);
            ASSERT_EQ(m->setEndConnection(b, 1), Zkad::eOk);
            ASSERT_EQ(m->setConnected(true), Zkad::eOk);
        }
        moveMember(a, ZkGePoint3d(0, 4, 0));
        moveMember(b, ZkGePoint3d(20, 4, 0));
        {
            ZkDbObjectPointer<TevbDbMultiSegment> m(id, ZkDb::kForWrite);
            ASSERT_EQ(m->setInsulationThickness(0.5), Zkad::eOk); // a modified close follows
        }
        ZkDbObjectPointer<TevbDbMultiSegment> m(id, ZkDb::kForRead);
        ZkGePoint3d s, e;
        ASSERT_EQ(m->getStartPoint(s), Zkad::eOk);
        ASSERT_EQ(m->getEndPoint(e), Zkad::eOk);
        expectNear(s, {0, 4, 0});
        expectNear(e, {20, 4, 0});
        if (c.bulge == 0.0) continue;
        // The middle of the re-fitted arc lies at the old sagitta from the new chord's middle,
        // on the old side.
        const TevbGeCurveSweep* sweep = m->getImpForRead()->getSegment(0);
        ZkGePoint3d mid = sweep->getCurveMidPoint();
        mid.transformBy(m->getImpForRead()->placement());
        expectNear(mid, {10, 4 + c.bulge, 0}, 1e-6);
    }
}

TEST(TevbMultiSegmentJoins, NothingJoinedOrACopyUnderWayChangesNothing) {
    TestDrawing d;
    const ZkDbObjectId a = addConnectorAt(d, ZkGePoint3d(-5, 0, 0));
    std::vector<std::unique_ptr<ZkGeCurve3d>> curves;
    curves.push_back(std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(0, 0, 0), ZkGePoint3d(10, 0, 0)));
    const ZkDbObjectId id = addChain(d, std::move(curves));
    ZkDbObjectPointer<TevbDbMultiSegment> m(id, ZkDb::kForWrite);
    TevbImpMultiSegment* imp = m->getImpForWrite();
    ASSERT_EQ(imp->updateFromConnections(), Zkad::eOk);
    ZkGePoint3d s;
    m->getStartPoint(s);
    expectNear(s, {0, 0, 0});
    ASSERT_EQ(imp->setStartConnection(a, 1), Zkad::eOk);
    TevbServiceState* state = tevbServiceState();
    ASSERT_NE(state, nullptr);
    state->copyOperationActive = true;
    {
        TevDatabaseCopyScope copying(d.get());
        ASSERT_EQ(imp->updateFromConnections(), Zkad::eOk);
    }
    state->copyOperationActive = false;
    m->getStartPoint(s);
    expectNear(s, {0, 0, 0});
    ASSERT_EQ(imp->updateFromConnections(), Zkad::eOk);
    m->getStartPoint(s);
    expectNear(s, {-5, 0, 0});
}

// A style with one record per segment gives each its own rotations; one with another count
// gives every segment record 0's.
TEST(TevbMultiSegmentJoins, AStyleGivesItsRecordsToTheSegments) {
    struct Case {
        const char* name;
        int32_t records;
        double expected[2];
    } cases[] = {{"one record per segment", 2, {0.25, 0.5}}, {"another count", 3, {0.25, 0.25}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDrawing d;
        auto* style = new TevbDbMultiSegmentStyle;
        for (int32_t r = 0; r < c.records; ++r)
            ASSERT_EQ(style->setStartRotationAt(0.25 * (r + 1), r), Zkad::eOk);
        const ZkDbObjectId styleId = d.add(style);
        std::vector<std::unique_ptr<ZkGeCurve3d>> curves;
        curves.push_back(
            std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(0, 0, 0), ZkGePoint3d(10, 0, 0)));
        curves.push_back(
            std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(10, 0, 0), ZkGePoint3d(10, 5, 0)));
        const ZkDbObjectId id = addChain(d, std::move(curves));
        ZkDbObjectPointer<TevbDbMultiSegment> m(id, ZkDb::kForWrite);
        ASSERT_EQ(m->setStyleId(styleId), Zkad::eOk);
        EXPECT_EQ(m->getStyleId(), styleId);
        EXPECT_EQ(m->getStartRotation(0), c.expected[0]);
        EXPECT_EQ(m->getStartRotation(1), c.expected[1]);
    }
}

TEST(TevbMultiSegmentJoins, ConnectorsFaceOutOfTheChainAndInsulationGrowsTheOuterExtents) {
    TestDrawing d;
    std::vector<std::unique_ptr<ZkGeCurve3d>> curves;
    curves.push_back(std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(0, 0, 0), ZkGePoint3d(10, 0, 0)));
    curves.push_back(arcThrough(3.0));
    curves.back()->transformBy(ZkGeMatrix3d().setToTranslation(ZkGeVector3d(10, 0, 0)));
    const ZkDbObjectId id = addChain(d, std::move(curves));
    ZkDbObjectPointer<TevbDbMultiSegment> m(id, ZkDb::kForWrite);
    const TevbImpMultiSegment* imp = m->getImpForRead();
    ZkDbObjectId profile;
    ZkGeVector3d direction, up;
    ASSERT_EQ(imp->getConnectorProfile(1, profile, direction, up), Zkad::eOk);
    EXPECT_TRUE(profile.isNull());
    EXPECT_NEAR((direction.normal() - ZkGeVector3d(-1, 0, 0)).length(), 0.0, 1e-9);
    ASSERT_EQ(imp->getConnectorProfile(2, profile, direction, up), Zkad::eOk);
    // The arc leaves (20,0,0) heading away from the chain: down and right of its bulge.
    EXPECT_LT(direction.y, 0.0);
    EXPECT_EQ(imp->getConnectorProfile(3, profile, direction, up), Zkad::eInvalidInput);
    ZkDbExtents bare, grown;
    ASSERT_EQ(imp->getOuterExtents(bare), Zkad::eOk);
    ASSERT_EQ(m->setInsulationThickness(0.5), Zkad::eOk);
    ASSERT_EQ(m->getImpForRead()->getOuterExtents(grown), Zkad::eOk);
    EXPECT_NEAR(grown.maxPoint.y - bare.maxPoint.y, 0.5, 1e-9);
    EXPECT_NEAR(bare.minPoint.z - grown.minPoint.z, 0.5, 1e-9);
    EXPECT_NEAR(grown.maxPoint.x - bare.maxPoint.x, 0.0, 1e-9);
}

// A connector's frame: X its direction out of the chain, Y its up vector (the profile's X axis
// on the plane across the direction), Z their cross product.
TEST(TevbMultiSegmentJoins, AConnectorsMatrixTakesItsUpVector) {
    TestDrawing d;
    std::vector<std::unique_ptr<ZkGeCurve3d>> curves;
    curves.push_back(std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(0, 0, 0), ZkGePoint3d(10, 0, 0)));
    const ZkDbObjectId id = addChain(d, std::move(curves));
    ZkDbObjectPointer<TevbDbMultiSegment> m(id, ZkDb::kForRead);
    const TevbImpMultiSegment* imp = m->getImpForRead();
    ZkGeMatrix3d frame;
    ASSERT_EQ(imp->getConnectorMatrix(1, frame), Zkad::eOk);
    EXPECT_TRUE(frame.getCsOrigin().isEqualTo(ZkGePoint3d(0, 0, 0)));
    EXPECT_TRUE(frame.getCsXAxis().isEqualTo(ZkGeVector3d(-1, 0, 0)));
    ZkDbObjectId profile;
    ZkGeVector3d direction, up;
    ASSERT_EQ(imp->getConnectorProfile(1, profile, direction, up), Zkad::eOk);
    EXPECT_TRUE(frame.getCsYAxis().isEqualTo(up.normal()));
    EXPECT_TRUE(frame.getCsYAxis().isEqualTo(ZkGeVector3d(0, -1, 0)));
    EXPECT_EQ(imp->getConnectorMatrix(3, frame), Zkad::eInvalidInput);
}

namespace {

// Two lines (0,0,0)-(10,0,0)-(10,10,0) on a smooth path, both ends vertices and connection ends.
ZkDbObjectId addSmoothChain(TestDrawing& d) {
    std::vector<std::unique_ptr<ZkGeCurve3d>> curves;
    curves.push_back(std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(0, 0, 0), ZkGePoint3d(10, 0, 0)));
    curves.push_back(
        std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(10, 0, 0), ZkGePoint3d(10, 10, 0)));
    const ZkDbObjectId id = addChain(d, std::move(curves));
    ZkDbObjectPointer<TevbDbMultiSegment> m(id, ZkDb::kForWrite);
    TevbImpMultiSegment* imp = m->getImpForWrite();
    EXPECT_EQ(imp->setSmoothPath(true), Zkad::eOk);
    for (int32_t i = 0; i < 2; ++i) {
        imp->getSegment(i)->setFlagBit17(true);
        imp->getSegment(i)->setFlagBit18(true);
    }
    return id;
}

} // namespace

// On a smooth path the connector's direction comes from the spline through the vertices: its
// start tangent reversed at the chain's start.
TEST(TevbMultiSegmentJoins, ASmoothChainsConnectorFollowsTheSplinesTangent) {
    TestDrawing d;
    const ZkDbObjectId id = addSmoothChain(d);
    ZkDbObjectPointer<TevbDbMultiSegment> m(id, ZkDb::kForWrite);
    TevbImpMultiSegment* imp = m->getImpForWrite();
    ASSERT_EQ(imp->getSegment(0)->setStartFaceNormal(ZkGeVector3d(0.6, -0.8, 0)), Zkad::eOk);
    ZkDbObjectId profile;
    ZkGeVector3d direction, up;
    ASSERT_EQ(imp->getConnectorProfile(1, profile, direction, up), Zkad::eOk);
    EXPECT_NEAR((direction.normal() - ZkGeVector3d(-0.6, 0.8, 0)).length(), 0.0, 1e-9);
    EXPECT_NEAR(up.dotProduct(direction), 0.0, 1e-9);
}

// A smooth chain that follows a moved member takes that member's connector direction as the
// face normal at its start, so its spline leaves the connector along it.
TEST(TevbMultiSegmentJoins, ASmoothChainFollowingAConnectionTakesItsDirection) {
    TestDrawing d;
    // The member joined at the start: a chain ending at the origin, heading along (0.6, -0.8).
    std::vector<std::unique_ptr<ZkGeCurve3d>> feeding;
    feeding.push_back(std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(-6, 8, 0), ZkGePoint3d(0, 0, 0)));
    const ZkDbObjectId a = addChain(d, std::move(feeding));
    {
        ZkDbObjectPointer<TevbDbMultiSegment> feeder(a, ZkDb::kForWrite);
        ASSERT_EQ(feeder->getImpForWrite()->TevbImpBuildingServiceMember::setSystemId(
                      d.get()->blockTableId()),
                  Zkad::eOk);
    }
    const ZkDbObjectId id = addSmoothChain(d);
    {
        ZkDbObjectPointer<TevbDbMultiSegment> m(id, ZkDb::kForWrite);
        ASSERT_EQ(m->setStartConnection(a, 2), Zkad::eOk);
        ASSERT_EQ(m->setConnected(true), Zkad::eOk);
    }
    // The feeding chain is located at its start: moved by (-2, 0, 0), it ends at (-2, 0, 0).
    moveMember(a, ZkGePoint3d(-8, 8, 0));
    ZkDbObjectPointer<TevbDbMultiSegment> m(id, ZkDb::kForWrite);
    TevbImpMultiSegment* imp = m->getImpForWrite();
    ASSERT_EQ(imp->updateFromConnections(), Zkad::eOk);
    ZkGePoint3d s;
    ASSERT_EQ(m->getStartPoint(s), Zkad::eOk);
    expectNear(s, {-2, 0, 0});
    EXPECT_TRUE(
        imp->getSegment(0)->getStartFaceNormal().normal().isEqualTo(ZkGeVector3d(0.6, -0.8, 0)));
}

// A joined object that cannot say where its connector is ends the following: the other end
// does not follow its moved object either.
TEST(TevbMultiSegmentJoins, AFailedConnectorQueryEndsTheFollowing) {
    TestDrawing d;
    const ZkDbObjectId a = addConnectorAt(d, ZkGePoint3d(0, 0, 0));
    const ZkDbObjectId b = addConnectorAt(d, ZkGePoint3d(10, 0, 0));
    std::vector<std::unique_ptr<ZkGeCurve3d>> curves;
    curves.push_back(std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(0, 0, 0), ZkGePoint3d(10, 0, 0)));
    const ZkDbObjectId id = addChain(d, std::move(curves));
    struct Case {
        const char* what;
        uint32_t startIndex; // a has connector 1 only
        ZkGePoint3d end;
    } cases[] = {{"start answers", 1, {20, 4, 0}}, {"start refuses", 5, {10, 0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        moveMember(b, ZkGePoint3d(10, 0, 0));
        ZkDbObjectPointer<TevbDbMultiSegment> m(id, ZkDb::kForWrite);
        TevbImpMultiSegment* imp = m->getImpForWrite();
        ASSERT_EQ(imp->setConnected(false), Zkad::eOk);
        ASSERT_EQ(imp->setStartConnection(a, c.startIndex), Zkad::eOk);
        ASSERT_EQ(imp->setEndConnection(b, 1), Zkad::eOk);
        ASSERT_EQ(imp->setConnected(true), Zkad::eOk);
        ASSERT_EQ(imp->updateFromConnections(), Zkad::eOk);
        m.close();
        moveMember(b, ZkGePoint3d(20, 4, 0));
        ZkDbObjectPointer<TevbDbMultiSegment> open(id, ZkDb::kForWrite);
        ASSERT_EQ(open->getImpForWrite()->updateFromConnections(), Zkad::eOk);
        ZkGePoint3d e;
        ASSERT_EQ(open->getEndPoint(e), Zkad::eOk);
        expectNear(e, c.end);
    }
}

namespace {

// A chain of an arc and a line drawn as a user draws them, on the plane through `at` across
// `normal`: the arc by three points (its start, a point halfway along and its end), turning left
// (turn +1) or right (-1) by `angle` from heading along the plane's X axis with radius r, and the
// line of length 10 continuing from the arc's end along its end tangent, the two sharing the
// very point the user gave; or, when arcFirst is false, the line first, ending where the arc
// starts. The chain is written segment by segment and its joints cut (plain mitres).
ZkDbObjectId addArcAndLine(TestDrawing& d, const ZkGePoint3d& at, const ZkGeVector3d& normal,
                           double turn, double r, double angle, bool arcFirst) {
    const ZkGeVector3d n = normal.normal();
    const ZkGeVector3d x = n.perpVector().normal();
    const ZkGeVector3d y = n.crossProduct(x).normal();
    const ZkGePoint3d centre = at + turn * r * y;
    auto onArc = [&](double t) {
        return centre - turn * r * std::cos(t) * y + r * std::sin(t) * x;
    };
    const ZkGePoint3d p0 = onArc(0.0), mid = onArc(angle / 2), p1 = onArc(angle);
    auto arc = std::make_unique<ZkGeCircArc3d>();
    ZkGe::ErrorCondition error = ZkGe::kOk;
    arc->set(p0, mid, p1, error);
    EXPECT_EQ(error, ZkGe::kOk);
    std::vector<std::unique_ptr<ZkGeCurve3d>> curves;
    if (arcFirst) {
        const ZkGeVector3d tangent = std::cos(angle) * x + turn * std::sin(angle) * y;
        curves.push_back(std::move(arc));
        curves.push_back(std::make_unique<ZkGeLineSeg3d>(p1, p1 + 10.0 * tangent));
    } else {
        curves.push_back(std::make_unique<ZkGeLineSeg3d>(p0 - 10.0 * x, p0));
        curves.push_back(std::move(arc));
    }
    // Each segment is written with the normal of its own plane as up vector: the arc's as its
    // three points give it.
    auto* member = new TevbDbMultiSegment;
    for (size_t i = 0; i < curves.size(); ++i) {
        const ZkGeVector3d up = curves[i]->type() == ZkGe::kCircArc3d
                                    ? static_cast<const ZkGeCircArc3d&>(*curves[i]).normal()
                                    : n;
        EXPECT_EQ(member->setSegmentCurve(curves[i], up, int32_t(i)), Zkad::eOk);
    }
    EXPECT_EQ(member->setSolidUnion(false), Zkad::eOk);
    EXPECT_EQ(member->updateJointCuts(), Zkad::eOk);
    return d.appendToModelSpace(member);
}

// Whether the chain holds its two segments, an arc among them; its connector numbers; and
// whether its two segments are joined and cut where they meet (and nowhere else).
struct Joint {
    bool written = false;
    std::vector<int32_t> connectors;
    bool joinedAndCut = false;
};
Joint jointOf(const ZkDbObjectId& id) {
    Joint out;
    ZkDbObjectPointer<TevbDbMultiSegment> m(id, ZkDb::kForRead);
    const TevbImpMultiSegment* imp = m->getImpForRead();
    imp->getConnectorIndices(out.connectors);
    const TevbGeCurveSweep* a = imp->getSegment(0);
    const TevbGeCurveSweep* b = imp->getSegment(1);
    out.written =
        imp->getSegmentCount() == 2 && (a->getPathType() == TevbImpMultiSegment::kArcPath) !=
                                           (b->getPathType() == TevbImpMultiSegment::kArcPath);
    if (!out.written) return out;
    out.joinedAndCut = a->isStartConnection() && !a->isEndConnection() && a->isEndCut() &&
                       !b->isStartConnection() && b->isEndConnection() && b->isStartCut();
    return out;
}

} // namespace

// Two segments meeting at a point the user gave once are joined wherever the chain stands: its
// connectors are the chain's two ends and the joint between them is cut, near the origin as a
// million out on a tilted plane, whichever way the arc turns and whichever segment comes first.
TEST(TevbMultiSegmentJoins, AnArcAndALineFarOutOnATiltedPlaneHaveTwoConnectors) {
    const ZkGeVector3d tilted(0.3, -0.4, 0.87);
    struct Case {
        const char* name;
        ZkGePoint3d at;
        double turn;
        bool arcFirst;
    } cases[] = {
        {"at the origin, arc first", {0, 0, 0}, 1.0, true},
        {"a million out, arc first", {1e6, 1e6, 1e6}, 1.0, true},
        {"a million out, turning right", {1e6, -1e6, 1e6}, -1.0, true},
        {"a million out, line first", {1e6, 1e6, 1e6}, 1.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDrawing d;
        const Joint j = jointOf(addArcAndLine(d, c.at, tilted, c.turn, 5.0, M_PI / 2, c.arcFirst));
        ASSERT_TRUE(j.written);
        EXPECT_EQ(j.connectors, (std::vector<int32_t>{1, 2}));
        EXPECT_TRUE(j.joinedAndCut);
    }
}

// The same for any plane, out to ten million, an arc of any radius turning either way by any
// angle short of a half turn, before or after the line.
RC_GTEST_PROP(TevbMultiSegmentJoins, AnArcAndALineAnywhereHaveTwoConnectorsAndTheirJointCut, ()) {
    const ZkGePoint3d at(*coordinate(1e7), *coordinate(1e7), *coordinate(1e7));
    const ZkGeVector3d normal = *planeNormal();
    const double turn = *rc::gen::element(1.0, -1.0);
    const double r = *roundOr({1.0, 5.0, 50.0}, between(0.5, 500, true));
    const double angle = *roundOr({M_PI / 2, M_PI / 4}, between(0.2, 3.0));
    const bool arcFirst = *rc::gen::arbitrary<bool>();
    TestDrawing d;
    const Joint j = jointOf(addArcAndLine(d, at, normal, turn, r, angle, arcFirst));
    RC_ASSERT(j.written);
    RC_ASSERT(j.connectors == (std::vector<int32_t>{1, 2}));
    RC_ASSERT(j.joinedAndCut);
}

} // namespace flex_multisegmentjoins_test
