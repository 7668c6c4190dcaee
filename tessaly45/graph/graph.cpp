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
#include "zk/ge/pointtol.h"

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
    // Extents far from the origin carry the rounding of their coordinates.
    const double tol =
        std::max(zkgePointTolAt(a.minPoint, a.maxPoint), zkgePointTolAt(b.minPoint, b.maxPoint));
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
    return searchNeighbours(member, result);
}

Zkad::ErrorStatus TevbRgGraphCollection::searchNeighbours(const TevbDbBuildingServiceMember* member,
                                                          Zkad::ErrorStatus result) {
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

// A connector's connections as read from the file: the members' ids and, for each, the key of
// the connector it was joined at (a key list shorter than the id list leaves the last ids
// without a key).
struct StoredLists {
    const ZkDbObjectId* ids = nullptr;
    size_t count = 0;
    const int32_t* keys = nullptr;
    size_t keyCount = 0;
};

// One connector node of a member with its stored connections; `first` is where they start in
// the open's table (unused when they are read from the connector itself).
struct ConnectorLists {
    TevbRgNode* node = nullptr;
    StoredLists stored;
    size_t first = 0;
};

// A member a stored list names: its group (null: none in the graph, passed over), the status
// of opening it, and its connectors with their stored connections.
struct Neighbour {
    TevbRgNodeGroup* group = nullptr;
    Zkad::ErrorStatus status = Zkad::eOk;
    const ConnectorLists* begin = nullptr;
    const ConnectorLists* end = nullptr;
};

// The group's connector nodes, in order, each with the connections its connector keeps.
void listConnectors(const TevbRgNodeGroup* group, std::vector<ConnectorLists>& out) {
    out.clear();
    for (TevbRgNode* node : group->subNodes()) {
        ConnectorLists c;
        c.node = node;
        if (const TevbConnectionComponentMember* component = node->getComponent()) {
            c.stored.ids = component->connectedIds().data();
            c.stored.count = component->connectedIds().size();
            c.stored.keys = component->connectedKeys().data();
            c.stored.keyCount = component->connectedKeys().size();
        }
        out.push_back(c);
    }
}

// The lists the reconnection lists connectors into, kept from member to member (per thread):
// an open reconnects every member of the drawing, and lists made afresh for every member were
// a good part of its cost.
struct KeptConnectorLists {
    std::vector<ConnectorLists> mine, theirs;
};

KeptConnectorLists& keptConnectorLists() {
    static thread_local KeptConnectorLists lists;
    return lists;
}

// The neighbours read from the objects themselves: each opened while its connectors' lists are
// read, as editing reconnects a member. The kept lists are taken for the source's life (a
// reconnection reached while one runs starts from empty lists of its own) and given back.
class ObjectNeighbours {
public:
    explicit ObjectNeighbours(const TevbRgGraphCollection* collection)
        : collection_(collection), theirs_(std::move(keptConnectorLists().theirs)) {}
    ~ObjectNeighbours() {
        release();
        keptConnectorLists().theirs = std::move(theirs_);
    }
    ObjectNeighbours(const ObjectNeighbours&) = delete;
    ObjectNeighbours& operator=(const ObjectNeighbours&) = delete;

    Neighbour find(const ZkDbObjectId& id) {
        Neighbour n;
        n.group = collection_->findGroup(id);
        if (!n.group) return n;
        n.status = TevbDbBuildingServiceMember::openAndCast(open_, id, ZkDb::kForRead);
        if (n.status != Zkad::eOk) {
            open_ = nullptr;
            return n;
        }
        listConnectors(n.group, theirs_);
        n.begin = theirs_.data();
        n.end = theirs_.data() + theirs_.size();
        return n;
    }
    // The neighbour is open while its connectors are measured.
    void beforeMeasuring() {}
    void release() {
        if (open_) open_->close();
        open_ = nullptr;
    }

private:
    const TevbRgGraphCollection* collection_;
    TevbDbBuildingServiceMember* open_ = nullptr;
    std::vector<ConnectorLists> theirs_;
};

// Edges from a member's stored connections, the one set of rules for editing and for an open:
// for each connector j of the member and each member its lists name, the neighbour's connectors
// k that list the member join k -> j (and the neighbour's group to the member's) where k lists
// the member with j's key, or the two connectors meet and may join; j -> k (and the member's
// group to the neighbour's) where j lists the neighbour with k's key. The answer is the status
// of opening the last neighbour in the graph (0 without one).
template <class Neighbours>
Zkad::ErrorStatus reconnectStored(const std::string& name, const ZkDbObjectId& memberId,
                                  TevbRgNodeGroup* group, const ConnectorLists* mineBegin,
                                  const ConnectorLists* mineEnd, Neighbours& neighbours) {
    Zkad::ErrorStatus result = Zkad::eOk;
    for (const ConnectorLists* mine = mineBegin; mine != mineEnd; ++mine) {
        TevbRgNode* j = mine->node;
        TevbConnectionComponentMember* cj = j->getComponent();
        if (!cj) continue;
        MeasuredOnce cjMeasured(cj);
        const StoredLists& ours = mine->stored;
        for (size_t t = 0; t < ours.count; ++t) {
            const Neighbour n = neighbours.find(*mine, t);
            if (!n.group) continue;
            if (n.status != Zkad::eOk) {
                result = n.status;
                continue;
            }
            result = Zkad::eOk;
            for (const ConnectorLists* theirs = n.begin; theirs != n.end; ++theirs) {
                TevbRgNode* k = theirs->node;
                TevbConnectionComponentMember* ck = k->getComponent();
                if (!ck) continue;
                const StoredLists& kept = theirs->stored;
                bool listsMember = false, listsThisConnector = false;
                for (size_t u = 0; u < kept.count; ++u) {
                    if (kept.ids[u] != memberId) continue;
                    listsMember = true;
                    if (u < kept.keyCount && kept.keys[u] == cj->getKey())
                        listsThisConnector = true;
                }
                if (!listsMember) continue;
                // A connector keeps each member it is joined to once, with one connector key:
                // an edge to another connector of that member comes back only where the two
                // connectors meet and may join, as the search joins them, so a member meeting
                // another at both ends (a copy lying on its original) is not joined at an end to
                // the other's far connector.
                bool joins = listsThisConnector;
                if (!joins) {
                    neighbours.beforeMeasuring();
                    joins = connectorsMeet(ck, cjMeasured) && ck->mayConnect(name, cj);
                }
                if (joins) {
                    k->getGraph()->addEdge(k, j);
                    n.group->getGraph()->addEdge(n.group, group);
                }
                if (t < ours.keyCount && ck->getKey() == ours.keys[t]) {
                    k->getGraph()->addEdge(j, k);
                    n.group->getGraph()->addEdge(group, n.group);
                }
            }
            neighbours.release();
        }
    }
    return result;
}

// The neighbours of editing's reconnection, found by the ids a connector's lists hold.
class ListedNeighbours : public ObjectNeighbours {
public:
    using ObjectNeighbours::find;
    using ObjectNeighbours::ObjectNeighbours;
    Neighbour find(const ConnectorLists& mine, size_t t) { return find(mine.stored.ids[t]); }
};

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

    // The member's connector nodes as they stand when the reconnection starts.
    std::vector<ConnectorLists> mine = std::move(keptConnectorLists().mine);
    listConnectors(group, mine);
    Zkad::ErrorStatus result;
    {
        ListedNeighbours neighbours(collection);
        result = reconnectStored(name_, member->objectId(), group, mine.data(),
                                 mine.data() + mine.size(), neighbours);
    }
    keptConnectorLists().mine = std::move(mine);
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
    const std::vector<TevbRgGraphCollection*> collections = collectionsOf(member);
    return connectIn(member, collections.data(), collections.size());
}

