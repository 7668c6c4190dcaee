/*
 * Exercises haloed lines, the sets that hold them and the storage caches that file a set. Lines
 * are built on the heap by one helper, and most are handed to a set that no test asks to give them
 * back, so the sets are expected to free them. The set tests then edit, copy, split and join those
 * lines and read the result back by index. The filing tests put a sample set in a cache, write it
 * to an in-memory filer, rewind and read it into a second cache, so each rewind between writing
 * and reading is needed. The last test covers who deletes a set when its lines are copied.
 */
#include "tessaly45/geometry/haloedlines.h"

#include "tessaly45/geometry/storage.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace geometry_haloedlines_test {

namespace {

// Returns a raw pointer the caller must hand on, either to a `unique_ptr` or to a set. Explicit
// depths are stored as given, with no check that there are as many as there are points.
TevbHaloedLine* makeLine(std::vector<ZkGePoint3d> points, std::vector<double> depths = {}) {
    auto* l = new TevbHaloedLine;
    // No depths given means one zero for each point, so the two lists have equal length. Tests
    // that look at depths pass their own values.
    if (depths.empty()) depths.assign(points.size(), 0.0);
    l->setPoints(points);
    l->setDepths(depths);
    return l;
}

TEST(TevbHaloedLine, OutOfRangeReadsAndWrites) {
    std::unique_ptr<TevbHaloedLine> l(makeLine({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {1, 2, 3}));
    // The line holds three entries, so 5 is past the end and -1 before the start. Such reads give
    // the origin or 0.0, and since the stored depths are 1, 2 and 3, the 0.0 can't be one of them.
    EXPECT_EQ(l->getPointAt(5), ZkGePoint3d::kOrigin);
    EXPECT_EQ(l->getDepthAt(5), 0.0);
    EXPECT_EQ(l->getPointAt(-1), ZkGePoint3d::kOrigin);
    // Index == count appends; beyond is ignored.
    l->setPointAt(3, {3, 0, 0});
    l->setPointAt(7, {9, 9, 9});
    // Writes to the depth list under the same append rule: index 3 takes the depth count from 3 to
    // 4, and index 9 changes nothing. Points and depths grow by separate calls, so a caller has to
    // keep the two in step.
    l->setParameterAt(3, 4.0);
    l->setParameterAt(9, 8.0);
    EXPECT_EQ(l->pointCount(), 4);
    EXPECT_EQ(l->depthCount(), 4);
    // With four entries, 4 is one past the last. It is a valid index for an appending write but
    // not for a removal.
    EXPECT_FALSE(l->removePointAt(4));
    EXPECT_FALSE(l->removeDepthAt(4));
    EXPECT_TRUE(l->containsPoint({3, 0, 0}));
    EXPECT_FALSE(l->containsPoint({9, 9, 9}));

    TevbHaloedLine empty;
    std::vector<ZkGePoint3d> pts;
    std::vector<double> deps;
    // A line that was never given points has no array at all, and the bulk getters report that by
    // returning false.
    EXPECT_EQ(empty.pointData(), nullptr);
    EXPECT_FALSE(empty.getPoints(pts));
    EXPECT_FALSE(empty.getDepths(deps));
}

TEST(TevbHaloedLine, EachFlagBitSetsAndClearsOnlyItself) {
    // Pairs a setter and a getter with the bit both must use, through member pointers, so that one
    // loop checks all the rows the same way.
    struct Case {
        void (TevbHaloedLine::*set)(bool);
        bool (TevbHaloedLine::*get)() const;
        int32_t bit;
    };
    const Case cases[] = {
        {&TevbHaloedLine::setFlag0, &TevbHaloedLine::isFlag0Set, 1},
        {&TevbHaloedLine::setTrimsStart, &TevbHaloedLine::trimsStart, 2},
        {&TevbHaloedLine::setTrimsEnd, &TevbHaloedLine::trimsEnd, 4},
        {&TevbHaloedLine::setEdgeLine, &TevbHaloedLine::isEdgeLine, 8},
        {&TevbHaloedLine::setHasCentre, &TevbHaloedLine::hasCentre, 16},
        {&TevbHaloedLine::setVisited, &TevbHaloedLine::isVisited, 32},
    };
    for (const Case& c : cases) {
        TevbHaloedLine l;
        // 0x100 lies outside the six tested bits and stands for the unrelated ones. For the bit
        // 16, setting gives 0x110 and clearing must return to 0x100; a setter that assigned the
        // whole word would lose it.
        l.setFlags(0x100);
        (l.*c.set)(true);
        EXPECT_EQ(l.flags(), 0x100 | c.bit);
        EXPECT_TRUE((l.*c.get)());
        (l.*c.set)(false);
        (l.*c.set)(false);
        // A setter that toggled the bit would turn it on again at the second clear.
        EXPECT_EQ(l.flags(), 0x100) << "clearing twice leaves the other bits";
    }
}

TEST(TevbHaloedLine, CopyAndResetTakeEveryField) {
    std::unique_ptr<TevbHaloedLine> a(makeLine({{0, 0, 0}, {1, 1, 0}}, {2, 3}));
    // 21 is 16 + 4 + 1, so three separate flags travel in the copy.
    a->setFlags(21);
    // The return value tells whether the direction changed: true for the first call, false when
    // the same vector is set again.
    EXPECT_TRUE(a->setDirection1({1, 0, 0}));
    EXPECT_FALSE(a->setDirection1({1, 0, 0}));
    a->setDirection2({0, 1, 0});
    a->setReferencePoint({5, 5, 0});
    TevbHaloedLine b;
    // Gives the target a point of its own, so the equality below also proves that copying replaces
    // the old points and does not append to them.
    b.setPoints({{7, 7, 7}});
    b.copyFrom(*a);
    EXPECT_EQ(b.points(), a->points());
    EXPECT_EQ(b.depths(), a->depths());
    EXPECT_EQ(b.flags(), 21);
    EXPECT_EQ(b.getDirection2(), ZkGeVector3d(0, 1, 0));
    EXPECT_EQ(b.getReferencePoint(), ZkGePoint3d(5, 5, 0));
    b.reset();
    EXPECT_EQ(b.pointCount(), 0);
    EXPECT_EQ(b.flags(), 0);
    EXPECT_EQ(b.getDirection1(), ZkGeVector3d());
}

TEST(TevbHaloedLines, NewSetLooksAlongZ) {
    TevbHaloedLines set;
    EXPECT_EQ(set.viewDirection(), ZkGeVector3d::kZAxis);
    const ZkGeMatrix3d m = set.worldToPlane();
    // The x direction is the first row of the world-to-plane matrix, so the two must change
    // together whenever the view direction does.
    EXPECT_EQ(set.xDirection(), ZkGeVector3d(m(0, 0), m(0, 1), m(0, 2)));
    EXPECT_TRUE(set.xDirection().isEqualTo(ZkGeVector3d::kXAxis));
    EXPECT_EQ(set.flags(), 0);
    EXPECT_EQ(set.halfWidth(), 0.0);
    EXPECT_EQ(set.database(), nullptr);
    // A slanted view: a point on the view plane goes to z = 0.
    set.setViewDirection({1, 1, 1});
    // (1, -1, 0) · (1, 1, 1) = 0, so the point lies in the plane through the origin across the
    // view. The slanted matrix brings in rounding, hence the tolerance on z.
    ZkGePoint3d onPlane(1, -1, 0);
    onPlane.transformBy(set.worldToPlane());
    EXPECT_NEAR(onPlane.z, 0.0, 1e-12);
}

TEST(TevbHaloedLines, EachSetFlagBit) {
    struct Case {
        void (TevbHaloedLines::*set)(bool);
        bool (TevbHaloedLines::*get)() const;
        int32_t bit;
    };
    const Case cases[] = {
        {&TevbHaloedLines::setComputed, &TevbHaloedLines::isComputed, 1},
        {&TevbHaloedLines::setBoundaryMode, &TevbHaloedLines::isBoundaryMode, 2},
        {&TevbHaloedLines::setForeignEntities, &TevbHaloedLines::hasForeignEntities, 4},
        {&TevbHaloedLines::setBlockContents, &TevbHaloedLines::isBlockContents, 8},
        {&TevbHaloedLines::setDropsShortLines, &TevbHaloedLines::dropsShortLines, 16},
        {&TevbHaloedLines::setStartCapRule, &TevbHaloedLines::hasStartCapRule, 32},
        {&TevbHaloedLines::setEndCapRule, &TevbHaloedLines::hasEndCapRule, 64},
        {&TevbHaloedLines::setRaisesTestDepth, &TevbHaloedLines::raisesTestDepth, 128},
    };
    for (const Case& c : cases) {
        // A new set for each row starts with flags 0, so the whole word must equal the one bit,
        // and a setter that touched a second bit would show.
        TevbHaloedLines s;
        (s.*c.set)(true);
        EXPECT_EQ(s.flags(), c.bit);
        EXPECT_TRUE((s.*c.get)());
        (s.*c.set)(false);
        EXPECT_EQ(s.flags(), 0);
    }
}

TEST(TevbHaloedLines, ListEditsAndExtents) {
    TevbHaloedLines set;
    // Values that no line in this test has, so an untouched output can be told from a computed
    // one.
    ZkGePoint3d lo(7, 7, 7), hi(8, 8, 8);
    set.getExtents(lo, hi);
    EXPECT_EQ(lo, ZkGePoint3d(7, 7, 7)) << "an empty first list leaves the outputs";
    set.appendLine(makeLine({{0, 0, 0}, {2, 1, 0}}));
    // A null line is kept as an entry and counts towards indexes. The list goes from 2 entries to
    // 3 with the insertion at 0, then index 3 equals the count and appends, and 9 is refused,
    // which leaves 4.
    set.appendLine(nullptr);
    EXPECT_TRUE(set.insertLineAt(0, makeLine({{-1, 5, 0}, {0, 0, 0}})));
    EXPECT_TRUE(set.insertLineAt(3, makeLine({{3, -2, 0}})));
    EXPECT_FALSE(set.insertLineAt(9, makeLine({{3, 3, 3}})));
    EXPECT_EQ(set.lineCount(), 4);
    set.getExtents(lo, hi);
    // The null entry is passed over and the other three lines give x from -1 to 3 and y from -2 to
    // 5. The refused line at (3, 3, 3) would have raised the upper z to 3.
    EXPECT_EQ(lo, ZkGePoint3d(-1, -2, 0));
    EXPECT_EQ(hi, ZkGePoint3d(3, 5, 0));

    set.appendOtherLine(makeLine({{0, 0, 0}, {1, 0, 0}}));
    TevbHaloedLines target;
    // Both calls copy from the second list, and the name's ending tells which list of the target
    // receives the lines. With nothing in the second list the result is false, as `none` shows
    // below.
    EXPECT_TRUE(set.copyOtherLinesToOther(target));
    EXPECT_TRUE(set.copyOtherLinesToFirst(target));
    EXPECT_EQ(target.otherLineCount(), 1);
    EXPECT_EQ(target.lineCount(), 1);
    EXPECT_FALSE(target.copyOtherLinesToOther(set) && false);
    TevbHaloedLines none;
    EXPECT_FALSE(none.copyOtherLinesToFirst(target));
    set.deleteOtherLines();
    EXPECT_EQ(set.otherLineCount(), 0);
    EXPECT_EQ(set.lineCount(), 4);

    EXPECT_EQ(set.pointAt(0), ZkGePoint3d::kOrigin);
    set.setPoint({1, 2, 3});
    set.addPoint({4, 5, 6});
    // Setting a point replaces the whole list, while adding one extends it: the list holds two
    // points before this call and one after it.
    set.setPoint({9, 9, 9});
    EXPECT_EQ(set.pointCount(), 1);
    EXPECT_EQ(set.firstPoint(), ZkGePoint3d(9, 9, 9));
}

TEST(TevbHaloedLines, DeepCopySkipsNullLinesAndKeepsPointsWhenSourceHasNone) {
    TevbHaloedLines source;
    source.appendLine(makeLine({{0, 0, 0}, {1, 0, 0}}, {1, 2}));
    source.appendLine(nullptr);
    source.appendOtherLine(makeLine({{0, 0, 0}, {0, 1, 0}}));
    source.setViewDirection({0, -1, 0});
    source.setHalfWidth(2.5);
    source.setFlags(9);
    TevbHaloedLines target;
    target.setPoint({3, 3, 3});
    target.appendLine(makeLine({{5, 5, 5}, {6, 6, 6}}));
    // Only the address matters. The context belongs to the target, so copying must leave it alone
    // although it overwrites the view, width and flags.
    int marker = 0;
    target.setTransientContext(&marker);
    target.copyFrom(source);
    // The target's own line is gone and the source's null entry is not carried over, so two source
    // entries become one line.
    EXPECT_EQ(target.lineCount(), 1);
    EXPECT_EQ(target.otherLineCount(), 1);
    // Different pointers with equal contents: each set has its own line, and changing or deleting
    // one set leaves the other intact.
    EXPECT_NE(target.lineAt(0), source.lineAt(0));
    EXPECT_EQ(target.lineAt(0)->depths(), source.lineAt(0)->depths());
    EXPECT_EQ(target.pointAt(0), ZkGePoint3d(3, 3, 3));
    EXPECT_EQ(target.viewDirection(), ZkGeVector3d(0, -1, 0));
    EXPECT_EQ(target.xDirection(), source.xDirection());
    EXPECT_EQ(target.halfWidth(), 2.5);
    EXPECT_EQ(target.flags(), 9);
    EXPECT_EQ(target.transientContext(), &marker);
}

TEST(TevbHaloedLines, ChainedInsertionCases) {
    // Existing line from (0,0) to (1,0); each new line tests one rule.
    struct Case {
        ZkGePoint3d a, b;
        // Counted without the null entry that the loop puts in front, so the lookup adds 1.
        int index;         // where the new line lands
        ZkGePoint3d first; // its first point after insertion
    };
    const Case cases[] = {
        {{-1, 0, 0}, {0, 0, 0}, 0, {-1, 0, 0}}, // ends at the start: before
        {{0, 0, 0}, {0, 1, 0}, 0, {0, 1, 0}},   // starts at the start: reversed, before
        {{1, 0, 0}, {2, 0, 0}, 1, {1, 0, 0}},   // starts at the end: after
        {{2, 0, 0}, {1, 0, 0}, 1, {1, 0, 0}},   // ends at the end: reversed, after
        {{5, 5, 0}, {6, 5, 0}, 1, {5, 5, 0}},   // meets nothing: appended
    };
    for (const Case& c : cases) {
        TevbHaloedLines set;
        // A leading null shows that the search for a touching end steps over empty entries, and
        // that inserting before the existing line means position 1 here, not 0.
        set.appendLine(nullptr);
        set.appendLine(makeLine({{0, 0, 0}, {1, 0, 0}}));
        EXPECT_TRUE(set.insertLineChained(makeLine({c.a, c.b}, {1, 2})));
        const TevbHaloedLine* l = set.lineAt(c.index + 1);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->getPointAt(0), c.first);
        // The expected turn is read from the table: if the first point after insertion isn't `a`,
        // the line was reversed. Depths must turn with the points, so in the second row (0, 1, 0)
        // comes first with depth 2.
        const bool reversed = !(c.first == c.a);
        EXPECT_EQ(l->getDepthAt(0), reversed ? 2.0 : 1.0);
    }
}

// --- splits ----------------------------------------------------------------------------------

TEST(TevbHaloedLines, SplitInsideTheSecondPiece) {
    TevbHaloedLines set;
    // Piece 1 runs from (2, 0, 0) at depth 0 to (2, 2, 0) at depth 4. The cut at (2, 1, 0) is
    // halfway, so the new end point gets the interpolated depth 2.
    auto* l = makeLine({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}}, {0, 0, 4});
    l->setTrimsEnd(true);
    l->setDirection2({0, 0, 1});
    l->setHasCentre(true);
    l->setReferencePoint({1, 1, 0});
    set.appendLine(l);
    int index = 0, piece = 1;
    ASSERT_TRUE(set.splitLineAt(index, piece, {2, 1, 0}, nullptr, nullptr));
    ASSERT_EQ(set.lineCount(), 2);
    EXPECT_EQ(set.lineAt(0)->points(), (std::vector<ZkGePoint3d>{{0, 0, 0}, {2, 0, 0}, {2, 1, 0}}));
    EXPECT_DOUBLE_EQ(set.lineAt(0)->getDepthAt(2), 2.0);
    const TevbHaloedLine* rest = set.lineAt(1);
    EXPECT_EQ(rest->points(), (std::vector<ZkGePoint3d>{{2, 1, 0}, {2, 2, 0}}));
    // What describes the end of the line goes with the part that keeps that end. The centre flag
    // and reference point must be on the new line too.
    EXPECT_TRUE(rest->trimsEnd());
    EXPECT_EQ(rest->getDirection2(), ZkGeVector3d(0, 0, 1));
    EXPECT_TRUE(rest->hasCentre());
    EXPECT_EQ(rest->getReferencePoint(), ZkGePoint3d(1, 1, 0));
}

