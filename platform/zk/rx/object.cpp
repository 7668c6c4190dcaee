#include "zk/rx/object.h"

#include "zk/rx/dictionary.h"
#include "zk/rx/generation.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <link.h>
#include <utility>
#include <set>
#include <vector>
#include <cstdint>
#include <unordered_map>

namespace {
std::atomic<uint64_t> gDictionaryGeneration{0};
} // namespace

uint64_t zkrxDictionaryGeneration() {
    return gDictionaryGeneration.load(std::memory_order_acquire);
}

void zkrxDictionaryChanged() {
    gDictionaryGeneration.fetch_add(1, std::memory_order_acq_rel);
}

namespace {

// Every desc() of a platform class comes here, its parents' too, so isKindOf and cast on a
// database object would look names up in the class dictionary each time. Each thread keeps
// what it found by the address of the name its class passes, for as long as no dictionary has
// changed since; lookUp answers the class when it is not known yet.
template <class LookUp> ZkRxClass* knownClass(const char* name, LookUp lookUp) {
    struct Found {
        uint64_t generation = UINT64_MAX;
        std::unordered_map<const char*, ZkRxClass*> classes;
    };
    thread_local Found found;
    if (found.generation != zkrxDictionaryGeneration()) {
        found.classes.clear();
        found.generation = zkrxDictionaryGeneration();
    }
    auto hit = found.classes.find(name);
    if (hit != found.classes.end()) return hit->second;
    ZkRxClass* cls = lookUp();
    // A class entered by the look-up changed the dictionary.
    if (found.generation != zkrxDictionaryGeneration()) {
        found.classes.clear();
        found.generation = zkrxDictionaryGeneration();
    }
    if (cls) found.classes.emplace(name, cls);
    return cls;
}

} // namespace

ZkRxObject::~ZkRxObject() = default;

ZkRxClass* ZkRxObject::desc() {
    return knownClass("ZkRxObject", [] {
        return static_cast<ZkRxClass*>(zkrxClassDictionary()->at("ZkRxObject"));
    });
}

ZkRxClass* ZkRxObject::isA() const {
    return ZkRxObject::desc();
}

bool ZkRxObject::isKindOf(const ZkRxClass* cls) const {
    const ZkRxClass* mine = isA();
    return mine && cls && mine->isDerivedFrom(cls);
}

ZkRxClass::ZkRxClass(const std::string& name, ZkRxClass* parent, int dwgVersion,
                     int maintenanceVersion, int proxyFlags, ZkRxCreateFn create,
                     const std::string& dxfName, const std::string& appName)
    : name_(name), parent_(parent), dwgVersion_(dwgVersion),
      maintenanceVersion_(maintenanceVersion), proxyFlags_(proxyFlags), create_(create),
      dxfName_(dxfName), appName_(appName) {}

ZkRxClass::~ZkRxClass() = default;

ZkRxClass* ZkRxClass::desc() {
    return static_cast<ZkRxClass*>(zkrxClassDictionary()->at("ZkRxClass"));
}

ZkRxClass* ZkRxClass::isA() const {
    return ZkRxClass::desc();
}

bool ZkRxClass::isDerivedFrom(const ZkRxClass* other) const {
    for (const ZkRxClass* c = this; c; c = c->parent_)
        if (c == other) return true;
    return false;
}

ZkRxObject* ZkRxClass::create() const {
    return create_ ? create_() : nullptr;
}

ZkRxClass* newZkRxClass(const std::string& name, const std::string& parentName, int dwgVersion,
                        int maintenanceVersion, int proxyFlags, ZkRxCreateFn create,
                        const std::string& dxfName, const std::string& appName) {
    ZkRxDictionary* classes = zkrxClassDictionary();
    if (classes->has(name)) return nullptr;
    ZkRxClass* parent = nullptr;
    if (!parentName.empty()) {
        parent = static_cast<ZkRxClass*>(classes->at(parentName));
        if (!parent) return nullptr;
    }
    auto* cls = new ZkRxClass(name, parent, dwgVersion, maintenanceVersion, proxyFlags, create,
                              dxfName, appName);
    classes->atPut(name, cls);
    return cls;
}

void deleteZkRxClass(ZkRxClass* cls) {
    if (!cls) return;
    ZkRxDictionary* classes = zkrxClassDictionary();
    if (classes->at(cls->name()) == cls) classes->remove(cls->name());
    delete cls;
}

