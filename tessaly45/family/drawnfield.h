#pragma once

// The setters of the fields a record's graphics are drawn from.

#include "tevbase/impobj.h"
#include "zk/db/objectid.h"
#include "zk/errorstatus.h"

// A field the record's graphics are drawn from, set to value: an equal value changes nothing
// and marks nothing; otherwise, with write access (410 without), the field takes value and the
// record's graphics are marked modified.
template <class T>
Zkad::ErrorStatus tevbSetDrawnField(TevImpObj& record, T& field, const T& value) {
    if (field == value) return Zkad::eOk;
    if (!record.assertWriteEnabled()) return Zkad::eWasNotOpen;
    field = value;
    record.recordGraphicsModified();
    return Zkad::eOk;
}

// The same for a reference that may not be null (a style, a block): 16 for the null id, 3 for an
// object of another drawing.
inline Zkad::ErrorStatus tevbSetDrawnReference(TevImpObj& record, ZkDbObjectId& field,
                                               const ZkDbObjectId& id) {
    if (id.isNull()) return Zkad::eNullObjectId;
    if (Zkad::ErrorStatus es = record.checkIdOfThisDrawing(id); es != Zkad::eOk) return es;
    return tevbSetDrawnField(record, field, id);
}
