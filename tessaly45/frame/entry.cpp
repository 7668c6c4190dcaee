#include "tessaly45/frame/entry.h"

#include "tessaly45/frame/app.h"
#include "tessaly45/frame/layerkey.h"
#include "tessaly45/frame/registration.h"
#include "tevbase/moduleentry.h"

namespace {

TevModuleEntry<TessalyApp> gEntry;

// Load hooks. The class records come first (they must exist before the application object),
// and go last, after the detach processing, in reverse order.
__attribute__((constructor)) void tessalyLibraryLoad() {
    tessalyBuildClassRecords();
    gEntry.attach(gTessalyInstanceHandle, reinterpret_cast<const void*>(&tessalyLibraryLoad));
}

__attribute__((destructor)) void tessalyLibraryUnload() {
    gEntry.detach(gTessalyInstanceHandle);
    tessalyFreeClassificationManagers();
    tessalyDestroyClassRecords();
}

} // namespace

TessalyApp* tevbApp() {
    return gEntry.app();
}

bool tessalyLibraryAttached() {
    return gEntry.app() != nullptr;
}

extern "C" ZkRx::AppRetCode zkrxEntryPoint(ZkRx::AppMsgCode msg, void* packet) {
    return tevAppDispatch(msg, packet, gEntry.app());
}

extern "C" int tevSetLayer(ZkDbObject* obj) {
    return tevbApplyLayerKey(obj, nullptr) == Zkad::eOk ? 1 : 0;
}

namespace ZkadVersionInfo {

int getDwgVersion(int* version) {
    if (version) *version = 25;
    return 39;
}

int releaseMinorVersion() {
    return 1;
}

} // namespace ZkadVersionInfo
