#pragma once

#include "zk/db/object.h"
#include "zk/db/objectid.h"
#include "zk/errorstatus.h"

// Opens the record of class Record that id names for read, answers what read(record) answers and
// closes it again; 3 for no id and for an id that opens as no such record.
template <class Record, class Read>
Zkad::ErrorStatus tevbReadRecordById(const ZkDbObjectId* id, Read&& read) {
    if (!id) return Zkad::eInvalidInput;
    Record* record = nullptr;
    if (Record::openAndCast(record, *id, ZkDb::kForRead) != Zkad::eOk) return Zkad::eInvalidInput;
    const Zkad::ErrorStatus es = read(*record);
    record->close();
    return es;
}

// The status of opening id for read as a Record, the record closed again at once: 0 when it
// opens as one.
template <class Record> Zkad::ErrorStatus tevbRecordOpenStatus(const ZkDbObjectId& id) {
    Record* record = nullptr;
    const Zkad::ErrorStatus es = Record::openAndCast(record, id, ZkDb::kForRead);
    if (es == Zkad::eOk) record->close();
    return es;
}
