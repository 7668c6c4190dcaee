/*
 * Keeps process-wide tables in which modules file class ids, style classes, classification
 * managers and display-representation lists, along with the last error reported. A registration
 * refuses null and duplicates, then appends and traces; a removal finds the entry by linear search
 * and erases it. The tables hold bare pointers and own nothing, so whatever is registered must
 * stay alive until it is removed. TevDisplayRepresentationMap owns the lists it hands to the last
 * of these tables: it is filled by read or add, then registerAll applies it, and unregisterAll
 * must run before it is destroyed.
 */
#include "tevbase/registries.h"

#include "zk/rx/object.h"
#include "zk/rx/dictionary.h"
#include "zk/trace.h"
#include "zk/win/registry.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <utility>

namespace {

struct Registries {
    std::vector<std::pair<ZkRxClass*, int>> persistentIds; // in registration order
    std::vector<ZkRxClass*> styleClasses;
    std::vector<TevClassificationManager*> classifications;
    std::vector<std::pair<ZkRxClass*, const std::vector<std::string>*>> displayReps;
    Zkad::ErrorStatus lastError = Zkad::eOk;
};

// The structure is made on first use and never deleted, so a call from another static object's
// constructor or destructor finds it whatever order those run in.
Registries& registries() {
    static Registries* r = new Registries;
    return *r;
}

template <class Vec, class Pred> auto findIf(Vec& v, Pred p) {
    return std::find_if(v.begin(), v.end(), p);
}

} // namespace

Zkad::ErrorStatus tevRegisterPersistentId(ZkRxClass* cls, int id) {
    if (!cls) return Zkad::eNullObjectPointer;
    auto& ids = registries().persistentIds;
    // Both halves of the pair must be free, which leaves each lookup direction one answer: with A
    // filed under 7, filing B under 7 or A under 8 gives eDuplicateKey.
    if (findIf(ids, [&](auto& e) { return e.first == cls || e.second == id; }) != ids.end())
        return Zkad::eDuplicateKey;
    ids.emplace_back(cls, id);
    zkTrace("PersistentId.register " + cls->name() + " " + std::to_string(id));
    return Zkad::eOk;
}

Zkad::ErrorStatus tevUnregisterPersistentId(ZkRxClass* cls) {
    auto& ids = registries().persistentIds;
    auto it = findIf(ids, [&](auto& e) { return e.first == cls; });
    if (it == ids.end()) return Zkad::eKeyNotFound;
    // Traced before the erase, because erasing invalidates the iterator the number is read from.
    zkTrace("PersistentId.unregister " + cls->name() + " " + std::to_string(it->second));
    ids.erase(it);
    return Zkad::eOk;
}

int tevPersistentIdOf(const ZkRxClass* cls) {
    auto& ids = registries().persistentIds;
    auto it = findIf(ids, [&](auto& e) { return e.first == cls; });
    return it == ids.end() ? -1 : it->second;
}

ZkRxClass* tevClassOfPersistentId(int id) {
    auto& ids = registries().persistentIds;
    auto it = findIf(ids, [&](auto& e) { return e.second == id; });
    return it == ids.end() ? nullptr : it->first;
}

Zkad::ErrorStatus tevRegisterStyleClass(ZkRxClass* cls) {
    if (!cls) return Zkad::eNullObjectPointer;
    auto& v = registries().styleClasses;
    if (std::find(v.begin(), v.end(), cls) != v.end()) return Zkad::eDuplicateKey;
    v.push_back(cls);
    zkTrace("StyleClass.register " + cls->name());
    return Zkad::eOk;
}

Zkad::ErrorStatus tevUnregisterStyleClass(ZkRxClass* cls) {
    auto& v = registries().styleClasses;
    auto it = std::find(v.begin(), v.end(), cls);
    if (it == v.end()) return Zkad::eKeyNotFound;
    v.erase(it);
    zkTrace("StyleClass.unregister " + cls->name());
    return Zkad::eOk;
}

// Returns a copy, so a caller may register or unregister style classes while looping over the
// result.
std::vector<ZkRxClass*> tevStyleClasses() {
    return registries().styleClasses;
}

Zkad::ErrorStatus tevRegisterClassificationManager(TevClassificationManager* manager) {
    if (!manager) return Zkad::eNullObjectPointer;
    auto& v = registries().classifications;
    if (std::find(v.begin(), v.end(), manager) != v.end()) return Zkad::eDuplicateKey;
    v.push_back(manager);
    zkTrace("Classification.register " + manager->classificationText());
    return Zkad::eOk;
}

