#include "tessaly45/graph/graph.h"

#include "tessaly45/base/drawingdata.h"
#include "tessaly45/graph/graphdata.h"
#include "tessaly45/member/connectioncomponent.h"
#include "tessaly45/member/connectivity.h"
#include "tessaly45/member/member.h"
#include "tevbase/dbrecord.h"
#include "tevbase/dict.h"
#include "tevbase/spatialindex.h"
#include "zk/db/database.h"
#include "zk/db/entity.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/tol.h"

#include <algorithm>
#include <cctype>

namespace {

bool sameNameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Two extents overlap unless, along some axis, one's minimum exceeds the other's maximum by
// more than the point tolerance.
bool extentsOverlap(const ZkDbExtents& a, const ZkDbExtents& b) {
    const double tol = ZkGeContext::gTol.equalPoint();
    return !(a.minPoint.x - b.maxPoint.x > tol || b.minPoint.x - a.maxPoint.x > tol ||
             a.minPoint.y - b.maxPoint.y > tol || b.minPoint.y - a.maxPoint.y > tol ||
             a.minPoint.z - b.maxPoint.z > tol || b.minPoint.z - a.maxPoint.z > tol);
}

// The member index of the member's drawing; null without services or data.
TevSpatialIndex* memberIndexOf(ZkDbDatabase* db) {
    TevbGraphDrawingData* data = tevbDrawingPart<TevbGraphDrawingData>(db);
    return data ? data->getMemberIndex() : nullptr;
}

// A member opened for a graph operation: opened here and closed at the end of the scope, or
// borrowed (the object an undo holds open, which is not ours to close).
class CandidateOpen {
public:
    CandidateOpen(const ZkDbObjectId& id, ZkDbDatabase* db) {
        status_ = TevbDbBuildingServiceMember::openAndCast(member_, id, ZkDb::kForRead);
        if (status_ != Zkad::eWasOpenedForUndo) return;
        TevDbRecord* record = tevDbRecordOf(db);
        ZkDbObject* designated = record ? record->designatedObject() : nullptr;
        auto* member = TevbDbBuildingServiceMember::cast(designated);
        if (!member || member->objectId() != id || !member->isReadEnabled()) return;
        member_ = member;
        borrowed_ = true;
        status_ = Zkad::eOk;
    }
    ~CandidateOpen() {
        if (member_ && !borrowed_) member_->close();
    }
    CandidateOpen(const CandidateOpen&) = delete;
    CandidateOpen& operator=(const CandidateOpen&) = delete;

