#include "tessaly45/frame/services.h"

#include "tessaly45/frame/app.h"
#include "tessaly45/frame/eventreactor.h"
#include "tessaly45/frame/haloneighbours.h"
#include "tessaly45/graph/graph.h"
#include "tessaly45/graph/graphevents.h"
#include "tessaly45/member/member.h"
#include "tevbase/dbrecord.h"
#include "tevbase/pathset.h"
#include "tevbase/spatialindex.h"
#include "zk/db/blockreference.h"
#include "zk/db/symboltable.h"
#include "tevbase/drawingsetup.h"
#include "tevbase/registries.h"
#include "tevbase/servicesingleton.h"
#include "zk/db/database.h"
#include "zk/db/memberindexsettler.h"
#include "zk/rx/dictionary.h"
#include "zk/statuswords.h"

#include <algorithm>
#include <set>

TEV_RX_DEFINE_FILED(TevbDatabaseDataTessaly, TevDatabaseData, &zkrxCreate<TevbDatabaseDataTessaly>)
TEV_RX_DEFINE_TRANSIENT(TessalyServices, ZkRxService)

namespace {
TevServiceSingleton<TessalyServices> gServices("TessalyServices",
                                               "Attempt to access Tessaly after shutdown!",
                                               "TessalyServices::m_instance == NULL!");
} // namespace

// ---------------------------------------------------------------------------------------------
// Per-drawing data

TevbDatabaseDataTessaly::TevbDatabaseDataTessaly() = default;

// The parts (the graph's first, then the settings') go after this, in the base class.
TevbDatabaseDataTessaly::~TevbDatabaseDataTessaly() {
    clearPendingSets();
}

Zkad::ErrorStatus TevbDatabaseDataTessaly::initialize() {
    Zkad::ErrorStatus es = TevDatabaseData::initialize();
    if (es != Zkad::eOk) return es;
    part<TevbSettingsDrawingData>();
    TevbGraphDrawingData* graph = nullptr;
    return addPart(graph);
}

void TevbDatabaseDataTessaly::clearPendingSets() {
    pendingPaths.clear();
    pendingObjects.clear();
}

// ---------------------------------------------------------------------------------------------
// Services

TessalyServices* TessalyServices::instance() {
    return gServices.instance();
}

Zkad::ErrorStatus TessalyServices::createOrAddRef(TevAppZor* app) {
    return gServices.createOrAddRef([app] { return new TessalyServices(app); });
}

void TessalyServices::release(TevAppZor* /*app*/) {
    gServices.release();
}

TessalyServices::TessalyServices(TevAppZor* app)
    : eventReactor_(std::make_unique<TessalyEventReactor>()),
      defaultEditorServices_(std::make_unique<TevbAppEditorServices>()) {
    // The base library's drawing records exist only for drawings made after its manager
    // started; the graph's notices and member queries go through them.
    tevDbManager();
    tevbInstallGraphConnectivity();
    // The per-drawing data is keyed by the module handle the application keeps.
    moduleKey_ = app ? app->instanceHandleAddress() : nullptr;
    Zkad::ErrorStatus es =
        tevRegisterDatabaseDataClass(moduleKey_, TevbDatabaseDataTessaly::desc(), databaseDataMap_);
    if (es != Zkad::eOk) {
        tevReportError(es, "TessalyServices: per-drawing data registration");
        databaseDataMap_ = nullptr;
    }
}

TessalyServices::~TessalyServices() {
    tevbUninstallGraphConnectivity();
    defaultEditorServices_.reset();
    eventReactor_.reset();
    if (databaseDataMap_) tevUnregisterDatabaseDataClass(moduleKey_);
    databaseDataMap_ = nullptr;
}

TevbDatabaseDataTessaly* TessalyServices::getDatabaseData(ZkDbDatabase* db) const {
    if (!databaseDataMap_) return nullptr;
    return TevbDatabaseDataTessaly::cast(databaseDataMap_->get(db));
}

