/*
 * Checks the application object of the loaded module from the outside: its names and dependencies,
 * its start and unload, the runtime classes it records, its services object, its display
 * representations in the registry and its answers to drawing messages. The tests get the same
 * application through zelcorLoadedApp and share process-wide state with it, namely the class and
 * service dictionaries, the registry, the modeler's user count and the working drawing. For that
 * reason calls that add something are paired with calls that take it away, and a test that breaks
 * such a pair can make later ones fail. The class tests compare the recorded classes with the
 * order and the rows of the class list.
 */
#include "class_order.h"
#include "zelcor45/frame/app.h"

#include "loaded_module.h"
#include "tevbase/classrecord.h"
#include "tevbase/registries.h"
#include "tevresmgr/strings.h"
#include "zelcor45/frame/entry.h"
#include "zelcor45/frame/registration.h"
#include "zelcor45/frame/services.h"
#include "zelcor45/frame/vars.h"
#include "zk/db/database.h"
#include "zk/rx/dictionary.h"
#include "zk/rx/service.h"
#include "zk/solidmodeler.h"
#include "zk/win/registry.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

namespace frame_app_test {

namespace {

// The cast is not checked, so the name must be one under which a class is entered. Callers test
// the result for null before they use it.
ZkRxClass* classNamed(const char* name) {
    return static_cast<ZkRxClass*>(zkrxClassDictionary()->at(name));
}

// removeDisplayRepresentationsKey spells out the same path split into parent and last part, so the
// two must be changed together.
std::string displayRepresentationsPath() {
    return std::string(kTevProductRegistryRoot) + "\\TEV\\4.5\\Zelcor45\\DisplayRepresentations";
}

// When the parent key cannot be opened there is nothing to remove, and the function does nothing.
// It can therefore be called whether or not a test has created the key.
void removeDisplayRepresentationsKey() {
    if (ZkRegKey* key =
            zkRegistry()->open(std::string(kTevProductRegistryRoot) + "\\TEV\\4.5\\Zelcor45"))
        key->removeSubKey("DisplayRepresentations");
}

} // namespace

TEST(ZelcorApp, IsAttachedWithItsNameDependencyAndDisplayName) {
    ZelcorApp* app = zelcorLoadedApp();
    ASSERT_TRUE(zelcorLibraryAttached());
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->isA()->name(), "ZelcorApp");
    EXPECT_EQ(app->isA()->myParent()->name(), "TevAppZor");
    EXPECT_EQ(app->moduleName(), "Zelcor45");
    EXPECT_NE(app->instanceHandle(), nullptr);
    EXPECT_EQ(tevbColResourceInstance(), zelcorResourceTable());

    // The base application's slots answer what the module's own operations answer.
    TevAppZor* base = app;
    std::vector<std::string> deps;
    base->getDependencyNames(deps);
    EXPECT_EQ(deps, std::vector<std::string>{"TevBase40"});
    std::string name;
    // The text is checked as the result and also through the string passed in, which must not be
    // left empty.
    EXPECT_EQ(base->getDisplayName(name), tevLoadString(zelcorResourceTable(), 13104));
    EXPECT_FALSE(name.empty());
    EXPECT_EQ(base->discardPendingUpdates(), Zkad::eOk);
}

