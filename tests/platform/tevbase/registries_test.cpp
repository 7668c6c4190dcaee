/*
 * Exercises three pieces of shared bookkeeping: the two-way table of classes and persistent
 * numbers, the maps that hold one data object per drawing, and the dispatcher that turns host
 * messages into calls on an application. Registrations outlive the call that makes them, so each
 * test takes back what it registered before it ends. The dispatcher tests use an application that
 * records the name of each operation called, so that the order can be compared as one list.
 */
#include "tevbase/app.h"
#include "tevbase/databasedata.h"
#include "tevbase/registries.h"

#include "zk/db/database.h"
#include "zk/trace.h"

#include <gtest/gtest.h>

namespace registries_test {

TEST(PersistentIds, AClassAndANumberAreEachTakenOnce) {
    ZkRxClass* a = newZkRxClass("TestPidA", "ZkRxObject");
    ZkRxClass* b = newZkRxClass("TestPidB", "ZkRxObject");
    EXPECT_EQ(tevRegisterPersistentId(a, 777001), Zkad::eOk);
    EXPECT_EQ(tevRegisterPersistentId(a, 777002), Zkad::eDuplicateKey);
    // The number already belongs to a, so b ends up with none and has nothing to unregister before
    // it is deleted.
    EXPECT_EQ(tevRegisterPersistentId(b, 777001), Zkad::eDuplicateKey);
    EXPECT_EQ(tevRegisterPersistentId(nullptr, 777003), Zkad::eNullObjectPointer);
    EXPECT_EQ(tevPersistentIdOf(a), 777001);
    EXPECT_EQ(tevClassOfPersistentId(777001), a);
    EXPECT_EQ(tevUnregisterPersistentId(a), Zkad::eOk);
    EXPECT_EQ(tevUnregisterPersistentId(a), Zkad::eKeyNotFound);
    EXPECT_EQ(tevPersistentIdOf(a), -1);
    deleteZkRxClass(a);
    deleteZkRxClass(b);
}

namespace {
// Counts its initialize calls, so that the test can tell one set-up from several. The macro below
// is given create, which lets an object be made from the class descriptor alone.
class TestDrawingData : public TevDatabaseData {
    ZK_RX_DECLARE_MEMBERS(TestDrawingData);

public:
    static ZkRxObject* create() { return new TestDrawingData; }
    Zkad::ErrorStatus initialize() override {
        ++initialized;
        return Zkad::eOk;
    }
    int initialized = 0;
};
ZK_RX_DEFINE_MEMBERS(TestDrawingData, TevDatabaseData, &TestDrawingData::create)
int gModuleKey;
} // namespace

TEST(DatabaseData, MadeOnFirstRequestAndDroppedWithItsDrawing) {
    TevDatabaseDataMap* map = nullptr;
    // The address of gModuleKey is the key, and the same address unregisters the class at the end.
    ASSERT_EQ(tevRegisterDatabaseDataClass(&gModuleKey, TestDrawingData::desc(), map), Zkad::eOk);
    TevDatabaseDataMap* again = nullptr;
    EXPECT_EQ(tevRegisterDatabaseDataClass(&gModuleKey, TestDrawingData::desc(), again),
              Zkad::eDuplicateKey);
    // A refused registration leaves the caller's pointer null; it does not hand out the existing
    // map.
    EXPECT_EQ(again, nullptr);
    {
        ZkDbDatabase db;
        // find only looks. The object is made by the first get below, and the second get returns
        // that same object.
        EXPECT_EQ(map->find(&db), nullptr);
        auto* data = TestDrawingData::cast(map->get(&db));
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->database(), &db);
        EXPECT_EQ(data->initialized, 1);
        EXPECT_EQ(map->get(&db), data);
        EXPECT_EQ(map->size(), 1u);
        EXPECT_EQ(map->get(nullptr), nullptr);
    }
    // Leaving the block destroyed db, and its entry went with it without any call from here.
    EXPECT_EQ(map->size(), 0u);
    {
        ZkDbDatabase db;
        tevFailDatabaseDataCreation(true);
        EXPECT_EQ(map->get(&db), nullptr);
        // Switched off again at once, so that the forced failure does not reach creations in later
        // tests.
        tevFailDatabaseDataCreation(false);
    }
    EXPECT_EQ(tevUnregisterDatabaseDataClass(&gModuleKey), Zkad::eOk);
    EXPECT_EQ(tevUnregisterDatabaseDataClass(&gModuleKey), Zkad::eKeyNotFound);
}

