#include "tessaly45/graph/graphevents.h"

#include "tessaly45/base/drawingdata.h"
#include "tessaly45/base/frameaccess.h"
#include "tessaly45/family/memberkind.h"
#include "tessaly45/graph/graphdata.h"
#include "tessaly45/graph/graph.h"
#include "tessaly45/member/member.h"
#include "tevbase/dbrecord.h"
#include "tevbase/drawingsetup.h"
#include "tevbase/spatialindex.h"
#include "zk/db/blockreference.h"
#include "zk/db/symboltable.h"
#include "zk/ge/vector.h"
#include "zk/rx/dictionary.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

TEV_RX_DEFINE_TRANSIENT(TevbRgGraphDatabaseReactor, ZkDbDatabaseReactor)
TEV_RX_DEFINE_TRANSIENT(TevbRgMsgGraph, TevMsgObject)

namespace {

// The member classes whose objects the message object hears about, in subscription order.
const char* const kMemberClassNames[] = {
    "TevbDbCableTray",
    "TevbDbCableTrayFitting",
    "TevbDbConduit",
    "TevbDbConduitFitting",
    "TevbDbDevice",
    "TevbDbDuct",
    "TevbDbDuctCustomFitting",
    "TevbDbDuctFitting",
    "TevbDbDuctFlex",
    "TevbDbMvPart",
    "TevbDbPanel",
    "TevbDbPipe",
    "TevbDbPipeFitting",
    "TevbDbPipeFlex",
    "TevbDbPipeCustomFitting",
    "TevbDbSchematic",
    "TevbDbSchematicSymbol",
    "TevbDbWire",
};

ZkRxClass* classNamed(const char* name) {
    return static_cast<ZkRxClass*>(zkrxClassDictionary()->at(name));
}

// The member class of another module of the product, when it is loaded.
ZkRxClass* foreignMemberClass() {
    return classNamed("TevsDbMember");
}

const ZkGeVector3d kPlanView(0.0, 0.0, 1.0);

TevbRgMsgGraph* messageObjectOf(ZkDbDatabase* db) {
    TevbGraphDrawingData* data = tevbFindDrawingPart<TevbGraphDrawingData>(db);
    return data ? data->getMessageObject() : nullptr;
}

// An entity of a block that is not a layout. The drawing shows it only through the references
// that show its block: it enters the member indexes through them, the way the members of an
// appended reference do (processNestedEvents walks it from each of them).
bool liesInBlockDefinition(const ZkDbObject* obj) {
    const ZkDbEntity* entity = ZkDbEntity::cast(obj);
    ZkDbDatabase* db = entity ? entity->database() : nullptr;
    if (!db || entity->blockId().isNull()) return false;
    // Looked at without an open: the block is still open for write while an entity is added.
    const auto* block = ZkDbBlockTableRecord::cast(db->objectAt(entity->blockId().handle()));
    return block && !block->isLayout();
}

// A path's leaf opened for read as a member for one step, closed at the end of the step.
using LeafOpen = ZkDbObjectPointer<TevbDbBuildingServiceMember>;

} // namespace

// ---------------------------------------------------------------------------------------------
// TevbRgGraphDatabaseReactor

TevbRgGraphDatabaseReactor::TevbRgGraphDatabaseReactor(ZkDbDatabase* db) : db_(db) {
    if (db_) db_->addReactor(this);
}

TevbRgGraphDatabaseReactor::~TevbRgGraphDatabaseReactor() {
    if (db_) db_->removeReactor(this);
}

TevbRgMsgGraph* TevbRgGraphDatabaseReactor::messageObject() const {
    return messageObjectOf(db_);
}

void TevbRgGraphDatabaseReactor::queue(const ZkDbObject* obj, int code) {
    if (!enabled_ || !obj || !obj->isKindOf(ZkDbBlockReference::desc())) return;
    if (TevbRgMsgGraph* msg = messageObject()) msg->queueEvent(obj->objectId(), code);
}

