/*
 * Ties the module to its host. initApp registers the persistent ids, the re-anchoring callback,
 * the connector domains and the pipe kind, and unloadApp takes them back. When a database is
 * loaded, its message graph is subscribed to pipes and fittings, and opening steps not yet done
 * for it are run. Schedule services and display representations have their own pairs of setup and
 * teardown. Classes are looked up by name at run time, so the class lists pass over one that is
 * not registered.
 */
#include "runnel45/frame/app.h"

#include "runnel45/base/strings.h"
#include "runnel45/definitions/fittingstyle.h"
#include "runnel45/fitting/schematicpipefitting.h"
#include "runnel45/frame/eventreactor.h"
#include "runnel45/frame/registration.h"
#include "runnel45/frame/services.h"
#include "runnel45/frame/vars.h"
#include "runnel45/pipe/schematicpipe.h"
#include "runnel45/utilities/plumbingutils.h"
#include "tessaly45/frame/services.h"
#include "tessaly45/graph/graphevents.h"
#include "tevbase/classtable.h"
#include "tevbase/dbrecord.h"
#include "tevscheduledata/registries.h"
#include "zk/db/database.h"
#include "zk/rx/dictionary.h"
#include "zk/rx/service.h"

#include <algorithm>

TEV_RX_DEFINE_TRANSIENT(RunnelApp, TevAppZor)

RunnelApp::RunnelApp(void* const* instanceHandle, TevExtensionModule* extension)
    : TevAppZor("Runnel45", std::string("Runnel45"), instanceHandle, extension) {
    setResourceModule(runnelResourceTable());
}

RunnelApp::~RunnelApp() = default;

namespace {

ZkRxClass* classNamed(const char* name) {
    ZkRxObject* entry = zkrxClassDictionary()->at(name);
    // The isKindOf test is what makes the static_cast valid: a name that is absent, or whose entry
    // is not a class, gives null.
    return entry && entry->isKindOf(ZkRxClass::desc()) ? static_cast<ZkRxClass*>(entry) : nullptr;
}

// For its class subscriptions alone, which do not need the drawing's members registered.
TevbRgMsgGraph* graphMessageObject(ZkDbDatabase* db) {
    // Null at any step gives null, and the callers then skip their subscriptions without reporting
    // an error.
    if (!db) return nullptr;
    TessalyServices* tessaly = TessalyServices::instance();
    TevbDatabaseDataTessaly* data = tessaly ? tessaly->getDatabaseData(db) : nullptr;
    return data ? data->messageObjectForFlags() : nullptr;
}

} // namespace

Zkad::ErrorStatus RunnelApp::initApp() {
    if (ZkRxDynamicLinker* linker = zkrxDynamicLinker()) linker->registerApp(appPackage());
    tevRegisterPersistentIds(kRunnelPersistentIdClasses, kRunnelPersistentIdCount,
                             kRunnelFirstPersistentId);
    // Fittings of a drawing just opened are anchored again by the fitting family.
    runnelSetFittingAnchorUpdate(runnelUpdateFittingAnchor);
    runnelRegisterConnectorDomains();
    // Pipes follow their joint members' changes through the joined-member notice.
    runnelRegisterPipeKind();
    return Zkad::eOk;
}

Zkad::ErrorStatus RunnelApp::unloadApp() {
    runnelUnregisterConnectorDomains();
    // Set to null so that opening a drawing later does not call into a module that has been
    // unloaded.
    runnelSetFittingAnchorUpdate(nullptr);
    runnelUnregisterPipeKind();
    tevUnregisterPersistentIds(kRunnelPersistentIdClasses, kRunnelPersistentIdCount);
    return Zkad::eOk;
}

// Loading and unloading a database both use this list, so a class added here is subscribed and
// unsubscribed alike.
std::vector<ZkRxClass*> RunnelApp::graphMemberClasses() {
    std::vector<ZkRxClass*> classes;
    for (const char* name : {"TevbDbSchematicPipe", "TevbDbSchematicPipeFitting"})
        if (ZkRxClass* cls = classNamed(name)) classes.push_back(cls);
    return classes;
}

Zkad::ErrorStatus RunnelApp::onDatabaseLoaded() {
    ZkDbDatabase* db = zkdbWorkingDatabase();
    if (TevbRgMsgGraph* graph = graphMessageObject(db))
        graph->subscribeClasses(graphMemberClasses());

    RunnelServices* services = RunnelServices::existing();
    TevbDatabaseDataRunnel* data = services ? services->getDatabaseData(db) : nullptr;
    TevDbRecord* record = tevDbRecordOf(db);
    // The flags keep the opening steps from running again for a drawing that has had them. Without
    // the data or the record there is no way to tell, and neither step runs.
    if (data && record) {
        if (record->isOpenedFromFile() && !data->afterDwgOpen())
            RunnelEventReactor::afterDwgOpen(db);
        if (record->isDxfIn() && !data->afterDxfIn()) RunnelEventReactor::afterDxfIn(db);
        // Set for a database that was not opened from a file too, so a later call does not take it
        // for one still waiting.
        data->setAfterDwgOpen(true);
    }
    return Zkad::eOk;
}

