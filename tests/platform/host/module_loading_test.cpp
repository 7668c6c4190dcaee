#include "host/host.h"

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

namespace {

const std::string kTessaly = std::string(VELLUM_BIN_DIR) + "/tessaly45.qmx";

std::string gAbortMessage;
void recordAbort(const char* msg) { gAbortMessage = msg; }

// Stand-ins for classes of families the module will register once they exist: with them in the
// class dictionary, the module's start-up registers them at their places.
struct StandInClasses {
    std::vector<ZkRxClass*> made;
    explicit StandInClasses(std::initializer_list<const char*> names) {
        for (const char* n : names) made.push_back(newZkRxClass(n, "ZkRxObject"));
    }
    ~StandInClasses() {
        for (ZkRxClass* c : made) deleteZkRxClass(c);
    }
};

std::vector<std::string> traceSince(size_t from) {
    const auto& all = zkTraceEvents();
    return std::vector<std::string>(all.begin() + static_cast<long>(from), all.end());
}

} // namespace

TEST(ModuleLoading, TessalyStartsAndUnloadsInItsOrder) {
    StandInClasses standIns{"TevbGeCurve",         "TevbESpaceSurfaceComponent",
                            "TevbDbPipeStyle",     "TevbDbDuctStyle",
                            "TevbQueryTevbDbPipe", "TevbQueryTevbDbDuct",
                            "TevbCompSpecDuct"};
    std::string repsPath = std::string(kTevProductRegistryRoot) +
                           "\\TEV\\4.5\\Tessaly45\\DisplayRepresentations";
    ZkRegKey* reps = zkRegistry()->create(repsPath);
    reps->create("TevbDbDuctStyle\\Model");
    reps->create("TevbDbDuctStyle\\Plan");
    reps->create("NoSuchClassLoaded\\Model");

    VhHost host;
    size_t start = zkTraceEvents().size();
    ASSERT_EQ(host.loadModule(kTessaly), Zkad::eOk) << host.lastError();
    std::vector<std::string> want = {
        "SolidModeler.start",
        "DynamicLinker.registerApp",
        "PersistentId.register TevbGeCurve 10002",
        "PersistentId.register TevbESpaceSurfaceComponent 10094",
        "StyleClass.register TevbDbDuctStyle",
        "StyleClass.register TevbDbPipeStyle",
        "Classification.register Duct Type",
        "Classification.register Pipe Type",
        "App.initScheduleData Tessaly45",
        "ScheduleData.initApp Tessaly45",
        "DynamicLinker.registerService TessalyServices",
        "QueryRegistry.register TevbQueryTevbDbDuct",
        "QueryRegistry.register TevbQueryTevbDbPipe",
        "CompSpecRegistry.register TevbCompSpecDuct",
        "LocationFinder.register TevbPropertyDefLocationFinderTevbDbESpace",
        "LocationFinder.register TevbPropertyDefLocationFinderTevbDbEZone",
        "DisplayReps.register TevbDbDuctStyle",
    };
    EXPECT_EQ(traceSince(start), want);
    EXPECT_EQ(zkdbModelerUsers(), 1);
    auto* duct = static_cast<ZkRxClass*>(zkrxClassDictionary()->at("TevbDbDuctStyle"));
    ASSERT_NE(tevDisplayRepresentationsOf(duct), nullptr);
    EXPECT_EQ(*tevDisplayRepresentationsOf(duct), (std::vector<std::string>{"Model", "Plan"}));

    const VhModule* module = host.findModule("tessaly45");
    ASSERT_NE(module, nullptr);
    EXPECT_NE(std::find(module->classes.begin(), module->classes.end(), "TessalyApp"),
              module->classes.end());
    EXPECT_EQ(module->services, std::vector<std::string>{"TessalyServices"});
    auto* services = ZkRxService::cast(zkrxServiceDictionary()->at("TessalyServices"));
    ASSERT_NE(services, nullptr);
    EXPECT_EQ(services->isA()->name(), "TessalyServices");
    EXPECT_EQ(services->dependencyCount(), 1);

    start = zkTraceEvents().size();
    ASSERT_EQ(host.unloadModule("tessaly45"), Zkad::eOk);
    want = {
        "DisplayReps.unregister TevbDbDuctStyle",
        "CompSpecRegistry.unregister TevbCompSpecDuct",
        "QueryRegistry.unregister TevbQueryTevbDbDuct",
        "QueryRegistry.unregister TevbQueryTevbDbPipe",
        "LocationFinder.unregister TevbPropertyDefLocationFinderTevbDbESpace",
        "LocationFinder.unregister TevbPropertyDefLocationFinderTevbDbEZone",
        "ScheduleData.uninitApp Tessaly45",
        "App.uninitScheduleData Tessaly45",
        "Classification.unregister Duct Type",
        "Classification.unregister Pipe Type",
        "StyleClass.unregister TevbDbDuctStyle",
        "StyleClass.unregister TevbDbPipeStyle",
        "PersistentId.unregister TevbGeCurve 10002",
        "PersistentId.unregister TevbESpaceSurfaceComponent 10094",
        "SolidModeler.end",
    };
    EXPECT_EQ(traceSince(start), want);
    EXPECT_EQ(zkrxServiceDictionary()->at("TessalyServices"), nullptr);
    EXPECT_EQ(zkrxClassDictionary()->at("TessalyApp"), nullptr);
    EXPECT_EQ(zkrxClassDictionary()->at("TevbDatabaseDataTessaly"), nullptr);
    EXPECT_EQ(tevPersistentIdOf(static_cast<ZkRxClass*>(zkrxClassDictionary()->at("TevbGeCurve"))),
              -1);
    zkRegistry()->open(std::string(kTevProductRegistryRoot) + "\\TEV\\4.5\\Tessaly45")
        ->removeSubKey("DisplayRepresentations");
}

