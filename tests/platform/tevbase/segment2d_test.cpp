/*
 * Checks plane segments, which are lines or arcs, and the profiles made from rings of them,
 * against values that can be worked out by hand. Segments are measured, split and joined on their
 * own first; split and join change the segment they are called on. Rings are then moved into
 * profiles to test area, centroid, containment and nearest point. The last tests send profiles
 * through filers and feed in counts that are too large.
 */
#include "tevbase/segment2d.h"

#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

#include <gtest/gtest.h>

#include <cmath>

namespace segment2d_test {

namespace {

constexpr double kPi = 3.14159265358979323846;

// A quarter circle of radius 2 about the origin, counter-clockwise from (2, 0) to (0, 2).
TevGeSegment2d quarterArc() {
    // The bulge is the tangent of a quarter of the sweep, so a sweep of pi/2 gives tan(pi/8),
    // about 0.414. A positive bulge turns counter-clockwise.
    return TevGeSegment2d({2, 0}, {0, 2}, std::tan(kPi / 8.0));
}

// The corners run counter-clockwise from the lower left, so segment 0 is the bottom edge and
// segment 1 the right edge. The nearest-point check relies on this.
TevSegmentRing square(double x0, double y0, double side) {
    return TevSegmentRing::fromPoints(
        {{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}});
}

} // namespace

TEST(TevGeSegment2d, LengthsCentresAndPointsOfLinesAndArcs) {
    const TevGeSegment2d line({1, 1}, {4, 5});
    EXPECT_DOUBLE_EQ(line.length(), 5.0);
    // Halfway along a line of length 5: x is 1 + 3 * 2.5 / 5 = 2.5.
    EXPECT_NEAR(line.pointAtDistance(2.5).x, 2.5, 1e-12);
    const TevGeSegment2d arc = quarterArc();
    EXPECT_NEAR(arc.length(), kPi, 1e-12);
    EXPECT_NEAR(arc.radius(), 2.0, 1e-12);
    EXPECT_NEAR(arc.center().distanceTo({0, 0}), 0.0, 1e-12);
    // Half the length is half the sweep, 45 degrees, where both coordinates are 2 * cos(45°) =
    // sqrt(2). The point (5, 5) below lies on the same ray, so its nearest point is this one.
    const ZkGePoint2d mid = arc.pointAtDistance(kPi / 2.0);
    EXPECT_NEAR(mid.x, std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(mid.y, std::sqrt(2.0), 1e-12);
    double along = 0.0;
    const ZkGePoint2d near = arc.nearestPoint({5, 5}, &along);
    EXPECT_NEAR(near.distanceTo(mid), 0.0, 1e-12);
    EXPECT_NEAR(along, kPi / 2.0, 1e-12);
    // Outside the sweep the nearer end answers.
    EXPECT_NEAR(arc.nearestPoint({3, -4}).distanceTo({2, 0}), 0.0, 1e-12);
}

TEST(TevGeSegment2d, SplitKeepsTheFirstPieceAndJoinUndoesIt) {
    struct Case {
        const char* name;
        TevGeSegment2d segment;
        double at;
        bool splits;
    } cases[] = {
        {"line inside", TevGeSegment2d({0, 0}, {10, 0}), 4.0, true},
        {"arc inside", quarterArc(), 1.0, true},
        {"at the start", TevGeSegment2d({0, 0}, {10, 0}), 0.0, false},
        {"at the end", TevGeSegment2d({0, 0}, {10, 0}), 10.0, false},
        {"past the end", TevGeSegment2d({0, 0}, {10, 0}), 12.0, false},
    };
    for (auto& c : cases) {
        const double length = c.segment.length();
        // Length and end are noted before the split, which shortens c.segment in place.
        const ZkGePoint2d end = c.segment.endPoint();
        std::unique_ptr<TevGeSegment2d> piece = c.segment.split(c.at);
        ASSERT_EQ(piece != nullptr, c.splits) << c.name;
        if (!piece) {
            // A refused split must leave the segment whole.
            EXPECT_NEAR(c.segment.length(), length, 1e-12) << c.name;
            continue;
        }
        EXPECT_NEAR(c.segment.length(), c.at, 1e-9) << c.name;
        // For the line cut at 4, the segment keeps 4 and the piece gets 6; joining them gives 10
        // again.
        EXPECT_NEAR(piece->length(), length - c.at, 1e-9) << c.name;
        EXPECT_TRUE(piece->startPoint().isEqualTo(c.segment.endPoint())) << c.name;
        EXPECT_TRUE(piece->endPoint().isEqualTo(end)) << c.name;
        ASSERT_EQ(c.segment.join(*piece), Zkad::eOk) << c.name;
        EXPECT_NEAR(c.segment.length(), length, 1e-9) << c.name;
    }
}

TEST(TevGeSegment2d, JoinRefusesWhatDoesNotContinueTheSegment) {
    TevGeSegment2d line({0, 0}, {1, 0});
    const TevGeSegment2d cases[] = {
        TevGeSegment2d({2, 0}, {3, 0}),                  // a gap
        TevGeSegment2d({1, 0}, {1, 1}),                  // a corner
        TevGeSegment2d({1, 0}, {0, 0}),                  // turning back
        TevGeSegment2d({1, 0}, {2, 0}, 0.5),             // an arc after a line
    };
    for (const auto& other : cases) {
        EXPECT_EQ(line.join(other), Zkad::eInvalidInput);
        // The same line meets each case in turn, so a refusal that still moved its end would spoil
        // the cases after it.
        EXPECT_TRUE(line.endPoint().isEqualTo({1, 0}));
    }
    TevGeSegment2d arc = quarterArc();
    // Another circle, and the same circle turning the other way.
    EXPECT_EQ(arc.join(TevGeSegment2d({0, 2}, {-3, 2}, std::tan(kPi / 8.0))), Zkad::eInvalidInput);
    EXPECT_EQ(arc.join(TevGeSegment2d({0, 2}, {2, 0}, -std::tan(kPi / 8.0))), Zkad::eInvalidInput);
}

TEST(TevSegmentProfile, AreaCentreContainmentAndNearestPoint) {
    TevSegmentProfile profile;
    ASSERT_EQ(profile.addRing(square(0, 0, 10)), Zkad::eOk);
    ASSERT_EQ(profile.addRing(square(6, 6, 2)), Zkad::eOk);
    // An empty ring is refused, so the profile still holds just the square and its hole.
    EXPECT_EQ(profile.addRing(TevSegmentRing()), Zkad::eInvalidInput);
    // The outer square less the hole: 100 - 4 = 96.
    EXPECT_NEAR(profile.area(), 96.0, 1e-9);
    // The hole counts as negative area: x is (100 * 5 - 4 * 7) / 96, about 4.92. Both squares are
    // symmetric about x = y, so y is the same.
    const ZkGePoint2d c = profile.centroid();
    // The hole pulls the centre away from (7, 7).
    EXPECT_LT(c.x, 5.0);
    EXPECT_NEAR(c.x, c.y, 1e-9);
    struct Case {
        ZkGePoint2d p;
        // The expected answer: 0 inside, 1 outside or within the hole, 2 on an edge of either
        // ring.
        int where;
    } cases[] = {{{1, 1}, 0}, {{7, 7}, 1}, {{11, 5}, 1}, {{10, 5}, 2}, {{6, 7}, 2}};
    for (const auto& k : cases)
        EXPECT_EQ(profile.contains(k.p), k.where) << k.p.x << "," << k.p.y;
    ZkGePoint2d near;
    // Neither a ring nor a segment here has index 9, so the checks below show that both were
    // written.
    size_t ring = 9, seg = 9;
    double along = 0.0;
    ASSERT_TRUE(profile.nearestPoint({12, 3}, near, &ring, &seg, &along));
    EXPECT_TRUE(near.isEqualTo({10, 3}));
    EXPECT_EQ(ring, 0u);
    EXPECT_EQ(seg, 1u);
    EXPECT_NEAR(along, 3.0, 1e-12);

    // A half disc: a diameter and an arc.
    TevSegmentRing half;
    half.append(std::make_unique<TevGeSegment2d>(ZkGePoint2d(-1, 0), ZkGePoint2d(1, 0)));
    // A bulge of 1 is tan(pi/4), a sweep of pi: the arc returns over the top and closes the ring.
    half.append(std::make_unique<TevGeSegment2d>(ZkGePoint2d(1, 0), ZkGePoint2d(-1, 0), 1.0));
    TevSegmentProfile disc;
    ASSERT_EQ(disc.addRing(std::move(half)), Zkad::eOk);
    EXPECT_NEAR(disc.area(), kPi / 2.0, 1e-9);
    // A half disc of radius 1 has its centre 4 / (3 * pi), about 0.424, above the diameter. The
    // tolerance is wider than the one for the area.
    EXPECT_NEAR(disc.centroid().y, 4.0 / (3.0 * kPi), 1e-4);
}

TEST(TevSegmentProfile, FilesItsRingsThroughDwgAndDxfCopyFilers) {
    TevSegmentProfile profile;
    TevSegmentRing ring;
    ring.append(std::make_unique<TevGeSegment2d>(ZkGePoint2d(0, 0), ZkGePoint2d(4, 0)));
    ring.append(std::make_unique<TevGeSegment2d>(ZkGePoint2d(4, 0), ZkGePoint2d(0, 0), 0.5));
    ASSERT_EQ(profile.addRing(std::move(ring)), Zkad::eOk);

    ZkDbDwgFiler filer(ZkDb::kCopyFiler);
    ASSERT_EQ(profile.dwgOutFields(&filer), Zkad::eOk);
    // One filer serves for writing and reading, so it must go back to its start first.
    filer.rewind();
    TevSegmentProfile back;
    ASSERT_EQ(back.dwgInFields(&filer), Zkad::eOk);
    // The read takes exactly as much as was written, with nothing left over.
    EXPECT_TRUE(filer.atEnd());
    ASSERT_EQ(back.numSegments(), 2u);
    EXPECT_DOUBLE_EQ(back.ring(0)->at(1)->bulge(), 0.5);
    EXPECT_NEAR(back.area(), profile.area(), 1e-12);

    ZkDbDxfFiler dxf;
    ASSERT_EQ(profile.dxfOutFields(&dxf), Zkad::eOk);
    TevSegmentProfile fromDxf;
    ASSERT_EQ(fromDxf.dxfInFields(&dxf), Zkad::eOk);
    ASSERT_EQ(fromDxf.numSegments(), 2u);
    EXPECT_TRUE(fromDxf.ring(0)->at(1)->endPoint().isEqualTo({0, 0}));
}

TEST(TevSegmentProfile, ACountReadFromAFileIsBoundedBeforeItDrivesAnything) {
    TevSegmentProfile profile;
    ASSERT_EQ(profile.addRing(square(0, 0, 1)), Zkad::eOk);
    // One more than the limit, and the largest 32-bit value, which would wrap to 0 if 1 were added
    // to it.
    for (uint32_t ringCount : {TevSegmentProfile::kMaxFiledSegments + 1, 0xffffffffu}) {
        ZkDbDwgFiler filer(ZkDb::kCopyFiler);
        filer.writeInt16(45);
        filer.writeUInt32(ringCount);
        // Nothing is written after the two counts, so no segments stand behind them.
        filer.writeUInt32(ringCount);
        filer.rewind();
        EXPECT_NE(profile.dwgInFields(&filer), Zkad::eOk);
        EXPECT_EQ(profile.numSegments(), 4u) << "a failed read keeps the rings";
    }
}

} // namespace segment2d_test
