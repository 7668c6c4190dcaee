#include "zelcor45/frame/services.h"

#include "tevbase/registries.h"
#include "zelcor45/frame/eventreactor.h"
#include "zelcor45/frame/registration.h"
#include "zk/db/database.h"
#include "zk/rx/dictionary.h"

TEV_RX_DEFINE_FILED(TevbDatabaseDataZelcor, TevDatabaseData, &TevbDatabaseDataZelcor::create)
TEV_RX_DEFINE_TRANSIENT(ZelcorServices, ZkRxService)

namespace {
ZelcorServices* gInstance = nullptr;
bool gShutdown = false;
const char* const kServiceName = "ZelcorServices";
const char* const kAfterShutdown = "Attempt to access Zelcor after shutdown!";
const char* const kNoInstance = "ZelcorServices::m_instance == NULL!";
} // namespace

// ---------------------------------------------------------------------------------------------
// Per-drawing data

ZkRxObject* TevbDatabaseDataZelcor::create() {
    return new TevbDatabaseDataZelcor;
}

TevbDatabaseDataZelcor::~TevbDatabaseDataZelcor() = default;

Zkad::ErrorStatus TevbDatabaseDataZelcor::initialize() {
    return TevDatabaseData::initialize();
}

Zkad::ErrorStatus TevbDatabaseDataZelcor::setVarsObjectId(const ZkDbObjectId& id) {
    if (id.database() != database()) return Zkad::eWrongDatabase;
    varsObjectId_ = id;
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// Services

ZelcorServices* ZelcorServices::instance() {
    if (gShutdown) {
        zkrxAbort(kAfterShutdown);
        return nullptr;
    }
    if (!gInstance) {
        zkrxAbort(kNoInstance);
        return nullptr;
    }
    return gInstance;
}

Zkad::ErrorStatus ZelcorServices::createService() {
    if (gShutdown) {
        zkrxAbort(kAfterShutdown);
        return Zkad::eOk;
    }
    ZkRxDictionary* services = zkrxServiceDictionary();
    if (!services) return Zkad::eOk;
    if (!services->has(kServiceName)) {
        // Made once: should the linker refuse the entry, the next call must not make another.
        if (!gInstance) gInstance = new ZelcorServices;
        if (ZkRxDynamicLinker* linker = zkrxDynamicLinker())
            linker->registerService(kServiceName, gInstance);
    }
    if (gInstance) gInstance->addDependency();
    return Zkad::eOk;
}

void ZelcorServices::releaseService() {
    if (gShutdown) {
        zkrxAbort(kAfterShutdown);
        return;
    }
    if (!gInstance) return;
    gInstance->removeDependency();
    if (!gInstance->unloadable()) return;
    // Only our own entry leaves the dictionary: one that somebody else put under the name stays.
    if (ZkRxDictionary* services = zkrxServiceDictionary())
        if (services->at(kServiceName) == gInstance) services->remove(kServiceName);
    delete gInstance;
    gInstance = nullptr;
}

ZelcorServices::ZelcorServices() {
    // The per-drawing data is keyed by the module's handle.
    Zkad::ErrorStatus es = tevRegisterDatabaseDataClass(
        &gZelcorInstanceHandle, TevbDatabaseDataZelcor::desc(), databaseDataMap_);
    if (es != Zkad::eOk) {
        tevReportError(es, "ZelcorServices: per-drawing data registration");
        databaseDataMap_ = nullptr;
    }
    eventReactor_ = std::make_unique<ZelcorEventReactor>();
}

ZelcorServices::~ZelcorServices() {
    eventReactor_.reset();
    if (databaseDataMap_) tevUnregisterDatabaseDataClass(&gZelcorInstanceHandle);
    databaseDataMap_ = nullptr;
    gShutdown = true;
}

TevbDatabaseDataZelcor* ZelcorServices::getDatabaseData(ZkDbDatabase* db) const {
    if (!databaseDataMap_) return nullptr;
    return TevbDatabaseDataZelcor::cast(databaseDataMap_->get(db));
}

void ZelcorServices::passDatabase(ZkDbDatabase* db) {
    if (databaseDataMap_) databaseDataMap_->get(db);
}

ZelcorPreferences::~ZelcorPreferences() = default;
