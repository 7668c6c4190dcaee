#include "tessaly45/run/segment.h"

#include "support/drawing.h"
#include "tessaly45/definitions/profiledef.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/geometry/storage.h"
#include "tessaly45/graph/graph.h"
#include "tessaly45/graph/graphdata.h"
#include "tessaly45/base/drawingdata.h"
#include "tessaly45/run/segmentstyle.h"
#include "zk/db/database.h"
#include "zk/db/line.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/line3d.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/plane.h"

#include <gtest/gtest.h>

#include <cmath>

namespace run_dbsegment_test {

namespace {

void expectNear(const ZkGePoint3d& a, const ZkGePoint3d& b) {
    EXPECT_NEAR(a.distanceTo(b), 0.0, 1e-9) << a.x << "," << a.y << "," << a.z;
}

// A member at location with connector 1 at the origin of its own coordinates.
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

// A run from (0,0,0) to (10,0,0) in model space.
ZkDbObjectId addRun(TestDrawing& d) {
    return d.appendToModelSpace(new TevbDbSegment);
}

void makeArc(TevbDbSegment* run) {
    std::unique_ptr<ZkGeCurve3d> arc = std::make_unique<ZkGeCircArc3d>(
        ZkGePoint3d(0, 0, 0), ZkGeVector3d::kZAxis, ZkGeVector3d::kXAxis, 10.0, 0.0, M_PI / 2);
    ASSERT_EQ(run->getCurveSweep()->setPathFromCurve(arc, ZkGeVector3d::kZAxis), Zkad::eOk);
}

TEST(TevbDbSegment, OpenAndCastRefusesAnotherClassAndClosesIt) {
    TestDrawing d;
    const ZkDbObjectId run = addRun(d);
    const ZkDbObjectId other = d.add(new TevbDbSegmentStyle);
    TevbDbSegment* out = nullptr;
    EXPECT_EQ(TevbDbSegment::openAndCast(out, other, ZkDb::kForWrite), Zkad::eWrongObjectType);
    EXPECT_EQ(out, nullptr);
    // The refused object was closed again: it opens for write.
    ZkDbObjectPointer<ZkDbObject> again(other, ZkDb::kForWrite);
    EXPECT_TRUE(again);
    ASSERT_EQ(TevbDbSegment::openAndCast(out, run, ZkDb::kForRead), Zkad::eOk);
    EXPECT_TRUE(out->isKindOf(ZkDbCurve::desc()));
    out->close();
}

// The line-only and arc-only setters refuse the other kind of path and leave it as it was; the
// getters answer the origin or 0.0 instead.
TEST(TevbDbSegment, LineOnlyAndArcOnlyOperationsRefuseTheOtherKind) {
    TestDrawing d;
    const ZkDbObjectId lineId = addRun(d);
    const ZkDbObjectId arcId = addRun(d);
    {
        ZkDbObjectPointer<TevbDbSegment> arc(arcId, ZkDb::kForWrite);
        makeArc(arc.object());
    }
    struct Case {
        const char* name;
        bool onLine; // the setter belongs to line runs
        Zkad::ErrorStatus (*set)(TevbDbSegment&);
    } cases[] = {
        {"line start", true,
         [](TevbDbSegment& r) {
             return r.setLineStartPoint({1, 1, 0});
         }},
        {"line length", true, [](TevbDbSegment& r) { return r.setLineLength(4.0); }},
        {"arc centre", false,
         [](TevbDbSegment& r) {
             return r.setArcCenter({1, 1, 0});
         }},
        {"arc radius", false, [](TevbDbSegment& r) { return r.setArcRadius(4.0); }},
        {"arc angle", false, [](TevbDbSegment& r) { return r.setArcAngle(1.0); }},
        {"arc reversed", false, [](TevbDbSegment& r) { return r.setArcReversed(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool lineRun : {true, false}) {
            ZkDbObjectPointer<TevbDbSegment> run(lineRun ? lineId : arcId, ZkDb::kForWrite);
            ASSERT_TRUE(run);
            const ZkGePoint3d start = run->getStartPoint();
            const ZkGePoint3d end = run->getEndPoint();
            const Zkad::ErrorStatus es = c.set(*run.object());
            if (lineRun != c.onLine) {
                EXPECT_EQ(es, Zkad::eInvalidInput);
                expectNear(run->getStartPoint(), start);
                expectNear(run->getEndPoint(), end);
            } else {
                EXPECT_EQ(es, Zkad::eOk);
            }
        }
    }
    ZkDbObjectPointer<TevbDbSegment> line(lineId, ZkDb::kForRead);
    EXPECT_EQ(line->getArcRadius(), 0.0);
    EXPECT_EQ(line->getArcAngle(), 0.0);
    expectNear(line->getArcCenter(), ZkGePoint3d::kOrigin);
    ZkDbObjectPointer<TevbDbSegment> arc(arcId, ZkDb::kForRead);
    expectNear(arc->getLineStartPoint(), ZkGePoint3d::kOrigin);
    EXPECT_GT(arc->getArcRadius(), 0.0);
}

// A run is a host curve: the curve queries answer for its world path, and intersections are
// those of that path.
TEST(TevbDbSegment, AnswersTheCurveProtocolThroughItsPath) {
    TestDrawing d;
    const ZkDbObjectId id = addRun(d);
    ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForRead);
    ASSERT_TRUE(run);
    const ZkDbCurve& curve = *run.object();
    ZkGePoint3d p;
    ASSERT_EQ(curve.getStartPoint(p), Zkad::eOk);
    expectNear(p, ZkGePoint3d(0, 0, 0));
    ASSERT_EQ(curve.getEndPoint(p), Zkad::eOk);
    expectNear(p, ZkGePoint3d(10, 0, 0));
    ASSERT_EQ(curve.getClosestPointTo(ZkGePoint3d(4, 5, 0), p), Zkad::eOk);
    expectNear(p, ZkGePoint3d(4, 0, 0));
    // Seen along a direction: straight down, the point above the path; along the run, the path
    // is one spot and its point nearest in space; beyond its end only with extend.
    ASSERT_EQ(curve.getClosestPointTo(ZkGePoint3d(4, 5, 7), ZkGeVector3d(0, 1, 1), p), Zkad::eOk);
    expectNear(p, ZkGePoint3d(4, 0, 0));
    ASSERT_EQ(curve.getClosestPointTo(ZkGePoint3d(13, 0, 2), ZkGeVector3d::kXAxis, p), Zkad::eOk);
    expectNear(p, ZkGePoint3d(10, 0, 0));
    ASSERT_EQ(curve.getClosestPointTo(ZkGePoint3d(13, 2, 0), ZkGeVector3d::kZAxis, p, true),
              Zkad::eOk);
    expectNear(p, ZkGePoint3d(13, 0, 0));
    ZkDbLine crossing(ZkGePoint3d(3, -1, 0), ZkGePoint3d(3, 1, 0));
    std::vector<ZkGePoint3d> points;
    ASSERT_EQ(curve.intersectWith(&crossing, points), Zkad::eOk);
    ASSERT_EQ(points.size(), 1u);
    expectNear(points[0], ZkGePoint3d(3, 0, 0));
    ZkDbLine away(ZkGePoint3d(30, -1, 0), ZkGePoint3d(30, 1, 0));
    points.clear();
    ASSERT_EQ(curve.intersectWith(&away, points), Zkad::eOk);
    EXPECT_TRUE(points.empty());
    // One curve whatever the index.
    for (int32_t index : {0, 1, 7}) {
        std::unique_ptr<ZkGeCurve3d> c = run->getSegmentCurve(index);
        ASSERT_NE(c, nullptr);
    }
    ZkGePlane plane;
    ZkDb::Planarity kind = ZkDb::kNonPlanar;
    ASSERT_EQ(run->getPlane(plane, kind), Zkad::eOk);
    EXPECT_EQ(kind, ZkDb::kPlanar);
}

// The projected intersection is the path's too: a line above the run crossing it in plan meets
// it there, with the intersect type and the plane passed on (the run extended to its whole line
// meets a line beyond its end).
TEST(TevbDbSegment, ProjectedIntersectionsAreThoseOfThePath) {
    TestDrawing d;
    const ZkDbObjectId id = addRun(d);
    ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForRead);
    ASSERT_TRUE(run);
    const ZkDbCurve& curve = *run.object();
    const ZkGePlane plan(ZkGePoint3d::kOrigin, ZkGeVector3d::kZAxis);
    ZkDbLine above(ZkGePoint3d(3, -1, 5), ZkGePoint3d(3, 1, 5));
    std::vector<ZkGePoint3d> points;
    ASSERT_EQ(curve.intersectWith(&above, ZkDb::kOnBothOperands, plan, points), Zkad::eOk);
    ASSERT_EQ(points.size(), 1u);
    expectNear(points[0], ZkGePoint3d(3, 0, 0));
    ZkDbLine beyond(ZkGePoint3d(13, -1, 5), ZkGePoint3d(13, 1, 5));
    points.clear();
    ASSERT_EQ(curve.intersectWith(&beyond, ZkDb::kOnBothOperands, plan, points), Zkad::eOk);
    EXPECT_TRUE(points.empty());
    ASSERT_EQ(curve.intersectWith(&beyond, ZkDb::kExtendThis, plan, points), Zkad::eOk);
    ASSERT_EQ(points.size(), 1u);
    expectNear(points[0], ZkGePoint3d(13, 0, 0));
}

// The member's split at points cuts its line or arc path in path order, passes over points
// off the path and hands back the whole path when no point lies on it.
TEST(TevbDbSegment, SplitCurveAtPointsCutsLineAndArcPaths) {
    TestDrawing d;
    const ZkDbObjectId id = addRun(d);
    ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForWrite);
    ASSERT_TRUE(run);
    std::vector<std::unique_ptr<ZkGeCurve3d>> pieces;
    EXPECT_EQ(run->splitCurveAtPoints({}, pieces), Zkad::eInvalidInput);
    EXPECT_TRUE(pieces.empty());
    // Given in reverse, with a point off the path.
    ASSERT_EQ(run->splitCurveAtPoints(
                  {ZkGePoint3d(7, 0, 0), ZkGePoint3d(5, 3, 0), ZkGePoint3d(2, 0, 0)}, pieces),
              Zkad::eOk);
    ASSERT_EQ(pieces.size(), 3u);
    const double ends[][2] = {{0, 2}, {2, 7}, {7, 10}};
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(pieces[i]->isKindOf(ZkGe::kLineSeg3d));
        const auto& line = static_cast<const ZkGeLineSeg3d&>(*pieces[i]);
        expectNear(line.startPoint(), ZkGePoint3d(ends[i][0], 0, 0));
        expectNear(line.endPoint(), ZkGePoint3d(ends[i][1], 0, 0));
    }
    pieces.clear();
    ASSERT_EQ(run->splitCurveAtPoints({ZkGePoint3d(5, 3, 0)}, pieces), Zkad::eOk);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_NEAR(pieces[0]->length(0, 1), 10.0, 1e-9);