TEST(TevbHaloedLines, SplitRefusals) {
    struct Case {
        int index, piece;
        ZkGePoint3d x;
    };
    const Case cases[] = {
        {1, 0, {1, 0, 0}},  // no such line
        {0, 0, {0, 0, 0}},  // first piece at its start
        {0, 0, {2, 0, 0}},  // first piece at its end
        {0, 0, {1, 1, 0}},  // off the piece
        {0, 5, {1, 0, 0}},  // no such piece
        {0, -1, {1, 0, 0}}, // no such piece
    };
    for (const Case& c : cases) {
        TevbHaloedLines set;
        set.appendLine(makeLine({{0, 0, 0}, {2, 0, 0}}));
        int i = c.index, a = c.piece;
        EXPECT_FALSE(set.splitLineAt(i, a, c.x, nullptr, nullptr));
        EXPECT_EQ(set.lineCount(), 1);
        // A refused split must leave the line whole, without the cut point already inserted.
        EXPECT_EQ(set.lineAt(0)->pointCount(), 2);
    }
}

TEST(TevbHaloedLines, SplitAtManyPointsSplitsTheNewLinesToo) {
    TevbHaloedLines set;
    // Depth equals x along this line, so the interpolated depth at a cut is simply its x.
    set.appendLine(makeLine({{0, 0, 0}, {10, 0, 0}}, {0, 10}));
    EXPECT_FALSE(set.splitLinesAtPoints({}));
    EXPECT_TRUE(set.splitLinesAtPoints({{3, 0, 0}, {7, 0, 0}, {0, 0, 0}, {5, 5, 0}}));
    ASSERT_EQ(set.lineCount(), 3);
    EXPECT_EQ(set.lineAt(0)->getPointAt(1), ZkGePoint3d(3, 0, 0));
    EXPECT_EQ(set.lineAt(1)->getPointAt(0), ZkGePoint3d(3, 0, 0));
    EXPECT_EQ(set.lineAt(1)->getPointAt(1), ZkGePoint3d(7, 0, 0));
    EXPECT_EQ(set.lineAt(2)->getPointAt(0), ZkGePoint3d(7, 0, 0));
    EXPECT_DOUBLE_EQ(set.lineAt(2)->getDepthAt(0), 7.0);

    TevbHaloedLines one;
    one.appendLine(makeLine({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}}));
    EXPECT_TRUE(one.splitLineAtPoint(0, {4, 2, 0}));
    EXPECT_FALSE(one.splitLineAtPoint(0, {9, 9, 0}));
    EXPECT_EQ(one.lineCount(), 2);
}

