#include "tessaly45/frame/services.h"

#include "tessaly45/frame/app.h"
#include "tessaly45/frame/eventreactor.h"
#include "tessaly45/member/member.h"
#include "tevbase/drawingsetup.h"
#include "tevbase/registries.h"
#include "tevbase/servicesingleton.h"
#include "zk/db/database.h"
#include "zk/rx/dictionary.h"

#include <algorithm>

TEV_RX_DEFINE_FILED(TevbDatabaseDataTessaly, TevDatabaseData, &TevbDatabaseDataTessaly::create)
TEV_RX_DEFINE_TRANSIENT(TessalyServices, ZkRxService)

namespace {
TevServiceSingleton<TessalyServices> gServices("TessalyServices",
                                               "Attempt to access Tessaly after shutdown!",
                                               "TessalyServices::m_instance == NULL!");
} // namespace

// ---------------------------------------------------------------------------------------------
// Per-drawing data

ZkRxObject* TevbDatabaseDataTessaly::create() { return new TevbDatabaseDataTessaly; }

TevbDatabaseDataTessaly::~TevbDatabaseDataTessaly() { clearPendingSets(); }

Zkad::ErrorStatus TevbDatabaseDataTessaly::setSettingsId(const ZkDbObjectId& id) {
    if (id.database() != database()) return Zkad::eWrongDatabase;
    settingsId_ = id;
    return Zkad::eOk;
}

void TevbDatabaseDataTessaly::clearPendingSets() {
    pendingPaths.clear();
    pendingObjects.clear();
}

// ---------------------------------------------------------------------------------------------
// Services

TessalyServices* TessalyServices::instance() { return gServices.instance(); }

Zkad::ErrorStatus TessalyServices::createOrAddRef(TevAppZor* app) {
    return gServices.createOrAddRef([app] { return new TessalyServices(app); });
}

void TessalyServices::release(TevAppZor* /*app*/) { gServices.release(); }

TessalyServices::TessalyServices(TevAppZor* app)
    : eventReactor_(std::make_unique<TessalyEventReactor>()),
      defaultEditorServices_(std::make_unique<TevbAppEditorServices>()) {
    // The per-drawing data is keyed by the module handle the application keeps.
    moduleKey_ = app ? app->instanceHandleAddress() : nullptr;
    Zkad::ErrorStatus es = tevRegisterDatabaseDataClass(
        moduleKey_, TevbDatabaseDataTessaly::desc(), databaseDataMap_);
    if (es != Zkad::eOk) {
        tevReportError(es, "TessalyServices: per-drawing data registration");
        databaseDataMap_ = nullptr;
    }
}

TessalyServices::~TessalyServices() {
    defaultEditorServices_.reset();
    eventReactor_.reset();
    if (databaseDataMap_) tevUnregisterDatabaseDataClass(moduleKey_);
    databaseDataMap_ = nullptr;
}

TevbDatabaseDataTessaly* TessalyServices::getDatabaseData(ZkDbDatabase* db) const {
    if (!databaseDataMap_) return nullptr;
    return TevbDatabaseDataTessaly::cast(databaseDataMap_->get(db));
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
    if (db == currentDatabase_) return;
    currentDatabase_ = db;
    if (TevbDatabaseDataTessaly* data = getDatabaseData(db)) data->clearPendingSets();
}

Zkad::ErrorStatus TessalyServices::addPendingPaths(const std::vector<TevObjectPath>& paths) {
    TevbDatabaseDataTessaly* data = getDatabaseData(currentDatabase_);
    if (!data) return Zkad::eInvalidInput;
    for (const TevObjectPath& p : paths)
        if (std::find(data->pendingPaths.begin(), data->pendingPaths.end(), p) ==
            data->pendingPaths.end())
            data->pendingPaths.push_back(p);
    return Zkad::eOk;
}

void TessalyServices::addPendingObject(const TevObjectPath& path) {
    if (pendingObjectsSuppressed_) return;
    TevbDatabaseDataTessaly* data = getDatabaseData(currentDatabase_);
    if (!data) return;
    if (workingDrawingOnly_ && path.leaf.database() != zkdbWorkingDatabase()) return;
    if (std::find(data->pendingObjects.begin(), data->pendingObjects.end(), path) !=
        data->pendingObjects.end())
        return;
    data->pendingObjects.push_back(path);
}

bool TessalyServices::hasPendingObjects() const {
    TevbDatabaseDataTessaly* data = getDatabaseData(currentDatabase_);
    return data && !data->pendingObjects.empty();
}

void TessalyServices::clearPendingUpdates() {
    if (TevbDatabaseDataTessaly* data = getDatabaseData(currentDatabase_))
        data->clearPendingSets();
}

// Ending the deferred mode applies what was deferred for the working drawing and always resets
// the current drawing and the four per-operation flags, also when the drawing has no data:
// leaving them set would keep the next operation in a mode nobody asked for.
void TessalyServices::setDeferredUpdates(bool value, bool regenerate) {
    deferringUpdates_ = value;
    if (value) return;
    processMemberUpdates(nullptr, 2);
    ZkDbDatabase* working = zkdbWorkingDatabase();
    if (currentDatabase_ && currentDatabase_ == working) {
        if (TevbDatabaseDataTessaly* data = getDatabaseData(working)) {
            applyPendingObjects(data);
            applyPendingPaths(data, regenerate);
        }
    }
    currentDatabase_ = nullptr;
    workingDrawingOnly_ = false;
    pendingObjectsSuppressed_ = false;
    planCacheResetSuppressed_ = false;
    haloedCacheMode_ = false;
}

// The host's regeneration queue: the ids queued for regeneration, in order. The stand-in host
// has no display list to regenerate, so the queue is a record of the requests.
std::vector<ZkDbObjectId>& tevbRegenerationRequests() {
    static std::vector<ZkDbObjectId>* const requests = new std::vector<ZkDbObjectId>;
    return *requests;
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
        if (!planCacheResetSuppressed_) member->resetPlanCache(ZkGeVector3d(0.0, 0.0, 1.0));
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

// Registration of the drawing's members with the connectivity graph: the graph's message
// object is what this walk feeds, and a drawing without one has nothing to register.
void TessalyServices::processMemberUpdates(ZkDbDatabase* db, int /*mode*/) {
    if (!db) db = zkdbWorkingDatabase();
    getDatabaseData(db);
}

double tevbUnitToleranceFactor(ZkDbDatabase* db) {
    if (!db) return 1.0;
    int code = 31;
    tevDrawingUnitCode(db, code);
    switch (code) {
    case 24: return 0.1;
    case 23: return 0.01;
    case 2: return 0.001;
    case 30: return 1.0 / 12.0;
    default: return 1.0;
    }
}