TevbDatabaseDataTessaly* TessalyServices::findDatabaseData(ZkDbDatabase* db) const {
    if (!databaseDataMap_ || !db) return nullptr;
    return TevbDatabaseDataTessaly::cast(databaseDataMap_->find(db));
}

TevbAppEditorServices* TessalyServices::editorServices() {
    if (!registeredEditorServices_) {
        if (ZkRxDictionary* services = zkrxServiceDictionary())
            registeredEditorServices_ =
                TevbAppEditorServices::cast(services->at(TevbAppEditorServices::serviceName()));
    }
    if (registeredEditorServices_) return registeredEditorServices_;
    return defaultEditorServices_.get();
}

void TessalyServices::setCurrentDatabase(ZkDbDatabase* db) {
    if (tevIsDatabaseGone(db)) db = nullptr;
    if (db == state_.currentDatabase) return;
    state_.currentDatabase = db;
    TevbDatabaseDataTessaly* data = getDatabaseData(db);
    // An insert leaves the working drawing's updates deferred until its next set-up: a drawing
    // that becomes current again before then keeps what it still owes.
    if (data && !(state_.deferringUpdates && data->updatesOutstanding)) data->clearPendingSets();
}

namespace {

bool leadsInto(const TevObjectPath& path, const ZkDbDatabase* db) {
    if (path.leaf.database() == db || path.drawing == db) return true;
    return std::any_of(path.containers.begin(), path.containers.end(),
                       [db](const ZkDbObjectId& id) { return id.database() == db; });
}

void dropPathsInto(std::vector<TevObjectPath>& paths, const ZkDbDatabase* db) {
    paths.erase(std::remove_if(paths.begin(), paths.end(),
                               [db](const TevObjectPath& p) { return leadsInto(p, db); }),
                paths.end());
}

} // namespace

void TessalyServices::forgetDatabase(ZkDbDatabase* db) {
    if (!db) return;
    if (state_.currentDatabase == db) {
        state_.currentDatabase = nullptr;
    } else if (TevbDatabaseDataTessaly* data = findDatabaseData(state_.currentDatabase)) {
        dropPathsInto(data->pendingPaths, db);
        dropPathsInto(data->pendingObjects, db);
    }
    std::vector<ZkDbObjectId>& requests = tevbRegenerationRequests();
    requests.erase(std::remove_if(requests.begin(), requests.end(),
                                  [db](const ZkDbObjectId& id) { return id.database() == db; }),
                   requests.end());
}

Zkad::ErrorStatus TessalyServices::addPendingPaths(const std::vector<TevObjectPath>& paths) {
    TevbDatabaseDataTessaly* data = getDatabaseData(state_.currentDatabase);
    if (!data) return Zkad::eInvalidInput;
    for (const TevObjectPath& p : paths)
        if (std::find(data->pendingPaths.begin(), data->pendingPaths.end(), p) ==
            data->pendingPaths.end())
            data->pendingPaths.push_back(p);
    return Zkad::eOk;
}

void TessalyServices::addPendingObject(const TevObjectPath& path) {
    if (state_.pendingObjectsSuppressed) return;
    TevbDatabaseDataTessaly* data = getDatabaseData(state_.currentDatabase);
    if (!data) return;
    if (state_.workingDrawingOnly && path.leaf.database() != zkdbWorkingDatabase()) return;
    if (std::find(data->pendingObjects.begin(), data->pendingObjects.end(), path) !=
        data->pendingObjects.end())
        return;
    data->pendingObjects.push_back(path);
}

bool TessalyServices::hasPendingObjects() const {
    TevbDatabaseDataTessaly* data = getDatabaseData(state_.currentDatabase);
    return data && !data->pendingObjects.empty();
}

void TessalyServices::clearPendingUpdates() {
    if (TevbDatabaseDataTessaly* data = getDatabaseData(state_.currentDatabase))
        data->clearPendingSets();
}

