/*
 * Builds class tables from rows and checks three stages: constructing a table runs its module
 * steps and makes its records, tevCreateModuleClasses turns the records into classes, and
 * destroying the table takes the classes away again. The classes are looked up by name in the
 * process-wide dictionary, so a test relies on earlier tables having removed theirs. The two
 * ClassLists tests build no table; they check how a constexpr facts column is sorted into lists by
 * place, and which columns count as well formed.
 */
#include "tevbase/classtable.h"

#include "zk/rx/dictionary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace classtable_test {

namespace {

// The tests pass this variable's address, and that same address finds the records and classes
// again. Tests share it, so each lets its table go out of scope before another is built.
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

// Parent of the filed and the persistent class, which makes the creation order matter: it has to
// exist before either of them.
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
// Kept out of TEST_TABLE_LIST so that its deliberately mismatched row affects one test only.
class TestTableWrongKind : public ZkRxObject {
    TEV_RX_DECLARE_MEMBERS(TestTableWrongKind);
};
// The kind defined here has to agree with the kind of the class's row, or the creation pass
// reports a failure.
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

// Answers null for a name with no class, which the tests use to show absence. The cast is
// unchecked and relies on the dictionary entry being a class.
ZkRxClass* classNamed(const char* name) {
    return static_cast<ZkRxClass*>(zkrxClassDictionary()->at(name));
}

} // namespace

TEST(ClassTable, BuildsRecordsAndStepsInRowOrderAndUndoesThemLastFirst) {
    // Other tests built from kRows add to the same log, so it has to start empty for the exact
    // comparisons below.
    gSteps.clear();
    {
        // The table lives in an inner block so that its destructor has run before the checks at
        // the end of the test.
        TevClassTable table(kRows, &gTableModuleHandle, "Test|App");
        // The construct steps have already run here, before any creation pass.
        EXPECT_EQ(gSteps, (std::vector<std::string>{"construct first", "construct second"}));
        // Five rows, of which two are steps, leave three records.
        EXPECT_EQ(table.recordCount(), 3u);
        auto records = tevClassRecordsOf(&gTableModuleHandle);
        ASSERT_EQ(records.size(), 3u);
        // Expected ids in list order: persistent, filed, transient. The step rows between them
        // take no record index, so records[1] is the filed class although its row is the
        // fourth-last step of the list's five entries counted with steps.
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
        // Asking a record again after the pass answers the existing class and does not make a
        // second one.
        EXPECT_EQ(records[0]->createClass(), persistent);
        EXPECT_EQ(records[0]->info().desc(), persistent);
        EXPECT_EQ(persistent->myParent(), TestTableBase::desc());
        EXPECT_NE(persistent->constructor(), nullptr);
        ZkRxClass* filed = classNamed("TestTableFiled");
        ASSERT_NE(filed, nullptr);
        // The filed row gives neither proxy flags nor an application name. The class still reports
        // flags of 45, and the table's "Test|App" does not reach it.
        EXPECT_EQ(filed->proxyFlags(), 45);
        EXPECT_EQ(filed->appName(), "");
    }
    // constructSecond was listed with a null undo, so destroying the table adds just one entry to
    // the log.
    EXPECT_EQ(gSteps,
              (std::vector<std::string>{"construct first", "construct second", "undo first"}));
    EXPECT_TRUE(tevClassRecordsOf(&gTableModuleHandle).empty());
    for (const char* name : {"TestTablePersistent", "TestTableFiled", "TestTableBase"})
        EXPECT_EQ(classNamed(name), nullptr) << name;
}

// The numbers 23, 3 and 893 and the DXF name come from the row, while the application name comes
// from the table's constructor argument.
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
        // Declared inside the loop body, so the first round's table is destroyed before the second
        // round builds its own.
        TevClassTable table(kRows, &gTableModuleHandle, "Test|App");
        ASSERT_EQ(tevCreateModuleClasses(&gTableModuleHandle), 0) << round;
        ZkRxClass* base = classNamed("TestTableBase");
        ZkRxClass* persistent = classNamed("TestTablePersistent");
        ASSERT_NE(base, nullptr) << round;
        ASSERT_NE(persistent, nullptr) << round;
        // A lookup that kept the first round's pointer would pass in round 0 and fail here in
        // round 1.
        EXPECT_EQ(TestTableBase::desc(), base) << round;
        EXPECT_EQ(TestTablePersistent::desc(), persistent) << round;
        EXPECT_EQ(persistent->myParent(), base) << round;
        // Declared after the table, so the object is destroyed while its class still exists.
        TestTablePersistent object;
        EXPECT_EQ(TestTableBase::cast(&object), &object) << round;
    }
    // With the last table gone, each class's own lookup answers null and not a stale pointer.
    EXPECT_EQ(TestTableBase::desc(), nullptr);
    EXPECT_EQ(TestTableFiled::desc(), nullptr);
    EXPECT_EQ(TestTablePersistent::desc(), nullptr);
}

