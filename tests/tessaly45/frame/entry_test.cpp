/*
 * Checks what the linked module has registered by the time a test runs: its version answers, its
 * application object, its class records, its id tables and its registration script. Nothing here
 * attaches the module or registers a class, so the tests rest on that having happened before they
 * start, and they only read the shared state. The class tests go from the module's records, picked
 * out by the address of its instance handle, to the runtime class descriptors. They compare these
 * with rows expanded from the class list and with values written out by hand.
 */
#include "tessaly45/frame/entry.h"

#include "tessaly45/frame/app.h"
#include "tessaly45/frame/registration.h"
#include "tessaly45/space/spacedisp.h"
#include "tevbase/classrecord.h"
#include "tevbase/registries.h"
#include "tevresmgr/strings.h"
#include "zk/db/database.h"
#include "zk/db/entity.h"
#include "zk/rx/dictionary.h"
#include "zk/win/registry.h"

#include <gtest/gtest.h>

#include <map>

#include <iterator>

namespace frame_entry_test {

// Two separate numbers come back: 39 as the result and 25 through the pointer. A null pointer
// skips only the write, and the result stays 39. The variable starts at 0, so reading 25 shows
// that the write took place.
TEST(VersionInfo, DwgVersionWritesThroughAPointerAndAnswersTheRelease) {
    int version = 0;
    EXPECT_EQ(ZkadVersionInfo::getDwgVersion(&version), 39);
    EXPECT_EQ(version, 25);
    EXPECT_EQ(ZkadVersionInfo::getDwgVersion(nullptr), 39);
    EXPECT_EQ(ZkadVersionInfo::releaseMinorVersion(), 1);
}

TEST(SetLayer, AnswersZeroNotAStatusWhenTheLayerKeyCannotBeApplied) {
    EXPECT_EQ(tevSetLayer(nullptr), 0);
    // An entity built on the stack and added to no drawing, the second case beside the null
    // pointer.
    ZkDbEntity entity;
    EXPECT_EQ(tevSetLayer(&entity), 0);
}

TEST(TessalyApp, IsAttachedWithItsNameDependenciesAndDisplayName) {
    ASSERT_TRUE(tessalyLibraryAttached());
    TessalyApp* app = tevbApp();
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->isA()->name(), "TessalyApp");
    EXPECT_EQ(app->isA()->myParent()->name(), "TevAppZor");
    EXPECT_EQ(app->moduleName(), "Tessaly45");
    EXPECT_NE(app->instanceHandle(), nullptr);
    std::vector<std::string> deps;
    app->getDependencyNames(deps);
    // Compared as a vector, so the order of the two names counts as well as their presence.
    EXPECT_EQ(deps, (std::vector<std::string>{"TevArchBase40", "TevScheduleData40"}));
    std::string name;
    // The expected text is loaded from the same resource module, so the test holds whatever the
    // wording of string 713. The result and the argument are checked separately: two empty texts
    // would compare equal, hence the check that follows.
    EXPECT_EQ(app->getDisplayName(name), tevLoadString(tevbResourceModule(), 713));
    EXPECT_FALSE(name.empty());
}

// Nothing in this system writes the module's "DisplayRepresentations" key (the product's
// installer does): with the key empty, the module's own lists stand in, so that its classes draw.
TEST(TessalyApp, TheModulesOwnRepresentationListsStandInForAnEmptyRegistryKey) {
    TessalyApp* app = tevbApp();
    ASSERT_NE(app, nullptr);
    // The precondition of the test: if the key existed, the lists found below could have come from
    // the registry and would prove nothing about the module's own.
    ASSERT_EQ(zkRegistry()->open(app->registryKeyPath() + "\\DisplayRepresentations"), nullptr);
    for (const TevbRepresentationList& list : tevbSpaceRepresentationLists()) {
        SCOPED_TRACE(list.objectClass);
        auto* cls = static_cast<ZkRxClass*>(zkrxClassDictionary()->at(list.objectClass));
        ASSERT_NE(cls, nullptr);
        // The application's map is keyed by class descriptor, not by name, so the name is first
        // resolved through the class dictionary.
        auto it = app->displayRepresentations().find(cls);
        ASSERT_NE(it, app->displayRepresentations().end());
        EXPECT_EQ(*it->second, list.representations);
    }
}