namespace {

// The address ranges of the segments every loaded object maps (the program and each library still
// loaded), sorted by start: what dladdr tests before it looks for the nearest symbol, a search
// through the object's whole symbol table that made each call cost microseconds.
std::vector<std::pair<uintptr_t, uintptr_t>> loadedSegments() {
    std::vector<std::pair<uintptr_t, uintptr_t>> segments;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* out = static_cast<std::vector<std::pair<uintptr_t, uintptr_t>>*>(data);
            for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& segment = info->dlpi_phdr[i];
                if (segment.p_type != PT_LOAD) continue;
                const uintptr_t start = info->dlpi_addr + segment.p_vaddr;
                out->emplace_back(start, start + segment.p_memsz);
            }
            return 0;
        },
        &segments);
    std::sort(segments.begin(), segments.end());
    return segments;
}

bool isLoaded(const std::vector<std::pair<uintptr_t, uintptr_t>>& segments, uintptr_t address) {
    auto after = std::upper_bound(segments.begin(), segments.end(), address,
                                  [](uintptr_t a, const auto& s) { return a < s.first; });
    // Segments do not overlap: the one starting last at or below the address is the only one
    // that can hold it.
    return after != segments.begin() && address < std::prev(after)->second;
}

} // namespace

size_t zkrxRemoveClassesOfUnloadedCode() {
    ZkRxDictionary* classes = zkrxClassDictionary();
    std::vector<ZkRxClass*> all;
    for (const std::string& name : classes->keys()) {
        ZkRxObject* entry = classes->at(name);
        if (entry && entry->isKindOf(ZkRxClass::desc()))
            all.push_back(static_cast<ZkRxClass*>(entry));
    }
    // A class whose constructor lies in no loaded object came from code that was unloaded.
    const std::vector<std::pair<uintptr_t, uintptr_t>> segments = loadedSegments();
    std::set<const ZkRxClass*> gone;
    for (const ZkRxClass* cls : all) {
        if (cls->constructor() &&
            !isLoaded(segments, reinterpret_cast<uintptr_t>(cls->constructor())))
            gone.insert(cls);
    }
    // Those derived from a class that goes go with it: their parent is deleted.
    for (bool grew = !gone.empty(); grew;) {
        grew = false;
        for (const ZkRxClass* cls : all)
            if (!gone.count(cls) && cls->myParent() && gone.count(cls->myParent()))
                if (gone.insert(cls).second) grew = true;
    }
    // A class kept by its creator stays, with the classes it derives from.
    for (const ZkRxClass* cls : all) {
        if (!cls->isKeptByCreator()) continue;
        for (const ZkRxClass* c = cls; c; c = c->myParent())
            gone.erase(c);
    }
    for (ZkRxClass* cls : all)
        if (gone.count(cls)) deleteZkRxClass(cls);
    return gone.size();
}

ZkRxClass* zkrxKeptPlatformClass(ZkRxKeptClass& kept, const char* name, ZkRxClass* (*parent)(),
                                 ZkRxCreateFn create, int proxyFlags, const char* dxfName) {
    if (kept.generation == zkrxDictionaryGeneration()) return kept.cls;
    ZkRxClass* cls = zkrxPlatformClass(name, parent(), create, proxyFlags, dxfName);
    // Read after the look-up: entering the class (or its parent) changed the dictionary.
    kept.generation = zkrxDictionaryGeneration();
    kept.cls = cls;
    return cls;
}

ZkRxClass* zkrxPlatformClass(const char* name, ZkRxClass* parent, ZkRxCreateFn create,
                             int proxyFlags, const char* dxfName) {
    return knownClass(name, [&] {
        ZkRxDictionary* classes = zkrxClassDictionary();
        if (ZkRxObject* found = classes->at(name)) {
            // A descriptor that outlived its library's earlier load (kept for a class derived
            // from it): the library loaded now makes the objects. A descriptor whose code is
            // loaded stays as it is: whoever entered it first makes the objects.
            auto* cls = static_cast<ZkRxClass*>(found);
            if (create && cls->constructor() && cls->constructor() != create &&
                !isLoaded(loadedSegments(), reinterpret_cast<uintptr_t>(cls->constructor())))
                cls->setConstructor(create);
            return cls;
        }
        auto* cls =
            new ZkRxClass(name, parent, 0, 0, proxyFlags, create, dxfName ? dxfName : "", "");
        classes->atPut(name, cls);
        return cls;
    });
}