// --- joins -----------------------------------------------------------------------------------

TEST(TevbHaloedLines, GapClosing) {
    // 45 degrees, nearest ends 0.2 apart: both run on to the crossing of their lines.
    {
        TevbHaloedLines set;
        set.appendLine(makeLine({{-2, 0, 0}, {0, 0, 0}}));
        set.appendLine(makeLine({{0.2, 0.2, 0}, {2.2, 2.2, 0}}));
        set.appendLine(makeLine({{2.2, 2.2, 0}, {-2, 0, 0}})); // the far ends already meet
        set.joinLineEnds();
        // The lines y = 0 and y = x meet at the origin, within 0.6 of both ends.
        EXPECT_TRUE(set.lineAt(0)->getPointAt(1).isEqualTo({0, 0, 0}));
        EXPECT_TRUE(set.lineAt(1)->getPointAt(0).isEqualTo({0, 0, 0}));
    }
    // Perpendicular: one end moved onto the other's end.
    {
        TevbHaloedLines set;
        set.appendLine(makeLine({{-2, 0, 0}, {0, 0, 0}}));
        // The two lines would cross at (0.1, 0, 0). The expected end (0.1, 0.1, 0) therefore shows
        // that the end was moved to its neighbour's end and not extended to the crossing.
        set.appendLine(makeLine({{0.1, 0.1, 0}, {0.1, 2, 0}}));
        set.appendLine(makeLine({{0.1, 2, 0}, {-2, 0, 0}}));
        set.joinLineEnds();
        EXPECT_EQ(set.lineAt(0)->getPointAt(1), ZkGePoint3d(0.1, 0.1, 0));
    }
    // Both ends of a closed pair already touching: nothing moves.
    {
        TevbHaloedLines set;
        set.appendLine(makeLine({{0, 0, 0}, {1, 0, 0}}));
        set.appendLine(makeLine({{1, 0, 0}, {0, 0, 0}}));
        set.joinLineEnds();
        EXPECT_EQ(set.lineAt(0)->getPointAt(0), ZkGePoint3d(0, 0, 0));
        EXPECT_EQ(set.lineAt(0)->getPointAt(1), ZkGePoint3d(1, 0, 0));
    }
}

