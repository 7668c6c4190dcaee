#include "tessaly45/frame/app.h"

#include "tessaly45/anchor/reanchor.h"
#include "tessaly45/family/familysupport.h"
#include "tessaly45/family/jointnotice.h"
#include "tessaly45/family/risedrop.h"
#include "tessaly45/frame/registration.h"
#include "tessaly45/fitting/fittinghooks.h"
#include "tessaly45/flex/multisegment.h"
#include "tessaly45/geometry/blockcrossings.h"
#include "tessaly45/mvpart/mvpartbase.h"
#include "tessaly45/mvpart/symboltrim.h"
#include "tessaly45/frame/services.h"
#include "tessaly45/electrical/wire.h"
#include "tessaly45/electrical/wiredisp.h"
#include "tessaly45/schematic/labelcurvedisp.h"
#include "tessaly45/schematic/schematicdisp.h"
#include "tessaly45/schematic/schematicstyle.h"
#include "tessaly45/electrical/wirecircuits.h"
#include "tessaly45/schedule/mvpartqueries.h"
#include "tessaly45/definitions/collectiondef.h"
#include "tessaly45/graph/connectorstyle.h"
#include "tessaly45/graph/graphevents.h"
#include "tessaly45/fitting/fittingdisplays.h"
#include "tessaly45/flex/flexdisplays.h"
#include "tessaly45/mvpart/mvpartdisp.h"
#include "tessaly45/run/rundisplays.h"
#include "tessaly45/schematic/labelcurveaccess.h"
#include "tessaly45/schematic/schematicsymbol.h"
#include "tessaly45/space/espace.h"
#include "tessaly45/space/spacedisp.h"
#include "tessaly45/space/locationfinders.h"
#include "tevbase/classtable.h"
#include "tevbase/registries.h"
#include "tevbenummap/enummap.h"
#include "tevdisplay/display.h"
#include "tevresmgr/strings.h"
#include "tevscheduledata/registries.h"
#include "zk/rx/dictionary.h"
#include "zk/solidmodeler.h"
#include "zk/win/registry.h"

#include <cstdint>

TEV_RX_DEFINE_TRANSIENT(TessalyApp, TevAppZor)

namespace {

ZkRxClass* classNamed(const char* name) {
    return static_cast<ZkRxClass*>(zkrxClassDictionary()->at(name));
}

// The module's classification manager: a code is named by the enumeration library, and the
// classification of that name is the drawing's record of it.
class TevbClassificationManager : public TevClassificationManager {
public:
    using TevClassificationManager::TevClassificationManager;
    Zkad::ErrorStatus getClassificationId(ZkDbDatabase* db, ZkDbObjectId& id,
                                          uint32_t code) const override {
        id = ZkDbObjectId();
        const std::string name =
            code > INT32_MAX ? std::string() : tevbClassificationName(static_cast<int32_t>(code));
        if (name.empty()) return Zkad::eInvalidInput;
        return findClassification(db, name, id);
    }
};

// One classification manager per style class, made on first request and freed when the
// library detaches.
TevClassificationManager* gClassificationManagers[12] = {};
static_assert(sizeof gClassificationManagers / sizeof gClassificationManagers[0] == 12);

TevClassificationManager* classificationManager(size_t index) {
    TevClassificationManager*& slot = gClassificationManagers[index];
    if (!slot) {
        const TevClassificationEntry& e = kTessalyClassifications[index];
        slot = new TevbClassificationManager(classNamed(e.styleClass), e.classificationText);
    }
    return slot;
}

} // namespace

void tessalyFreeClassificationManagers() {
    for (TevClassificationManager*& m : gClassificationManagers) {
        delete m;
        m = nullptr;
    }
}

TessalyApp::TessalyApp(void* const* instanceHandle, TevExtensionModule* extension)
    : TevAppZor("Tessaly45", std::string("Tessaly45"), instanceHandle, extension) {
    setResourceModule(tevbResourceModule());
}

TessalyApp::~TessalyApp() = default;

