#include "tessaly45/base/strides.h"

#include "tessaly45/base/tolerance.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

double tevbLengthTolerance(double length, double magnitude) {
    // A coordinate of magnitude m carries about m * DBL_EPSILON of rounding; a length summed over
    // a few pieces between such points carries some of it per piece.
    const double fromLength = kTevbTolerance * std::max(1.0, std::fabs(length));
    const double fromPlace =
        std::isfinite(magnitude) ? 64.0 * DBL_EPSILON * std::fabs(magnitude) : 0.0;
    return fromLength + fromPlace;
}

double tevbWholeStrides(double length, double stride, double tolerance) {
    if (!std::isfinite(length) || !std::isfinite(stride) || !std::isfinite(tolerance) ||
        tevbIsZero(stride))
        return std::numeric_limits<double>::quiet_NaN();
    const double s = std::fabs(stride);
    const double n = std::floor(length / s);
    // The quotient rounds too: decide on the rest, in lengths.
    if (length - (n + 1.0) * s >= -std::fabs(tolerance)) return n + 1.0;
    if (length - n * s < -std::fabs(tolerance)) return n - 1.0;
    return n;
}

double tevbNearestStrides(double length, double stride, double tolerance) {
    const double n = tevbWholeStrides(length, stride, tolerance);
    if (std::isnan(n)) return n;
    const double s = std::fabs(stride);
    return length - (n + 0.5) * s > std::fabs(tolerance) ? n + 1.0 : n;
}