// Ending the deferred mode applies what was deferred for the working drawing and always resets
// the current drawing and the four per-operation flags, also when the drawing has no data:
// leaving them set would keep the next operation in a mode nobody asked for.
void TessalyServices::setDeferredUpdates(bool value, bool regenerate) {
    state_.deferringUpdates = value;
    if (value) return;
    processMemberUpdates(nullptr, 2);
    ZkDbDatabase* working = zkdbWorkingDatabase();
    if (state_.currentDatabase && state_.currentDatabase == working) {
        if (TevbDatabaseDataTessaly* data = getDatabaseData(working)) {
            applyPendingObjects(data);
            applyPendingPaths(data, regenerate);
        }
    }
    state_.currentDatabase = nullptr;
    state_.workingDrawingOnly = false;
    state_.pendingObjectsSuppressed = false;
    state_.planCacheResetSuppressed = false;
    state_.haloedCacheMode = false;
}

// Each pending member gets its plan cache updated for the plan view.
void TessalyServices::applyPendingObjects(TevbDatabaseDataTessaly* data) {
    for (const TevObjectPath& path : data->pendingObjects) {
        TevbDbBuildingServiceMember* member = nullptr;
        if (TevbDbBuildingServiceMember::openAndCast(member, path.leaf, ZkDb::kForRead) !=
            Zkad::eOk)
            continue;
        member->updatePlanCache(ZkGeVector3d(0.0, 0.0, 1.0), path, 0);
        member->close();
    }
    data->pendingObjects.clear();
}

// Each pending member's plan cache is reset (unless that is suppressed); with regenerate, the
// outermost block reference of a nested member, or a member of the working drawing itself, is
// queued for regeneration.
void TessalyServices::applyPendingPaths(TevbDatabaseDataTessaly* data, bool regenerate) {
    ZkDbDatabase* working = zkdbWorkingDatabase();
    std::vector<ZkDbObjectId> regenerateIds;
    for (const TevObjectPath& path : data->pendingPaths) {
        TevbDbBuildingServiceMember* member = nullptr;
        if (TevbDbBuildingServiceMember::openAndCast(member, path.leaf, ZkDb::kForWrite) !=
            Zkad::eOk)
            continue;
        if (!state_.planCacheResetSuppressed) member->resetPlanCache(ZkGeVector3d(0.0, 0.0, 1.0));
        if (regenerate && path.hasContainers())
            regenerateIds.push_back(path.firstContainer());
        else if (path.leaf.database() == working)
            regenerateIds.push_back(path.leaf);
        member->close();
    }
    if (regenerate && !regenerateIds.empty() && data->database() == working) {
        std::vector<ZkDbObjectId>& queue = tevbRegenerationRequests();
        queue.insert(queue.end(), regenerateIds.begin(), regenerateIds.end());
    }
    data->pendingPaths.clear();
}

namespace {

// The block references being walked while member paths are collected, outermost first.
std::vector<ZkDbObjectId>& nestingStack() {
    // An object, not a heap pointer: it goes with the module when the module is unloaded.
    static std::vector<ZkDbObjectId> stack;
    return stack;
}

ZkRxClass* foreignMemberClass() {
    return static_cast<ZkRxClass*>(zkrxClassDictionary()->at("TevsDbMember"));
}

// What a collection of member paths could not read (an object open for write elsewhere, say):
// how many objects were left out, and the first failure. The collection goes on without them.
struct UnreadObjects {
    size_t count = 0;
    Zkad::ErrorStatus first = Zkad::eOk;

