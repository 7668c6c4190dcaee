/*
 * Checks the curve edits of a multi-segment member against points worked out by hand: offset,
 * break, extend, trim by length and split into plain curves. Each test builds a small chain in the
 * XY plane, runs an edit on it and compares the segment ends, within 1e-6. Offsets and splits
 * deliver their results through an out vector and leave the member as it was, so one member can
 * serve several cases. Extend and trim change the member in place, so their results are read back
 * from it and later steps start from the changed shape.
 */
#include "tessaly45/flex/multisegment.h"

#include "support/drawing.h"
#include "support/multisegmentchains.h"
#include "tevbase/frameworkmanager.h"
#include "zk/db/line.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/line3d.h"

#include <gtest/gtest.h>

#include <cmath>

namespace flex_multisegmentedits_test {

namespace {

// Compares by distance, so one check covers all three coordinates, and prints both points on
// failure. It is not fatal: the remaining ends of a case are still compared.
void expectNear(const ZkGePoint3d& a, const ZkGePoint3d& b, double tol = 1e-6) {
    EXPECT_NEAR(a.distanceTo(b), 0.0, tol) << "(" << a.x << "," << a.y << "," << a.z << ") vs ("
                                           << b.x << "," << b.y << "," << b.z << ")";
}

std::unique_ptr<ZkGeCurve3d> line(const ZkGePoint3d& a, const ZkGePoint3d& b) {
    return std::make_unique<ZkGeLineSeg3d>(a, b);
}

using multisegmentchains::chainOf;

// The segment ends of a copy handed back by an edit, which is a member.
std::vector<std::pair<ZkGePoint3d, ZkGePoint3d>> endsOf(const ZkDbCurve& copy) {
    EXPECT_TRUE(TevbDbMultiSegment::cast(&copy));
    return multisegmentchains::endsOf(copy);
}

// A line of 10 along X, a quarter arc of radius 5 about (10,5,0), a line of 5 along Y.
std::vector<std::unique_ptr<ZkGeCurve3d>> bent() {
    std::vector<std::unique_ptr<ZkGeCurve3d>> c;
    c.push_back(line({0, 0, 0}, {10, 0, 0}));
    // Angle 0 lies along the reference vector (0,-1,0), so the arc starts at (10,0,0) and turns
    // left to (15,5,0). It is tangent to both lines, which is why their offsets still meet the
    // arc's offset without a gap.
    c.push_back(std::make_unique<ZkGeCircArc3d>(ZkGePoint3d(10, 5, 0), ZkGeVector3d::kZAxis,
                                                ZkGeVector3d(0, -1, 0), 5.0, 0.0, M_PI / 2));
    c.push_back(line({15, 5, 0}, {15, 10, 0}));
    return c;
}

} // namespace

TEST(TevbMultiSegmentEdits, OffsetCopiesTrimTheirNeighboursAndDropCollapsedArcs) {
    TestDrawing d;
    TevCommandScope scope("OFFSET");
    struct Case {
        const char* name;
        // A function and not a vector, because the curves are move-only and chainOf takes them
        // over. A second call gives a fresh set, used below for the original segment count.
        std::vector<std::unique_ptr<ZkGeCurve3d>> (*make)();
        double distance;
        // A positive distance moves a curve to the right of its direction, seen with the normal
        // up: the line along +X goes from y = 0 to y = -2 for distance 2. With -5 the left-turning
        // arc gets radius 5 - 5 = 0 and vanishes, and the offset lines y = 5 and x = 10 then meet
        // at (10,5,0).
        std::vector<std::pair<ZkGePoint3d, ZkGePoint3d>> want;
        // For arcs: the expected radius about the centre (0: none).
        ZkGePoint3d centre;
        double radius;
    } cases[] = {
        {"one line: offset, nothing to trim",
         [] {
             std::vector<std::unique_ptr<ZkGeCurve3d>> c;
             c.push_back(line({0, 0, 0}, {10, 0, 0}));
             return c;
         },
         2.0,
         {{{0, -2, 0}, {10, -2, 0}}},
         {},
         0.0},
        {"outward: the arc grows, the lines meet it",
         bent,
         1.0,
         {{{0, -1, 0}, {10, -1, 0}}, {{10, -1, 0}, {16, 5, 0}}, {{16, 5, 0}, {16, 10, 0}}},
         {10, 5, 0},
         6.0},
        {"past the arc's centre: the arc is dropped",
         bent,
         -5.0,
         {{{0, 5, 0}, {10, 5, 0}}, {{10, 5, 0}, {10, 10, 0}}},
         {},
         0.0},
        {"an arc against the member's normal offsets the other way",
         [] {
             std::vector<std::unique_ptr<ZkGeCurve3d>> c;
             c.push_back(line({0, 0, 0}, {10, 0, 0}));
             // With the normal along -Z this arc turns right, from (10,0,0) to (15,-5,0). Its
             // centre is on the side the offset moves to, so distance 1 shrinks the radius from 5
             // to 4 and the end lands on (14,-5,0).
             c.push_back(
                 std::make_unique<ZkGeCircArc3d>(ZkGePoint3d(10, -5, 0), -ZkGeVector3d::kZAxis,
                                                 ZkGeVector3d(0, 1, 0), 5.0, 0.0, M_PI / 2));
             return c;
         },
         1.0,
         {{{0, -1, 0}, {10, -1, 0}}, {{10, -1, 0}, {14, -5, 0}}},
         {10, -5, 0},
         4.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TevbDbMultiSegment> member = chainOf(c.make());
        std::vector<std::unique_ptr<ZkDbCurve>> out;
        ASSERT_EQ(member->getOffsetCurves(c.distance, out), Zkad::eOk);
        ASSERT_EQ(out.size(), 1u);
        const auto ends = endsOf(*out[0]);
        // Fatal, since the loop below indexes both lists by the same k.
        ASSERT_EQ(ends.size(), c.want.size());
        for (size_t k = 0; k < ends.size(); ++k) {
            SCOPED_TRACE(k);
            expectNear(ends[k].first, c.want[k].first);
            expectNear(ends[k].second, c.want[k].second);
        }
        // The ends alone can't tell an arc from its chord or from an arc bulging the other way, so
        // the middle of the curve must also lie at the expected radius. Both cases with a radius
        // have their arc at index 1.
        if (c.radius > 0.0) {
            std::unique_ptr<ZkGeCurve3d> arc =
                TevbDbMultiSegment::cast(out[0].get())->getImpForRead()->getSegmentGeCurve(1);
            ASSERT_TRUE(arc);
            ZkGeInterval range;
            arc->getInterval(range);
            EXPECT_NEAR(arc->evalPoint(0.5 * (range.lowerBound() + range.upperBound()))
                            .distanceTo(c.centre),
                        c.radius, 1e-6);
        }
        // The member itself is unchanged.
        EXPECT_EQ(endsOf(*member).size(), c.make().size());
    }
}

TEST(TevbMultiSegmentEdits, BreakGivesACopyPerPieceAndPassesTheJoinsOn) {
    TestDrawing d;
    const ZkDbObjectId before = d.appendToModelSpace(new ZkDbLine({-5, 0, 0}, {0, 0, 0}));
    const ZkDbObjectId after = d.appendToModelSpace(new ZkDbLine({10, 0, 0}, {15, 0, 0}));
    std::vector<std::unique_ptr<ZkGeCurve3d>> curves;
    curves.push_back(line({0, 0, 0}, {10, 0, 0}));
    std::unique_ptr<TevbDbMultiSegment> member = chainOf(std::move(curves));
    TevbImpMultiSegment* imp = member->getImpForWrite();
    ASSERT_EQ(imp->setStartConnection(before, 1), Zkad::eOk);
    ASSERT_EQ(imp->setEndConnection(after, 2), Zkad::eOk);
    ASSERT_EQ(imp->setConnected(true), Zkad::eOk);

    // The active command decides the shape of the result: the break and trim commands give a
    // member per piece, in either letter case, while no command gives one member with all the
    // pieces.
    struct Case {
        const char* command;
        size_t copies;
    } cases[] = {{"BREAK", 3}, {"trim", 3}, {"", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        TevCommandScope scope(c.command);
        std::vector<std::unique_ptr<ZkDbCurve>> out;
        ASSERT_EQ(member->splitAtPoints({{3, 0, 0}, {7, 0, 0}}, out), Zkad::eOk);
        ASSERT_EQ(out.size(), c.copies);
        if (c.copies == 1) {
            // One copy holding the three pieces in order.
            const auto ends = endsOf(*out[0]);
            ASSERT_EQ(ends.size(), 3u);
            expectNear(ends[1].first, {3, 0, 0});
            expectNear(ends[2].second, {10, 0, 0});
            continue;
        }
        // Piece k runs from cuts[k] to cuts[k + 1], so the two split points give three pieces.
        const ZkGePoint3d cuts[4] = {{0, 0, 0}, {3, 0, 0}, {7, 0, 0}, {10, 0, 0}};
        for (size_t k = 0; k < 3; ++k) {
            SCOPED_TRACE(k);
            const auto ends = endsOf(*out[k]);
            ASSERT_EQ(ends.size(), 1u);
            expectNear(ends[0].first, cuts[k]);
            expectNear(ends[0].second, cuts[k + 1]);
            const TevbImpMultiSegment* piece =
                TevbDbMultiSegment::cast(out[k].get())->getImpForRead();
            // Declared afresh for each piece, so a connection read from one piece can't pass for
            // the next one's.
            ZkDbObjectId id;
            uint32_t index = 0;
            piece->getStartConnection(id, index);
            // Only the outer pieces inherit a join: the first keeps the start connection, the last
            // the end connection. The middle piece touches neither neighbour and must not be
            // connected.
            EXPECT_EQ(id == before, k == 0);
            piece->getEndConnection(id, index);
            EXPECT_EQ(id == after, k == 2);
            EXPECT_EQ(piece->isConnected(), k != 1);
        }
    }
}

TEST(TevbMultiSegmentEdits, ExtendFollowsTheRayAndRefusesTheRest) {
    TestDrawing d;
    TevCommandScope scope("EXTEND");
    struct Case {
        const char* name;
        bool atStart;
        ZkGePoint3d point;
        Zkad::ErrorStatus status;
        // A refused extension must leave the segment as it was, so those cases expect the original
        // ends. A point at x = 12 would turn the line round, and one at x = 10 would leave it no
        // length.
        ZkGePoint3d start, end; // the first segment afterwards
    } cases[] = {
        {"start along the ray", true, {-2, 0, 0}, Zkad::eOk, {-2, 0, 0}, {10, 0, 0}},
        {"start behind the end", true, {12, 0, 0}, Zkad::eInvalidInput, {0, 0, 0}, {10, 0, 0}},
        {"start onto the end", true, {10, 0, 0}, Zkad::eInvalidInput, {0, 0, 0}, {10, 0, 0}},
        {"start off the line", true, {-2, 1, 0}, Zkad::eInvalidInput, {0, 0, 0}, {10, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<ZkGeCurve3d>> curves;
        curves.push_back(line({0, 0, 0}, {10, 0, 0}));
        curves.push_back(line({10, 0, 0}, {10, 10, 0}));
        std::unique_ptr<TevbDbMultiSegment> member = chainOf(std::move(curves));
        EXPECT_EQ(member->extend(c.atStart, c.point), c.status);
        const auto ends = endsOf(*member);
        expectNear(ends[0].first, c.start);
        expectNear(ends[0].second, c.end);
    }
    // The end of the last segment, nearest the point: along its own ray.
    std::vector<std::unique_ptr<ZkGeCurve3d>> curves;
    curves.push_back(line({0, 0, 0}, {10, 0, 0}));
    curves.push_back(line({10, 0, 0}, {10, 10, 0}));
    std::unique_ptr<TevbDbMultiSegment> member = chainOf(std::move(curves));
    // The last segment runs up from (10,10,0), so this point lengthens it by 4.
    EXPECT_EQ(member->extend(false, {10, 14, 0}), Zkad::eOk);
    expectNear(endsOf(*member)[1].second, {10, 14, 0});
}

TEST(TevbMultiSegmentEdits, TrimByLengthAndSplitIntoPlainCurves) {
    TestDrawing d;
    std::unique_ptr<TevbDbMultiSegment> member = chainOf(bent());
    // The flag picks the end that is cut, then come the length and the segment index. The trims
    // add up on the same member.
    ASSERT_EQ(member->trimSegmentByLength(true, 2.0, 0), Zkad::eOk);
    expectNear(endsOf(*member)[0].first, {2, 0, 0});
    ASSERT_EQ(member->trimSegmentByLength(false, 1.0, 2), Zkad::eOk);
    expectNear(endsOf(*member)[2].second, {15, 9, 0});
    // The arc by a quarter of its length at its end: an eighth of a turn is left of it.
    ASSERT_EQ(member->trimSegmentByLength(false, 5.0 * M_PI / 4, 1), Zkad::eOk);
    expectNear(endsOf(*member)[1].second,
               {10 + 5 * std::sin(M_PI / 4), 5 - 5 * std::cos(M_PI / 4), 0});
    // Trimming a whole segment away is refused.
    EXPECT_EQ(member->trimSegmentByLength(true, 8.0, 0), Zkad::eInvalidInput);

    std::unique_ptr<TevbDbMultiSegment> plain = chainOf(bent());
    // Each point inside a segment adds one curve to the three of the chain: two points give 3 + 2
    // = 5, even though they are listed against the chain's order. Points off the chain or on a
    // joint add none.
    struct Case {
        const char* name;
        std::vector<ZkGePoint3d> points;
        Zkad::ErrorStatus status;
        size_t curves;
    } cases[] = {
        {"no points", {}, Zkad::eInvalidInput, 0},
        {"points off the chain: the segments whole", {{50, 50, 0}}, Zkad::eOk, 3},
        {"one point on each line", {{15, 7, 0}, {4, 0, 0}}, Zkad::eOk, 5},
        {"a joint cuts nothing more", {{10, 0, 0}}, Zkad::eOk, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<ZkGeCurve3d>> out;
        EXPECT_EQ(plain->splitCurveAtPoints(c.points, out), c.status);
        EXPECT_EQ(out.size(), c.curves);
    }
}

// A closed chain of two pieces (a line and the half circle back to its start): each end of the
// arc is as near to the line as the other. The line's offset is trimmed at its start against
// the arc's, and the arc's offset meets it there, at the same corner.
TEST(TevbMultiSegmentEdits, AClosedTwoPieceChainMeetsAtOneCorner) {
    TestDrawing d;
    std::vector<std::unique_ptr<ZkGeCurve3d>> c;
    c.push_back(line({0, 0, 0}, {10, 0, 0}));
    c.push_back(std::make_unique<ZkGeCircArc3d>(ZkGePoint3d(5, 0, 0), ZkGeVector3d::kZAxis,
                                                ZkGeVector3d(1, 0, 0), 5.0, 0.0, M_PI));
    std::unique_ptr<TevbDbMultiSegment> member = chainOf(std::move(c));
    std::vector<std::unique_ptr<ZkDbCurve>> out;
    ASSERT_EQ(member->getOffsetCurves(1.0, out), Zkad::eOk);
    ASSERT_EQ(out.size(), 1u);
    const auto ends = endsOf(*out[0]);
    ASSERT_EQ(ends.size(), 2u);
    // The offset line lies on y = -1 and the arc's circle grows to radius 6 about (5,0,0). They
    // cross where (x - 5)^2 = 36 - 1, and the crossing near the chain's start is x = 5 - sqrt(35),
    // about -0.916.
    const ZkGePoint3d corner(5 - std::sqrt(35.0), -1, 0);
    expectNear(ends[0].first, corner);
    // At the other joint the ends are the plain offsets of (10,0,0): down by 1 for the line, out
    // by 1 along the radius for the arc.
    expectNear(ends[0].second, ZkGePoint3d(10, -1, 0));
    expectNear(ends[1].first, ZkGePoint3d(11, 0, 0));
    expectNear(ends[1].second, corner);
}

} // namespace flex_multisegmentedits_test
