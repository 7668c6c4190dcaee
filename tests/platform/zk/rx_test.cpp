#include "zk/rx/dictionary.h"
#include "zk/rx/service.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

namespace rx_test {

TEST(ClassRuntime, ClassesHangBelowTheirParentsAndCastChecksTheClass) {
    ZkRxClass* base = newZkRxClass("TestRxBase", "ZkRxObject");
    ASSERT_NE(base, nullptr);
    ZkRxClass* child = newZkRxClass("TestRxChild", "TestRxBase", 23, 3, 129);
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(child->isDerivedFrom(base));
    EXPECT_FALSE(base->isDerivedFrom(child));
    EXPECT_EQ(child->proxyFlags(), 129);
    EXPECT_EQ(zkrxClassDictionary()->at("TestRxChild"), child);
    // A taken name or a missing parent creates nothing.
    EXPECT_EQ(newZkRxClass("TestRxChild", "ZkRxObject"), nullptr);
    EXPECT_EQ(newZkRxClass("TestRxOrphan", "NoSuchParent"), nullptr);
    EXPECT_EQ(zkrxClassDictionary()->at("TestRxOrphan"), nullptr);
    deleteZkRxClass(child);
    deleteZkRxClass(base);
    EXPECT_EQ(zkrxClassDictionary()->at("TestRxBase"), nullptr);
}

TEST(ClassRuntime, APlatformClassIsFoundAnewOnceTheDictionaryChanged) {
    static const char* const kName = "TestRxPlatformClass";
    ZkRxClass* first = zkrxPlatformClass(kName, ZkRxObject::desc());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(zkrxPlatformClass(kName, ZkRxObject::desc()), first);
    // Taken out and entered again under its name by someone else: the name finds the new one.
    deleteZkRxClass(first);
    ZkRxClass* second = newZkRxClass(kName, "ZkRxClass", 27);
    ASSERT_NE(second, nullptr);
    ZkRxClass* again = zkrxPlatformClass(kName, ZkRxObject::desc());
    EXPECT_EQ(again, second);
    EXPECT_EQ(again->dwgVersion(), 27);
    EXPECT_TRUE(again->isDerivedFrom(ZkRxClass::desc()));
    deleteZkRxClass(second);
    // Gone: the name makes a class of its own again.
    ZkRxClass* third = zkrxPlatformClass(kName, ZkRxObject::desc());
    EXPECT_EQ(zkrxClassDictionary()->at(kName), third);
    EXPECT_FALSE(third->isDerivedFrom(ZkRxClass::desc()));
    deleteZkRxClass(third);
}

namespace {
class TestRxKeptBase : public ZkRxObject {
    ZK_RX_DECLARE_MEMBERS(TestRxKeptBase);
};
class TestRxKept : public TestRxKeptBase {
    ZK_RX_DECLARE_MEMBERS(TestRxKept);
};
ZK_RX_DEFINE_MEMBERS(TestRxKeptBase, ZkRxObject)
ZK_RX_DEFINE_MEMBERS(TestRxKept, TestRxKeptBase)
} // namespace

TEST(ClassRuntime, AClassKeptByItsDescIsFoundAnewOnceTheDictionaryChanged) {
    // First use enters the parent, then the class under it.
    ZkRxClass* first = TestRxKept::desc();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->myParent(), TestRxKeptBase::desc());
    EXPECT_EQ(TestRxKept::desc(), first);
    TestRxKept object;
    EXPECT_EQ(TestRxKeptBase::cast(&object), &object);
    // Taken out and entered again by someone else under another parent: the kept descriptor is
    // not answered any more, and casts follow the new class.
    deleteZkRxClass(first);
    ZkRxClass* second = newZkRxClass("TestRxKept", "ZkRxObject", 31);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(TestRxKept::desc(), second);
    EXPECT_EQ(object.isA(), second);
    EXPECT_EQ(TestRxKeptBase::cast(&object), nullptr);
    deleteZkRxClass(second);
    // Gone: the class enters itself again under its own parent.
    ZkRxClass* third = TestRxKept::desc();
    EXPECT_EQ(zkrxClassDictionary()->at("TestRxKept"), third);
    EXPECT_TRUE(third->isDerivedFrom(TestRxKeptBase::desc()));
    deleteZkRxClass(third);
    deleteZkRxClass(TestRxKeptBase::desc());
}

namespace {
ZkRxObject* makeNothing() {
    return nullptr;
}
} // namespace

// A class goes with its code: one made by this program or by a library still loaded stays, one
// whose creation function lies where nothing is loaded goes, and its children with it.
TEST(ClassRuntime, OnlyClassesWhoseCodeIsGoneAreRemoved) {
    const auto nowhere = reinterpret_cast<ZkRxCreateFn>(uintptr_t(64));
    const auto inLibrary = reinterpret_cast<ZkRxCreateFn>(&std::abort);
    ASSERT_NE(newZkRxClass("TestRxOfProgram", "ZkRxObject", 0, 0, 0, &makeNothing), nullptr);
    ASSERT_NE(newZkRxClass("TestRxOfLibrary", "ZkRxObject", 0, 0, 0, inLibrary), nullptr);
    ASSERT_NE(newZkRxClass("TestRxWithoutCode", "ZkRxObject"), nullptr);
    ASSERT_NE(newZkRxClass("TestRxOfGoneCode", "ZkRxObject", 0, 0, 0, nowhere), nullptr);
    ASSERT_NE(newZkRxClass("TestRxChildOfGone", "TestRxOfGoneCode", 0, 0, 0, &makeNothing),
              nullptr);
    EXPECT_EQ(zkrxRemoveClassesOfUnloadedCode(), 2u);
    EXPECT_EQ(zkrxClassDictionary()->at("TestRxOfGoneCode"), nullptr);
    EXPECT_EQ(zkrxClassDictionary()->at("TestRxChildOfGone"), nullptr);
    for (const char* kept : {"TestRxOfProgram", "TestRxOfLibrary", "TestRxWithoutCode"}) {
        auto* cls = static_cast<ZkRxClass*>(zkrxClassDictionary()->at(kept));
        ASSERT_NE(cls, nullptr) << kept;
        deleteZkRxClass(cls);
    }
    // Every class the platform entered is still there.
    EXPECT_EQ(zkrxRemoveClassesOfUnloadedCode(), 0u);
}

