/*
 * Keeps a directed graph of which objects depend on which, and uses it to update dependants after
 * a change, to tell them that what they rely on is erased, and to collect objects that hang
 * together. Edges run from a dependency to its dependant. A change enters through updateObject,
 * which relinks the object's incoming edges and hands its dependants to propagate; closing each of
 * those comes back to updateObject, so the two share one visited list through running_. index_
 * finds the node for an object id and has to change together with graph_. The connected walks
 * follow edges both ways and filter the result afterwards.
 */
#include "zelcor45/objects/graphmanager.h"

#include "zelcor45/objects/geometry.h"
#include "zelcor45/objects/limits.h"
#include "zelcor45/objects/parameter.h"
#include "zelcor45/objects/profile.h"

#include "zelcor45/objects/colobject.h"
#include "zelcor45/objects/frameaccess.h"
#include "zk/rx/dictionary.h"

#include <algorithm>
#include <initializer_list>

// The base is given only the handle; id_ keeps the object id, which the index lookups and the
// opens need. The static_casts from in(i) and out(i) hold only as long as every node put in graph_
// is a Node.
class ZelcorGraphManager::Node : public ZkDbGraphNode {
public:
    explicit Node(const ZkDbObjectId& id) : ZkDbGraphNode(id.handle()), id_(id) {}
    const ZkDbObjectId& id() const { return id_; }

private:
    ZkDbObjectId id_;
};

