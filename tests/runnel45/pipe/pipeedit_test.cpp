/*
 * Exercises editing, measuring, auditing and projecting of schematic pipes held in a test drawing.
 * A fixture sets the drawing up to listen for pipes and offers helpers that build a pipe from
 * points, add it to model space and return its id; each test then opens the pipe by that id, calls
 * it and compares vertices, status codes or counters. Pipe parameters run one unit per straight
 * segment, so 1.5 is the middle of the second one. Many tests walk a table of cases, and refused
 * calls are checked for leaving the pipe as it was. Several effects, such as redrawing crossing
 * neighbours, come only when the opened pipe closes, which is why some opens sit in braces of
 * their own.
 */
#include "runnel45/definitions/plumbingsystemdef.h"
#include "runnel45/pipe/pipestyle.h"
#include "runnel45/pipe/schematicpipe.h"
#include "runnel45/schedule/plumbingqueries.h"
#include "runnel45/tables/fixtureunittable.h"

#include "../frame/loaded_module.h"
#include "support/drawing.h"
#include "support/turnedviews.h"
#include "tessaly45/definitions/systemdef.h"
#include "tessaly45/frame/services.h"
#include "tessaly45/graph/connectorstyle.h"
#include "tessaly45/member/connectioncomponent.h"
#include "tessaly45/graph/graphevents.h"
#include "tevbase/dbrecord.h"
#include "tevbase/frameworkmanager.h"
#include "zk/db/database.h"
#include "zk/db/idmapping.h"
#include "zk/db/line.h"
#include "zk/db/spline.h"
#include "zk/db/symboltable.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/line3d.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/plane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace pipe_pipeedit_test {

namespace {

// Handed to appendSegment with each segment, and used as the axis of the arcs that turn
// anticlockwise in plan.
const ZkGeVector3d kUp(0.0, 0.0, 1.0);

// GoogleTest builds a new fixture object for each test, so every test starts with its own drawing
// and no pipes from another test can show up as neighbours.
class PipeEditTest : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so the bodies can use the application
    // and the drawing's data without checking them again.
    void SetUp() override {
        ASSERT_NE(runnelLoadedApp(), nullptr);
        // The drawing's member index hears the pipes, as in a drawing the module opened.
        ASSERT_NE(tevDbManager()->addRecord(drawing.get()), nullptr);
        // This data object carries the message object used below. The tests for true length and
        // for crossings need a pipe to find its neighbours, so they depend on both the
        // subscription and the tracking being switched on before the first pipe is added.
        TevbDatabaseDataTessaly* data = TessalyServices::instance()->getDatabaseData(drawing.get());
        ASSERT_NE(data, nullptr);
        data->getMessageObject()->subscribeClasses({TevbDbSchematicPipe::desc()});
        data->getMessageObject()->setGraphTracking(true);
    }

    // A pipe of straight segments through the points, in model space.
    ZkDbObjectId addPipe(const std::vector<ZkGePoint3d>& points, double elevation = 0.0,
                         const ZkDbObjectId& style = ZkDbObjectId()) {
        // Built by hand and handed over as a raw pointer at the end; from then on the tests reach
        // the pipe only through the returned id.
        auto* pipe = new TevbDbSchematicPipe;
        // Starting at 1 makes one segment of each neighbouring pair: three points give two
        // segments, and a list of one point or none gives a pipe without segments.
        for (size_t i = 1; i < points.size(); ++i) {
            std::unique_ptr<ZkGeCurve3d> seg =
                std::make_unique<ZkGeLineSeg3d>(points[i - 1], points[i]);
            // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so
            // does not compile in a function that returns an id.
            EXPECT_EQ(pipe->appendSegment(seg, kUp), Zkad::eOk);
        }
        // The height is kept apart from the points: the tests draw their pipes at z 0 and give the
        // level here, and drops between pipes are worked out from these elevations.
        pipe->setElevation(elevation);
        // Without a style argument the pipe stays unstyled. The defaults test relies on that when
        // it checks that setObjectDefaults fills in a style.
        if (!style.isNull()) pipe->setStyleId(style);
        return drawing.appendToModelSpace(pipe);
    }

    // A pipe of one line from a to b, then a quarter arc about centre from b.
    ZkDbObjectId addLineAndArc() {
        auto* pipe = new TevbDbSchematicPipe;
        std::unique_ptr<ZkGeCurve3d> first =
            std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(0, 0, 0), ZkGePoint3d(10, 0, 0));
        // The reference direction points down from the centre (10,10), so angle 0 lies at (10,0),
        // exactly the line's end. A quarter turn anticlockwise ends at (20,10), and the middle, at
        // 45 degrees, is about (17.07, 2.93). Several tests count on these three points.
        std::unique_ptr<ZkGeCurve3d> arc = std::make_unique<ZkGeCircArc3d>(
            ZkGePoint3d(10, 10, 0), kUp, ZkGeVector3d(0, -1, 0), 10.0, 0.0, M_PI / 2.0);
        EXPECT_EQ(pipe->appendSegment(first, kUp), Zkad::eOk);
        EXPECT_EQ(pipe->appendSegment(arc, kUp), Zkad::eOk);
        return drawing.appendToModelSpace(pipe);
    }

    ZkDbObjectId addStyle(const std::string& key, int crossingMode) {
        auto* style = new TevbDbSchematicPipeStyle;
        EXPECT_EQ(style->setCrossingMode(crossingMode), Zkad::eOk);
        return drawing.addToNamedObjects(key, style);
    }

    // A point shared by two segments comes once, so a pipe of two lines yields three points, in
    // the order of the chain.
    static std::vector<ZkGePoint3d> verticesOf(const TevbDbSchematicPipe& pipe) {
        std::vector<ZkGePoint3d> points;
        pipe.getVertices(points);
        return points;
    }

    static double lengthOf(const TevbDbSchematicPipe& pipe) {
        double start = 0, end = 0, dist = 0;
        pipe.getStartParam(start);
        pipe.getEndParam(end);
        pipe.getDistAtParam(end, dist);
        return dist;
    }

    // Owned by the fixture, so it outlives the object pointers that a test body opens on its
    // pipes.
    TestDrawing drawing;
};

// Compares in order, so the same points listed backwards do not match. The size is checked first,
// which keeps the index valid in both lists; the tolerance of 1e-7 absorbs rounding in points
// worked out from cuts, offsets and arcs.
bool samePoints(const std::vector<ZkGePoint3d>& got, const std::vector<ZkGePoint3d>& want) {
    if (got.size() != want.size()) return false;
    for (size_t i = 0; i < got.size(); ++i)
        if (!got[i].isEqualTo(want[i], ZkGeTol(1e-7, 1e-7))) return false;
    return true;
}

} // namespace