Zkad::ErrorStatus RunnelApp::onDatabaseUnloaded(ZkDbDatabase* db) {
    // A null database stands for the working one, which is also what onDatabaseLoaded subscribes.
    if (TevbRgMsgGraph* graph = graphMessageObject(db ? db : zkdbWorkingDatabase()))
        graph->unsubscribeClasses(graphMemberClasses());
    return Zkad::eOk;
}

void RunnelApp::addDependencies(std::vector<std::string>& names) {
    names.push_back("Tessaly45");
}

std::string& RunnelApp::displayName(std::string& name) {
    name = runnelText(kRunnelModuleDisplayName);
    return name;
}

void RunnelApp::collectVarsId(ZkDbDatabase* db, void*, std::vector<ZkDbObjectId>& ids,
                              bool flagA, bool flagB) {
    // Either flag is enough; only when both are false is nothing collected.
    if (!flagA && !flagB) return;
    ZkDbObjectId id = TevbDbVarsRunnel::findId(db);
    if (id.isNull()) return;
    // Added only when absent, which is why dropVarsId can stop after erasing the first match.
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
}

void RunnelApp::dropVarsId(ZkDbDatabase* db, std::vector<ZkDbObjectId>& ids) {
    ZkDbObjectId id = TevbDbVarsRunnel::findId(db);
    if (id.isNull()) return;
    auto found = std::find(ids.begin(), ids.end(), id);
    if (found != ids.end()) ids.erase(found);
}

// The base, the schedule data and the Tessaly services are set up in that order, and a failure in
// one returns at once. The status of createService is held back instead: the classes are
// registered first and it is returned at the end.
Zkad::ErrorStatus RunnelApp::initScheduleDataOfModule() {
    Zkad::ErrorStatus es = baseInitScheduleData();
    if (es != Zkad::eOk) return es;
    es = tevScheduleDataInitApp(moduleName());
    if (es != Zkad::eOk) return es;
    es = TessalyServices::createOrAddRef(this);
    if (es != Zkad::eOk) return es;
    es = RunnelServices::createService(this);
    if (TevClassListRegistry* queries = tevScheduleQueryRegistry())
        for (size_t i = 0; i < kRunnelQueryClassCount; ++i)
            if (ZkRxClass* cls = classNamed(kRunnelQueryClasses[i])) queries->registerClass(cls);
    if (TevClassListRegistry* specs = tevScheduleCompSpecRegistry())
        for (size_t i = 0; i < kRunnelCompSpecClassCount; ++i)
            if (ZkRxClass* cls = classNamed(kRunnelCompSpecClasses[i])) specs->registerClass(cls);
    return es;
}

// Goes back through the steps of initScheduleDataOfModule from last to first, so the classes leave
// the registries while the services are still held.
void RunnelApp::uninitScheduleDataOfModule() {
    // Unregistered in reverse order.
    if (TevClassListRegistry* specs = tevScheduleCompSpecRegistry())
        for (size_t i = kRunnelCompSpecClassCount; i-- > 0;)
            if (ZkRxClass* cls = classNamed(kRunnelCompSpecClasses[i])) specs->unregisterClass(cls);
    // In both loops i-- > 0 tests before it decrements: with 3 classes the body sees 2, 1 and 0,
    // and with none it does not run. A test of i >= 0 would never end, as size_t cannot go below
    // zero.
    if (TevClassListRegistry* queries = tevScheduleQueryRegistry())
        for (size_t i = kRunnelQueryClassCount; i-- > 0;)
            if (ZkRxClass* cls = classNamed(kRunnelQueryClasses[i])) queries->unregisterClass(cls);
    RunnelServices::releaseService(this);
    TessalyServices::release(this);
    tevScheduleDataUninitApp(moduleName());
    baseUninitScheduleData();
}

void RunnelApp::registerDisplayRepresentations() {
    readDisplayRepresentations();
    // Each plumbing entity has one representation, used in every view. A registry that lists
    // none for them (an empty "DisplayRepresentations" key, as a fresh install has) would leave
    // pipes and fittings drawn in no view, so they keep their own list then.
    displayRepresentations_.add(classNamed("TevbDbSchematicPipe"), {"TevbDbDispRepSchematicPipe"});
    displayRepresentations_.add(classNamed("TevbDbSchematicPipeFitting"),
                                {"TevbDbDispRepSchematicPipeFitting"});
    // Comes after the read and both additions, so that it covers the registry's entries and the
    // plumbing ones together.
    displayRepresentations_.registerAll();
}

void RunnelApp::unregisterDisplayRepresentations() {
    // Works from the list held since registration and does not read the registry again, so a key
    // edited in the meantime does not change what is withdrawn.
    displayRepresentations_.unregisterAll();
}

void RunnelApp::readDisplayRepresentations() {
    displayRepresentations_.read(registryKey());
}
