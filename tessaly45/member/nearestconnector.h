#pragma once

#include "zk/db/objectid.h"
#include "zk/errorstatus.h"
#include "zk/ge/vector.h"

#include <cstdint>
#include <vector>

class TevbImpBuildingServiceMember;

// The connector of indices whose point (pointOf(index, point), answering a status) is nearest
// to pick: from 1e9 on, a strictly nearer one wins (the first of equally near ones). Its point
// goes to point; 0 when none is nearer. lastStatus is the answer for the last index asked; a
// connector whose point is refused is passed over.
template <class PointOf>
int32_t tevbNearestConnectorIndex(const std::vector<int32_t>& indices, const ZkGePoint3d& pick,
                                  PointOf&& pointOf, ZkGePoint3d& point,
                                  Zkad::ErrorStatus& lastStatus) {
    double best = 1e9;
    int32_t winner = 0;
    lastStatus = Zkad::eOk;
    for (int32_t index : indices) {
        ZkGePoint3d at;
        lastStatus = pointOf(index, at);
        if (lastStatus != Zkad::eOk) continue;
        const double d = at.distanceTo(pick);
        if (d < best) {
            best = d;
            winner = index;
            point = at;
        }
    }
    return winner;
}

// The member operation "nearest connector" of the members whose connectors are their layout
// nodes: the node nearest to pick (from 1e9 on, a strictly nearer one wins) gives point and
// connectorIndex, then the member's system and the node's connector profile. 3 when the
// position of the last node asked could not be had, without nodes, without a system, or when
// the profile fails although a profile id was given; else 0.
Zkad::ErrorStatus tevbNearestLayoutConnector(const TevbImpBuildingServiceMember& member,
                                             const ZkGePoint3d& pick, ZkGePoint3d& point,
                                             int32_t& connectorIndex, ZkDbObjectId& systemId,
                                             ZkDbObjectId& profileId, ZkGeVector3d& direction,
                                             ZkGeVector3d& second);