namespace {
std::vector<TevbModifiedObjectNotice>& modifiedObjectNotices() {
    static std::vector<TevbModifiedObjectNotice> notices;
    return notices;
}
} // namespace

void tevbAddModifiedObjectNotice(TevbModifiedObjectNotice notice) {
    auto& notices = modifiedObjectNotices();
    if (notice && std::find(notices.begin(), notices.end(), notice) == notices.end())
        notices.push_back(notice);
}

void tevbRemoveModifiedObjectNotice(TevbModifiedObjectNotice notice) {
    auto& notices = modifiedObjectNotices();
    notices.erase(std::remove(notices.begin(), notices.end(), notice), notices.end());
}

namespace {

// Hears one drawing's modified objects and runs the notices for each.
class ModifiedNoticeReactor : public ZkDbDatabaseReactor {
public:
    explicit ModifiedNoticeReactor(ZkDbDatabase* db) : db_(db) { db_->addReactor(this); }
    ~ModifiedNoticeReactor() override {
        if (db_) db_->removeReactor(this);
    }
    ModifiedNoticeReactor(const ModifiedNoticeReactor&) = delete;
    ModifiedNoticeReactor& operator=(const ModifiedNoticeReactor&) = delete;

    void objectModified(const ZkDbDatabase* db, const ZkDbObject* obj) override;
    void goodbye(const ZkDbDatabase* db) override;

private:
    ZkDbDatabase* db_;
};

// The drawings heard, each with its reactor.
std::map<const ZkDbDatabase*, std::unique_ptr<ModifiedNoticeReactor>>& heardDrawings() {
    static std::map<const ZkDbDatabase*, std::unique_ptr<ModifiedNoticeReactor>> heard;
    return heard;
}

void ModifiedNoticeReactor::objectModified(const ZkDbDatabase* db, const ZkDbObject* obj) {
    // The notice comes once the write open has ended, so those told can open the object.
    if (db != db_ || !obj || db_->isUndoing()) return;
    // A copy: a notice may add or remove notices while it runs.
    const std::vector<TevbModifiedObjectNotice> notices = modifiedObjectNotices();
    for (TevbModifiedObjectNotice notice : notices)
        notice(obj);
}

void ModifiedNoticeReactor::goodbye(const ZkDbDatabase* db) {
    if (db != db_) return;
    db_->removeReactor(this);
    db_ = nullptr;
    // The last use of this reactor: it is deleted with its entry.
    heardDrawings().erase(db);
}

} // namespace

void tevbHearModifiedObjects(ZkDbDatabase* db) {
    if (!db) return;
    auto& heard = heardDrawings();
    if (heard.count(db)) return;
    heard.emplace(db, std::make_unique<ModifiedNoticeReactor>(db));
}

void tevbStopHearingModifiedObjects() {
    heardDrawings().clear();
}

void TevbRgGraphDatabaseReactor::objectAppended(const ZkDbDatabase* db, const ZkDbObject* obj) {
    if (!enabled_ || !obj || db != db_) return;
    // A new object is still in its first open; it is complete only once that open closes.
    if (db_->isInFirstOpen(obj)) return;
    if (TevDbRecord* record = tevDbRecordOf(db_))
        if (record->isMarked()) return;
    queue(obj, kTevbRgAppended);
    tevbMemberKindOf(*obj).repairAppended(*obj);
}

void TevbRgGraphDatabaseReactor::newObjectClosed(const ZkDbDatabase* db, const ZkDbObject* obj) {
    if (!enabled_ || !obj || db != db_) return;
    if (TevDbRecord* record = tevDbRecordOf(db_))
        if (record->isMarked()) return;
    // The object is complete now: what appending it could not look at yet is looked at here. A
    // new block reference is queued as appended, whether or not a setter changed it in its first
    // open, so that the members it shows are indexed under it like those of every other
    // reference.
    queue(obj, kTevbRgAppended);
    if (db_->isUndoing()) return;
    tevbMemberKindOf(*obj).repairAppended(*obj);
}

