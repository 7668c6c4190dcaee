#pragma once

#include "zk/db/objectid.h"
#include "zk/errorstatus.h"
#include "zk/ge/vector.h"

#include <vector>

// The host's BREAK and TRIM of one entity, as the modules meet them. While the command runs
// (its name in the base library's command context, so that the entity can tell the edit from
// a plain split) the entity is asked for its split at the points: an entity of the base
// library answers its own split (TevDbEntity::getSplitCurvesAtPoints: a part stays whole, a
// fitting is cut into copies), any other curve the curve's split. The pieces it answers, but
// for the one the command leaves out, take its place in its block and it is erased; made, when
// given, receives their ids in order.
//
// When the split fails, or answers no piece, the drawing stays as it was and the status is
// returned: the split's own, 3 for no piece, eNotApplicable for an entity that is no curve;
// the open statuses of the entity and its block are passed on. A split that answers one piece
// cut nothing (a part stays whole): the entity stays itself, with its handle and its joints,
// which a copy would not carry, and made receives its own id.

// BREAK between two points (the same point twice breaks the entity at that point): when the
// split answers three pieces, the middle one, between the points, is left out.
Zkad::ErrorStatus vhBreakEntity(const ZkDbObjectId& id, const ZkGePoint3d& first,
                                const ZkGePoint3d& second,
                                std::vector<ZkDbObjectId>* made = nullptr);

// TRIM at the points where the cutting edges cross the entity: the piece nearest to pick (the
// first of equally near ones) is left out.
Zkad::ErrorStatus vhTrimEntity(const ZkDbObjectId& id, const std::vector<ZkGePoint3d>& cuts,
                               const ZkGePoint3d& pick, std::vector<ZkDbObjectId>* made = nullptr);