// Splits one joined pipe by parameter under different running commands. The outer pieces inherit
// the joint on their own side, while inner pieces and uncut clones come out unjoined.
TEST_F(PipeEditTest, BreakAndTrimCutTheChainAndKeepJointsOnTheirSides) {
    const ZkDbObjectId atStart = addPipe({{-5, 0, 0}, {0, 0, 0}});
    const ZkDbObjectId atEnd = addPipe({{20, 10, 0}, {25, 10, 0}});
    ZkDbObjectPointer<TevbDbSchematicPipe> pipe(
        addPipe({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {20, 10, 0}}), ZkDb::kForWrite);
    ASSERT_TRUE(pipe);
    // The connector indices 3 and 4 differ on purpose: a start joint that ended up on the end
    // side, or the reverse, would show up in the index as well as in the id.
    ASSERT_EQ(pipe->setStartJoint(atStart, 3), Zkad::eOk);
    ASSERT_EQ(pipe->setEndJoint(atEnd, 4), Zkad::eOk);
    ASSERT_EQ(pipe->setJoined(true), Zkad::eOk);

    struct Case {
        const char* command;
        std::vector<double> params; // lines run 0 to 1 each
        // One vertex list for each expected clone, in chain order, so the outer list also gives
        // the expected number of pieces.
        std::vector<std::vector<ZkGePoint3d>> clones;
    };
    // Parameter 1.5 is halfway along the second line, at (10,5). In the third row 2.5 gives
    // (15,10) and 0.5 gives (5,0); they are passed in falling order, yet the pieces must come out
    // from start to end. "BREAK" and "trim" also show that the command is recognised in upper and
    // lower case.
    const Case cases[] = {
        {"BREAK", {1.5},
         {{{0, 0, 0}, {10, 0, 0}, {10, 5, 0}}, {{10, 5, 0}, {10, 10, 0}, {20, 10, 0}}}},
        {"trim", {1.5},
         {{{0, 0, 0}, {10, 0, 0}, {10, 5, 0}}, {{10, 5, 0}, {10, 10, 0}, {20, 10, 0}}}},
        // Cuts in two segments: three pieces, none overlapping another.
        {"BREAK", {2.5, 0.5},
         {{{0, 0, 0}, {5, 0, 0}}, {{5, 0, 0}, {10, 0, 0}, {10, 10, 0}, {15, 10, 0}},
          {{15, 10, 0}, {20, 10, 0}}}},
        // A cut where two segments meet parts them there; one at an end cuts nothing.
        {"BREAK", {1.0, 3.0}, {{{0, 0, 0}, {10, 0, 0}}, {{10, 0, 0}, {10, 10, 0}, {20, 10, 0}}}},
        // Without a break or trim command one clone keeps the whole chain, cut in place.
        {"", {1.5}, {{{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {10, 10, 0}, {20, 10, 0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + std::to_string(c.params.front()));
        // Puts the command in force for this pass only. The scope ends with the loop body, so the
        // next row does not split under the name of the previous one.
        TevCommandScope command(c.command);
        std::vector<std::unique_ptr<ZkDbCurve>> pieces;
        ASSERT_EQ(pipe->getSplitCurves(c.params, pieces), Zkad::eOk);
        // Fatal, because the loop below uses the same index in both lists.
        ASSERT_EQ(pieces.size(), c.clones.size());
        for (size_t i = 0; i < pieces.size(); ++i) {
            auto* clone = TevbDbSchematicPipe::cast(pieces[i].get());
            ASSERT_NE(clone, nullptr);
            std::vector<ZkGePoint3d> ends;
            clone->getEditVertices(ends);
            EXPECT_TRUE(samePoints(ends, c.clones[i])) << "clone " << i;
            // Declared inside the loop, so each clone starts from 0 and no index is carried over
            // from the clone before.
            uint32_t index = 0;
            const bool cutChain = std::string(c.command) != "";
            // With two pieces, clone 0 is the first and clone 1 the last. With three, clone 1 is
            // neither and must have no joints at all. Without a cutting command both flags stay
            // false, so even the single whole clone is expected unjoined.
            const bool first = cutChain && i == 0;
            const bool last = cutChain && i + 1 == pieces.size();
            EXPECT_EQ(clone->isJoined(), first || last) << "clone " << i;
            EXPECT_EQ(clone->getStartJoint(index), first ? atStart : ZkDbObjectId()) << i;
            EXPECT_EQ(index, first ? 3u : 0u);
            // For the first clone index still holds 3 from the start joint, so the expected 0
            // afterwards shows that asking for a missing joint resets the index instead of leaving
            // it alone.
            EXPECT_EQ(clone->getEndJoint(index), last ? atEnd : ZkDbObjectId()) << i;
            EXPECT_EQ(index, last ? 4u : 0u);
        }
    }
    // A parameter off the pipe splits nothing; the pipe itself never changes.
    std::vector<std::unique_ptr<ZkDbCurve>> pieces;
    // The three lines cover parameters 0 to 3. Although 1.5 alone would be a valid cut, the 9.0
    // beside it refuses the whole call, and no partial result is handed out.
    EXPECT_EQ(pipe->getSplitCurves({1.5, 9.0}, pieces), Zkad::eInvalidInput);
    EXPECT_TRUE(pieces.empty());
    EXPECT_EQ(pipe->segmentCount(), 3);
    // The host's form with points comes to the same cut.
    TevCommandScope command("BREAK");
    // The point (10,5) lies at parameter 1.5, so the result is the two pieces of the table's first
    // row. A command scope has to be opened again here, as those of the loop have ended.
    ASSERT_EQ(pipe->getSplitCurves(std::vector<ZkGePoint3d>{{10, 5, 0}}, pieces), Zkad::eOk);
    EXPECT_EQ(pieces.size(), 2u);
}

// An end may move only along the line of its own end segment, and only to a point that leaves the
// segment running the same way with some length. A refused point must leave the vertices
// untouched.
TEST_F(PipeEditTest, ExtendingAnEndToAPoint) {
    struct Case {
        const char* what;
        bool atStart;
        ZkGePoint3d point;
        Zkad::ErrorStatus want;
        std::vector<ZkGePoint3d> vertices;
    };
    // The first segment runs along x from 0 to 10, so the start may lie anywhere on that line
    // below 10: -3 lengthens it and 4 shortens it. At 10 nothing would be left, and at 12 the
    // segment would be reversed. The last segment runs up from (10,0), which makes (10,-2) lie
    // behind its start.
    const std::vector<ZkGePoint3d> unchanged{{0, 0, 0}, {10, 0, 0}, {10, 5, 0}};
    const Case cases[] = {
        {"start backwards", true, {-3, 0, 0}, Zkad::eOk, {{-3, 0, 0}, {10, 0, 0}, {10, 5, 0}}},
        {"start shortened", true, {4, 0, 0}, Zkad::eOk, {{4, 0, 0}, {10, 0, 0}, {10, 5, 0}}},
        {"start behind its end", true, {12, 0, 0}, Zkad::eInvalidInput, unchanged},
        {"start onto its end", true, {10, 0, 0}, Zkad::eInvalidInput, unchanged},
        {"start off its line", true, {-3, 1, 0}, Zkad::eInvalidInput, unchanged},
        {"end onwards", false, {10, 8, 0}, Zkad::eOk, {{0, 0, 0}, {10, 0, 0}, {10, 8, 0}}},
        {"end behind its start", false, {10, -2, 0}, Zkad::eInvalidInput, unchanged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row gets a new pipe, because an accepted extension changes the vertices the next
        // row would start from. The pipes of earlier rows stay in the drawing but are not looked
        // at again.
        ZkDbObjectPointer<TevbDbSchematicPipe> pipe(addPipe(unchanged), ZkDb::kForWrite);
        ASSERT_TRUE(pipe);
        EXPECT_EQ(pipe->extendToPoint(c.atStart, c.point), c.want);
        EXPECT_TRUE(samePoints(verticesOf(*pipe.object()), c.vertices));
    }
    // An arc end runs on through its old middle to the point.
    ZkDbObjectPointer<TevbDbSchematicPipe> pipe(addLineAndArc(), ZkDb::kForWrite);
    // The arc is a quarter of the circle about (10,10). The point (10,20) is straight above the
    // centre, so the arc grows to a half circle from (10,0) through (20,10), not the other way
    // round through (0,10).
    ASSERT_EQ(pipe->extendToPoint(false, ZkGePoint3d(10, 20, 0)), Zkad::eOk);
    std::unique_ptr<ZkGeCurve3d> arc = pipe->getSegmentCurve(1);
    // The type is checked before the cast to a circular arc below, which has no check of its own.
    ASSERT_TRUE(arc && arc->type() == ZkGe::kCircArc3d);
    EXPECT_NEAR(static_cast<const ZkGeCircArc3d&>(*arc).radius(), 10.0, 1e-9);
    EXPECT_TRUE(tevbCurveEndPoint(*arc).isEqualTo(ZkGePoint3d(10, 20, 0)));
    EXPECT_TRUE(tevbCurveStartPoint(*arc).isEqualTo(ZkGePoint3d(10, 0, 0)));
}

// Vertices can be set singly or as a whole list. A change that would shrink a segment to nothing,
// or that does not fit the pipe's vertices, is refused as a whole.
TEST_F(PipeEditTest, SettingVerticesMovesSharedEndsAndArcMiddles) {
    struct Case {
        const char* what;
        int32_t index;
        ZkGePoint3d point;
        Zkad::ErrorStatus want;
        std::vector<ZkGePoint3d> vertices;
    };
    const std::vector<ZkGePoint3d> unchanged{{0, 0, 0}, {10, 0, 0}, {10, 5, 0}};
    const Case cases[] = {
        {"first start", 0, {0, -1, 0}, Zkad::eOk, {{0, -1, 0}, {10, 0, 0}, {10, 5, 0}}},
        {"shared end moves both", 1, {8, 2, 0}, Zkad::eOk, {{0, 0, 0}, {8, 2, 0}, {10, 5, 0}}},
        {"last end", 2, {12, 5, 0}, Zkad::eOk, {{0, 0, 0}, {10, 0, 0}, {12, 5, 0}}},
        {"onto the segment's start: refused, nothing moves", 1, {0, 0, 0}, Zkad::eNotApplicable,
         unchanged},
        {"past the list", 3, {1, 1, 0}, Zkad::eNotApplicable, unchanged},
        {"negative", -1, {1, 1, 0}, Zkad::eNotApplicable, unchanged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZkDbObjectPointer<TevbDbSchematicPipe> pipe(addPipe(unchanged), ZkDb::kForWrite);
        ASSERT_TRUE(pipe);
        // Moving index 1 onto (0,0,0) would leave the first line without length. The whole call is
        // then refused, so the second line must not have taken the new point either.
        EXPECT_EQ(pipe->setVertexAt(c.index, c.point), c.want);
        EXPECT_TRUE(samePoints(verticesOf(*pipe.object()), c.vertices));
    }

    ZkDbObjectPointer<TevbDbSchematicPipe> pipe(addPipe(unchanged), ZkDb::kForWrite);
    // The pipe has three vertices. The lists fail for different reasons: the empty one and the one
    // with two points have the wrong size, and the last has the right size but would make the
    // second line run from (5,0) to (5,0).
    const std::vector<std::vector<ZkGePoint3d>> refused{
        {}, {{0, 0, 0}, {1, 0, 0}}, {{0, 0, 0}, {5, 0, 0}, {5, 0, 0}}};
    for (const auto& list : refused)
        EXPECT_EQ(pipe->setVertices(list), Zkad::eNotApplicable);
    EXPECT_TRUE(samePoints(verticesOf(*pipe.object()), unchanged));
    const std::vector<ZkGePoint3d> moved{{1, 1, 0}, {9, 1, 0}, {9, 6, 0}};
    // The same pipe that refused the lists above takes this one, so a refusal does not block a
    // later call.
    ASSERT_EQ(pipe->setVertices(moved), Zkad::eOk);
    EXPECT_TRUE(samePoints(verticesOf(*pipe.object()), moved));

    // An arc's middle is a vertex of its own, between its ends.
    ZkDbObjectPointer<TevbDbSchematicPipe> curved(addLineAndArc(), ZkDb::kForWrite);
    std::vector<ZkGePoint3d> editable;
    ASSERT_EQ(curved->getEditVertices(editable), Zkad::eOk);
    // The four entries are (0,0), the shared point (10,0), the arc's middle and (20,10). The
    // indices below, 2 for the middle and 1 and 3 for the arc's ends, follow from that order.
    ASSERT_EQ(editable.size(), 4u);
    // The arc's middle lies at 45 degrees below the centre's right: 10 times the root of one half
    // is about 7.07, which gives (17.07, 2.93).
    const ZkGePoint3d middle(10 + 10 * std::sqrt(0.5), 10 - 10 * std::sqrt(0.5), 0);
    EXPECT_TRUE(editable[2].isEqualTo(middle, ZkGeTol(1e-7, 1e-7)));
    // Moving the middle bends the arc to pass through the new point while both ends stand still,
    // so its radius changes and the line before it keeps its end.
    ASSERT_EQ(curved->setVertexAt(2, ZkGePoint3d(16, 3, 0)), Zkad::eOk);
    editable.clear();
    curved->getEditVertices(editable);
    EXPECT_TRUE(editable[1].isEqualTo(ZkGePoint3d(10, 0, 0)));
    EXPECT_TRUE(editable[3].isEqualTo(ZkGePoint3d(20, 10, 0)));
    std::unique_ptr<ZkGeCurve3d> arc = curved->getSegmentCurve(1);
    EXPECT_TRUE(arc->isOn(ZkGePoint3d(16, 3, 0)));
}

// The true length is the plan length plus, at each end, the drop to a lower pipe that meets it
// there.
TEST_F(PipeEditTest, TrueLengthAddsDropsToLowerNeighbours) {
    // The pipe at elevation 5 from (0,0) to (10,0); a pipe ending at its start lies at 2, one
    // starting at its end lies at 3, a third there at 7 lies higher and adds nothing.
    addPipe({{-10, 0, 0}, {0, 0, 0}}, 2.0);
    addPipe({{10, 0, 0}, {20, 0, 0}}, 3.0);
    addPipe({{10, 0, 0}, {10, 10, 0}}, 7.0);
    addPipe({{3, -5, 0}, {3, 5, 0}}, 0.0); // crosses, touches no end
    ZkDbObjectPointer<TevbDbSchematicPipe> pipe(addPipe({{0, 0, 0}, {10, 0, 0}}, 5.0),
                                                ZkDb::kForRead);
    ASSERT_TRUE(pipe);
    double length = 0;
    ASSERT_EQ(pipe->getTrueLength(length), Zkad::eOk);
    // The drops are 5 - 2 = 3 at the start and 5 - 3 = 2 at the end. The pipe at 0 crosses at x 3
    // and would add 5 if a mere crossing counted.
    EXPECT_NEAR(length, 10.0 + 3.0 + 2.0, 1e-9);
    struct Case {
        ZkGePoint3d point;
        double want;
    };
    // The length is taken to the closest place on the pipe. The point (4,1) falls on x 4 and gives
    // 4 plus the start's drop of 3. The point (-2,0) lies before the start and counts as the start
    // itself, so only that drop remains.
    const Case cases[] = {
        {{4, 1, 0}, 4.0 + 3.0},    // the end's drop counts only at the end
        {{10, 0, 0}, 10.0 + 5.0},
        {{-2, 0, 0}, 0.0 + 3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        ASSERT_EQ(pipe->getTrueLengthToPoint(c.point, length), Zkad::eOk);
        EXPECT_NEAR(length, c.want, 1e-9);
    }
}

// A pipe copied into a block, or drawn straight into it, is not in model space: while no
// reference shows the block, the model-space pipe's true length (its schedule property 203)
// counts no drop to it.
TEST_F(PipeEditTest, TrueLengthCountsNoDropToAPipeOfABlockNoReferenceShows) {
    // The lower pipe starts where the other ends, at (20,0), so the true length is 20 plus a drop
    // of 5 - 3 = 2.
    const ZkDbObjectId lower = addPipe({{20, 0, 0}, {30, 0, 0}}, 3.0);
    const ZkDbObjectId pipe = addPipe({{0, 0, 0}, {20, 0, 0}}, 5.0);
    ZkDbObjectId block;
    ASSERT_EQ(zkdbCreateBlock(drawing.get(), "PIPES", ZkGePoint3d::kOrigin, block), Zkad::eOk);
    // Opens the pipe anew for each reading and closes it on return, so it is not held open while
    // the drawing is changed between readings. The expectation inside is not fatal because the
    // lambda returns a value.
    auto trueLength = [&] {
        ZkDbObjectPointer<TevbDbSchematicPipe> open(pipe, ZkDb::kForRead);
        TevScheduleValue value;
        EXPECT_EQ(TevbQueryTevbDbSchematicPipe().getPropertyValue(open.object(), 203, value),
                  Zkad::eOk);
        return value.real();
    };
    EXPECT_NEAR(trueLength(), 22.0, 1e-9);
    ZkDbIdMapping mapping;
    // The clone keeps the coordinates and elevation of the original, so by its numbers alone it
    // meets the pipe at (20,0). Only its place in an unshown block keeps it out of the sum.
    ASSERT_EQ(drawing.db().deepCloneObjects({lower}, block, mapping), Zkad::eOk);
    EXPECT_NEAR(trueLength(), 22.0, 1e-9) << "a copy in the block";
    auto* drawn = new TevbDbSchematicPipe;
    std::unique_ptr<ZkGeCurve3d> seg =
        std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(20, 0, 0), ZkGePoint3d(20, 10, 0));
    ASSERT_EQ(drawn->appendSegment(seg, kUp), Zkad::eOk);
    // At 1 this pipe is lower than the neighbour at 3, and it starts at the pipe's end, so
    // counting it would change the length even if only the deepest drop counted.
    drawn->setElevation(1.0);
    ASSERT_FALSE(drawing.appendToBlock(block, drawn).isNull());
    EXPECT_NEAR(trueLength(), 22.0, 1e-9) << "a pipe drawn in the block";
}

// A pipe meets a lower one as model space shows them, whichever is seen through a moved or turned
// block reference: the model-space pipe at elevation 5 (world) from where the other's end is
// shown, the other lower at 2 (world), a drop of 3 either way round.
TEST_F(PipeEditTest, TrueLengthTakesDropsToPipesSeenThroughReferencesAsShown) {
    // Runs on over references and both arrangements, so that each pass gets a block name of its
    // own.
    int n = 0;
    for (const TurnedReference& where : turnedReferences()) {
        // A plan drop is measured along the plan: a tilted reference has none to compare.
        if (!where.normal.isEqualTo(ZkGeVector3d::kZAxis)) continue;
        for (const bool mineInBlock : {false, true}) {
            SCOPED_TRACE(std::string(where.name) +
                         (mineInBlock ? ", mine in the block" : ", the other in the block"));
            const ZkDbObjectId block = drawing.addBlock("PIPES" + std::to_string(n++));
            const ZkGeMatrix3d shown = turnedReferenceTransform(where);
            // The reference lifts its contents by its own height. Taking that off the elevation
            // inside the block makes the pipe show at the wanted world height: with an insertion
            // at z 4, a pipe meant to show at 5 gets elevation 1.
            const double lift = where.at.z;
            // The block's pipe has an end at its origin, which the reference shows at the
            // reference's insertion point.
            auto* inBlock = new TevbDbSchematicPipe;
            // Either way the pipe starts at the block's origin and is 10 long. Only the direction
            // changes with the arrangement.
            std::unique_ptr<ZkGeCurve3d> seg = std::make_unique<ZkGeLineSeg3d>(
                ZkGePoint3d::kOrigin, ZkGePoint3d(mineInBlock ? 10 : -10, 0, 0));
            ASSERT_EQ(inBlock->appendSegment(seg, kUp), Zkad::eOk);
            inBlock->setElevation((mineInBlock ? 5.0 : 2.0) - lift);
            const ZkDbObjectId blockPipe = drawing.appendToBlock(block, inBlock);
            const ZkDbObjectId reference = appendTurnedReference(drawing.get(), block, where);
            TessalyServices::instance()->processMemberUpdates(drawing.get(), 0);
            ZkGePoint3d end = ZkGePoint3d::kOrigin;
            end.transformBy(shown);
            // The height already sits in the elevations, so the meeting point is brought down to z
            // 0, where addPipe's points lie in plan.
            end.z = 0.0;
            // Ten units from the meeting point, so the model-space pipe is 10 long and the
            // expected length is the same in both arrangements.
            const ZkGePoint3d away = end + ZkGeVector3d(0, mineInBlock ? -10 : 10, 0);
            const ZkDbObjectId modelPipe =
                mineInBlock ? addPipe({away, end}, 2.0) : addPipe({end, away}, 5.0);
            // The measured pipe is always the one shown at 5. When it sits in the block, its own
            // elevation is not the world height, so the drop of 3 comes out right only if the
            // reference is taken into account.
            ZkDbObjectPointer<TevbDbSchematicPipe> mine(mineInBlock ? blockPipe : modelPipe,
                                                        ZkDb::kForRead);
            ASSERT_TRUE(mine);
            double length = 0;
            ASSERT_EQ(mine->getTrueLength(length), Zkad::eOk);
            EXPECT_NEAR(length, 10.0 + 3.0, 1e-9);
            // In one of the two arrangements this is the very pipe that the loop below opens for
            // write, so it has to be closed first.
            mine.close();
            // Clears the meeting point for the next pass, which may show a pipe at the same place.
            // The block itself stays, but without a reference its pipe is no longer shown and adds
            // no drop.
            for (const ZkDbObjectId& id : {modelPipe, reference}) {
                ZkDbObjectPointer<ZkDbObject> gone(id, ZkDb::kForWrite);
                ASSERT_EQ(gone->erase(), Zkad::eOk);
            }
        }
    }
}

// Changing and closing a pipe redraws the pipes it crosses or leaves them alone, depending on the
// crossing modes of both styles. The redraws are read from each neighbour's graphics change
// counter.
TEST_F(PipeEditTest, ClosingRedrawsCrossingNeighboursByCrossingMode) {
    struct Case {
        int mine, theirs;
        bool redrawn;
    };
    // The crossing neighbour is redrawn in the rows where mine is 2 or theirs is 1, and in no
    // other row. The pairs are not symmetric: 2 against 0 redraws, but 1 against 2 does not.
    const Case cases[] = {
        {2, 0, true}, {0, 1, true}, {2, 1, true}, {0, 0, false}, {1, 0, false}, {1, 2, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mine) + " " + std::to_string(c.theirs));
        // Each row gets a strip 100 higher than the last. The pipes are at most 10 high, so those
        // left from earlier rows cannot cross the new ones. The increment here also numbers the
        // style keys below, starting from 1.
        const double y = 100.0 * n++;
        const ZkDbObjectId mineStyle = addStyle("MINE" + std::to_string(n), c.mine);
        const ZkDbObjectId theirStyle = addStyle("THEIRS" + std::to_string(n), c.theirs);
        const ZkDbObjectId crossing = addPipe({{5, y, 0}, {5, y + 10, 0}}, 0.0, theirStyle);
        // Lies at x 50, while the changed pipe covers only x 0 to 10. Its unchanged counter shows
        // that the redraw goes to crossing pipes and not to each pipe of the style.
        const ZkDbObjectId far = addPipe({{50, y, 0}, {50, y + 10, 0}}, 0.0, theirStyle);
        const ZkDbObjectId mine = addPipe({{0, y + 5, 0}, {10, y + 5, 0}}, 0.0, mineStyle);
        // Opens the neighbour only for the reading, so it is closed again when the changed pipe
        // closes and has to reach it.
        auto count = [](const ZkDbObjectId& id) {
            ZkDbObjectPointer<TevbDbSchematicPipe> other(id, ZkDb::kForRead);
            return other ? other->graphicsChangeCount() : 0u;
        };
        // Read after all three pipes are in the drawing, so changes made while adding them do not
        // count.
        const unsigned before = count(crossing), farBefore = count(far);
        {
            // The braces matter: the neighbours are redrawn when this pointer closes the changed
            // pipe, so the count is read only after them.
            ZkDbObjectPointer<TevbDbSchematicPipe> pipe(mine, ZkDb::kForWrite);
            ASSERT_TRUE(pipe);
            pipe->setElevation(1.0);
        }
        EXPECT_EQ(count(crossing), before + (c.redrawn ? 1u : 0u));
        EXPECT_EQ(count(far), farBefore);
        {
            // Switched off for one close: nothing is redrawn; the next close redraws again.
            ZkDbObjectPointer<TevbDbSchematicPipe> pipe(mine, ZkDb::kForWrite);
            // Holds for a single close. The count stays where the first close left it, and the
            // next open finds the switch on again, so the third change brings the second redraw.
            pipe->setCrossingUpdateEnabled(false);
            pipe->setElevation(2.0);
        }
        EXPECT_EQ(count(crossing), before + (c.redrawn ? 1u : 0u));
        {
            ZkDbObjectPointer<TevbDbSchematicPipe> pipe(mine, ZkDb::kForWrite);
            EXPECT_TRUE(pipe->isCrossingUpdateEnabled());
            pipe->setElevation(3.0);
        }
        EXPECT_EQ(count(crossing), before + (c.redrawn ? 2u : 0u));
    }
}

// Works on one segment at a time by its index. The steps share one pipe, and those after the trims
// start from the line as the trims left it.
TEST_F(PipeEditTest, PerSegmentOperations) {
    ZkDbObjectPointer<TevbDbSchematicPipe> pipe(addLineAndArc(), ZkDb::kForWrite);
    ASSERT_TRUE(pipe);
    // Offsets: the line sideways, the arc about its centre; a vanishing arc adds nothing.
    std::vector<std::unique_ptr<ZkGeCurve3d>> list;
    // The results are added to the list rather than replacing it, which is why one list takes
    // several calls. The arc of radius 10 becomes 7 at -3. At -12 nothing would be left of the
    // radius, so the call succeeds without adding a curve and two entries remain.
    ASSERT_EQ(pipe->getOffsetSegment(2.0, 0, list), Zkad::eOk);
    ASSERT_EQ(pipe->getOffsetSegment(-3.0, 1, list), Zkad::eOk);
    ASSERT_EQ(pipe->getOffsetSegment(-12.0, 1, list), Zkad::eOk);
    EXPECT_EQ(pipe->getOffsetSegment(1.0, 2, list), Zkad::eInvalidInput);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_NEAR(tevbCurveStartPoint(*list[0]).distanceTo(ZkGePoint3d(0, 0, 0)), 2.0, 1e-9);
    EXPECT_NEAR(static_cast<const ZkGeCircArc3d&>(*list[1]).radius(), 7.0, 1e-9);

    // Splits of one segment, at points and at its own parameters.
    list.clear();
    // The line from 0 to 10 is cut at 4 and 7 into three parts. The point (50,50) is not on the
    // segment and is passed over without an error.
    ASSERT_EQ(pipe->getSplitSegments({{4, 0, 0}, {7, 0, 0}, {50, 50, 0}}, 0, list), Zkad::eOk);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_TRUE(tevbCurveEndPoint(*list[0]).isEqualTo(ZkGePoint3d(4, 0, 0)));
    EXPECT_TRUE(tevbCurveStartPoint(*list[2]).isEqualTo(ZkGePoint3d(7, 0, 0)));
    list.clear();
    // These are the curve's own parameters, not the pipe's: the arc runs from 0 to half pi in
    // radians, so a quarter of pi halves it.
    ASSERT_EQ(pipe->getSplitSegmentsAtParams({M_PI / 4.0}, 1, list), Zkad::eOk);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1]->type(), ZkGe::kCircArc3d);

    // Trimming by length, from either end; a length leaving nothing is refused.
    struct Trim {
        bool atStart;
        double length;
        Zkad::ErrorStatus want;
        ZkGePoint3d start, end;
    };
    // The rows build on each other and must stay in this order. Taking 2 from the start leaves 2
    // to 10, and 3 from the end leaves 2 to 7. That is 5 long, so taking another 5 would leave
    // nothing and is refused, as are zero and negative lengths.
    const Trim trims[] = {
        {true, 2.0, Zkad::eOk, {2, 0, 0}, {10, 0, 0}},
        {false, 3.0, Zkad::eOk, {2, 0, 0}, {7, 0, 0}},
        {true, 5.0, Zkad::eInvalidInput, {2, 0, 0}, {7, 0, 0}},
        {false, 0.0, Zkad::eInvalidInput, {2, 0, 0}, {7, 0, 0}},
        {true, -1.0, Zkad::eInvalidInput, {2, 0, 0}, {7, 0, 0}},
    };
    for (const Trim& t : trims) {
        SCOPED_TRACE(t.length);
        EXPECT_EQ(pipe->trimSegmentByLength(t.atStart, t.length, 0), t.want);
        std::unique_ptr<ZkGeCurve3d> line = pipe->getSegmentCurve(0);
        EXPECT_TRUE(tevbCurveStartPoint(*line).isEqualTo(t.start));
        EXPECT_TRUE(tevbCurveEndPoint(*line).isEqualTo(t.end));
    }
    // One segment extended in its own range by a pipe parameter; inside changes nothing.
    // (The line now runs from 2 to 7, its own parameters 0 to 1.)
    ASSERT_EQ(pipe->extendSegmentToParam(-0.5, 0), Zkad::eOk);
    EXPECT_TRUE(tevbCurveStartPoint(*pipe->getSegmentCurve(0)).isEqualTo(ZkGePoint3d(-0.5, 0, 0)));
    ASSERT_EQ(pipe->extendSegmentToParam(0.5, 0), Zkad::eOk);
    EXPECT_TRUE(tevbCurveStartPoint(*pipe->getSegmentCurve(0)).isEqualTo(ZkGePoint3d(-0.5, 0, 0)));
    EXPECT_TRUE(tevbCurveEndPoint(*pipe->getSegmentCurve(0)).isEqualTo(ZkGePoint3d(7, 0, 0)));
    // The point lies beyond the line's end at 7, so the end moves out to 9. The same call with
    // index 2 fails below, since the pipe has only segments 0 and 1.
    EXPECT_EQ(pipe->extendSegmentToPoint(false, ZkGePoint3d(9, 0, 0), 0), Zkad::eOk);
    EXPECT_TRUE(tevbCurveEndPoint(*pipe->getSegmentCurve(0)).isEqualTo(ZkGePoint3d(9, 0, 0)));
    EXPECT_EQ(pipe->extendSegmentToPoint(false, ZkGePoint3d(9, 0, 0), 2), Zkad::eInvalidInput);
}

TEST_F(PipeEditTest, DerivativesIntersectionsAndPlane) {
    ZkDbObjectPointer<TevbDbSchematicPipe> pipe(addPipe({{0, 0, 0}, {10, 0, 0}, {10, 5, 0}}),
                                                ZkDb::kForRead);
    ASSERT_TRUE(pipe);
    struct Case {
        double param;
        Zkad::ErrorStatus want;
        ZkGeVector3d deriv;
    };
    // The derivatives have unit length although the lines are 10 and 5 long, so they give the
    // direction and not the rate per parameter. At 2.5, past the end, the call fails and the
    // vector keeps the 9s it was given.
    const Case cases[] = {
        {0.5, Zkad::eOk, {1, 0, 0}},
        {1.0, Zkad::eOk, {1, 0, 0}}, // the joint belongs to the earlier segment
        {1.5, Zkad::eOk, {0, 1, 0}},
        {2.5, Zkad::eInvalidInput, {9, 9, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.param);
        ZkGeVector3d d(9, 9, 9);
        EXPECT_EQ(pipe->getFirstDeriv(c.param, d), c.want);
        EXPECT_TRUE(d.isEqualTo(c.deriv));
        ZkGeVector3d second(9, 9, 9);
        EXPECT_EQ(pipe->getSecondDeriv(c.param, second), c.want);
    }
    ZkGeVector3d d;
    // The closest place to (12,3) is (10,3) on the second line, 2 away, while the first line is
    // about 3.6 away. The derivative therefore points up.
    ASSERT_EQ(pipe->getFirstDerivAt(ZkGePoint3d(12, 3, 0), d), Zkad::eOk);
    EXPECT_TRUE(d.normal().isEqualTo(ZkGeVector3d(0, 1, 0)));
    // The pipe is open for read, and through a const reference only const members can be called on
    // it.
    const TevbDbSchematicPipe& readOnly = *pipe.object();
    EXPECT_EQ(readOnly.nearestSegment(ZkGePoint3d(12, 3, 0)), readOnly.getSegment(1));
    EXPECT_EQ(readOnly.nearestSegment(ZkGePoint3d(10, 0, 0)), readOnly.getSegment(0)); // a tie

    // The cutter rises one for one along y = x - 6, so it meets the first line at (6,0) and the
    // second at (10,4). The hits are expected in the order of the pipe's segments.
    ZkDbLine cutter(ZkGePoint3d(5, -1, 0), ZkGePoint3d(12, 6, 0));
    std::vector<ZkGePoint3d> points;
    ASSERT_EQ(pipe->intersectWith(&cutter, points), Zkad::eOk);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_TRUE(points[0].isEqualTo(ZkGePoint3d(6, 0, 0)));
    EXPECT_TRUE(points[1].isEqualTo(ZkGePoint3d(10, 4, 0)));

    // The same cutter raised above the pipe meets it only when both are seen from above; the
    // hits lie on the pipe.
    ZkDbLine raised(ZkGePoint3d(5, -1, 7), ZkGePoint3d(12, 6, 7));
    // Emptied so that the check below sees only what the raised cutter adds.
    points.clear();
    ASSERT_EQ(pipe->intersectWith(&raised, points), Zkad::eOk);
    EXPECT_TRUE(points.empty());
    const ZkGePlane ground(ZkGePoint3d(0, 0, 0), ZkGeVector3d::kZAxis);
    // Both curves are projected onto the ground before they are compared, which takes the 7 units
    // of height out. The expected points are at z 0, on the pipe, not at the cutter's level.
    ASSERT_EQ(pipe->intersectWith(&raised, ZkDb::kOnBothOperands, ground, points), Zkad::eOk);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_TRUE(points[0].isEqualTo(ZkGePoint3d(6, 0, 0)));
    EXPECT_TRUE(points[1].isEqualTo(ZkGePoint3d(10, 4, 0)));
    points.clear();
    EXPECT_EQ(pipe->intersectWith(nullptr, ZkDb::kOnBothOperands, ground, points),
              Zkad::eInvalidInput);
    EXPECT_TRUE(points.empty());

    ZkGePlane plane;
    // Starts as non-planar, so the check below passes only if the call really writes its result.
    ZkDb::Planarity type = ZkDb::kNonPlanar;
    ASSERT_EQ(pipe->getPlane(plane, type), Zkad::eOk);
    EXPECT_EQ(type, ZkDb::kPlanar);
    EXPECT_TRUE(pipe->isPlanar());
}

// An audit that only looks counts errors and changes nothing, while a fixing one drops unusable
// joints and replaces a style of the wrong class. Each row ends with a second fixing audit that
// must find nothing left to do.
TEST_F(PipeEditTest, AuditLetsGoOfBadJointsAndRestylesWithTheDefault) {
    // The id is kept after the erase, so it still names an object, though an erased one.
    const ZkDbObjectId erased = addPipe({{-5, 0, 0}, {0, 0, 0}});
    {
        ZkDbObjectPointer<TevbDbSchematicPipe> gone(erased, ZkDb::kForWrite);
        ASSERT_EQ(gone->erase(), Zkad::eOk);
    }
    // An object of a class that is neither a joint member nor a pipe style, so one id can serve as
    // the wrong kind of object in both roles.
    const ZkDbObjectId table = drawing.addToNamedObjects("TABLE", new TevbDbFixtureUnitTableDef);
    const ZkDbObjectId good = addPipe({{10, 0, 0}, {15, 0, 0}});
    const ZkDbObjectId style = addStyle("GOOD", 0);
    struct Case {
        const char* what;
        ZkDbObjectId start, end, style;
        int errors;            // found when looking only
        bool joinedAfterFix;
        bool styleReplaced;
    };
    // In the third row the erased start adds nothing to the count and the table as end adds one.
    // Both joints go, so the pipe is no longer joined. In the second row the good end is enough to
    // keep it joined.
    const Case cases[] = {
        {"all fine", good, good, style, 0, true, false},
        {"an erased member goes silently", erased, good, style, 0, true, false},
        {"both members bad: unjoined", erased, table, style, 1, false, false},
        {"a table as style", good, ZkDbObjectId(), table, 1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZkDbObjectPointer<TevbDbSchematicPipe> pipe(addPipe({{0, 0, 0}, {10, 0, 0}}), ZkDb::kForWrite);
        ASSERT_TRUE(pipe);
        // Setting the style does not check its class: the table is taken here and only found by
        // the audit.
        pipe->setStyleId(c.style);
        ASSERT_EQ(pipe->setStartJoint(c.start, 1), Zkad::eOk);
        ASSERT_EQ(pipe->setEndJoint(c.end, 2), Zkad::eOk);
        ASSERT_EQ(pipe->setJoined(true), Zkad::eOk);
        // Validation looks at the joint members (an erased one too), not at the style's class.
        EXPECT_EQ(pipe->validate(true) == Zkad::eOk,
                  c.start == good && (c.end == good || c.end.isNull()));
        TevAuditInfo look;
        EXPECT_EQ(pipe->audit(&look), Zkad::eOk);
        EXPECT_EQ(look.numErrors(), c.errors);
        uint32_t index = 0;
        EXPECT_EQ(pipe->getStartJoint(index), c.start); // looking changes nothing
        // The argument true makes this audit repair what it finds.
        TevAuditInfo fix(true);
        EXPECT_EQ(pipe->audit(&fix), Zkad::eOk);
        // Dropping an erased member counts neither as an error nor as a fix, so the second row
        // expects 0 here although its start joint is cleared below.
        EXPECT_EQ(fix.numFixes(), c.errors);
        EXPECT_EQ(pipe->isJoined(), c.joinedAfterFix);
        // A joint that is let go reads back as a null id, whether the member was erased or of the
        // wrong class.
        EXPECT_EQ(pipe->getStartJoint(index), c.start == good ? good : ZkDbObjectId());
        EXPECT_EQ(pipe->getEndJoint(index), c.end == good ? good : ZkDbObjectId());
        if (c.styleReplaced) {
            EXPECT_EQ(pipe->getStyleId(), TevbDictSchematicPipeStyle::getDefaultStyleId(drawing.get()));
            EXPECT_NE(pipe->getStyleId(), table);
        } else {
            EXPECT_EQ(pipe->getStyleId(), c.style);
        }
        TevAuditInfo again(true);
        pipe->audit(&again);
        EXPECT_EQ(again.numErrors(), 0);
    }
}

TEST_F(PipeEditTest, DefaultsAnnotationAndNearestConnector) {
    ZkDbObjectPointer<TevbDbSchematicPipe> pipe(addPipe({{0, 0, 0}, {10, 0, 0}, {10, 5, 0}}, 2.0),
                                                ZkDb::kForWrite);
    ASSERT_TRUE(pipe);
    // Confirms the starting point: without it the style found after setObjectDefaults could have
    // been there already.
    ASSERT_TRUE(pipe->getStyleId().isNull());
    ASSERT_EQ(pipe->setObjectDefaults(), Zkad::eOk);
    const ZkDbObjectId style = TevbDictSchematicPipeStyle::getDefaultStyleId(drawing.get());
    EXPECT_FALSE(style.isNull());
    EXPECT_EQ(pipe->getStyleId(), style);

    pipe->setAnnotationValue(12.5);
    std::string text;
    ASSERT_EQ(pipe->getAnnotationText(text), Zkad::eOk);
    EXPECT_EQ(text, tevbFormatDistance(12.5));

    // The defaults give the drawing's default plumbing system definition.
    const ZkDbObjectId plumbing = TevbDictPlumbingSystemDef::getDefaultId(drawing.get());
    EXPECT_FALSE(plumbing.isNull());
    EXPECT_EQ(pipe->getSystemId(), plumbing);

    // Without a system (a pipe given no defaults) no connector is offered; nodes 1 and 2 are the
    // open ends in the plan.
    ZkDbObjectPointer<TevbDbSchematicPipe> bare(addPipe({{0, 0, 0}, {10, 0, 0}, {10, 5, 0}}, 2.0),
                                                ZkDb::kForWrite);
    ASSERT_TRUE(bare);
    ASSERT_TRUE(bare->getSystemId().isNull());
    ZkGePoint3d at;
    // Set to a value that is no node, so a 1 or 2 afterwards must come from the call.
    int32_t node = 0;
    ZkDbObjectId system, profile;
    ZkGeVector3d direction;
    // The call reports failure because the pipe has no system, yet it still fills in the node and
    // its place. The point (9,6) is closest to the end at (10,5), and the answer has z 0 although
    // the pipe's elevation is 2.
    EXPECT_EQ(bare->getNearestConnector(ZkGePoint3d(9, 6, 0), at, node, system, profile, direction),
              Zkad::eInvalidInput);
    EXPECT_EQ(node, 2);
    EXPECT_TRUE(at.isEqualTo(ZkGePoint3d(10, 5, 0)));
    pipe->setSystemId(style); // any id stands for a system here
    // With a system set, the same question succeeds and hands that system back. The point (-1,0)
    // is closest to the pipe's start, which is node 1.
    EXPECT_EQ(pipe->getNearestConnector(ZkGePoint3d(-1, 0, 0), at, node, system, profile, direction),
              Zkad::eOk);
    EXPECT_EQ(node, 1);
    EXPECT_EQ(system, style);
    EXPECT_TRUE(at.isEqualTo(ZkGePoint3d(0, 0, 0)));
}

// The class that counts is the plumbing system definition itself: a definition of a related class
// is reported, and a fixing audit swaps it for the drawing's default.
TEST_F(PipeEditTest, AuditReplacesASystemThatIsNoPlumbingSystemDefinition) {
    const ZkDbObjectId plumbing = TevbDictPlumbingSystemDef::getDefaultId(drawing.get());
    ASSERT_FALSE(plumbing.isNull());
    const ZkDbObjectId style = TevbDictSchematicPipeStyle::getDefaultStyleId(drawing.get());
    ZkDbObjectPointer<TevbDbSchematicPipe> pipe(addPipe({{0, 0, 0}, {10, 0, 0}}), ZkDb::kForWrite);
    ASSERT_TRUE(pipe);
    // Gives the pipe a proper style, so the one error expected below can come only from the
    // system.
    pipe->setStyleId(style);
    // A Tessaly45 pipe system is a system definition but no plumbing system definition.
    const ZkDbObjectId other = TevbDictPipeSystemDef(drawing.get()).getDefaultId();
    ASSERT_FALSE(other.isNull());
    ASSERT_EQ(pipe->setSystemId(other), Zkad::eOk);
    TevAuditInfo look;
    EXPECT_EQ(pipe->audit(&look), Zkad::eOk);
    EXPECT_EQ(look.numErrors(), 1);
    EXPECT_EQ(pipe->getSystemId(), other); // looking changes nothing
    TevAuditInfo fix(true);
    EXPECT_EQ(pipe->audit(&fix), Zkad::eOk);
    EXPECT_EQ(fix.numFixes(), 1);
    EXPECT_EQ(pipe->getSystemId(), plumbing);
    TevAuditInfo again(true);
    pipe->audit(&again);
    EXPECT_EQ(again.numErrors(), 0);
}

// An audit that only reports a system of another class leaves the drawing without a default
// plumbing system definition; a fixing audit makes the default and takes it.
TEST_F(PipeEditTest, ReportingAuditAddsNoDefaultPlumbingSystem) {
    ZkDbObjectPointer<TevbDbSchematicPipe> pipe(addPipe({{0, 0, 0}, {10, 0, 0}}), ZkDb::kForWrite);
    ASSERT_TRUE(pipe);
    const ZkDbObjectId other = TevbDictPipeSystemDef(drawing.get()).getDefaultId();
    ASSERT_FALSE(other.isNull());
    ASSERT_EQ(pipe->setSystemId(other), Zkad::eOk);
    // Looks the entry up by name instead of asking for the default id, because getDefaultId
    // returns an id even in a new drawing and would spoil the check that no default exists.
    TevbDictPlumbingSystemDef plumbing(drawing.get());
    ZkDbObjectId standard;
    // A precondition: if the standard entry were already there, the check after the reporting
    // audit could prove nothing.
    ASSERT_NE(plumbing.getAt(TevDict::standardName(), standard), Zkad::eOk);
    TevAuditInfo look;
    EXPECT_EQ(pipe->audit(&look), Zkad::eOk);
    EXPECT_EQ(look.numErrors(), 1);
    EXPECT_EQ(look.numFixes(), 0);
    EXPECT_EQ(pipe->getSystemId(), other);
    EXPECT_NE(plumbing.getAt(TevDict::standardName(), standard), Zkad::eOk);
    TevAuditInfo fix(true);
    EXPECT_EQ(pipe->audit(&fix), Zkad::eOk);
    EXPECT_EQ(fix.numFixes(), 1);
    // The lookup that failed twice now succeeds, and the id it gives must be the one the pipe has
    // taken.
    ASSERT_EQ(plumbing.getAt(TevDict::standardName(), standard), Zkad::eOk);
    EXPECT_EQ(pipe->getSystemId(), standard);
}

// Synchronising builds the pipe's connection components and gives them a domain and a style. The
// style comes from a component already present, or else from the drawing's default for pipes.
TEST_F(PipeEditTest, ConnectorSynchronisationUsesThePipeDomainAndStyle) {
    ZkDbObjectPointer<TevbDbSchematicPipe> pipe(addPipe({{0, 0, 0}, {10, 0, 0}, {10, 5, 0}}),
                                                ZkDb::kForWrite);
    ASSERT_TRUE(pipe);
    ASSERT_EQ(pipe->syncConnectionComponents(ZkDbObjectId(), 0), Zkad::eOk);
    ZkDbObjectId fallback;
    TevbDictConnectorStyle::getDefaultPipeStyle(fallback, drawing.get());
    // The number does not grow with the segments: this pipe has two and the one further down only
    // one, and both end up with five components.
    const int32_t count = pipe->getConnectionComponentCount();
    // Two open ends, in the plan and at their elevation, and one component bound to the segments.
    ASSERT_EQ(count, 5);
    for (int32_t i = 0; i < count; ++i) {
        const TevbDbSchematicPipe& readOnly = *pipe.object();
        const TevbConnectionComponentMember* c = readOnly.getConnectionComponent(i);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->getDomain(), 2);
        EXPECT_EQ(c->getStyleId(), fallback);
    }
    // A component of the domain with a style gives it to the components added later.
    ZkDbObjectPointer<TevbDbSchematicPipe> other(addPipe({{0, 20, 0}, {10, 20, 0}}), ZkDb::kForWrite);
    // Added before the synchronisation, so that its style can be found there. It has connector
    // index 1 and the domain 2 seen on the components above.
    auto* styled = new TevbConnectionComponentMember;
    const ZkDbObjectId own = addStyle("CONNECTOR", 0); // any id stands for a connector style here
    styled->setConnectorIndex(1);
    styled->setDomain(2);
    styled->setStyleId(own);
    ASSERT_EQ(other->addConnectionComponent(styled), Zkad::eOk);
    ASSERT_EQ(other->syncConnectionComponents(ZkDbObjectId(), 0), Zkad::eOk);
    const TevbDbSchematicPipe& readOnly = *other.object();
    // Still five and not six: the component added by hand takes the place of one that would
    // otherwise have been made.
    ASSERT_EQ(readOnly.getConnectionComponentCount(), 5);
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(readOnly.getConnectionComponent(i)->getStyleId(), own);
}

// Each segment is projected alone, either at right angles to the plane or along a direction, and
// comes back as a database curve with the pipe's entity properties.
TEST_F(PipeEditTest, SegmentsProjectOntoAPlane) {
    ZkDbObjectPointer<TevbDbSchematicPipe> pipe(addLineAndArc(), ZkDb::kForWrite);
    ASSERT_TRUE(pipe);
    // Three values set by hand, so that finding them on a projection or on the spline shows they
    // were copied from the pipe.
    pipe->setLayer("PIPES");
    pipe->setColorIndex(3);
    pipe->setLinetypeScale(2.5);
    const ZkGePlane raised(ZkGePoint3d(0, 0, 5), ZkGeVector3d(0, 0, 1));
    const ZkGePlane upright(ZkGePoint3d(0, 3, 0), ZkGeVector3d(0, 1, 0));
    const ZkGePlane across(ZkGePoint3d(0, 0, 0), ZkGeVector3d(1, 0, 0));
    struct Case {
        const char* what;
        const ZkGePlane* plane;
        ZkGeVector3d direction; // zero: orthogonal
        int32_t index;
        Zkad::ErrorStatus want;
        ZkGePoint3d start, end;
    };
    // From z 0 to the plane at z 5, the direction (1,0,1) shifts a point by 5 in x and (0,1,1) by
    // 5 in y. The upright plane would flatten the arc into a line, which is not applicable. The
    // refused line rows would shrink the line to a point or never reach the plane.
    const Case cases[] = {
        {"line, orthogonal", &raised, {0, 0, 0}, 0, Zkad::eOk, {0, 0, 5}, {10, 0, 5}},
        {"line, along a slant", &raised, {1, 0, 1}, 0, Zkad::eOk, {5, 0, 5}, {15, 0, 5}},
        {"arc parallel to the plane", &raised, {0, 0, 0}, 1, Zkad::eOk, {10, 0, 5}, {20, 10, 5}},
        {"arc along a slant moves", &raised, {0, 1, 1}, 1, Zkad::eOk, {10, 5, 5}, {20, 15, 5}},
        {"arc tilted against the plane", &upright, {0, 0, 0}, 1, Zkad::eNotApplicable, {}, {}},
        {"line seen end on", &across, {0, 0, 0}, 0, Zkad::eInvalidInput, {}, {}},
        {"direction in the plane", &raised, {1, 0, 0}, 0, Zkad::eInvalidInput, {}, {}},
        {"no such segment", &raised, {0, 0, 0}, 2, Zkad::eInvalidInput, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<ZkDbCurve> out;
        const Zkad::ErrorStatus es =
            c.direction.isZeroLength()
                ? pipe->getOrthoProjectedSegment(*c.plane, c.index, out)
                : pipe->getProjectedSegment(*c.plane, c.direction, c.index, out);
        EXPECT_EQ(es, c.want);
        if (c.want != Zkad::eOk) {
            // A refused projection must not leave a curve behind.
            EXPECT_EQ(out, nullptr);
            continue;
        }
        ASSERT_NE(out, nullptr);
        ZkGePoint3d s, e;
        out->getStartPoint(s);
        out->getEndPoint(e);
        EXPECT_TRUE(s.isEqualTo(c.start, ZkGeTol(1e-7, 1e-7)));
        EXPECT_TRUE(e.isEqualTo(c.end, ZkGeTol(1e-7, 1e-7)));
        // The projection takes the pipe's entity properties.
        EXPECT_EQ(out->layer(), "PIPES");
        EXPECT_EQ(out->colorIndex(), 3);
        EXPECT_DOUBLE_EQ(out->linetypeScale(), 2.5);
    }
    std::unique_ptr<ZkDbCurve> first;
    // Without an index the whole-pipe call answers with the first segment alone, here the line,
    // and not with the arc after it.
    ASSERT_EQ(pipe->getOrthoProjectedCurve(raised, first), Zkad::eOk);
    EXPECT_EQ(first->isA(), ZkDbLine::desc());
    // The spline is the first segment's, with the pipe's properties.
    ZkDbSpline spline;
    ASSERT_EQ(pipe->getSpline(spline), Zkad::eOk);
    ZkGePoint3d s, e;
    ASSERT_EQ(spline.getStartPoint(s), Zkad::eOk);
    ASSERT_EQ(spline.getEndPoint(e), Zkad::eOk);
    EXPECT_TRUE(s.isEqualTo(ZkGePoint3d(0, 0, 0), ZkGeTol(1e-7, 1e-7)));
    EXPECT_TRUE(e.isEqualTo(ZkGePoint3d(10, 0, 0), ZkGeTol(1e-7, 1e-7)));
    EXPECT_EQ(spline.layer(), "PIPES");
    EXPECT_DOUBLE_EQ(spline.linetypeScale(), 2.5);
}

TEST_F(PipeEditTest, SegmentsAsHostCurvesAndTheLayoutGeometry) {
    // A line, then an arc turning clockwise (about the other normal) from its end.
    auto* made = new TevbDbSchematicPipe;
    std::unique_ptr<ZkGeCurve3d> first =
        std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(0, 0, 0), ZkGePoint3d(10, 0, 0));
    // About the downward normal, angle 0 lies above the centre (10,-10) at (10,0), where the line
    // ends. A quarter turn clockwise leads to (20,-10).
    std::unique_ptr<ZkGeCurve3d> clockwise = std::make_unique<ZkGeCircArc3d>(
        ZkGePoint3d(10, -10, 0), ZkGeVector3d(0, 0, -1), ZkGeVector3d(0, 1, 0), 10.0, 0.0, M_PI / 2.0);
    ASSERT_EQ(made->appendSegment(first, kUp), Zkad::eOk);
    ASSERT_EQ(made->appendSegment(clockwise, kUp), Zkad::eOk);
    ZkDbObjectPointer<TevbDbSchematicPipe> pipe(drawing.appendToModelSpace(made), ZkDb::kForRead);
    ASSERT_TRUE(pipe);
    EXPECT_EQ(pipe->getBoundCurveCount(), 2);
    struct Case {
        int32_t index;
        bool line;
        ZkGePoint3d start;
    };
    // The count itself means the last segment, anything above it the first.
    const Case cases[] = {{0, true, {0, 0, 0}}, {1, false, {10, 0, 0}}, {2, false, {10, 0, 0}},
                          {7, true, {0, 0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        std::unique_ptr<ZkDbCurve> host = pipe->segmentAsHostCurve(c.index);
        ASSERT_NE(host, nullptr);
        EXPECT_EQ(host->isA() == ZkDbLine::desc(), c.line);
        ZkGePoint3d s;
        host->getStartPoint(s);
        EXPECT_TRUE(s.isEqualTo(c.start, ZkGeTol(1e-7, 1e-7)));
    }
    // Turned to run about the pipe's normal, the clockwise arc starts at its far end.
    std::unique_ptr<ZkDbCurve> oriented = pipe->orientedSegmentCurve(1);
    ASSERT_NE(oriented, nullptr);
    ZkGePoint3d s;
    oriented->getStartPoint(s);
    EXPECT_TRUE(s.isEqualTo(ZkGePoint3d(20, -10, 0), ZkGeTol(1e-7, 1e-7)));

    std::unique_ptr<TevLayoutGeometry> layout = pipe->getLayoutGeometry();
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->connectorIndices, (std::vector<int32_t>{1, 2, 3, 4}));
    ASSERT_EQ(layout->connectorPoints.size(), 4u);
    // Position 1 in the list belongs to connector index 2, the pipe's far end, which is the end of
    // the clockwise arc.
    EXPECT_TRUE(layout->connectorPoints[1].isEqualTo(ZkGePoint3d(20, -10, 0), ZkGeTol(1e-7, 1e-7)));
    std::unique_ptr<ZkGeCurve3d> path = layout->getCurve();
    ASSERT_NE(path, nullptr);
    // The path is a line segment, the kind of the pipe's first segment, though the pipe also
    // contains an arc.
    EXPECT_EQ(path->type(), ZkGe::kLineSeg3d);
}

// An offset clone no longer touches the old neighbours, so it must drop the joint, while the pipe
// it came from keeps its own.
TEST_F(PipeEditTest, OffsetClonesComeOutUnjoined) {
    const ZkDbObjectId neighbour = addPipe({{-5, 0, 0}, {0, 0, 0}});
    ZkDbObjectPointer<TevbDbSchematicPipe> pipe(addPipe({{0, 0, 0}, {10, 0, 0}}), ZkDb::kForWrite);
    ASSERT_TRUE(pipe);
    ASSERT_EQ(pipe->setStartJoint(neighbour, 2), Zkad::eOk);
    ASSERT_EQ(pipe->setJoined(true), Zkad::eOk);
    std::vector<std::unique_ptr<TevbDbSchematicPipe>> clones;
    ASSERT_EQ(pipe->getOffsetCurves(1.0, clones), Zkad::eOk);
    ASSERT_EQ(clones.size(), 1u);
    // Starts at 7 so that the 0 expected below has to be written by getStartJoint.
    uint32_t index = 7;
    EXPECT_FALSE(clones[0]->isJoined());
    EXPECT_TRUE(clones[0]->getStartJoint(index).isNull());
    EXPECT_EQ(index, 0u);
    EXPECT_TRUE(pipe->isJoined());
}

// Offsetting moves each segment sideways by itself. Afterwards neighbours have to share an end
// again, also where an arc between them has disappeared.
TEST_F(PipeEditTest, OffsetNeighboursMeetAgainAcrossArcs) {
    // A line, a quarter circle of radius 2 about (10, 2) and a line up from its end.
    auto* made = new TevbDbSchematicPipe;
    std::unique_ptr<ZkGeCurve3d> first =
        std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(0, 0, 0), ZkGePoint3d(10, 0, 0));
    // Runs from (10,0), where the first line ends, to (12,2), where the last one starts.
    std::unique_ptr<ZkGeCurve3d> arc = std::make_unique<ZkGeCircArc3d>(
        ZkGePoint3d(10, 2, 0), kUp, ZkGeVector3d(0, -1, 0), 2.0, 0.0, M_PI / 2.0);
    std::unique_ptr<ZkGeCurve3d> last =
        std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(12, 2, 0), ZkGePoint3d(12, 10, 0));
    ASSERT_EQ(made->appendSegment(first, kUp), Zkad::eOk);
    ASSERT_EQ(made->appendSegment(arc, kUp), Zkad::eOk);
    ASSERT_EQ(made->appendSegment(last, kUp), Zkad::eOk);
    const ZkDbObjectId curved = drawing.appendToModelSpace(made);
    const ZkDbObjectId corner = addPipe({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    // The offset arc has radius 2 + 3 = 5, so its middle lies this far, about 3.54, right of and
    // below the centre (10,2).
    const double r = 5.0 * std::sqrt(0.5);
    struct Case {
        const char* what;
        ZkDbObjectId pipe;
        double distance;
        std::vector<ZkGePoint3d> vertices; // with an arc's middle
    };
    // A positive distance moves to the right of the running direction: the line along x goes down
    // to y -1 or -3. At -3 the arc's radius of 2 is used up, and the lines, now at y 3 and x 9,
    // are cut back to meet at (9,3).
    const Case cases[] = {
        {"away from the centre", curved, 3.0,
         {{0, -3, 0}, {10, -3, 0}, {10 + r, 2 - r, 0}, {15, 2, 0}, {15, 10, 0}}},
        {"the arc vanishes: its neighbours meet", curved, -3.0, {{0, 3, 0}, {9, 3, 0}, {9, 10, 0}}},
        {"two lines meet at their corner", corner, 1.0, {{0, -1, 0}, {11, -1, 0}, {11, 10, 0}}},
        {"and on the inside", corner, -1.0, {{0, 1, 0}, {9, 1, 0}, {9, 10, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZkDbObjectPointer<TevbDbSchematicPipe> pipe(c.pipe, ZkDb::kForRead);
        std::vector<std::unique_ptr<TevbDbSchematicPipe>> clones;
        ASSERT_EQ(pipe->getOffsetCurves(c.distance, clones), Zkad::eOk);
        ASSERT_EQ(clones.size(), 1u);
        std::vector<ZkGePoint3d> vertices;
        clones[0]->getEditVertices(vertices);
        EXPECT_TRUE(samePoints(vertices, c.vertices));
    }
}

// refreshGraphics redraws one pipe without passing the change on to the pipes that cross it, and
// does nothing on an erased pipe.
TEST_F(PipeEditTest, RefreshingRedrawsWithoutTouchingTheNeighbours) {
    // Mode 1 on the crossing pipe is the one that got redrawn in the crossing test whether mine
    // was 0 or 2, so a change passed on by mistake would be likely to show in its counter.
    const ZkDbObjectId crossing = addPipe({{5, -5, 0}, {5, 5, 0}}, 0.0, addStyle("BREAKS", 1));
    const ZkDbObjectId id = addPipe({{0, 0, 0}, {10, 0, 0}});
    auto count = [](const ZkDbObjectId& of) {
        ZkDbObjectPointer<TevbDbSchematicPipe> pipe(of, ZkDb::kForRead);
        return pipe ? pipe->graphicsChangeCount() : 0u;
    };
    const unsigned own = count(id), theirs = count(crossing);
    {
        ZkDbObjectPointer<TevbDbSchematicPipe> pipe(id, ZkDb::kForRead);
        ASSERT_TRUE(pipe);
        // Called on a pipe open only for read; it has to be back in that state afterwards. The
        // crossing switch is still off at this point, which is what keeps the close at the end of
        // the braces from reaching the neighbour.
        pipe->refreshGraphics();
        EXPECT_FALSE(pipe->isWriteEnabled()); // back to read
        EXPECT_FALSE(pipe->isCrossingUpdateEnabled());
    }
    EXPECT_EQ(count(id), own + 1);
    EXPECT_EQ(count(crossing), theirs);
    {
        ZkDbObjectPointer<TevbDbSchematicPipe> pipe(id, ZkDb::kForWrite);
        ASSERT_EQ(pipe->erase(), Zkad::eOk);
        // Read after the erase, so that a redraw caused by erasing does not blur the comparison.
        const unsigned erased = pipe->graphicsChangeCount();
        pipe->refreshGraphics();
        EXPECT_EQ(pipe->graphicsChangeCount(), erased);
    }
}

// A NaN, an infinity or a huge finite number never reaches a pipe: its value setters, its
// transform and its extensions refuse it and the pipe keeps its vertices.
TEST_F(PipeEditTest, NumbersOutOfTheUsableRangeAreRefused) {
    const std::vector<ZkGePoint3d> points{{0, 0, 0}, {10, 0, 0}, {10, 5, 0}};
    ZkDbObjectPointer<TevbDbSchematicPipe> pipe(addPipe(points, 1.0), ZkDb::kForWrite);
    ASSERT_TRUE(pipe);
    // The last value is finite, so a test for NaN and infinity alone would let it through; the
    // range has to be limited too.
    const double bad[] = {NAN, INFINITY, -INFINITY, 1e300};
    for (double v : bad) {
        SCOPED_TRACE(v);
        EXPECT_EQ(pipe->setElevation(v), Zkad::eInvalidInput);
        EXPECT_EQ(pipe->setSlope(v), Zkad::eInvalidInput);
        EXPECT_EQ(pipe->transformBy(ZkGeMatrix3d::translation({0, v, 0})), Zkad::eInvalidInput);
        EXPECT_EQ(pipe->extendToParam(v), Zkad::eInvalidInput);
        EXPECT_EQ(pipe->extendToPoint(false, ZkGePoint3d(10, v, 0)), Zkad::eInvalidInput);
        // Checked after each bad value, so a call that reports an error but has already moved
        // something is caught together with the value that did it.
        EXPECT_TRUE(samePoints(verticesOf(*pipe.object()), points));
        // Compared exactly, because a refused elevation must leave the stored 1.0 untouched and
        // not merely close to it.
        EXPECT_EQ(pipe->elevation(), 1.0);
    }
}

} // namespace pipe_pipeedit_test
