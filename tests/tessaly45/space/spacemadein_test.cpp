#include "tessaly45/space/espace.h"

#include "support/hostdrawing.h"
#include "tessaly45/frame/services.h"
#include "tessaly45/space/spacesurface.h"
#include "tevarchbase/archstyles.h"
#include "tevbase/drawingsetup.h"
#include "tevbase/units.h"
#include "zk/db/database.h"

#include <gtest/gtest.h>

#include <string>

namespace space_spacemadein_test {

using hostdrawing::HostDrawing;

namespace {

void setUnits(ZkDbDatabase* db, int unitCode) {
    ZkDbObjectPointer<TevDbDrawingSetup> setup(tevDrawingSetupId(db, true), ZkDb::kForWrite);
    ASSERT_TRUE(setup);
    ASSERT_EQ(setup->setUnitCode(unitCode), Zkad::eOk);
}

// A 4 x 4 space 3 high as a program makes one: its outline given before it is in a drawing.
TevbDbESpace* madeSpace() {
    auto* space = new TevbDbESpace;
    TevSegmentProfile profile;
    EXPECT_EQ(profile.addRing(TevSegmentRing::fromPoints({{0, 0}, {4, 0}, {4, 4}, {0, 4}})),
              Zkad::eOk);
    EXPECT_EQ(space->getImpForWrite()->setProfile(profile, 3.0), Zkad::eOk);
    EXPECT_EQ(space->getImpForWrite()->setChangeRate(2.0), Zkad::eOk);
    return space;
}

Zkad::ErrorStatus append(ZkDbDatabase* db, ZkDbEntity* entity, ZkDbObjectId& id) {
    ZkDbObjectPointer<ZkDbBlockTableRecord> model(db->modelSpaceId(), ZkDb::kForWrite);
    if (!model) return model.openStatus();
    const Zkad::ErrorStatus es = model->appendZkDbEntity(id, entity);
    if (es == Zkad::eOk) entity->close();
    return es;
}

} // namespace

// A space made in a new drawing while another drawing is open, brought up to date by the
// services (which leaves it their current drawing), takes the styles and settings of the drawing
// it is made in: its wall surfaces the new drawing's wall style, a door added before it joins the
// drawing that drawing's door style, its flow that drawing's units; and the drawing takes it,
// where a style of the other drawing had it refused (3).
TEST(SpaceMadeIn, ASpaceTakesTheStylesOfTheDrawingItIsMadeIn) {
    HostDrawing other;
    setUnits(other.db.get(), kTevUnitFeet);
    {
        ZkDbObjectId id;
        ASSERT_EQ(append(other.db.get(), madeSpace(), id), Zkad::eOk);
    }
    TessalyServices* services = TessalyServices::instance();
    ASSERT_NE(services, nullptr);
    services->processMemberUpdates(other.db.get(), 0);
    HostDrawing made;
    ZkDbDatabase* db = made.db.get();
    setUnits(db, kTevUnitMeters);
    // The case: the other drawing is the services' current one, the new one the working one.
    ASSERT_EQ(services->currentDatabase(), other.db.get());
    ASSERT_EQ(zkdbWorkingDatabase(), db);
    ASSERT_NE(tevArchSurfaceDefaultId(other.db.get()), tevArchSurfaceDefaultId(db));

    TevbDbESpace* space = madeSpace();
    TevbImpESpace* imp = space->getImpForWrite();
    TevbESpaceSurface* wall = imp->getSurface(1);
    ASSERT_NE(wall, nullptr);
    int32_t door = -1;
    ASSERT_EQ(wall->addOpeningAt(2.0, 1.0, 0.0, 0.5, door), Zkad::eOk);
    // Litres a second, as the metric drawing lists flows (cubic feet a minute in the other).
    EXPECT_NEAR(imp->getFlow(), 48.0 * 1000.0 * 2.0 / 3600.0, 1e-9);
    ZkDbObjectId id;
    const Zkad::ErrorStatus appended = append(db, space, id);
    if (appended != Zkad::eOk) delete space;
    ASSERT_EQ(appended, Zkad::eOk);
    ZkDbObjectPointer<TevbDbESpace> open(id, ZkDb::kForRead);
    ASSERT_TRUE(open);
    const TevbImpESpace* read = open->getImpForRead();
    ASSERT_EQ(read->getSurfaceCount(), 4);
    for (int32_t i = 0; i < 4; ++i) {
        const TevbESpaceSurface* surface = read->getSurfaceAt(i);
        ASSERT_NE(surface, nullptr) << i;
        EXPECT_EQ(surface->getStyleId(), tevArchSurfaceDefaultId(db)) << i;
    }
    const TevbESpaceSurfaceComponent* opening = read->getSurfaceAt(1)->getOpening(door);
    ASSERT_NE(opening, nullptr);
    EXPECT_EQ(opening->getStyleId(), tevArchDefaultStyleId(db, TevArchStyleKind::kWindow));
    EXPECT_EQ(opening->getStyleId().database(), db);
}

// Without a working drawing a space not yet in a drawing reads the services' current drawing,
// as before.
TEST(SpaceMadeIn, WithoutAWorkingDrawingTheServicesCurrentDrawingServes) {
    HostDrawing current;
    ZkDbDatabase* db = current.db.get();
    TessalyServices* services = TessalyServices::instance();
    ASSERT_NE(services, nullptr);
    ZkDbDatabase* before = services->currentDatabase();
    services->setCurrentDatabase(db);
    zkdbSetWorkingDatabase(nullptr);
    TevbDbESpace* space = madeSpace();
    const TevbESpaceSurface* wall = space->getImpForWrite()->getSurface(0);
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(wall->getStyleId(), tevArchSurfaceDefaultId(db));
    delete space;
    services->setCurrentDatabase(before);
    zkdbSetWorkingDatabase(db);
}

} // namespace space_spacemadein_test
