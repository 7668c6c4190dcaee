/*
 * Passes a notice to the objects that refer to a given one, opening them for write one at a time.
 */
#include "tevbase/notices.h"

#include "tevbase/dbobject.h"
#include "zk/db/object.h"
#include "zk/db/referrers.h"

#include <vector>

Zkad::ErrorStatus tevNotifyReferringObjects(ZkDbObject* object, int kind) {
    if (!object) return Zkad::eNullObjectPointer;
    // The ids are gathered before any notice goes out, so a handler that changes references does
    // not disturb the loop.
    std::vector<ZkDbObjectId> ids;
    Zkad::ErrorStatus es = zkdbFindReferringObjects(object->objectId(), ids);
    if (es != Zkad::eOk) return es;
    for (const ZkDbObjectId& id : ids) {
        ZkDbObject* referrer = nullptr;
        if (zkdbOpenObject(referrer, id, ZkDb::kForWrite) != Zkad::eOk) continue;
        if (auto* entity = TevDbEntity::cast(referrer)) {
            entity->notifyRelated(object, kind, 0);
        } else if (auto* plain = TevDbObject::cast(referrer)) {
            plain->notifyRelated(object, kind, 0);
        }
        // Reached for other kinds of object too, which were opened but hear nothing.
        referrer->close();
    }
    return Zkad::eOk;
}