    // The entity of an object opened for read; null for an object that is not one, and for one
    // that did not open, which is counted.
    const ZkDbEntity* entityOf(const ZkDbObjectPointer<ZkDbObject>& object) {
        if (object) return ZkDbEntity::cast(object.object());
        if (count++ == 0) first = object.openStatus();
        return nullptr;
    }
    // Says once, in words, what was left out; nothing when everything was read.
    void report() const {
        if (count == 0) return;
        const std::string objects =
            count == 1 ? "1 object could not be read and is left out"
                       : std::to_string(count) + " objects could not be read and are left out";
        tevReportError(first, "TessalyServices: collecting member paths: " + objects + " (" +
                                  Zkad::errorStatusWords(first) + ")");
    }
};

// The paths of the members (and foreign members) among ids, and of those nested in the block
// references among them, at any depth. An object that is not a member is passed over, and so is
// one that is not an entity at all (an object of a module not loaded, kept as it was read); one
// that cannot be read is noted in unread, and the walk goes on.
void collectMemberPaths(const std::vector<ZkDbObjectId>& ids, ZkRxClass* foreign,
                        TevObjectPathSet& paths, UnreadObjects& unread) {
    std::vector<ZkDbObjectId>& stack = nestingStack();
    for (const ZkDbObjectId& id : ids) {
        ZkDbObjectPointer<ZkDbObject> object(id, ZkDb::kForRead);
        const ZkDbEntity* entity = unread.entityOf(object);
        if (!entity) continue;
        if (const auto* reference = ZkDbBlockReference::cast(entity)) {
            // An erased block is walked too: erasing a block leaves its entities as they are
            // (the drawing keeps them, and an undo brings the block back), so its members stay
            // in the graph as in the drawing that was saved.
            ZkDbObjectPointer<ZkDbBlockTableRecord> block(reference->blockTableRecord(),
                                                          ZkDb::kForRead, true);
            // A reference nested in itself would never end the walk, and one nested deeper than
            // a reference shows is not walked either (the drawing may hold any chain).
            const bool cycle = std::find(stack.begin(), stack.end(), id) != stack.end() ||
                               stack.size() >= static_cast<size_t>(kZkDbMaxBlockNesting);
            if (block && !block->isLayout() && !cycle) {
                const std::vector<ZkDbObjectId> inner = block->entityIds();
                block.close();
                stack.push_back(id);
                TevObjectPathSet nested;
                collectMemberPaths(inner, foreign, nested, unread);
                paths.merge(nested);
                stack.pop_back();
                continue;
            }
        }
        if (TevbDbBuildingServiceMember::cast(entity) || (foreign && entity->isA() == foreign))
            paths.add(TevObjectPath(id, stack));
    }
}

// The paths collectMemberPaths finds from ids that may lie in blocks: the drawing shows an entity
// of a block only through the references that show the block, so the walk from it starts under
// each chain of them (with no container for an entity of a layout, and under none for a block no
// reference shows). An object appended to a block, or a reference placed in one, thus enters the
// member indexes through every reference that shows it, and through nothing else.
void collectShownMemberPaths(const std::vector<ZkDbObjectId>& ids, ZkRxClass* foreign,
                             TevObjectPathSet& paths, UnreadObjects& unread) {
    std::vector<ZkDbObjectId>& stack = nestingStack();
    const std::vector<ZkDbObjectId> outer = stack;
    for (const ZkDbObjectId& id : ids) {
        ZkDbObjectPointer<ZkDbObject> object(id, ZkDb::kForRead);
        const ZkDbEntity* entity = unread.entityOf(object);
        if (!entity) continue;
        const ZkDbObjectId block = entity->blockId();
        object.close();
        std::vector<std::vector<ZkDbObjectId>> chains;
        tevShowingContainers(block, chains);
        for (std::vector<ZkDbObjectId>& chain : chains) {
            stack = std::move(chain);
            collectMemberPaths({id}, foreign, paths, unread);
            stack = outer;
        }
    }
}

// Hands an object of a drawing that is not an external reference back to its drawing's record.
void handOffToRecord(const ZkDbObjectId& id, TevMsgObject* receiver) {
    ZkDbDatabase* db = id.database();
    if (!db || !db->xrefBlockId().isNull()) return;
    if (TevDbRecord* record = tevDbRecordOf(db)) record->handOff(id, receiver);
}

} // namespace

void TessalyServices::processMemberUpdates(ZkDbDatabase* db, int mode) {
    updateMembers(db, mode, false);
}

void TessalyServices::deferMemberRegistration(ZkDbDatabase* db) {
    updateMembers(db, 0, true);
}

