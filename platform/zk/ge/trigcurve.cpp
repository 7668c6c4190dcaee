#include "zk/ge/trigcurve.h"

#include <algorithm>
#include <cmath>

namespace zkge_detail {

void normalizeAngles(double& start, double& end) {
    if (end < start) end += std::ceil((start - end) / kTwoPi) * kTwoPi;
    double shift = std::floor(start / kTwoPi) * kTwoPi;
    start -= shift;
    end -= shift;
    // Rounding may leave the start a hair below zero or at a full turn.
    if (start < 0.0) start = 0.0;
    if (start >= kTwoPi) {
        start -= kTwoPi;
        end -= kTwoPi;
    }
}

ZkGeBoundBlock3d trigCurveBox(const ZkGePoint3d& center, const ZkGeVector3d& u,
                              const ZkGeVector3d& v, double start, double end) {
    auto at = [&](double t) { return center + u * std::cos(t) + v * std::sin(t); };
    ZkGeBoundBlock3d box(at(start), at(end));
    const double uc[3] = {u.x, u.y, u.z}, vc[3] = {v.x, v.y, v.z};
    for (int k = 0; k < 3; ++k) {
        if (uc[k] == 0.0 && vc[k] == 0.0) continue;
        // d/dt (u cos t + v sin t) = 0 at tan t = v / u, and half a turn further.
        double base = std::atan2(vc[k], uc[k]);
        // Each extreme comes once per turn: the first one at or after start is on the curve
        // when it comes before end (a curve of more than a turn, or of a span read from a file
        // as huge, adds the same point again and again).
        for (double t0 : {base, base + kTwoPi / 2}) {
            const double t = start + std::fmod(std::fmod(t0 - start, kTwoPi) + kTwoPi, kTwoPi);
            if (t <= end) box.extend(at(t));
        }
    }
    return box;
}

} // namespace zkge_detail
