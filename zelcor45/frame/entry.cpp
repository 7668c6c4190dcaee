#include "zelcor45/frame/entry.h"

#include "zelcor45/frame/app.h"
#include "zelcor45/frame/registration.h"
#include "tevbase/moduleentry.h"

namespace {

TevModuleEntry<ZelcorApp> gEntry;

// Load hooks. The class records and module globals come first (they must exist before the
// application object), and go last, after the detach processing, in reverse order.
__attribute__((constructor)) void zelcorLibraryLoad() {
    zelcorBuildClassRecords();
    gEntry.attach(gZelcorInstanceHandle, reinterpret_cast<const void*>(&zelcorLibraryLoad));
}

__attribute__((destructor)) void zelcorLibraryUnload() {
    gEntry.detach(gZelcorInstanceHandle);
    zelcorDestroyClassRecords();
}

} // namespace

ZelcorApp* zelcorApp() {
    return gEntry.app();
}

const TevResourceModule* tevbColResourceInstance() {
    return gEntry.app() ? gEntry.app()->resourceModule() : nullptr;
}

bool zelcorLibraryAttached() {
    return gEntry.app() != nullptr;
}

extern "C" ZkRx::AppRetCode zkrxEntryPoint(ZkRx::AppMsgCode msg, void* packet) {
    return tevAppDispatch(msg, packet, gEntry.app());
}