namespace {
// An application that logs the operations the dispatcher calls.
class LoggingApp : public TevAppZor {
public:
    explicit LoggingApp(void* const* handle) : TevAppZor("TestApp", "TestApp", handle, nullptr) {}
    Zkad::ErrorStatus onInitialize() override { return log("onInitialize"); }
    Zkad::ErrorStatus onUnload() override { return log("onUnload"); }
    Zkad::ErrorStatus initScheduleData() override {
        log("initScheduleData");
        // Returns the status the test chose instead of the log's own, so this one step can fail
        // and still be recorded.
        return scheduleStatus;
    }
    Zkad::ErrorStatus uninitScheduleData() override { return log("uninitScheduleData"); }
    void loadDisplayRepresentations() override { log("loadDisplayRepresentations"); }
    void unloadDisplayRepresentations() override { log("unloadDisplayRepresentations"); }
    Zkad::ErrorStatus setUpWorkingDrawing() override { return log("setUpWorkingDrawing"); }
    Zkad::ErrorStatus discardPendingUpdates() override { return log("discardPendingUpdates"); }

    Zkad::ErrorStatus log(const char* what) {
        calls.push_back(what);
        return Zkad::eOk;
    }
    std::vector<std::string> calls;
    Zkad::ErrorStatus scheduleStatus = Zkad::eOk;
};
void* gAppHandle = reinterpret_cast<void*>(0x5678);
} // namespace

TEST(AppDispatcher, MapsTheHostsMessagesInOrder) {
    LoggingApp app(&gAppHandle);
    EXPECT_EQ(tevAppDispatch(ZkRx::kInitAppMsg, nullptr, &app), ZkRx::kRetOK);
    EXPECT_EQ(tevAppDispatch(ZkRx::kLoadDwgMsg, nullptr, &app), ZkRx::kRetOK);
    EXPECT_EQ(tevAppDispatch(ZkRx::kUnloadDwgMsg, nullptr, &app), ZkRx::kRetOK);
    EXPECT_EQ(tevAppDispatch(ZkRx::kUnloadAppMsg, nullptr, &app), ZkRx::kRetOK);
    // The last three calls undo the first three in reverse order. A missing, extra or misplaced
    // call makes the comparison fail.
    std::vector<std::string> want = {"onInitialize",
                                     "initScheduleData",
                                     "loadDisplayRepresentations",
                                     "setUpWorkingDrawing",
                                     "discardPendingUpdates",
                                     "unloadDisplayRepresentations",
                                     "uninitScheduleData",
                                     "onUnload"};
    EXPECT_EQ(app.calls, want);
    EXPECT_EQ(tevAppDispatch(ZkRx::kInitAppMsg, nullptr, nullptr), ZkRx::kRetError);
}

TEST(AppDispatcher, AFailedScheduleSetUpUndoesInitialisationAndFailsTheLoad) {
    LoggingApp app(&gAppHandle);
    app.scheduleStatus = Zkad::eInvalidInput;
    EXPECT_EQ(tevAppDispatch(ZkRx::kInitAppMsg, nullptr, &app), ZkRx::kRetError);
    // The failed step ends the start before loadDisplayRepresentations. uninitScheduleData is not
    // called for it; onUnload alone undoes onInitialize.
    std::vector<std::string> want = {"onInitialize", "initScheduleData", "onUnload"};
    EXPECT_EQ(app.calls, want);
}

} // namespace registries_test
