/*
 * Checks that a fitting anchored to a duct stays at its place in space when the duct is broken,
 * with its anchor naming whichever piece now carries it. Helpers build a duct and a fitting in a
 * test drawing, tie them with an anchor at a distance along the run, then break the run and read
 * back the anchor's reference and the fitting's location. The run anchor hooks are installed
 * before anything is anchored and stay until the drawing is gone. Further tests call the
 * collecting step directly and take a break through undo and redo.
 */
#include "tessaly45/anchor/reanchor.h"

#include "support/drawing.h"
#include "tessaly45/anchor/anchors.h"
#include "tessaly45/fitting/fitting.h"
#include "tessaly45/fitting/fittingdef.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/run/runs.h"
#include "tessaly45/run/segment.h"
#include "zk/db/database.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/line3d.h"

#include <gtest/gtest.h>

#include <cmath>

namespace anchor_reanchor_test {

namespace {

// Compares the distance between the points, so one tolerance bounds the whole offset rather than
// each coordinate.
void expectNear(const ZkGePoint3d& a, const ZkGePoint3d& b, double tol = 1e-9) {
    EXPECT_NEAR(a.distanceTo(b), 0.0, tol) << "(" << a.x << "," << a.y << "," << a.z << ") vs ("
                                           << b.x << "," << b.y << "," << b.z << ")";
}

// Ties the hooks to a scope, so they are uninstalled even when a failed ASSERT returns early from
// a test.
struct AnchorHooks {
    AnchorHooks() { tevbInstallRunAnchorHooks(); }
    ~AnchorHooks() { tevbUninstallRunAnchorHooks(); }
};

// The definition holds a single segment 2 long, centred on the origin along X. Callers pass a
// location off the run, so a later match with a point on the run shows that the anchor placed the
// fitting.
ZkDbObjectId addStraightFitting(TestDrawing& d, const ZkGePoint3d& at) {
    TevbDictFittingDef dict(d.get());
    auto* def = new TevbDbFittingDef;
    ZkDbObjectId defId;
    EXPECT_EQ(dict.add("Straight", def, defId), Zkad::eOk);
    auto* sweep = new TevbGeCurveSweep;
    std::unique_ptr<ZkGeCurve3d> line =
        std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(-1, 0, 0), ZkGePoint3d(1, 0, 0));
    EXPECT_EQ(sweep->setPathFromCurve(line, ZkGeVector3d::kZAxis), Zkad::eOk);
    EXPECT_EQ(def->appendSegment(sweep), Zkad::eOk);
    def->close();
    auto* fitting = new TevbDbFitting;
    EXPECT_EQ(fitting->getImpForWrite()->setFittingDefId(defId), Zkad::eOk);
    fitting->getImpForWrite()->setLocation(at);
    return d.appendToModelSpace(fitting);
}

// The reference, distance and side are set before the anchor is given to the entity. ASSERT needs
// a void function, and a failure here leaves only this helper, not the calling test.
void anchorFitting(const ZkDbObjectId& fitting, const ZkDbObjectId& run, double distance) {
    auto* anchor = new TevbDbAnchorFittingToCurve;
    ASSERT_EQ(anchor->setReferenceId(run), Zkad::eOk);
    anchor->getPosition()->setDistance(distance);
    ASSERT_EQ(anchor->setSideCode(1), Zkad::eOk);
    ZkDbObjectPointer<TevDbEntity> entity(fitting, ZkDb::kForWrite);
    ASSERT_EQ(entity->setAnchor(anchor), Zkad::eOk);
}

// Gives a null id when the entity's anchor does not open as a fitting-to-curve anchor, so a lost
// anchor shows up as a mismatch in the caller's comparison.
ZkDbObjectId referenceOf(const ZkDbObjectId& entityId) {
    ZkDbObjectPointer<TevDbEntity> entity(entityId, ZkDb::kForRead);
    ZkDbObjectPointer<TevbDbAnchorFittingToCurve> anchor(entity->getAnchorId(), ZkDb::kForRead);
    return anchor ? anchor->getReferenceId() : ZkDbObjectId();
}

ZkGePoint3d originOf(const ZkDbObjectId& id) {
    ZkDbObjectPointer<TevDbEntity> entity(id, ZkDb::kForRead);
    return entity->getLocation();
}

// The run is open for write only within this call, so callers can reopen both pieces afterwards.
ZkDbObjectId breakRun(const ZkDbObjectId& id, const ZkGePoint3d& at) {
    ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForWrite);
    ZkDbObjectId newId;
    EXPECT_EQ(run->breakAtPoint(at, newId), Zkad::eOk);
    return newId;
}

