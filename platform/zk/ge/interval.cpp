/*
 * Keeps a parameter range whose ends may each be open; the stored numbers count only where the
 * matching bounded flag is set.
 */
#include "zk/ge/interval.h"

#include <utility>

ZkGeInterval& ZkGeInterval::set(double lower, double upper) {
    if (upper < lower) std::swap(lower, upper);
    lower_ = lower;
    upper_ = upper;
    boundedBelow_ = boundedAbove_ = true;
    return *this;
}

ZkGeInterval& ZkGeInterval::setUnbounded() {
    lower_ = upper_ = 0.0;
    boundedBelow_ = boundedAbove_ = false;
    return *this;
}

bool ZkGeInterval::contains(double val) const {
    // Bounded ends are widened by the tolerance.
    if (boundedBelow_ && val < lower_ - tol_) return false;
    if (boundedAbove_ && val > upper_ + tol_) return false;
    return true;
}