TEST(ClassTable, RecordsEveryBuiltClassWithItsKind) {
    auto records = tevClassRecordsOf(&gTessalyInstanceHandle);
    ASSERT_EQ(records.size(), tessalyClassRecordCount());
    for (const TevClassRecord* r : records) {
        ZkRxClass* cls = r->info().desc();
        ASSERT_NE(cls, nullptr);
        // A class with one display name carries -1 as its second.
        if (r->info().stringId1 == -1) {
            EXPECT_EQ(r->info().stringId2, -1) << cls->name();
        }
        // Creating a class that exists answers the same descriptor.
        EXPECT_EQ(r->createClass(), cls);
    }
    // The frame's own classes have no display names.
    for (const TevClassRecord* r : records) {
        std::string name = r->info().desc()->name();
        if (name == "TessalyApp" || name == "TessalyServices" ||
            name == "TevbDatabaseDataTessaly") {
            EXPECT_EQ(r->info().stringId1, -1) << name;
        }
    }
    // The two frame classes differ in kind: the drawing data carries 45, the proxy flags of a
    // filed row in the class list, and has a constructor, so an object can be made from its
    // descriptor. The services carry 0, as a transient row does, and have none.
    auto* data = static_cast<ZkRxClass*>(zkrxClassDictionary()->at("TevbDatabaseDataTessaly"));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->proxyFlags(), 45);
    EXPECT_NE(data->constructor(), nullptr);
    auto* services = static_cast<ZkRxClass*>(zkrxClassDictionary()->at("TessalyServices"));
    ASSERT_NE(services, nullptr);
    EXPECT_EQ(services->proxyFlags(), 0);
    EXPECT_EQ(services->constructor(), nullptr);
}

// Every dictionary accessor class is registered, each with its display name's string id.
TEST(ClassTable, DictionaryClassesCarryTheirDisplayNames) {
    const std::map<std::string, int> expected{
        {"TevbDictCircuit", 67},
        {"TevbDictDemandFactorStyle", 73},
        {"TevbDictDuctRiseDropStyle", 80},
        {"TevbDictCableTrayRiseDropStyle", 65},
        {"TevbDictConduitRiseDropStyle", 70},
        {"TevbDictMvPartStyle", 107},
        {"TevbDictDeviceStyle", 75},
        {"TevbDictDeviceCategoryDef", 74},
        {"TevbDictPanelStyle", 87},
        {"TevbDictPanelCategoryDef", 86},
        {"TevbDictLabelCurveStyle", 85},
        {"TevbDictWireStyle", 102},
    };
    std::map<std::string, int> found;
    for (const TevClassRecord* r : tevClassRecordsOf(&gTessalyInstanceHandle)) {
        const std::string name = r->info().desc()->name();
        // Keeps names that begin with the prefix: rfind from position 0 can match only at the
        // start. An accessor class absent from the expected map is still held to having a display
        // name.
        if (name.rfind("TevbDict", 0) != 0) continue;
        found[name] = r->info().stringId1;
        EXPECT_NE(r->info().stringId1, -1) << name;
    }
    for (const auto& [name, id] : expected) {
        // Must come before the lookup below, since operator[] would insert a missing name with id
        // 0 and report a wrong id instead of a missing class.
        ASSERT_TRUE(found.count(name)) << name;
        EXPECT_EQ(found[name], id) << name;
    }
}

