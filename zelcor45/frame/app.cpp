#include "zelcor45/frame/app.h"

#include "tevbase/classtable.h"
#include "tevbase/registries.h"
#include "tevdisplay/display.h"
#include "tevresmgr/strings.h"
#include "zelcor45/display/replists.h"
#include "zelcor45/frame/registration.h"
#include "zelcor45/frame/services.h"
#include "zelcor45/frame/vars.h"
#include "zelcor45/objects/parametermanager.h"
#include "zk/db/database.h"
#include "zk/rx/dictionary.h"
#include "zk/rx/service.h"
#include "zk/solidmodeler.h"
#include "zk/win/registry.h"

#include <algorithm>

TEV_RX_DEFINE_TRANSIENT(ZelcorApp, TevAppZor)

ZelcorApp::ZelcorApp(void* const* instanceHandle, TevExtensionModule* extension)
    : TevAppZor("Zelcor45", std::string("Zelcor45"), instanceHandle, extension) {
    setResourceModule(zelcorResourceTable());
}

ZelcorApp::~ZelcorApp() = default;

Zkad::ErrorStatus ZelcorApp::initApp() {
    if (ZkRxDynamicLinker* linker = zkrxDynamicLinker()) linker->registerApp(appPackage());
    zkdbModelerStart();
    // The representations file the base library's representation data: its display classes
    // and their filing ids must exist before a drawing holding them is read.
    tevInitDisplayClasses();
    tevRegisterPersistentIds(kZelcorPersistentIdClasses, kZelcorPersistentIdCount,
                             kZelcorFirstPersistentId);
    return Zkad::eOk;
}

Zkad::ErrorStatus ZelcorApp::unloadApp() {
    tevUnregisterPersistentIds(kZelcorPersistentIdClasses, kZelcorPersistentIdCount);
    zkdbModelerEnd();
    return Zkad::eOk;
}

// The working drawing gets its per-drawing data; parameters read from a file are registered
// again. Evaluating them joins here with the solver kit.
Zkad::ErrorStatus ZelcorApp::onDatabaseLoaded() {
    ZkDbDatabase* db = zkdbWorkingDatabase();
    ZelcorServices* services = ZelcorServices::instance();
    TevbDatabaseDataZelcor* data = services ? services->getDatabaseData(db) : nullptr;
    ZelcorParameterManager* parameters = data ? data->parameterManager() : nullptr;
    if (!parameters || !parameters->needsRebuild()) return Zkad::eOk;
    parameters->build();
    parameters->evaluate();
    parameters->setNeedsRebuild(false);
    return Zkad::eOk;
}

Zkad::ErrorStatus ZelcorApp::onDatabaseUnloaded() {
    return Zkad::eOk;
}

void ZelcorApp::addDependencies(std::vector<std::string>& names) {
    names.push_back("TevBase40");
}

std::string& ZelcorApp::displayName(std::string& name) {
    name = tevLoadString(zelcorResourceTable(), 13104);
    return name;
}

void ZelcorApp::collectVarsId(ZkDbDatabase* db, std::vector<ZkDbObjectId>& ids, bool firstFlag,
                              bool secondFlag) {
    if (!firstFlag && !secondFlag) return;
    ZkDbObjectId id = TevbDbVarsZelcor::idFor(db);
    if (id.isNull()) return;
    if (std::find(ids.begin(), ids.end(), id) != ids.end()) return;
    ids.push_back(id);
}

// The base part used here is the base application's own one; the schedule-data library has
// nothing of this module to register.
Zkad::ErrorStatus ZelcorApp::initServices() {
    Zkad::ErrorStatus es = baseInitScheduleData();
    if (es != Zkad::eOk) return es;
    ZelcorServices::createService();
    return Zkad::eOk;
}

Zkad::ErrorStatus ZelcorApp::releaseServices() {
    ZelcorServices::releaseService();
    return baseUninitScheduleData();
}

void ZelcorApp::registerDisplayRepresentations() {
    readDisplayRepresentations();
    displayRepresentations_.registerAll();
    zelcorRegisterBuiltInRepresentations();
}

void ZelcorApp::unregisterDisplayRepresentations() {
    zelcorUnregisterBuiltInRepresentations();
    displayRepresentations_.unregisterAll();
}

void ZelcorApp::readDisplayRepresentations() {
    displayRepresentations_.read(registryKey());
}
