/*
 * Exercises the shared services object and the per-drawing data it hands out. Each fixture test
 * makes a fresh working drawing, names it or another as the services' current one, queues pending
 * objects and paths, and reads the result back from that drawing's data. The services outlive the
 * single test, so flags and the current drawing carry over unless teardown ends the deferral. Much
 * of the behaviour turns on whether the current drawing is also the working one. The unit
 * tolerance and shutdown tests at the end need no fixture.
 */
#include "tessaly45/frame/services.h"

#include "tessaly45/base/tolerance.h"
#include "tessaly45/frame/app.h"
#include "tessaly45/frame/eventreactor.h"
#include "tessaly45/graph/graph.h"
#include "tevbase/drawingsetup.h"
#include "zk/db/database.h"
#include "zk/db/symboltable.h"
#include "zk/rx/dictionary.h"

#include <gtest/gtest.h>

namespace frame_services_test {

namespace {

// A working drawing for the test, with the services' current drawing and flags put back after.
class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        services = TessalyServices::instance();
        ASSERT_NE(services, nullptr);
        previousWorking = zkdbWorkingDatabase();
        zkdbSetWorkingDatabase(&working);
    }
    void TearDown() override {
        // Comes before the working drawing is put back, because what ending a deferral does
        // depends on whether the current drawing is the working one. It also leaves the services
        // with no current drawing, so they hold no pointer to `working` once the fixture is
        // destroyed.
        services->setDeferredUpdates(false, false);
        zkdbSetWorkingDatabase(previousWorking);
    }
    // The handle alone makes the path: no test adds an object for it, so the pending sets are
    // tested on ids and not on real members.
    TevObjectPath pathOf(ZkDbDatabase& db, uint64_t handle) {
        return TevObjectPath(ZkDbObjectId(&db, handle));
    }

    // Not owned: the same instance serves each test.
    TessalyServices* services = nullptr;
    ZkDbDatabase working;
    ZkDbDatabase* previousWorking = nullptr;
};

} // namespace

TEST_F(ServicesTest, IsSharedThroughTheServiceDictionaryWithOneDependency) {
    EXPECT_EQ(zkrxServiceDictionary()->at("TessalyServices"), services);
    // One dependency means one release is the last, which the shutdown test at the end relies on.
    EXPECT_EQ(services->dependencyCount(), 1);
    EXPECT_TRUE(zkrxEvent()->hasReactor(services->eventReactor()));
    EXPECT_TRUE(services->hasDatabaseDataMap());
}

TEST_F(ServicesTest, DataIsMadePerDrawingOnFirstRequest) {
    TevbDatabaseDataTessaly* data = services->getDatabaseData(&working);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(services->getDatabaseData(&working), data);
    EXPECT_EQ(data->database(), &working);
    EXPECT_EQ(data->settings()->currentVersion, 45);
    // Nothing was stored in this new drawing, yet its stored version already equals the current
    // one.
    EXPECT_EQ(data->settings()->storedVersion, 45);
    EXPECT_EQ(services->getDatabaseData(nullptr), nullptr);
}

TEST_F(ServicesTest, LowerFoldersReachTheDrawingDataAndStateThroughTheFrame) {
    ZkDbDatabase other;
    // Must run before anything asks for this drawing's data: the find call returns null where the
    // data has not been made, and does not make it.
    EXPECT_EQ(tevbFindDrawingData(&other), nullptr);
    TevbDatabaseDataTessaly* data = services->getDatabaseData(&working);
    EXPECT_EQ(tevbDrawingData(&working), data);
    EXPECT_EQ(tevbFindDrawingData(&working), data);
    EXPECT_EQ(tevbDrawingData(nullptr), nullptr);
    // The settings' part is made before the graph's, so it goes after it.
    EXPECT_EQ(data->partKeys(),
              (std::vector<const TevDatabaseDataPartKey*>{&TevbSettingsDrawingData::kPartKey,
                                                          &TevbGraphDrawingData::kPartKey}));
    EXPECT_EQ(tevbDrawingPart<TevbSettingsDrawingData>(&working), data->settings());
    EXPECT_EQ(tevbFindDrawingPart<TevbGraphDrawingData>(&working), data->graph());
    ASSERT_NE(data->graph(), nullptr);
    EXPECT_EQ(data->graphManager(), data->graph()->graphManager());
    EXPECT_EQ(data->graphManager()->owner(), data);

    // The same address, not a copy, so the flags set through the services below show at once
    // through the lower folders' pointer.
    EXPECT_EQ(tevbServiceState(), &services->state());
    EXPECT_TRUE(tevbHasServices());
    services->setPlanCacheInUse(true);
    services->setCurrentDatabase(&working);
    EXPECT_TRUE(tevbServiceState()->planCacheInUse);
    EXPECT_EQ(tevbServiceState()->currentDatabase, &working);
    // Put back by hand, since this flag is not among those the deferral tests find cleared by
    // teardown's call.
    services->setPlanCacheInUse(false);
    EXPECT_EQ(tevbApplication(), tevbApp());
}