// The settings object, circuits, demand-factor styles, the three rise-drop styles of the run
// families and the three anchors carry their display names' string ids.
TEST(ClassTable, SettingsCircuitsStylesAndAnchorsCarryTheirDisplayNameIds) {
    const std::map<std::string, std::pair<int, int>> expected{
        {"TevbDbVarsTessaly", {404, -1}},
        {"TevbDbCircuit", {247, -1}},
        {"TevbDbDemandFactorStyle", {255, 124}},
        {"TevbDbDuctRiseDropStyle", {361, 135}},
        {"TevbDbCableTrayRiseDropStyle", {245, 116}},
        {"TevbDbConduitRiseDropStyle", {253, 122}},
        {"TevbDbAnchorEntToCurve", {238, 110}},
        {"TevbDbAnchorEntToBSMember", {237, 109}},
        {"TevbDbAnchorFittingToCurve", {239, 111}},
    };
    std::map<std::string, std::pair<int, int>> found;
    for (const TevClassRecord* r : tevClassRecordsOf(&gTessalyInstanceHandle)) {
        const std::string name = r->info().desc()->name();
        if (expected.count(name)) found[name] = {r->info().stringId1, r->info().stringId2};
    }
    // The whole maps are compared, so a class that has no record fails here too, by its absence
    // from what was found. A second id of -1 means the class has one display name.
    EXPECT_EQ(found, expected);
}

