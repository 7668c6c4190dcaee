#pragma once

#include "zk/db/objectid.h"
#include "zk/errorstatus.h"

class ZkDbDatabase;
class ZkRxClass;

// The rise and drop styles as the system definitions' defaults reach them. The styles live in a
// folder above this one (tessaly45/family/risedrop.h), which installs these answers when the
// library loads; until then a definition's defaults add no style.
enum class TevbRiseDropFamily { kDuct, kCableTray, kConduit, kPipe };

struct TevbRiseDropHooks {
    // The family's style class.
    const ZkRxClass* (*styleClass)(TevbRiseDropFamily family);
    // The family dictionary's default entry (made when missing); null without a dictionary.
    ZkDbObjectId (*defaultId)(TevbRiseDropFamily family, ZkDbDatabase* db);
    // The family's default creators.
    Zkad::ErrorStatus (*createDefaults)(TevbRiseDropFamily family, ZkDbDatabase* db);
};

// The installed answers; null while none are installed.
const TevbRiseDropHooks* tevbRiseDropHooks();
// Installs the answers (not owned); null takes them away.
void tevbSetRiseDropHooks(const TevbRiseDropHooks* hooks);
