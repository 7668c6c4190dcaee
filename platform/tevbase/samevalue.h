#pragma once

// Whether a setter's value is the one held already, so that nothing changes. Doubles compare
// bit for bit: under == a -0 equals a held 0 and would be dropped, while the same -0 over any
// other value is kept, so what a DXF read leaves would hang on what the object held before;
// and a NaN never equals itself, so every set of the same NaN would mark the object modified.

#include "zk/ge/vector.h"

#include <cstring>

template <class T> bool tevSameValue(const T& held, const T& value) {
    return held == value;
}
inline bool tevSameValue(const double& held, const double& value) {
    return std::memcmp(&held, &value, sizeof held) == 0;
}
// Points, vectors and scales compare coordinate by coordinate, each bit for bit.
inline bool tevSameValue(const ZkGePoint2d& held, const ZkGePoint2d& value) {
    return tevSameValue(held.x, value.x) && tevSameValue(held.y, value.y);
}
inline bool tevSameValue(const ZkGeVector2d& held, const ZkGeVector2d& value) {
    return tevSameValue(held.x, value.x) && tevSameValue(held.y, value.y);
}
inline bool tevSameValue(const ZkGePoint3d& held, const ZkGePoint3d& value) {
    return tevSameValue(held.x, value.x) && tevSameValue(held.y, value.y) &&
           tevSameValue(held.z, value.z);
}
inline bool tevSameValue(const ZkGeVector3d& held, const ZkGeVector3d& value) {
    return tevSameValue(held.x, value.x) && tevSameValue(held.y, value.y) &&
           tevSameValue(held.z, value.z);
}
inline bool tevSameValue(const ZkGeScale3d& held, const ZkGeScale3d& value) {
    return tevSameValue(held.sx, value.sx) && tevSameValue(held.sy, value.sy) &&
           tevSameValue(held.sz, value.sz);
}
