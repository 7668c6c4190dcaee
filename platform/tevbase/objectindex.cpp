/*
 * Narrows the record's listing to exact class matches by opening each listed object for read, so
 * the cost also grows with the number of derived-class objects in the drawing.
 */
#include "tevbase/objectindex.h"

#include "tevbase/dbrecord.h"
#include "zk/db/object.h"

bool tevObjectsOfClass(ZkDbDatabase* db, const ZkRxClass* cls, std::vector<ZkDbObjectId>& ids) {
    TevDbRecord* record = db ? tevDbRecordOf(db) : nullptr;
    if (!record || !cls) return false;
    std::vector<ZkDbObjectId> kindOf;
    if (record->getObjectIds(cls, kindOf) != Zkad::eOk) return false;
    // The record lists the objects of derived classes too.
    for (const ZkDbObjectId& id : kindOf) {
        ZkDbObjectPointer<ZkDbObject> obj(id, ZkDb::kForRead);
        if (obj && obj->isA() == cls) ids.push_back(id);
    }
    return true;
}
