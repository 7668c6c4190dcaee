/*
 * Holds the module's shared service object, the data it keeps per drawing and the static
 * preference calls. The services must be created before anything asks for instance(); their
 * constructor starts the event reactor and registers the per-drawing data class, and
 * getDatabaseData then serves that data by drawing. The preference calls take another path: each
 * opens the drawing's variables object, reads or changes one field and closes it again. Unit codes
 * and labels are passed on to the units functions, with the drawing overloads first reading the
 * drawing's unit system.
 */
#include "runnel45/frame/services.h"

#include "runnel45/base/units.h"
#include "runnel45/frame/app.h"
#include "runnel45/frame/eventreactor.h"
#include "runnel45/frame/registration.h"
#include "runnel45/frame/vars.h"
#include "tevbase/dbrecord.h"
#include "tevbase/registries.h"
#include "tevbase/servicesingleton.h"
#include "zk/db/database.h"

TEV_RX_DEFINE_FILED(TevbDatabaseDataRunnel, TevDatabaseData, &zkrxCreate<TevbDatabaseDataRunnel>)
TEV_RX_DEFINE_TRANSIENT(RunnelServices, ZkRxService)

namespace {
TevServiceSingleton<RunnelServices> gServices("RunnelServices",
                                              "Attempt to access Runnel after shutdown!",
                                              "RunnelServices::m_instance == NULL!");
} // namespace

// ---------------------------------------------------------------------------------------------
// Per-drawing data

TevbDatabaseDataRunnel::~TevbDatabaseDataRunnel() = default;

// The cached id is later opened on behalf of this drawing, so an id from another one is turned
// away and the cache stays as it was.
Zkad::ErrorStatus TevbDatabaseDataRunnel::setVarsObjectId(const ZkDbObjectId& id) {
    if (id.database() != database()) return Zkad::eWrongDatabase;
    varsObjectId_ = id;
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// Services

RunnelServices* RunnelServices::instance() {
    return gServices.instance();
}

RunnelServices* RunnelServices::existing() {
    return gServices.existing();
}

// The application argument is not used. The factory is a lambda inside a member function because
// the constructor is private. Each call has to be paired with one releaseService, or the count
// never reaches the point where the singleton is deleted.
Zkad::ErrorStatus RunnelServices::createService(TevAppZor*) {
    return gServices.createOrAddRef([] { return new RunnelServices; });
}

void RunnelServices::releaseService(TevAppZor*) {
    gServices.release();
}

RunnelServices::RunnelServices() {
    // Drawings get their base-library record (open state, objects by class) only once the
    // manager runs.
    tevDbManager();
    // The reactor joins the host's event list in its own constructor, so it is listening from this
    // line on.
    eventReactor_ = std::make_unique<RunnelEventReactor>();
    Zkad::ErrorStatus es = tevRegisterDatabaseDataClass(
        &gRunnelInstanceHandle, TevbDatabaseDataRunnel::desc(), databaseDataMap_);
    // A constructor has no status to return, so a failed registration is reported and leaves a
    // null map. The service lives on without per-drawing data: getDatabaseData answers null,
    // passDatabase does nothing and the destructor skips the unregistering.
    if (es != Zkad::eOk) {
        tevReportError(es, "RunnelServices: per-drawing data registration");
        databaseDataMap_ = nullptr;
    }
}

RunnelServices::~RunnelServices() {
    // The reactor goes first, which takes it off the host's event list. Its handlers ask this
    // service for drawing data, so they must not be called once the data class is unregistered.
    eventReactor_.reset();
    if (databaseDataMap_) tevUnregisterDatabaseDataClass(&gRunnelInstanceHandle);
    databaseDataMap_ = nullptr;
}

// A null answer is normal here, for a null drawing as well as after a failed registration, and
// callers have to test for it.
TevbDatabaseDataRunnel* RunnelServices::getDatabaseData(ZkDbDatabase* db) const {
    if (!databaseDataMap_ || !db) return nullptr;
    return TevbDatabaseDataRunnel::cast(databaseDataMap_->get(db));
}

// The result is dropped on purpose: asking the map for the drawing is what makes its data.
void RunnelServices::passDatabase(ZkDbDatabase* db) {
    if (databaseDataMap_) databaseDataMap_->get(db);
}

// Each use defines both overloads of one unit code. RUNNEL_UNIT_CODE(3), for instance, makes
// unitCode3(int), which calls runnelUnitCode(3, unitSystem), and unitCode3(db), which first turns
// the drawing into its unit system. The number is pasted into the name and also passed as the
// argument, so the two cannot drift apart.
#define RUNNEL_UNIT_CODE(N)                                                                        \
    int RunnelServices::unitCode##N(int unitSystem) { return runnelUnitCode(N, unitSystem); }      \
    int RunnelServices::unitCode##N(const ZkDbDatabase* db) {                                      \
        return runnelUnitCode(N, runnelUnitSystem(db));                                            \
    }
