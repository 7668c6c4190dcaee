/*
 * Keeps the state that one editing operation shares with the objects it touches, and re-places
 * anchored entities when their reference changes. A single process-wide manager owns the transform
 * set, the id mapping, the transform records and one index per drawing. Creating an index
 * registers its reactor with the drawing; a modified object reported there leads through
 * getDependents to evaluateDependents, which opens each anchored entity and evaluates its anchor.
 * The index is dropped when the drawing says goodbye. The rest are helpers for curves, loop
 * crossings and layer state.
 */
#include "tevbase/frameworkmanager.h"

#include "tevbase/anchor.h"
#include "tevbase/profile.h"
#include "zk/db/curve.h"
#include "zk/db/database.h"
#include "zk/db/referrers.h"
#include "zk/db/symboltable.h"
#include "zk/ui/output.h"

#include <algorithm>
#include <cmath>

namespace {

bool holds(const std::vector<ZkDbObjectId>& ids, const ZkDbObjectId& id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TevTransformSet, TevTransformRecord

void TevTransformSet::collectIds(std::vector<ZkDbObjectId>& ids, const ZkDbDatabase* db) const {
    if (db != db_) return;
    ids.insert(ids.end(), ids_.begin(), ids_.end());
}

// The pointer leads to the set's own vector, so callers fill it in place. It dangles once the set
// is ended or replaced.
std::vector<ZkDbObjectId>* TevTransformSet::getRequestedIds(const ZkDbDatabase* db) {
    return listsKept_ && db == db_ ? &requested_ : nullptr;
}

std::vector<ZkDbObjectId>* TevTransformSet::getMovingReferenceIds(const ZkDbDatabase* db) {
    return listsKept_ && db == db_ ? &moving_ : nullptr;
}

std::vector<ZkDbObjectId>* TevTransformSet::getDeferredIds(const ZkDbDatabase* db) {
    return listsKept_ && db == db_ ? &deferred_ : nullptr;
}

bool TevTransformRecord::contains(const ZkDbObjectId& id) const {
    return holds(first, id) || holds(second, id);
}

// ---------------------------------------------------------------------------------------------
// TevFrameworkManager

TevFrameworkManager::TevFrameworkManager() = default;
TevFrameworkManager::~TevFrameworkManager() = default;

TevTransformSet* TevFrameworkManager::beginTransformSet(ZkDbDatabase* db) {
    // Assigning destroys the set under way, with its lists, so pointers obtained from it must not
    // be used afterwards. The new set starts active, with no mode and no lists kept.
    transformSet_ = std::make_unique<TevTransformSet>(db);
    return transformSet_.get();
}

ZkDbObjectId TevFrameworkManager::mapId(const ZkDbObjectId& id) const {
    auto it = idMap_.find(id);
    // A single lookup that follows no chain: with A mapped to B and B to C, A answers B.
    return it == idMap_.end() ? ZkDbObjectId() : it->second;
}

TevTransformRecord* TevFrameworkManager::getTransformRecord(const ZkDbDatabase* db) {
    auto it = records_.find(db);
    return it == records_.end() ? nullptr : &it->second;
}

TevTransformRecord* TevFrameworkManager::addTransformRecord(const ZkDbDatabase* db) {
    // An existing record is returned with its lists intact; otherwise an empty one is made. Map
    // nodes do not move, so the pointer survives adding records for other drawings.
    return &records_[db];
}

TevDatabaseIndex* TevFrameworkManager::getDatabaseIndex(ZkDbDatabase* db) {
    if (!db) return nullptr;
    // The reference to the map's slot lets the test and the store share one lookup; a new slot
    // holds null until the index is made.
    std::unique_ptr<TevDatabaseIndex>& slot = indexes_[db];
    if (!slot) slot = std::make_unique<TevDatabaseIndex>(db);
    return slot.get();
}

// Erasing the entry runs the index's destructor, which takes its reactor off the drawing, so the
// drawing must still exist at this point.
void TevFrameworkManager::dropDatabaseIndex(const ZkDbDatabase* db) {
    // The caller may be the index's own reactor hearing the drawing's goodbye: it touches
    // nothing of its own after this.
    indexes_.erase(db);
}

void TevFrameworkManager::setCommandName(const std::string& name) {
    commandName_ = name;
    // The lambda takes an unsigned char because toupper is undefined for negative values other
    // than EOF, which a plain char may hold.
    std::transform(commandName_.begin(), commandName_.end(), commandName_.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
}

TevFrameworkManager* tevFrameworkManager() {
    static TevFrameworkManager manager;
    return &manager;
}

// Keeps a copy of the old name, since setting the new one overwrites the string that commandName()
// refers to. Nested scopes therefore unwind to the outer command's name.
TevCommandScope::TevCommandScope(const std::string& name)
    : previous_(tevFrameworkManager()->commandName()) {
    tevFrameworkManager()->setCommandName(name);
}

TevCommandScope::~TevCommandScope() {
    tevFrameworkManager()->setCommandName(previous_);
}

// ---------------------------------------------------------------------------------------------
// TevDatabaseIndex

class TevDatabaseIndex::Reactor : public ZkDbDatabaseReactor {
public:
    explicit Reactor(TevDatabaseIndex* index) : index_(index) {}
    void objectModified(const ZkDbDatabase* db, const ZkDbObject* obj) override {
        // An anchor's own modification starts no placement from here; otherwise each anchor
        // written while placing an entity could set off another round.
        if (db->isUndoing() || TevDbAnchor::cast(obj)) return;
        index_->evaluateDependents(obj->objectId());
    }
    void goodbye(const ZkDbDatabase* db) override { tevFrameworkManager()->dropDatabaseIndex(db); }

private:
    TevDatabaseIndex* index_;
};

TevDatabaseIndex::TevDatabaseIndex(ZkDbDatabase* db) : db_(db), reactor_(new Reactor(this)) {
    db_->addReactor(reactor_.get());
}

// Defined where Reactor is a complete type, as the unique_ptr needs in order to delete it. The
// drawing lets go of the reactor before the member's destruction frees it.
TevDatabaseIndex::~TevDatabaseIndex() {
    db_->removeReactor(reactor_.get());
}

Zkad::ErrorStatus TevDatabaseIndex::getObjectsOfClass(const ZkRxClass* cls,
                                                      std::vector<ZkDbObjectId>& ids) const {
    if (!cls) return Zkad::eInvalidInput;
    // Walks the whole drawing and appends without clearing ids, so the cost grows with the drawing
    // and not with the number of matches.
    for (ZkDbObject* obj : db_->objectsInHandleOrder())
        if (!obj->isErased() && obj->isKindOf(cls)) ids.push_back(obj->objectId());
    return Zkad::eOk;
}

Zkad::ErrorStatus TevDatabaseIndex::getObjectsOfClass(const ZkRxClass* cls,
                                                      const ZkDbObjectId& owner,
                                                      std::vector<ZkDbObjectId>& ids) const {
    if (!cls) return Zkad::eInvalidInput;
    // An owner from another drawing is no error: nothing is appended and the answer is eOk.
    if (owner.database() != db_) return Zkad::eOk;
    for (const ZkDbObjectId& id : zkdbOwnedObjects(owner)) {
        const ZkDbObject* obj = db_->objectAt(id.handle());
        if (obj && !obj->isErased() && obj->isKindOf(cls)) ids.push_back(id);
    }
    return Zkad::eOk;
}

// Works backwards from the reference: finds its referrers, keeps the live anchors among them, and
// answers the entities owning those anchors. Ids already in the list are kept and not repeated.
Zkad::ErrorStatus TevDatabaseIndex::getDependents(const ZkDbObjectId& id,
                                                  std::vector<ZkDbObjectId>& ids) const {
    if (id.isNull()) return Zkad::eNullObjectId;
    // An anchor files the id it refers to: the anchors are among the referrers of id.
    std::vector<ZkDbObjectId> referrers;
    if (id.database() == db_) zkdbFindReferringObjects(id, referrers);
    for (const ZkDbObjectId& referrer : referrers) {
        const auto* anchor = TevDbAnchorToRef::cast(db_->objectAt(referrer.handle()));
        if (!anchor || anchor->isErased()) continue;
        const auto* imp = TevImpAnchorToRef::cast(anchor->imp());
        // Being a referrer is not enough: the anchor's stored reference must be this id, not
        // merely some other link to it.
        if (!imp || imp->getRefId() != id) continue;
        // An erased entity keeps its anchor (unerasing brings both back) but is no longer
        // anchored to anything.
        const ZkDbObjectId owner = anchor->ownerId();
        if (owner.isNull() || owner.isErased() || holds(ids, owner)) continue;
        // Only the anchor that anchorOf picks counts. If an entity owns live anchors to X and then
        // to Y, it is a dependent of Y and not of X.
        if (anchorOf(owner) == anchor->objectId()) ids.push_back(owner);
    }
    return Zkad::eOk;
}

ZkDbObjectId TevDatabaseIndex::anchorOf(const ZkDbObjectId& entity) const {
    ZkDbObjectId found;
    if (entity.isNull() || entity.database() != db_) return found;
    for (const ZkDbObjectId& id : zkdbOwnedObjects(entity)) {
        const ZkDbObject* obj = db_->objectAt(id.handle());
        // The loop runs on after a match, so the last live anchor wins.
        if (obj && !obj->isErased() && TevDbAnchor::cast(obj)) found = id;
    }
    return found;
}

void TevDatabaseIndex::noteReferenceChange(const ZkDbObjectId& oldReference) {
    referenceChanges_.push_back(oldReference);
}

// Re-places dependents, guarding against cycles through evaluating_. With A anchored to B and B to
// A, a change to A places B; closing B can place A, and closing A finds B still listed and stops
// there.
void TevDatabaseIndex::evaluateDependents(const ZkDbObjectId& id) {
    std::vector<ZkDbObjectId> entities;
    getDependents(id, entities);
    for (const ZkDbObjectId& entityId : entities) {
        if (holds(evaluating_, entityId)) continue;
        TevDbEntity* entity = nullptr;
        if (zkdbOpenObject(entity, entityId, ZkDb::kForWrite) != Zkad::eOk) continue;
        evaluating_.push_back(entityId);
        tevEvaluateAnchor(entity);
        // Closing comes before the id leaves evaluating_, because closing is what reports the
        // change and may re-enter this method.
        entity->close();
        evaluating_.erase(std::find(evaluating_.begin(), evaluating_.end(), entityId));
    }
}

// ---------------------------------------------------------------------------------------------
// Helpers

Zkad::ErrorStatus tevGetAnchoredEntities(const ZkDbObject* object, std::vector<ZkDbObjectId>& ids) {
    if (!object || !object->database()) return Zkad::eInvalidInput;
    TevFrameworkManager* manager = tevFrameworkManager();
    TevDatabaseIndex* index = manager ? manager->getDatabaseIndex(object->database()) : nullptr;
    if (!index) return Zkad::eInvalidInput;
    return index->getDependents(object->objectId(), ids);
}

Zkad::ErrorStatus tevParamAtDist(const ZkDbCurve* curve, double dist, double& param) {
    if (!curve) return Zkad::eNullObjectPointer;
    return curve->getParamAtDist(dist, param);
}

// Solves start + s*d = a + t*e for each edge with 2D cross products. For a line from (0,0) to
// (4,0) and an edge from (2,-1) to (2,1), den is 8, s and t are both 0.5, and the point is (2,0).
bool tevIntersectLoop(const ZkGePoint2d& start, const ZkGePoint2d& end, const TevProfileLoop& loop,
                      std::vector<ZkGePoint2d>& points) {
    const std::vector<ZkGePoint2d> ring = loop.outline(1e-6);
    const size_t before = points.size();
    const size_t n = ring.size();
    const ZkGeVector2d d = end - start;
    // The last point joins back to the first, closing the ring; fewer than two points give no
    // edges.
    for (size_t i = 0; i < n && n > 1; ++i) {
        const ZkGePoint2d& a = ring[i];
        const ZkGePoint2d& b = ring[(i + 1) % n];
        const ZkGeVector2d e = b - a;
        const double den = d.x * e.y - d.y * e.x;
        // Parallel and zero-length edges have no single crossing. A line lying along an edge gets
        // its points from the neighbouring edges instead.
        if (std::fabs(den) < 1e-300) continue;
        const ZkGeVector2d w = a - start;
        const double s = (w.x * e.y - w.y * e.x) / den;
        const double t = (w.x * d.y - w.y * d.x) / den;
        // The small margin keeps hits exactly at an end of either segment from being lost to
        // rounding.
        if (s < -1e-12 || s > 1.0 + 1e-12 || t < -1e-12 || t > 1.0 + 1e-12) continue;
        const ZkGePoint2d p = start + d * s;
        bool repeated = false;
        // A line through a corner meets two edges at one point, which is kept once. Only points
        // added by this call are compared, not those the caller passed in.
        for (size_t k = before; k < points.size(); ++k)
            if ((points[k] - p).length() < 1e-9) repeated = true;
        if (!repeated) points.push_back(p);
    }
    return points.size() > before;
}

void tevReportOpenError(Zkad::ErrorStatus es, const ZkDbObjectId& id) {
    zkuiPrintf("\nCannot open object %llx: status %d.",
               static_cast<unsigned long long>(id.handle()), static_cast<int>(es));
}

namespace {

// Answers false, with both flags false, when the layer cannot be reached, which callers then treat
// as usable.
bool layerState(const ZkDbEntity* entity, bool& locked, bool& hidden) {
    locked = hidden = false;
    ZkDbDatabase* db = entity ? entity->database() : nullptr;
    if (!db) return false;
    ZkDbLayerTable* table = nullptr;
    if (zkdbOpenObject(table, db->layerTableId(), ZkDb::kForRead) != Zkad::eOk) return false;
    ZkDbObjectId layerId;
    const Zkad::ErrorStatus es = table->getAt(entity->layer(), layerId);
    // Closed before the status is tested, so the early return does not leave the table open.
    table->close();
    if (es != Zkad::eOk) return false;
    ZkDbLayerTableRecord* layer = nullptr;
    if (zkdbOpenObject(layer, layerId, ZkDb::kForRead) != Zkad::eOk) return false;
    locked = layer->isLocked();
    hidden = layer->isOff() || layer->isFrozen();
    layer->close();
    return true;
}

} // namespace

bool tevIsLayerUnusable(const ZkDbEntity* entity, int option) {
    bool locked = false, hidden = false;
    if (!layerState(entity, locked, hidden)) return false;
    // A locked layer counts under either option; an off or frozen one that is not locked counts
    // only from option 2 up.
    return locked || (option >= 2 && hidden);
}

bool tevIsOnLockedLayer(const ZkDbEntity* entity) {
    return tevIsLayerUnusable(entity, 1);
}
