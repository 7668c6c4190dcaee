#include "tessaly45/frame/entry.h"

#include "tessaly45/frame/app.h"
#include "tessaly45/member/layerkey.h"
#include "tessaly45/frame/registration.h"
#include "tessaly45/frame/services.h"
#include "tevbase/moduleentry.h"

namespace {

TevModuleEntry<TessalyApp> gEntry;

// Load hooks. The lower folders' way to the frame is installed first, the class records next
// (they must exist before the application object); the records go last, after the detach
// processing, in reverse order.
__attribute__((constructor)) void tessalyLibraryLoad() {
    tessalyInstallFrameAccess();
    tessalyBuildClassRecords();
    gEntry.attach(gTessalyInstanceHandle, reinterpret_cast<const void*>(&tessalyLibraryLoad));
}

__attribute__((destructor)) void tessalyLibraryUnload() {
    gEntry.detach(gTessalyInstanceHandle);
    tessalyFreeClassificationManagers();
    tessalyDestroyClassRecords();
    tessalyRemoveFrameAccess();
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
