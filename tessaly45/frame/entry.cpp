#include "tessaly45/frame/entry.h"

#include "tessaly45/frame/app.h"
#include "tessaly45/frame/layerkey.h"
#include "tessaly45/frame/registration.h"

#include <dlfcn.h>

namespace {

TevExtensionModule gExtensionModule;
TessalyApp* gApp = nullptr;

// The module's own load address serves as its instance handle.
void* moduleBase() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&moduleBase), &info) == 0) return nullptr;
    return info.dli_fbase;
}

bool processAttach() {
    gTessalyInstanceHandle = moduleBase();
    if (!tevInitExtensionModule(gExtensionModule, gTessalyInstanceHandle)) return false;
    gApp = new TessalyApp(&gTessalyInstanceHandle, &gExtensionModule);
    tevAddExtensionLibrary(&gExtensionModule);
    return true;
}

void processDetach() {
    tevTermExtensionModule(gExtensionModule);
    delete gApp;
    gApp = nullptr;
    gTessalyInstanceHandle = nullptr;
}

// Load hooks. The class records come first (they must exist before the application object),
// and go last, after the detach processing, in reverse order.
__attribute__((constructor)) void tessalyLibraryLoad() {
    tessalyBuildClassRecords();
    processAttach();
}

__attribute__((destructor)) void tessalyLibraryUnload() {
    processDetach();
    tessalyFreeClassificationManagers();
    tessalyDestroyClassRecords();
}

} // namespace

TessalyApp* tevbApp() { return gApp; }

bool tessalyLibraryAttached() { return gApp != nullptr; }

extern "C" ZkRx::AppRetCode zkrxEntryPoint(ZkRx::AppMsgCode msg, void* packet) {
    return tevAppDispatch(msg, packet, gApp);
}

extern "C" int tevSetLayer(ZkDbObject* obj) {
    return tevbApplyLayerKey(obj, nullptr) == Zkad::eOk ? 1 : 0;
}

namespace ZkadVersionInfo {

int getDwgVersion(int* version) {
    if (version) *version = 25;
    return 39;
}

int releaseMinorVersion() { return 1; }

} // namespace ZkadVersionInfo
