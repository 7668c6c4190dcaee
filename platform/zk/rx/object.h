#pragma once

#include <cstdint>
#include <string>

// The host's class runtime: every runtime object answers its class descriptor, and `cast`
// answers null for an object of another class, the way a checked down-cast would.
class ZkRxClass;

class ZkRxObject {
public:
    virtual ~ZkRxObject();
    static ZkRxClass* desc();
    static ZkRxObject* cast(const ZkRxObject* obj) { return const_cast<ZkRxObject*>(obj); }
    virtual ZkRxClass* isA() const;
    bool isKindOf(const ZkRxClass* cls) const;
};

using ZkRxCreateFn = ZkRxObject* (*)();

// A runtime class descriptor. Created by `newZkRxClass`, owned by the "ClassDictionary".
class ZkRxClass : public ZkRxObject {
public:
    ZkRxClass(const std::string& name, ZkRxClass* parent, int dwgVersion, int maintenanceVersion,
              int proxyFlags, ZkRxCreateFn create, const std::string& dxfName,
              const std::string& appName);
    ~ZkRxClass() override;

    static ZkRxClass* desc();
    ZkRxClass* isA() const override;

    const std::string& name() const { return name_; }
    ZkRxClass* myParent() const { return parent_; }
    int dwgVersion() const { return dwgVersion_; }
    int maintenanceVersion() const { return maintenanceVersion_; }
    int proxyFlags() const { return proxyFlags_; }
    const std::string& dxfName() const { return dxfName_; }
    const std::string& appName() const { return appName_; }
    ZkRxCreateFn constructor() const { return create_; }

    bool isDerivedFrom(const ZkRxClass* other) const;
    // A class kept by whoever created it (a module's registration record), which deletes it
    // itself: the sweep of classes whose code was unloaded leaves it, and every class it derives
    // from, for as long as it lives.
    bool isKeptByCreator() const { return keptByCreator_; }
    void setKeptByCreator(bool kept) { keptByCreator_ = kept; }
    // The library that defines a class, loaded anew, makes its objects through its own creation
    // function: a descriptor left from its earlier load takes it (zkrxPlatformClass).
    void setConstructor(ZkRxCreateFn create) { create_ = create; }
    // Creates an object through the class's creation function; null when it has none.
    ZkRxObject* create() const;

private:
    std::string name_;
    ZkRxClass* parent_;
    int dwgVersion_;
    int maintenanceVersion_;
    int proxyFlags_;
    ZkRxCreateFn create_;
    std::string dxfName_;
    std::string appName_;
    bool keptByCreator_ = false;
};

// Creates a class descriptor and enters it in "ClassDictionary". The parent is looked up by
// name and must already exist; null is returned (and nothing created) when it does not, or when
// the name is taken.
ZkRxClass* newZkRxClass(const std::string& name, const std::string& parentName, int dwgVersion = 0,
                        int maintenanceVersion = 0, int proxyFlags = 0,
                        ZkRxCreateFn create = nullptr, const std::string& dxfName = {},
                        const std::string& appName = {});
// Removes a class from "ClassDictionary" and deletes it.
void deleteZkRxClass(ZkRxClass* cls);
// Removes from "ClassDictionary" and deletes every class whose creation function lies in no
// loaded library any more (the library that entered it was unloaded), and every class derived
// from one of those, so that nothing is made later through code that is gone and a library
// loaded again enters its classes anew. A class kept by its creator is left to its creator, and
// so is every class it derives from until it goes (a later sweep takes those): deleted here,
// its creator would delete it a second time, and a class derived from it would keep a deleted
// parent. Answers the number of classes removed.
size_t zkrxRemoveClassesOfUnloadedCode();

// The creation function of a class whose objects are made by its default constructor: what
// a class's descriptor calls to make an object of it (a class that makes its objects otherwise
// gives its own function).
template <class T> ZkRxObject* zkrxCreate() {
    return new T;
}

// Runtime-class members of a class whose descriptor the platform creates on first use.
#define ZK_RX_DECLARE_MEMBERS(CLASS)                                                               \
public:                                                                                            \
    static ZkRxClass* desc();                                                                      \
    static CLASS* cast(const ZkRxObject* obj) {                                                    \
        return obj && obj->isKindOf(CLASS::desc())                                                 \
                   ? const_cast<CLASS*>(static_cast<const CLASS*>(obj))                            \
                   : nullptr;                                                                      \
    }                                                                                              \
    ZkRxClass* isA() const override

// Defines `desc` and `isA` for a platform class: the descriptor is found in "ClassDictionary" or
// created there (after its parent) on first use. Each thread keeps what its class found for as
// long as no runtime dictionary has changed, so a `cast` costs no look-up of the class or its
// parents.
#define ZK_RX_DEFINE_MEMBERS(CLASS, PARENT, ...)                                                   \
    ZkRxClass* CLASS::desc() {                                                                     \
        thread_local ZkRxKeptClass kept;                                                           \
        return zkrxKeptPlatformClass(kept, #CLASS, &PARENT::desc, ##__VA_ARGS__);                  \
    }                                                                                              \
    ZkRxClass* CLASS::isA() const {                                                                \
        return CLASS::desc();                                                                      \
    }

ZkRxClass* zkrxPlatformClass(const char* name, ZkRxClass* parent, ZkRxCreateFn create = nullptr,
                             int proxyFlags = 0, const char* dxfName = "");

// A platform class's descriptor as one thread's `desc` keeps it, with the dictionaries' generation
// it was found in.
struct ZkRxKeptClass {
    uint64_t generation = UINT64_MAX;
    ZkRxClass* cls = nullptr;
};
// `zkrxPlatformClass` through what `kept` holds: the parent's descriptor is asked for only when the
// class is looked up again.
ZkRxClass* zkrxKeptPlatformClass(ZkRxKeptClass& kept, const char* name, ZkRxClass* (*parent)(),
                                 ZkRxCreateFn create = nullptr, int proxyFlags = 0,
                                 const char* dxfName = "");
