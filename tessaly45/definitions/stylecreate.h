#pragma once

// Making a new style in its drawing's dictionary, written once for the families' style makers.

#include "tessaly45/definitions/annotationscale.h"
#include "tessaly45/definitions/partstyledata.h"
#include "tevbase/objectdefaults.h"
#include "zk/db/database.h"
#include "zk/db/objectid.h"
#include "zk/errorstatus.h"

#include <memory>
#include <string>
#include <vector>

// The drawing a creator of the duct and pipe families works in: the one given, else the host's
// working drawing.
inline ZkDbDatabase* tevbDuctOrPipeCreatorDrawing(ZkDbDatabase* db) {
    return db ? db : zkdbWorkingDatabase();
}

// The drawing a creator of the cable tray and conduit families works in: the one given, else the
// services' current drawing (none without one).
inline ZkDbDatabase* tevbTrayOrConduitCreatorDrawing(ZkDbDatabase* db) {
    return db ? db : tevbCurrentDrawing();
}

// Makes a style (Style, kept in the dictionary Dict) in the drawing db (resolved by the caller:
// the creators' fallbacks above) under name: the new style gets the object defaults for db
// (before it is added, so they are given the drawing), then fill(style) sets it up (its failure
// answered, nothing added); then it is added and closed, and id is its id. 3 without a drawing
// or a usable dictionary; 23 for a name already there, whose id is given out when nameExisting.
template <class Style, class Dict, class Fill>
Zkad::ErrorStatus tevbAddNewStyle(ZkDbDatabase* db, ZkDbObjectId& id, const std::string& name,
                                  bool nameExisting, Fill&& fill) {
    if (!db) return Zkad::eInvalidInput;
    Dict dict(db);
    if (!dict.isUsable()) return Zkad::eInvalidInput;
    if (dict.has(name)) {
        if (nameExisting) dict.getAt(name, id);
        return Zkad::eDuplicateKey;
    }
    auto style = std::make_unique<Style>();
    tevSetDefaultsIfWritable(style.get(), db);
    Zkad::ErrorStatus es = fill(*style);
    if (es != Zkad::eOk) return es;
    ZkDbObjectId added;
    es = dict.add(name, style.get(), added);
    if (es != Zkad::eOk) return es;
    style.release()->close();
    id = added;
    return Zkad::eOk;
}

// Hands add a copy of each record (null ones passed over); add takes the copy when it answers 0,
// and a copy that cannot be made or is refused is dropped.
template <class Add>
void tevbAddPartStyleCopies(const std::vector<const TevbPartStyleData*>& records, Add&& add) {
    for (const TevbPartStyleData* record : records) {
        if (!record) continue;
        auto copy = std::make_unique<TevbPartStyleData>();
        if (copy->copyFrom(record) == Zkad::eOk && add(copy.get()) == Zkad::eOk) copy.release();
    }
}
