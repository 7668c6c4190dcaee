#include "tevbase/objectpath.h"

#include "zk/db/blockreference.h"
#include "zk/db/database.h"
#include "zk/ge/finite.h"
#include "zk/ge/matrix3d.h"

Zkad::ErrorStatus TevObjectPath::getTransform(ZkGeMatrix3d& xform) const {
    ZkGeMatrix3d result;
    for (const ZkDbObjectId& id : containers) {
        ZkDbObjectPointer<ZkDbBlockReference> ref(id, ZkDb::kForRead);
        if (!ref) return ref.openStatus();
        result = result * ref->blockTransform();
    }
    xform = result;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevObjectPath::getExtents(ZkDbExtents& extents) const {
    if (leaf.isNull()) return Zkad::eNullObjectId;
    ZkDbObject* obj = nullptr;
    bool borrowed = false;
    Zkad::ErrorStatus es = zkdbOpenObject(obj, leaf, ZkDb::kForRead);
    if (es == Zkad::eWasOpenedForUndo && leaf.database()) {
        // The undo holds the leaf open for write; it is read through that open.
        obj = leaf.database()->objectBeingUndone();
        borrowed = obj != nullptr;
        es = borrowed ? Zkad::eOk : es;
    }
    if (es != Zkad::eOk) return es;
    const ZkDbEntity* entity = ZkDbEntity::cast(obj);
    ZkDbExtents measured;
    es = entity ? entity->getGeomExtents(measured) : Zkad::eWrongObjectType;
    if (!borrowed) obj->close();
    if (es != Zkad::eOk) return es;
    // Without containers the transform is the identity, which carries finite extents to
    // themselves: usable extents are answered as measured (others, an infinite ray's, still go
    // through it, as the identity's products with infinities are not the extents).
    if (!containers.empty() || !zkgeAllUsable(measured.minPoint, measured.maxPoint)) {
        ZkGeMatrix3d xform;
        es = getTransform(xform);
        if (es != Zkad::eOk) return es;
        measured.transformBy(xform);
    }
    extents = measured;
    return Zkad::eOk;
}