Zkad::ErrorStatus TevbRgGraphManager::connectIn(const TevbDbBuildingServiceMember* member,
                                                TevbRgGraphCollection* const* collections,
                                                size_t count) {
    Zkad::ErrorStatus result = Zkad::eOk;
    for (size_t i = 0; i < count; ++i) {
        TevbRgGraphCollection* c = collections[i];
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

// ---------------------------------------------------------------------------------------------
// TevbRgOpenPlacement

// The stored connections of every member reconnected from the table: per member placed (a
// record) its connector nodes in order, each with its lists, read as the member joins the
// default collection (its connectors were just read to make its nodes); per listed id the
// neighbour's group and, where the neighbour is a record too, that record.
class TevbRgOpenPlacement::Table {
public:
    struct Record {
        ZkDbObjectId id;
        TevbRgNodeGroup* group = nullptr; // null: replaced
        size_t first = 0, count = 0;      // connectors
        int32_t replacedBy = -1;
    };

    explicit Table(size_t members) { records_.reserve(members); }

    // The record of a member that has just joined the default collection as the group. A
    // member placed again (a member of a block that several references show) has a new group:
    // its earlier record, whose nodes went with the earlier group, is replaced by this one.
    int32_t add(const ZkDbObjectId& id, TevbRgNodeGroup* group, bool again) {
        const auto index = static_cast<int32_t>(records_.size());
        if (again) replace(id, index);
        if (!byId_.empty() || again) byId_[id] = index;
        Record r;
        r.id = id;
        r.group = group;
        r.first = connectors_.size();
        r.count = group->subNodes().size();
        for (TevbRgNode* node : group->subNodes()) {
            ConnectorLists c;
            c.node = node;
            c.first = ids_.size();
            keyFirst_.push_back(keys_.size());
            if (const TevbConnectionComponentMember* component = node->getComponent()) {
                ids_.insert(ids_.end(), component->connectedIds().begin(),
                            component->connectedIds().end());
                keys_.insert(keys_.end(), component->connectedKeys().begin(),
                             component->connectedKeys().end());
                c.stored.count = component->connectedIds().size();
                c.stored.keyCount = component->connectedKeys().size();
            }
            connectors_.push_back(c);
        }
        records_.push_back(r);
        return index;
    }

    // Once every member is placed: the lists where the table holds them, and the neighbours.
    void finish(const TevbRgGraphCollection& standard) {
        for (size_t i = 0; i < connectors_.size(); ++i) {
            connectors_[i].stored.ids = ids_.data() + connectors_[i].first;
            connectors_[i].stored.keys = keys_.data() + keyFirst_[i];
        }
        resolveNeighbours(standard);
    }

    // The record that stands for the member now.
    const Record& live(int32_t index) const {
        while (records_[static_cast<size_t>(index)].replacedBy >= 0)
            index = records_[static_cast<size_t>(index)].replacedBy;
        return records_[static_cast<size_t>(index)];
    }
    const ConnectorLists* connectors(const Record& r) const { return connectors_.data() + r.first; }

    // The neighbour the id at that place of the table names: from the table where it is a
    // record (not opened), else from the object.
    Neighbour find(const ConnectorLists& mine, size_t t, ObjectNeighbours& objects,
                   ZkDbObjectId& unopened) const {
        const size_t at = mine.first + t;
        Neighbour n;
        n.group = neighbourGroups_[at];
        if (!n.group) return n;
        const int32_t r = neighbourRecords_[at];
        if (r < 0) return objects.find(ids_[at]);
        n.begin = connectors(records_[static_cast<size_t>(r)]);
        n.end = n.begin + records_[static_cast<size_t>(r)].count;
        unopened = ids_[at];
        return n;
    }

private:
    void replace(const ZkDbObjectId& id, int32_t by) {
        if (byId_.empty()) {
            // The first member placed again: from now on the records are found by id.
            byId_.reserve(records_.capacity());
            for (size_t i = 0; i < records_.size(); ++i)
                byId_[records_[i].id] = static_cast<int32_t>(i);
        }
        auto it = byId_.find(id);
        if (it == byId_.end()) return;
        Record& old = records_[static_cast<size_t>(it->second)];
        old.group = nullptr;
        old.replacedBy = by;
    }

    // Each listed id's group in the default collection, and its record. A group's cursor, a
    // field any walk may use, holds its record's place for the time of the pass (checked
    // against the record, so a cursor some walk left names nothing), and is put back after.
    void resolveNeighbours(const TevbRgGraphCollection& standard) {
        auto recordOf = [this](const TevbRgNodeGroup* group) -> int32_t {
            const int32_t cursor = group->getCursor();
            return cursor > 0 && static_cast<size_t>(cursor) <= records_.size() &&
                           records_[static_cast<size_t>(cursor) - 1].group == group
                       ? cursor - 1
                       : -1;
        };
        std::vector<std::pair<TevbRgNodeGroup*, int32_t>> cursors;
        cursors.reserve(records_.size());
        for (size_t i = 0; i < records_.size(); ++i) {
            TevbRgNodeGroup* group = records_[i].group;
            if (!group) continue; // replaced
            cursors.emplace_back(group, group->getCursor());
            group->setCursor(static_cast<int32_t>(i + 1));
        }
        neighbourGroups_.resize(ids_.size());
        neighbourRecords_.resize(ids_.size());
        for (size_t i = 0; i < ids_.size(); ++i) {
            TevbRgNodeGroup* group = standard.findGroup(ids_[i]);
            neighbourGroups_[i] = group;
            neighbourRecords_[i] = group ? recordOf(group) : -1;
        }
        for (const auto& [group, cursor] : cursors)
            group->setCursor(cursor);
    }

    std::vector<Record> records_;
    std::vector<ConnectorLists> connectors_;
    std::vector<size_t> keyFirst_;
    std::vector<ZkDbObjectId> ids_;
    std::vector<int32_t> keys_;
    std::vector<TevbRgNodeGroup*> neighbourGroups_;
    std::vector<int32_t> neighbourRecords_;
    std::unordered_map<ZkDbObjectId, int32_t> byId_; // from the first member placed again
};

namespace {

// A member of the open's table opened only when something needs it open.
class OpenedWhenNeeded {
public:
    explicit OpenedWhenNeeded(const ZkDbObjectId& id) : id_(id) {}
    ~OpenedWhenNeeded() {
        if (member_) member_->close();
    }
    OpenedWhenNeeded(const OpenedWhenNeeded&) = delete;
    OpenedWhenNeeded& operator=(const OpenedWhenNeeded&) = delete;

    // Null when it does not open.
    TevbDbBuildingServiceMember* get() {
        if (!tried_) {
            tried_ = true;
            if (TevbDbBuildingServiceMember::openAndCast(member_, id_, ZkDb::kForRead) != Zkad::eOk)
                member_ = nullptr;
        }
        return member_;
    }

private:
    ZkDbObjectId id_;
    TevbDbBuildingServiceMember* member_ = nullptr;
    bool tried_ = false;
};

// The neighbours of a member reconnected from the open's table. A neighbour that is a record
// of the table opened in the open's first pass and nothing since has opened it for write or
// erased it, so it is taken as opening, and it is not opened; where connectors are measured,
// the member and the neighbour are opened first, as they are open when editing measures them.
template <class Table> class TableNeighbours {
public:
    TableNeighbours(const Table& table, const TevbRgGraphCollection* collection,
                    OpenedWhenNeeded& member)
        : table_(table), objects_(collection), member_(member) {}
    ~TableNeighbours() { release(); }
    TableNeighbours(const TableNeighbours&) = delete;
    TableNeighbours& operator=(const TableNeighbours&) = delete;

    Neighbour find(const ConnectorLists& mine, size_t t) {
        return table_.find(mine, t, objects_, unopened_);
    }
    void beforeMeasuring() {
        member_.get();
        if (unopened_.isNull()) return;
        if (TevbDbBuildingServiceMember::openAndCast(opened_, unopened_, ZkDb::kForRead) !=
            Zkad::eOk)
            opened_ = nullptr;
        unopened_ = ZkDbObjectId();
    }
    void release() {
        if (opened_) opened_->close();
        opened_ = nullptr;
        unopened_ = ZkDbObjectId();
        objects_.release();
    }

private:
    const Table& table_;
    ObjectNeighbours objects_;
    OpenedWhenNeeded& member_;
    ZkDbObjectId unopened_;
    TevbDbBuildingServiceMember* opened_ = nullptr;
};

} // namespace

TevbRgOpenPlacement::TevbRgOpenPlacement(TevbRgGraphManager* manager, size_t members, bool bulk)
    : manager_(manager) {
    placed_.reserve(members);
    collections_.reserve(members);
    if (!bulk || !manager || manager->getSuspendFlag() || manager->getForceSearch()) return;
    TevbRgGraphCollection* standard =
        manager->findCollection(TevbRgGraphManager::defaultCollectionName());
    if (!standard || !standard->isUsingStoredConnections()) return;
    ZkDbDatabase* db = manager->getDatabase();
    const TevbGraphDrawingData* data = db ? tevbFindDrawingPart<TevbGraphDrawingData>(db) : nullptr;
    if (!data || data->graphManager() != manager) return;
    standard_ = standard;
    drawing_ = db;
    table_ = std::make_unique<Table>(members);
    constexpr size_t kLargest = 1u << 30;
    if (members > 256 && standard->getMemberGraph()->isEmpty())
        standard->setHashSize(static_cast<int32_t>(std::min(members, kLargest)));
}

TevbRgOpenPlacement::~TevbRgOpenPlacement() = default;

void TevbRgOpenPlacement::add(const TevbDbBuildingServiceMember* member) {
    if (!member || !manager_) return;
    Placed p;
    p.id = member->objectId();
    // As addToCollections: every collection the member's rule sets name, each once, in order;
    // kept for connecting it.
    const std::vector<TevbRgGraphCollection*> joined = manager_->collectionsOf(member);
    p.firstCollection = static_cast<uint32_t>(collections_.size());
    p.collectionCount = static_cast<uint32_t>(joined.size());
    p.connects = member->getConnectionComponentCount() != 0 && !p.id.isNull();
    // Reconnected from the table: a member of this drawing that joins the default collection.
    const bool tabled = standard_ && p.connects && member->database() == drawing_ &&
                        std::find(joined.begin(), joined.end(), standard_) != joined.end();
    const bool again = tabled && standard_->findGroup(p.id);
    for (TevbRgGraphCollection* c : joined) {
        collections_.push_back(c);
        c->addMemberGuarded(member);
    }
    if (tabled)
        if (TevbRgNodeGroup* group = standard_->findGroup(p.id))
            p.record = table_->add(p.id, group, again);
    placed_.push_back(p);
}

void TevbRgOpenPlacement::connect() {
    if (!standard_) {
        for (const Placed& p : placed_) {
            // As connectInCollections, in the collections the member joined.
            if (p.collectionCount == 0) continue;
            TevbDbBuildingServiceMember* member = nullptr;
            if (TevbDbBuildingServiceMember::openAndCast(member, p.id, ZkDb::kForRead) != Zkad::eOk)
                continue;
            manager_->connectIn(member, collections_.data() + p.firstCollection, p.collectionCount);
            member->close();
        }
        return;
    }
    Table& table = *table_;
    table.finish(*standard_);
    for (size_t i = 0; i < placed_.size(); ++i) {
        const Placed& p = placed_[i];
        // As connectInCollections, collection by collection (the bulk applies only while the
        // manager forces no search, so no collection is told to force one); a member without
        // connectors is connected nowhere, as connectMember answers 0 at once.
        OpenedWhenNeeded member(p.id);
        for (uint32_t c = 0; c < p.collectionCount; ++c) {
            TevbRgGraphCollection* collection = collections_[p.firstCollection + c];
            if (collection == standard_ && p.record >= 0) {
                const Table::Record& r = table.live(p.record);
                Zkad::ErrorStatus result;
                {
                    TableNeighbours<Table> neighbours(table, standard_, member);
                    const ConnectorLists* mine = table.connectors(r);
                    result = reconnectStored(standard_->getName(), r.id, r.group, mine,
                                             mine + r.count, neighbours);
                }
                if (result != Zkad::eOk && member.get())
                    standard_->searchNeighbours(member.get(), result);
            } else if (p.connects && member.get()) {
                collection->connectMember(member.get());
            }
        }
    }
}
