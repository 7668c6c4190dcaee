#pragma once

// The one check of the numbers that enter geometry: from a caller (a setter, a transform, an
// extension) or from a file. A number is usable when it is finite and no larger in magnitude
// than kZkGeMaxMagnitude. The bound leaves room for the arithmetic geometry does on what it
// holds (squared lengths, cross products, a transform of a point), so that nothing derived from
// usable numbers overflows; a huge finite number is refused like a NaN. An operation whose
// result would leave the usable range is refused as well and changes nothing.

#include "zk/ge/matrix2d.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/vector.h"

#include <cmath>
#include <type_traits>

constexpr double kZkGeMaxMagnitude = 1e100;

inline bool zkgeUsable(double v) {
    return std::isfinite(v) && std::fabs(v) <= kZkGeMaxMagnitude;
}
inline bool zkgeUsable(const ZkGePoint2d& p) {
    return zkgeUsable(p.x) && zkgeUsable(p.y);
}
inline bool zkgeUsable(const ZkGeVector2d& v) {
    return zkgeUsable(v.x) && zkgeUsable(v.y);
}
inline bool zkgeUsable(const ZkGePoint3d& p) {
    return zkgeUsable(p.x) && zkgeUsable(p.y) && zkgeUsable(p.z);
}
inline bool zkgeUsable(const ZkGeVector3d& v) {
    return zkgeUsable(v.x) && zkgeUsable(v.y) && zkgeUsable(v.z);
}
inline bool zkgeUsable(const ZkGeScale3d& s) {
    return zkgeUsable(s.sx) && zkgeUsable(s.sy) && zkgeUsable(s.sz);
}
inline bool zkgeUsable(const ZkGeMatrix3d& m) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!zkgeUsable(m(r, c))) return false;
    return true;
}
inline bool zkgeUsable(const ZkGeMatrix2d& m) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (!zkgeUsable(m(r, c))) return false;
    return true;
}
// Whether every argument is usable: zkgeAllUsable(start, end, normal).
template <class... T> bool zkgeAllUsable(const T&... values) {
    return (zkgeUsable(values) && ...);
}
// The check a setter of any field type makes: numbers and geometry values must be usable,
// values of other types (integers, flags, texts, ids) pass.
template <class T> bool zkgeUsableValue(const T& v) {
    if constexpr (std::is_floating_point_v<T> || std::is_same_v<T, ZkGePoint2d> ||
                  std::is_same_v<T, ZkGeVector2d> || std::is_same_v<T, ZkGePoint3d> ||
                  std::is_same_v<T, ZkGeVector3d> || std::is_same_v<T, ZkGeScale3d> ||
                  std::is_same_v<T, ZkGeMatrix3d>)
        return zkgeUsable(v);
    else
        return true;
}
