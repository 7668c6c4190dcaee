// The ids a space, its surfaces and openings and a zone keep name objects of their own drawing:
// each setter refuses another drawing's object (3) and keeps what it held.

#include "support/drawing.h"
#include "tessaly45/space/espace.h"
#include "tessaly45/space/ezone.h"
#include "tessaly45/space/spacesurface.h"
#include "tevbase/profiledef.h"
#include "zk/db/database.h"
#include "zk/db/dictionary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace space_spaceforeignids_test {

namespace {

// Makes a 4 x 5 space, 3 high, whose outline starts at x0. Starts of 0 and 10 keep the two spaces
// of one drawing apart, at x 0 to 4 and 10 to 14.
ZkDbObjectId addSpace(TestDrawing& drawing, double x0) {
    auto* space = new TevbDbESpace;
    auto profile = std::make_unique<TevSegmentProfile>();
    profile->addRing(TevSegmentRing::fromPoints({{x0, 0}, {x0 + 4, 0}, {x0 + 4, 5}, {x0, 5}}));
    space->getImpForWrite()->setProfile(*profile, 3.0);
    return drawing.appendToModelSpace(space);
}

} // namespace

TEST(SpaceForeignIds, ZoneSurfaceOpeningAndBaseItemsRefuseAnotherDrawingsObject) {
    TestDrawing here;
    TestDrawing there(false);
    const ZkDbObjectId space = addSpace(here, 0);
    const ZkDbObjectId neighbour = addSpace(here, 10);
    const ZkDbObjectId foreign = addSpace(there, 0);
    // Plain dictionaries serve as style ids: the setters below accept the one from this drawing,
    // so what decides is the drawing an id belongs to and not the class of its object.
    const ZkDbObjectId ownStyle = here.add(new ZkDbDictionary);
    const ZkDbObjectId foreignStyle = there.add(new ZkDbDictionary);
    // Unless this id really belongs to the other drawing, the refusals below would prove nothing.
    ASSERT_EQ(foreign.database(), there.get());

    {
        // The refused member is tried first, so the count of 1 shows that it was not stored. The
        // zone is closed at the end of the block, before its member is opened for write.
        const ZkDbObjectId zoneId = here.appendToModelSpace(new TevbDbEZone);
        ZkDbObjectPointer<TevbDbEZone> zone(zoneId, ZkDb::kForWrite);
        EXPECT_EQ(zone->addMember(foreign), Zkad::eInvalidInput);
        EXPECT_EQ(zone->addMember(space), Zkad::eOk);
        EXPECT_EQ(zone->getMemberCount(), 1);
    }

    ZkDbObjectPointer<TevbDbESpace> open(space, ZkDb::kForWrite);
    ASSERT_TRUE(open);
    TevbImpESpace* imp = open->getImpForWrite();
    TevbESpaceSurface* floor = imp->floorSurface();
    ASSERT_NE(floor, nullptr);
    // The foreign space is tried on a floor without a link, which must stay without one; the same
    // surface number is then accepted with a space of this drawing, so the number was not the
    // reason for the refusal.
    EXPECT_EQ(floor->setLink(foreign, 3), Zkad::eInvalidInput);
    EXPECT_FALSE(floor->hasLink());
    EXPECT_EQ(floor->setLink(neighbour, 3), Zkad::eOk);
    EXPECT_TRUE(floor->hasLink());

    ASSERT_EQ(floor->addOpening(200), Zkad::eOk);
    // The last index is that of the opening just added, whatever the floor held before.
    TevbESpaceSurfaceComponent* opening = floor->getOpening(floor->getOpeningCount() - 1);
    ASSERT_NE(opening, nullptr);
    EXPECT_EQ(opening->setStyleId(ownStyle), Zkad::eOk);
    // A style of this drawing is already set, so a refusal that cleared the id would show as well
    // as one that replaced it.
    EXPECT_EQ(opening->setStyleId(foreignStyle), Zkad::eInvalidInput);
    EXPECT_EQ(opening->getStyleId(), ownStyle);
    // The default style of another drawing neither.
    EXPECT_EQ(opening->setDefaultStyle(there.get(), 1), Zkad::eInvalidInput);
    EXPECT_EQ(opening->getStyleId(), ownStyle);

    // The refused item comes first again, and the list must then hold the accepted one alone.
    EXPECT_EQ(imp->addBaseItem(foreignStyle), Zkad::eInvalidInput);
    EXPECT_EQ(imp->addBaseItem(ownStyle), Zkad::eOk);
    EXPECT_EQ(imp->getBaseItems(), std::vector<ZkDbObjectId>{ownStyle});
}

} // namespace space_spaceforeignids_test
