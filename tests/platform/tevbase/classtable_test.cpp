#include "tevbase/classtable.h"

#include "zk/rx/dictionary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

void* gTableModuleHandle = reinterpret_cast<void*>(0x5678);

// What the module steps did, in order.
std::vector<std::string> gSteps;
void constructFirst() {
    gSteps.push_back("construct first");
}
void undoFirst() {
    gSteps.push_back("undo first");
}
void constructSecond() {
    gSteps.push_back("construct second");
}

class TestTableBase : public ZkRxObject {
    TEV_RX_DECLARE_MEMBERS(TestTableBase);
};
class TestTableFiled : public TestTableBase {
    TEV_RX_DECLARE_MEMBERS(TestTableFiled);

public:
    static ZkRxObject* create() { return new TestTableFiled; }
};
class TestTablePersistent : public TestTableBase {
    TEV_RX_DECLARE_MEMBERS(TestTablePersistent);

public:
    static ZkRxObject* create() { return new TestTablePersistent; }
};
class TestTableWrongKind : public ZkRxObject {
    TEV_RX_DECLARE_MEMBERS(TestTableWrongKind);
};
TEV_RX_DEFINE_TRANSIENT(TestTableBase, ZkRxObject)
TEV_RX_DEFINE_FILED(TestTableFiled, TestTableBase, &TestTableFiled::create)
TEV_RX_DEFINE_PERSISTENT(TestTablePersistent, TestTableBase, &TestTablePersistent::create)
TEV_RX_DEFINE_TRANSIENT(TestTableWrongKind, ZkRxObject)

// A module's list, written the way a module writes it (the persistent class before its parent).
#define TEST_TABLE_LIST(PERSISTENT, FILED, TRANSIENT, STEP)                                        \
    PERSISTENT(TestTablePersistent, TestTableBase, 23, 3, 893, "TEST_TABLE_PERSISTENT", 7, 8)      \
    STEP(constructFirst, undoFirst)                                                                \
    FILED(TestTableFiled, TestTableBase, -1, -1)                                                   \
    STEP(constructSecond, nullptr)                                                                 \
    TRANSIENT(TestTableBase, ZkRxObject, 5, -1)

#define TEST_ROW(ROW, ...) ROW(__VA_ARGS__),
#define TEST_PERSISTENT(...) TEST_ROW(TEV_PERSISTENT_ROW, __VA_ARGS__)
#define TEST_FILED(...) TEST_ROW(TEV_FILED_ROW, __VA_ARGS__)
#define TEST_TRANSIENT(...) TEST_ROW(TEV_TRANSIENT_ROW, __VA_ARGS__)
#define TEST_STEP(...) TEST_ROW(TEV_MODULE_STEP_ROW, __VA_ARGS__)
const TevClassTableRow kRows[] = {
    TEST_TABLE_LIST(TEST_PERSISTENT, TEST_FILED, TEST_TRANSIENT, TEST_STEP)};

ZkRxClass* classNamed(const char* name) {
    return static_cast<ZkRxClass*>(zkrxClassDictionary()->at(name));
}

} // namespace