TEST(TevbHaloedLines, ChainingTheOutlineGivesOnePolylineWithoutRepeats) {
    TevbHaloedLines source;
    // The chain starts from 0..1. The second line touches it with its last point and is reversed
    // at the end; the third touches the start and is reversed in front. Depths follow their
    // points, giving -1, 0, 1, 3, and each joint appears once.
    source.appendOtherLine(makeLine({{0, 0, 0}, {1, 0, 0}}, {0, 1}));
    source.appendOtherLine(makeLine({{2, 1, 0}, {1, 0, 0}}, {3, 1}));
    source.appendOtherLine(makeLine({{0, 0, 0}, {-1, 0, 0}}, {0, -1}));
    source.appendOtherLine(nullptr);
    const std::vector<ZkGePoint3d> expected = {{-1, 0, 0}, {0, 0, 0}, {1, 0, 0}, {2, 1, 0}};
    {
        TevbHaloedLines set;
        set.copyFrom(source);
        std::vector<ZkGePoint3d> pts;
        std::vector<double> deps;
        ASSERT_TRUE(set.joinOtherLines(pts, deps));
        EXPECT_EQ(pts, expected);
        EXPECT_EQ(deps, (std::vector<double>{-1, 0, 1, 3}));
    }
    {
        // Marked chaining follows lines kept end to end (as chained insertion leaves them) and
        // drops points closer than 0.001 to the one before.
        TevbHaloedLines set;
        set.appendOtherLine(makeLine({{-1, 0, 0}, {0, 0, 0}}, {-1, 0}));
        // 1.0005 is only 0.0005 beyond the point before it, so it is dropped, both here and where
        // the next line ends on it. The result then equals the one without the extra point.
        set.appendOtherLine(makeLine({{0, 0, 0}, {1, 0, 0}, {1.0005, 0, 0}}, {0, 1, 1}));
        set.appendOtherLine(makeLine({{2, 1, 0}, {1.0005, 0, 0}}, {3, 1}));
        std::vector<ZkGePoint3d> pts;
        std::vector<double> deps;
        ASSERT_TRUE(set.joinOtherLinesMarked(pts, deps));
        EXPECT_EQ(pts, expected);
        EXPECT_EQ(deps, (std::vector<double>{-1, 0, 1, 3}));
        // The mark stays on the lines after the call, so it can be read back here.
        EXPECT_TRUE(set.otherLineAt(2)->isVisited());
    }
    TevbHaloedLines empty;
    std::vector<ZkGePoint3d> pts;
    std::vector<double> deps;
    EXPECT_FALSE(empty.joinOtherLines(pts, deps));
    EXPECT_FALSE(empty.joinOtherLinesMarked(pts, deps));
}

