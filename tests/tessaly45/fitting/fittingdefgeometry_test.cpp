/*
 * Builds fitting definitions from lines and arcs in a scratch drawing, edits their segments and
 * checks the geometry, cuts and connections that result. A shared fixture keeps one definition
 * open for write; tests append curves to it and read them back as drawing curves or as sweeps.
 * Trims, extensions and splits are checked straight after the call. Joints, cut planes and
 * connections are rebuilt when the definition closes, so those tests append first, then call
 * reopen(), and only then ask.
 */
#include "tessaly45/fitting/fittingdef.h"

#include "support/drawing.h"
#include "tessaly45/geometry/curvesweep.h"
#include "zk/db/curve.h"
#include "zk/db/database.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/line3d.h"
#include "tevbase/profile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace fitting_fittingdefgeometry_test {

namespace {

const ZkGeTol kTight(1e-9, 1e-9);

// A definition in the drawing's dictionary, open for write through the fixture.
class FittingDefinitionEdit : public ::testing::Test {
protected:
    // The new definition has to be closed before open() asks for the same id for write. The id
    // filled in by add() is what every later open goes through.
    void SetUp() override {
        TevbDictFittingDef dict(d_.get());
        auto* def = new TevbDbFittingDef;
        ASSERT_EQ(dict.add("Def", def, id_), Zkad::eOk);
        def->close();
        open();
    }
    void open() {
        def_ = std::make_unique<ZkDbObjectPointer<TevbDbFittingDef>>(id_, ZkDb::kForWrite);
    }
    // Closes the definition (rebuilding its joints when changed) and opens it again.
    void reopen() {
        // The reset must come first: open() alone would construct the new pointer while the old
        // one still held the definition, since an assignment destroys the old value last.
        def_.reset();
        open();
    }
    // Borrowed from the open pointer, so it is fetched anew on each use; the tests also fetch
    // their segments again after a reopen().
    TevbDbFittingDef* def() { return def_->object(); }
    void addLine(const ZkGePoint3d& a, const ZkGePoint3d& b) {
        std::unique_ptr<ZkGeCurve3d> c = std::make_unique<ZkGeLineSeg3d>(a, b);
        // A fatal assertion in a helper returns from the helper only, so the test itself carries
        // on after a failed append.
        ASSERT_EQ(def()->appendSegmentFromCurve(c, ZkGeVector3d::kZAxis), Zkad::eOk);
    }
    // The drawing curve of segment i, start and end.
    void ends(int32_t i, ZkGePoint3d& a, ZkGePoint3d& b) {
        std::unique_ptr<ZkDbCurve> host = def()->getSegmentDbCurve(i);
        ASSERT_TRUE(host);
        host->getStartPoint(a);
        host->getEndPoint(b);
    }
    int32_t connectionCount() {
        std::vector<int32_t> numbers;
        def()->getConnectionNumbers(numbers);
        return static_cast<int32_t>(numbers.size());
    }

    // Members are destroyed in reverse order: def_ lets go of the definition before the drawing
    // that holds it goes away.
    TestDrawing d_;
    ZkDbObjectId id_;
    std::unique_ptr<ZkDbObjectPointer<TevbDbFittingDef>> def_;
};

} // namespace

// The definition's frame is not the drawing's (the first line runs up +Y from (10, 0, 0)), so
// a curve mapped twice would land elsewhere.
TEST_F(FittingDefinitionEdit, TrimKeepsTheSegmentWhereItWasAndPassesTheSetterOn) {
    struct Case {
        bool fromStart;
        ZkGePoint3d start, end;
    };
    for (const Case& c : {Case{true, ZkGePoint3d(10, 2, 0), ZkGePoint3d(10, 5, 0)},
                          Case{false, ZkGePoint3d(10, 0, 0), ZkGePoint3d(10, 3, 0)}}) {
        SCOPED_TRACE(c.fromStart);
        ASSERT_EQ(def()->removeAllSegments(), Zkad::eOk);
        addLine(ZkGePoint3d(10, 0, 0), ZkGePoint3d(10, 5, 0));
        ASSERT_EQ(def()->trimSegmentByLength(c.fromStart, 2.0, 0), Zkad::eOk);
        ZkGePoint3d a, b;
        ends(0, a, b);
        EXPECT_TRUE(a.isEqualTo(c.start, kTight)) << a.x << "," << a.y;
        EXPECT_TRUE(b.isEqualTo(c.end, kTight)) << b.x << "," << b.y;
    }
    // Trimming the whole length away collapses the segment: refused, the segment kept.
    EXPECT_EQ(def()->trimSegmentByLength(true, 3.0, 0), Zkad::eInvalidInput);
    // Still 3 after the refused trim, so a refusal must not leave a half-changed segment.
    EXPECT_NEAR(def()->getSegment(0)->getLength(), 3.0, 1e-9);
    EXPECT_EQ(def()->trimSegmentByLength(true, 1.0, 4), Zkad::eOk); // index above: the first
}