TEST_F(ServicesTest, SettingsIdOfAnotherDrawingIsRefused) {
    ZkDbDatabase other;
    TevbDatabaseDataTessaly* data = services->getDatabaseData(&working);
    // The dictionary's id is just a handy id belonging to the drawing: what is accepted or refused
    // here turns on the id's drawing, and a refusal leaves the earlier id in place.
    ZkDbObjectId mine = working.namedObjectsDictionaryId();
    EXPECT_EQ(data->setSettingsId(mine), Zkad::eOk);
    EXPECT_EQ(data->setSettingsId(other.namedObjectsDictionaryId()), Zkad::eWrongDatabase);
    EXPECT_EQ(data->settingsId(), mine);
}

TEST_F(ServicesTest, PendingPathsAreAddedOnceAndNeedData) {
    services->setCurrentDatabase(nullptr);
    // The path names a drawing, but the current drawing decides where paths are kept, so with none
    // set the call is refused.
    EXPECT_EQ(services->addPendingPaths({pathOf(working, 5)}), Zkad::eInvalidInput);
    services->setCurrentDatabase(&working);
    TevObjectPath a = pathOf(working, 5), b = pathOf(working, 6);
    // Shares handle 5 with `a` but carries a second id, 9, so it counts as a different path.
    TevObjectPath nested(ZkDbObjectId(&working, 5), {ZkDbObjectId(&working, 9)});
    // Four paths go in and three stay, in order of first arrival: a, b, nested. The later call
    // with b succeeds and adds nothing.
    EXPECT_EQ(services->addPendingPaths({a, b, a, nested}), Zkad::eOk);
    EXPECT_EQ(services->addPendingPaths({b}), Zkad::eOk);
    EXPECT_EQ(services->getDatabaseData(&working)->pendingPaths,
              (std::vector<TevObjectPath>{a, b, nested}));
}

TEST_F(ServicesTest, PendingObjectsRespectSuppressionAndTheWorkingDrawingOnlyMode) {
    ZkDbDatabase other;
    services->setCurrentDatabase(&working);
    services->setPendingObjectsSuppressed(true);
    services->addPendingObject(pathOf(working, 5));
    EXPECT_FALSE(services->hasPendingObjects());
    services->setPendingObjectsSuppressed(false);
    services->setWorkingDrawingOnly(true);
    // Handle 5 is the same as in the accepted call below; only the drawing differs, so the drop
    // comes from the mode.
    services->addPendingObject(pathOf(other, 5));
    EXPECT_FALSE(services->hasPendingObjects());
    services->addPendingObject(pathOf(working, 5));
    services->addPendingObject(pathOf(working, 5));
    EXPECT_EQ(services->getDatabaseData(&working)->pendingObjectCount(), 1);
    services->clearPendingUpdates();
    EXPECT_FALSE(services->hasPendingObjects());
}

TEST_F(ServicesTest, SettingTheSameCurrentDrawingKeepsItsPendingSets) {
    services->setCurrentDatabase(&working);
    services->addPendingObject(pathOf(working, 7));
    services->setCurrentDatabase(&working);
    EXPECT_TRUE(services->hasPendingObjects());
    ZkDbDatabase other;
    services->setCurrentDatabase(&other);
    services->setCurrentDatabase(&working); // a change empties the new drawing's sets
    EXPECT_FALSE(services->hasPendingObjects());
}

// The counterpart of ending a deferral, which clears both the current drawing and the haloed mode
// checked here.
TEST_F(ServicesTest, DeferringOnlySetsTheFlag) {
    services->setCurrentDatabase(&working);
    services->setHaloedCacheMode(true);
    services->setDeferredUpdates(true, false);
    EXPECT_TRUE(services->isDeferringUpdates());
    EXPECT_EQ(services->currentDatabase(), &working);
    EXPECT_TRUE(services->isHaloedCacheMode());
}

TEST_F(ServicesTest, EndingDeferralForAnotherDrawingResetsFlagsAndKeepsItsSets) {
    ZkDbDatabase other;
    services->setCurrentDatabase(&other);
    // Queued before the two restricting flags are set below, as either would keep this object out
    // of the set.
    services->addPendingObject(pathOf(other, 3));
    services->addPendingPaths({pathOf(other, 4)});
    services->setDeferredUpdates(true, false);
    services->setWorkingDrawingOnly(true);
    services->setPendingObjectsSuppressed(true);
    services->setPlanCacheResetSuppressed(true);
    services->setHaloedCacheMode(true);
    services->setDeferredUpdates(false, true);
    EXPECT_FALSE(services->isDeferringUpdates());
    EXPECT_EQ(services->currentDatabase(), nullptr);
    EXPECT_FALSE(services->isWorkingDrawingOnly());
    EXPECT_FALSE(services->isPendingObjectsSuppressed());
    EXPECT_FALSE(services->isPlanCacheResetSuppressed());
    EXPECT_FALSE(services->isHaloedCacheMode());
    // The current drawing was not the working one, so its updates were neither applied nor
    // dropped: one object and one path remain.
    TevbDatabaseDataTessaly* data = services->getDatabaseData(&other);
    EXPECT_EQ(data->pendingObjectCount(), 1);
    EXPECT_EQ(data->pendingPaths.size(), 1u);
}

