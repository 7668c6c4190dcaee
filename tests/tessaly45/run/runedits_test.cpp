#include "tessaly45/run/runedits.h"

#include "support/drawing.h"
#include "tessaly45/anchor/anchors.h"
#include "tessaly45/anchor/reanchor.h"
#include "tessaly45/run/runs.h"
#include "tessaly45/run/segment.h"
#include "zk/db/database.h"
#include "zk/db/line.h"
#include "zk/db/symboltable.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/line3d.h"

#include <gtest/gtest.h>

#include <cmath>

namespace run_runedits_test {

namespace {

void expectNear(const ZkGePoint3d& a, const ZkGePoint3d& b, double tol = 1e-9) {
    EXPECT_NEAR(a.distanceTo(b), 0.0, tol) << "(" << a.x << "," << a.y << "," << a.z << ") vs ("
                                           << b.x << "," << b.y << "," << b.z << ")";
}

ZkGePoint3d startOf(const TevbDbSegment& run) {
    return run.getImpForRead()->getStartPoint();
}
ZkGePoint3d endOf(const TevbDbSegment& run) {
    return run.getImpForRead()->getEndPoint();
}

// A quarter arc of radius 10 about the origin, from (10, 0, 0) to (0, 10, 0).
std::unique_ptr<ZkGeCurve3d> quarterArc() {
    return std::make_unique<ZkGeCircArc3d>(ZkGePoint3d::kOrigin, ZkGeVector3d::kZAxis,
                                           ZkGeVector3d::kXAxis, 10.0, 0.0, M_PI / 2);
}

// The run-break hooks installed for the length of a test.
struct AnchorHooks {
    AnchorHooks() { tevbInstallRunAnchorHooks(); }
    ~AnchorHooks() { tevbUninstallRunAnchorHooks(); }
};

} // namespace

TEST(TevbRunEdits, RebuildTakesLinesAndArcsAndRefusesAZeroLine) {
    TevbDbDuct duct;
    ASSERT_EQ(duct.rebuildOnCurve(
                  std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(1, 1, 0), ZkGePoint3d(1, 6, 0)),
                  ZkGeVector3d::kZAxis),
              Zkad::eOk);
    expectNear(startOf(duct), {1, 1, 0});
    expectNear(endOf(duct), {1, 6, 0});
    EXPECT_EQ(duct.rebuildOnCurve(
                  std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(2, 2, 0), ZkGePoint3d(2, 2, 0)),
                  ZkGeVector3d::kZAxis),
              Zkad::eInvalidInput);
    expectNear(startOf(duct), {1, 1, 0});
    ASSERT_EQ(duct.rebuildOnCurve(quarterArc(), ZkGeVector3d::kZAxis), Zkad::eOk);
    EXPECT_EQ(duct.getImpForRead()->getPathType(), 2);
    expectNear(startOf(duct), {10, 0, 0});
    expectNear(endOf(duct), {0, 10, 0});
    // An arc whose normal is against the run's is kept as the arc about the run's normal from
    // its old end, marked reversed: the run still starts where the arc starts.
    ASSERT_EQ(duct.rebuildOnCurve(quarterArc(), -ZkGeVector3d::kZAxis), Zkad::eOk);
    EXPECT_TRUE(duct.getImpForRead()->isArcReversed());
    expectNear(startOf(duct), {10, 0, 0});
    expectNear(endOf(duct), {0, 10, 0});
}

// An up direction that stands across the line within 1e-8 but leans off it by more than the
// frame's squareness check allows, as a direction taken from points a million out does: the run
// is still rebuilt on the line, about the up direction squared to it; one exactly across is kept.
TEST(TevbRunEdits, RebuildTakesALineUnderAnUpDirectionLeaningSlightlyOffIt) {
    const ZkGePoint3d s(-1e6, -1e6, -1e6), e(-1e6 + 0.5, -1e6, -1e6);
    for (const double lean : {0.0, 5e-10, 5e-9}) {
        SCOPED_TRACE(lean);
        const ZkGeVector3d up = ZkGeVector3d(lean, 0, 1).normal();
        TevbDbDuct duct;
        ASSERT_EQ(duct.rebuildOnCurve(std::make_unique<ZkGeLineSeg3d>(s, e), up), Zkad::eOk);
        expectNear(startOf(duct), s, 1e-8);
        expectNear(endOf(duct), e, 1e-8);
        const ZkGeVector3d n = duct.getImpForRead()->normal();
        EXPECT_LE(std::fabs(n.dotProduct(ZkGeVector3d::kXAxis)), 1e-12);
        EXPECT_NEAR(n.dotProduct(up), 1.0, 1e-12);
        if (lean == 0.0) EXPECT_TRUE(n == up);
    }
}