TEST_F(FittingDefinitionEdit, ExtendToAPointStaysOnTheRay) {
    addLine(ZkGePoint3d(10, 0, 0), ZkGePoint3d(10, 5, 0));
    struct Case {
        bool atStart;
        ZkGePoint3d point;
        Zkad::ErrorStatus status;
    };
    const Case cases[] = {
        {false, ZkGePoint3d(10, 8, 0), Zkad::eOk},            // the end out along the line
        {false, ZkGePoint3d(10, -1, 0), Zkad::eInvalidInput}, // behind the start
        {false, ZkGePoint3d(10, 0, 0), Zkad::eInvalidInput},  // onto the start
        {false, ZkGePoint3d(11, 8, 0), Zkad::eInvalidInput},  // off the line
        {true, ZkGePoint3d(10, -2, 0), Zkad::eOk},            // the start back along it
    };
    // The rows run in order on one segment. The first moves the end to y = 8, the three refused
    // ones must change nothing, and the last moves the start to y = -2.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.point.y);
        EXPECT_EQ(def()->extendSegmentToPoint(c.atStart, c.point, 0), c.status);
    }
    ZkGePoint3d a, b;
    // Both accepted moves show together, giving a segment from y = -2 to y = 8. A refused row that
    // had moved an end would show here.
    ends(0, a, b);
    EXPECT_TRUE(a.isEqualTo(ZkGePoint3d(10, -2, 0), kTight));
    EXPECT_TRUE(b.isEqualTo(ZkGePoint3d(10, 8, 0), kTight));
}

TEST_F(FittingDefinitionEdit, ExtendAnArcToAPointKeepsItsCircle) {
    std::unique_ptr<ZkGeCurve3d> arc = std::make_unique<ZkGeCircArc3d>(
        ZkGePoint3d(0, 0, 0), ZkGeVector3d::kZAxis, ZkGeVector3d::kXAxis, 2.0, 0.0, 1.0);
    ASSERT_EQ(def()->appendSegmentFromCurve(arc, ZkGeVector3d::kZAxis), Zkad::eOk);
    // The arc starts at (2, 0, 0) and covers 1 radian; the target lies on the same circle at a
    // quarter turn, about 1.57 radians, so the end moves forward along the arc.
    const ZkGePoint3d target(0, 2, 0);
    ASSERT_EQ(def()->extendSegmentToPoint(false, target, 0), Zkad::eOk);
    ZkGePoint3d a, b;
    ends(0, a, b);
    EXPECT_TRUE(a.isEqualTo(ZkGePoint3d(2, 0, 0), ZkGeTol(1e-7, 1e-7)));
    EXPECT_TRUE(b.isEqualTo(target, ZkGeTol(1e-7, 1e-7)));
}