namespace {

// A row of the module's class list, as the tests read it.
struct ListedClass {
    const char* name;
    const char* parent;
    // True only for rows of the persistent macro; it decides which application name the descriptor
    // must carry.
    bool persistent;
    int dwgVersion, maintenanceVersion, proxyFlags;
    const char* dxfName;
    int stringId1, stringId2;
};

// The class list is included as data: each macro turns a row into an initializer, in the list's
// order, and drops FACTS. TEV_FILED_CLASS(A, B, 5, -1, F) becomes {"A", "B", false, 0, 0, 45, "",
// 5, -1}. A new kind of row needs its macro here too, or the array no longer compiles.
const ListedClass kListedClasses[] = {
#define TEV_PERSISTENT_CLASS(CLASS, PARENT, DWGVER, MAINTVER, PROXY, DXF, STR1, STR2, FACTS)       \
    {#CLASS, #PARENT, true, DWGVER, MAINTVER, PROXY, DXF, STR1, STR2},
#define TEV_FILED_CLASS(CLASS, PARENT, STR1, STR2, FACTS)                                          \
    {#CLASS, #PARENT, false, 0, 0, 45, "", STR1, STR2},
#define TEV_TRANSIENT_CLASS(CLASS, PARENT, STR1, STR2, FACTS)                                      \
    {#CLASS, #PARENT, false, 0, 0, 0, "", STR1, STR2},
#include "tessaly45/frame/classes.def"
};

} // namespace

TEST(ClassTable, RecordsTheListsClassesInItsOrderAsTheRowsDescribeThem) {
    auto records = tevClassRecordsOf(&gTessalyInstanceHandle);
    // Stops the test on a difference, because the loop uses one index for both the records and the
    // rows.
    ASSERT_EQ(records.size(), std::size(kListedClasses));
    for (size_t i = 0; i < records.size(); ++i) {
        const ListedClass& row = kListedClasses[i];
        ZkRxClass* cls = records[i]->info().desc();
        ASSERT_NE(cls, nullptr) << row.name;
        EXPECT_EQ(cls->name(), row.name);
        // Every listed class must have a parent, and the check also guards the dereference on the
        // next line.
        ASSERT_NE(cls->myParent(), nullptr) << row.name;
        EXPECT_EQ(cls->myParent()->name(), row.parent) << row.name;
        EXPECT_EQ(cls->dwgVersion(), row.dwgVersion) << row.name;
        EXPECT_EQ(cls->maintenanceVersion(), row.maintenanceVersion) << row.name;
        EXPECT_EQ(cls->proxyFlags(), row.proxyFlags) << row.name;
        EXPECT_EQ(cls->dxfName(), row.dxfName) << row.name;
        EXPECT_EQ(cls->appName(), row.persistent ? "Tessaly45|Custom Application" : "") << row.name;
        EXPECT_EQ(records[i]->info().stringId1, row.stringId1) << row.name;
        EXPECT_EQ(records[i]->info().stringId2, row.stringId2) << row.name;
    }
}

// The expected values are literals rather than rows of the class list, so an edit to the list that
// the row comparison would follow still fails here.
TEST(ClassTable, PersistentClassesKeepTheirFilingNames) {
    // What drawings already hold: these must not change.
    struct Case {
        const char* name;
        int proxyFlags;
        // Not a unique key: the duct and the schematic system definitions both file under
        // TEVB_DUCTSYSTEMDEF.
        const char* dxfName;
    } cases[] = {
        {"TevbDbVarsTessaly", 129, "TEV_VARS_TESSALY"},
        {"TevbDbBuildingServiceMember", 893, "TEVB_BUILDING_SYSTEMS_MEMBER"},
        {"TevbDbDuctSystemDef", 129, "TEVB_DUCTSYSTEMDEF"},
        {"TevbDbSchematicSystemDef", 129, "TEVB_DUCTSYSTEMDEF"},
        {"TevbDbVoltageDefinition", 129, "TEVB_VOLTAGEDEFINITION"},
    };
    for (const Case& c : cases) {
        auto* cls = static_cast<ZkRxClass*>(zkrxClassDictionary()->at(c.name));
        ASSERT_NE(cls, nullptr) << c.name;
        EXPECT_EQ(cls->dwgVersion(), 23) << c.name;
        EXPECT_EQ(cls->maintenanceVersion(), 3) << c.name;
        EXPECT_EQ(cls->proxyFlags(), c.proxyFlags) << c.name;
        EXPECT_EQ(cls->dxfName(), c.dxfName) << c.name;
        EXPECT_EQ(cls->appName(), "Tessaly45|Custom Application") << c.name;
    }
}

// A class's persistent id is 10000 plus its index, so 95 entries run from 10000 to 10094.
// Inserting an entry shifts each one after it: a new one at index 14 would move TevbPdVariable
// from 10066 to 10067 and fail the check at index 66.
TEST(ClassTable, PersistentIdsCountUpFrom10000InTheirOrder) {
    ASSERT_EQ(kTessalyPersistentIdCount, 95u);
    struct Case {
        size_t index;
        const char* name;
    } cases[] = {{0, "TevbImpBuildingServiceMember"},
                 {13, "TevbImpProfileDef"},
                 {66, "TevbPdVariable"},
                 {81, "TevbStorageAcisBody"},
                 {94, "TevbESpaceSurfaceComponent"}};
    for (const Case& c : cases)
        EXPECT_STREQ(kTessalyPersistentIdClasses[c.index], c.name) << 10000 + c.index;
    EXPECT_EQ(kTessalyStyleClassCount, 13u);
    EXPECT_EQ(kTessalyClassificationCount, 12u);
    EXPECT_EQ(kTessalyQueryClassCount, 25u);
    EXPECT_EQ(kTessalyCompSpecClassCount, 20u);
    EXPECT_STREQ(kTessalyClassifications[7].classificationText, "DuctFitting Type");
}

TEST(ResourceModule, CarriesTheRegistrationScript) {
    // The script is looked at as stored, with its %...% placeholders not yet replaced. The four
    // backslashes in the last key are two in the script's text.
    std::string script = tevLoadString(tevbResourceModule(), 26000);
    for (const char* key : {"'Tessaly%TEVALTMAJOR%%TEVALTMINOR%'", "'Unwanted Class Filter'",
                            "TevbDbPartDefinition", "val LOADCTRLS = d 9", "'Tessaly40'",
                            "%INSTALLDIR%\\\\Tessaly%TEVMODMAJOR%%TEVMODMINOR%%DEBUG%.qmx"})
        EXPECT_NE(script.find(key), std::string::npos) << key;
}

} // namespace frame_entry_test
