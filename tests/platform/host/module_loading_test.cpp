/*
 * Checks how the host loads and unloads the tessaly45 module and what the module registers with
 * the shared registries. The main evidence is a trace of events: a test notes its length, acts,
 * and compares what was added since. Other tests look at the statuses for files that cannot be
 * loaded, at a missing service dictionary and at the order in which modules are found. One test
 * goes round the host and sends the module its messages directly, to reach states before
 * initialisation and after unloading. The dictionaries and the registry outlive a single test, so
 * tests that change them put them back.
 */
#include "host/host.h"
#include "vellum_test_paths.h"

#include "tevbase/app.h"
#include "tevbase/registries.h"
#include "tevscheduledata/registries.h"
#include "zk/rx/dictionary.h"
#include "zk/rx/service.h"
#include "zk/solidmodeler.h"
#include "zk/trace.h"
#include "zk/win/registry.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fstream>

namespace module_loading_test {

namespace {

const std::string kTessaly = std::string(VELLUM_BIN_DIR) + "/tessaly45.qmx";

std::string gAbortMessage;
// Returns to its caller, so the call that aborted runs on and its null result can be checked.
// Tests clear the message before a call where an old text could be mistaken for a new one.
void recordAbort(const char* msg) {
    gAbortMessage = msg;
}

std::vector<std::string> traceSince(size_t from) {
    const auto& all = zkTraceEvents();
    // The trace also holds events from before the mark, so the caller's index selects the new
    // ones; it must not exceed the trace's length.
    return std::vector<std::string>(all.begin() + static_cast<long>(from), all.end());
}

} // namespace

// The trace of one load or unload, less the registrations of the module's own built classes:
// what stays is the fixed calls and the stand-ins' registrations, whose order is the point.
std::vector<std::string> traceOf(size_t from, const std::vector<std::string>& standIns) {
    std::vector<std::string> kept;
    for (const std::string& e : traceSince(from)) {
        // rfind with position 0 is a prefix test. The prefixes stop at the dot, so they cover both
        // register and unregister events.
        bool registration = e.rfind("PersistentId.", 0) == 0 || e.rfind("StyleClass.", 0) == 0 ||
                            e.rfind("QueryRegistry.", 0) == 0 ||
                            e.rfind("CompSpecRegistry.", 0) == 0 || e.rfind("DisplayReps.", 0) == 0;
        bool standIn = false;
        // A name counts when it follows a space, and a longer name starting with it counts too:
        // TevbESpaceSurface also matches the event of TevbESpaceSurfaceComponent.
        for (const std::string& n : standIns)
            if (e.find(" " + n) != std::string::npos) standIn = true;
        // Classification events are decided by their text alone, whatever the names gave. Events
        // with none of the listed prefixes, such as SolidModeler.start or LocationFinder.register,
        // are kept without being named.
        if (e.rfind("Classification.", 0) == 0)
            standIn = e.find("Device Type") != std::string::npos;
        else if (!registration)
            standIn = true;
        if (standIn) kept.push_back(e);
    }
    return kept;
}

TEST(ModuleLoading, TessalyStartsAndUnloadsInItsOrder) {
    // The engineering space classes, the space and zone queries, the space component
    // description and the device style are the module's own and are followed at their places.
    std::vector<std::string> names = {"TevbESpaceSurface",    "TevbESpaceSurfaceComponent",
                                      "TevbDbESpaceStyle",    "TevbDbDeviceStyle",
                                      "TevbQueryTevbDbEZone", "TevbQueryTevbDbESpace",
                                      "TevbCompSpecESpace"};
    std::string repsPath =
        std::string(kTevProductRegistryRoot) + "\\TEV\\4.5\\Tessaly45\\DisplayRepresentations";
    // The keys must exist before the load, because the module's display representations are
    // checked against them: the two below TevbDbDeviceStyle become its list Model, Plan. The load
    // must still give eOk with the third class's key present.
    ZkRegKey* reps = zkRegistry()->create(repsPath);
    reps->create("TevbDbDeviceStyle\\Model");
    reps->create("TevbDbDeviceStyle\\Plan");
    reps->create("NoSuchClassLoaded\\Model");

    VhHost host;
    // Marked after the host is built, so events from its construction are not counted as part of
    // the load.
    size_t start = zkTraceEvents().size();
    ASSERT_EQ(host.loadModule(kTessaly), Zkad::eOk) << host.lastError();
    std::vector<std::string> want = {
        "SolidModeler.start",
        "DynamicLinker.registerApp",
        "PersistentId.register TevbESpaceSurface 10093",
        "PersistentId.register TevbESpaceSurfaceComponent 10094",
        "StyleClass.register TevbDbDeviceStyle",
        "StyleClass.register TevbDbESpaceStyle",
        "Classification.register Device Type",
        "App.initScheduleData Tessaly45",
        "ScheduleData.initApp Tessaly45",
        "DynamicLinker.registerService TessalyServices",
        "QueryRegistry.register TevbQueryTevbDbESpace",
        "QueryRegistry.register TevbQueryTevbDbEZone",
        "CompSpecRegistry.register TevbCompSpecESpace",
        "LocationFinder.register TevbPropertyDefLocationFinderTevbDbESpace",
        "LocationFinder.register TevbPropertyDefLocationFinderTevbDbEZone",
        "DisplayReps.register TevbDbDeviceStyle",
    };
    // Compares the full lists, so a missing, repeated or misplaced event fails as well.
    EXPECT_EQ(traceOf(start, names), want);
    EXPECT_EQ(zkdbModelerUsers(), 1);
    auto* device = static_cast<ZkRxClass*>(zkrxClassDictionary()->at("TevbDbDeviceStyle"));
    ASSERT_NE(tevDisplayRepresentationsOf(device), nullptr);
    EXPECT_EQ(*tevDisplayRepresentationsOf(device), (std::vector<std::string>{"Model", "Plan"}));

    const VhModule* module = host.findModule("tessaly45");
    ASSERT_NE(module, nullptr);
    EXPECT_NE(std::find(module->classes.begin(), module->classes.end(), "TessalyApp"),
              module->classes.end());
    EXPECT_EQ(module->services, std::vector<std::string>{"TessalyServices"});
    auto* services = ZkRxService::cast(zkrxServiceDictionary()->at("TessalyServices"));
    ASSERT_NE(services, nullptr);
    EXPECT_EQ(services->isA()->name(), "TessalyServices");
    EXPECT_EQ(services->dependencyCount(), 1);

    // A new mark keeps the load's events out of the unload comparison.
    start = zkTraceEvents().size();
    ASSERT_EQ(host.unloadModule("tessaly45"), Zkad::eOk);
    // Unloading is not the load list reversed. The solid modeler still frames everything, ending
    // last as it started first, but within one registry the order stays as at loading: id 10093
    // goes before 10094, and the ESpace query before the EZone one.
    want = {
        "DisplayReps.unregister TevbDbDeviceStyle",
        "CompSpecRegistry.unregister TevbCompSpecESpace",
        "QueryRegistry.unregister TevbQueryTevbDbESpace",
        "QueryRegistry.unregister TevbQueryTevbDbEZone",
        "LocationFinder.unregister TevbPropertyDefLocationFinderTevbDbESpace",
        "LocationFinder.unregister TevbPropertyDefLocationFinderTevbDbEZone",
        "ScheduleData.uninitApp Tessaly45",
        "App.uninitScheduleData Tessaly45",
        "Classification.unregister Device Type",
        "StyleClass.unregister TevbDbDeviceStyle",
        "StyleClass.unregister TevbDbESpaceStyle",
        "PersistentId.unregister TevbESpaceSurface 10093",
        "PersistentId.unregister TevbESpaceSurfaceComponent 10094",
        "SolidModeler.end",
    };
    EXPECT_EQ(traceOf(start, names), want);
    EXPECT_EQ(zkrxServiceDictionary()->at("TessalyServices"), nullptr);
    EXPECT_EQ(zkrxClassDictionary()->at("TessalyApp"), nullptr);
    EXPECT_EQ(zkrxClassDictionary()->at("TevbDatabaseDataTessaly"), nullptr);
    // -1 is the answer once id 10093 has been unregistered.
    EXPECT_EQ(
        tevPersistentIdOf(static_cast<ZkRxClass*>(zkrxClassDictionary()->at("TevbESpaceSurface"))),
        -1);
    // Takes away the keys made above, so later loads in this process do not find them.
    zkRegistry()
        ->open(std::string(kTevProductRegistryRoot) + "\\TEV\\4.5\\Tessaly45")
        ->removeSubKey("DisplayRepresentations");
}

TEST(ModuleLoading, AModuleCanBeLoadedAgainAfterItWasUnloaded) {
    VhHost host;
    ASSERT_EQ(host.loadModule(kTessaly), Zkad::eOk) << host.lastError();
    // The refused second load leaves the first in place and adds no extra hold: one unload
    // succeeds, and the next already gives eNotLoaded.
    EXPECT_EQ(host.loadModule(kTessaly), Zkad::eAlreadyLoaded);
    ASSERT_EQ(host.unloadModule("tessaly45"), Zkad::eOk);
    EXPECT_EQ(host.unloadModule("tessaly45"), Zkad::eNotLoaded);
    ASSERT_EQ(host.loadModule(kTessaly), Zkad::eOk) << host.lastError();
    EXPECT_NE(zkrxServiceDictionary()->at("TessalyServices"), nullptr);
}

TEST(ModuleLoading, BadFilesGiveAClearStatusNotACrash) {
    VhHost host;
    // Each file fails at a different stage: it does not exist, it is not a shared library, or it
    // lacks the entry point. The final check shows that no failed load stays in the host's list.
    EXPECT_EQ(host.loadModule(std::string(VELLUM_BIN_DIR) + "/missing.qmx"), Zkad::eFileNotFound);
    std::string text = ::testing::TempDir() + "not_a_module.qmx";
    std::ofstream(text) << "this is not a shared library";
    EXPECT_EQ(host.loadModule(text), Zkad::eNotAModule);
    EXPECT_NE(host.lastError().find("not a module"), std::string::npos);
    // A real shared library that is not a module: it has no entry point.
    EXPECT_EQ(host.loadModule(std::string(VELLUM_BIN_DIR) + "/libtevresmgr.so"),
              Zkad::eNoEntryPoint);
    EXPECT_TRUE(host.modules().empty());
}

TEST(ModuleLoading, WithoutAServiceDictionaryTheServicesAreNotCreated) {
    // The dictionary is taken out of a registry shared by the process and put back below. The
    // checks in between use EXPECT, so a failed one does not end the test before the dictionary is
    // restored.
    ZkRxObject* dict = zkrxSysRegistry()->remove("ServiceDictionary");
    VhHost host;
    EXPECT_EQ(host.loadModule(kTessaly), Zkad::eOk) << host.lastError();
    EXPECT_EQ(host.unloadModule("tessaly45"), Zkad::eOk);
    zkrxSysRegistry()->atPut("ServiceDictionary", dict);
    // Looked up only after the dictionary is back, so a null answer shows that the load without it
    // added no services.
    EXPECT_EQ(zkrxServiceDictionary()->at("TessalyServices"), nullptr);
}

TEST(ModuleLoading, ServicesAbortBeforeCreationAndAfterShutdown) {
    ZkRxAbortHook previous = zkrxSetAbortHook(recordAbort);
    // Opened without VhHost, because instance() has to be called before the module gets its
    // initialisation message. RTLD_LOCAL keeps its symbols out of the global scope, so they are
    // fetched through the handle.
    void* handle = dlopen(kTessaly.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    using InstanceFn = void* (*)();
    // The mangled name of TessalyServices::instance(): each part is preceded by its length, 15 and
    // 8. It does not encode the return type, so the cast alone sets that.
    auto instance = reinterpret_cast<InstanceFn>(dlsym(handle, "_ZN15TessalyServices8instanceEv"));
    auto entry = reinterpret_cast<ZkRxEntryPointFn>(dlsym(handle, "zkrxEntryPoint"));
    ASSERT_NE(instance, nullptr);
    ASSERT_NE(entry, nullptr);

    gAbortMessage.clear();
    EXPECT_EQ(instance(), nullptr);
    EXPECT_EQ(gAbortMessage, "TessalyServices::m_instance == NULL!");

    ASSERT_EQ(entry(ZkRx::kInitAppMsg, nullptr), ZkRx::kRetOK);
    gAbortMessage.clear();
    EXPECT_NE(instance(), nullptr);
    EXPECT_TRUE(gAbortMessage.empty());
    // The message shuts the services down but leaves the library mapped, so instance() can still
    // be called. It must then give a different text from the one before creation.
    entry(ZkRx::kUnloadAppMsg, nullptr);
    EXPECT_EQ(instance(), nullptr);
    EXPECT_EQ(gAbortMessage, "Attempt to access Tessaly after shutdown!");
    // Both function pointers lead into the library, so it is closed only after their last call.
    dlclose(handle);
    zkrxSetAbortHook(previous);
}

TEST(ModuleLoading, ModulesAreFoundWithTessalyFirst) {
    std::vector<std::string> found = vhFindModules(VELLUM_BIN_DIR);
    // front() is undefined on an empty vector, hence the ASSERT that stops the test first.
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found.front(), kTessaly);
}

} // namespace module_loading_test