    makeArc(run.object());
    pieces.clear();
    const ZkGePoint3d middle(10 * std::cos(M_PI / 4), 10 * std::sin(M_PI / 4), 0);
    ASSERT_EQ(run->splitCurveAtPoints({middle}, pieces), Zkad::eOk);
    ASSERT_EQ(pieces.size(), 2u);
    for (const auto& piece : pieces)
        ASSERT_EQ(piece->type(), ZkGe::kCircArc3d);
    const auto& first = static_cast<const ZkGeCircArc3d&>(*pieces[0]);
    const auto& second = static_cast<const ZkGeCircArc3d&>(*pieces[1]);
    expectNear(first.startPoint(), ZkGePoint3d(10, 0, 0));
    expectNear(first.endPoint(), middle);
    expectNear(second.startPoint(), middle);
    expectNear(second.endPoint(), ZkGePoint3d(0, 10, 0));
}

// An entity of the base library that is no run keeps the host's answer for a curve query.
TEST(TevbDbSegment, OtherEntitiesAnswerNotApplicableAsCurves) {
    TevbDbBuildingServiceMember member;
    const ZkDbCurve& curve = member;
    ZkGePoint3d p(7, 7, 7);
    double param = 3.0;
    ZkGeVector3d v;
    std::vector<ZkGePoint3d> points;
    ZkDbLine line(ZkGePoint3d(0, 0, 0), ZkGePoint3d(1, 0, 0));
    EXPECT_EQ(curve.getStartPoint(p), Zkad::eNotApplicable);
    EXPECT_EQ(curve.getEndParam(param), Zkad::eNotApplicable);
    EXPECT_EQ(curve.getPointAtParam(0.0, p), Zkad::eNotApplicable);
    EXPECT_EQ(curve.getParamAtDist(1.0, param), Zkad::eNotApplicable);
    EXPECT_EQ(curve.getFirstDeriv(0.0, v), Zkad::eNotApplicable);
    EXPECT_EQ(curve.intersectWith(&line, points), Zkad::eNotApplicable);
    EXPECT_EQ(p, ZkGePoint3d(7, 7, 7));
    EXPECT_EQ(param, 3.0);
    // A host curve meeting such an entity finds nothing, and nothing breaks.
    EXPECT_EQ(line.intersectWith(&curve, points), Zkad::eOk);
    EXPECT_TRUE(points.empty());
    ZkGePlane plane;
    ZkDb::Planarity kind = ZkDb::kNonPlanar;
    EXPECT_EQ(curve.getPlane(plane, kind), Zkad::eNotApplicable);
}