TEST(ClassTable, BuildsRecordsAndStepsInRowOrderAndUndoesThemLastFirst) {
    gSteps.clear();
    {
        TevClassTable table(kRows, &gTableModuleHandle, "Test|App");
        EXPECT_EQ(gSteps, (std::vector<std::string>{"construct first", "construct second"}));
        EXPECT_EQ(table.recordCount(), 3u);
        auto records = tevClassRecordsOf(&gTableModuleHandle);
        ASSERT_EQ(records.size(), 3u);
        struct Want {
            int stringId1;
            int stringId2;
        } wants[] = {{7, 8}, {-1, -1}, {5, -1}};
        for (size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i]->info().stringId1, wants[i].stringId1) << i;
            EXPECT_EQ(records[i]->info().stringId2, wants[i].stringId2) << i;
        }
        // Nothing exists until the creation pass, which creates the persistent class after
        // its parent although the list names it first.
        EXPECT_EQ(classNamed("TestTablePersistent"), nullptr);
        EXPECT_EQ(tevCreateModuleClasses(&gTableModuleHandle), 0);
        ZkRxClass* persistent = classNamed("TestTablePersistent");
        ASSERT_NE(persistent, nullptr);
        EXPECT_EQ(records[0]->createClass(), persistent);
        EXPECT_EQ(records[0]->info().desc(), persistent);
        EXPECT_EQ(persistent->myParent(), TestTableBase::desc());
        EXPECT_NE(persistent->constructor(), nullptr);
        ZkRxClass* filed = classNamed("TestTableFiled");
        ASSERT_NE(filed, nullptr);
        EXPECT_EQ(filed->proxyFlags(), 45);
        EXPECT_EQ(filed->appName(), "");
    }
    EXPECT_EQ(gSteps,
              (std::vector<std::string>{"construct first", "construct second", "undo first"}));
    EXPECT_TRUE(tevClassRecordsOf(&gTableModuleHandle).empty());
    for (const char* name : {"TestTablePersistent", "TestTableFiled", "TestTableBase"})
        EXPECT_EQ(classNamed(name), nullptr) << name;
}

TEST(ClassTable, APersistentClassCarriesItsRowsFilingDataAndTheModulesAppName) {
    TevClassTable table(kRows, &gTableModuleHandle, "Test|App");
    ASSERT_EQ(tevCreateModuleClasses(&gTableModuleHandle), 0);
    ZkRxClass* cls = classNamed("TestTablePersistent");
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->dwgVersion(), 23);
    EXPECT_EQ(cls->maintenanceVersion(), 3);
    EXPECT_EQ(cls->proxyFlags(), 893);
    EXPECT_EQ(cls->dxfName(), "TEST_TABLE_PERSISTENT");
    EXPECT_EQ(cls->appName(), "Test|App");
}

// A module unloaded and loaded again builds its table twice in one process: the second table's
// classes must be new descriptors, derived from the second table's parents, and each class's
// own lookup must answer the live descriptor, never the one the first table deleted.
TEST(ClassTable, ATableBuiltAgainAfterTheFirstWentAwayMakesLiveClasses) {
    for (int round = 0; round < 2; ++round) {
        TevClassTable table(kRows, &gTableModuleHandle, "Test|App");
        ASSERT_EQ(tevCreateModuleClasses(&gTableModuleHandle), 0) << round;
        ZkRxClass* base = classNamed("TestTableBase");
        ZkRxClass* persistent = classNamed("TestTablePersistent");
        ASSERT_NE(base, nullptr) << round;
        ASSERT_NE(persistent, nullptr) << round;
        EXPECT_EQ(TestTableBase::desc(), base) << round;
        EXPECT_EQ(TestTablePersistent::desc(), persistent) << round;
        EXPECT_EQ(persistent->myParent(), base) << round;
        TestTablePersistent object;
        EXPECT_EQ(TestTableBase::cast(&object), &object) << round;
    }
    EXPECT_EQ(TestTableBase::desc(), nullptr);
    EXPECT_EQ(TestTableFiled::desc(), nullptr);
    EXPECT_EQ(TestTablePersistent::desc(), nullptr);
}

TEST(ClassTable, ARowThatMisdescribesItsClassFailsTheCreationPass) {
    // The class is defined transient; the row says filed.
    const TevClassTableRow rows[] = {TEV_FILED_ROW(TestTableWrongKind, ZkRxObject, -1, -1)};
    TevClassTable table(rows, &gTableModuleHandle, "Test|App");
    EXPECT_EQ(tevCreateModuleClasses(&gTableModuleHandle), 1);
    EXPECT_EQ(classNamed("TestTableWrongKind"), nullptr);
    EXPECT_EQ(TestTableWrongKind().isA(), nullptr);
}
