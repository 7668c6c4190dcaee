#include "zelcor45/frame/eventreactor.h"

#include "zelcor45/objects/workplane.h"

#include "tevbase/dbrecord.h"
#include "tevbase/registries.h"
#include "zelcor45/frame/services.h"
#include "zelcor45/objects/graphmanager.h"
#include "zelcor45/objects/msgobject.h"
#include "zk/db/idmapping.h"
#include "zk/rx/dictionary.h"

#include <vector>

TEV_RX_DEFINE_TRANSIENT(ZelcorEventReactor, ZkRxEventReactor)

namespace {

// The module's parametric classes are looked up by name on every use: a drawing may be cloned
// while they are not registered, and then it has none of their objects.
constexpr const char* kParameterClassName = "TevbDbColParameter";
constexpr const char* kObjectClassName = "TevbDbColObject";

// Appends the ids of the drawing's objects of the named class (or derived from it), in handle
// order; nothing when no such class is registered.
void appendIdsOfClass(const TevDbRecord& record, const char* className,
                      std::vector<ZkDbObjectId>& ids) {
    ZkRxObject* entry = zkrxClassDictionary()->at(className);
    if (!entry || !entry->isKindOf(ZkRxClass::desc())) return;
    record.getObjectIds(static_cast<ZkRxClass*>(entry), ids);
}

// Clones whose parametric objects are kept out of the host's cloning. A write-block (7) is
// prepared when its write-block begins rather than at beginDeepClone.
bool keepsParametricObjectsOut(ZkDb::DeepCloneType context) {
    switch (context) {
    case ZkDb::kDcCopy:
    case ZkDb::kDcBlock:
    case ZkDb::kDcInsert:
    case ZkDb::kDcWblock:
    case ZkDb::kDcInsertCopy:
    case ZkDb::kDcWblkObjects:
        return true;
    default:
        return false;
    }
}

TevbDatabaseDataZelcor* targetData(const ZkDbIdMapping& mapping) {
    ZkDbDatabase* to = nullptr;
    if (mapping.destDb(to) != Zkad::eOk || !to) return nullptr;
    ZelcorServices* services = ZelcorServices::instance();
    return services ? services->getDatabaseData(to) : nullptr;
}

// Empties the list and gives its storage back.
void releaseIds(std::vector<ZkDbObjectId>& ids) {
    std::vector<ZkDbObjectId>().swap(ids);
}

} // namespace

ZelcorEventReactor::ZelcorEventReactor() {
    if (ZkRxEvent* events = zkrxEvent()) events->addReactor(this);
}

ZelcorEventReactor::~ZelcorEventReactor() {
    if (ZkRxEvent* events = zkrxEvent()) events->removeReactor(this);
}

// The whole drawing has been read: its dependency graph is rebuilt from its parametric objects,
// then its parameters, with the graph locked throughout, so that every edge exists and nothing
// is propagated meanwhile. A drawing read from a file announces no new objects, so the objects
// that have no node yet get one (and are listened to by id) before the edges are drawn.
void ZelcorEventReactor::initialDwgFileOpenComplete(ZkDbDatabase* db) {
    ZelcorServices* services = ZelcorServices::instance();
    TevbDatabaseDataZelcor* data = services ? services->getDatabaseData(db) : nullptr;
    if (!data) return;
    ZelcorGraphManager* graph = data->graphManager();
    TevDbRecord* record = tevDbRecordOf(db);
    if (!record || !graph) return;
    std::vector<ZkDbObjectId> ids;
    appendIdsOfClass(*record, kObjectClassName, ids);
    appendIdsOfClass(*record, kParameterClassName, ids);
    graph->lock();
    for (const ZkDbObjectId& id : ids) {
        if (graph->hasNode(id)) continue;
        ZkDbObjectPointer<ZkDbObject> obj(id, ZkDb::kForRead);
        if (!obj) continue;
        graph->addObject(obj.object());
        if (data->msgObject() && data->msgObject()->isSubscribed())
            record->subscribeId(data->msgObject(), id);
    }
    for (const ZkDbObjectId& id : ids) {
        ZkDbObjectPointer<ZkDbObject> obj(id, ZkDb::kForRead);
        if (obj) graph->updateObject(obj.object());
    }
    graph->unlock();
    // A work plane read before its children found none of them: now that every object of the
    // drawing is there, each plane builds its system again (not evaluated: the geometry stays as
    // it was stored).
    for (const ZkDbObjectId& id : ids) {
        ZkDbObjectPointer<TevbDbColWorkPlane> plane(id, ZkDb::kForWrite);
        if (!plane) continue;
        if (TevbImpColWorkPlane* imp = plane->getImpForWrite()) imp->rebuild();
    }
}

