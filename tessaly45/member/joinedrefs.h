#pragma once

#include "zk/errorstatus.h"

#include <cstdint>
#include <functional>
#include <initializer_list>

class TevImpObj;
class ZkDbObject;
class ZkDbObjectId;
struct ZkGePoint3d;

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

// Where connector index of the joined object id is, for a member whose ends follow their joints:
// kTevbJoinedPoint with the point; kTevbJoinedRefused when the object opens and does not answer;
// kTevbJoinedNone for a null id or an object that does not open. While the drawing's undo holds
// the object, the object in the undo's hands answers; when it holds another object, own (the
// member's own connector point there) answers, kTevbJoinedNone when own fails.
enum TevbJoinedPointState { kTevbJoinedPoint = 0, kTevbJoinedRefused = 1, kTevbJoinedNone = 2 };
int tevbJoinedConnectorPoint(const ZkDbObjectId& id, uint32_t index,
                             const std::function<Zkad::ErrorStatus(ZkGePoint3d&)>& own,
                             ZkGePoint3d& point);