void TessalyServices::updateMembers(ZkDbDatabase* db, int mode, bool defer) {
    // The queue of block-reference events is emptied only at the end: a member index query made
    // meanwhile (a plan cache's neighbour search) would process the same events again, and again.
    struct Running {
        bool& flag;
        const bool was;
        explicit Running(bool& f) : flag(f), was(f) { flag = true; }
        ~Running() { flag = was; }
    } running(updatingMembers_);
    if (!db) db = zkdbWorkingDatabase();
    TevbDatabaseDataTessaly* data = getDatabaseData(db);
    TevbGraphDrawingData* graph = data ? data->graph() : nullptr;
    // Any other update first runs a registration put off before it.
    TevbRgMsgGraph* msg = !graph  ? nullptr
                          : defer ? graph->messageObjectForFlags()
                                  : data->getMessageObject();
    if (!msg) return;
    if (state_.workingDrawingOnly && mode == 2) msg->setNestedUpdate(true);
    // A registration walk (modes 0 and 1, as an attach or an open runs) ends the events; those
    // no processing took up yet (an undone erase, an append, a move in the same command) are
    // queued again for the next processing, or the reference would not show what it shows.
    auto finishEvents = [msg, mode] {
        const std::vector<std::pair<ZkDbObjectId, int>> left =
            mode == 2 ? std::vector<std::pair<ZkDbObjectId, int>>()
                      : msg->eventsLeftForProcessing(mode == 0);
        msg->finishEvents();
        for (const auto& event : left)
            msg->queueEvent(event.first, event.second);
    };

    std::vector<ZkDbObjectId> look;
    look.reserve(1024);
    if (mode == 2) {
        msg->processNestedEvents(look);
    } else {
        // A known reference whose paths into a drawing that went have ended is walked again.
        const std::vector<ZkDbObjectId> revisit = msg->takeReferencesToRevisit();
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForRead);
        if (space) {
            for (const ZkDbObjectId& id : space->entityIds()) {
                if (mode == 0) {
                    look.push_back(id);
                    continue;
                }
                ZkDbObjectPointer<ZkDbEntity> entity(id, ZkDb::kForRead);
                if (entity && entity->isA() == ZkDbBlockReference::desc() &&
                    (!msg->isNestedReference(id) ||
                     std::binary_search(revisit.begin(), revisit.end(), id)))
                    look.push_back(id);
            }
        }
    }
    if (look.empty()) {
        finishEvents();
        return;
    }

    if (!state_.workingDrawingOnly) setCurrentDatabase(db);
    TevbRgGraphManager* manager = graph->graphManagerForFlags();
    if (!tevDbRecordOf(db) || !manager) return;

    ZkDbDatabase* working = zkdbWorkingDatabase();
    const bool later = defer && db != working;
    if (!later && (!data->getMemberIndex() || !data->getForeignMemberIndex())) return;
    // The paths are collected now also when the members are placed later: what the collection
    // reports of a drawing it cannot walk is reported with the open, as after any open.
    ZkRxClass* foreign = foreignMemberClass();
    TevObjectPathSet collected;
    UnreadObjects unread;
    // The ids of a walk of model space lie there; those of the queued events may lie in blocks.
    if (mode == 2)
        collectShownMemberPaths(look, foreign, collected, unread);
    else
        collectMemberPaths(look, foreign, collected, unread);
    unread.report();
    if (later) {
        // The members are placed later under what placing them now would see: the graph
        // manager's flags (a busy graph takes no members), the drawing not being the working
        // one, the plan caches' use. What they are then is put back afterwards.
        const bool suspended = manager->getSuspendFlag();
        const bool forced = manager->getForceSearch();
        const bool stored = manager->getCollectionsFlag();
        const bool planCache = state_.planCacheInUse;
        graph->deferRegistration([this, db, graph, paths = collected.paths(), foreign, suspended,
                                  forced, stored, planCache] {
            TevbRgGraphManager* manager = graph->graphManagerForFlags();
            TevbRgMsgGraph* msg = graph->messageObjectForFlags();
            const bool wasSuspended = manager->getSuspendFlag();
            const bool wasForced = manager->getForceSearch();
            const bool wasStored = manager->getCollectionsFlag();
            const bool wasTracking = msg->getGraphTracking();
            const bool wasPlanCache = state_.planCacheInUse;
            manager->setSuspendFlag(suspended);
            manager->setForceSearch(forced);
            manager->setCollectionsFlag(stored);
            state_.planCacheInUse = planCache;
            placeMembers(db, *graph, paths, foreign, 0, false, false);
            manager->setSuspendFlag(wasSuspended);
            manager->setForceSearch(wasForced);
            manager->setCollectionsFlag(wasStored);
            msg->setGraphTracking(wasTracking);
            state_.planCacheInUse = wasPlanCache;
        });
        finishEvents();
        return;
    }
    placeMembers(db, *graph, collected.paths(), foreign, mode, db == working, mode == 0);
    finishEvents();
    if (db == working) {
        std::vector<ZkDbObjectId>& requests = tevbRegenerationRequests();
        requests.insert(requests.end(), look.begin(), look.end());
    }
}

