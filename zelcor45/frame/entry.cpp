#include "zelcor45/frame/entry.h"

#include "zelcor45/frame/app.h"
#include "zelcor45/frame/registration.h"

#include <dlfcn.h>

namespace {

TevExtensionModule gExtensionModule;
ZelcorApp* gApp = nullptr;

// The module's own load address serves as its instance handle.
void* moduleBase() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&moduleBase), &info) == 0) return nullptr;
    return info.dli_fbase;
}

bool processAttach() {
    gZelcorInstanceHandle = moduleBase();
    if (!tevInitExtensionModule(gExtensionModule, gZelcorInstanceHandle)) return false;
    gApp = new ZelcorApp(&gZelcorInstanceHandle, &gExtensionModule);
    tevAddExtensionLibrary(&gExtensionModule);
    return true;
}

void processDetach() {
    tevTermExtensionModule(gExtensionModule);
    delete gApp;
    gApp = nullptr;
    gZelcorInstanceHandle = nullptr;
}

// Load hooks. The class records and module globals come first (they must exist before the
// application object), and go last, after the detach processing, in reverse order.
__attribute__((constructor)) void zelcorLibraryLoad() {
    zelcorBuildClassRecords();
    processAttach();
}

__attribute__((destructor)) void zelcorLibraryUnload() {
    processDetach();
    zelcorDestroyClassRecords();
}

} // namespace

ZelcorApp* zelcorApp() {
    return gApp;
}

const TevResourceModule* tevbColResourceInstance() {
    return gApp ? gApp->resourceModule() : nullptr;
}

bool zelcorLibraryAttached() {
    return gApp != nullptr;
}

extern "C" ZkRx::AppRetCode zkrxEntryPoint(ZkRx::AppMsgCode msg, void* packet) {
    return tevAppDispatch(msg, packet, gApp);
}
