/*
 * Sets up and tears down the state kept beside each open drawing, and gives the parametric objects
 * their way to it. Constructing the services registers the per-drawing data class, makes the event
 * reactor and installs the frame access; destruction undoes these in reverse order. A request for
 * a session or manager passes from the frame access to the services and on to the data map, and a
 * null on the way comes back as null. Stored dependencies go instead through the drawing's
 * variables object, opened and closed within each call.
 */
#include "zelcor45/frame/services.h"

#include "tevbase/dbrecord.h"
#include "tevbase/registries.h"
#include "tevbase/servicesingleton.h"
#include "zelcor45/frame/eventreactor.h"
#include "zelcor45/frame/registration.h"
#include "zelcor45/frame/vars.h"
#include "zelcor45/objects/frameaccess.h"
#include "zelcor45/objects/graphmanager.h"
#include "zelcor45/objects/msgobject.h"
#include "zelcor45/objects/parametermanager.h"
#include "zelcor45/objects/session.h"
#include "zk/db/database.h"
#include "zk/rx/dictionary.h"

TEV_RX_DEFINE_FILED(TevbDatabaseDataZelcor, TevDatabaseData, &zkrxCreate<TevbDatabaseDataZelcor>)
TEV_RX_DEFINE_TRANSIENT(ZelcorServices, ZkRxService)

namespace {
TevServiceSingleton<ZelcorServices> gServices("ZelcorServices",
                                              "Attempt to access Zelcor after shutdown!",
                                              "ZelcorServices::m_instance == NULL!");
// The frame's answers to the objects: per-drawing state through the services, the dependency
// store through the drawing's variables object.
class ServicesFrameAccess : public ZelcorFrameAccess {
public:
    static TevbDatabaseDataZelcor* dataOf(ZkDbDatabase* db) {
        ZelcorServices* services = ZelcorServices::instance();
        return services ? services->getDatabaseData(db) : nullptr;
    }
    ZelcorSession* session(ZkDbDatabase* db) const override {
        TevbDatabaseDataZelcor* data = dataOf(db);
        return data ? data->session() : nullptr;
    }
    ZelcorGraphManager* graphManager(ZkDbDatabase* db) const override {
        TevbDatabaseDataZelcor* data = dataOf(db);
        return data ? data->graphManager() : nullptr;
    }
    ZelcorParameterManager* parameterManager(ZkDbDatabase* db) const override {
        TevbDatabaseDataZelcor* data = dataOf(db);
        return data ? data->parameterManager() : nullptr;
    }
    Zkad::ErrorStatus changeStoredDependency(const ZkDbObjectId& id,
                                             const ZkDbObjectId& dependencyId, bool add,
                                             bool& hasStore) const override {
        // Tells the caller apart two cases that both answer eOk: false means no variables object
        // could be opened and nothing was changed.
        hasStore = false;
        TevbDbVarsZelcor* vars = TevbDbVarsZelcor::open(ZkDb::kForWrite, id.database());
        if (!vars) return Zkad::eOk;
        hasStore = true;
        if (add)
            vars->addDependency(id, dependencyId);
        else
            vars->removeDependency(id, dependencyId);
        return vars->close();
    }
    Zkad::ErrorStatus mergeStoredDependencies(const ZkDbObjectId& id,
                                              std::vector<ZkDbObjectId>& ids) const override {
        if (id.isNull()) return Zkad::eOk;
        TevbDbVarsZelcor* vars = TevbDbVarsZelcor::open(ZkDb::kForRead, id.database());
        if (!vars) return Zkad::eOk;
        // Adds only what the list lacks: with A and B in ids and B and C stored, the caller gets
        // A, B, C.
        vars->getDependencies(id, ids);
        return vars->close();
    }
};

ServicesFrameAccess gFrameAccess;

} // namespace

// ---------------------------------------------------------------------------------------------
// Per-drawing data

TevbDatabaseDataZelcor::~TevbDatabaseDataZelcor() {
    // The message object goes first: its going unsubscribes it.
    msgObject_.reset();
    // The message object was made with plain pointers to the session and the graph manager, so
    // these two may be freed only after it.
    parameterManager_.reset();
    session_.reset();
    graphManager_.reset();
}

Zkad::ErrorStatus TevbDatabaseDataZelcor::initialize() {
    Zkad::ErrorStatus es = TevDatabaseData::initialize();
    // A failure of the base leaves all four pointers null, which is why users of this data test
    // them.
    if (es != Zkad::eOk) return es;
    session_ = std::make_unique<ZelcorSession>(database());
    parameterManager_ = std::make_unique<ZelcorParameterManager>(database());
    graphManager_ = std::make_unique<ZelcorGraphManager>();
    msgObject_ = std::make_unique<ZelcorMsgObject>(session_.get(), graphManager_.get());
    msgObject_->subscribe();
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbDatabaseDataZelcor::setVarsObjectId(const ZkDbObjectId& id) {
    // TevbDbVarsZelcor::open tries this id before searching the drawing, so an id from elsewhere
    // would make it open another drawing's variables.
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
    // The constructor is private, so the object has to be made by a lambda inside a member.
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
    // The services live on without the map: getDatabaseData then answers null for every drawing,
    // and the destructor has nothing to unregister.
    if (es != Zkad::eOk) {
        tevReportError(es, "ZelcorServices: per-drawing data registration");
        databaseDataMap_ = nullptr;
    }
    eventReactor_ = std::make_unique<ZelcorEventReactor>();
    zelcorSetFrameAccess(&gFrameAccess);
}

ZelcorServices::~ZelcorServices() {
    // Withdrawn only while it is still the installed one, so that a replacement stays in place.
    if (zelcorFrameAccess() == &gFrameAccess) zelcorSetFrameAccess(nullptr);
    // The reactor's callbacks look up per-drawing data, so it leaves the host's event list before
    // the data class is unregistered.
    eventReactor_.reset();
    if (databaseDataMap_) tevUnregisterDatabaseDataClass(&gZelcorInstanceHandle);
    databaseDataMap_ = nullptr;
}

TevbDatabaseDataZelcor* ZelcorServices::getDatabaseData(ZkDbDatabase* db) const {
    if (!databaseDataMap_) return nullptr;
    return TevbDatabaseDataZelcor::cast(databaseDataMap_->get(db));
}

void ZelcorServices::passDatabase(ZkDbDatabase* db) {
    // Called for its effect alone: asking the map for the drawing makes its data if there is none
    // yet.
    if (databaseDataMap_) databaseDataMap_->get(db);
}

ZelcorPreferences::~ZelcorPreferences() = default;
