#pragma once

// Where a member is placed to check that it answers as the canonical member carried there:
// moved far from the origin, turned about Z, turned a quarter about X (standing in a wall's
// plane) and turned about a slanted axis. Each placement is one rigid transform, so the
// canonical answer is carried by the same matrix (points with its translation, directions
// without).

#include "zk/ge/matrix3d.h"

#include <cmath>

#include <vector>

struct Placement {
    const char* name;
    ZkGeMatrix3d xform;
};

inline std::vector<Placement> placements() {
    return {
        {"moved to (5000,3000,0)", ZkGeMatrix3d::translation(ZkGeVector3d(5000, 3000, 0))},
        {"moved to (256,128,8)", ZkGeMatrix3d::translation(ZkGeVector3d(256, 128, 8))},
        {"turned 0.7 about Z", ZkGeMatrix3d::rotation(0.7, ZkGeVector3d::kZAxis)},
        {"turned a quarter about X", ZkGeMatrix3d::rotation(M_PI / 2.0, ZkGeVector3d::kXAxis)},
        {"turned 0.9 about (1,2,3) and moved",
         ZkGeMatrix3d::translation(ZkGeVector3d(256, 128, 8)) *
             ZkGeMatrix3d::rotation(0.9, ZkGeVector3d(1, 2, 3).normal())},
    };
}