namespace {

bool contains(const std::vector<ZkDbObjectId>& ids, const ZkDbObjectId& id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// A class of the family by name; null while the module has no such class.
const ZkRxClass* classNamed(const char* name) {
    ZkRxObject* entry = zkrxClassDictionary()->at(name);
    return entry && entry->isKindOf(ZkRxClass::desc()) ? static_cast<ZkRxClass*>(entry) : nullptr;
}

// False for a null object and also while the class name is not registered, so an unregistered name
// never stops a walk and keepOnly with such a name drops everything.
bool isOfClass(const ZkDbObject* obj, const char* name) {
    const ZkRxClass* cls = classNamed(name);
    return obj && cls && obj->isKindOf(cls);
}

bool isOfAnyClass(const ZkDbObject* obj, std::initializer_list<const char*> names) {
    return std::any_of(names.begin(), names.end(),
                       [&](const char* name) { return isOfClass(obj, name); });
}

// Whether id opens for read as an object of the named class.
bool opensAs(const ZkDbObjectId& id, const char* name) {
    ZkDbObjectPointer<ZkDbObject> obj(id, ZkDb::kForRead);
    return obj && isOfClass(obj.object(), name);
}

} // namespace

ZelcorGraphManager::ZelcorGraphManager() = default;

ZelcorGraphManager::~ZelcorGraphManager() {
    // The index holds plain pointers to the graph's nodes, so it is emptied before the graph lets
    // go of them.
    index_.clear();
    graph_.reset();
}

ZelcorGraphManager::Node* ZelcorGraphManager::nodeOf(const ZkDbObjectId& id) const {
    auto it = index_.find(id);
    return it == index_.end() ? nullptr : it->second;
}

void ZelcorGraphManager::collectDependencies(ZkDbObject* obj,
                                             std::vector<ZkDbObjectId>& ids) const {
    if (TevbDbColObject* col = TevbDbColObject::cast(obj))
        col->registerDependencies(ids);
    else if (TevbDbColParameter* parameter = TevbDbColParameter::cast(obj))
        parameter->getDependencies(ids);
}

// Adds edges without clearing old ones. A dependency without a node yet is skipped: a line added
// before its end point gets no edge from that point until updateObject runs for the line. An
// object naming itself gets no edge.
void ZelcorGraphManager::linkDependencies(ZkDbObject* obj, Node* node) {
    std::vector<ZkDbObjectId> ids;
    collectDependencies(obj, ids);
    for (const ZkDbObjectId& dep : ids)
        if (Node* from = nodeOf(dep))
            if (from != node) graph_.addEdge(from, node);
}

void ZelcorGraphManager::addObject(ZkDbObject* obj) {
    if (!obj) return;
    ZkDbObjectId id = obj->objectId();
    // An id added again gets a fresh node; the old one leaves the index first, so that no lookup
    // can return a deleted node.
    if (Node* old = nodeOf(id)) {
        index_.erase(id);
        graph_.delNode(old);
    }
    auto* node = new Node(id);
    graph_.addNode(node);
    index_[id] = node;
    linkDependencies(obj, node);
}

void ZelcorGraphManager::updateObject(ZkDbObject* obj) {
    if (!obj) return;
    Node* node = nodeOf(obj->objectId());
    // Nodes are made by addObject only; an object without one is neither added nor propagated
    // here.
    if (!node) {
        std::vector<ZkDbObjectId> ids;
        collectDependencies(obj, ids);
        return;
    }
    // Only the incoming edges are rebuilt, as they come from this object's own dependencies. The
    // outgoing ones were declared by the dependants and stay.
    node->disconnectIn();
    linkDependencies(obj, node);
    // The ids are copied out before anything is propagated, since closing a dependant can relink
    // or remove nodes while the loop below runs.
    std::vector<ZkDbObjectId> dependents;
    for (int i = 0; i < node->numOut(); ++i) {
        const ZkDbObjectId& id = static_cast<Node*>(node->out(i))->id();
        if (!contains(dependents, id)) dependents.push_back(id);
    }
    // Under a lock the edges above are still brought up to date, but no dependant is updated, and
    // nothing is remembered here for later.
    if (lockCount_ > 0) return;
    // The object that changed counts as visited: a cycle back to it ends there, also when it is
    // closed by now (its close notice is what called this).
    std::vector<ZkDbObjectId> own;
    // A nested call joins the list of the run in progress; only the outermost uses its own. With A
    // -> B -> C, a change of A visits A, then B; closing B comes back here and visits C from the
    // same list, so the loop in propagate then finds C done and does not update it twice.
    std::vector<ZkDbObjectId>& visited = running_ ? *running_ : own;
    if (!contains(visited, obj->objectId())) visited.push_back(obj->objectId());
    std::vector<ZkDbObjectId>* outer = running_;
    running_ = &visited;
    for (const ZkDbObjectId& id : dependents)
        propagate(id, visited);
    // Put back because running_ may point at the local list, which ends with this call.
    running_ = outer;
}

// Updates one dependant and then, depth first, what depends on it. An id that does not open for
// write as a TevbDbColObject ends its branch: it is not marked visited and its own dependants are
// not followed from here.
void ZelcorGraphManager::propagate(const ZkDbObjectId& id, std::vector<ZkDbObjectId>& visited) {
    if (lockCount_ > 0 || id.isNull() || contains(visited, id)) return;
    TevbDbColObject* obj = nullptr;
    if (TevbDbColObject::openAndCast(obj, id, ZkDb::kForWrite) != Zkad::eOk) return;
    // Visited before the close: the close's notice comes back here and must find it so.
    visited.push_back(id);
    std::vector<ZkDbObjectId>* outer = running_;
    running_ = &visited;
    obj->update();
    obj->close();
    running_ = outer;
    // The close may have changed the graph: the node is looked up again.
    Node* node = nodeOf(id);
    if (!node) return;
    std::vector<ZkDbObjectId> dependents;
    for (int i = 0; i < node->numOut(); ++i)
        dependents.push_back(static_cast<Node*>(node->out(i))->id());
    for (const ZkDbObjectId& dep : dependents)
        propagate(dep, visited);
}

void ZelcorGraphManager::eraseDependents(ZkDbObject* obj) {
    if (!obj) return;
    Node* node = nodeOf(obj->objectId());
    if (!node) return;
    // Copied first, because ownerErased may erase a dependant and so change the edges being read.
    // Dependants that do not open for write are passed over.
    std::vector<ZkDbObjectId> dependents;
    for (int i = 0; i < node->numOut(); ++i)
        dependents.push_back(static_cast<Node*>(node->out(i))->id());
    for (const ZkDbObjectId& id : dependents) {
        ZkDbObjectPointer<ZkDbObject> dep(id, ZkDb::kForWrite);
        if (!dep) continue;
        Zkad::ErrorStatus result = Zkad::eOk;
        if (TevbDbColObject* col = TevbDbColObject::cast(dep.object()))
            col->ownerErased(obj, true, result);
        else if (TevbDbColParameter* parameter = TevbDbColParameter::cast(dep.object()))
            parameter->ownerErased(obj, true, result);
    }
    // Erasing the dependants may have taken the node away.
    if (Node* still = nodeOf(obj->objectId())) still->disconnectAll();
}

void ZelcorGraphManager::removeObject(const ZkDbObjectId& id) {
    Node* node = nodeOf(id);
    if (!node) return;
    index_.erase(id);
    graph_.delNode(node);
}

void ZelcorGraphManager::removeObject(ZkDbObject* obj) {
    if (obj) removeObject(obj->objectId());
}

// Direct dependants only, appended to what out already holds, without duplicates. A null id or one
// without a node adds nothing.
void ZelcorGraphManager::collectDependents(const ZkDbObjectId& id,
                                           std::vector<ZkDbObjectId>& out) const {
    Node* node = id.isNull() ? nullptr : nodeOf(id);
    if (!node) return;
    for (int i = 0; i < node->numOut(); ++i) {
        const ZkDbObjectId& dep = static_cast<Node*>(node->out(i))->id();
        if (!contains(out, dep)) out.push_back(dep);
    }
}

// Depth first over outgoing edges. What is already in out is neither added nor followed, which
// ends cycles but also means that ids passed in cut the walk short. In a cycle A -> B -> A,
// starting at A gives B, A: the start itself can be in the result.
void ZelcorGraphManager::collectAllDependents(const ZkDbObjectId& id,
                                              std::vector<ZkDbObjectId>& out) const {
    // An id is looked at once: before it is appended, not on entry, or the walk would stop at
    // the dependant it has just appended.
    if (id.isNull()) return;
    Node* node = nodeOf(id);
    if (!node) return;
    for (int i = 0; i < node->numOut(); ++i) {
        const ZkDbObjectId dep = static_cast<Node*>(node->out(i))->id();
        if (contains(out, dep)) continue;
        out.push_back(dep);
        collectAllDependents(dep, out);
    }
}

// Walks dependencies and dependants alike, so the start can come back as a neighbour of its
// neighbour: from a point with an unprojected line on it, out becomes the line and then the point.
// Ids already in out are not followed again, which ends the recursion.
void ZelcorGraphManager::collectConnected(const ZkDbObjectId& id,
                                          std::vector<ZkDbObjectId>& out) const {
    if (id.isNull()) return;
    Node* node = nodeOf(id);
    if (!node) return;
    std::vector<ZkDbObjectId> neighbours;
    for (int i = 0; i < node->numIn(); ++i)
        neighbours.push_back(static_cast<Node*>(node->in(i))->id());
    for (int i = 0; i < node->numOut(); ++i)
        neighbours.push_back(static_cast<Node*>(node->out(i))->id());
    std::vector<ZkDbObjectId> added;
    for (const ZkDbObjectId& n : neighbours) {
        ZkDbObjectPointer<ZkDbObject> obj(n, ZkDb::kForRead);
        if (!obj) continue;
        // These classes are shared by otherwise unrelated objects or bound them, so they are left
        // out and not walked through; a work plane, for one, would link all the geometry that
        // depends on it.
        const bool stops = isOfAnyClass(obj.object(), {"TevbDbColWorkPlane", "TevbDbColConnector",
                                                       "TevbDbColModifier", "TevbDbColBlock",
                                                       "TevbDbColParameter"});
        if (!stops && !contains(added, n) && !contains(out, n)) {
            added.push_back(n);
            out.push_back(n);
        }
        // Lets an extrusion in even if the list above stopped it. The look into out keeps one that
        // was just added from being added twice.
        if (isOfClass(obj.object(), "TevbDbColModExtrusion") && !contains(out, n)) {
            added.push_back(n);
            out.push_back(n);
        }
    }
    for (const ZkDbObjectId& n : added) {
        // Geometry projected from elsewhere ends the walk.
        bool projected = false;
        {
            // Projected geometry stays in out but its neighbours are not followed. What does not
            // open as a TevbDbColGeometry counts as not projected. The block closes the object
            // before the recursion opens others.
            ZkDbObjectPointer<TevbDbColGeometry> g(n, ZkDb::kForRead);
            projected = g && g->isProjected();
        }
        if (!projected) collectConnected(n, out);
        if (opensAs(n, "TevbDbColModExtrusion")) collectConnected(n, out);
    }
}

// Filters the whole of out, including ids the caller had in it before the walk. Going from the
// end, an erase moves only entries already looked at; for three entries i is 2, 1, 0, and an empty
// list never enters the loop.
void ZelcorGraphManager::keepOnly(std::vector<ZkDbObjectId>& out, const char* className) const {
    for (size_t i = out.size(); i-- > 0;)
        if (!opensAs(out[i], className)) out.erase(out.begin() + static_cast<ptrdiff_t>(i));
}

void ZelcorGraphManager::collectConnectedGeometry(const ZkDbObjectId& id,
                                                  std::vector<ZkDbObjectId>& out) const {
    collectConnected(id, out);
    keepOnly(out, "TevbDbColGeometry");
}

void ZelcorGraphManager::collectConnectedDimensions(const ZkDbObjectId& id,
                                                    std::vector<ZkDbObjectId>& out) const {
    collectConnected(id, out);
    keepOnly(out, "TevbDbColDimension");
}

void ZelcorGraphManager::collectConnectedProfiles(const ZkDbObjectId& id,
                                                  std::vector<ZkDbObjectId>& out) const {
    collectConnected(id, out);
    keepOnly(out, "TevbDbColProfile");
}

namespace {
// Drops from out, from its end, what is no `T` open on the plane.
template <class T> void keepOnPlane(std::vector<ZkDbObjectId>& out, const ZkDbObjectId& planeId) {
    for (size_t i = out.size(); i-- > 0;) {
        ZkDbObjectPointer<T> obj(out[i], ZkDb::kForRead);
        if (!obj || obj->workPlaneId() != planeId)
            out.erase(out.begin() + static_cast<ptrdiff_t>(i));
    }
}
} // namespace

void ZelcorGraphManager::collectConnectedGeometryOnPlane(const ZkDbObjectId& id,
                                                         const ZkDbObjectId& planeId,
                                                         std::vector<ZkDbObjectId>& out) const {
    // A null plane returns before the walk and the filter, so out stays exactly as it was passed
    // in.
    if (planeId.isNull()) return;
    collectConnected(id, out);
    keepOnPlane<TevbDbColGeometry>(out, planeId);
}

// Model dimensions, which lie on no plane, are kept as well.
void ZelcorGraphManager::collectConnectedDimensionsOnPlane(const ZkDbObjectId& id,
                                                           const ZkDbObjectId& planeId,
                                                           std::vector<ZkDbObjectId>& out) const {
    if (planeId.isNull()) return;
    collectConnected(id, out);
    for (size_t i = out.size(); i-- > 0;) {
        // Has to come before the plane comparison, which would drop a dimension that lies on no
        // plane.
        if (opensAs(out[i], "TevbDbColModelDimension")) continue;
        ZkDbObjectPointer<TevbDbColDimension> d(out[i], ZkDb::kForRead);
        if (!d || d->workPlaneId() != planeId) out.erase(out.begin() + static_cast<ptrdiff_t>(i));
    }
}

// Profiles whose work plane is the one given.
void ZelcorGraphManager::collectConnectedProfilesOnPlane(const ZkDbObjectId& id,
                                                         const ZkDbObjectId& planeId,
                                                         std::vector<ZkDbObjectId>& out) const {
    if (planeId.isNull()) return;
    collectConnected(id, out);
    keepOnPlane<TevbDbColProfile>(out, planeId);
}

void ZelcorGraphManager::collectConnectedParameters(const ZkDbObjectId& id,
                                                    std::vector<ZkDbObjectId>& out) const {
    collectConnected(id, out);
    keepOnly(out, "TevbDbColParameter");
}

// Changes the stored dependency first and then has updateObject rebuild the object's edges, which
// also updates its dependants unless the graph is locked. Without frame access or a store this is
// eOk with the graph untouched; a failed open is returned after the store call has already been
// made.
Zkad::ErrorStatus ZelcorGraphManager::changeDependency(const ZkDbObjectId& id,
                                                       const ZkDbObjectId& dependencyId, bool add) {
    const ZelcorFrameAccess* access = zelcorFrameAccess();
    if (!access) return Zkad::eOk;
    bool hasStore = false;
    access->changeStoredDependency(id, dependencyId, add, hasStore);
    if (!hasStore) return Zkad::eOk;
    ZkDbObject* obj = nullptr;
    Zkad::ErrorStatus es = zkdbOpenObject(obj, id, ZkDb::kForRead);
    if (es != Zkad::eOk) return es;
    updateObject(obj);
    return obj->close();
}

Zkad::ErrorStatus ZelcorGraphManager::addDependency(const ZkDbObjectId& id,
                                                    const ZkDbObjectId& dependencyId) {
    return changeDependency(id, dependencyId, true);
}

Zkad::ErrorStatus ZelcorGraphManager::removeDependency(const ZkDbObjectId& id,
                                                       const ZkDbObjectId& dependencyId) {
    return changeDependency(id, dependencyId, false);
}

Zkad::ErrorStatus
ZelcorGraphManager::mergeStoredDependencies(const ZkDbObjectId& id,
                                            std::vector<ZkDbObjectId>& ids) const {
    // Without frame access ids stays as it is and the result is eOk.
    const ZelcorFrameAccess* access = zelcorFrameAccess();
    return access ? access->mergeStoredDependencies(id, ids) : Zkad::eOk;
}
