#pragma once

#include "tevbase/dbobject.h"

// The object framework's operations under the names the members' code calls them by. Each is
// the pair's own operation (tevbase/dbobject.h), kept under its present name there.

// The implementation of a base-library entity: for queries (null when not open), and for
// changes (null when not open for write; the write notice marks the entity modified and records
// undo).
inline const TevImpObj* tevImpForRead(const TevDbEntity* entity) {
    return entity ? entity->impForRead() : nullptr;
}
inline TevImpObj* tevImpForWrite(TevDbEntity* entity) {
    return entity ? entity->impForWrite() : nullptr;
}
// The same for objects that are not entities (dictionary records and the rest).
inline const TevImpObj* tevDictRecordImpForRead(const TevDbObject* object) {
    return object ? object->impForRead() : nullptr;
}
inline TevImpObj* tevDictRecordImpForWrite(TevDbObject* object) {
    return object ? object->impForWrite() : nullptr;
}
// The database object owns imp from then on.
inline void tevAttachImp(TevDbObject* object, TevImpObj* imp) {
    if (object) object->attachImp(imp);
}
inline void tevAttachImp(TevDbEntity* entity, TevImpObj* imp) {
    if (entity) entity->attachImp(imp);
}