// The close hook follows the connections only on a modified write close outside undo, and
// always brings the extents up to date.
TEST(TevbDbSegment, CloseFollowsConnectionsOnlyOnAModifiedWriteClose) {
    TestDrawing d;
    const ZkDbObjectId a = addConnectorAt(d, ZkGePoint3d(-5, 0, 0));
    const ZkDbObjectId runId = addRun(d);
    {
        ZkDbObjectPointer<TevbDbSegment> run(runId, ZkDb::kForWrite);
        ASSERT_EQ(run->setStartConnection(a, 1), Zkad::eOk);
    }
    {
        ZkDbObjectPointer<TevbDbSegment> run(runId, ZkDb::kForRead);
        expectNear(run->getStartPoint(), ZkGePoint3d(-5, 0, 0));
        EXPECT_FALSE(run->getImpForRead()->extentsStale());
    }
    moveMember(a, ZkGePoint3d(-7, 0, 0));
    {
        // Neither a read close nor an unmodified write close follows.
        ZkDbObjectPointer<TevbDbSegment> read(runId, ZkDb::kForRead);
    }
    { ZkDbObjectPointer<TevbDbSegment> write(runId, ZkDb::kForWrite); }
    {
        ZkDbObjectPointer<TevbDbSegment> run(runId, ZkDb::kForRead);
        expectNear(run->getStartPoint(), ZkGePoint3d(-5, 0, 0));
    }
    {
        // A notice from the joined object makes the next modified close follow.
        ZkDbObjectPointer<TevbDbSegment> run(runId, ZkDb::kForWrite);
        ASSERT_EQ(run->setConnected(true), Zkad::eOk);
        ASSERT_EQ(run->setInsulationThickness(1.0), Zkad::eOk);
    }
    ZkDbObjectPointer<TevbDbSegment> run(runId, ZkDb::kForRead);
    expectNear(run->getStartPoint(), ZkGePoint3d(-7, 0, 0));
    EXPECT_FALSE(run->getImpForRead()->extentsStale());
}