TEST(ZelcorApp, StartsTheSolidModelerAndRegistersWithTheLinker) {
    ZelcorApp* app = zelcorLoadedApp();
    ASSERT_NE(zkrxDynamicLinker(), nullptr);
    EXPECT_TRUE(zkrxDynamicLinker()->isAppRegistered(app->appPackage()));
    // The module's own start already holds one use of the modeler. The test adds one with initApp
    // and gives it back with unloadApp, so the count goes from n to n + 1 and back to n and the
    // modeler stays in use for later tests.
    int users = zkdbModelerUsers();
    EXPECT_GE(users, 1);
    // The unload below takes the module's persistent ids away although the module stays loaded
    // for the tests after this one; they are entered again as they were.
    std::vector<std::pair<ZkRxClass*, int>> persistentIds;
    // Has to run before unloadApp, after which the ids can no longer be read. Names without a
    // class and classes without an id, which answer a negative number, are passed over.
    for (size_t i = 0; i < kZelcorPersistentIdCount; ++i)
        if (ZkRxClass* cls = classNamed(kZelcorPersistentIdClasses[i]))
            if (int id = tevPersistentIdOf(cls); id >= 0) persistentIds.emplace_back(cls, id);
    EXPECT_EQ(app->initApp(), Zkad::eOk);
    EXPECT_EQ(zkdbModelerUsers(), users + 1);
    EXPECT_EQ(app->unloadApp(), Zkad::eOk);
    EXPECT_EQ(zkdbModelerUsers(), users);
    // Only classes that have lost their id get it back; one that still has an id is left as it is.
    for (const auto& [cls, id] : persistentIds)
        if (tevPersistentIdOf(cls) < 0) tevRegisterPersistentId(cls, id);
}

TEST(ClassTable, RecordsTheBuiltClassesInTheModulesOrder) {
    zelcorLoadedApp();
    // The records are found by the address of the module's handle variable, not by the handle's
    // value.
    auto records = tevClassRecordsOf(&gZelcorInstanceHandle);
    ASSERT_EQ(records.size(), zelcorClassRecordCount());
    std::vector<std::string> names;
    for (const TevClassRecord* r : records) {
        ZkRxClass* cls = r->info().desc();
        ASSERT_NE(cls, nullptr);
        names.push_back(cls->name());
        // The display-name ids of the database classes; every other class has none.
        static const std::map<std::string, int> kStringIds = {
            {"TevbDbVarsZelcor", 13051},        {"TevbDbColObject", 13092},
            {"TevbDbColConCoincident", 13057},  {"TevbDbColConConcentric", 13058},
            {"TevbDbColConEqualRadius", 13060}, {"TevbDbColConNormal", 13063},
            {"TevbDbColConParallel", 13064},    {"TevbDbColConPerpendicular", 13065},
            {"TevbDbColConstraint", 13066},     {"TevbDbColDimDistance", 13071},
            {"TevbDbColDimension", 13072},      {"TevbDbColGeometry", 13079},
            {"TevbDbColLine2d", 13081},         {"TevbDbColPoint2d", 13093},
            {"TevbDbColWorkPlane", 13095},      {"TevbDbColWorkPlaneLimit", 13096},
            {"TevbDbColParameter", 13098},      {"TevbDbColConEqualDistance", 13059},
            {"TevbDbColConMidpoint", 13061},    {"TevbDbColConSymmetric", 13067},
            {"TevbDbColConTangent", 13068},     {"TevbDbColDimAngle", 13069},
            {"TevbDictColParameters", 13099},   {"TevbDbColCircArc2d", 13056},
            {"TevbDbColDimDiameter", 13070},    {"TevbDbColDimMajorRadius", 13074},
            {"TevbDbColDimMinorRadius", 13075}, {"TevbDbColDimRadius", 13076},
            {"TevbDbColEllipArc2d", 13077},     {"TevbDbColProfile", 13094},
            {"TevbDbColModExtrusion", 13087},   {"TevbDbColModifier", 13084},
            {"TevbDbColBlock", 13055},          {"TevbDbColConnector", 13062},
            {"TevbDbColDimLength", 13073},      {"TevbDbColLayoutData", 13080},
            {"TevbDbColModelDimension", 13082}, {"TevbDbColModelLimit", 13083},
            {"TevbDbColModAdd", 13085},         {"TevbDbColModCutPlane", 13086},
            {"TevbDbColModGroup", 13088},       {"TevbDbColModPath", 13089},
            {"TevbDbColModSubtract", 13090},    {"TevbDbColModTransition", 13091},
            {"TevbDbColWorkPlaneRef", 13097}};
        // A class missing from the table is expected to have no display name, written as -1. So
        // TevbDbColLine2d must answer 13081 and ZelcorApp -1. A new class with a display name
        // needs a row above, or this check fails.
        auto known = kStringIds.find(cls->name());
        const int stringId = known == kStringIds.end() ? -1 : known->second;
        EXPECT_EQ(r->info().stringId1, stringId) << cls->name();
        EXPECT_EQ(r->info().stringId2, -1) << cls->name();
        EXPECT_EQ(r->createClass(), cls) << "creating an existing class answers it";
    }
    EXPECT_EQ(names, zelcorClassOrder());
    // Of these five classes only the drawing data can be created by name, so it alone must have a
    // constructor. None of them has a DXF or application name.
    struct Case {
        const char* name;
        const char* parent;
        int proxyFlags;
        bool creates;
    } cases[] = {{"ZelcorAcisBody", "ZkRxObject", 0, false},
                 {"ZelcorApp", "TevAppZor", 0, false},
                 {"ZelcorEventReactor", "ZkRxEventReactor", 0, false},
                 {"ZelcorServices", "ZkRxService", 0, false},
                 {"TevbDatabaseDataZelcor", "TevDatabaseData", 45, true}};
    for (const Case& c : cases) {
        ZkRxClass* cls = classNamed(c.name);
        ASSERT_NE(cls, nullptr) << c.name;
        EXPECT_EQ(cls->myParent()->name(), c.parent) << c.name;
        EXPECT_EQ(cls->proxyFlags(), c.proxyFlags) << c.name;
        EXPECT_EQ(cls->constructor() != nullptr, c.creates) << c.name;
        EXPECT_TRUE(cls->dxfName().empty()) << c.name;
        EXPECT_TRUE(cls->appName().empty()) << c.name;
    }
}