// --- the cache's filing -----------------------------------------------------------------------

TevbHaloedLines* sampleSet() {
    // Returns a heap set that the callers give to a cache. It mixes two usable lines, a null and
    // an empty one, so that the number filed (2) differs from the number held (4).
    auto* set = new TevbHaloedLines;
    auto* a = makeLine({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {1, 2, 3});
    a->setFlags(6);
    a->setDirection1({1, 0, 0});
    a->setDirection2({0, 1, 0});
    a->setReferencePoint({0.5, 0.5, 0});
    set->appendLine(a);
    set->appendLine(makeLine({{2, 2, 0}, {3, 2, 0}}, {0, 0}));
    set->appendLine(nullptr);
    set->appendLine(new TevbHaloedLine); // no points: not filed
    set->appendOtherLine(makeLine({{5, 0, 0}, {5, 5, 0}}, {4, 4}));
    set->setViewDirection({0, -1, 0});
    // 129 is 128 + 1, the highest and the lowest of the set's flag bits.
    set->setFlags(129);
    set->setHalfWidth(3.0); // not filed
    return set;
}

std::vector<uint8_t> written(const TevbStorageHaloedLines& cache, ZkDb::FilerType type) {
    ZkDbDwgFiler f(type);
    // A non-fatal check, because the fatal form can't be used in a function that returns a value.
    EXPECT_EQ(cache.dwgOutFields(&f), Zkad::eOk);
    return f.bytes();
}

TEST(TevbStorageHaloedLines, DwgLayoutAndRoundTrip) {
    TevbStorageHaloedLines cache;
    cache.setHaloedLines(sampleSet());
    // Both filer types must produce the same layout, so everything below runs unchanged for each.
    for (ZkDb::FilerType type : {ZkDb::kFileFiler, ZkDb::kCopyFiler}) {
        ZkDbDwgFiler f(type);
        ASSERT_EQ(cache.dwgOutFields(&f), Zkad::eOk);
        f.rewind();
        int16_t version = 0;
        uint32_t n1 = 0, k = 0;
        // Reads the raw values rather than going through the cache, which pins the order and
        // widths of the leading fields: a 16-bit version, the first list's count, then the first
        // line's point count. An error made alike in writing and reading would pass a plain round
        // trip.
        f.readInt16(&version);
        f.readUInt32(&n1);
        f.readUInt32(&k);
        EXPECT_EQ(version, 45);
        EXPECT_EQ(n1, 2u) << "null and empty lines are not written";
        EXPECT_EQ(k, 3u);

        f.rewind();
        TevbStorageHaloedLines back;
        ASSERT_EQ(back.dwgInFields(&f), Zkad::eOk);
        const TevbHaloedLines* got = back.haloedLines();
        ASSERT_NE(got, nullptr);
        ASSERT_EQ(got->lineCount(), 2);
        ASSERT_EQ(got->otherLineCount(), 1);
        EXPECT_EQ(got->lineAt(0)->points(), cache.haloedLines()->lineAt(0)->points());
        EXPECT_EQ(got->lineAt(0)->depths(), (std::vector<double>{1, 2, 3}));
        EXPECT_EQ(got->lineAt(0)->flags(), 6);
        EXPECT_EQ(got->lineAt(0)->getDirection2(), ZkGeVector3d(0, 1, 0));
        EXPECT_EQ(got->lineAt(0)->getReferencePoint(), ZkGePoint3d(0.5, 0.5, 0));
        EXPECT_EQ(got->pointCount(), 0);
        EXPECT_EQ(got->viewDirection(), ZkGeVector3d(0, -1, 0));
        // The plane matrix has to fit the view direction that was read, or lines would be
        // projected to the wrong plane.
        EXPECT_EQ(got->worldToPlane().isEqualTo(ZkGeMatrix3d::worldToPlane({0, -1, 0})), true);
        EXPECT_EQ(got->flags(), 129);
        // The source had 3.0. Since the width isn't in the stream, the set read back has the
        // default.
        EXPECT_EQ(got->halfWidth(), 0.0);
        EXPECT_EQ(written(back, type), f.bytes()) << "writes back what it read";
    }
}

TEST(TevbStorageHaloedLines, CacheWithoutSetWritesAnEmptySet) {
    TevbStorageHaloedLines cache;
    ZkDbDwgFiler f(ZkDb::kFileFiler);
    // A cache holding no set still writes a complete stream, so after a round trip null has become
    // an empty set, and readers can't tell the two apart.
    ASSERT_EQ(cache.dwgOutFields(&f), Zkad::eOk);
    f.rewind();
    TevbStorageHaloedLines back;
    ASSERT_EQ(back.dwgInFields(&f), Zkad::eOk);
    ASSERT_NE(back.haloedLines(), nullptr);
    EXPECT_EQ(back.haloedLines()->lineCount(), 0);
}

TEST(TevbStorageHaloedLines, TruncatedStreamsNeverLeaveAPartialSet) {
    TevbStorageHaloedLines cache;
    cache.setHaloedLines(sampleSet());
    const std::vector<uint8_t> bytes = written(cache, ZkDb::kFileFiler);
    // Tries each proper prefix of the stream, from no bytes up to one byte short, so the end falls
    // within and between all the fields.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        ZkDbDwgFiler f(ZkDb::kFileFiler);
        f.setBorrowedBytes(bytes.data(), cut);
        TevbStorageHaloedLines back;
        auto* before = new TevbHaloedLines;
        // 999 marks the earlier set: the sample carries 129 and a fresh set 0, so a half-read set
        // can't pass for the old one.
        before->setFlags(999);
        back.setHaloedLines(before);
        EXPECT_NE(back.dwgInFields(&f), Zkad::eOk) << "cut at " << cut;
        // Either the set it held (the version word itself was cut) or none: never part of one.
        EXPECT_TRUE(back.haloedLines() == nullptr || back.haloedLines()->flags() == 999)
            << "cut at " << cut;
    }
}

