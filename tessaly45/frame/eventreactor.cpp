/*
 * Passes the host's drawing events on to the module's per-drawing data, its after-reading
 * processing and its copy handling. The flags that prevent a second pass after reading are kept in
 * the drawing's data, reached through the services object, so the handlers that use it first test
 * whether it exists.
 */
#include "tessaly45/frame/eventreactor.h"

#include "tessaly45/electrical/circuithooks.h"
#include "tessaly45/space/espace.h"
#include "tessaly45/frame/lifecycle.h"
#include "tessaly45/frame/services.h"
#include "tessaly45/graph/graphevents.h"
#include "zk/rx/dictionary.h"

TEV_RX_DEFINE_TRANSIENT(TessalyEventReactor, ZkRxEventReactor)
TEV_RX_DEFINE_TRANSIENT(TevbAppEditorServices, ZkRxService)

TessalyEventReactor::TessalyEventReactor() {
    zkrxEvent()->addReactor(this);
}

TessalyEventReactor::~TessalyEventReactor() {
    // The host would otherwise go on calling a deleted reactor.
    zkrxEvent()->removeReactor(this);
}

void TessalyEventReactor::databaseConstructed(ZkDbDatabase* db) {
    tevbHearModifiedObjects(db);
}

void TessalyEventReactor::databaseToBeDestroyed(ZkDbDatabase* db) {
    if (TessalyServices* services = TessalyServices::instance()) services->forgetDatabase(db);
}

void TessalyEventReactor::dwgFileOpened(ZkDbDatabase* db, const std::string& fileName) {
    TessalyServices* services = TessalyServices::instance();
    if (!services) return;
    if (TevbDatabaseDataTessaly* data = services->getDatabaseData(db)) data->fileName = fileName;
}

void TessalyEventReactor::initialDwgFileOpenComplete(ZkDbDatabase* db) {
    TessalyServices* services = TessalyServices::instance();
    TevbDatabaseDataTessaly* data = services ? services->getDatabaseData(db) : nullptr;
    // With no services or no data the drawing counts as unprocessed, and the processing still
    // runs.
    if (data && data->openProcessed) return;
    processOpenedDrawing(db);
}

void TessalyEventReactor::dxfInComplete(ZkDbDatabase* db) {
    TessalyServices* services = TessalyServices::instance();
    TevbDatabaseDataTessaly* data = services ? services->getDatabaseData(db) : nullptr;
    // DXF reading has its own flag, so a set openProcessed does not hold this pass back.
    if (data && data->dxfInProcessed) return;
    processDxfInDrawing(db);
}

void TessalyEventReactor::endDeepClone(ZkDbIdMapping& mapping) {
    tevbRepointCopiedPanelCircuits(mapping);
    tevbDropCopiedSpaceLinks(mapping);
}

TevbAppEditorServices::~TevbAppEditorServices() {
    // The services must not keep answering with an object that is gone.
    TessalyServices* services = nullptr;
    if (ZkRxDictionary* dict = zkrxServiceDictionary())
        services = TessalyServices::cast(dict->at("TessalyServices"));
    // Only a pointer to this very object is cleared; another object registered in its place stays.
    if (services && services->registeredEditorServices_ == this)
        services->registeredEditorServices_ = nullptr;
}