void TevbRgGraphDatabaseReactor::objectModified(const ZkDbDatabase* db, const ZkDbObject* obj) {
    if (db != db_) return;
    queue(obj, kTevbRgModified);
}

void TevbRgGraphDatabaseReactor::objectErased(const ZkDbDatabase* db, const ZkDbObject* obj,
                                              bool erased) {
    if (db != db_) return;
    queue(obj, erased ? kTevbRgErased : kTevbRgUnerased);
}

void TevbRgGraphDatabaseReactor::aboutToChange(const ZkDbDatabase* db) {
    if (db != db_) return;
    if (TevbGraphDrawingData* data = tevbFindDrawingPart<TevbGraphDrawingData>(db_))
        data->registerDeferred();
}

void TevbRgGraphDatabaseReactor::goodbye(const ZkDbDatabase* db) {
    if (db != db_) return;
    db_->removeReactor(this);
    db_ = nullptr;
}

// ---------------------------------------------------------------------------------------------
// TevbRgMsgGraph: set-up

TevbRgMsgGraph::TevbRgMsgGraph(TevbRgGraphManager* manager, TevSpatialIndex* memberIndex,
                               TevSpatialIndex* foreignMemberIndex)
    : manager_(manager), memberIndex_(memberIndex), foreignMemberIndex_(foreignMemberIndex) {}

TevbRgMsgGraph::~TevbRgMsgGraph() {
    // The indexes go with the message object: nothing still queued is brought into them.
    queue_.clear();
    finishEvents();
    clearNestedPaths();
    stop();
}

ZkDbDatabase* TevbRgMsgGraph::database() const {
    return manager_ ? manager_->getDatabase() : nullptr;
}