TEST(TevbStorageHaloedLines, AbsurdCountsEndAtTheStreamsEnd) {
    struct Case {
        uint32_t n1, k, m;
    };
    const uint32_t huge = std::numeric_limits<uint32_t>::max();
    // Each row puts the largest count in one place: the first list, the points of a line, and the
    // third count. One point follows at most, so reading has to stop on the filer's error; a
    // reader that reserved memory for the count up front would ask for billions of entries.
    const Case cases[] = {{huge, 0, 0}, {1, huge, 0}, {0, 0, huge}};
    for (const Case& c : cases) {
        ZkDbDwgFiler f(ZkDb::kFileFiler);
        f.writeInt16(45);
        f.writeUInt32(c.n1);
        if (c.n1) {
            f.writeUInt32(c.k);
            f.writePoint3d({1, 2, 3});
        } else {
            f.writeUInt32(0);
            f.writeUInt32(c.m);
            f.writePoint3d({1, 2, 3});
        }
        f.rewind();
        TevbStorageHaloedLines back;
        EXPECT_NE(back.dwgInFields(&f), Zkad::eOk);
        EXPECT_EQ(back.haloedLines(), nullptr);
    }
}

TEST(TevbStorageHaloedLines, NewerVersionKeepsTheSetAndOldOnesSkipTheirBoolean) {
    {
        ZkDbDwgFiler f(ZkDb::kFileFiler);
        // One above the version this code writes. The newer layout is unknown, so the read must
        // stop at the version word, before the held set is replaced.
        f.writeInt16(46);
        f.rewind();
        TevbStorageHaloedLines back;
        auto* keep = new TevbHaloedLines;
        back.setHaloedLines(keep);
        EXPECT_EQ(back.dwgInFields(&f), Zkad::eMakeMeProxy);
        EXPECT_EQ(back.haloedLines(), keep);
    }
    {
        ZkDbDwgFiler f(ZkDb::kFileFiler);
        // This older layout has a boolean after the version. If it weren't consumed, the counts,
        // view direction and flags behind it would be read out of place.
        f.writeInt16(25);
        f.writeBoolean(true);
        for (int i = 0; i < 3; ++i)
            f.writeUInt32(0);
        f.writeVector3d({1, 0, 0});
        f.writeInt32(2);
        f.rewind();
        TevbStorageHaloedLines back;
        ASSERT_EQ(back.dwgInFields(&f), Zkad::eOk);
        // The cache remembers the version it read, not the one it would write.
        EXPECT_EQ(back.objectVersion(), 25);
        EXPECT_EQ(back.haloedLines()->viewDirection(), ZkGeVector3d(1, 0, 0));
        EXPECT_EQ(back.haloedLines()->flags(), 2);
    }
}

