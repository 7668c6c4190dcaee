#pragma once

#include "zk/errorstatus.h"

#include <initializer_list>

class TevImpObj;
class ZkDbObject;
class ZkDbObjectId;

// The check of the ids a member keeps of the members joined at its ends (runs, fittings,
// multi-segment chains): each id that is not null must name an entity.

// Whether every id that is not null names an entity, checked as owner's references.
bool tevbJoinedIdsValid(const ZkDbObject* owner, std::initializer_list<ZkDbObjectId> ids);

// Clears each id that is not null and names no entity, counting each in fixes; 0, or eWasNotOpen
// (ids after it left as they are) when a bad id is found while imp is not open for write.
Zkad::ErrorStatus tevbClearBadJoinedIds(TevImpObj& imp, const ZkDbObject* owner,
                                        std::initializer_list<ZkDbObjectId*> ids, int& fixes);