// A duct from (0, 0, 0) to (10, 0, 0) with a fitting anchored 7 along it.
struct AnchoredDuct {
    // Declared first, so it is built before the drawing and destroyed after it.
    AnchorHooks hooks;
    TestDrawing d;
    ZkDbObjectId duct, fitting;
    AnchoredDuct() {
        duct = d.appendToModelSpace(new TevbDbDuct);
        fitting = addStraightFitting(d, {0, 5, 0});
        anchorFitting(fitting, duct, 7.0);
    }
};

// Breaks before and after the fitting: the new piece carries it, or the old run keeps it.
struct BreakCase {
    double breakAt;
    bool onNewPiece;
};
// With the fitting at 7, a break at 4 leaves it on the new piece from 4 to 10, and a break at 8
// leaves it on the old run from 0 to 8.
const BreakCase kBreakCases[] = {{4.0, true}, {8.0, false}};

} // namespace

TEST(TevbReanchor, BreakingTheDuctOnEitherSideKeepsTheFittingOnThePieceThatCarriesIt) {
    for (const BreakCase& c : kBreakCases) {
        AnchoredDuct a;
        const ZkDbObjectId duct = a.duct, fitting = a.fitting;
        expectNear(originOf(fitting), {7, 0, 0});
        const ZkDbObjectId piece = breakRun(duct, {c.breakAt, 0, 0});
        ASSERT_FALSE(piece.isNull());
        EXPECT_EQ(referenceOf(fitting), c.onNewPiece ? piece : duct);
        expectNear(originOf(fitting), {7, 0, 0});
        // The fitting follows the piece it hangs on.
        const ZkDbObjectId carrier = c.onNewPiece ? piece : duct;
        {
            // The block closes the run before the fitting's location is read.
            ZkDbObjectPointer<TevDbEntity> run(carrier, ZkDb::kForWrite);
            ASSERT_EQ(run->transformBy(ZkGeMatrix3d::translation(ZkGeVector3d(0, 2, 0))),
                      Zkad::eOk);
        }
        EXPECT_NEAR(originOf(fitting).y, 2.0, 1e-9);
    }
}

TEST(TevbReanchor, AnArcDuctKeepsItsFittingToo) {
    AnchorHooks hooks;
    TestDrawing d;
    const ZkDbObjectId duct = d.appendToModelSpace(new TevbDbDuct);
    {
        ZkDbObjectPointer<TevbDbSegment> run(duct, ZkDb::kForWrite);
        ASSERT_EQ(run->rebuildOnCurve(
                      std::make_unique<ZkGeCircArc3d>(ZkGePoint3d::kOrigin, ZkGeVector3d::kZAxis,
                                                      ZkGeVector3d::kXAxis, 10.0, 0.0, M_PI / 2),
                      ZkGeVector3d::kZAxis),
                  Zkad::eOk);
    }
    // Starts off the arc, whose radius is 10.
    const ZkDbObjectId fitting = addStraightFitting(d, {20, 20, 0});
    // Two thirds of the way along the quarter arc.
    anchorFitting(fitting, duct, 10.0 * M_PI / 3);
    // The distance 10 * pi / 3 over radius 10 is an angle of 60 degrees, which gives (5, 8.66, 0).
    const ZkGePoint3d on(10 * std::cos(M_PI / 3), 10 * std::sin(M_PI / 3), 0);
    expectNear(originOf(fitting), on, 1e-9);
    // The break is at 30 degrees, short of the fitting's 60, so the new piece must carry it.
    const ZkDbObjectId piece =
        breakRun(duct, {10 * std::cos(M_PI / 6), 10 * std::sin(M_PI / 6), 0});
    EXPECT_EQ(referenceOf(fitting), piece);
    expectNear(originOf(fitting), on, 1e-9);
}

