#pragma once

#include "zk/errorstatus.h"
#include "zk/rx/object.h"

#include <string>
#include <vector>

// The schedule-data library: applications register the classes that publish their objects'
// properties (query classes), the classes of component descriptions and the property-location
// finders. Only registration is kept here; the schedules themselves live elsewhere.

// Finds where an object's property definitions come from.
class TevPropertyDefLocationFinder : public ZkRxObject {
    ZK_RX_DECLARE_MEMBERS(TevPropertyDefLocationFinder);

public:
    virtual const char* finderName() const = 0;
};

// A registry of runtime classes, in the order they were registered.
class TevClassListRegistry {
public:
    explicit TevClassListRegistry(std::string kind) : kind_(std::move(kind)) {}
    // 23 when the class is registered already, 15 for a null class.
    Zkad::ErrorStatus registerClass(ZkRxClass* cls);
    // 22 when the class is not registered.
    Zkad::ErrorStatus unregisterClass(ZkRxClass* cls);
    bool isRegistered(const ZkRxClass* cls) const;
    const std::vector<ZkRxClass*>& classes() const { return classes_; }

private:
    std::string kind_;
    std::vector<ZkRxClass*> classes_;
};

class TevLocationFinderRegistry {
public:
    Zkad::ErrorStatus registerFinder(TevPropertyDefLocationFinder* finder);
    Zkad::ErrorStatus unregisterFinder(TevPropertyDefLocationFinder* finder);
    const std::vector<TevPropertyDefLocationFinder*>& finders() const { return finders_; }

private:
    std::vector<TevPropertyDefLocationFinder*> finders_;
};

// The registries; null while the schedule-data library has not made them (see
// tevSetScheduleRegistriesPresent).
TevClassListRegistry* tevScheduleQueryRegistry();
TevClassListRegistry* tevScheduleCompSpecRegistry();
TevLocationFinderRegistry* tevScheduleLocationFinderRegistry();

// Whether the registries of queries and component descriptions exist. They do by default; a host
// configuration without schedules (and the tests) switches them off.
void tevSetScheduleRegistriesPresent(bool present);

// Per-application initialisation of the schedule-data library. An application initialises
// once; a second initialisation of the same name answers 23, uninitialising an unknown one 22.
Zkad::ErrorStatus tevScheduleDataInitApp(const std::string& appName);
Zkad::ErrorStatus tevScheduleDataUninitApp(const std::string& appName);
bool tevScheduleDataAppInitialized(const std::string& appName);
