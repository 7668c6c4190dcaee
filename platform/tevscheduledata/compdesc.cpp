/*
 * Supplies the shared half of component descriptions: recording object and style ids, and testing
 * objects against the class a derived description names.
 */
#include "tevscheduledata/compdesc.h"

#include "zk/db/object.h"

ZK_RX_DEFINE_MEMBERS(TevCompSpec, ZkRxObject)

void TevCompSpec::appendStyleClass(std::vector<ZkRxClass*>&) const {}

void TevCompSpec::collectComponentIds(const ZkDbObject* obj, TevComponentIds& ids,
                                      int32_t purpose) const {
    // Recorded before the null check, so purposes can outnumber the objects and styles together.
    ids.purposes.push_back(purpose);
    if (obj) ids.objects.push_back(obj->objectId());
}

void TevCompSpec::collectStyleIds(const ZkDbObjectId& styleId, TevComponentIds& ids,
                                  int32_t purpose) {
    ids.purposes.push_back(purpose);
    ids.styles.push_back(styleId);
}

bool TevCompSpec::describes(const ZkRxObject* obj) const {
    ZkRxClass* cls = getObjectClass();
    return obj && cls && obj->isKindOf(cls);
}
