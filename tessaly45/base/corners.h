#pragma once

#include "zk/ge/vector.h"

#include <algorithm>

// The world-axis box of boxes taken one after another, as its low and high corners: empty
// until the first box, which is taken as it is; each later one widens the corners axis by axis.
struct TevbCorners {
    bool any = false;
    ZkGePoint3d low;
    ZkGePoint3d high;

    void take(const ZkGePoint3d& a, const ZkGePoint3d& b) {
        if (!any) {
            low = a;
            high = b;
            any = true;
            return;
        }
        low = ZkGePoint3d(std::min(low.x, a.x), std::min(low.y, a.y), std::min(low.z, a.z));
        high = ZkGePoint3d(std::max(high.x, b.x), std::max(high.y, b.y), std::max(high.z, b.z));
    }
};
