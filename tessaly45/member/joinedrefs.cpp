#include "tessaly45/member/joinedrefs.h"

#include "tevbase/impobj.h"
#include "zk/db/entity.h"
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

Zkad::ErrorStatus tevbValidateJoinedIds(const ZkDbObject* owner,
                                        std::initializer_list<ZkDbObjectId> ids) {
    if (!ZkDbEntity::cast(owner)) return Zkad::eReferenceInvalid;
    return tevbJoinedIdsValid(owner, ids) ? Zkad::eOk : Zkad::eReferenceInvalid;
}

Zkad::ErrorStatus tevbRepairJoinedIds(TevImpObj& imp, const ZkDbObject* owner,
                                      std::initializer_list<ZkDbObjectId*> ids, int& fixes) {
    if (!ZkDbEntity::cast(owner)) return Zkad::eReferenceInvalid;
    return tevbClearBadJoinedIds(imp, owner, ids, fixes);
}
