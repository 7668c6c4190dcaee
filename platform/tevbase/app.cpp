#include "tevbase/app.h"

#include "tevbase/classrecord.h"
#include "tevscheduledata/registries.h"
#include "zk/db/database.h"
#include "zk/trace.h"
#include "zk/win/registry.h"

#include <algorithm>

ZK_RX_DEFINE_MEMBERS(TevAppZor, ZkRxService)

const char* const kTevProductRegistryKey = "SOFTWARE\\Norvane\\Vellumbase\\R1.0";
const char* const kTevProductRegistryRoot =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Norvane\\Vellumbase\\R1.0";

namespace {
std::vector<TevExtensionModule*>& extensionLibraries() {
    static auto* libs = new std::vector<TevExtensionModule*>;
    return *libs;
}
} // namespace

bool tevInitExtensionModule(TevExtensionModule& ext, void* instanceHandle) {
    if (!instanceHandle || ext.initialized) return false;
    ext.initialized = true;
    ext.instanceHandle = instanceHandle;
    return true;
}

void tevTermExtensionModule(TevExtensionModule& ext) {
    auto& libs = extensionLibraries();
    libs.erase(std::remove(libs.begin(), libs.end(), &ext), libs.end());
    ext.initialized = false;
    ext.instanceHandle = nullptr;
}

void tevAddExtensionLibrary(TevExtensionModule* ext) {
    auto& libs = extensionLibraries();
    if (ext && std::find(libs.begin(), libs.end(), ext) == libs.end()) libs.push_back(ext);
}

size_t tevExtensionLibraryCount() { return extensionLibraries().size(); }

TevAppZor::TevAppZor(const char* moduleName, const std::string& moduleNameString,
                     void* const* instanceHandle, TevExtensionModule* extension)
    : moduleName_(moduleName && *moduleName ? moduleName : moduleNameString),
      instanceHandle_(instanceHandle), extension_(extension) {}

TevAppZor::~TevAppZor() = default;

std::string TevAppZor::registryKeyText() const {
    return std::string(kTevProductRegistryKey) + "\\TEV\\4.5\\" + moduleName_;
}

std::string TevAppZor::registryKeyPath() const {
    return "HKEY_LOCAL_MACHINE\\" + registryKeyText();
}

ZkRegKey* TevAppZor::registryKey() const { return zkRegistry()->open(registryKeyPath()); }

Zkad::ErrorStatus TevAppZor::baseInitScheduleData() {
    zkTrace("App.initScheduleData " + moduleName_);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevAppZor::baseUninitScheduleData() {
    zkTrace("App.uninitScheduleData " + moduleName_);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevAppZor::initScheduleData() {
    Zkad::ErrorStatus es = baseInitScheduleData();
    if (es != Zkad::eOk) return es;
    return tevScheduleDataInitApp(moduleName_);
}

Zkad::ErrorStatus TevAppZor::uninitScheduleData() {
    tevScheduleDataUninitApp(moduleName_);
    return baseUninitScheduleData();
}

ZkRx::AppRetCode tevAppDispatch(ZkRx::AppMsgCode msg, void* /*packet*/, TevAppZor* app) {
    if (!app) return ZkRx::kRetError;
    switch (msg) {
    case ZkRx::kInitAppMsg: {
        // Every class must exist before onInitialize looks the classes up by name.
        if (tevCreateModuleClasses(app->instanceHandleAddress()) != 0) return ZkRx::kRetError;
        if (app->onInitialize() != Zkad::eOk) return ZkRx::kRetError;
        if (app->initScheduleData() != Zkad::eOk) {
            app->onUnload();
            return ZkRx::kRetError;
        }
        app->loadDisplayRepresentations();
        return ZkRx::kRetOK;
    }
    case ZkRx::kUnloadAppMsg:
        app->unloadDisplayRepresentations();
        app->uninitScheduleData();
        app->onUnload();
        return ZkRx::kRetOK;
    case ZkRx::kLoadDwgMsg:
        app->setUpWorkingDrawing();
        return ZkRx::kRetOK;
    case ZkRx::kUnloadDwgMsg:
        app->discardPendingUpdates();
        return ZkRx::kRetOK;
    default:
        return ZkRx::kRetOK;
    }
}