TEST(ClassTable, ARowThatMisdescribesItsClassFailsTheCreationPass) {
    // The class is defined transient; the row says filed.
    const TevClassTableRow rows[] = {TEV_FILED_ROW(TestTableWrongKind, ZkRxObject, -1, -1)};
    TevClassTable table(rows, &gTableModuleHandle, "Test|App");
    // The single bad row gives 1, where a pass with no failures gives 0.
    EXPECT_EQ(tevCreateModuleClasses(&gTableModuleHandle), 1);
    EXPECT_EQ(classNamed("TestTableWrongKind"), nullptr);
    // An instance can still be constructed without a registered class; its isA() is then null.
    EXPECT_EQ(TestTableWrongKind().isA(), nullptr);
}

namespace {

// A facts column whose places run against the row order, with one class classified and one not.
constexpr TevListedFacts kFactRows[] = {
    TEV_FACTS_ROW(StyleB, tevStyleClass(1, "ManagerB", "B Type")),
    TEV_FACTS_ROW(ImpSecond, tevPersistentId(501)),
    TEV_FACTS_ROW(Plain, {}),
    TEV_FACTS_ROW(QueryLater, tevQueryClass(1)),
    TEV_FACTS_ROW(StyleA, tevStyleClass(0)),
    TEV_FACTS_ROW(ImpFirst, tevPersistentId(500)),
    TEV_FACTS_ROW(QueryFirst, tevQueryClass(0)),
    TEV_FACTS_ROW(StyleC, tevStyleClass(2, "ManagerC", "C Type")),
};
using FactLists = TevClassLists<kFactRows, 500>;

// The names are read by count alone, so count must not exceed the number of entries.
std::vector<std::string> namesOf(const char* const* names, size_t count) {
    return std::vector<std::string>(names, names + count);
}

} // namespace

TEST(ClassLists, EachListTakesItsClassesInPlaceOrderNotRowOrder) {
    using Names = std::vector<std::string>;
    // The list starts at id 500, so 500 lands at index 0 and 501 at index 1, although the row with
    // 501 comes first.
    EXPECT_EQ(namesOf(FactLists::persistentIdClasses.entries, FactLists::persistentIdCount),
              (Names{"ImpFirst", "ImpSecond"}));
    EXPECT_EQ(namesOf(FactLists::styleClasses.entries, FactLists::styleCount),
              (Names{"StyleA", "StyleB", "StyleC"}));
    EXPECT_EQ(namesOf(FactLists::queryClasses.entries, FactLists::queryCount),
              (Names{"QueryFirst", "QueryLater"}));
    // No row gives a fact of this kind, so the list is empty. Plain, whose facts are empty,
    // likewise appears in none of the lists checked above.
    EXPECT_EQ(FactLists::compSpecCount, 0u);
    // Only classified styles are listed, in the style classes' order.
    ASSERT_EQ(FactLists::classificationCount, 2u);
    // StyleA has a place but no manager or text, so it is skipped and StyleB, at style place 1,
    // becomes classification 0.
    EXPECT_STREQ(FactLists::classifications.entries[0].styleClass, "StyleB");
    EXPECT_STREQ(FactLists::classifications.entries[0].managerName, "ManagerB");
    EXPECT_STREQ(FactLists::classifications.entries[1].styleClass, "StyleC");
    EXPECT_STREQ(FactLists::classifications.entries[1].classificationText, "C Type");
}

TEST(ClassLists, AListWithAGapOrATwiceTakenPlaceIsFoundWhileCompiling) {
    // Two rows starting from 0 would have to fill places 0 and 1; here 1 is missing and 2 lies
    // beyond the end.
    constexpr TevListedFacts gap[] = {TEV_FACTS_ROW(A, tevQueryClass(0)),
                                      TEV_FACTS_ROW(B, tevQueryClass(2))};
    constexpr TevListedFacts twice[] = {TEV_FACTS_ROW(A, tevPersistentId(7)),
                                        TEV_FACTS_ROW(B, tevPersistentId(7))};
    // Ids 8 and 7 in reverse row order still pass, because only the set of places matters.
    constexpr TevListedFacts whole[] = {TEV_FACTS_ROW(A, tevPersistentId(8)),
                                        TEV_FACTS_ROW(B, tevPersistentId(7))};
    static_assert(!tevclasslists::eachPlaceOnce(gap, &TevClassFacts::queryOrder, 0), "a gap");
    static_assert(!tevclasslists::eachPlaceOnce(twice, &TevClassFacts::persistentId, 7),
                  "an id given twice");
    static_assert(tevclasslists::eachPlaceOnce(whole, &TevClassFacts::persistentId, 7),
                  "ids 7 and 8 once each");
    // The checks above are settled by the compiler, so nothing remains to test at run time.
    SUCCEED();
}

} // namespace classtable_test
