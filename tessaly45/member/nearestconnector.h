#pragma once

#include "zk/db/objectid.h"
#include "zk/errorstatus.h"
#include "zk/ge/vector.h"

#include <cstdint>

class TevbImpBuildingServiceMember;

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
