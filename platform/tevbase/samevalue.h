#pragma once

// Whether a setter's value is the one held already, so that nothing changes. Doubles compare
// bit for bit: under == a -0 equals a held 0 and would be dropped, while the same -0 over any
// other value is kept, so what a DXF read leaves would hang on what the object held before;
// and a NaN never equals itself, so every set of the same NaN would mark the object modified.

#include <cstring>

template <class T> bool tevSameValue(const T& held, const T& value) {
    return held == value;
}
inline bool tevSameValue(const double& held, const double& value) {
    return std::memcmp(&held, &value, sizeof held) == 0;
}