Zkad::ErrorStatus tevUnregisterClassificationManager(TevClassificationManager* manager) {
    auto& v = registries().classifications;
    auto it = std::find(v.begin(), v.end(), manager);
    if (it == v.end()) return Zkad::eKeyNotFound;
    v.erase(it);
    // The text is read from the manager after its entry has gone, so a manager must be
    // unregistered while it still exists.
    zkTrace("Classification.unregister " + manager->classificationText());
    return Zkad::eOk;
}

std::vector<TevClassificationManager*> tevClassificationManagers() {
    return registries().classifications;
}

Zkad::ErrorStatus tevRegisterDisplayRepresentations(ZkRxClass* cls,
                                                    const std::vector<std::string>* names) {
    if (!cls || !names) return Zkad::eNullObjectPointer;
    auto& v = registries().displayReps;
    if (findIf(v, [&](auto& e) { return e.first == cls; }) != v.end()) return Zkad::eDuplicateKey;
    v.emplace_back(cls, names);
    zkTrace("DisplayReps.register " + cls->name());
    return Zkad::eOk;
}

Zkad::ErrorStatus tevUnregisterDisplayRepresentations(ZkRxClass* cls) {
    auto& v = registries().displayReps;
    auto it = findIf(v, [&](auto& e) { return e.first == cls; });
    if (it == v.end()) return Zkad::eKeyNotFound;
    v.erase(it);
    zkTrace("DisplayReps.unregister " + cls->name());
    return Zkad::eOk;
}

const std::vector<std::string>* tevDisplayRepresentationsOf(const ZkRxClass* cls) {
    auto& v = registries().displayReps;
    auto it = findIf(v, [&](auto& e) { return e.first == cls; });
    return it == v.end() ? nullptr : it->second;
}

TevDisplayRepresentationMap::~TevDisplayRepresentationMap() {
    for (auto& entry : entries_)
        delete entry.second;
}

void TevDisplayRepresentationMap::read(ZkRegKey* appKey) {
    ZkRegKey* reps = appKey ? appKey->open("DisplayRepresentations") : nullptr;
    if (!reps) return;
    std::string className;
    for (size_t i = 0; reps->enumSubKey(i, className); ++i) {
        ZkRxObject* found = zkrxClassDictionary()->at(className);
        // The dictionary hands back a plain object, so its kind is checked before the cast to a
        // class descriptor.
        if (!found || !found->isKindOf(ZkRxClass::desc())) continue;
        auto* cls = static_cast<ZkRxClass*>(found);
        // Checked before the list is allocated: emplace on a taken key inserts nothing, and the
        // new list would then have no owner.
        if (entries_.count(cls)) continue;
        auto* names = new std::vector<std::string>;
        ZkRegKey* classKey = reps->open(className);
        std::string rep;
        // A class subkey that cannot be opened still gets an entry, with an empty list.
        for (size_t j = 0; classKey && classKey->enumSubKey(j, rep); ++j)
            names->push_back(rep);
        entries_.emplace(cls, names);
    }
}

void TevDisplayRepresentationMap::add(ZkRxClass* cls, const std::vector<std::string>& names) {
    if (!cls || entries_.count(cls)) return;
    entries_.emplace(cls, new std::vector<std::string>(names));
}

void TevDisplayRepresentationMap::registerAll() const {
    for (const auto& entry : entries_)
        tevRegisterDisplayRepresentations(entry.first, entry.second);
}

void TevDisplayRepresentationMap::unregisterAll() {
    for (auto& entry : entries_) {
        // The registry lets go of the list before it is freed. Clearing the map afterwards leaves
        // the destructor nothing to delete a second time.
        tevUnregisterDisplayRepresentations(entry.first);
        delete entry.second;
    }
    entries_.clear();
}

void tevReportError(Zkad::ErrorStatus es, const std::string& where) {
    // Each report replaces the one before, so only the latest can be asked for.
    registries().lastError = es;
    std::fprintf(stderr, "%s: %s (%d)\n", where.c_str(), Zkad::errorStatusText(es),
                 static_cast<int>(es));
}

Zkad::ErrorStatus tevLastReportedError() {
    return registries().lastError;
}
void tevClearReportedError() {
    registries().lastError = Zkad::eOk;
}