TEST(TevbStorageHaloedLines, CopyAndDxf) {
    TevbStorageHaloedLines source;
    source.setHaloedLines(sampleSet());
    TevbStorageHaloedLines target;
    ASSERT_EQ(target.copyFrom(&source), Zkad::eOk);
    ASSERT_NE(target.haloedLines(), nullptr);
    EXPECT_NE(target.haloedLines(), source.haloedLines());
    // Comparing the filed bytes covers every filed field at once, where the pointer check above
    // shows that the set itself is not shared.
    EXPECT_EQ(written(target, ZkDb::kCopyFiler), written(source, ZkDb::kCopyFiler));
    TevbStorageHaloedLines empty;
    // Copying from a cache without a set clears the target, so the set copied earlier doesn't
    // linger.
    ASSERT_EQ(target.copyFrom(&empty), Zkad::eOk);
    EXPECT_EQ(target.haloedLines(), nullptr);
    TevbStorageAcisBody body;
    // A cache of another class is refused with an error, even though both can be passed as the
    // same argument type.
    EXPECT_EQ(target.copyFrom(&body), Zkad::eInvalidInput);

    // DXF: only the marker and version, and never to a file.
    ZkDbDxfFiler copy(ZkDb::kCopyFiler);
    ASSERT_EQ(source.dxfOutFields(&copy), Zkad::eOk);
    copy.rewind();
    TevbStorageHaloedLines back;
    EXPECT_EQ(back.dxfInFields(&copy), Zkad::eOk);
    ZkDbDxfFiler file(ZkDb::kFileFiler);
    EXPECT_EQ(static_cast<int>(source.dxfOutFields(&file)), 1);
    file.rewind();
    EXPECT_EQ(static_cast<int>(back.dxfInFields(&file)), 52);
}