Zkad::ErrorStatus TevbRgMsgGraph::setGraphManager(TevbRgGraphManager* manager) {
    manager_ = manager;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbRgMsgGraph::setMemberIndex(TevSpatialIndex* index) {
    memberIndex_ = index;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbRgMsgGraph::setGraphTracking(bool on) {
    tracking_ = on;
    return Zkad::eOk;
}

std::vector<ZkRxClass*> TevbRgMsgGraph::subscribedClasses() const {
    std::vector<ZkRxClass*> classes;
    // The member families register their classes as they are loaded; those not loaded have
    // no objects to hear about.
    for (const char* name : kMemberClassNames)
        if (ZkRxClass* cls = classNamed(name)) classes.push_back(cls);
    classes.push_back(TevDbDrawingSetup::desc());
    if (ZkRxClass* foreign = foreignMemberClass()) classes.push_back(foreign);
    return classes;
}

namespace {

// Subscribes (or unsubscribes: change) the receiver to each class at the drawing's record;
// nothing without a record.
Zkad::ErrorStatus changeSubscriptions(ZkDbDatabase* db, TevMsgObject* receiver,
                                      const std::vector<ZkRxClass*>& classes,
                                      Zkad::ErrorStatus (TevDbRecord::*change)(TevMsgObject*,
                                                                               ZkRxClass*)) {
    TevDbRecord* record = tevDbRecordOf(db);
    if (!record) return Zkad::eOk;
    for (ZkRxClass* cls : classes)
        (record->*change)(receiver, cls);
    return Zkad::eOk;
}

} // namespace

Zkad::ErrorStatus TevbRgMsgGraph::subscribeClasses(const std::vector<ZkRxClass*>& classes) {
    return changeSubscriptions(database(), this, classes, &TevDbRecord::subscribe);
}

Zkad::ErrorStatus TevbRgMsgGraph::unsubscribeClasses(const std::vector<ZkRxClass*>& classes) {
    return changeSubscriptions(database(), this, classes, &TevDbRecord::unsubscribe);
}

Zkad::ErrorStatus TevbRgMsgGraph::start() {
    if (!tevDbRecordOf(database())) return Zkad::eOk;
    subscribeClasses(subscribedClasses());
    registered_ = true;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbRgMsgGraph::stop() {
    registered_ = false;
    TevDbRecord* record = tevDbRecordOf(database());
    if (!record) return Zkad::eOk;
    unsubscribeClasses(subscribedClasses());
    return record->removeReceiver(this);
}

// ---------------------------------------------------------------------------------------------
// TevbRgMsgGraph: notices

void TevbRgMsgGraph::unitCheck(ZkDbObject* obj) {
    const TevDbDrawingSetup* setup = TevDbDrawingSetup::cast(obj);
    if (!setup) return;
    const int code = setup->unitCode();
    if (code == unitCode_) return;
    memberIndex_->unitsChanged(unitCode_, code);
    unitCode_ = code;
}

void TevbRgMsgGraph::appendedMember(ZkDbObject* obj) {
    auto* member = TevbDbBuildingServiceMember::cast(obj);
    ZkDbDatabase* db = obj->database();
    if (db && db->xrefBlockId().isNull()) {
        if (markedState_) {
            TevObjectPath path(obj->objectId(), {}, db);
            pendingPaths_.add(path);
            memberIndex_->addPath(path);
        } else if (liesInBlockDefinition(obj)) {
            queueEvent(obj->objectId(), kTevbRgAppended);
        } else if (!noticeFlags_[2]) {
            memberIndex_->addId(obj->objectId());
        }
    }
    manager_->addToCollections(member);
    manager_->connectInCollections(member);
}

void TevbRgMsgGraph::appendedForeign(ZkDbObject* obj) {
    ZkDbDatabase* db = obj->database();
    if (!db || !db->xrefBlockId().isNull()) return;
    if (markedState_) {
        TevObjectPath path(obj->objectId(), {}, db);
        pendingPaths_.add(path);
        foreignMemberIndex_->addPath(path);
        return;
    }
    if (liesInBlockDefinition(obj))
        queueEvent(obj->objectId(), kTevbRgAppended);
    else
        foreignMemberIndex_->addId(obj->objectId());
}

void TevbRgMsgGraph::onMessage(ZkDbObject* obj, int code) {
    if (!obj || !manager_ || !memberIndex_ || !foreignMemberIndex_) return;
    auto* member = TevbDbBuildingServiceMember::cast(obj);
    const bool settings = !member && obj->isKindOf(TevDbDrawingSetup::desc());
    ZkRxClass* foreignClass = foreignMemberClass();
    const bool foreign = !member && !settings && foreignClass && obj->isA() == foreignClass;

    if (member || foreign) {
        if (TevDbRecord* record = tevDbRecordOf(database())) {
            if (record->isMarked()) {
                const ZkDbEntity* entity = ZkDbEntity::cast(obj);
                if (entity && !entity->blockId().isNull() && code == kTevMsgAppended) return;
                if (nestedUpdate_) return;
                markedState_ = true;
            } else {
                markedState_ = false;
            }
        }
    }

    const ZkDbObjectId id = obj->objectId();
    switch (code) {
    case kTevMsgModified:
        if (member && tracking_) {
            memberIndex_->updateId(id);
            manager_->updateInCollections(member);
        } else if (foreign && tracking_) {
            foreignMemberIndex_->updateId(id);
        } else {
            unitCheck(obj);
        }
        break;
    case kTevMsgErased:
        if (member && tracking_) {
            manager_->removeFromCollections(member);
            memberIndex_->removeId(id);
        } else if (foreign) {
            foreignMemberIndex_->removeId(id);
        }
        break;
    case kTevMsgUnerased:
        if (!(member || foreign) || !tracking_) break;
        // What comes back in a block comes back through the references that show it then. Its
        // paths enter the index at once, as a member of a space does: the erase took them out,
        // and the connection below searches through them (an undo's search answers from the
        // index alone), where a draw before the queue is processed would read the graph without
        // the member's joints. Processing the queue places the member again as for an append.
        if (liesInBlockDefinition(obj)) {
            queueEvent(id, kTevbRgAppended);
            std::vector<std::vector<ZkDbObjectId>> chains;
            tevShowingContainers(ZkDbEntity::cast(obj)->blockId(), chains);
            for (std::vector<ZkDbObjectId>& chain : chains)
                (member ? memberIndex_ : foreignMemberIndex_)
                    ->addPath(TevObjectPath(id, std::move(chain), obj->database()));
        } else {
            (member ? memberIndex_ : foreignMemberIndex_)->addId(id);
        }
        if (member) {
            manager_->addToCollections(member);
            manager_->connectInCollections(member);
        }
        break;
    case kTevMsgAppended:
        if (member && tracking_)
            appendedMember(obj);
        else if (foreign && tracking_)
            appendedForeign(obj);
        else
            unitCheck(obj);
        break;
    default:
        return;
    }

    if (code == kTevMsgAppended && !handOffSuppressed_) {
        if (TevDbRecord* record = tevDbRecordOf(obj->database())) record->handOff(id, this);
    }
}

// ---------------------------------------------------------------------------------------------
// TevbRgMsgGraph: block-reference events and nested paths

void TevbRgMsgGraph::queueEvent(const ZkDbObjectId& id, int code) {
    auto it = queue_.find(id);
    if (it == queue_.end()) {
        queue_.emplace(id, QueuedEvent{code, false});
        return;
    }
    QueuedEvent& stored = it->second;
    const int was = stored.code;
    // A reference erased and brought back before processing is there again: keeping the
    // erase would lose the paths it shows.
    if (stored.code == kTevbRgErased && code == kTevbRgUnerased)
        stored.code = code;
    else if (stored.code < code || (stored.code == kTevbRgAppended && code == kTevbRgUnerased))
        stored.code = code;
    // An event that changed waits to be taken up again.
    if (stored.code != was) stored.takenUp = false;
}

int TevbRgMsgGraph::queuedEvent(const ZkDbObjectId& id) const {
    auto it = queue_.find(id);
    return it == queue_.end() ? -1 : it->second.code;
}

// The paths of an erased (a brought back) reference leave (join) the member index, or the
// foreign one for a path whose leaf is not a member; a member's plan cache hears of it first.
void TevbRgMsgGraph::reindexNestedPaths(const TevObjectPathSet& set, bool adding, bool planCache) {
    for (const TevObjectPath& p : set) {
        // A path recorded under an inner reference outlives an erase of the outer one: it
        // comes back only while the drawing shows it.
        if (adding && !p.isShown()) continue;
        LeafOpen leaf(p.leaf, ZkDb::kForRead);
        if (leaf && planCache) leaf->updatePlanCache(kPlanView, p, adding ? 0 : 1);
        TevSpatialIndex* index = leaf ? memberIndex_ : foreignMemberIndex_;
        if (adding)
            index->addPath(p);
        else
            index->removePath(p);
    }
}

void TevbRgMsgGraph::processNestedEvents(std::vector<ZkDbObjectId>& ids) {
    const TevbServiceState* services = tevbServiceState();
    const bool planCache = services && services->planCacheInUse;
    auto listed = [&ids](const ZkDbObjectId& id) {
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    };
    std::vector<ZkDbObjectId> regenerate;
    for (auto& event : queue_) {
        const ZkDbObjectId& id = event.first;
        event.second.takenUp = true;
        const TevObjectPathSet* paths = nestedPaths(id);
        static const TevObjectPathSet kNone;
        const TevObjectPathSet& set = paths ? *paths : kNone;
        switch (event.second.code) {
        case kTevbRgAppended:
            if (!id.isValid()) break;
            ids.push_back(id);
            for (const TevObjectPath& p : set) {
                LeafOpen leaf(p.leaf, ZkDb::kForRead);
                (leaf ? memberIndex_ : foreignMemberIndex_)->removePath(p);
            }
            break;
        case kTevbRgErased:
            reindexNestedPaths(set, false, planCache);
            break;
        case kTevbRgUnerased:
            // A reference whose members were never indexed under it (appended and erased before
            // an earlier processing took it up, or within this queue) comes back as it came:
            // looked at as an appended one, so that its members join the index.
            if (!paths) {
                if (id.isValid() && !listed(id)) ids.push_back(id);
                break;
            }
            reindexNestedPaths(set, true, planCache);
            regenerate.push_back(id);
            break;
        case kTevbRgModified:
            if (paths) {
                for (const TevObjectPath& p : set) {
                    LeafOpen leaf(p.leaf, ZkDb::kForRead);
                    // A path through a reference erased since is no longer shown.
                    if (!p.isShown()) {
                        (leaf ? memberIndex_ : foreignMemberIndex_)->removePath(p);
                        continue;
                    }
                    if (!leaf) {
                        if (noticeFlags_[0])
                            foreignMemberIndex_->removePath(p);
                        else
                            foreignMemberIndex_->updatePath(p);
                        continue;
                    }
                    if (noticeFlags_[0]) {
                        if (planCache) leaf->updatePlanCache(kPlanView, p, 0);
                        memberIndex_->removePath(p);
                    } else if (noticeFlags_[1]) {
                        if (planCache) leaf->updatePlanCache(kPlanView, p, 1);
                        memberIndex_->removePath(p);
                    } else if (noticeFlags_[3]) {
                        memberIndex_->removePath(p);
                    } else {
                        if (planCache) leaf->updatePlanCache(kPlanView, p, 1);
                        leaf->updatePlanCache(kPlanView, p, 0);
                        memberIndex_->updatePath(p);
                    }
                }
                if (noticeFlags_[0]) ids.push_back(id);
                regenerate.push_back(id);
                break;
            }
            if (noticeFlags_[3] || !id.isValid() || listed(id)) break;
            {
                // A reference not seen before: it is looked at when it lies in the space new
                // entities go to, in its own drawing (whichever drawing the services hold as
                // current: another drawing's space never holds it).
                ZkDbObjectPointer<ZkDbBlockTableRecord> space(id.database()->modelSpaceId(),
                                                              ZkDb::kForRead);
                if (!space) break;
                for (const ZkDbObjectId& e : space->entityIds()) {
                    ZkDbObjectPointer<ZkDbEntity> entity(e, ZkDb::kForRead);
                    if (entity && entity->isA() == ZkDbBlockReference::desc() && e == id) {
                        ids.push_back(id);
                        break;
                    }
                }
            }
            break;
        default:
            break;
        }
    }
    if (!regenerate.empty()) {
        std::vector<ZkDbObjectId>& requests = tevbRegenerationRequests();
        requests.insert(requests.end(), regenerate.begin(), regenerate.end());
    }
}

void TevbRgMsgGraph::finishEvents() {
    if (!pendingPaths_.isEmpty() && memberIndex_ && foreignMemberIndex_) {
        for (const TevObjectPath& p : pendingPaths_) {
            std::vector<TevObjectPath> all;
            const bool shared = memberIndex_->getPaths(p.leaf, all) == Zkad::eOk && all.size() > 1;
            if (!shared && !nestedUpdate_) continue;
            LeafOpen leaf(p.leaf, ZkDb::kForRead);
            (leaf ? memberIndex_ : foreignMemberIndex_)->removePath(p);
        }
    }
    pendingPaths_.clear();
    nestedUpdate_ = false;
    markedState_ = false;
    std::fill(std::begin(noticeFlags_), std::end(noticeFlags_), false);
    takeOutPendingErases();
    queue_.clear();
}

std::vector<std::pair<ZkDbObjectId, int>>
TevbRgMsgGraph::eventsLeftForProcessing(bool wholeDrawingWalked) const {
    std::vector<std::pair<ZkDbObjectId, int>> left;
    for (const auto& event : queue_) {
        const QueuedEvent& e = event.second;
        if (e.takenUp || e.code == kTevbRgErased ||
            (e.code == kTevbRgAppended && isNestedReference(event.first)))
            continue;
        // A walk of the whole drawing placed every reference as it stands: only an un-erase
        // still needs its processing (the reference's paths were kept for the undo, and the
        // walk passes over a reference it knows).
        if (wholeDrawingWalked && e.code != kTevbRgUnerased) continue;
        left.emplace_back(event.first, e.code);
    }
    return left;
}

void TevbRgMsgGraph::takeOutPendingErases() {
    // An erase no processing took up (a registration walk of the drawing ended the events, as
    // the attach of another drawing does) still takes the reference's paths out of the indexes:
    // the erased reference shows nothing. They stay recorded for an undo to bring back.
    bool planCache = false, asked = false;
    for (const auto& event : queue_) {
        if (event.second.code != kTevbRgErased || event.second.takenUp) continue;
        const TevObjectPathSet* paths = nestedPaths(event.first);
        if (!paths || !memberIndex_ || !foreignMemberIndex_) continue;
        if (!asked) {
            const TevbServiceState* services = tevbServiceState();
            planCache = services && services->planCacheInUse;
            asked = true;
        }
        reindexNestedPaths(*paths, false, planCache);
    }
}

void TevbRgMsgGraph::recordNestedPath(const TevObjectPath& path, const ZkDbObjectId& reference) {
    std::unique_ptr<TevObjectPathSet>& set = nested_[reference];
    if (!set) set = std::make_unique<TevObjectPathSet>();
    set->add(path);
}

bool TevbRgMsgGraph::isNestedReference(const ZkDbObjectId& id) const {
    return nested_.count(id) != 0;
}

const TevObjectPathSet* TevbRgMsgGraph::nestedPaths(const ZkDbObjectId& id) const {
    auto it = nested_.find(id);
    return it == nested_.end() ? nullptr : it->second.get();
}

void TevbRgMsgGraph::removeNestedPaths(const ZkDbObjectId& id) {
    nested_.erase(id);
}

void TevbRgMsgGraph::endNestedPaths(const ZkDbObjectId& id) {
    auto it = nested_.find(id);
    if (it == nested_.end()) return;
    const std::unique_ptr<TevObjectPathSet> ended = std::move(it->second);
    nested_.erase(it);
    for (const TevObjectPath& p : *ended) {
        if (p.hasContainers() && p.containers.front() != id) revisit_.insert(p.containers.front());
        for (const ZkDbObjectId& container : p.containers) {
            auto other = nested_.find(container);
            if (other == nested_.end()) continue;
            other->second->remove(p);
            if (other->second->isEmpty()) nested_.erase(other);
        }
    }
}

void TevbRgMsgGraph::releaseReference(const ZkDbObjectId& id, bool queueErase) {
    if (queueErase) {
        queueEvent(id, kTevbRgErased);
        queue_.find(id)->second.takenUp = true;
    }
    const TevObjectPathSet* paths = nestedPaths(id);
    if (!paths) return;
    if (memberIndex_ && foreignMemberIndex_) {
        const TevbServiceState* services = tevbServiceState();
        reindexNestedPaths(*paths, false, services && services->planCacheInUse);
    }
    endNestedPaths(id);
}

std::vector<ZkDbObjectId> TevbRgMsgGraph::takeReferencesToRevisit() {
    std::vector<ZkDbObjectId> out(revisit_.begin(), revisit_.end());
    revisit_.clear();
    return out;
}

void TevbRgMsgGraph::clearNestedPaths() {
    nested_.clear();
}

std::vector<ZkDbObjectId>& tevbRegenerationRequests() {
    // An object, not a heap pointer: it goes with the module when the module is unloaded.
    static std::vector<ZkDbObjectId> requests;
    return requests;
}
