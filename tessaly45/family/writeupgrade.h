#pragma once

#include "zk/db/object.h"
#include "zk/errorstatus.h"

// Raises obj, open for read, to write access for one change. True when the change may go ahead:
// obj was open for write already, or this call raised it (then wasRaised, and the caller lowers
// it again with downgradeOpen), or the host answered 83 (others hold it open as well; nothing
// raised). False when the upgrade failed otherwise.
inline bool tevbUpgradeForChange(ZkDbObject* obj, bool& wasRaised) {
    wasRaised = false;
    if (obj->isWriteEnabled()) return true;
    const Zkad::ErrorStatus es = obj->upgradeOpen();
    if (es != Zkad::eOk && es != Zkad::eWasOpenedForWrite) return false;
    wasRaised = es == Zkad::eOk;
    return true;
}
