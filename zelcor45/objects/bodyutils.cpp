#include "zelcor45/objects/bodyutils.h"

#include "zk/ge/plane.h"

// No modifier builds a body yet: every silhouette is refused as bodiless.
Zkad::ErrorStatus tevbModifierSilhouette(const ZkDbObjectId& modifierId, const ZkGePlane& /*plane*/,
                                         TevbSilhouette& /*out*/) {
    if (modifierId.isNull()) return Zkad::eNullObjectId;
    return Zkad::eNullObjectPointer;
}
