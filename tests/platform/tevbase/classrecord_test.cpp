/*
 * Checks how runtime class descriptors are made, found and removed. One call makes a descriptor
 * from a listing row, provided the row agrees with the class on kind and parent, and keeps it in a
 * cache the caller owns. Module classes go through records instead: a record only registers a
 * class, a later pass over the module makes the descriptors, and the record's end removes them
 * again. The class dictionary is shared by the whole process, so each test has to remove the names
 * it added.
 */
#include "tevbase/classrecord.h"

#include "zk/rx/dictionary.h"
#include "zk/rx/service.h"

#include <gtest/gtest.h>

namespace classrecord_test {

namespace {
// The hook is a plain function that receives only the message, so what it saw has to be kept in a
// global.
std::string gAbortMessage;
void recordAbort(const char* msg) {
    gAbortMessage = msg;
}

// The member initializer installs the recording hook and keeps the one it replaced; the destructor
// puts that one back, so the other tests run with the usual hook even if a check returns early.
struct AbortCapture {
    ZkRxAbortHook previous = zkrxSetAbortHook(recordAbort);
    AbortCapture() { gAbortMessage.clear(); }
    ~AbortCapture() { zkrxSetAbortHook(previous); }
};
} // namespace

namespace {
// A list row of the given kind under ZkRxObject with the DWG version pair (23, 3).
TevClassListing rowOf(TevClassKind kind, int proxyFlags, const char* dxf, const char* app) {
    return TevClassListing{kind, "ZkRxObject", 23, 3, proxyFlags, dxf, app};
}
} // namespace

TEST(ClassCreation, CreatingTwiceAnswersTheSameDescriptorAndCreatesNothingNew) {
    // Starts null, as for a class not yet made. The first call fills it, and the second is given
    // the same variable.
    ZkRxClass* cache = nullptr;
    TevClassListing row = rowOf(TevClassKind::Persistent, 893, "TEST_TWICE", "App");
    ZkRxClass* first = tevCreateClass(cache, "TestTwiceClass", "ZkRxObject",
                                      TevClassKind::Persistent, nullptr, row);
    ASSERT_NE(first, nullptr);
    // Counted after the first creation, so that the second must leave the number as it is.
    size_t count = zkrxClassDictionary()->numEntries();
    ZkRxClass* second = tevCreateClass(cache, "TestTwiceClass", "ZkRxObject",
                                       TevClassKind::Persistent, nullptr, row);
    EXPECT_EQ(first, second);
    EXPECT_EQ(zkrxClassDictionary()->numEntries(), count);
    EXPECT_EQ(first->dwgVersion(), 23);
    EXPECT_EQ(first->maintenanceVersion(), 3);
    EXPECT_EQ(first->proxyFlags(), 893);
    EXPECT_EQ(first->dxfName(), "TEST_TWICE");
    EXPECT_EQ(first->appName(), "App");
    // Left in the dictionary, the name would still be taken when this test is repeated in the same
    // process.
    deleteZkRxClass(first);
}

TEST(ClassCreation, TheThreeKindsCarryTheirArguments) {
    // Only a persistent class takes its proxy flags, DXF name, versions and application from the
    // row. A filed one gets flags 45 although its row says 0, a transient one gets 0 although its
    // row says 7, and for both the names are empty and the versions 0.
    struct Case {
        TevClassKind kind;
        int proxyFlags;
        const char* dxf;
        int wantProxy;
        const char* wantDxf;
        int wantDwgVersion;
        int wantMaintenanceVersion;
        const char* wantApp;
    } cases[] = {
        {TevClassKind::Persistent, 129, "TEST_P", 129, "TEST_P", 23, 3, "App"},
        {TevClassKind::Filed, 0, "IGNORED", 45, "", 0, 0, ""},
        {TevClassKind::Transient, 7, "IGNORED", 0, "", 0, 0, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        ZkRxClass* cache = nullptr;
        // A name per row, TestKindClass0 to TestKindClass2, keeps the cases apart in the shared
        // dictionary.
        std::string name = "TestKindClass" + std::to_string(n++);
        ZkRxClass* cls = tevCreateClass(cache, name.c_str(), "ZkRxObject", c.kind, nullptr,
                                        rowOf(c.kind, c.proxyFlags, c.dxf, "App"));
        ASSERT_NE(cls, nullptr);
        EXPECT_EQ(cls->proxyFlags(), c.wantProxy) << name;
        EXPECT_EQ(cls->dxfName(), c.wantDxf) << name;
        EXPECT_EQ(cls->dwgVersion(), c.wantDwgVersion) << name;
        EXPECT_EQ(cls->maintenanceVersion(), c.wantMaintenanceVersion) << name;
        EXPECT_EQ(cls->appName(), c.wantApp) << name;
        deleteZkRxClass(cls);
    }
}

TEST(ClassCreation, ARowOfAnotherKindOrParentCreatesNothing) {
    // The class is asked for as filed under ZkRxObject each time. The first two rows disagree on
    // the kind alone, the third on the parent alone.
    struct Case {
        TevClassKind rowKind;
        const char* rowParent;
    } cases[] = {
        {TevClassKind::Persistent, "ZkRxObject"}, // the class is filed
        {TevClassKind::Transient, "ZkRxObject"},  // the class is filed
        {TevClassKind::Filed, "ZkRxService"},     // the class derives from ZkRxObject
    };
    for (const Case& c : cases) {
        ZkRxClass* cache = nullptr;
        TevClassListing row{c.rowKind, c.rowParent, 23, 3, 129, "TEST_ROW", "App"};
        EXPECT_EQ(tevCreateClass(cache, "TestRowMismatch", "ZkRxObject", TevClassKind::Filed,
                                 nullptr, row),
                  nullptr);
        // The refusal comes without side effects: the cache stays null and the name stays free.
        EXPECT_EQ(cache, nullptr);
        EXPECT_EQ(zkrxClassDictionary()->at("TestRowMismatch"), nullptr);
    }
}

TEST(ClassCreation, ADifferentDescriptorUnderTheNameStopsWithClassMismatch) {
    // With the recording hook in place the abort only leaves its message, and the call comes back
    // with null for the test to check.
    AbortCapture capture;
    ZkRxClass* cache = nullptr;
    TevClassListing row = rowOf(TevClassKind::Transient, 0, "", "");
    ZkRxClass* mine =
        tevCreateClass(cache, "TestMismatch", "ZkRxObject", TevClassKind::Transient, nullptr, row);
    ASSERT_NE(mine, nullptr);
    // Another module replaces the entry behind our back.
    deleteZkRxClass(mine);
    // The same name now leads to a descriptor that the cached pointer does not match, which is the
    // mismatch being tested.
    ZkRxClass* theirs = newZkRxClass("TestMismatch", "ZkRxObject");
    ZkRxClass* stale = reinterpret_cast<ZkRxClass*>(&capture); // any non-null, not the entry
    EXPECT_EQ(
        tevCreateClass(stale, "TestMismatch", "ZkRxObject", TevClassKind::Transient, nullptr, row),
        nullptr);
    EXPECT_EQ(gAbortMessage, "Class mismatch");
    // Only this one is left to delete; the first descriptor went before it was replaced.
    deleteZkRxClass(theirs);
}

TEST(ClassLookup, AnswersNullUntilTheClassExistsThenCaches) {
    ZkRxClass* cache = nullptr;
    EXPECT_EQ(tevLookUpClass(cache, "TestLateClass"), nullptr);
    // A miss is not remembered, so the same cache variable can find the class once it exists.
    EXPECT_EQ(cache, nullptr);
    ZkRxClass* cls = newZkRxClass("TestLateClass", "ZkRxObject");
    EXPECT_EQ(tevLookUpClass(cache, "TestLateClass"), cls);
    EXPECT_EQ(cache, cls);
    deleteZkRxClass(cls);
}

namespace {
// Records are grouped by the address of this variable, which is what stands for the module in the
// calls below.
void* gFakeModuleHandle = reinterpret_cast<void*>(0x1234);

class TestRecordedA : public ZkRxObject {
    TEV_RX_DECLARE_MEMBERS(TestRecordedA);
};
class TestRecordedB : public TestRecordedA {
    TEV_RX_DECLARE_MEMBERS(TestRecordedB);
};
// The two definitions supply the create, desc and forget functions that the records further down
// take by address.
TEV_RX_DEFINE_TRANSIENT(TestRecordedA, ZkRxObject)
TEV_RX_DEFINE_TRANSIENT(TestRecordedB, TestRecordedA)

// A platform class of a library that is gone: its descriptor is whatever the dictionary holds.
class TestGoneLibraryBase : public ZkRxObject {
    ZK_RX_DECLARE_MEMBERS(TestGoneLibraryBase);
};
// Looks in the dictionary on each call and keeps no pointer, so it answers null once the
// descriptor is gone.
ZkRxClass* TestGoneLibraryBase::desc() {
    return static_cast<ZkRxClass*>(zkrxClassDictionary()->at("TestGoneLibraryBase"));
}
ZkRxClass* TestGoneLibraryBase::isA() const {
    return desc();
}
class TestRecordedOnGoneBase : public TestGoneLibraryBase {
    TEV_RX_DECLARE_MEMBERS(TestRecordedOnGoneBase);
};
TEV_RX_DEFINE_TRANSIENT(TestRecordedOnGoneBase, TestGoneLibraryBase)
} // namespace

TEST(ClassRecords, TheCreationPassMakesClassesInRecordOrderAndRecordsRemoveThem) {
    {
        // The inner block sets the records' lifetime: their destructors at its end are what
        // removes the classes.
        TevClassRecord a(
            TevClassRecordInfo{{TevClassKind::Transient, "ZkRxObject", 0, 0, 0, "", ""},
                               &tevRxCreateClass_TestRecordedA,
                               &tevRxDesc_TestRecordedA,
                               &tevRxForget_TestRecordedA,
                               &gFakeModuleHandle,
                               12,
                               -1});
        // Declared after a because its parent is TestRecordedA and the pass goes in record order.
        // Destruction runs the other way, so the derived class goes before its parent.
        TevClassRecord b(
            TevClassRecordInfo{{TevClassKind::Transient, "TestRecordedA", 0, 0, 0, "", ""},
                               &tevRxCreateClass_TestRecordedB,
                               &tevRxDesc_TestRecordedB,
                               &tevRxForget_TestRecordedB,
                               &gFakeModuleHandle,
                               -1,
                               -1});
        EXPECT_EQ(a.info().stringId1, 12);
        EXPECT_EQ(a.info().stringId2, -1);
        EXPECT_EQ(b.info().stringId1, -1);
        EXPECT_EQ(tevClassRecordsOf(&gFakeModuleHandle).size(), 2u);
        // Registering a record makes no class yet; the descriptor exists only after the creation
        // pass.
        EXPECT_EQ(TestRecordedB::desc(), nullptr);
        EXPECT_EQ(tevCreateModuleClasses(&gFakeModuleHandle), 0);
        ASSERT_NE(TestRecordedB::desc(), nullptr);
        EXPECT_TRUE(TestRecordedB::desc()->isDerivedFrom(TestRecordedA::desc()));
        TestRecordedB obj;
        EXPECT_EQ(TestRecordedA::cast(&obj), &obj);
    }
    EXPECT_EQ(zkrxClassDictionary()->at("TestRecordedA"), nullptr);
    EXPECT_EQ(zkrxClassDictionary()->at("TestRecordedB"), nullptr);
    EXPECT_TRUE(tevClassRecordsOf(&gFakeModuleHandle).empty());
    // The descriptors went with the records: the classes' own lookups no longer answer them.
    EXPECT_EQ(TestRecordedA::desc(), nullptr);
    EXPECT_EQ(TestRecordedB::desc(), nullptr);
}

// A module's class derived from a platform class whose library went first (a dependency
// unloaded before the module, or a library dlclosed without the host's sweep, whose descriptor a
// later load took over): the host's sweep of classes of unloaded code leaves the module's class,
// which its record deletes when the module goes. Deleted by the sweep too, the record would
// delete it a second time.
TEST(ClassRecords, TheSweepOfUnloadedCodeLeavesAClassItsRecordDeletes) {
    // Address 64 lies in no loaded library, so the sweep takes a class with this create function
    // for one whose code is gone.
    const auto nowhere = reinterpret_cast<ZkRxCreateFn>(uintptr_t(64));
    ASSERT_NE(newZkRxClass("TestGoneLibraryBase", "ZkRxObject", 0, 0, 0, nowhere), nullptr);
    {
        TevClassRecord record(
            TevClassRecordInfo{{TevClassKind::Transient, "TestGoneLibraryBase", 0, 0, 0, "", ""},
                               &tevRxCreateClass_TestRecordedOnGoneBase,
                               &tevRxDesc_TestRecordedOnGoneBase,
                               &tevRxForget_TestRecordedOnGoneBase,
                               &gFakeModuleHandle,
                               -1,
                               -1});
        ASSERT_EQ(tevCreateModuleClasses(&gFakeModuleHandle), 0);
        ZkRxClass* cls = TestRecordedOnGoneBase::desc();
        ASSERT_NE(cls, nullptr);
        // Nothing is removed, not even the parent: though its own code is gone, it has to stay
        // while a class still derives from it.
        EXPECT_EQ(zkrxRemoveClassesOfUnloadedCode(), 0u);
        EXPECT_EQ(zkrxClassDictionary()->at("TestRecordedOnGoneBase"), cls);
        EXPECT_EQ(cls->myParent()->name(), "TestGoneLibraryBase");
    }
    // The record has ended with the block and deleted its class, once.
    EXPECT_EQ(zkrxClassDictionary()->at("TestRecordedOnGoneBase"), nullptr);
    // The module's class gone, its parent goes with the next sweep.
    EXPECT_EQ(zkrxRemoveClassesOfUnloadedCode(), 1u);
    EXPECT_EQ(zkrxClassDictionary()->at("TestGoneLibraryBase"), nullptr);
}

} // namespace classrecord_test
