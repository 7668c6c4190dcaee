#pragma once

#include "zk/rx/object.h"

#include <string>
#include <vector>

// A named service that other applications depend on. It may be unloaded once nothing depends on
// it any more.
class ZkRxService : public ZkRxObject {
    ZK_RX_DECLARE_MEMBERS(ZkRxService);

public:
    void addDependency() { ++dependencies_; }
    void removeDependency() {
        if (dependencies_ > 0) --dependencies_;
    }
    int dependencyCount() const { return dependencies_; }
    bool unloadable() const { return dependencies_ == 0; }

private:
    int dependencies_ = 0;
};

// The host's dynamic linker: applications register with it, and it enters named services in
// the "ServiceDictionary".
class ZkRxDynamicLinker : public ZkRxObject {
    ZK_RX_DECLARE_MEMBERS(ZkRxDynamicLinker);

public:
    bool registerApp(void* appPackage);
    bool unregisterApp(void* appPackage);
    bool isAppRegistered(void* appPackage) const;
    // Enters the service under name; false when the dictionary is missing or the name is taken.
    bool registerService(const std::string& name, ZkRxService* service);

private:
    std::vector<void*> apps_;
};

ZkRxDynamicLinker* zkrxDynamicLinker();

// The host's abort: ends the process with a message. Tests install a hook that records the
// message and returns instead, so callers must cope with the abort returning.
using ZkRxAbortHook = void (*)(const char* message);
void zkrxAbort(const char* message);
ZkRxAbortHook zkrxSetAbortHook(ZkRxAbortHook hook);
