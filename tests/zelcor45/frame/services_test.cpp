/*
 * Checks the lifetime of the services singleton and the data it keeps per drawing. Initialising
 * the module leaves one dependency; createService adds one, releaseService drops one, and dropping
 * the last shuts the services down for good in that process. The tests share this one singleton,
 * so each has to leave the count at one, and those that go further do so in a child process.
 */
#include "zelcor45/frame/services.h"

#include "loaded_module.h"
#include "zelcor45/frame/app.h"
#include "zelcor45/frame/eventreactor.h"
#include "zk/db/database.h"
#include "zk/rx/dictionary.h"
#include "zk/rx/event.h"

#include <gtest/gtest.h>

namespace frame_services_test {

TEST(ZelcorServices, AreSharedThroughTheServiceDictionaryWithOneDependency) {
    zelcorLoadedApp();
    ZelcorServices* services = ZelcorServices::instance();
    ASSERT_NE(services, nullptr);
    EXPECT_EQ(zkrxServiceDictionary()->at("ZelcorServices"), services);
    EXPECT_EQ(services->dependencyCount(), 1);
    EXPECT_TRUE(services->hasDatabaseDataMap());
    ASSERT_NE(services->eventReactor(), nullptr);
    EXPECT_TRUE(zkrxEvent()->hasReactor(services->eventReactor()));
    EXPECT_EQ(services->eventReactor()->isA()->name(), "ZelcorEventReactor");
    EXPECT_STREQ(ZelcorPreferences::keyName(), "Preferences");
}

TEST(ZelcorServices, ReleasingWhileAnotherDependencyIsHeldKeepsTheSingleton) {
    zelcorLoadedApp();
    ZelcorServices* services = ZelcorServices::instance();
    // Creating again while the singleton exists only raises the count from 1 to 2; the release
    // brings it back to 1, so neither the object nor its dictionary entry changes.
    EXPECT_EQ(ZelcorServices::createService(), Zkad::eOk);
    EXPECT_EQ(services->dependencyCount(), 2);
    ZelcorServices::releaseService();
    EXPECT_EQ(ZelcorServices::instance(), services);
    EXPECT_EQ(zkrxServiceDictionary()->at("ZelcorServices"), services);
    EXPECT_EQ(services->dependencyCount(), 1);
}

TEST(ZelcorServices, DataIsMadePerDrawingOnFirstRequestWithNothingInIt) {
    zelcorLoadedApp();
    ZelcorServices* services = ZelcorServices::instance();
    ZkDbDatabase a, b;
    TevbDatabaseDataZelcor* dataA = services->getDatabaseData(&a);
    ASSERT_NE(dataA, nullptr);
    EXPECT_EQ(services->getDatabaseData(&a), dataA);
    EXPECT_NE(services->getDatabaseData(&b), dataA);
    EXPECT_EQ(dataA->database(), &a);
    EXPECT_TRUE(dataA->varsObjectId().isNull());
    EXPECT_TRUE(dataA->cloneIds().empty());
    EXPECT_EQ(services->getDatabaseData(nullptr), nullptr);
}

TEST(ZelcorServices, DataAnswersNullWhenItCannotBeMade) {
    zelcorLoadedApp();
    ZkDbDatabase db;
    // The switch is global and has to be turned off again for later tests. The second request uses
    // the same drawing, which shows that a failed attempt is not remembered as its answer.
    tevFailDatabaseDataCreation(true);
    EXPECT_EQ(ZelcorServices::instance()->getDatabaseData(&db), nullptr);
    tevFailDatabaseDataCreation(false);
    EXPECT_NE(ZelcorServices::instance()->getDatabaseData(&db), nullptr);
}

TEST(TevbDatabaseDataZelcor, VarsObjectIdOfAnotherDrawingIsRefused) {
    zelcorLoadedApp();
    ZkDbDatabase mine, other;
    TevbDatabaseDataZelcor* data = ZelcorServices::instance()->getDatabaseData(&mine);
    ASSERT_NE(data, nullptr);
    ZkDbObjectId id = mine.namedObjectsDictionaryId();
    EXPECT_EQ(data->setVarsObjectId(id), Zkad::eOk);
    // A refused id must leave the stored one alone, which the last check confirms.
    EXPECT_EQ(data->setVarsObjectId(other.namedObjectsDictionaryId()), Zkad::eWrongDatabase);
    EXPECT_EQ(static_cast<int>(Zkad::eWrongDatabase), 35);
    EXPECT_EQ(data->varsObjectId(), id);
}

TEST(ZelcorServicesShutdown, AccessAfterTheLastReleaseStopsTheProcess) {
    zelcorLoadedApp();
    // The statement runs in a child process, so the release takes the count from 1 to 0 there and
    // not in the parent.
    EXPECT_DEATH(
        {
            ZelcorServices::releaseService();
            ZelcorServices::instance();
        },
        "Attempt to access Zelcor after shutdown!");
    EXPECT_DEATH(
        {
            ZelcorServices::releaseService();
            ZelcorServices::createService();
        },
        "Attempt to access Zelcor after shutdown!");
    // The parent still has its services.
    EXPECT_NE(ZelcorServices::instance(), nullptr);
}

TEST(ZelcorServicesShutdown, AccessBeforeCreationStopsTheProcess) {
    // A fresh process, in which the module is attached but not initialised.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child runs this test from the start, and the test does not ask for the loaded module, so
    // no instance exists yet.
    EXPECT_DEATH(ZelcorServices::instance(), "ZelcorServices::m_instance == NULL!");
}

} // namespace frame_services_test