// A segment added with a profile is offset by its path's start, X and Y negated, whether the
// path is a line or an arc (one running about -Z is stored reversed but starts where it did).
TEST_F(FittingDefinitionEdit, ProfiledSegmentIsOffsetByItsPathStart) {
    const struct Case {
        const char* name;
        // A plain function pointer that builds a fresh curve per call. The lambdas capture nothing
        // and return the base pointer type exactly, as the conversion to this pointer requires.
        std::unique_ptr<ZkGeCurve3d> (*curve)();
    } cases[] = {
        {"line",
         [] {
             return std::unique_ptr<ZkGeCurve3d>(
                 std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(5, 0, 0), ZkGePoint3d(5, 4, 0)));
         }},
        {"arc",
         [] {
             // Starts at centre plus 5 along +X, which is (5, 0, 0), the same start as the line,
             // so one expected offset of (-5, 0) serves all the cases.
             return std::unique_ptr<ZkGeCurve3d>(std::make_unique<ZkGeCircArc3d>(
                 ZkGePoint3d(0, 0, 0), ZkGeVector3d::kZAxis, ZkGeVector3d::kXAxis, 5.0, 0.0, 1.0));
         }},
        {"arc about -Z",
         [] {
             return std::unique_ptr<ZkGeCurve3d>(std::make_unique<ZkGeCircArc3d>(
                 ZkGePoint3d(0, 0, 0), -ZkGeVector3d::kZAxis, ZkGeVector3d::kXAxis, 5.0, 0.0, 1.0));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A drawing per case keeps the name "Def" free and makes the profiled segment number 0;
        // the fixture's own definition is not touched.
        TestDrawing d;
        auto* def = new TevbDbFittingDef;
        ZkDbObjectId id;
        ASSERT_EQ(TevbDictFittingDef(d.get()).add("Def", def, id), Zkad::eOk);
        auto square = std::make_unique<TevProfile>();
        ASSERT_EQ(square->makeRectangle(1.0, 1.0), Zkad::eOk);
        ASSERT_EQ(
            def->addSegmentWithProfile(*c.curve(), ZkGeVector3d::kZAxis, std::move(square), 0.0),
            Zkad::eOk);
        const TevbGeCurveSweep* s = def->getImpForRead()->getSegment(0);
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(s->getStartOffset().isEqualTo(ZkGeVector2d(-5, 0)))
            << s->getStartOffset().x << ", " << s->getStartOffset().y;
        // Closed here because the case's drawing goes out of scope at the end of the round.
        def->close();
    }
}

TEST_F(FittingDefinitionEdit, ExtendToAParameterThroughTheHostCurve) {
    addLine(ZkGePoint3d(0, 0, 0), ZkGePoint3d(4, 0, 0));
    EXPECT_EQ(def()->extendSegmentToParam(2.0, 0), Zkad::eInvalidInput); // inside the range
    // The parameter measures length along this line: its range is 0 to 4, so 6 adds 2 and the
    // length becomes 6.
    ASSERT_EQ(def()->extendSegmentToParam(6.0, 0), Zkad::eOk);
    EXPECT_NEAR(def()->getSegment(0)->getLength(), 6.0, 1e-9);
    ASSERT_EQ(def()->removeAllSegments(), Zkad::eOk);
    EXPECT_EQ(def()->extendSegmentToParam(6.0, 0), Zkad::eInvalidInput); // nothing to extend
}

TEST_F(FittingDefinitionEdit, ParamAtPointSumsTheSegmentsWalked) {
    addLine(ZkGePoint3d(0, 0, 0), ZkGePoint3d(4, 0, 0));
    addLine(ZkGePoint3d(4, 0, 0), ZkGePoint3d(4, 4, 0));
    // Starts at a value no check expects, so a call that left p alone would be noticed.
    double p = -1.0;
    // The end of segment 0: its end parameter, 0.
    EXPECT_EQ(def()->getParamAtPoint(ZkGePoint3d(4, 0, 0), p), Zkad::eOk);
    EXPECT_NEAR(p, 1.0, 1e-12);
    // Inside segment 1: segment 0's end parameter plus the point's own, 3.
    EXPECT_EQ(def()->getParamAtPoint(ZkGePoint3d(4, 1, 0), p), Zkad::eInvalidInput);
    // Segment 1 runs 4 up +Y, so (4, 1, 0) is a quarter of the way along: 1 + 0.25 = 1.25.
    EXPECT_NEAR(p, 1.25, 1e-12);
    EXPECT_EQ(def()->getParamAtPoint(ZkGePoint3d(9, 9, 0), p), Zkad::eInvalidInput);
    // A point on neither segment sets p back to 0 rather than leaving the 1.25 of the call before.
    EXPECT_EQ(p, 0.0);
}

TEST_F(FittingDefinitionEdit, SplittingAllSegmentsAtOnePoint) {
    addLine(ZkGePoint3d(0, 0, 0), ZkGePoint3d(4, 0, 0));
    addLine(ZkGePoint3d(4, 0, 0), ZkGePoint3d(4, 4, 0));
    std::vector<std::unique_ptr<ZkGeCurve3d>> curves;
    EXPECT_EQ(def()->splitSegmentsAtPoints({}, curves), Zkad::eInvalidInput);
    ASSERT_EQ(def()->splitSegmentsAtPoints({ZkGePoint3d(4, 1, 0)}, curves), Zkad::eOk);
    // The point lies inside the second line only: the first stays whole and the second gives two
    // pieces, the last from (4, 1, 0) to (4, 4, 0).
    ASSERT_EQ(curves.size(), 3u);
    const auto& piece = static_cast<const ZkGeLineSeg3d&>(*curves[2]);
    EXPECT_TRUE(piece.startPoint().isEqualTo(ZkGePoint3d(4, 1, 0), kTight));
    EXPECT_TRUE(piece.endPoint().isEqualTo(ZkGePoint3d(4, 4, 0), kTight));
}

TEST_F(FittingDefinitionEdit, SplitAndOffsetCurvesOfOneSegment) {
    addLine(ZkGePoint3d(0, 0, 0), ZkGePoint3d(4, 0, 0));
    std::vector<std::unique_ptr<ZkGeCurve3d>> curves;
    ASSERT_EQ(def()->getSegmentSplitCurvesAtParams({1.0, 3.0}, curves, 0), Zkad::eOk);
    EXPECT_EQ(curves.size(), 3u);
    curves.clear();
    ASSERT_EQ(def()->getSegmentSplitCurvesAtPoints({ZkGePoint3d(2, 0, 0)}, curves, 0), Zkad::eOk);
    EXPECT_EQ(curves.size(), 2u);
    curves.clear();
    EXPECT_EQ(def()->getSegmentSplitCurvesAtParams({9.0}, curves, 0), Zkad::eInvalidInput);
    ASSERT_EQ(def()->getSegmentOffsetCurves(1.0, curves, 0), Zkad::eOk);
    ASSERT_EQ(curves.size(), 1u);
    // To the right of +X looking down +Z.
    EXPECT_NEAR(curves[0]->evalPoint(0.0).y, -1.0, 1e-9);
}

TEST_F(FittingDefinitionEdit, RightAngleJointIsCutByOnePlane) {
    addLine(ZkGePoint3d(0, 0, 0), ZkGePoint3d(4, 0, 0));
    addLine(ZkGePoint3d(4, 0, 0), ZkGePoint3d(4, 4, 0));
    reopen();
    // Two lines have four ends; the two meeting at (4, 0, 0) form a joint, which leaves two
    // connections, numbered from 1.
    EXPECT_EQ(connectionCount(), 2);
    ZkGePoint3d p1, p2;
    ASSERT_EQ(def()->getConnectionPoint(1, p1), Zkad::eOk);
    ASSERT_EQ(def()->getConnectionPoint(2, p2), Zkad::eOk);
    EXPECT_TRUE(p1.isEqualTo(ZkGePoint3d(0, 0, 0), kTight));
    EXPECT_TRUE(p2.isEqualTo(ZkGePoint3d(4, 4, 0), kTight));
    const TevbGeCurveSweep* a = def()->getSegment(0);
    const TevbGeCurveSweep* b = def()->getSegment(1);
    EXPECT_TRUE(a->isEndCut());
    EXPECT_TRUE(b->isStartCut());
    EXPECT_FALSE(a->isStartCut());
    // One plane serves both sides of the joint, so the two normals are exact opposites.
    EXPECT_TRUE(a->getEndCutNormal().isEqualTo(-b->getStartCutNormal(), kTight));
    // The halving plane of +X into +Y, pointing out of the first segment.
    const double h = std::sqrt(0.5);
    EXPECT_TRUE(a->getEndCutNormal().isEqualTo(ZkGeVector3d(h, h, 0), kTight));
    EXPECT_FALSE(a->isReversed());
    EXPECT_FALSE(b->isReversed());
}

TEST_F(FittingDefinitionEdit, CollinearAndLineToArcJointsAreSquare) {
    addLine(ZkGePoint3d(0, 0, 0), ZkGePoint3d(4, 0, 0));
    addLine(ZkGePoint3d(4, 0, 0), ZkGePoint3d(8, 0, 0));
    // Centre (8, 2, 0) plus 2 along -Y puts the arc's start at (8, 0, 0), where the second line
    // ends, and it sets off along +X, tangent to that line.
    std::unique_ptr<ZkGeCurve3d> arc = std::make_unique<ZkGeCircArc3d>(
        ZkGePoint3d(8, 2, 0), ZkGeVector3d::kZAxis, -ZkGeVector3d::kYAxis, 2.0, 0.0, 1.0);
    ASSERT_EQ(def()->appendSegmentFromCurve(arc, ZkGeVector3d::kZAxis), Zkad::eOk);
    reopen();
    const TevbGeCurveSweep* a = def()->getSegment(0);
    const TevbGeCurveSweep* b = def()->getSegment(1);
    const TevbGeCurveSweep* c = def()->getSegment(2);
    // At a straight joint the normal points back into its own segment, the opposite sense to the
    // right-angle joint, where the first segment's normal points out of it.
    EXPECT_TRUE(a->getEndCutNormal().isEqualTo(-ZkGeVector3d::kXAxis, kTight));
    EXPECT_TRUE(b->getStartCutNormal().isEqualTo(ZkGeVector3d::kXAxis, kTight));
    // The line's end at the arc: cut square along itself; the arc uncut.
    EXPECT_TRUE(b->isEndCut());
    EXPECT_TRUE(b->getEndCutNormal().isEqualTo(-ZkGeVector3d::kXAxis, kTight));
    EXPECT_FALSE(c->isStartCut());
    EXPECT_FALSE(c->isEndCut());
    EXPECT_EQ(connectionCount(), 2);
}

TEST_F(FittingDefinitionEdit, SuppressedEndsNeverBecomeConnections) {
    addLine(ZkGePoint3d(0, 0, 0), ZkGePoint3d(4, 0, 0));
    addLine(ZkGePoint3d(10, 0, 0), ZkGePoint3d(14, 0, 0));
    // The flags go on before the reopen because closing decides the connections. Bit 15 holds back
    // a segment's start and bit 16 its end, so two of the four free ends remain.
    def()->getSegment(0)->setFlagBit15(true);
    def()->getSegment(1)->setFlagBit16(true);
    reopen();
    EXPECT_FALSE(def()->getSegment(0)->isStartConnection());
    EXPECT_TRUE(def()->getSegment(0)->isEndConnection());
    EXPECT_TRUE(def()->getSegment(1)->isStartConnection());
    EXPECT_FALSE(def()->getSegment(1)->isEndConnection());
    EXPECT_EQ(connectionCount(), 2);
}

// A joint made after an earlier close clears the connection flags its ends had while free, so
// the connections are numbered as the shape now stands.
TEST_F(FittingDefinitionEdit, AJointMadeLaterIsNoLongerAConnection) {
    addLine(ZkGePoint3d(0, 0, 0), ZkGePoint3d(4, 0, 0));
    addLine(ZkGePoint3d(10, 0, 0), ZkGePoint3d(14, 0, 0));
    reopen();
    ASSERT_EQ(connectionCount(), 4);
    std::unique_ptr<ZkGeCurve3d> moved =
        std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(4, 0, 0), ZkGePoint3d(4, 4, 0));
    // Segment 1 now starts at (4, 0, 0), where segment 0 ends. That joint uses up two of the four
    // connections counted before.
    ASSERT_EQ(def()->setSegmentFromCurve(moved, ZkGeVector3d::kZAxis, 1), Zkad::eOk);
    reopen();
    EXPECT_EQ(connectionCount(), 2);
    ZkGePoint3d p2;
    ASSERT_EQ(def()->getConnectionPoint(2, p2), Zkad::eOk);
    EXPECT_TRUE(p2.isEqualTo(ZkGePoint3d(4, 4, 0), kTight));
}

TEST_F(FittingDefinitionEdit, ArcWithOneFreeEndRunsAwayFromItsNeighbour) {
    // An arc whose end meets an earlier line's start: its start is free.
    addLine(ZkGePoint3d(2, 0, 0), ZkGePoint3d(6, 0, 0));
    std::unique_ptr<ZkGeCurve3d> arc =
        std::make_unique<ZkGeCircArc3d>(ZkGePoint3d(0, 0, 0), ZkGeVector3d::kZAxis,
                                        ZkGeVector3d::kYAxis, 2.0, 0.0, 1.5 * 3.141592653589793);
    // The arc goes 270 degrees about +Z from (0, 2, 0) to (2, 0, 0), the line's start. Reversed,
    // it runs from that joint towards its free end.
    ASSERT_EQ(def()->appendSegmentFromCurve(arc, ZkGeVector3d::kZAxis), Zkad::eOk);
    reopen();
    EXPECT_TRUE(def()->getSegment(1)->isReversed());
}

} // namespace fitting_fittingdefgeometry_test