void ZelcorEventReactor::beginDeepClone(ZkDbDatabase* /*to*/, ZkDbIdMapping& mapping) {
    ZkDb::DeepCloneType context = mapping.deepCloneContext();
    if (!keepsParametricObjectsOut(context)) return;
    mapping_ = &mapping;
    if (context == ZkDb::kDcWblock) return;
    prepareClone();
}

void ZelcorEventReactor::beginWblock(ZkDbDatabase* /*to*/, ZkDbDatabase* /*from*/) {
    if (mapping_) prepareClone();
}

void ZelcorEventReactor::prepareClone() {
    ZkDbIdMapping* mapping = mapping_;
    // Forgotten whether or not the preparation gets through: the mapping is the clone's.
    mapping_ = nullptr;
    ZkDbDatabase* from = nullptr;
    ZkDbDatabase* to = nullptr;
    if (mapping->origDb(from) != Zkad::eOk || mapping->destDb(to) != Zkad::eOk) return;
    ZelcorServices* services = ZelcorServices::instance();
    TevbDatabaseDataZelcor* data = services ? services->getDatabaseData(to) : nullptr;
    if (!data) return;
    std::vector<ZkDbObjectId>& cloneIds = data->cloneIds();
    releaseIds(cloneIds);
    const TevDbRecord* record = tevDbRecordOf(from);
    if (!record) return;
    ZkDbObjectId dictionaryId = to->namedObjectsDictionaryId();
    for (const char* className : {kParameterClassName, kObjectClassName}) {
        std::vector<ZkDbObjectId> ids;
        appendIdsOfClass(*record, className, ids);
        for (const ZkDbObjectId& id : ids) {
            mapping->assoc(ZkDbIdPair(id, dictionaryId, true, true, true));
            cloneIds.push_back(id);
        }
    }
}

void ZelcorEventReactor::beginDeepCloneXlation(ZkDbIdMapping& mapping,
                                               Zkad::ErrorStatus* /*status*/) {
    // A write-block whose write-block never began must not leave its mapping behind.
    if (mapping_ == &mapping) mapping_ = nullptr;
    if (!keepsParametricObjectsOut(mapping.deepCloneContext())) return;
    TevbDatabaseDataZelcor* data = targetData(mapping);
    if (!data) return;
    for (const ZkDbObjectId& id : data->cloneIds())
        mapping.del(id);
    data->cloneIds().clear();
}

void ZelcorEventReactor::abortDeepClone(ZkDbIdMapping& mapping) {
    if (mapping_ == &mapping) mapping_ = nullptr;
    if (mapping.deepCloneContext() == ZkDb::kDcSymTableMerge) return;
    ZkDbDatabase* to = nullptr;
    Zkad::ErrorStatus es = mapping.destDb(to);
    if (es != Zkad::eOk) {
        tevReportError(es, "ZelcorEventReactor::abortDeepClone: target drawing");
        return;
    }
    ZelcorServices* services = ZelcorServices::instance();
    TevbDatabaseDataZelcor* data = services ? services->getDatabaseData(to) : nullptr;
    if (data) releaseIds(data->cloneIds());
}