RUNNEL_UNIT_CODE(1)
RUNNEL_UNIT_CODE(2)
RUNNEL_UNIT_CODE(3)
RUNNEL_UNIT_CODE(4)
RUNNEL_UNIT_CODE(5)
RUNNEL_UNIT_CODE(6)
RUNNEL_UNIT_CODE(7)
RUNNEL_UNIT_CODE(8)
RUNNEL_UNIT_CODE(9)
#undef RUNNEL_UNIT_CODE

const char* RunnelServices::pressureUnitLabel(int unitSystem) {
    return runnelPressureUnitLabel(unitSystem);
}
const char* RunnelServices::flowUnitLabel(int unitSystem) {
    return runnelFlowUnitLabel(unitSystem);
}
const char* RunnelServices::velocityUnitLabel(int unitSystem) {
    return runnelVelocityUnitLabel(unitSystem);
}
const char* RunnelServices::pressureUnitLabel(const ZkDbDatabase* db) {
    return runnelPressureUnitLabel(runnelUnitSystem(db));
}
const char* RunnelServices::flowUnitLabel(const ZkDbDatabase* db) {
    return runnelFlowUnitLabel(runnelUnitSystem(db));
}
const char* RunnelServices::velocityUnitLabel(const ZkDbDatabase* db) {
    return runnelVelocityUnitLabel(runnelUnitSystem(db));
}

// ---------------------------------------------------------------------------------------------
// Preferences

RunnelPreferences::~RunnelPreferences() = default;

namespace {

// T is deduced from both the fallback and the explicit return type of the call, so the fallback's
// type decides what is returned: false gives bool, 0 gives int and 0.0 gives double. Even a read
// can add the variables object to a drawing that lacks it, because openOrCreate makes it when
// missing.
template <class T, class Get> T readVars(ZkDbDatabase* db, T none, Get get) {
    TevbDbVarsRunnel* vars = TevbDbVarsRunnel::openOrCreate(ZkDb::kForRead, db);
    if (!vars) return none;
    // The value is copied out before the close, since the object must not be used through this
    // pointer afterwards.
    T value = get(vars);
    vars->close();
    return value;
}

// The callback returns nothing, so a refusal by the object's setter is lost here. With
// setValue2(0), the object answers eIndexOutOfRange and keeps its old value, while the caller gets
// the status of the close. Code that needs to know whether a value was taken must open the
// variables itself and call the setter directly.
template <class Set> Zkad::ErrorStatus writeVars(ZkDbDatabase* db, Set set) {
    TevbDbVarsRunnel* vars = TevbDbVarsRunnel::openOrCreate(ZkDb::kForWrite, db);
    if (!vars) return Zkad::eOk;
    set(vars);
    return vars->close();
}

} // namespace

