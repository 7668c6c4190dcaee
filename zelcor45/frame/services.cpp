#include "zelcor45/frame/services.h"

#include "tevbase/dbrecord.h"
#include "tevbase/registries.h"
#include "tevbase/servicesingleton.h"
#include "zelcor45/frame/eventreactor.h"
#include "zelcor45/frame/registration.h"
#include "zk/db/database.h"
#include "zk/rx/dictionary.h"

TEV_RX_DEFINE_FILED(TevbDatabaseDataZelcor, TevDatabaseData, &TevbDatabaseDataZelcor::create)
TEV_RX_DEFINE_TRANSIENT(ZelcorServices, ZkRxService)

namespace {
TevServiceSingleton<ZelcorServices> gServices("ZelcorServices",
                                              "Attempt to access Zelcor after shutdown!",
                                              "ZelcorServices::m_instance == NULL!");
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
    return gServices.instance();
}

Zkad::ErrorStatus ZelcorServices::createService() {
    return gServices.createOrAddRef([] { return new ZelcorServices; });
}

void ZelcorServices::releaseService() {
    gServices.release();
}

ZelcorServices::ZelcorServices() {
    // The base library keeps its drawing records (the objects of a drawing by class) only for
    // drawings made after its manager started; deep clones collect parametric objects there.
    tevDbManager();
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
}

TevbDatabaseDataZelcor* ZelcorServices::getDatabaseData(ZkDbDatabase* db) const {
    if (!databaseDataMap_) return nullptr;
    return TevbDatabaseDataZelcor::cast(databaseDataMap_->get(db));
}

void ZelcorServices::passDatabase(ZkDbDatabase* db) {
    if (databaseDataMap_) databaseDataMap_->get(db);
}

ZelcorPreferences::~ZelcorPreferences() = default;