void TessalyServices::placeMembers(ZkDbDatabase* db, const TevbGraphDrawingData& graph,
                                   const std::vector<TevObjectPath>& paths, ZkRxClass* foreign,
                                   int mode, bool working, bool bulk) {
    TevbRgMsgGraph* msg = graph.messageObjectForFlags();
    TevSpatialIndex* memberIndex = graph.getMemberIndex();
    TevSpatialIndex* foreignIndex = graph.getForeignMemberIndex();
    TevbRgGraphManager* manager = graph.graphManagerForFlags();
    if (!msg || !memberIndex || !foreignIndex || !manager) return;

    msg->setGraphTracking(false);
    // The member index is sized once for the paths (most are members), where it would grow by
    // doubling while they are added; the foreign members' index, mostly empty, grows as needed.
    memberIndex->reserve(memberIndex->size() + paths.size());
    // The members join the graph as they are met and are connected once all have joined.
    TevbRgOpenPlacement added(manager, paths.size(), bulk);
    // Outside the working drawing a leaf found through references loses the path without
    // containers an index may know of it (a member of a block is not shown where the block has
    // it). Its paths through other references stay: they were placed by earlier passes (a
    // reference inserted in an earlier command) and are still shown.
    auto dropEarlierPaths = [&](TevSpatialIndex* index, const TevObjectPath& path) {
        if (!working && path.hasContainers()) index->removePath(TevObjectPath(path.leaf));
    };
    // A path is recorded under each reference it passes through, so that an event of any of
    // them (an inner reference erased inside its block as much as the outer one) reaches it.
    auto recordNested = [msg](const TevObjectPath& full) {
        for (const ZkDbObjectId& reference : full.containers)
            msg->recordNestedPath(full, reference);
    };
    for (const TevObjectPath& path : paths) {
        ZkDbObjectId leaf;
        if (path.getLeaf(leaf) != Zkad::eOk) continue;
        if (mode != 0 && !path.hasContainers()) continue;
        const TevObjectPath full(leaf, path.containers, db);
        TevbDbBuildingServiceMember* member = nullptr;
        if (TevbDbBuildingServiceMember::openAndCast(member, leaf, ZkDb::kForRead) == Zkad::eOk) {
            bool placed = false;
            if (!working) {
                dropEarlierPaths(memberIndex, full);
            } else if (path.hasContainers() && mode == 2) {
                std::vector<TevObjectPath> known;
                memberIndex->getPaths(leaf, known);
                for (const TevObjectPath& k : known) {
                    if (k.hasContainers()) continue;
                    placed = true;
                    manager->removeFromCollections(member);
                    memberIndex->removeId(leaf);
                }
            }
            memberIndex->addPath(full);
            if (path.hasContainers()) {
                recordNested(full);
                member->enablePlanCache();
                if (state_.planCacheInUse) addPendingObject(full);
            }
            if (!placed) added.add(member);
            handOffToRecord(leaf, msg);
            member->close();
            continue;
        }
        ZkDbObject* obj = nullptr;
        if (zkdbOpenObject(obj, leaf, ZkDb::kForRead) != Zkad::eOk) continue;
        if (foreign && obj->isA() == foreign) {
            dropEarlierPaths(foreignIndex, full);
            foreignIndex->addPath(full);
            recordNested(full);
            handOffToRecord(leaf, msg);
        }
        obj->close();
    }

    added.connect();

    msg->setGraphTracking(true);
}

