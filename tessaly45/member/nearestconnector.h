#pragma once

#include "tessaly45/base/extremes.h"
#include "zk/db/objectid.h"
#include "zk/errorstatus.h"
#include "zk/ge/pointtol.h"
#include "zk/ge/vector.h"

#include <cstdint>
#include <utility>
#include <vector>

class TevbDbBuildingServiceMember;
class TevbImpBuildingServiceMember;

// The connector of indices whose point (pointOf(index, point), answering a status) is nearest
// to pick: from 1e9 on, a nearer one wins and the first of equally near ones stays. Its point
// goes to point; 0 when none is nearer. lastStatus is the answer for the last index asked; a
// connector whose point is refused is passed over. Once one is taken, a later one wins only when
// nearer by more than the point tolerance of the coordinates compared (TevbNearest): connectors
// equally near the pick at the origin stay a tie the first wins on a member turned and carried
// far out, where the rounding of their points parts the two distances by a few units in the
// last place. A part definition's nearest connector takes the same rule.
template <class PointOf>
int32_t tevbNearestConnectorIndex(const std::vector<int32_t>& indices, const ZkGePoint3d& pick,
                                  PointOf&& pointOf, ZkGePoint3d& point,
                                  Zkad::ErrorStatus& lastStatus) {
    TevbNearest<std::pair<int32_t, ZkGePoint3d>> nearest{1e9};
    lastStatus = Zkad::eOk;
    for (int32_t index : indices) {
        ZkGePoint3d at;
        lastStatus = pointOf(index, at);
        if (lastStatus == Zkad::eOk)
            nearest.take(at.distanceTo(pick), zkgePointTolAt(at, pick), {index, at});
    }
    if (!nearest.taken) return 0;
    point = nearest.item.second;
    return nearest.item.first;
}

// The member operation "nearest connector" of the members whose connectors are their layout
// nodes: the node nearest to pick (as tevbNearestConnectorIndex takes it) gives point and
// connectorIndex, then the member's system and the node's connector profile. 3 when the
// position of the last node asked could not be had, without nodes, without a system, or when
// the profile fails although a profile id was given; else 0.
Zkad::ErrorStatus tevbNearestLayoutConnector(const TevbImpBuildingServiceMember& member,
                                             const ZkGePoint3d& pick, ZkGePoint3d& point,
                                             int32_t& connectorIndex, ZkDbObjectId& systemId,
                                             ZkDbObjectId& profileId, ZkGeVector3d& direction,
                                             ZkGeVector3d& second);

// The connector profile of the member's connector nearest to pick (its getNearestConnector); the
// status of that when it fails.
Zkad::ErrorStatus tevbNearestConnectorProfile(const TevbDbBuildingServiceMember& member,
                                              const ZkGePoint3d& pick, ZkDbObjectId& profileId);
