#pragma once

#include "zk/rx/appmsg.h"

// The host's entry point, exported by name.
extern "C" ZkRx::AppRetCode zkrxEntryPoint(ZkRx::AppMsgCode msg, void* packet);

// Whether the library entry has run (attach done, detach not yet).
bool zelcorLibraryAttached();
