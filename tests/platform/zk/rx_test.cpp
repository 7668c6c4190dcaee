#include "zk/rx/dictionary.h"
#include "zk/rx/service.h"

#include <gtest/gtest.h>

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
