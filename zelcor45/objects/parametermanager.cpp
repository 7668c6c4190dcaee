#include "zelcor45/objects/parametermanager.h"

#include "zelcor45/objects/frameaccess.h"
#include "zelcor45/solving/parameteraccess.h"
#include "zk/db/database.h"
#include "zk/db/dictionary.h"
#include "zk/rx/dictionary.h"

#include <algorithm>

namespace {

constexpr const char* kParameterClassName = "TevbDbColParameter";
constexpr const char* kParametersDictionary = "TEVB_COLPARAMETERS";

bool contains(const std::vector<ZkDbObjectId>& ids, const ZkDbObjectId& id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Opens id for read as a parameter: its open status, 46 when it is of another class (or the
// module has no parameter class yet).
Zkad::ErrorStatus checkParameter(const ZkDbObjectId& id) {
    ZkDbObjectPointer<ZkDbObject> obj(id, ZkDb::kForRead);
    if (!obj) return obj.openStatus();
    ZkRxObject* entry = zkrxClassDictionary()->at(kParameterClassName);
    const bool isClass = entry && entry->isKindOf(ZkRxClass::desc());
    if (!isClass || !obj->isKindOf(static_cast<ZkRxClass*>(entry))) return Zkad::eWrongObjectType;
    return Zkad::eOk;
}

} // namespace

ZelcorParameterManager::ZelcorParameterManager(ZkDbDatabase* db) : database_(db) {}

ZelcorParameterManager::~ZelcorParameterManager() = default;

Zkad::ErrorStatus ZelcorParameterManager::build() {
    if (!database_ || !tevbGetSession(database_)) return Zkad::eOk;
    ZkDbObjectPointer<ZkDbDictionary> nod(database_->namedObjectsDictionaryId(), ZkDb::kForRead);
    ZkDbObjectId dictId;
    if (!nod || nod->getAt(kParametersDictionary, dictId) != Zkad::eOk) return Zkad::eOk;
    nod.close();
    ZkDbObjectPointer<ZkDbDictionary> dict(dictId, ZkDb::kForRead);
    if (!dict) return Zkad::eOk;
    std::vector<ZkDbObjectId> ids;
    for (const ZkDbDictionary::Entry& e : dict->entries())
        ids.push_back(e.id);
    dict.close();
    for (const ZkDbObjectId& id : ids)
        registerParameterId(id, false);
    return Zkad::eOk;
}

bool ZelcorParameterManager::isRegistered(const ZkDbObjectId& id) const {
    return contains(registered_, id);
}

void ZelcorParameterManager::appendRegisteredIds(std::vector<ZkDbObjectId>& ids) const {
    ids.insert(ids.end(), registered_.begin(), registered_.end());
}

// Adding the parameter to the drawing's parameter system joins here with the solver kit.
Zkad::ErrorStatus ZelcorParameterManager::registerParameterId(const ZkDbObjectId& id,
                                                              bool /*addNow*/) {
    Zkad::ErrorStatus es = checkParameter(id);
    if (es != Zkad::eOk) return es;
    if (!isRegistered(id)) registered_.push_back(id);
    return Zkad::eOk;
}

Zkad::ErrorStatus ZelcorParameterManager::unregisterParameterId(const ZkDbObjectId& id) {
    registered_.erase(std::remove(registered_.begin(), registered_.end(), id), registered_.end());
    return Zkad::eOk;
}

void ZelcorParameterManager::sortByDependencies() {
    const ZelcorParameterAccess* access = zelcorParameterAccess();
    std::vector<ZkDbObjectId> sorted;
    std::vector<ZkDbObjectId> marked;
    // Depth first without recursion, so that a long chain of parameters cannot exhaust the
    // stack: each frame is an id and the dependencies still to walk.
    struct Frame {
        ZkDbObjectId id;
        std::vector<ZkDbObjectId> deps;
        size_t next = 0;
    };
    for (const ZkDbObjectId& start : registered_) {
        if (contains(marked, start)) continue;
        std::vector<Frame> stack;
        auto enter = [&](const ZkDbObjectId& id) {
            marked.push_back(id);
            Frame f{id, {}, 0};
            if (checkParameter(id) != Zkad::eOk) return; // no parameter: not placed
            if (access) access->parameterDependencies(id, f.deps);
            stack.push_back(std::move(f));
        };
        enter(start);
        while (!stack.empty()) {
            Frame& top = stack.back();
            if (top.next < top.deps.size()) {
                ZkDbObjectId dep = top.deps[top.next++];
                if (!contains(marked, dep)) enter(dep);
                continue;
            }
            sorted.push_back(top.id);
            stack.pop_back();
        }
    }
    registered_.swap(sorted);
}

namespace {
ZelcorParameterManager* managerOf(ZkDbDatabase* db);
} // namespace

void tevbAddParameterById(const ZkDbObjectId& id) {
    if (id.isNull()) return;
    if (ZelcorParameterManager* m = managerOf(id.database())) m->registerParameterId(id, true);
}

void tevbRemoveParameterById(const ZkDbObjectId& id) {
    if (id.isNull()) return;
    if (ZelcorParameterManager* m = managerOf(id.database())) m->unregisterParameterId(id);
}

void tevbGetParameters(ZkDbDatabase* db, std::vector<ZkDbObjectId>& ids, bool sortFirst) {
    ZelcorParameterManager* m = managerOf(db);
    if (!m) return;
    if (sortFirst) m->sortByDependencies();
    m->appendRegisteredIds(ids);
}

void tevbSortParameters(ZkDbDatabase* db) {
    if (ZelcorParameterManager* m = managerOf(db)) m->sortByDependencies();
}

namespace {
ZelcorParameterManager* managerOf(ZkDbDatabase* db) {
    const ZelcorFrameAccess* access = zelcorFrameAccess();
    return db && access ? access->parameterManager(db) : nullptr;
}
} // namespace
