/*
 * Checks how the space and zone finders choose a floor under a point, and that a space gets its
 * surfaces when a reactor hears of its append. A search takes the best distance so far, with -1
 * for none, and replaces it only when it finds a nearer floor at or below the point and inside the
 * boundary. The zone finder gives the same kind of answer through the zone's members. The reactor
 * test first stores a bare outline, so that its surfaces are missing until the notice arrives.
 */
#include "tessaly45/space/espace.h"
#include "tessaly45/space/ezone.h"
#include "tessaly45/space/locationfinders.h"

#include "support/drawing.h"
#include "tessaly45/graph/graphevents.h"
#include "zk/db/database.h"
#include "zk/ge/matrix3d.h"

#include <gtest/gtest.h>

namespace space_spacefinders_test {

namespace {

// A 4 x 4 space with its floor at the given elevation.
ZkDbObjectId addSpace(TestDrawing& drawing, double elevation) {
    auto* space = new TevbDbESpace;
    TevbImpESpace* imp = space->getImpForWrite();
    auto profile = std::make_unique<TevSegmentProfile>();
    profile->addRing(TevSegmentRing::fromPoints({{0, 0}, {4, 0}, {4, 4}, {0, 4}}));
    imp->setProfile(*profile, 3.0);
    imp->setLocation(ZkGePoint3d(0, 0, elevation));
    return drawing.appendToModelSpace(space);
}

} // namespace

// Both spaces have the same outline, so only their floors at 10 and 8 tell them apart: a point at
// z 10.5 lies 0.5 above the upper one and 2.5 above the lower.
TEST(SpaceLocationFinders, ThePointFindsTheSpaceWhoseFloorLiesNearestBelow) {
    TestDrawing drawing;
    const ZkDbObjectId upper = addSpace(drawing, 10.0);
    const ZkDbObjectId lower = addSpace(drawing, 8.0);
    TevbPropertyDefLocationFinderTevbDbESpace finder;
    // bestBefore goes in as the distance already known and bestAfter is what the same variable
    // must hold afterwards. With 0.5 known, the lower floor's 2.5 is no improvement, so the search
    // reports false and keeps 0.5.
    struct Case {
        const char* name;
        ZkDbObjectId id;
        ZkGePoint3d point;
        double bestBefore;
        bool found;
        double bestAfter;
    } cases[] = {
        {"inside, above the floor", upper, {1, 1, 10.5}, -1.0, true, 0.5},
        {"a floor farther below while a nearer one is known", lower, {1, 1, 10.5}, 0.5, false, 0.5},
        {"the farther floor with none known", lower, {1, 1, 10.5}, -1.0, true, 2.5},
        {"below the floor", upper, {1, 1, 9.0}, -1.0, false, -1.0},
        {"outside the boundary", upper, {5, 1, 10.5}, -1.0, false, -1.0},
        {"on the boundary", upper, {4, 2, 10.5}, -1.0, true, 0.5},
        {"not a space", ZkDbObjectId(), {1, 1, 10.5}, -1.0, false, -1.0},
    };
    for (const auto& c : cases) {
        double best = c.bestBefore;
        EXPECT_EQ(finder.findLocation(c.id, c.point, best), c.found) << c.name;
        EXPECT_DOUBLE_EQ(best, c.bestAfter) << c.name;
    }

    // A zone answers for its members; an empty one for none.
    const ZkDbObjectId zoneId = drawing.appendToModelSpace(new TevbDbEZone);
    TevbPropertyDefLocationFinderTevbDbEZone zoneFinder;
    // This variable is passed on from the empty zone's search to the filled one's, so the 0.5
    // expected at the end also needs the failed search to leave no smaller distance behind.
    double best = -1.0;
    EXPECT_FALSE(zoneFinder.findLocation(zoneId, {1, 1, 10.5}, best));
    {
        ZkDbObjectPointer<TevbDbEZone> zone(zoneId, ZkDb::kForWrite);
        // The farther floor is added first: if the members are searched in that order, 2.5 has to
        // give way to 0.5.
        ASSERT_EQ(zone->addMember(lower), Zkad::eOk);
        ASSERT_EQ(zone->addMember(upper), Zkad::eOk);
    }
    EXPECT_TRUE(zoneFinder.findLocation(zoneId, {1, 1, 10.5}, best));
    EXPECT_DOUBLE_EQ(best, 0.5);
}

TEST(SpaceLocationFinders, AnAppendedSpaceWithPlainSegmentsGetsNamedSurfaces) {
    TestDrawing drawing;
    auto* space = new TevbDbESpace;
    {
        // The architectural setter keeps the segments as they are.
        auto profile = std::make_unique<TevSegmentProfile>();
        profile->addRing(TevSegmentRing::fromPoints({{0, 0}, {4, 0}, {4, 4}}));
        // The qualified call goes past the setter of TevbImpESpace to the one of its base, which
        // leaves the three segments of this triangle without the surfaces that checkSurfaces looks
        // for.
        space->getImpForWrite()->TevImpSpace::setProfile(*profile);
    }
    const ZkDbObjectId id = drawing.appendToModelSpace(space);
    // The reactor is made after the append, so it has not heard of this space; the notice is
    // delivered by hand below.
    TevbRgGraphDatabaseReactor reactor(drawing.get());
    {
        // This read open ends with its block, before the reactor is told of the space and has to
        // change it.
        ZkDbObjectPointer<TevbDbESpace> open(id, ZkDb::kForRead);
        EXPECT_FALSE(open->checkSurfaces(*open->getImpForRead()->getProfile()));
    }
    // The notice of an append outside the object's first open (a redo, a drawing read).
    reactor.objectAppended(drawing.get(), space);
    ZkDbObjectPointer<TevbDbESpace> open(id, ZkDb::kForRead);
    EXPECT_TRUE(open->checkSurfaces(*open->getImpForRead()->getProfile()));
    // getSurfaceAt counts from 0 and the names from 1, so index 2 is the triangle's last side,
    // "Surface 3".
    EXPECT_EQ(open->getImpForRead()->getSurfaceAt(2)->getName(), "Surface 3");
}

} // namespace space_spacefinders_test
