/*
 * Tracks the applications registered with the dynamic linker, enters named services in the shared
 * service dictionary, and handles fatal errors. Successful registrations are also traced, so their
 * order can be read back.
 */
#include "zk/rx/service.h"

#include "zk/rx/dictionary.h"
#include "zk/trace.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

ZK_RX_DEFINE_MEMBERS(ZkRxService, ZkRxObject)
ZK_RX_DEFINE_MEMBERS(ZkRxDynamicLinker, ZkRxObject)

bool ZkRxDynamicLinker::registerApp(void* appPackage) {
    // A package is held at most once, so the single erase in unregisterApp removes it completely.
    if (!appPackage || isAppRegistered(appPackage)) return false;
    apps_.push_back(appPackage);
    zkTrace("DynamicLinker.registerApp");
    return true;
}

bool ZkRxDynamicLinker::unregisterApp(void* appPackage) {
    auto it = std::find(apps_.begin(), apps_.end(), appPackage);
    if (it == apps_.end()) return false;
    apps_.erase(it);
    return true;
}

bool ZkRxDynamicLinker::isAppRegistered(void* appPackage) const {
    return std::find(apps_.begin(), apps_.end(), appPackage) != apps_.end();
}

bool ZkRxDynamicLinker::registerService(const std::string& name, ZkRxService* service) {
    ZkRxDictionary* services = zkrxServiceDictionary();
    if (!services || services->has(name)) return false;
    services->atPut(name, service);
    zkTrace("DynamicLinker.registerService " + name);
    return true;
}

// Null when the registry entry is missing or is not a ZkRxDynamicLinker.
ZkRxDynamicLinker* zkrxDynamicLinker() {
    return ZkRxDynamicLinker::cast(zkrxSysRegistry()->at("DynamicLinker"));
}

namespace {
ZkRxAbortHook gAbortHook = nullptr;
}

void zkrxAbort(const char* message) {
    if (gAbortHook) {
        gAbortHook(message);
        return;
    }
    std::fprintf(stderr, "fatal: %s\n", message);
    std::abort();
}

// Pass the returned hook back later to restore it; a null hook brings back the process abort.
ZkRxAbortHook zkrxSetAbortHook(ZkRxAbortHook hook) {
    ZkRxAbortHook previous = gAbortHook;
    gAbortHook = hook;
    return previous;
}