TEST(TevbRunEdits, EditsKeepArcsArcs) {
    TevbDbDuct duct;
    ASSERT_EQ(duct.rebuildOnCurve(quarterArc(), ZkGeVector3d::kZAxis), Zkad::eOk);
    ASSERT_EQ(duct.trimByLength(true, 10.0 * M_PI / 4), Zkad::eOk);
    EXPECT_EQ(duct.getImpForRead()->getPathType(), 2);
    expectNear(startOf(duct), {10 * std::cos(M_PI / 4), 10 * std::sin(M_PI / 4), 0}, 1e-9);
    expectNear(endOf(duct), {0, 10, 0});
    ASSERT_EQ(duct.extend(false, ZkGePoint3d(-10, 0, 0)), Zkad::eOk);
    EXPECT_EQ(duct.getImpForRead()->getPathType(), 2);
    expectNear(endOf(duct), {-10, 0, 0}, 1e-9);
}

TEST(TevbRunEdits, ExtendingALineEndToAPointBehindTheOtherEndIsRefused) {
    TevbDbDuct duct; // (0, 0, 0) to (10, 0, 0)
    EXPECT_EQ(duct.extend(false, ZkGePoint3d(-3, 0, 0)), Zkad::eInvalidInput);
    expectNear(endOf(duct), {10, 0, 0});
    ASSERT_EQ(duct.extend(false, ZkGePoint3d(6, 0, 0)), Zkad::eOk);
    expectNear(endOf(duct), {6, 0, 0});
    ASSERT_EQ(duct.extend(true, ZkGePoint3d(-2, 0, 0)), Zkad::eOk);
    expectNear(startOf(duct), {-2, 0, 0});
}

// A straight run extended to a point on its own line, each end, where it stands: the far
// placements' directions carry the rounding of their coordinates, and the point is still on the
// line. A point behind the fixed end or beside the line is still refused.
TEST(TevbRunEdits, ExtendingALineEndToAPointOnItsLineFarOutIsTaken) {
    struct Case {
        ZkGePoint3d at;
        double turn;
    };
    const Case cases[] = {{{0, 0, 0}, 0.3},
                          {{1e7, -1e7, 0}, 0.3},
                          {{5e6, -5e6, 0}, 2.0},
                          {{0, 0, 0}, 2.0},
                          {{-3e6, 7e6, 250}, 1.1}};
    for (const Case& c : cases) {
        for (const bool atStart : {false, true}) {
            SCOPED_TRACE(::testing::Message() << c.at.x << "," << c.at.y << " turned " << c.turn
                                              << (atStart ? " start" : " end"));
            const ZkGeVector3d d(std::cos(c.turn), std::sin(c.turn), 0.0);
            const ZkGePoint3d s = c.at, e = c.at + d * 2.5;
            const double tol = 1e-13 * 1e7 + 1e-9;
            TevbDbDuct duct;
            ASSERT_EQ(
                duct.rebuildOnCurve(std::make_unique<ZkGeLineSeg3d>(s, e), ZkGeVector3d::kZAxis),
                Zkad::eOk);
            const ZkGePoint3d beyond = atStart ? s - d * 1.0 : e + d * 1.0;
            const ZkGePoint3d behind = atStart ? e + d * 1.0 : s - d * 1.0;
            const ZkGePoint3d beside = beyond + ZkGeVector3d(-d.y, d.x, 0.0) * 0.001;
            EXPECT_EQ(duct.extend(atStart, behind), Zkad::eInvalidInput);
            EXPECT_EQ(duct.extend(atStart, beside), Zkad::eInvalidInput);
            ASSERT_EQ(duct.extend(atStart, beyond), Zkad::eOk);
            expectNear(atStart ? startOf(duct) : endOf(duct), beyond, tol);
            expectNear(atStart ? endOf(duct) : startOf(duct), atStart ? e : s, tol);
            EXPECT_NEAR(startOf(duct).distanceTo(endOf(duct)), 3.5, tol);
        }
    }
}

