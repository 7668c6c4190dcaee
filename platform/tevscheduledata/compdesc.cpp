#include "tevscheduledata/compdesc.h"

ZK_RX_DEFINE_MEMBERS(TevCompSpec, ZkRxObject)

bool TevCompSpec::describes(const ZkRxObject* obj) const {
    ZkRxClass* cls = componentClass();
    return obj && cls && obj->isKindOf(cls);
}
