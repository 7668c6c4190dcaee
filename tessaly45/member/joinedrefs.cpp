/*
 * Checks the ids a member keeps of its joined members, either reporting a bad one or setting it to
 * null, and finds where a joined object's connector lies. Null ids pass as unconnected ends. The
 * validate and repair forms first demand that the owner is an entity, then hand the ids to the
 * plain check or the clearing. The point lookup opens the joined object itself and turns to the
 * object manager's entity only when that open fails with eWasOpenedForUndo.
 */
#include "tessaly45/member/joinedrefs.h"

#include "tevbase/impobj.h"
#include "tevbase/layoutaccess.h"
#include "tevbase/layouttool.h"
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
        // Write access is asked for only once a bad id turns up, so a list without bad ids gives
        // eOk even on a member open for read.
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

int tevbJoinedConnectorPoint(const ZkDbObjectId& id, uint32_t index,
                             const std::function<Zkad::ErrorStatus(ZkGePoint3d&)>& own,
                             ZkGePoint3d& point) {
    if (id.isNull()) return kTevbJoinedNone;
    const auto connector = static_cast<int32_t>(index);
    TevDbLayoutTool* tool = nullptr;
    const Zkad::ErrorStatus es = tevOpenLayoutTool(tool, id, ZkDb::kForRead);
    if (es == Zkad::eOk) {
        const Zkad::ErrorStatus asked = tevGetLayoutPoint(tool, connector, point);
        // Closed before either answer is returned, so a refused point does not leave the tool
        // open.
        tool->close();
        return asked == Zkad::eOk ? kTevbJoinedPoint : kTevbJoinedRefused;
    }
    if (es != Zkad::eWasOpenedForUndo) return kTevbJoinedNone;
    // The object is in the hands of the drawing's object manager.
    ZkDbEntity* held = tevObjectManagerEntity(id.database());
    if (!held) return kTevbJoinedNone;
    if (held->objectId() != id) return own(point) == Zkad::eOk ? kTevbJoinedPoint : kTevbJoinedNone;
    const auto* heldTool = TevDbLayoutTool::cast(held);
    // The held entity was not opened here, so no path below closes it.
    if (!heldTool || !held->assertReadEnabled()) return kTevbJoinedNone;
    return tevGetLayoutPoint(heldTool, connector, point) == Zkad::eOk ? kTevbJoinedPoint
                                                                      : kTevbJoinedNone;
}