// An arc run turning against its normal, extended along its circle where it stands: the arc
// through the far points is still taken as turning against the normal, so the run keeps its
// normal and stays reversed.
TEST(TevbRunEdits, ExtendingAnArcTurningAgainstItsNormalFarOutKeepsTheNormal) {
    // A unit arc in a slanting plane: the arc through its far points carries their rounding in
    // its normal.
    const ZkGeVector3d n(0.0, 0.6, 0.8);
    for (const ZkGePoint3d at :
         {ZkGePoint3d(0, 0, 0), ZkGePoint3d(1e7, -1e7, 3e6), ZkGePoint3d(-4e6, 3e6, 20)}) {
        SCOPED_TRACE(::testing::Message() << at.x << "," << at.y);
        const double r = 1.0;
        TevbDbDuct duct;
        ASSERT_EQ(
            duct.rebuildOnCurve(
                std::make_unique<ZkGeCircArc3d>(at, -n, ZkGeVector3d::kXAxis, r, 0.0, M_PI / 2), n),
            Zkad::eOk);
        ASSERT_TRUE(duct.getImpForRead()->isArcReversed());
        const ZkGePoint3d to = ZkGeCircArc3d(at, -n, ZkGeVector3d::kXAxis, r, 0.0, M_PI).endPoint();
        ASSERT_EQ(duct.extend(false, to), Zkad::eOk);
        EXPECT_TRUE(duct.getImpForRead()->isArcReversed());
        EXPECT_NEAR(duct.getImpForRead()->normal().dotProduct(n), 1.0, 1e-9);
        expectNear(endOf(duct), to, 1e-7);
        expectNear(startOf(duct), at + ZkGeVector3d(r, 0, 0), 1e-7);
    }
}

TEST(TevbRunEdits, ALockedLayerRefusesEveryEditAndNoCopyIsHandedOut) {
    TestDrawing d;
    ZkDbObjectId layerId;
    {
        ZkDbObjectPointer<ZkDbLayerTable> layers(d.db().layerTableId(), ZkDb::kForWrite);
        auto* layer = new ZkDbLayerTableRecord;
        layer->setName("Locked");
        ASSERT_EQ(layers->add(layerId, layer), Zkad::eOk);
        layer->setIsLocked(true);
        layer->close();
    }
    auto* duct = new TevbDbDuct;
    duct->setLayer("Locked");
    const ZkDbObjectId id = d.appendToModelSpace(duct);
    ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForWrite);
    EXPECT_EQ(run->rebuildOnCurve(quarterArc(), ZkGeVector3d::kZAxis), Zkad::eOnLockedLayer);
    std::vector<std::unique_ptr<ZkDbCurve>> out;
    EXPECT_EQ(run->getOffsetCurves(1.0, out), Zkad::eOnLockedLayer);
    EXPECT_EQ(run->getSplitCurves(std::vector<double>{0.5}, out), Zkad::eOnLockedLayer);
    EXPECT_TRUE(out.empty());
    // The edits that rebuild the run pass the refusal on rather than answer success.
    EXPECT_EQ(run->extend(false, ZkGePoint3d(6, 0, 0)), Zkad::eOnLockedLayer);
    EXPECT_EQ(run->trimByLength(true, 2.0), Zkad::eOnLockedLayer);
    expectNear(startOf(*run.object()), {0, 0, 0});
    expectNear(endOf(*run.object()), {10, 0, 0});
}

