/*
 * Keeps rise, run and ratio consistent: each setter takes one value and recomputes the field that
 * depends on it, so the getters never have to reconcile them.
 */
#include "runnel45/base/slope.h"

#include "runnel45/base/units.h"
#include "zk/db/database.h"

#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979323846;
}

double TevbSlope::defaultRun() {
    return runnelUnitSystem(zkdbWorkingDatabase()) == kRunnelMetric ? 1000.0 : 12.0;
}

TevbSlope::TevbSlope() : run_(defaultRun()) {}

TevbSlope::TevbSlope(double ratio) : run_(defaultRun()), ratio_(ratio) {
    rise_ = ratio_ * run_;
}

TevbSlope::~TevbSlope() = default;

double TevbSlope::getRatio(bool asAngle) const {
    if (!asAngle) return ratio_;
    // A half turn is 200 grads, so rise 12 over run 12 gives pi/4 and hence 50.
    return std::atan2(rise_, run_) / kPi * 200.0;
}

void TevbSlope::setRise(double x) {
    rise_ = x;
    ratio_ = x / run_;
}

void TevbSlope::setRun(double x) {
    if (x == 0.0) return;
    run_ = std::fabs(x);
    ratio_ = rise_ / run_;
}

void TevbSlope::setRatio(double x, bool asAngle) {
    // The inverse: 50 grads * pi * 0.005 is pi/4, ratio 1.
    ratio_ = asAngle ? std::tan(x * kPi * 0.005) : x;
    rise_ = ratio_ * run_;
}