// A class its creator keeps (a module's registration record, which deletes it itself) is left by
// the sweep, and so is the class it derives from while it lives, though that one's code is gone:
// deleted by the sweep, the kept class would be deleted twice, and its parent would be a deleted
// one. Once the creator has deleted its class, the next sweep takes the parent.
TEST(ClassRuntime, AClassKeptByItsCreatorOutlivesTheSweepWithItsParents) {
    const auto nowhere = reinterpret_cast<ZkRxCreateFn>(uintptr_t(64));
    ASSERT_NE(newZkRxClass("TestRxGoneBase", "ZkRxObject", 0, 0, 0, nowhere), nullptr);
    ZkRxClass* kept = newZkRxClass("TestRxKeptChild", "TestRxGoneBase", 0, 0, 0, &makeNothing);
    ASSERT_NE(kept, nullptr);
    kept->setKeptByCreator(true);
    EXPECT_EQ(zkrxRemoveClassesOfUnloadedCode(), 0u);
    EXPECT_EQ(zkrxClassDictionary()->at("TestRxKeptChild"), kept);
    ASSERT_NE(kept->myParent(), nullptr);
    EXPECT_EQ(kept->myParent()->name(), "TestRxGoneBase");
    deleteZkRxClass(kept);
    EXPECT_EQ(zkrxRemoveClassesOfUnloadedCode(), 1u);
    EXPECT_EQ(zkrxClassDictionary()->at("TestRxGoneBase"), nullptr);
}

// A platform class whose descriptor outlived its library's earlier load is made, once the library
// is loaded again, through the creation function loaded now.
TEST(ClassRuntime, APlatformClassLoadedAgainMakesItsObjectsThroughItsNewCode) {
    const auto nowhere = reinterpret_cast<ZkRxCreateFn>(uintptr_t(64));
    // Each load of a library names its classes with texts of its own.
    const std::string firstLoad = "TestRxReloaded", secondLoad = "TestRxReloaded";
    ZkRxClass* old = zkrxPlatformClass(firstLoad.c_str(), ZkRxObject::desc(), nowhere);
    ASSERT_NE(old, nullptr);
    ZkRxClass* again = zkrxPlatformClass(secondLoad.c_str(), ZkRxObject::desc(), &makeNothing);
    EXPECT_EQ(again, old);
    EXPECT_EQ(again->constructor(), &makeNothing);
    // Its code loaded, the descriptor stays with whoever entered it first.
    const std::string thirdLoad = "TestRxReloaded";
    const auto other = reinterpret_cast<ZkRxCreateFn>(&std::abort);
    EXPECT_EQ(zkrxPlatformClass(thirdLoad.c_str(), ZkRxObject::desc(), other)->constructor(),
              &makeNothing);
    deleteZkRxClass(again);
}

TEST(ClassRuntime, SystemRegistryHoldsItsThreeEntries) {
    EXPECT_NE(zkrxSysRegistry()->at("ClassDictionary"), nullptr);
    EXPECT_NE(zkrxSysRegistry()->at("ServiceDictionary"), nullptr);
    EXPECT_NE(zkrxSysRegistry()->at("DynamicLinker"), nullptr);
    ZkRxDictionary dict;
    EXPECT_EQ(ZkRxService::cast(&dict), nullptr);
    EXPECT_EQ(ZkRxDictionary::cast(&dict), &dict);
}

namespace {
std::string gLastAbort;
void recordAbort(const char* msg) {
    gLastAbort = msg;
}
} // namespace

TEST(ClassRuntime, AbortHookInterceptsTheAbort) {
    ZkRxAbortHook previous = zkrxSetAbortHook(recordAbort);
    zkrxAbort("stop here");
    EXPECT_EQ(gLastAbort, "stop here");
    zkrxSetAbortHook(previous);
}

TEST(Services, DependenciesDecideWhenAServiceMayGo) {
    ZkRxService svc;
    EXPECT_TRUE(svc.unloadable());
    svc.addDependency();
    svc.addDependency();
    svc.removeDependency();
    EXPECT_FALSE(svc.unloadable());
    svc.removeDependency();
    svc.removeDependency(); // never below zero
    EXPECT_EQ(svc.dependencyCount(), 0);
    ASSERT_TRUE(zkrxDynamicLinker()->registerService("TestService", &svc));
    EXPECT_FALSE(zkrxDynamicLinker()->registerService("TestService", &svc));
    EXPECT_EQ(zkrxServiceDictionary()->remove("TestService"), &svc);
}

} // namespace rx_test
