#pragma once

#include "zk/db/objectid.h"
#include "zk/errorstatus.h"

#include <vector>

class ZkDbDatabase;

// The objects of target's drawing that refer to target: every object (erased ones only when
// asked) that files target's id among its ids, as a pointer or an ownership id, through a
// purge filer. Part-catalog fields that hold an id file it as a pointer, so a member whose
// property names target is found. The target itself and its owner (which names what it
// owns) are never listed; an object open for write elsewhere and changed is read as it stands.
// Appends to out in handle order. Answered from the drawing's reference index
// (zk/db/referenceindex.h) in time proportional to the answer. 16 for a null id, 124 when the
// id has no drawing; otherwise 0.
Zkad::ErrorStatus zkdbFindReferringObjects(const ZkDbObjectId& target,
                                           std::vector<ZkDbObjectId>& out,
                                           bool includeErased = false);

// The same, erased referrers included, with a parallel list of marks: 1 for a referrer that is
// erased, 0 for a live one. out and marks grow together.
Zkad::ErrorStatus zkdbFindReferringObjects(const ZkDbObjectId& target,
                                           std::vector<ZkDbObjectId>& out,
                                           std::vector<int>& marks);

// The objects whose owner is owner, in handle order, erased ones included; answered from the
// drawing's reference index in time proportional to their number. Empty for a null id or one
// with no drawing.
std::vector<ZkDbObjectId> zkdbOwnedObjects(const ZkDbObjectId& owner);

// Builds db's reference index in one pass over its objects. A drawing read from a file has none
// until the first question builds it (or this is called); nothing for a null db.
void zkdbBuildReferenceIndex(ZkDbDatabase* db);