// A rebuilt arc run's frame has X along the arc's tangent line at its start, Y from the centre
// to the start and Z the normal: the frame the run's ends following their connections give it
// too (TevbImpSegment.ArcRunStaysAnArcThroughItsThreePoints).
TEST(TevbRunEdits, AnArcRunsFrameRunsAlongItsStartTangent) {
    // The quarter arc from (10, 0, 0) about +Z runs along +Y there; against the normal it is
    // kept as the arc about -Z from its old end (0, 10, 0), which runs along +X there. The
    // frame's X is the tangent line, against the arc; its Y points from the centre to the
    // start.
    struct Case {
        const char* name;
        ZkGeVector3d normal;
        ZkGeVector3d x;
        ZkGeVector3d y;
    } cases[] = {
        {"with the normal", ZkGeVector3d::kZAxis, -ZkGeVector3d::kYAxis, ZkGeVector3d::kXAxis},
        {"against the normal", -ZkGeVector3d::kZAxis, -ZkGeVector3d::kXAxis, ZkGeVector3d::kYAxis}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TevbDbDuct duct;
        ASSERT_EQ(duct.rebuildOnCurve(quarterArc(), c.normal), Zkad::eOk);
        const TevbImpSegment* imp = duct.getImpForRead();
        const ZkGeMatrix3d frame = imp->placement();
        ZkGePoint3d origin;
        ZkGeVector3d x, y, z;
        frame.getCoordSystem(origin, x, y, z);
        expectNear(origin, ZkGePoint3d::kOrigin);
        EXPECT_TRUE(x.isEqualTo(c.x));
        EXPECT_TRUE(y.isEqualTo(c.y));
        EXPECT_TRUE(z.isEqualTo(c.normal));
        expectNear(startOf(duct), {10, 0, 0});
        expectNear(endOf(duct), {0, 10, 0});
    }
}

TEST(TevbRunEdits, AnOffsetCopyMovesSideways) {
    TevbDbDuct duct;
    std::vector<std::unique_ptr<ZkDbCurve>> out;
    ASSERT_EQ(duct.getOffsetCurves(2.0, out), Zkad::eOk);
    ASSERT_EQ(out.size(), 1u);
    auto* copy = TevbDbDuct::cast(out[0].get());
    ASSERT_NE(copy, nullptr);
    EXPECT_NEAR(std::fabs(startOf(*copy).y), 2.0, 1e-9);
    EXPECT_NEAR(startOf(*copy).x, 0.0, 1e-9);
    EXPECT_NEAR(endOf(*copy).x, 10.0, 1e-9);
}

TEST(TevbRunEdits, SplitPiecesInheritOnlyTheConnectionsOfTheEndsTheyShare) {
    TestDrawing d;
    const ZkDbObjectId startObject = d.appendToModelSpace(new ZkDbLine);
    const ZkDbObjectId endObject = d.appendToModelSpace(new ZkDbLine);
    TevbDbDuct duct;
    TevbImpSegment* imp = duct.getImpForWrite();
    ASSERT_EQ(imp->setStartConnection(startObject, 1), Zkad::eOk);
    ASSERT_EQ(imp->setEndConnection(endObject, 2), Zkad::eOk);
    ASSERT_EQ(imp->setConnected(true), Zkad::eOk);
    double a = 0, b = 0;
    ASSERT_EQ(duct.getStartParam(a), Zkad::eOk);
    ASSERT_EQ(duct.getEndParam(b), Zkad::eOk);
    std::vector<std::unique_ptr<ZkDbCurve>> pieces;
    ASSERT_EQ(
        duct.getSplitCurves(std::vector<double>{a + (b - a) / 3, a + 2 * (b - a) / 3}, pieces),
        Zkad::eOk);
    ASSERT_EQ(pieces.size(), 3u);
    ZkDbObjectId id;
    uint32_t index = 0;
    const TevbImpSegment* first = TevbDbSegment::cast(pieces[0].get())->getImpForRead();
    first->getStartConnection(id, index);
    EXPECT_EQ(id, startObject);
    first->getEndConnection(id, index);
    EXPECT_TRUE(id.isNull());
    const TevbImpSegment* middle = TevbDbSegment::cast(pieces[1].get())->getImpForRead();
    middle->getStartConnection(id, index);
    EXPECT_TRUE(id.isNull());
    EXPECT_FALSE(middle->isConnected());
    const TevbImpSegment* last = TevbDbSegment::cast(pieces[2].get())->getImpForRead();
    last->getEndConnection(id, index);
    EXPECT_EQ(id, endObject);
    EXPECT_EQ(index, 2u);
}