TEST(TevbDbSegment, RunIsErasedOnCloseWhenBothJoinedObjectsRefuse) {
    TestDrawing d;
    const ZkDbObjectId a = addConnectorAt(d, ZkGePoint3d(-5, 0, 0));
    const ZkDbObjectId b = addConnectorAt(d, ZkGePoint3d(20, 0, 0));
    const ZkDbObjectId runId = addRun(d);
    {
        ZkDbObjectPointer<TevbDbSegment> run(runId, ZkDb::kForWrite);
        ASSERT_EQ(run->setStartConnection(a, 9), Zkad::eOk); // no connector 9 there
        ASSERT_EQ(run->setEndConnection(b, 9), Zkad::eOk);
    }
    ZkDbObject* obj = nullptr;
    EXPECT_EQ(zkdbOpenObject(obj, runId, ZkDb::kForRead), Zkad::eWasErased);
}

TEST(TevbDbSegment, UndoRestoresWithoutFollowingConnections) {
    TestDrawing d;
    const ZkDbObjectId a = addConnectorAt(d, ZkGePoint3d(-5, 0, 0));
    const ZkDbObjectId runId = addRun(d);
    {
        ZkDbObjectPointer<TevbDbSegment> run(runId, ZkDb::kForWrite);
        ASSERT_EQ(run->setStartConnection(a, 1), Zkad::eOk);
    }
    moveMember(a, ZkGePoint3d(-9, 0, 0));
    d.db().setUndoRecording(true);
    {
        ZkDbObjectPointer<TevbDbSegment> run(runId, ZkDb::kForWrite);
        ASSERT_EQ(run->setLiningThickness(0.5), Zkad::eOk);
        run->getImpForWrite()->markConnectionsChanged();
    }
    {
        ZkDbObjectPointer<TevbDbSegment> run(runId, ZkDb::kForRead);
        expectNear(run->getStartPoint(), ZkGePoint3d(-9, 0, 0));
    }
    ASSERT_EQ(d.db().undo(), Zkad::eOk);
    d.db().setUndoRecording(false);
    ZkDbObjectPointer<TevbDbSegment> run(runId, ZkDb::kForRead);
    // The state before the change, not followed again by the undo's close.
    expectNear(run->getStartPoint(), ZkGePoint3d(-5, 0, 0));
    EXPECT_EQ(run->getLiningThickness(), 0.0);
}