    Zkad::ErrorStatus status() const { return status_; }
    const TevbDbBuildingServiceMember* member() const { return member_; }

private:
    TevbDbBuildingServiceMember* member_ = nullptr;
    bool borrowed_ = false;
    Zkad::ErrorStatus status_ = Zkad::eOk;
};

// Runs a change of a collection with its manager marked busy; the graph busy status, without
// running it, when the manager is busy already.
template <class Change>
Zkad::ErrorStatus whileNotBusy(TevbRgGraphManager* manager, Change&& change) {
    if (manager && manager->getSuspendFlag()) return Zkad::eGraphBusy;
    TevbRgBusyScope busy(manager);
    return change();
}

// Makes a change in every collection of the list; the last failure of any, else 0.
template <class Change>
Zkad::ErrorStatus inEveryCollection(const std::vector<TevbRgGraphCollection*>& collections,
                                    Change&& change) {
    Zkad::ErrorStatus result = Zkad::eOk;
    for (TevbRgGraphCollection* c : collections) {
        Zkad::ErrorStatus es = change(c);
        if (es != Zkad::eOk) result = es;
    }
    return result;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Busy scope

void TevbRgBusyScope::hold(TevbRgGraphManager* manager) {
    if (manager == manager_) return;
    release();
    if (!manager) return;
    manager_ = manager;
    previous_ = manager->getSuspendFlag();
    manager->setSuspendFlag(true);
}

void TevbRgBusyScope::release() {
    if (!manager_) return;
    manager_->setSuspendFlag(previous_);
    manager_ = nullptr;
    previous_ = false;
}

TevbRgGraphManager* tevbGraphManagerOf(ZkDbDatabase* db, bool create) {
    if (!db) return nullptr;
    TevbGraphDrawingData* data = create ? tevbDrawingPart<TevbGraphDrawingData>(db)
                                        : tevbFindDrawingPart<TevbGraphDrawingData>(db);
    return data ? data->graphManager() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// TevbRgGraphCollection

TevbRgGraphCollection::TevbRgGraphCollection(TevbRgGraphManager* manager, const std::string& name)
    : manager_(manager), name_(name), memberGraph_(std::make_unique<TevbRgNodeMap>()),
      connectorGraph_(std::make_unique<TevbRgNodeMap>()) {
    groupIndex_.rehash(257);
}

TevbRgGraphCollection::~TevbRgGraphCollection() {
    clear();
}

void TevbRgGraphCollection::clear() {
    // The two graphs go whole and together: no adjacency is kept up for nodes that all go.
    TevbRgNodeMap::dropTogether({memberGraph_.get(), connectorGraph_.get()});
    memberGraph_.reset();
    connectorGraph_.reset();
    groupIndex_.clear();
}

Zkad::ErrorStatus TevbRgGraphCollection::setHashSize(int32_t n) {
    memberGraph_->reserve(n);
    connectorGraph_->reserve(n);
    if (groupIndex_.empty() && n > 0) {
        GroupIndex fresh;
        fresh.rehash(static_cast<size_t>(n) + static_cast<size_t>(n) / 5);
        groupIndex_.swap(fresh);
    }
    return Zkad::eOk;
}

TevbRgNodeGroup* TevbRgGraphCollection::findGroup(const ZkDbObjectId& id) const {
    auto it = groupIndex_.find(id);
    return it == groupIndex_.end() ? nullptr : it->second;
}

TevbRgNodeGroup*
TevbRgGraphCollection::findGroupForObject(const TevbDbBuildingServiceMember* member) const {
    return member ? findGroup(member->objectId()) : nullptr;
}

void TevbRgGraphCollection::indexGroup(const ZkDbObjectId& id, TevbRgNodeGroup* group) {
    groupIndex_[id] = group;
}

Zkad::ErrorStatus TevbRgGraphCollection::addMember(const TevbDbBuildingServiceMember* member) {
    if (!member) return Zkad::eNullObjectPointer;
    // A member added twice would leave its first group in the graph with nothing pointing to
    // it, and walks would meet the member twice: the old group goes first.
    if (findGroup(member->objectId())) removeMember(member);
    auto* group = new TevbRgNodeGroup(member);
    memberGraph_->addNode(group);
    indexGroup(member->objectId(), group);
    for (TevbRgNode* sub : group->subNodes()) {
        if (!sub->getGraph()) connectorGraph_->addNode(sub);
        TevbRgNodeMap* map = sub->getGraph();
        const TevbRgNodeList preds = sub->predecessors();
        const TevbRgNodeList succs = sub->successors();
        for (TevbRgNode* p : preds)
            map->addEdge(p, sub);
        for (TevbRgNode* s : succs)
            map->addEdge(sub, s);
    }
    return Zkad::eOk;
}

Zkad::ErrorStatus
TevbRgGraphCollection::addMemberGuarded(const TevbDbBuildingServiceMember* member) {
    return whileNotBusy(manager_, [&] { return addMember(member); });
}

Zkad::ErrorStatus TevbRgGraphCollection::removeMember(const TevbDbBuildingServiceMember* member) {
    if (!member) return Zkad::eOk;
    auto it = groupIndex_.find(member->objectId());
    if (it == groupIndex_.end()) return Zkad::eOk;
    TevbRgNodeGroup* group = it->second;
    groupIndex_.erase(it);
    if (TevbRgNodeMap* map = group->getGraph())
        map->removeNode(group);
    else
        delete group;
    return Zkad::eOk;
}

Zkad::ErrorStatus
TevbRgGraphCollection::removeMemberGuarded(const TevbDbBuildingServiceMember* member) {
    return whileNotBusy(manager_, [&] { return removeMember(member); });
}

namespace {

// A connector's extents, measured when first asked and then kept: the reconnection compares a
// connector of the member with the connectors of every member it lists, and measuring a
// connector bound to its member's geometry costs that geometry's curves each time.
class MeasuredOnce {
public:
    explicit MeasuredOnce(TevbConnectionComponentMember* component) : component_(component) {}
    // Null when the connector cannot be measured.
    const ZkDbExtents* extents() {
        if (!measured_) {
            measured_ = true;
            found_ = component_->getGeomExtents(box_) == Zkad::eOk;
        }
        return found_ ? &box_ : nullptr;
    }

private:
    TevbConnectionComponentMember* component_;
    ZkDbExtents box_;
    bool measured_ = false, found_ = false;
};

// Whether the two connectors' extents overlap: the spatial search joins no others.
bool connectorsMeet(TevbConnectionComponentMember* a, MeasuredOnce& b) {
    ZkDbExtents boxA;
    if (a->getGeomExtents(boxA) != Zkad::eOk) return true; // not measured: joined as kept
    const ZkDbExtents* boxB = b.extents();
    return !boxB || extentsOverlap(boxA, *boxB);
}

} // namespace

Zkad::ErrorStatus TevbRgGraphCollection::connectTo(const TevbDbBuildingServiceMember* member,
                                                   TevbRgNodeGroup* group,
                                                   const TevbDbBuildingServiceMember* candidate,
                                                   TevbRgNodeGroup* candidateGroup, bool& stop) {
    Zkad::ErrorStatus es = Zkad::eNotApplicable; // "nothing decided": the caller keeps its own
    if (candidate->ownerId() != member->ownerId()) return es;
    for (TevbRgNode* j : group->subNodes()) {
        TevbConnectionComponentMember* cj = j->getComponent();
        if (!cj) {
            es = Zkad::eInvalidInput;
            continue;
        }
        ZkDbExtents cjBox;
        cj->getGeomExtents(cjBox);
        if (cj->flags() != 0) {
            // A connector whose position is unknown stops the search for this member.
            stop = true;
            return Zkad::eInvalidInput;
        }
        for (TevbRgNode* k : candidateGroup->subNodes()) {
            TevbConnectionComponentMember* ck = k->getComponent();
            ZkDbExtents ckBox;
            if (ck) ck->getGeomExtents(ckBox);
            if (!ck || ck->flags() != 0) {
                es = Zkad::eInvalidInput;
                continue;
            }
            es = Zkad::eOk;
            if (!extentsOverlap(ckBox, cjBox)) continue;
            if (ck->mayConnect(name_, cj)) {
                k->getGraph()->addEdge(k, j);
                candidateGroup->getGraph()->addEdge(candidateGroup, group);
                indexGroup(member->objectId(), group);
            }
            if (cj->mayConnect(name_, ck)) {
                k->getGraph()->addEdge(j, k);
                candidateGroup->getGraph()->addEdge(group, candidateGroup);
                indexGroup(member->objectId(), group);
            }
        }
    }
    return es;
}

namespace {

// The index's paths near a member measured in its block's coordinates. The index holds the
// extents each path shows in the drawing, so the extents are carried through every indexed
// path of the member (a member inside a block is seen where each reference places the block);
// a member the index does not hold is searched as measured. Each candidate path comes once.
void queryThroughPaths(const TevSpatialIndex& index, const ZkDbObjectId& member,
                       const ZkDbExtents& extents, std::vector<TevObjectPath>& candidates) {
    std::vector<TevObjectPath> paths;
    if (index.getPaths(member, paths) != Zkad::eOk || paths.empty()) {
        index.queryBox(extents.minPoint, extents.maxPoint, candidates);
        return;
    }
    std::vector<TevObjectPath> found;
    for (const TevObjectPath& path : paths) {
        ZkGeMatrix3d xform;
        if (path.getTransform(xform) != Zkad::eOk) continue;
        ZkDbExtents shown = extents;
        shown.transformBy(xform);
        // A member of the drawing's own spaces has one path: its query's answer is the list.
        std::vector<TevObjectPath>& into = paths.size() == 1 ? candidates : found;
        index.queryBox(shown.minPoint, shown.maxPoint, into);
        for (TevObjectPath& p : found)
            if (std::find(candidates.begin(), candidates.end(), p) == candidates.end())
                candidates.push_back(std::move(p));
        found.clear();
    }
}

} // namespace

Zkad::ErrorStatus TevbRgGraphCollection::connectMember(const TevbDbBuildingServiceMember* member) {
    if (!member || member->getConnectionComponentCount() == 0 || member->objectId().isNull())
        return Zkad::eOk;
    Zkad::ErrorStatus result = Zkad::eOk;
    if (!forceSearch_ && useStoredConnections_ &&
        sameNameIgnoringCase(name_, TevbRgGraphManager::defaultCollectionName())) {
        result = reconnectFromStoredConnections(member);
        if (result == Zkad::eOk) return Zkad::eOk;
    }
    TevbRgNodeGroup* group = findGroup(member->objectId());
    if (!group) return result;
    ZkDbDatabase* db = member->database();
    TevSpatialIndex* index = memberIndexOf(db);
    if (!index) return result;

    std::vector<TevObjectPath> candidates;
    if (db->isUndoing()) {
        // The member cannot be measured while the undo restores it: the index answers from
        // the extents it measured last.
        index->getCandidates(member->objectId(), candidates);
    } else {
        ZkDbExtents extents;
        if (member->getGeomExtents(extents) == Zkad::eOk)
            queryThroughPaths(*index, member->objectId(), extents, candidates);
    }
    if (candidates.empty()) return result;
    TevbRgGraphCollection* collection = manager_ ? manager_->findCollection(name_) : this;
    if (!collection) return result;

    for (const TevObjectPath& path : candidates) {
        TevbRgNodeGroup* candidateGroup = collection->findGroup(path.leaf);
        if (!candidateGroup || path.leaf == member->objectId()) continue;
        CandidateOpen open(path.leaf, db);
        if (open.status() == Zkad::eWasOpenedForUndo) continue;
        if (open.status() != Zkad::eOk) {
            result = open.status();
            continue;
        }
        bool stop = false;
        Zkad::ErrorStatus es = connectTo(member, group, open.member(), candidateGroup, stop);
        if (stop) return es;
        if (es != Zkad::eNotApplicable) result = es;
    }
    return result;
}

namespace {

// The lists the reconnection from stored connections reads a connector's connections into,
// kept from member to member (per thread): an open reconnects every member of the drawing, and
// lists made afresh for every connector and every candidate's connector were a good part of
// its cost.
struct StoredConnectionLists {
    std::vector<ZkDbObjectId> ids, candidateIds;
    std::vector<int32_t> keys, candidateKeys;
    std::vector<TevbRgNode*> subNodes;
};

StoredConnectionLists& keptStoredConnectionLists() {
    static thread_local StoredConnectionLists lists;
    return lists;
}

} // namespace

Zkad::ErrorStatus
TevbRgGraphCollection::reconnectFromStoredConnections(const TevbDbBuildingServiceMember* member) {
    if (!member) return Zkad::eNullObjectPointer;
    TevbGraphDrawingData* data = tevbDrawingPart<TevbGraphDrawingData>(member->database());
    if (!data) return Zkad::eNullObjectPointer;
    TevbRgGraphManager* manager = data->graphManager();
    if (!manager) return Zkad::eOk;
    TevbRgGraphCollection* collection = manager->findCollection(name_);
    if (!collection) return Zkad::eNullObjectPointer;
    TevbRgNodeGroup* group = collection->findGroup(member->objectId());
    if (!group) return Zkad::eInvalidInput;

    Zkad::ErrorStatus result = Zkad::eOk;
    // The kept lists are taken for the call (a reconnection reached while this one runs
    // starts from empty lists of its own) and given back at its end with their room.
    StoredConnectionLists& kept = keptStoredConnectionLists();
    std::vector<ZkDbObjectId> ids = std::move(kept.ids), theirs = std::move(kept.candidateIds);
    std::vector<int32_t> keys = std::move(kept.keys), theirKeys = std::move(kept.candidateKeys);
    // The member's connector nodes as they stand when the reconnection starts.
    std::vector<TevbRgNode*> subNodes = std::move(kept.subNodes);
    subNodes.assign(group->subNodes().begin(), group->subNodes().end());
    for (TevbRgNode* j : subNodes) {
        TevbConnectionComponentMember* cj = j->getComponent();
        if (!cj) continue;
        MeasuredOnce cjMeasured(cj);
        ids.clear();
        keys.clear();
        cj->getConnectedIds(ids);
        cj->getConnectedKeys(keys);
        for (size_t t = 0; t < ids.size(); ++t) {
            TevbRgNodeGroup* candidateGroup = collection->findGroup(ids[t]);
            if (!candidateGroup) continue;
            TevbDbBuildingServiceMember* candidate = nullptr;
            Zkad::ErrorStatus es =
                TevbDbBuildingServiceMember::openAndCast(candidate, ids[t], ZkDb::kForRead);
            if (es != Zkad::eOk) {
                result = es;
                continue;
            }
            result = Zkad::eOk;
            for (TevbRgNode* k : candidateGroup->subNodes()) {
                TevbConnectionComponentMember* ck = k->getComponent();
                if (!ck) continue;
                theirs.clear();
                theirKeys.clear();
                ck->getConnectedIds(theirs);
                ck->getConnectedKeys(theirKeys);
                bool listsMember = false, listsThisConnector = false;
                for (size_t u = 0; u < theirs.size(); ++u) {
                    if (theirs[u] != member->objectId()) continue;
                    listsMember = true;
                    if (u < theirKeys.size() && theirKeys[u] == cj->getKey())
                        listsThisConnector = true;
                }
                if (!listsMember) continue;
                // A connector keeps each member it is joined to once, with one connector key:
                // an edge to another connector of that member comes back only where the two
                // connectors meet and may join, as the search joins them, so a member meeting
                // another at both ends (a copy lying on its original) is not joined at an end to
                // the other's far connector.
                if (listsThisConnector ||
                    (connectorsMeet(ck, cjMeasured) && ck->mayConnect(name_, cj))) {
                    k->getGraph()->addEdge(k, j);
                    candidateGroup->getGraph()->addEdge(candidateGroup, group);
                }
                if (t < keys.size() && ck->getKey() == keys[t]) {
                    k->getGraph()->addEdge(j, k);
                    candidateGroup->getGraph()->addEdge(group, candidateGroup);
                }
            }
            candidate->close();
        }
    }
    kept.ids = std::move(ids);
    kept.candidateIds = std::move(theirs);
    kept.keys = std::move(keys);
    kept.candidateKeys = std::move(theirKeys);
    kept.subNodes = std::move(subNodes);
    return result;
}

void TevbRgGraphCollection::updateMember(const TevbDbBuildingServiceMember* member) {
    if (!member) return;
    if (member->isErased()) {
        removeMemberGuarded(member);
        return;
    }
    if (manager_ && manager_->getSuspendFlag()) return;
    TevbRgBusyScope busy(manager_);
    removeMember(member);
    addMember(member);
    connectMember(member);
}

Zkad::ErrorStatus TevbRgGraphCollection::rebuild() {
    ZkDbDatabase* db = manager_ ? manager_->getDatabase() : nullptr;
    TevDbRecord* record = tevDbRecordOf(db);
    if (!record) return Zkad::eOk;
    std::vector<ZkDbObjectId> ids;
    ids.reserve(128);
    record->getObjectIds(TevbDbBuildingServiceMember::desc(), ids);
    auto eachMember = [&ids](auto&& step) {
        for (const ZkDbObjectId& id : ids) {
            TevbDbBuildingServiceMember* member = nullptr;
            if (TevbDbBuildingServiceMember::openAndCast(member, id, ZkDb::kForRead) != Zkad::eOk)
                continue;
            step(member);
            member->close();
        }
    };
    eachMember([this](TevbDbBuildingServiceMember* m) { removeMemberGuarded(m); });
    eachMember([this](TevbDbBuildingServiceMember* m) { addMemberGuarded(m); });
    TevbRgBusyScope busy(manager_);
    eachMember([this](TevbDbBuildingServiceMember* m) { connectMember(m); });
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// TevbRgGraphManager

const char* TevbRgGraphManager::defaultCollectionName() {
    return TevDict::standardName();
}

TevbRgGraphManager::TevbRgGraphManager(TevDatabaseData* owner) : owner_(owner) {
    collections_.reserve(8);
    addCollection(defaultCollectionName());
    addCollection("TevbWireCleanup");
    addCollection("TevbSchematicCleanup");
}

TevbRgGraphManager::~TevbRgGraphManager() {
    collections_.clear();
}

ZkDbDatabase* TevbRgGraphManager::getDatabase() const {
    return owner_ ? owner_->database() : nullptr;
}

TevbRgGraphCollection* TevbRgGraphManager::getCollection(int32_t i) const {
    return i >= 0 && i < getCollectionCount() ? collections_[i].get() : nullptr;
}

TevbRgGraphCollection* TevbRgGraphManager::findCollection(const std::string& name) const {
    for (const auto& c : collections_)
        if (sameNameIgnoringCase(c->getName(), name)) return c.get();
    return nullptr;
}

Zkad::ErrorStatus TevbRgGraphManager::addCollection(const std::string& name) {
    if (findCollection(name)) return Zkad::eDuplicateKey;
    collections_.push_back(std::make_unique<TevbRgGraphCollection>(this, name));
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbRgGraphManager::removeCollection(const std::string& name) {
    for (auto it = collections_.begin(); it != collections_.end(); ++it) {
        if (!sameNameIgnoringCase((*it)->getName(), name)) continue;
        collections_.erase(it);
        return Zkad::eOk;
    }
    return Zkad::eKeyNotFound;
}

TevbRgNodeGroup* TevbRgGraphManager::findNode(const ZkDbObjectId& id,
                                              const std::string& name) const {
    TevbRgGraphCollection* c = findCollection(name);
    return c ? c->findGroup(id) : nullptr;
}

TevbRgNodeGroup* TevbRgGraphManager::findNodeForObject(const TevbDbBuildingServiceMember* member,
                                                       const std::string& name) const {
    return member ? findNode(member->objectId(), name) : nullptr;
}

TevbRgNodeMap* TevbRgGraphManager::getMemberGraph(const std::string& name) const {
    TevbRgGraphCollection* c = findCollection(name);
    return c ? c->getMemberGraph() : nullptr;
}

TevbRgNodeMap* TevbRgGraphManager::getConnectorGraph(const std::string& name) const {
    TevbRgGraphCollection* c = findCollection(name);
    return c ? c->getConnectorGraph() : nullptr;
}

bool TevbRgGraphManager::getCollectionsFlag() const {
    return !collections_.empty() && collections_.front()->isUsingStoredConnections();
}

Zkad::ErrorStatus TevbRgGraphManager::setCollectionsFlag(bool value) {
    for (auto& c : collections_)
        c->setUsingStoredConnections(value);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbRgGraphManager::setHashSize(int32_t n) {
    if (n < 256) return Zkad::eOk;
    hashSize_ = n;
    for (auto& c : collections_)
        c->setHashSize(n);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbRgGraphManager::rebuildAll() {
    for (auto& c : collections_)
        c->rebuild();
    return Zkad::eOk;
}

std::vector<TevbRgGraphCollection*>
TevbRgGraphManager::collectionsOf(const TevbDbBuildingServiceMember* member) {
    std::vector<TevbRgGraphCollection*> found;
    if (!member) return found;
    // The list of names is kept from call to call (per thread; a call reached while one runs
    // starts from a list of its own): an open asks this twice for every member it places.
    static thread_local std::vector<std::string> kept;
    std::vector<std::string> names = std::move(kept);
    names.clear();
    member->getConnectorRuleSetNames(names);
    found.reserve(names.size());
    for (const std::string& name : names) {
        TevbRgGraphCollection* c = findCollection(name);
        if (c && std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
    }
    kept = std::move(names);
    return found;
}

Zkad::ErrorStatus TevbRgGraphManager::addToCollections(const TevbDbBuildingServiceMember* member) {
    return inEveryCollection(collectionsOf(member),
                             [&](TevbRgGraphCollection* c) { return c->addMemberGuarded(member); });
}

Zkad::ErrorStatus
TevbRgGraphManager::removeFromCollections(const TevbDbBuildingServiceMember* member) {
    return inEveryCollection(collectionsOf(member), [&](TevbRgGraphCollection* c) {
        return c->removeMemberGuarded(member);
    });
}

Zkad::ErrorStatus
TevbRgGraphManager::updateInCollections(const TevbDbBuildingServiceMember* member) {
    for (TevbRgGraphCollection* c : collectionsOf(member))
        c->updateMember(member);
    return Zkad::eOk;
}

Zkad::ErrorStatus
TevbRgGraphManager::connectInCollections(const TevbDbBuildingServiceMember* member) {
    Zkad::ErrorStatus result = Zkad::eOk;
    for (TevbRgGraphCollection* c : collectionsOf(member)) {
        c->setForcingSearch(forceSearch_);
        result = c->connectMember(member);
        c->setForcingSearch(false);
    }
    return result;
}

Zkad::ErrorStatus TevbRgGraphManager::updateById(const ZkDbObjectId& id) {
    TevbDbBuildingServiceMember* member = nullptr;
    Zkad::ErrorStatus es = TevbDbBuildingServiceMember::openAndCast(member, id, ZkDb::kForRead);
    if (es != Zkad::eOk) return es;
    updateInCollections(member);
    member->close();
    return Zkad::eOk;
}

bool tevbGraphNeighbours(TevbRgGraphManager& manager, const TevbDbBuildingServiceMember* member,
                         const char* graphName, std::vector<ZkDbObjectId>& out) {
    TevbRgNodeGroup* node = manager.findNodeForObject(member, graphName);
    if (!node) return false;
    auto note = [&](const TevbRgNode* n) {
        if (!n) return;
        const ZkDbObjectId id = n->getObjectId();
        if (id != member->objectId() && std::find(out.begin(), out.end(), id) == out.end())
            out.push_back(id);
    };
    for (const TevbRgNode* s : node->successors())
        note(s);
    for (const TevbRgNode* sub : node->subNodes())
        for (const TevbRgNode* s : sub->successors())
            note(s);
    return true;
}
