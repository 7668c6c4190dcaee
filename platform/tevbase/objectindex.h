#pragma once

#include "zk/db/objectid.h"

#include <vector>

class ZkDbDatabase;
class ZkRxClass;

// The drawing's object index asked for one class: appends the ids of the drawing's objects of
// exactly that class (objects of classes derived from it are listed under their own class), the
// erased and those that do not open left out, in the index's stable order. False, and nothing
// appended, for a drawing without an index or a null class.
bool tevObjectsOfClass(ZkDbDatabase* db, const ZkRxClass* cls, std::vector<ZkDbObjectId>& ids);