// A notice resets the connection graphics; it marks the connections changed only from a
// joined object of a connected run.
TEST(TevbDbSegment, NoticeMarksTheConnectionsOnlyFromAJoinedObject) {
    TestDrawing d;
    const ZkDbObjectId a = addConnectorAt(d, ZkGePoint3d(-5, 0, 0));
    const ZkDbObjectId stranger = addConnectorAt(d, ZkGePoint3d(50, 0, 0));
    struct Case {
        const char* name;
        bool connected;
        bool fromJoined;
        bool marked;
    } cases[] = {
        {"joined, connected", true, true, true},
        {"stranger", true, false, false},
        {"not connected", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* run = new TevbDbSegment;
        TevbImpSegment* imp = run->getImpForWrite();
        ASSERT_EQ(imp->setStartConnection(a, 1), Zkad::eOk);
        ASSERT_EQ(imp->setConnected(c.connected), Zkad::eOk);
        if (!c.connected) {
            ASSERT_EQ(imp->setStartConnection(a, 1), Zkad::eOk);
        }
        const ZkDbObjectId id = d.appendToModelSpace(run);
        ZkDbObjectPointer<TevbDbSegment> open(id, ZkDb::kForWrite);
        TevbImpSegment* opened = open->getImpForWrite();
        ASSERT_FALSE(opened->connectionsChanged());
        opened->cell(36).reset(TevCacheKey{});
        opened->cell(36).store(new TevbStorageHaloedLines);
        ASSERT_NE(opened->cell(36).get(), nullptr);
        ASSERT_EQ(open->onReferenceNotification(c.fromJoined ? a : stranger), Zkad::eOk);
        EXPECT_EQ(opened->connectionsChanged(), c.marked);
        EXPECT_EQ(opened->cell(36).get(), nullptr);
    }
}

TEST(TevbDbSegment, RefreshUpgradesAndRestoresTheOpenAndTheGraphsSuspension) {
    TestDrawing d;
    const ZkDbObjectId id = addRun(d);
    TevbRgGraphManager* graph = tevbGraphManagerOf(d.get(), true);
    ASSERT_NE(graph, nullptr);
    for (bool suspended : {false, true}) {
        graph->setSuspendFlag(suspended);
        TevbDbSegment* run = nullptr;
        ASSERT_EQ(TevbDbSegment::openAndCast(run, id, ZkDb::kForRead), Zkad::eOk);
        const unsigned before = run->graphicsChangeCount();
        EXPECT_EQ(run->refresh(ZkGeVector3d::kZAxis), Zkad::eOk);
        EXPECT_FALSE(run->isWriteEnabled());
        EXPECT_TRUE(run->isReadEnabled());
        EXPECT_GT(run->graphicsChangeCount(), before);
        EXPECT_EQ(graph->getSuspendFlag(), suspended);
        run->close();
    }
    {
        ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForWrite);
        EXPECT_EQ(run->refresh(ZkGeVector3d::kZAxis), Zkad::eOk);
        EXPECT_TRUE(run->isWriteEnabled()); // left as it was
        ASSERT_EQ(run->erase(true), Zkad::eOk);
        EXPECT_EQ(run->refresh(ZkGeVector3d::kZAxis), Zkad::eNotImplementedYet);
    }
    graph->setSuspendFlag(false);
}

