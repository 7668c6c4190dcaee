#pragma once

#include "zk/rx/appmsg.h"

class ZkDbObject;

// The functions Tessaly45 exports by name.
extern "C" ZkRx::AppRetCode zkrxEntryPoint(ZkRx::AppMsgCode msg, void* packet);
// 1 when the object's layer key could be applied, else 0.
extern "C" int tevSetLayer(ZkDbObject* obj);

namespace ZkadVersionInfo {
// Writes 25 through version when it is not null; answers the maintenance release 39.
int getDwgVersion(int* version);
int releaseMinorVersion();
} // namespace ZkadVersionInfo

// Whether the library entry has run (attach done, detach not yet).
bool tessalyLibraryAttached();