TEST_F(ServicesTest, EndingDeferralForTheWorkingDrawingAppliesAndEmptiesItsSets) {
    services->setCurrentDatabase(&working);
    services->addPendingObject(pathOf(working, 3));
    services->addPendingPaths({pathOf(working, 4)});
    // No deferral was begun here; the ending call still carries out what is pending.
    services->setDeferredUpdates(false, false);
    TevbDatabaseDataTessaly* data = services->getDatabaseData(&working);
    EXPECT_EQ(data->pendingObjectCount(), 0);
    EXPECT_TRUE(data->pendingPaths.empty());
}

TEST_F(ServicesTest, EndingDeferralClearsTheFlagsEvenWhenTheWorkingDrawingHasNoData) {
    ZkDbDatabase fresh;
    zkdbSetWorkingDatabase(&fresh);
    // Set before the drawing becomes current, so that no earlier request can make its data.
    tevFailDatabaseDataCreation(true);
    services->setCurrentDatabase(&fresh);
    services->setWorkingDrawingOnly(true);
    services->setPendingObjectsSuppressed(true);
    services->setPlanCacheResetSuppressed(true);
    services->setHaloedCacheMode(true);
    services->setDeferredUpdates(false, false);
    // The switch is global, so it is turned off before the checks and cannot reach later tests.
    tevFailDatabaseDataCreation(false);
    EXPECT_EQ(services->currentDatabase(), nullptr);
    EXPECT_FALSE(services->isWorkingDrawingOnly());
    EXPECT_FALSE(services->isPendingObjectsSuppressed());
    EXPECT_FALSE(services->isPlanCacheResetSuppressed());
    EXPECT_FALSE(services->isHaloedCacheMode());
    // `fresh` is destroyed when this body ends, before teardown runs, so it must stop being the
    // working drawing here.
    zkdbSetWorkingDatabase(&working);
}

TEST_F(ServicesTest, DiscardingPendingUpdatesEmptiesTheCurrentDrawingsSets) {
    services->setCurrentDatabase(&working);
    services->addPendingObject(pathOf(working, 3));
    services->addPendingPaths({pathOf(working, 4)});
    EXPECT_EQ(tevbApp()->discardPendingUpdates(), Zkad::eOk);
    EXPECT_FALSE(services->hasPendingObjects());
    EXPECT_TRUE(services->getDatabaseData(&working)->pendingPaths.empty());
}

TEST_F(ServicesTest, EditorServicesPreferARegisteredOne) {
    TevbAppEditorServices* fallback = services->editorServices();
    ASSERT_NE(fallback, nullptr);
    {
        TevbAppEditorServices registered;
        zkrxServiceDictionary()->atPut(TevbAppEditorServices::serviceName(), &registered);
        EXPECT_EQ(services->editorServices(), &registered);
        // The dictionary holds a plain pointer to a local object, so the entry must go before the
        // scope ends.
        zkrxServiceDictionary()->remove(TevbAppEditorServices::serviceName());
    }
    // The registered one is gone: the services fall back to their own.
    EXPECT_EQ(services->editorServices(), fallback);
}

TEST_F(ServicesTest, EventReactorKeepsTheOpenedFilesName) {
    // The reactor is called directly, so no file needs to exist at this path.
    services->eventReactor()->dwgFileOpened(&working, "/drawings/plant.dwg");
    EXPECT_EQ(services->getDatabaseData(&working)->fileName, "/drawings/plant.dwg");
}

TEST(UnitTolerance, FollowsTheDrawingsUnitCode) {
    EXPECT_DOUBLE_EQ(tevbUnitToleranceFactor(nullptr), 1.0);
    ZkDbDatabase noSetup;
    EXPECT_DOUBLE_EQ(tevbUnitToleranceFactor(&noSetup), 1.0);
    struct Case {
        int code;
        double factor;
    } cases[] = {{24, 0.1}, {23, 0.01}, {2, 0.001}, {30, 1.0 / 12.0}, {31, 1.0}, {4, 1.0}};
    // A new drawing for each code keeps one case from affecting the next. Code 30 must give 1/12,
    // while 31 and 4 give 1.0, the same as a drawing without a setup.
    for (const Case& c : cases) {
        ZkDbDatabase db;
        ZkDbObjectPointer<TevDbDrawingSetup> setup(tevDrawingSetupId(&db, true), ZkDb::kForWrite);
        ASSERT_TRUE(setup);
        setup->setUnitCode(c.code);
        // Ends the write access before the factor is asked for, which reads the same setup.
        setup.close();
        EXPECT_DOUBLE_EQ(tevbUnitToleranceFactor(&db), c.factor) << c.code;
    }
}

TEST(ServicesShutdown, AccessAfterTheLastReleaseStopsTheProcess) {
    // The statement runs in a child process, so the release there leaves this process's services
    // usable for other tests. The child must die with the given message on its error output.
    EXPECT_DEATH(
        {
            TessalyServices::release(tevbApp());
            TessalyServices::instance();
        },
        "Attempt to access Tessaly after shutdown!");
}

} // namespace frame_services_test