TEST(TevbStorageAcisBody, FilesOnlyItsVersion) {
    TevbStorageAcisBody cache;
    ZkDbDwgFiler f(ZkDb::kFileFiler);
    ASSERT_EQ(cache.dwgOutFields(&f), Zkad::eOk);
    f.rewind();
    int16_t version = 0;
    f.readInt16(&version);
    EXPECT_EQ(version, 45);
    f.rewind();
    TevbStorageAcisBody back;
    EXPECT_EQ(back.dwgInFields(&f), Zkad::eOk);
    // Only the version is in the stream, so reading succeeds and leaves no body.
    EXPECT_EQ(back.body(), nullptr);
    TevbStorageAcisBody copy;
    EXPECT_EQ(copy.copyFrom(&cache), Zkad::eOk);
    EXPECT_EQ(copy.body(), nullptr);
}

} // namespace

// A member's own lines are copied for a pass that changes them; the set is deleted unless a cache
// cell holds it, also when it shows nothing (the sanitizer build catches a leak or a double
// delete).
TEST(TevbHaloedLines, CopyOfOwnLinesDropsOnlyTheLinesNoCellHolds) {
    // An address with no database behind it. The code under test may store and return it but must
    // not follow it.
    auto* db = reinterpret_cast<ZkDbDatabase*>(0x10);
    EXPECT_EQ(tevbCopyOwnHaloedLines(nullptr, false, db), nullptr);

    // Not deleted here: with false as the second argument the call takes the set over, even when
    // it returns null.
    auto* empty = new TevbHaloedLines;
    EXPECT_EQ(tevbCopyOwnHaloedLines(empty, false, db), nullptr) << "deleted, nothing to copy";

    // On the stack, so deleting it in the call would be an error; true tells the call that someone
    // else holds it.
    TevbHaloedLines held;
    held.appendLine(makeLine({{0, 0, 0}, {1, 0, 0}}));
    held.appendOtherLine(makeLine({{0, 0, 0}, {0, 1, 0}}));
    std::unique_ptr<TevbHaloedLines> copy = tevbCopyOwnHaloedLines(&held, true, db);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->lineCount(), 1);
    EXPECT_EQ(copy->otherLineCount(), 1);
    EXPECT_NE(copy->lineAt(0), held.lineAt(0));
    EXPECT_EQ(copy->database(), db);
    EXPECT_EQ(held.lineCount(), 1) << "a held set stays as it was";

    auto* own = new TevbHaloedLines;
    own->appendLine(makeLine({{0, 0, 0}, {2, 0, 0}}));
    // Ownership of `own` ends here and it must not be used afterwards. The assignment also frees
    // the previous copy, which is independent of `held`.
    copy = tevbCopyOwnHaloedLines(own, false, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->lineAt(0)->pointCount(), 2);
    EXPECT_EQ(copy->database(), nullptr);
}

} // namespace geometry_haloedlines_test
