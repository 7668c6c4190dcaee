#pragma once

#include "zk/rx/object.h"

#include <typeinfo>
#include <vector>

// The registration record of one runtime class of a module. A module builds one record per
// class, in its own fixed order, before its application object exists; the base library later
// creates every recorded class in the host's "ClassDictionary" (before the module initialises)
// and, when a record is destroyed at unload, removes its class again.
struct TevClassRecordInfo {
    const std::type_info* classType;
    const std::type_info* parentType;
    ZkRxClass* (*createClass)(); // creates the runtime class (or finds it when it exists)
    ZkRxClass* (*desc)();        // looks the runtime class up; never creates it
    void* const* moduleHandle;   // address of the module's instance handle, read later
    int stringId1;               // display name; -1 when none
    int stringId2;               // second display name; -1 when none
};

class TevClassRecord {
public:
    explicit TevClassRecord(const TevClassRecordInfo& info);
    // Hands the record back to the base library: its class leaves "ClassDictionary".
    ~TevClassRecord();
    TevClassRecord(const TevClassRecord&) = delete;
    TevClassRecord& operator=(const TevClassRecord&) = delete;

    const TevClassRecordInfo& info() const { return info_; }

private:
    TevClassRecordInfo info_;
};

// The records of one module, in registration order.
std::vector<const TevClassRecord*> tevClassRecordsOf(void* const* moduleHandle);
// The records of the module loaded at instanceHandle (read through each record's handle
// address), in registration order.
std::vector<const TevClassRecord*> tevClassRecordsOfInstance(const void* instanceHandle);
// Runs the class-creation function of every record of the module, in order. Returns the number
// of classes that could not be created.
int tevCreateModuleClasses(void* const* moduleHandle);

// Enters the base library's own runtime classes in "ClassDictionary", so that a drawing read
// before anything asked for them still finds them. Runs once; later calls do nothing.
void tevInitPlatformClasses();

// The three kinds of class descriptor a module creates.
enum class TevClassKind { Persistent, Filed, Transient };

// The shared body of a class's creation function: returns the cached descriptor when
// "ClassDictionary" holds it; stops the process with "Class mismatch" when the dictionary holds
// another descriptor of that name; otherwise creates the descriptor and caches it.
ZkRxClass* tevCreateClass(ZkRxClass*& cache, const char* name, const char* parentName,
                          TevClassKind kind, int proxyFlags, ZkRxCreateFn create,
                          const char* dxfName, const char* appName);
// The shared body of a descriptor function: the cache, or a lookup by name that fills it.
ZkRxClass* tevLookUpClass(ZkRxClass*& cache, const char* name);

// Runtime-class members of a module class: `desc`, `isA`, `cast` and `rxCreateClass`.
#define TEV_RX_DECLARE_MEMBERS(CLASS)                                                              \
    ZK_RX_DECLARE_MEMBERS(CLASS);                                                                  \
    static ZkRxClass* rxCreateClass()

#define TEV_RX_DEFINE_MEMBERS_IMPL(CLASS, PARENT, KIND, PROXY, CREATE, DXF, APP)                   \
    namespace {                                                                                    \
    ZkRxClass* gpDesc_##CLASS = nullptr;                                                           \
    }                                                                                              \
    ZkRxClass* CLASS::desc() {                                                                     \
        return tevLookUpClass(gpDesc_##CLASS, #CLASS);                                             \
    }                                                                                              \
    ZkRxClass* CLASS::isA() const {                                                                \
        return CLASS::desc();                                                                      \
    }                                                                                              \
    ZkRxClass* CLASS::rxCreateClass() {                                                            \
        ZkRxClass* parent = PARENT::desc();                                                        \
        return tevCreateClass(gpDesc_##CLASS, #CLASS, parent ? parent->name().c_str() : #PARENT,   \
                              KIND, PROXY, CREATE, DXF, APP);                                      \
    }

// A transient class: no creation function, no DXF name, no application name.
#define TEV_RX_DEFINE_TRANSIENT(CLASS, PARENT)                                                     \
    TEV_RX_DEFINE_MEMBERS_IMPL(CLASS, PARENT, TevClassKind::Transient, 0, nullptr, "", "")
// An implementation or other filed class: created through its creation function.
#define TEV_RX_DEFINE_FILED(CLASS, PARENT, CREATE)                                                 \
    TEV_RX_DEFINE_MEMBERS_IMPL(CLASS, PARENT, TevClassKind::Filed, 45, CREATE, "", "")
// A persistent database class with its DXF name and proxy flags.
#define TEV_RX_DEFINE_PERSISTENT(CLASS, PARENT, PROXY, CREATE, DXF, APP)                           \
    TEV_RX_DEFINE_MEMBERS_IMPL(CLASS, PARENT, TevClassKind::Persistent, PROXY, CREATE, DXF, APP)

// The record info of a class T with parent P.
template <class T, class P>
TevClassRecordInfo tevRecordInfo(void* const* moduleHandle, int stringId1 = -1,
                                 int stringId2 = -1) {
    return TevClassRecordInfo{&typeid(T),   &typeid(P), &T::rxCreateClass, &T::desc,
                              moduleHandle, stringId1,  stringId2};
}
