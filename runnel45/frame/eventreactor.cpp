#include "runnel45/frame/eventreactor.h"

#include "runnel45/frame/services.h"
#include "tessaly45/frame/services.h"
#include "tessaly45/graph/graph.h"
#include "tevbase/dbrecord.h"
#include "zk/db/database.h"
#include "zk/rx/dictionary.h"

#include <vector>

TEV_RX_DEFINE_TRANSIENT(RunnelEventReactor, ZkRxEventReactor)

namespace {

// The fitting class is looked up by name: the family registers it when it is part of the
// module.
constexpr const char* kFittingClassName = "TevbDbSchematicPipeFitting";

RunnelFittingAnchorUpdate gAnchorUpdate = nullptr;

// For its suspend flag alone: a drawing opened to be read keeps its member registration put
// off (the first change runs it, under the flags as they were at the open).
TevbRgGraphManager* graphManagerOf(ZkDbDatabase* db) {
    TessalyServices* tessaly = TessalyServices::instance();
    TevbDatabaseDataTessaly* data = tessaly ? tessaly->getDatabaseData(db) : nullptr;
    return data ? data->graphManagerForFlags() : nullptr;
}

void reanchor(ZkDbDatabase* db, bool dxf) {
    RunnelServices* services = RunnelServices::instance();
    TevbDatabaseDataRunnel* data = services ? services->getDatabaseData(db) : nullptr;
    TevbRgBusyScope busy;
    if (data) {
        if (dxf)
            data->setAfterDxfIn(true);
        else
            data->setAfterDwgOpen(true);
        data->countReanchorPass();
        busy.hold(graphManagerOf(db));
    }
    RunnelEventReactor::updateFittingAnchors(db);
}

} // namespace

void runnelSetFittingAnchorUpdate(RunnelFittingAnchorUpdate update) {
    gAnchorUpdate = update;
}

RunnelEventReactor::RunnelEventReactor() {
    zkrxEvent()->addReactor(this);
}

RunnelEventReactor::~RunnelEventReactor() {
    zkrxEvent()->removeReactor(this);
}

void RunnelEventReactor::initialDwgFileOpenComplete(ZkDbDatabase* db) {
    afterDwgOpen(db);
}

void RunnelEventReactor::dxfInComplete(ZkDbDatabase* db) {
    afterDxfIn(db);
}

void RunnelEventReactor::afterDwgOpen(ZkDbDatabase* db) {
    reanchor(db, false);
}

void RunnelEventReactor::afterDxfIn(ZkDbDatabase* db) {
    reanchor(db, true);
}

void RunnelEventReactor::updateFittingAnchors(ZkDbDatabase* db) {
    TevDbRecord* record = tevDbRecordOf(db);
    if (!record) return;
    ZkRxObject* entry = zkrxClassDictionary()->at(kFittingClassName);
    if (!entry || !entry->isKindOf(ZkRxClass::desc())) return;
    std::vector<ZkDbObjectId> ids;
    record->getObjectIds(static_cast<ZkRxClass*>(entry), ids);
    for (const ZkDbObjectId& id : ids) {
        ZkDbObject* fitting = nullptr;
        if (zkdbOpenObject(fitting, id, ZkDb::kForWrite) != Zkad::eOk) continue;
        if (gAnchorUpdate) gAnchorUpdate(fitting, db);
        fitting->close();
    }
}