// The classes of the lists below are found by name in the class dictionary; a name found there
// by no class is passed by, and its place (and its persistent id) stays reserved.
Zkad::ErrorStatus TessalyApp::onInitialize() {
    zkdbModelerStart();
    // The run display properties are display objects of the base library: its display classes
    // and their filing ids must exist before a drawing holding them is read.
    tevInitDisplayClasses();
    tevInitArchDisplayClasses();
    // The system definitions' kinds answer the rise and drop styles their defaults add.
    tevbRegisterRiseDropKinds();
    if (ZkRxDynamicLinker* linker = zkrxDynamicLinker()) linker->registerApp(appPackage());
    tevRegisterPersistentIds(kTessalyPersistentIdClasses, kTessalyPersistentIdCount,
                             kTessalyFirstPersistentId);
    // The connector styles answer the members' style calls. The wire and schematic families
    // register their connector-style reactor factories here, wires first.
    tevbInstallConnectorStyleCalls();
    tevbAddConnectorStyleReactorFactory(&tevbCreateWireConnectorStyleReactor);
    tevbAddConnectorStyleReactorFactory(&tevbCreateSchematicConnectorStyleReactor);
    // Device schedules measure a circuit's wires through circuit evaluation.
    tevbRegisterCircuitKinds();
    tevbRegisterFittingKinds();
    tevbRegisterPartKinds();
    tevbRegisterChainKinds();
    // A changed member tells the members joined to it, of every family.
    tevbInstallJoinedMemberNotice();
    tevbInstallRunAnchorHooks();
    tevbRegisterSpaceKinds();
    // Categories and system definitions hear of a member style that changed.
    tevbAddModifiedObjectNotice(&tevbNoticeModifiedDictRecord);
    // Styles hear of a profile definition they hold that changed.
    tevbAddModifiedObjectNotice(&tevbNoticeProfileStyles);
    tevbRegisterSchematicSymbolKinds();
    tevbInstallLabelCurveAccess();
    for (size_t i = 0; i < kTessalyStyleClassCount; ++i)
        if (ZkRxClass* cls = classNamed(kTessalyStyleClasses[i])) tevRegisterStyleClass(cls);
    for (size_t i = 0; i < kTessalyClassificationCount; ++i)
        if (classNamed(kTessalyClassifications[i].styleClass))
            tevRegisterClassificationManager(classificationManager(i));
    return Zkad::eOk;
}

Zkad::ErrorStatus TessalyApp::onUnload() {
    tevbRemoveConnectorStyleReactorFactory(&tevbCreateWireConnectorStyleReactor);
    tevbRemoveConnectorStyleReactorFactory(&tevbCreateSchematicConnectorStyleReactor);
    tevbUnregisterCircuitKinds();
    tevbUnregisterPartKinds();
    tevbUnregisterChainKinds();
    tevbRemoveJoinedMemberNotice();
    tevbUninstallRunAnchorHooks();
    tevbUnregisterFittingKinds();
    tevbUnregisterSchematicSymbolKinds();
    tevbUninstallLabelCurveAccess();
    tevbRemoveModifiedObjectNotice(&tevbNoticeModifiedDictRecord);
    tevbRemoveModifiedObjectNotice(&tevbNoticeProfileStyles);
    tevbStopHearingModifiedObjects();
    tevbUnregisterRiseDropKinds();
    tevbUnregisterSpaceKinds();
    for (size_t i = 0; i < kTessalyClassificationCount; ++i)
        if (classNamed(kTessalyClassifications[i].styleClass))
            tevUnregisterClassificationManager(classificationManager(i));
    for (size_t i = 0; i < kTessalyStyleClassCount; ++i)
        if (ZkRxClass* cls = classNamed(kTessalyStyleClasses[i])) tevUnregisterStyleClass(cls);
    tevUnregisterPersistentIds(kTessalyPersistentIdClasses, kTessalyPersistentIdCount);
    zkdbModelerEnd();
    return Zkad::eOk;
}

Zkad::ErrorStatus TessalyApp::discardPendingUpdates() {
    TessalyServices* services = TessalyServices::instance();
    if (!services) return Zkad::eOk;
    if (TevbDatabaseDataTessaly* data = services->getDatabaseData(services->currentDatabase()))
        data->clearPendingSets();
    return Zkad::eOk;
}