TEST(TevbRunBreak, AtAnEndNothingIsMade) {
    TestDrawing d;
    const ZkDbObjectId id = d.appendToModelSpace(new TevbDbDuct);
    ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForWrite);
    ZkDbObjectId newId;
    const size_t before = d.db().numObjects();
    EXPECT_EQ(run->breakAtPoint(ZkGePoint3d(0, 0, 0), newId), Zkad::eInvalidInput);
    EXPECT_EQ(run->breakAtPoint(ZkGePoint3d(5, 1, 0), newId), Zkad::eInvalidInput);
    EXPECT_TRUE(newId.isNull());
    EXPECT_EQ(d.db().numObjects(), before);
}

TEST(TevbRunBreak, TheNewRunKeepsTheEndConnectionAndThisRunItsStart) {
    TestDrawing d;
    const ZkDbObjectId startObject = d.appendToModelSpace(new ZkDbLine);
    const ZkDbObjectId endObject = d.appendToModelSpace(new ZkDbLine);
    auto* duct = new TevbDbDuct;
    duct->getImpForWrite()->setStartConnection(startObject, 1);
    duct->getImpForWrite()->setEndConnection(endObject, 2);
    const ZkDbObjectId id = d.appendToModelSpace(duct);
    ZkDbObjectId newId;
    {
        ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForWrite);
        ASSERT_EQ(run->breakAtPoint(ZkGePoint3d(4, 0, 0), newId), Zkad::eOk);
    }
    ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForRead);
    ZkDbObjectPointer<TevbDbSegment> piece(newId, ZkDb::kForRead);
    ASSERT_TRUE(piece);
    EXPECT_EQ(piece->isA(), run->isA());
    expectNear(endOf(*run.object()), {4, 0, 0});
    expectNear(startOf(*piece.object()), {4, 0, 0});
    expectNear(endOf(*piece.object()), {10, 0, 0});
    ZkDbObjectId cid;
    uint32_t index = 0;
    run->getImpForRead()->getStartConnection(cid, index);
    EXPECT_EQ(cid, startObject);
    run->getImpForRead()->getEndConnection(cid, index);
    EXPECT_TRUE(cid.isNull());
    piece->getImpForRead()->getStartConnection(cid, index);
    EXPECT_TRUE(cid.isNull());
    piece->getImpForRead()->getEndConnection(cid, index);
    EXPECT_EQ(cid, endObject);
}

// A run on a locked layer cannot give the drawing a second run: the break answers 16 and
// leaves the run, its connections and the drawing as they were.
TEST(TevbRunBreak, OnALockedLayerNothingChanges) {
    TestDrawing d;
    {
        ZkDbObjectPointer<ZkDbLayerTable> layers(d.db().layerTableId(), ZkDb::kForWrite);
        auto* layer = new ZkDbLayerTableRecord;
        layer->setName("Locked");
        ZkDbObjectId layerId;
        ASSERT_EQ(layers->add(layerId, layer), Zkad::eOk);
        layer->setIsLocked(true);
        layer->close();
    }
    const ZkDbObjectId startObject = d.appendToModelSpace(new ZkDbLine);
    const ZkDbObjectId endObject = d.appendToModelSpace(new ZkDbLine);
    auto* duct = new TevbDbDuct;
    duct->getImpForWrite()->setStartConnection(startObject, 1);
    duct->getImpForWrite()->setEndConnection(endObject, 2);
    duct->setLayer("Locked");
    const ZkDbObjectId id = d.appendToModelSpace(duct);
    const size_t before = d.db().numObjects();
    ZkDbObjectId newId;
    {
        ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForWrite);
        ASSERT_TRUE(run);
        EXPECT_EQ(run->breakAtPoint(ZkGePoint3d(4, 0, 0), newId), Zkad::eNullObjectId);
    }
    EXPECT_TRUE(newId.isNull());
    EXPECT_EQ(d.db().numObjects(), before);
    ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForRead);
    expectNear(startOf(*run.object()), {0, 0, 0});
    expectNear(endOf(*run.object()), {10, 0, 0});
    ZkDbObjectId cid;
    uint32_t index = 0;
    run->getImpForRead()->getStartConnection(cid, index);
    EXPECT_EQ(cid, startObject);
    run->getImpForRead()->getEndConnection(cid, index);
    EXPECT_EQ(cid, endObject);
    EXPECT_EQ(index, 2u);
}

} // namespace run_runedits_test