TEST(ModuleLoading, AModuleCanBeLoadedAgainAfterItWasUnloaded) {
    VhHost host;
    ASSERT_EQ(host.loadModule(kTessaly), Zkad::eOk) << host.lastError();
    EXPECT_EQ(host.loadModule(kTessaly), Zkad::eAlreadyLoaded);
    ASSERT_EQ(host.unloadModule("tessaly45"), Zkad::eOk);
    EXPECT_EQ(host.unloadModule("tessaly45"), Zkad::eNotLoaded);
    ASSERT_EQ(host.loadModule(kTessaly), Zkad::eOk) << host.lastError();
    EXPECT_NE(zkrxServiceDictionary()->at("TessalyServices"), nullptr);
}

TEST(ModuleLoading, BadFilesGiveAClearStatusNotACrash) {
    VhHost host;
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
    ZkRxObject* dict = zkrxSysRegistry()->remove("ServiceDictionary");
    VhHost host;
    EXPECT_EQ(host.loadModule(kTessaly), Zkad::eOk) << host.lastError();
    EXPECT_EQ(host.unloadModule("tessaly45"), Zkad::eOk);
    zkrxSysRegistry()->atPut("ServiceDictionary", dict);
    EXPECT_EQ(zkrxServiceDictionary()->at("TessalyServices"), nullptr);
}

TEST(ModuleLoading, ServicesAbortBeforeCreationAndAfterShutdown) {
    ZkRxAbortHook previous = zkrxSetAbortHook(recordAbort);
    void* handle = dlopen(kTessaly.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    using InstanceFn = void* (*)();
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
    entry(ZkRx::kUnloadAppMsg, nullptr);
    EXPECT_EQ(instance(), nullptr);
    EXPECT_EQ(gAbortMessage, "Attempt to access Tessaly after shutdown!");
    dlclose(handle);
    zkrxSetAbortHook(previous);
}

TEST(ModuleLoading, ModulesAreFoundWithTessalyFirst) {
    std::vector<std::string> found = vhFindModules(VELLUM_BIN_DIR);
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found.front(), kTessaly);
}
