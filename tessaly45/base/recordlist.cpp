/*
 * Puts the owner's write check in front of each edit of a record collection, then hands the edit
 * to the collection and returns its status; clearing answers eOk once the owner allows it.
 */
#include "tessaly45/base/recordlist.h"

#include "tevbase/collection.h"
#include "tevbase/impobj.h"

Zkad::ErrorStatus tevbAddRecord(TevImpObj& owner, TevNamedCollection& records, TevImpObj* record) {
    if (!record) return Zkad::eNullObjectPointer;
    if (!owner.assertWriteEnabled()) return Zkad::eWasNotOpen;
    return records.append(record);
}

Zkad::ErrorStatus tevbInsertRecord(TevImpObj& owner, TevNamedCollection& records, int32_t index,
                                   TevImpObj* record) {
    if (!record) return Zkad::eNullObjectPointer;
    if (!owner.assertWriteEnabled()) return Zkad::eWasNotOpen;
    return records.insertAt(index, record);
}

Zkad::ErrorStatus tevbRemoveRecord(TevImpObj& owner, TevNamedCollection& records, int32_t index) {
    if (!owner.assertWriteEnabled()) return Zkad::eWasNotOpen;
    return records.removeAt(index);
}

Zkad::ErrorStatus tevbRemoveAllRecords(TevImpObj& owner, TevNamedCollection& records) {
    if (!owner.assertWriteEnabled()) return Zkad::eWasNotOpen;
    // Counting down keeps the indexes still to visit in range while the list shrinks: three
    // records go as 2, 1, 0.
    for (int32_t i = records.count() - 1; i >= 0; --i)
        records.removeAt(i);
    return Zkad::eOk;
}