// A drawing open beside the working one (the file of an insert, any drawing read for a
// command) may close while the working drawing's updates from a copy are still deferred until
// its next set-up: emptying the current drawing's sets then would lose them, and the members
// near the copied ones would keep halo lines drawn without them.
Zkad::ErrorStatus TessalyApp::drawingClosing(ZkDbDatabase* db) {
    if (!db) return discardPendingUpdates();
    TessalyServices* services = TessalyServices::instance();
    if (!services) return Zkad::eOk;
    if (TevbDatabaseDataTessaly* data = services->findDatabaseData(db)) data->clearPendingSets();
    return Zkad::eOk;
}

void TessalyApp::getDependencyNames(std::vector<std::string>& names) {
    names.push_back("TevArchBase40");
    names.push_back("TevScheduleData40");
}

std::string& TessalyApp::getDisplayName(std::string& name) {
    name = tevLoadString(tevbResourceModule(), 713);
    return name;
}

Zkad::ErrorStatus TessalyApp::initScheduleData() {
    Zkad::ErrorStatus es = baseInitScheduleData();
    if (es != Zkad::eOk) return es;
    es = tevScheduleDataInitApp(moduleName());
    if (es != Zkad::eOk) return es;
    es = TessalyServices::createOrAddRef(this);
    if (es != Zkad::eOk) return es;
    if (TevClassListRegistry* queries = tevScheduleQueryRegistry())
        for (size_t i = 0; i < kTessalyQueryClassCount; ++i)
            if (ZkRxClass* cls = classNamed(kTessalyQueryClasses[i])) queries->registerClass(cls);
    if (TevClassListRegistry* specs = tevScheduleCompSpecRegistry())
        for (size_t i = 0; i < kTessalyCompSpecClassCount; ++i)
            if (ZkRxClass* cls = classNamed(kTessalyCompSpecClasses[i])) specs->registerClass(cls);
    spaceLocationFinder_ = std::make_unique<TevbPropertyDefLocationFinderTevbDbESpace>();
    zoneLocationFinder_ = std::make_unique<TevbPropertyDefLocationFinderTevbDbEZone>();
    TevLocationFinderRegistry* finders = tevScheduleLocationFinderRegistry();
    finders->registerFinder(spaceLocationFinder_.get());
    finders->registerFinder(zoneLocationFinder_.get());
    return Zkad::eOk;
}

Zkad::ErrorStatus TessalyApp::uninitScheduleData() {
    if (TevClassListRegistry* specs = tevScheduleCompSpecRegistry())
        for (size_t i = 0; i < kTessalyCompSpecClassCount; ++i)
            if (ZkRxClass* cls = classNamed(kTessalyCompSpecClasses[i]))
                specs->unregisterClass(cls);
    if (TevClassListRegistry* queries = tevScheduleQueryRegistry())
        for (size_t i = 0; i < kTessalyQueryClassCount; ++i)
            if (ZkRxClass* cls = classNamed(kTessalyQueryClasses[i])) queries->unregisterClass(cls);
    TevLocationFinderRegistry* finders = tevScheduleLocationFinderRegistry();
    finders->unregisterFinder(spaceLocationFinder_.get());
    finders->unregisterFinder(zoneLocationFinder_.get());
    spaceLocationFinder_.reset();
    zoneLocationFinder_.reset();
    TessalyServices::release(this);
    tevScheduleDataUninitApp(moduleName());
    baseUninitScheduleData();
    return Zkad::eOk;
}

void TessalyApp::loadDisplayRepresentations() {
    displayRepresentations_.read(registryKey());
    // The members' own lists (runs, fittings, parts, spaces, multi-segment members, wires,
    // schematic lines), for the classes the registry does not list.
    for (const std::vector<TevbRepresentationList>* lists :
         {&tevbRunRepresentationLists(), &tevbFittingRepresentationLists(),
          &tevbPartRepresentationLists(), &tevbSpaceRepresentationLists(),
          &tevbFlexRepresentationLists(), &tevbWireRepresentationLists(),
          &tevbLabelCurveRepresentationLists(), &tevbSchematicRepresentationLists()})
        for (const TevbRepresentationList& list : *lists)
            displayRepresentations_.add(classNamed(list.objectClass), list.representations);
    displayRepresentations_.registerAll();
}

void TessalyApp::unloadDisplayRepresentations() {
    displayRepresentations_.unregisterAll();
}
