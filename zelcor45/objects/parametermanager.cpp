/*
 * Keeps the list of a drawing's parameters and mirrors them as nodes in a dimension system.
 * build() fills the list from the drawing's dictionary and then creates the nodes; later additions
 * and removals change list and system together. evaluate() walks the list in its stored order, so
 * sortByDependencies() decides which values are worked out first. The list holds ids, and records
 * are opened just for the step that needs them. The free functions at the end find the manager
 * through the installed frame access and do nothing when there is none.
 */
#include "zelcor45/objects/parametermanager.h"

#include "dcm2d/dcm2d.h"
#include "zelcor45/objects/frameaccess.h"
#include "zelcor45/objects/parameter.h"
#include "zelcor45/objects/session.h"
#include "zelcor45/solving/parameteraccess.h"
#include "zk/db/database.h"
#include "zk/db/dictionary.h"

#include <algorithm>

namespace {

constexpr const char* kParametersDictionary = "TEVB_COLPARAMETERS";

bool contains(const std::vector<ZkDbObjectId>& ids, const ZkDbObjectId& id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Opens id for read as a parameter: its open status, 46 when it is of another class.
Zkad::ErrorStatus checkParameter(const ZkDbObjectId& id) {
    TevbDbColParameter* p = nullptr;
    Zkad::ErrorStatus es = TevbDbColParameter::openAndCast(p, id, ZkDb::kForRead);
    // The pointer is open only after eOk, so a failed open leaves nothing to close.
    if (es == Zkad::eOk) p->close();
    return es;
}

} // namespace

ZelcorParameterManager::ZelcorParameterManager(ZkDbDatabase* db) : database_(db) {}

ZelcorParameterManager::~ZelcorParameterManager() {
    if (system_) DCM_delete_dimension_system(system_);
}

Zkad::ErrorStatus ZelcorParameterManager::build() {
    if (system_) return Zkad::eOk;
    ZelcorSession* session = database_ ? tevbGetSession(database_) : nullptr;
    if (!session) return Zkad::eOk;
    ZkDbObjectPointer<ZkDbDictionary> nod(database_->namedObjectsDictionaryId(), ZkDb::kForRead);
    ZkDbObjectId dictId;
    if (!nod || nod->getAt(kParametersDictionary, dictId) != Zkad::eOk) return Zkad::eOk;
    // Each dictionary is closed as soon as its ids are read, so none is held open while the
    // parameters are opened for write below.
    nod.close();
    ZkDbObjectPointer<ZkDbDictionary> dict(dictId, ZkDb::kForRead);
    if (!dict) return Zkad::eOk;
    std::vector<ZkDbObjectId> ids;
    for (const ZkDbDictionary::Entry& e : dict->entries())
        ids.push_back(e.id);
    dict.close();
    // Without addNow this fills only the list; the nodes follow below in two passes, once the list
    // is complete.
    for (const ZkDbObjectId& id : ids)
        registerParameterId(id, false);
    // An expression read before the parameters it names has no equation yet.
    for (const ZkDbObjectId& id : ids) {
        ZkDbObjectPointer<TevbDbColParameter> p(id, ZkDb::kForWrite);
        if (!p) continue;
        TevbImpColParameter* imp = p->getImpForWrite();
        // Only a parameter that has text but no equation is parsed again; an empty expression
        // stays as it is.
        if (imp && !imp->equation() && !imp->expression().empty())
            imp->setExpressionText(imp->expression(), true);
    }
    system_ = DCM_create_dimension_system(1e-8, 1000.0);
    session->begin();
    // Two passes over all ids, because an equation may name a parameter further down the list.
    // With a = b * 2 listed before b, mode 1 has made the variables of both before mode 2 adds the
    // equation of a.
    for (int mode : {1, 2})
        for (const ZkDbObjectId& id : ids) {
            TevbDbColParameter* p = nullptr;
            Zkad::ErrorStatus es = session->openPlain(p, id, ZkDb::kForWrite);
            // eObjectFromSession also delivers a usable pointer, but that object belongs to the
            // session. Only an object opened here, with eOk, is closed below.
            if (es != Zkad::eOk && es != Zkad::eObjectFromSession) continue;
            p->addToSolver(system_, mode);
            if (es == Zkad::eOk) p->close();
        }
    session->end();
    return Zkad::eOk;
}

Zkad::ErrorStatus ZelcorParameterManager::registerParameter(TevbDbColParameter* parameter,
                                                            bool addNow) {
    if (!parameter) return Zkad::eNullObjectPointer;
    const ZkDbObjectId id = parameter->objectId();
    // A listed parameter returns here even with addNow, so a second call cannot add its nodes
    // twice.
    if (isRegistered(id)) return Zkad::eOk;
    registered_.push_back(id);
    if (!addNow) return Zkad::eOk;
    // The same two values as in build(), so the system is alike whichever of the two makes it.
    if (!system_) system_ = DCM_create_dimension_system(1e-8, 1000.0);
    ZelcorSession* session = tevbGetSession(database_);
    if (session) session->begin();
    // The nodes are the registry's, not the record's: a read open is enough.
    if (const TevbImpColParameter* imp = parameter->getImpForRead())
        const_cast<TevbImpColParameter*>(imp)->addToSolver(system_, 0);
    if (session) session->end();
    return Zkad::eOk;
}

Zkad::ErrorStatus ZelcorParameterManager::unregisterParameter(TevbDbColParameter* parameter) {
    if (!parameter) return Zkad::eNullObjectPointer;
    const ZkDbObjectId id = parameter->objectId();
    if (!isRegistered(id)) return Zkad::eOk;
    // The id leaves the list before the system is looked at, so this also works while no system
    // has been made.
    registered_.erase(std::remove(registered_.begin(), registered_.end(), id), registered_.end());
    if (!system_) return Zkad::eOk;
    const TevbImpColParameter* imp = parameter->getImpForRead();
    if (!imp) return Zkad::eOk;
    TevbImpColParameter* w = const_cast<TevbImpColParameter*>(imp);
    // The two equations go before the variable they refer to. Each node pointer is cleared right
    // after its node is erased, so the parameter keeps no pointer to a freed node.
    if (auto* e = static_cast<DCM_e_node*>(imp->equationNode())) {
        DCM_erase_e(system_, e);
        w->setEquationNode(nullptr);
    }
    if (auto* e = static_cast<DCM_e_node*>(imp->fixNode())) {
        DCM_erase_e(system_, e);
        w->setFixNode(nullptr);
    }
    if (auto* v = static_cast<DCM_v_node*>(imp->variableNode())) {
        DCM_erase_v(system_, v);
        w->setVariableNode(nullptr);
    }
    return Zkad::eOk;
}

Zkad::ErrorStatus ZelcorParameterManager::evaluate() {
    // A nested call, made while values are being passed on, ends here with eOk. The flag is
    // cleared at the end of the method, so a return added in between must clear it too.
    if (busy_) return Zkad::eOk;
    busy_ = true;
    // The loops run over a copy, so a change to the registered list during the evaluation cannot
    // invalidate them.
    const std::vector<ZkDbObjectId> order = registered_;
    for (const ZkDbObjectId& pid : order) {
        std::vector<ZkDbObjectId> released;
        {
            ZkDbObjectPointer<TevbDbColParameter> p(pid, ZkDb::kForWrite);
            if (!p) continue;
            released.push_back(pid);
            p->unfix();
        }
        // Parameters that use pid must be free as well, or they would hold it at its old value.
        // With a, b = a * 2 and c = 5, the round for a releases a and b while c stays held.
        for (const ZkDbObjectId& qid : order) {
            if (qid == pid) continue;
            ZkDbObjectPointer<TevbDbColParameter> q(qid, ZkDb::kForRead);
            if (!q) continue;
            std::vector<ZkDbObjectId> deps;
            q->getDependencies(deps);
            // Opened for read first and upgraded only when it uses pid, so unrelated parameters
            // are not opened for write.
            if (!contains(deps, pid) || q->upgradeOpen() != Zkad::eOk) continue;
            released.push_back(qid);
            q->unfix();
        }
        if (!system_) continue;
        DCM_evaluate(system_, 0, nullptr, 1);
        for (const ZkDbObjectId& id : released) {
            ZkDbObjectPointer<TevbDbColParameter> r(id, ZkDb::kForWrite);
            if (r) r->fix();
        }
    }
    busy_ = false;
    return Zkad::eOk;
}

bool ZelcorParameterManager::isRegistered(const ZkDbObjectId& id) const {
    return contains(registered_, id);
}

void ZelcorParameterManager::appendRegisteredIds(std::vector<ZkDbObjectId>& ids) const {
    ids.insert(ids.end(), registered_.begin(), registered_.end());
}

Zkad::ErrorStatus ZelcorParameterManager::registerParameterId(const ZkDbObjectId& id, bool addNow) {
    TevbDbColParameter* p = nullptr;
    Zkad::ErrorStatus es = TevbDbColParameter::openAndCast(p, id, ZkDb::kForRead);
    if (es != Zkad::eOk) return es;
    es = registerParameter(p, addNow);
    p->close();
    return es;
}

Zkad::ErrorStatus ZelcorParameterManager::unregisterParameterId(const ZkDbObjectId& id) {
    // A parameter that cannot be opened keeps its place in the list: its solver nodes are
    // erased only with it, so the list never drops a parameter whose nodes are still in the
    // system.
    TevbDbColParameter* p = nullptr;
    if (TevbDbColParameter::openAndCast(p, id, ZkDb::kForWrite) != Zkad::eOk) return Zkad::eOk;
    unregisterParameter(p);
    p->close();
    return Zkad::eOk;
}

void ZelcorParameterManager::sortByDependencies() {
    const ZelcorParameterAccess* access = zelcorParameterAccess();
    std::vector<ZkDbObjectId> sorted;
    // Holds every id that was entered: placed, still on the stack, or found to be no parameter.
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
            // Without an installed access the dependencies stay empty, and the parameters keep
            // their present order.
            if (access) access->parameterDependencies(id, f.deps);
            stack.push_back(std::move(f));
        };
        enter(start);
        while (!stack.empty()) {
            Frame& top = stack.back();
            if (top.next < top.deps.size()) {
                // Copied out because enter() may grow the stack and leave top dangling; the loop
                // then fetches top anew. For c using b and b using a, the stack grows c, b, a and
                // the ids are placed as a, b, c.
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
    // This reorders the stored list and not just the answer, so later evaluations follow the new
    // order too.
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
