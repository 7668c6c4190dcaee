#pragma once

#include "tessaly45/graph/graph.h"
#include "zk/db/object.h"
#include "zk/errorstatus.h"

// Raises obj, open for read, to write access for one change. True when the change may go ahead:
// obj was open for write already, or this call raised it (then wasRaised, and the caller lowers
// it again with downgradeOpen). False when it could not be raised (83 when others hold it open
// as well, eWasNotOpen when it is not open at all): the change would have no write access.
inline bool tevbUpgradeForChange(ZkDbObject* obj, bool& wasRaised) {
    wasRaised = false;
    if (obj->isWriteEnabled()) return true;
    if (obj->upgradeOpen() != Zkad::eOk) return false;
    wasRaised = true;
    return true;
}

// Runs change() (answering a status) on obj with write access, and leaves obj open as it found
// it: a read open is raised first, and when it cannot be (83 when others hold obj open as well,
// eWasNotOpen when it is not open at all) that status is answered and change does not run, obj
// left open as it was; once change answered 0, the raised open is lowered again with the
// drawing's connectivity graph held busy, so that going back to read queues no graph update;
// then the downgrade's status. An object open for write before stays so (change's status).
template <class Change> Zkad::ErrorStatus tevbChangeInWriteOpen(ZkDbObject& obj, Change change) {
    const bool wasWritable = obj.isWriteEnabled();
    Zkad::ErrorStatus es = obj.upgradeOpen();
    if (es != Zkad::eOk) return es;
    es = change();
    if (es != Zkad::eOk || wasWritable) return es;
    TevbRgBusyScope suspended(tevbGraphManagerOf(obj.database(), false));
    return obj.downgradeOpen();
}