bool RunnelPreferences::isFlag1Set(ZkDbDatabase* db) {
    return readVars(db, false, [](TevbDbVarsRunnel* v) { return v->isFlag1Set(); });
}
bool RunnelPreferences::isFlag2Set(ZkDbDatabase* db) {
    return readVars(db, false, [](TevbDbVarsRunnel* v) { return v->isFlag2Set(); });
}
Zkad::ErrorStatus RunnelPreferences::setFlag1(bool on, ZkDbDatabase* db) {
    return writeVars(db, [&](TevbDbVarsRunnel* v) { v->setFlag1(on); });
}
Zkad::ErrorStatus RunnelPreferences::setFlag2(bool on, ZkDbDatabase* db) {
    return writeVars(db, [&](TevbDbVarsRunnel* v) { v->setFlag2(on); });
}
ZkDbObjectId RunnelPreferences::objectId1(ZkDbDatabase* db) {
    return readVars(db, ZkDbObjectId(), [](TevbDbVarsRunnel* v) { return v->objectId1(); });
}
ZkDbObjectId RunnelPreferences::objectId2(ZkDbDatabase* db) {
    return readVars(db, ZkDbObjectId(), [](TevbDbVarsRunnel* v) { return v->objectId2(); });
}
Zkad::ErrorStatus RunnelPreferences::setObjectId1(const ZkDbObjectId& id, ZkDbDatabase* db) {
    return writeVars(db, [&](TevbDbVarsRunnel* v) { v->setObjectId1(id); });
}
Zkad::ErrorStatus RunnelPreferences::setObjectId2(const ZkDbObjectId& id, ZkDbDatabase* db) {
    return writeVars(db, [&](TevbDbVarsRunnel* v) { v->setObjectId2(id); });
}
int RunnelPreferences::value1(ZkDbDatabase* db) {
    return readVars(db, 0, [](TevbDbVarsRunnel* v) { return v->value1(); });
}
int RunnelPreferences::value2(ZkDbDatabase* db) {
    return readVars(db, 0, [](TevbDbVarsRunnel* v) { return v->value2(); });
}
int RunnelPreferences::value3(ZkDbDatabase* db) {
    return readVars(db, 0, [](TevbDbVarsRunnel* v) { return v->value3(); });
}
int RunnelPreferences::value4(ZkDbDatabase* db) {
    return readVars(db, 0, [](TevbDbVarsRunnel* v) { return v->value4(); });
}
Zkad::ErrorStatus RunnelPreferences::setValue1(int value, ZkDbDatabase* db) {
    return writeVars(db, [&](TevbDbVarsRunnel* v) { v->setValue1(value); });
}
Zkad::ErrorStatus RunnelPreferences::setValue2(int value, ZkDbDatabase* db) {
    return writeVars(db, [&](TevbDbVarsRunnel* v) { v->setValue2(value); });
}
Zkad::ErrorStatus RunnelPreferences::setValue3(int value, ZkDbDatabase* db) {
    return writeVars(db, [&](TevbDbVarsRunnel* v) { v->setValue3(value); });
}
Zkad::ErrorStatus RunnelPreferences::setValue4(int value, ZkDbDatabase* db) {
    return writeVars(db, [&](TevbDbVarsRunnel* v) { v->setValue4(value); });
}
double RunnelPreferences::double1(ZkDbDatabase* db) {
    return readVars(db, 0.0, [](TevbDbVarsRunnel* v) { return v->double1(); });
}
double RunnelPreferences::double2(ZkDbDatabase* db) {
    return readVars(db, 0.0, [](TevbDbVarsRunnel* v) { return v->double2(); });
}
Zkad::ErrorStatus RunnelPreferences::setDouble1(double value, ZkDbDatabase* db) {
    return writeVars(db, [&](TevbDbVarsRunnel* v) { v->setDouble1(value); });
}
Zkad::ErrorStatus RunnelPreferences::setDouble2(double value, ZkDbDatabase* db) {
    return writeVars(db, [&](TevbDbVarsRunnel* v) { v->setDouble2(value); });
}

std::string RunnelPreferences::registryPath() {
    // The application object exists only between attach and detach. Outside that span the path is
    // empty, not the bare key name, so a caller can tell that there is no module key to read.
    RunnelApp* app = runnelApp();
    if (!app) return std::string();
    return std::string(preferencesKeyName()) + "\\" + app->moduleName();
}
