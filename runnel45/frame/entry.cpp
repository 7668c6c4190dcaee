/*
 * Ties the module's lifetime to the shared library's: the load hook builds the class records and
 * attaches gEntry, and the unload hook undoes both in reverse. Between the two, gEntry holds the
 * one application object, which the accessors read and the dispatcher receives. The exported C
 * functions only forward to the module's own functions.
 */
#include "runnel45/frame/entry.h"

#include "runnel45/frame/app.h"
#include "runnel45/frame/registration.h"
#include "tessaly45/member/layerkey.h"
#include "tevbase/moduleentry.h"

namespace {

TevModuleEntry<RunnelApp> gEntry;

// Load hooks. The class records come first (they must exist before the application object),
// and go last, after the detach processing.
__attribute__((constructor)) void runnelLibraryLoad() {
    runnelBuildClassRecords();
    gEntry.attach(gRunnelInstanceHandle, reinterpret_cast<const void*>(&runnelLibraryLoad));
}

__attribute__((destructor)) void runnelLibraryUnload() {
    gEntry.detach(gRunnelInstanceHandle);
    runnelDestroyClassRecords();
}

} // namespace

RunnelApp* runnelApp() {
    return gEntry.app();
}

RunnelApp* tevbRunnelApp() {
    return gEntry.app();
}

const char* tevbRunnelResourceModule() {
    return "Runnel45";
}

bool runnelLibraryAttached() {
    return gEntry.app() != nullptr;
}

ZkRx::AppRetCode runnelEntryPoint(ZkRx::AppMsgCode msg, void* packet) {
    return tevAppDispatch(msg, packet, gEntry.app());
}

// Folds the status into a C-style answer: eOk gives 1, and every other status gives 0, so the
// caller cannot learn the cause of a failure.
int runnelSetLayer(ZkDbObject* obj) {
    return tevbApplyLayerKey(obj, nullptr) == Zkad::eOk ? 1 : 0;
}

extern "C" ZkRx::AppRetCode zkrxEntryPoint(ZkRx::AppMsgCode msg, void* packet) {
    return runnelEntryPoint(msg, packet);
}

extern "C" int tevSetLayer(ZkDbObject* obj) {
    return runnelSetLayer(obj);
}
