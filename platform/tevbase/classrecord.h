#pragma once

#include "zk/rx/object.h"

#include <vector>

// The three kinds of class descriptor a module creates.
enum class TevClassKind { Persistent, Filed, Transient };

// What a module's class list says of one class's descriptor: its kind and parent and, for a
// persistent class, the DWG version pair, proxy flags and DXF name it is filed with, together
// with the module's application name.
struct TevClassListing {
    TevClassKind kind;
    const char* parentName;
    int dwgVersion;
    int maintenanceVersion;
    int proxyFlags;
    const char* dxfName;
    const char* appName;
};

// The registration record of one runtime class of a module. A module builds one record per
// class, in its own fixed order, before its application object exists; the base library later
// creates every recorded class in the host's "ClassDictionary" (before the module initialises)
// and, when a record is destroyed at unload, removes its class again.
struct TevClassRecordInfo {
    TevClassListing listing;
    ZkRxClass* (*createClass)(const TevClassListing&); // creates the runtime class (or finds it)
    ZkRxClass* (*desc)();                              // looks the runtime class up; never creates
    void (*forget)(); // drops the class's cached descriptor once the record has removed the class
    void* const* moduleHandle; // address of the module's instance handle, read later
    int stringId1;             // display name; -1 when none
    int stringId2;             // second display name; -1 when none
};

class TevClassRecord {
public:
    explicit TevClassRecord(const TevClassRecordInfo& info);
    // Hands the record back to the base library: its class leaves "ClassDictionary" and is
    // deleted, and the class's cached descriptor is dropped with it.
    ~TevClassRecord();
    TevClassRecord(const TevClassRecord&) = delete;
    TevClassRecord& operator=(const TevClassRecord&) = delete;

    const TevClassRecordInfo& info() const { return info_; }
    // Creates the record's class as its list row describes it; answers the existing descriptor
    // when the class exists, null when it cannot be created.
    ZkRxClass* createClass() const;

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

// The shared body of a class's creation function: returns the cached descriptor when
// "ClassDictionary" holds it; stops the process with "Class mismatch" when the dictionary holds
// another descriptor of that name; otherwise creates the descriptor and caches it. The class
// itself gives its name, kind, parent and creation function; the descriptor's filing data comes
// from the list row (`listing`). A row whose kind or parent is not the class's creates nothing.
ZkRxClass* tevCreateClass(ZkRxClass*& cache, const char* name, const char* parentName,
                          TevClassKind kind, ZkRxCreateFn create, const TevClassListing& listing);
// The shared body of a descriptor function: the cache, or a lookup by name that fills it.
ZkRxClass* tevLookUpClass(ZkRxClass*& cache, const char* name);

// Runtime-class members of a module class: `desc`, `isA` and `cast`.
#define TEV_RX_DECLARE_MEMBERS(CLASS) ZK_RX_DECLARE_MEMBERS(CLASS)

// The runtime functions of a class that its TEV_RX_DEFINE_* line defines beside the members:
// free functions named after the class, so that a module's registration reaches them through its
// class list without the class's declaration. The forget function empties the class's descriptor
// cache, so that `desc` looks the class up again instead of answering a deleted descriptor.
#define TEV_RX_DECLARE_CLASS_FUNCTIONS(CLASS)                                                      \
    ZkRxClass* tevRxCreateClass_##CLASS(const TevClassListing& listing);                           \
    ZkRxClass* tevRxDesc_##CLASS();                                                                \
    void tevRxForget_##CLASS()

#define TEV_RX_DEFINE_MEMBERS_IMPL(CLASS, PARENT, KIND, CREATE)                                    \
    namespace {                                                                                    \
    ZkRxClass* gpDesc_##CLASS = nullptr;                                                           \
    }                                                                                              \
    ZkRxClass* CLASS::desc() {                                                                     \
        return tevLookUpClass(gpDesc_##CLASS, #CLASS);                                             \
    }                                                                                              \
    ZkRxClass* CLASS::isA() const {                                                                \
        return CLASS::desc();                                                                      \
    }                                                                                              \
    TEV_RX_DECLARE_CLASS_FUNCTIONS(CLASS);                                                         \
    ZkRxClass* tevRxDesc_##CLASS() {                                                               \
        return CLASS::desc();                                                                      \
    }                                                                                              \
    void tevRxForget_##CLASS() {                                                                   \
        gpDesc_##CLASS = nullptr;                                                                  \
    }                                                                                              \
    ZkRxClass* tevRxCreateClass_##CLASS(const TevClassListing& listing) {                          \
        ZkRxClass* parent = PARENT::desc();                                                        \
        return tevCreateClass(gpDesc_##CLASS, #CLASS, parent ? parent->name().c_str() : #PARENT,   \
                              KIND, CREATE, listing);                                              \
    }

// A transient class: no creation function, no DXF name, no application name.
#define TEV_RX_DEFINE_TRANSIENT(CLASS, PARENT)                                                     \
    TEV_RX_DEFINE_MEMBERS_IMPL(CLASS, PARENT, TevClassKind::Transient, nullptr)
// An implementation or other filed class: created through its creation function.
#define TEV_RX_DEFINE_FILED(CLASS, PARENT, CREATE)                                                 \
    TEV_RX_DEFINE_MEMBERS_IMPL(CLASS, PARENT, TevClassKind::Filed, CREATE)
// A persistent database class, created through its creation function; its DWG version pair,
// proxy flags and DXF name are in its row of the module's class list.
#define TEV_RX_DEFINE_PERSISTENT(CLASS, PARENT, CREATE)                                            \
    TEV_RX_DEFINE_MEMBERS_IMPL(CLASS, PARENT, TevClassKind::Persistent, CREATE)
