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

// The deep checks of a member that keeps the ids itself (runs, multi-segment chains): the owner
// must be an entity (eReferenceInvalid otherwise), then the ids are checked as above
// (eReferenceInvalid for a bad one) or cleared as above.
Zkad::ErrorStatus tevbValidateJoinedIds(const ZkDbObject* owner,
                                        std::initializer_list<ZkDbObjectId> ids);
Zkad::ErrorStatus tevbRepairJoinedIds(TevImpObj& imp, const ZkDbObject* owner,
                                      std::initializer_list<ZkDbObjectId*> ids, int& fixes);