// A run others hold open as well cannot be raised to write: the refresh answers 83, leaves the
// run open for read only and records no graphics change.
TEST(TevbDbSegment, TheRefreshOfARunHeldOpenElsewhereAnswers83) {
    TestDrawing d;
    const ZkDbObjectId id = addRun(d);
    ZkDbObjectPointer<TevbDbSegment> held(id, ZkDb::kForRead);
    ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForRead);
    ASSERT_TRUE(held);
    ASSERT_TRUE(run);
    const unsigned before = run->graphicsChangeCount();
    EXPECT_EQ(run->refresh(ZkGeVector3d::kZAxis), Zkad::eWasOpenedForWrite);
    EXPECT_FALSE(run->isWriteEnabled());
    EXPECT_TRUE(run->isReadEnabled());
    EXPECT_EQ(run->graphicsChangeCount(), before);
}

TEST(TevbDbSegment, ClassIdIsParsedOnceAndDrawsRefuseANullContext) {
    TevbDbSegment run;
    TevClassId first{}, second{};
    ASSERT_EQ(run.getClassID(first), Zkad::eOk);
    EXPECT_NE(first, TevClassId{});
    ASSERT_EQ(run.getClassID(second), Zkad::eOk);
    EXPECT_EQ(first, second);
    EXPECT_EQ(run.drawBody(nullptr), Zkad::eInvalidInput);
    EXPECT_EQ(run.drawHaloedBody(nullptr, true), Zkad::eInvalidInput);
}

