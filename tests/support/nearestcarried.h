#pragma once

// A member carried by m as a user's move carries it, then asked for its nearest connector to its
// own point at, carried: the connector's number and point. The tie tests of fittings, runs and
// schematic lines ask it at points equally near two connectors.

#include "zk/db/objectid.h"
#include "zk/db/object.h"
#include "zk/errorstatus.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/vector.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

template <class Member>
std::pair<int32_t, ZkGePoint3d> nearestConnectorCarried(const ZkDbObjectId& id,
                                                        const ZkGeMatrix3d& m,
                                                        const ZkGePoint3d& at) {
    ZkDbObjectPointer<Member> member(id, ZkDb::kForWrite);
    if (!m.isEqualTo(ZkGeMatrix3d::kIdentity)) EXPECT_EQ(member->transformBy(m), Zkad::eOk);
    ZkGePoint3d point;
    int32_t number = 0;
    ZkDbObjectId system, profile;
    ZkGeVector3d direction;
    EXPECT_EQ(member->getNearestConnector(m * at, point, number, system, profile, direction),
              Zkad::eOk);
    return {number, point};
}
