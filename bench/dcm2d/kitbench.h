#pragma once

// What the solver kit's benchmarks share: moving a placed geometry (a point with a direction) by
// the kit's 3x3 transform, as an application's DCM_transform callback does.

namespace kitbench {

inline void transformPlaced(const double m[3][3], double p[2], double dir[2]) {
    const double x = p[0], y = p[1], dx = dir[0], dy = dir[1];
    p[0] = m[0][0] * x + m[0][1] * y + m[0][2];
    p[1] = m[1][0] * x + m[1][1] * y + m[1][2];
    dir[0] = m[0][0] * dx + m[0][1] * dy;
    dir[1] = m[1][0] * dx + m[1][1] * dy;
}

} // namespace kitbench
