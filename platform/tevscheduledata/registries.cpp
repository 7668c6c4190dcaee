/*
 * Keeps three pointer lists and a list of application names in one shared ScheduleData, which the
 * free functions reach through scheduleData(). Registering appends after a linear search for a
 * duplicate, so a list keeps the order of registration, and unregistering erases one entry without
 * disturbing the order of the rest. The lists hold the caller's pointers and neither copy nor
 * delete what they point to, so an object has to be unregistered before it is destroyed.
 */
#include "tevscheduledata/registries.h"

#include "zk/trace.h"

#include <algorithm>

ZK_RX_DEFINE_MEMBERS(TevPropertyDefLocationFinder, ZkRxObject)

Zkad::ErrorStatus TevClassListRegistry::registerClass(ZkRxClass* cls) {
    if (!cls) return Zkad::eNullObjectPointer;
    if (isRegistered(cls)) return Zkad::eDuplicateKey;
    classes_.push_back(cls);
    zkTrace(kind_ + ".register " + cls->name());
    return Zkad::eOk;
}

Zkad::ErrorStatus TevClassListRegistry::unregisterClass(ZkRxClass* cls) {
    // A null class is never stored, so it is simply not found and answers eKeyNotFound before
    // cls->name() could be reached.
    auto it = std::find(classes_.begin(), classes_.end(), cls);
    if (it == classes_.end()) return Zkad::eKeyNotFound;
    classes_.erase(it);
    zkTrace(kind_ + ".unregister " + cls->name());
    return Zkad::eOk;
}

bool TevClassListRegistry::isRegistered(const ZkRxClass* cls) const {
    return std::find(classes_.begin(), classes_.end(), cls) != classes_.end();
}

Zkad::ErrorStatus TevLocationFinderRegistry::registerFinder(TevPropertyDefLocationFinder* finder) {
    if (!finder) return Zkad::eNullObjectPointer;
    if (std::find(finders_.begin(), finders_.end(), finder) != finders_.end())
        return Zkad::eDuplicateKey;
    finders_.push_back(finder);
    zkTrace(std::string("LocationFinder.register ") + finder->finderName());
    return Zkad::eOk;
}

Zkad::ErrorStatus
TevLocationFinderRegistry::unregisterFinder(TevPropertyDefLocationFinder* finder) {
    auto it = std::find(finders_.begin(), finders_.end(), finder);
    if (it == finders_.end()) return Zkad::eKeyNotFound;
    finders_.erase(it);
    zkTrace(std::string("LocationFinder.unregister ") + finder->finderName());
    return Zkad::eOk;
}

namespace {

struct ScheduleData {
    bool present = true;
    TevClassListRegistry queries{"QueryRegistry"};
    TevClassListRegistry compSpecs{"CompSpecRegistry"};
    TevLocationFinderRegistry finders;
    std::vector<std::string> apps;
};

ScheduleData& scheduleData() {
    // Made on first use and never deleted, so the registry pointers handed out stay valid until
    // the process ends, even in destructors of static objects.
    static ScheduleData* data = new ScheduleData;
    return *data;
}

} // namespace

TevClassListRegistry* tevScheduleQueryRegistry() {
    return scheduleData().present ? &scheduleData().queries : nullptr;
}

TevClassListRegistry* tevScheduleCompSpecRegistry() {
    return scheduleData().present ? &scheduleData().compSpecs : nullptr;
}

// Answers the finders even while present is false; the flag hides just the query and component
// registries.
TevLocationFinderRegistry* tevScheduleLocationFinderRegistry() {
    return &scheduleData().finders;
}

void tevSetScheduleRegistriesPresent(bool present) {
    // Nothing is cleared when this is switched off: classes registered earlier show again once
    // present is true.
    scheduleData().present = present;
}

Zkad::ErrorStatus tevScheduleDataInitApp(const std::string& appName) {
    auto& apps = scheduleData().apps;
    if (std::find(apps.begin(), apps.end(), appName) != apps.end()) return Zkad::eDuplicateKey;
    apps.push_back(appName);
    zkTrace("ScheduleData.initApp " + appName);
    return Zkad::eOk;
}

Zkad::ErrorStatus tevScheduleDataUninitApp(const std::string& appName) {
    auto& apps = scheduleData().apps;
    auto it = std::find(apps.begin(), apps.end(), appName);
    if (it == apps.end()) return Zkad::eKeyNotFound;
    apps.erase(it);
    zkTrace("ScheduleData.uninitApp " + appName);
    return Zkad::eOk;
}

bool tevScheduleDataAppInitialized(const std::string& appName) {
    const auto& apps = scheduleData().apps;
    return std::find(apps.begin(), apps.end(), appName) != apps.end();
}
