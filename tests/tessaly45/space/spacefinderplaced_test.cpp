// Probe: the space and zone finders answer for a space placed anywhere as for the space at the
// origin, with the point carried along.
#include "tessaly45/space/espace.h"
#include "tessaly45/space/ezone.h"
#include "tessaly45/space/locationfinders.h"

#include "support/drawing.h"
#include "support/placements.h"
#include "zk/db/database.h"
#include "zk/ge/matrix3d.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <cmath>

namespace space_spacefinderplaced_test {

namespace {

// Builds the 4 x 4 space, 3 high, at the origin, appends it, and only then moves it by m through
// transformBy, so each placement is applied to a space that already belongs to a drawing. The
// pointer that holds it open for write goes out of scope on return, before a finder reads the
// space.
ZkDbObjectId addSpace(TestDrawing& drawing, const ZkGeMatrix3d& m) {
    auto* space = new TevbDbESpace;
    TevbImpESpace* imp = space->getImpForWrite();
    auto profile = std::make_unique<TevSegmentProfile>();
    profile->addRing(TevSegmentRing::fromPoints({{0, 0}, {4, 0}, {4, 4}, {0, 4}}));
    imp->setProfile(*profile, 3.0);
    const ZkDbObjectId id = drawing.appendToModelSpace(space);
    ZkDbObjectPointer<TevbDbESpace> open(id, ZkDb::kForWrite);
    EXPECT_EQ(open->transformBy(m), Zkad::eOk);
    return id;
}

} // namespace

TEST(SpaceFindersPlaced, APointFindsThePlacedSpaceAsTheCanonicalOne) {
    // The placements added to the shared ones put the space up to two million units out, tilted or
    // upside down. In each product the rotation stands on the right, so the space is turned about
    // the origin first and carried out afterwards.
    std::vector<Placement> where = placements();
    where.push_back(
        {"far out and tilted", ZkGeMatrix3d::translation(ZkGeVector3d(1e6, -2e6, 3e5)) *
                                   ZkGeMatrix3d::rotation(1.1, ZkGeVector3d(1, 2, 3).normal())});
    where.push_back({"up -Z far out", ZkGeMatrix3d::translation(ZkGeVector3d(5000, 3000, 0)) *
                                          ZkGeMatrix3d::rotation(M_PI, ZkGeVector3d::kXAxis)});
    where.push_back({"a million out", ZkGeMatrix3d::translation(ZkGeVector3d(1e6, 1e6, 0))});
    // The point is given in the space's own coordinates. A hit expects its height above the floor
    // as the best distance, so z 0.5 gives 0.5; a miss expects the -1 that the search started
    // with.
    struct Case {
        const char* name;
        ZkGePoint3d local;
        bool found;
        double best;
    } cases[] = {
        {"inside, above the floor", {1, 1, 0.5}, true, 0.5},
        {"on the floor", {1, 1, 0}, true, 0.0},
        {"on the boundary", {4, 2, 0.5}, true, 0.5},
        {"on a corner at the floor", {4, 4, 0}, true, 0.0},
        {"below the floor", {1, 1, -0.5}, false, -1.0},
        {"outside", {5, 1, 0.5}, false, -1.0},
    };
    for (const Placement& p : where) {
        SCOPED_TRACE(p.name);
        TestDrawing drawing;
        const ZkDbObjectId id = addSpace(drawing, p.xform);
        // The zone itself is never transformed: only its member carries the placement, so a right
        // answer from the zone has to come through that member.
        const ZkDbObjectId zoneId = drawing.appendToModelSpace(new TevbDbEZone);
        {
            // The block closes the zone before its finder looks at it.
            ZkDbObjectPointer<TevbDbEZone> zone(zoneId, ZkDb::kForWrite);
            ASSERT_EQ(zone->addMember(id), Zkad::eOk);
        }
        TevbPropertyDefLocationFinderTevbDbESpace finder;
        TevbPropertyDefLocationFinderTevbDbEZone zoneFinder;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // The point goes through the same matrix as the space, so its height over the floor
            // stays c.local.z whichever way the floor faces in the drawing.
            const ZkGePoint3d world = p.xform * c.local;
            double best = -1.0;
            EXPECT_EQ(finder.findLocation(id, world, best), c.found);
            EXPECT_NEAR(best, c.best, 1e-6);
            // The zone's search starts afresh from -1; the distance just found for the space would
            // otherwise count as a floor already known.
            double zoneBest = -1.0;
            EXPECT_EQ(zoneFinder.findLocation(zoneId, world, zoneBest), c.found);
            EXPECT_NEAR(zoneBest, c.best, 1e-6);
        }
    }
}

} // namespace space_spacefinderplaced_test

namespace space_spacefinderplaced_test {

// Any rigid placement out to 1e7, a point on the floor or above it inside the boundary: found,
// at its height.
RC_GTEST_PROP(SpaceFindersPlaced, APointOnOrAboveThePlacedFloorIsFound, ()) {
    // The upper bound of inRange is exclusive, so this yields multiples of 1000 from -1e7 to 1e7.
    const auto coord = [] { return *rc::gen::inRange<int>(-10000, 10001) * 1000.0; };
    // The z component is at least 1, so the axis has a length and can be normalised.
    const ZkGeVector3d axis(*rc::gen::inRange<int>(-100, 101), *rc::gen::inRange<int>(-100, 101),
                            *rc::gen::inRange<int>(1, 101));
    const double angle = *rc::gen::inRange<int>(0, 628) / 100.0;
    const ZkGeMatrix3d m = ZkGeMatrix3d::translation(ZkGeVector3d(coord(), coord(), coord())) *
                           ZkGeMatrix3d::rotation(angle, axis.normal());
    // x and y run from 0.5 to 3.5, half a unit inside the 4 x 4 boundary, so rounding at
    // coordinates near 1e7 cannot push the point across an edge. The heights stay below the
    // space's 3.
    const ZkGePoint3d local(*rc::gen::inRange<int>(5, 36) / 10.0,
                            *rc::gen::inRange<int>(5, 36) / 10.0,
                            *rc::gen::element(0.0, 0.25, 1.5));
    TestDrawing drawing;
    const ZkDbObjectId id = addSpace(drawing, m);
    TevbPropertyDefLocationFinderTevbDbESpace finder;
    double best = -1.0;
    RC_ASSERT(finder.findLocation(id, m * local, best));
    // Neighbouring doubles near 1e7 lie about 2e-9 apart, which leaves room for the rounding of
    // the transforms within 1e-6.
    RC_ASSERT(std::fabs(best - local.z) < 1e-6);
}

} // namespace space_spacefinderplaced_test