TEST(TevbReanchor, NothingAnchoredMeansNothingRecorded) {
    TestDrawing d;
    const ZkDbObjectId duct = d.appendToModelSpace(new TevbDbDuct);
    ZkDbObjectPointer<TevbDbSegment> run(duct, ZkDb::kForWrite);
    TevbAnchoredObjectRecordArray records;
    tevbCollectAnchoredObjects(run.object(), records);
    EXPECT_TRUE(records.empty());
    EXPECT_EQ(tevbRunRollAngle(), 0.0);
    // A direction along the duct's X gives 0, and one square to it gives a quarter turn.
    EXPECT_DOUBLE_EQ(tevbRunPlanAngle(run.object(), ZkGeVector3d(1, 0, 0)), 0.0);
    EXPECT_DOUBLE_EQ(tevbRunPlanAngle(run.object(), ZkGeVector3d(0, 0, 1)), M_PI / 2);
}

// Collecting marks what the released anchors named modified: the run itself, raised for it
// from a read open and lowered again.
TEST(TevbReanchor, CollectingMarksTheRunTheAnchorsNamedModified) {
    AnchoredDuct a;
    ZkDbObjectPointer<TevbDbSegment> run(a.duct, ZkDb::kForRead);
    // Building and anchoring may have set the flag, so it is cleared to let only the collecting
    // account for it below.
    run->clearModified();
    TevbAnchoredObjectRecordArray records;
    tevbCollectAnchoredObjects(run.object(), records);
    EXPECT_EQ(records.size(), 1u);
    EXPECT_TRUE(run->isModified());
    EXPECT_FALSE(run->isWriteEnabled());
}

namespace {

// Opens the run afresh on each call and closes it again, so nothing is held open across an undo or
// redo.
ZkGePoint3d endOf(const ZkDbObjectId& runId) {
    ZkDbObjectPointer<TevbDbSegment> run(runId, ZkDb::kForRead);
    ZkGePoint3d end;
    EXPECT_EQ(run->getEndPoint(end), Zkad::eOk);
    return end;
}

} // namespace

// A break recorded as one command: undo brings the run back whole with the fitting anchored to
// it and takes the new run away; redo breaks it again; a second undo takes that back too.
TEST(TevbReanchor, UndoOfABreakRestoresTheRunAndTheAnchorAndRedoBreaksAgain) {
    for (const BreakCase& c : kBreakCases) {
        AnchoredDuct a;
        const ZkDbObjectId duct = a.duct, fitting = a.fitting;
        TestDrawing& d = a.d;
        const ZkGePoint3d wholeEnd = endOf(duct);
        // Recording starts once the duct and fitting are in place, so the undo steps cover the
        // break and not the setup.
        d.db().setUndoRecording(true);
        const ZkDbObjectId piece = breakRun(duct, {c.breakAt, 0, 0});
        ASSERT_FALSE(piece.isNull());
        const ZkGePoint3d brokenEnd = endOf(duct);
        // The old run's end moves from 10 to 4 or to 8, so the whole and broken ends are far
        // enough apart for the checks below to tell them apart.
        ASSERT_GT(brokenEnd.distanceTo(wholeEnd), 1.0);
        const ZkDbObjectId carrier = c.onNewPiece ? piece : duct;
        ASSERT_EQ(referenceOf(fitting), carrier);

        // The second round shows that a redone break can itself be undone and redone. Each round
        // ends with the run broken.
        for (int round = 0; round < 2; ++round) {
            ASSERT_EQ(d.db().undo(), Zkad::eOk);
            expectNear(endOf(duct), wholeEnd);
            // The new run's id stays usable while it is erased, and the redo brings back the run
            // under that same id.
            EXPECT_TRUE(piece.isErased());
            EXPECT_EQ(referenceOf(fitting), duct);
            expectNear(originOf(fitting), {7, 0, 0});

            ASSERT_EQ(d.db().redo(), Zkad::eOk);
            expectNear(endOf(duct), brokenEnd);
            EXPECT_FALSE(piece.isErased());
            EXPECT_EQ(referenceOf(fitting), carrier);
            expectNear(originOf(fitting), {7, 0, 0});
        }
        // After the undo the fitting still follows the whole run.
        ASSERT_EQ(d.db().undo(), Zkad::eOk);
        d.db().setUndoRecording(false);
        {
            // Moving the old run must carry the fitting in both cases, including the one where the
            // break had handed it to the new piece.
            ZkDbObjectPointer<TevDbEntity> run(duct, ZkDb::kForWrite);
            ASSERT_EQ(run->transformBy(ZkGeMatrix3d::translation(ZkGeVector3d(0, 2, 0))),
                      Zkad::eOk);
        }
        EXPECT_NEAR(originOf(fitting).y, 2.0, 1e-9);
    }
}

} // namespace anchor_reanchor_test