TEST(ClassTable, RecordsTheListsClassesInItsOrderAndThePersistentRowsFilingData) {
    zelcorLoadedApp();
    std::vector<std::string> listed;
// The class list is included as data: each row expands to whatever these macros say at that
// moment. Here all three kinds of row add their class name, so the list's order across the kinds
// is what is compared with the records.
#define TEV_PERSISTENT_CLASS(CLASS, ...) listed.push_back(#CLASS);
#define TEV_FILED_CLASS(CLASS, ...) listed.push_back(#CLASS);
#define TEV_TRANSIENT_CLASS(CLASS, ...) listed.push_back(#CLASS);
#include "zelcor45/frame/classes.def"
    std::vector<std::string> recorded;
    for (const TevClassRecord* r : tevClassRecordsOf(&gZelcorInstanceHandle))
        recorded.push_back(r->info().desc()->name());
    EXPECT_EQ(recorded, listed);

    // The members must stay in the order in which the macro below fills them: name, drawing
    // version, maintenance version, proxy flags, DXF name. This second pass defines only the macro
    // for persistent rows, and relies on the list to clear its row macros after use and to let the
    // other kinds expand to nothing.
    struct Persistent {
        const char* name;
        int dwgVersion, maintenanceVersion, proxyFlags;
        const char* dxfName;
    } rows[] = {
#define TEV_PERSISTENT_CLASS(CLASS, PARENT, DWGVER, MAINTVER, PROXY, DXF, STR1, STR2, FACTS)       \
    {#CLASS, DWGVER, MAINTVER, PROXY, DXF},
#include "zelcor45/frame/classes.def"
    };
    for (const Persistent& row : rows) {
        ZkRxClass* cls = classNamed(row.name);
        ASSERT_NE(cls, nullptr) << row.name;
        EXPECT_EQ(cls->dwgVersion(), row.dwgVersion) << row.name;
        EXPECT_EQ(cls->maintenanceVersion(), row.maintenanceVersion) << row.name;
        EXPECT_EQ(cls->proxyFlags(), row.proxyFlags) << row.name;
        EXPECT_EQ(cls->dxfName(), row.dxfName) << row.name;
        EXPECT_EQ(cls->appName(), "Zelcor45|Custom Application") << row.name;
    }
    // What drawings already hold: the variables object's filing data must not change.
    ZkRxClass* vars = classNamed("TevbDbVarsZelcor");
    ASSERT_NE(vars, nullptr);
    // The numbers are written out here on purpose of the check above: compared with the class list
    // alone, a changed row would agree with the class built from it and pass.
    EXPECT_EQ(vars->dwgVersion(), 23);
    EXPECT_EQ(vars->maintenanceVersion(), 3);
    EXPECT_EQ(vars->proxyFlags(), 129);
    EXPECT_EQ(vars->dxfName(), "TEV_VARS_ZELCOR");
}

TEST(ZelcorApp, InitServicesTwiceAddsTwoDependenciesToTheOneServicesObject) {
    ZelcorApp* app = zelcorLoadedApp();
    ZelcorServices* services = ZelcorServices::instance();
    ASSERT_NE(services, nullptr);
    int start = services->dependencyCount();
    // Later counts are relative to this one, but the test also insists on exactly 1. A test that
    // calls initServices without a matching releaseServices would be caught here.
    ASSERT_EQ(start, 1); // the module's own initialisation

    EXPECT_EQ(app->initServices(), Zkad::eOk);
    EXPECT_EQ(app->initServices(), Zkad::eOk);
    EXPECT_EQ(ZelcorServices::instance(), services);
    EXPECT_EQ(services->dependencyCount(), start + 2);

    EXPECT_EQ(app->releaseServices(), Zkad::eOk);
    EXPECT_EQ(ZelcorServices::instance(), services);
    EXPECT_EQ(services->dependencyCount(), start + 1);
    EXPECT_EQ(app->releaseServices(), Zkad::eOk);
    EXPECT_EQ(ZelcorServices::instance(), services);
    // Back at the starting count, the module's own dependency still holds the services object, so
    // it must stay the same object and remain in the service dictionary.
    EXPECT_EQ(services->dependencyCount(), start);
    EXPECT_EQ(zkrxServiceDictionary()->at("ZelcorServices"), services);
}

TEST(ZelcorApp, CollectVarsIdAddsTheVariablesIdOnlyWhenAskedAndOnlyOnce) {
    ZelcorApp* app = zelcorLoadedApp();
    ZkDbDatabase db;
    TevbDatabaseDataZelcor* data = ZelcorServices::instance()->getDatabaseData(&db);
    ASSERT_NE(data, nullptr);
    // Any two different ids will do for the table. setVarsObjectId below records the dictionary's
    // id as that of the variables object, so no real variables object is needed.
    ZkDbObjectId vars = db.namedObjectsDictionaryId();
    ZkDbObjectId other = db.blockTableId();

    // Either flag alone is enough to have the id collected, and it goes to the end of the list. In
    // the last row the id is already there, so the list keeps both its length and its order.
    struct Case {
        bool firstFlag, secondFlag;
        std::vector<ZkDbObjectId> before, after;
    } cases[] = {
        {false, false, {other}, {other}},
        {true, false, {other}, {other, vars}},
        {false, true, {}, {vars}},
        {true, true, {vars, other}, {vars, other}},
    };
    ASSERT_EQ(data->setVarsObjectId(vars), Zkad::eOk);
    for (const Case& c : cases) {
        std::vector<ZkDbObjectId> ids = c.before;
        app->collectVarsId(&db, ids, c.firstFlag, c.secondFlag);
        EXPECT_EQ(ids, c.after) << c.firstFlag << c.secondFlag << c.before.size();
    }

    // A drawing that has no variables object yet gets one, and its id is the one collected.
    ZkDbDatabase fresh;
    std::vector<ZkDbObjectId> ids;
    app->collectVarsId(&fresh, ids, true, true);
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_FALSE(ids[0].isNull());
    // idFor must answer the id just collected, which shows that the object was made once and
    // recorded in the drawing, not made anew at each request.
    EXPECT_EQ(ids[0], TevbDbVarsZelcor::idFor(&fresh));
}

TEST(ZelcorApp, DisplayRepresentationsSkipNamesThatAreNotClasses) {
    ZelcorApp* app = zelcorLoadedApp();
    ZkRegKey* reps = zkRegistry()->create(displayRepresentationsPath());
    // Keys enumerate in name order: the unknown name comes between the two classes.
    reps->create("TevbDatabaseDataZelcor\\Model");
    // "Reflected" is created before "Model", yet the expected lists further down have "Model"
    // first. The order comes from the enumeration of the keys, not from their creation.
    reps->create("TevbDatabaseDataZelcor\\Plan");
    reps->create("UnknownClassName\\Model");
    reps->create("ZelcorEventReactor\\Reflected");
    reps->create("ZelcorEventReactor\\Model");

    app->registerDisplayRepresentations();
    ZkRxClass* data = classNamed("TevbDatabaseDataZelcor");
    ZkRxClass* reactor = classNamed("ZelcorEventReactor");
    // Three class keys exist but only two are counted, since UnknownClassName has no class. Being
    // in the middle, it also shows that the reading goes on after a name it skips.
    EXPECT_EQ(app->displayRepresentations().size(), 2u);
    ASSERT_NE(tevDisplayRepresentationsOf(data), nullptr);
    EXPECT_EQ(*tevDisplayRepresentationsOf(data), (std::vector<std::string>{"Model", "Plan"}));
    ASSERT_NE(tevDisplayRepresentationsOf(reactor), nullptr);
    EXPECT_EQ(*tevDisplayRepresentationsOf(reactor),
              (std::vector<std::string>{"Model", "Reflected"}));

    // Clears both places the registration filled: the application's own map and the lists kept for
    // the classes, which then answer null rather than an empty list.
    app->unregisterDisplayRepresentations();
    EXPECT_TRUE(app->displayRepresentations().empty());
    EXPECT_EQ(tevDisplayRepresentationsOf(data), nullptr);
    EXPECT_EQ(tevDisplayRepresentationsOf(reactor), nullptr);
    // The registry outlives the test, so the key is removed to keep these entries from being read
    // by a later one.
    removeDisplayRepresentationsKey();
}

TEST(ZelcorApp, WithoutADisplayRepresentationsKeyTheMapStaysEmpty) {
    ZelcorApp* app = zelcorLoadedApp();
    removeDisplayRepresentationsKey();
    // The last reported error is shared by the whole process. Cleared first, it can only show an
    // error raised by the reading itself, and a missing key must not count as one.
    tevClearReportedError();
    app->readDisplayRepresentations();
    EXPECT_TRUE(app->displayRepresentations().empty());
    EXPECT_EQ(tevLastReportedError(), Zkad::eOk);
}

TEST(ZelcorApp, DrawingMessagesSucceedWithAndWithoutAWorkingDrawing) {
    ZelcorApp* app = zelcorLoadedApp();
    ZkDbDatabase working;
    // The working drawing is a process-wide setting. It is put back at the end because the local
    // drawing set below is destroyed when the test returns, which would leave the setting pointing
    // at nothing. The checks between are all non-fatal, so the restoring line is reached even if
    // one of them fails.
    ZkDbDatabase* previous = zkdbWorkingDatabase();
    zkdbSetWorkingDatabase(&working);
    EXPECT_EQ(zkrxEntryPoint(ZkRx::kLoadDwgMsg, &working), ZkRx::kRetOK);
    EXPECT_EQ(zkrxEntryPoint(ZkRx::kUnloadDwgMsg, &working), ZkRx::kRetOK);
    // Called directly after the unload message for the same drawing, and must succeed there too.
    EXPECT_EQ(app->onDatabaseUnloaded(), Zkad::eOk);
    zkdbSetWorkingDatabase(nullptr);
    EXPECT_EQ(app->onDatabaseLoaded(), Zkad::eOk) << "no working drawing: nothing to set up";
    zkdbSetWorkingDatabase(previous);
}

} // namespace frame_app_test
