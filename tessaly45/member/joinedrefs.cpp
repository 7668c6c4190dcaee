#include "tessaly45/member/joinedrefs.h"

#include "tevbase/impobj.h"
#include "tevbase/objectcheck.h"
#include "zk/db/objectid.h"

bool tevbJoinedIdsValid(const ZkDbObject* owner, std::initializer_list<ZkDbObjectId> ids) {
    for (const ZkDbObjectId& id : ids)
        if (!id.isNull() && tevCheckEntityReference(owner, id, nullptr, true) != Zkad::eOk)
            return false;
    return true;
}

Zkad::ErrorStatus tevbClearBadJoinedIds(TevImpObj& imp, const ZkDbObject* owner,
                                        std::initializer_list<ZkDbObjectId*> ids, int& fixes) {
    for (ZkDbObjectId* id : ids) {
        if (id->isNull() || tevCheckEntityReference(owner, *id, nullptr, true) == Zkad::eOk)
            continue;
        if (!imp.assertWriteEnabled()) return Zkad::eWasNotOpen;
        *id = ZkDbObjectId();
        ++fixes;
    }
    return Zkad::eOk;
}