// ---------------------------------------------------------------------------------------------
// The frame's answers to the lower folders

namespace {

// Each answer goes through the services' singleton, so that a lower folder asking before the
// services exist or after they shut down stops the process as any other access does.
class TessalyFrameAccess : public TevbFrameAccess {
public:
    TevDatabaseData* drawingData(ZkDbDatabase* db, bool create) const override {
        TessalyServices* services = TessalyServices::instance();
        if (!services) return nullptr;
        return create ? services->getDatabaseData(db) : services->findDatabaseData(db);
    }
    TevbServiceState* serviceState() const override {
        TessalyServices* services = TessalyServices::instance();
        return services ? &services->state() : nullptr;
    }
    void noticeObjectEdit(const ZkDbObjectId& id) const override {
        TessalyServices* services = TessalyServices::instance();
        TevbAppEditorServices* editor = services ? services->editorServices() : nullptr;
        if (editor) editor->noticeObjectEdit(id);
    }
    TevAppZor* application() const override { return tevbApp(); }
    void updateMemberIndexes(ZkDbDatabase* db) const override {
        TessalyServices* services = TessalyServices::instance();
        TevbDatabaseDataTessaly* data = services ? services->findDatabaseData(db) : nullptr;
        TevbRgMsgGraph* msg = data ? data->getMessageObject() : nullptr;
        if (msg && msg->queuedEventCount() > 0 && !services->isUpdatingMembers())
            services->processMemberUpdates(db, 2);
    }
    bool isDrawingOpenPending(ZkDbDatabase* db) const override {
        TessalyServices* services = TessalyServices::instance();
        const TevbDatabaseDataTessaly* data = services ? services->findDatabaseData(db) : nullptr;
        return data && !data->openProcessed && !data->dxfInProcessed;
    }
    void memberIndexes(ZkDbDatabase* db, TevSpatialIndex*& first,
                       TevSpatialIndex*& second) const override {
        TessalyServices* services = TessalyServices::instance();
        TevbDatabaseDataTessaly* data = services ? services->findDatabaseData(db) : nullptr;
        first = data ? data->getMemberIndex() : nullptr;
        second = data ? data->getForeignMemberIndex() : nullptr;
    }
};

const TessalyFrameAccess kFrameAccess;

// Before a kept value's read of the member index is compared: the block-reference events queued
// for the drawing's index are taken up, as a query of the index takes them up, so that a value
// made beside a reference's members does not stand while the reference waits to be indexed.
// Asked by the host runtime, which may ask before the services exist or after they are gone:
// then there is nothing queued to take up.
void settleMemberIndexes(ZkDbDatabase* db) {
    TessalyServices* services = gServices.existing();
    TevbDatabaseDataTessaly* data = services ? services->findDatabaseData(db) : nullptr;
    TevbRgMsgGraph* msg = data ? data->getMessageObject() : nullptr;
    if (msg && msg->queuedEventCount() > 0 && !services->isUpdatingMembers())
        services->processMemberUpdates(db, 2);
}

} // namespace

void tessalyInstallFrameAccess() {
    tevbSetFrameAccess(&kFrameAccess);
    tevbInstallRunHaloRoutines();
    zkdbSetMemberIndexSettler(&settleMemberIndexes);
}

void tessalyRemoveFrameAccess() {
    zkdbSetMemberIndexSettler(nullptr);
}
