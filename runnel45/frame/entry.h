#pragma once

#include "zk/rx/appmsg.h"

class ZkDbObject;

// The host's entry point and the layer call, exported by name.
extern "C" ZkRx::AppRetCode zkrxEntryPoint(ZkRx::AppMsgCode msg, void* packet);
extern "C" int tevSetLayer(ZkDbObject* obj);

// The same two under the module's own names, for callers that link more than one module.
ZkRx::AppRetCode runnelEntryPoint(ZkRx::AppMsgCode msg, void* packet);
// True when the object was put on the layer of its layer key (Tessaly45's layer call).
int runnelSetLayer(ZkDbObject* obj);

// Whether the library entry has run (attach done, detach not yet).
bool runnelLibraryAttached();