// A profile definition's change notice marks the style modified and leaves it open as it was;
// other notices change nothing.
TEST(TevbDbSegmentStyle, ProfileNoticeMarksTheStyleModified) {
    TestDrawing d;
    const ZkDbObjectId styleId = d.add(new TevbDbSegmentStyle);
    const ZkDbObjectId defId = d.add(new TevbDbProfileDef);
    ZkDbObjectPointer<TevbDbProfileDef> def(defId, ZkDb::kForRead);
    ZkDbObjectPointer<TevbDbSegmentStyle> other(d.add(new TevbDbSegmentStyle), ZkDb::kForRead);
    struct Case {
        const char* name;
        const ZkDbObject* notifier;
        int kind;
        bool modified;
    } cases[] = {
        {"profile, kind 1", def.object(), 1, true},
        {"profile, kind 2", def.object(), 2, false},
        {"another style", other.object(), 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        d.db().clearModifiedMarks();
        TevbDbSegmentStyle* style = nullptr;
        ASSERT_EQ(TevbDbSegmentStyle::openAndCast(style, styleId, ZkDb::kForRead), Zkad::eOk);
        EXPECT_EQ(style->notify(c.notifier, c.kind), Zkad::eOk);
        EXPECT_EQ(style->isModified(), c.modified);
        EXPECT_FALSE(style->isWriteEnabled());
        style->close();
    }
}

TEST(TevbDbSegmentStyle, ForwardsItsFieldsAndAnUnchangedRotationIsNoChange) {
    TestDrawing d;
    const ZkDbObjectId defId = d.add(new TevbDbProfileDef);
    const ZkDbObjectId id = d.add(new TevbDbSegmentStyle);
    {
        ZkDbObjectPointer<TevbDbSegmentStyle> style(id, ZkDb::kForWrite);
        ASSERT_EQ(style->setProfileId(defId), Zkad::eOk);
        ASSERT_EQ(style->setRotation(0.5), Zkad::eOk);
        ASSERT_EQ(style->setStyleCode(7), Zkad::eOk);
    }
    d.db().clearModifiedMarks();
    ZkDbObjectPointer<TevbDbSegmentStyle> style(id, ZkDb::kForWrite);
    EXPECT_EQ(style->getProfileId(), defId);
    ZkDbObjectId viaRecord;
    EXPECT_EQ(style->getProfileId(viaRecord), Zkad::eOk);
    EXPECT_EQ(viaRecord, defId);
    EXPECT_EQ(style->getRotation(), 0.5);
    EXPECT_EQ(style->getStyleCode(), 7);
    ASSERT_EQ(style->setRotation(0.5), Zkad::eOk);
    EXPECT_FALSE(style->isModified());
}

} // namespace

// A NaN, an infinity or a huge finite number is refused by the run's setters, its transform and
// its extensions alike, and the run keeps its path; a transform whose result would leave the
// usable range is refused as well.
TEST(TevbDbSegment, NumbersOutOfTheUsableRangeAreRefusedAndChangeNothing) {
    TestDrawing d;
    const ZkDbObjectId id = addRun(d);
    ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForWrite);
    ASSERT_TRUE(run);
    const double bad[] = {NAN, INFINITY, -INFINITY, 1e300, -1e120};
    for (double v : bad) {
        SCOPED_TRACE(v);
        EXPECT_EQ(run->transformBy(ZkGeMatrix3d::translation({v, 0, 0})), Zkad::eInvalidInput);
        EXPECT_EQ(run->transformBy(ZkGeMatrix3d::scaling(v)), Zkad::eInvalidInput);
        EXPECT_EQ(run->setLineLength(v), Zkad::eInvalidInput);
        EXPECT_EQ(run->setInsulationThickness(v), Zkad::eInvalidInput);
        EXPECT_EQ(run->extend(v), Zkad::eInvalidInput);
        EXPECT_EQ(run->extend(false, ZkGePoint3d(v, 0, 0)), Zkad::eInvalidInput);
        ZkGePoint3d s, e;
        ASSERT_EQ(run->getStartPoint(s), Zkad::eOk);
        ASSERT_EQ(run->getEndPoint(e), Zkad::eOk);
        expectNear(s, ZkGePoint3d(0, 0, 0));
        expectNear(e, ZkGePoint3d(10, 0, 0));
    }
    ASSERT_EQ(run->transformBy(ZkGeMatrix3d::translation({9e99, 0, 0})), Zkad::eOk);
    EXPECT_EQ(run->transformBy(ZkGeMatrix3d::translation({9e99, 0, 0})), Zkad::eInvalidInput);
    ZkGePoint3d s;
    ASSERT_EQ(run->getStartPoint(s), Zkad::eOk);
    EXPECT_EQ(s.x, 9e99);
}

} // namespace run_dbsegment_test
