/*
 * Turns lengths, angles, integers and Booleans into display text, leaving units, precision and
 * rounding of the first two to the base library's formatters.
 */
#include "tevbase/formatters.h"

#include "tevbase/lengthformat.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr int kDefaultLinearUnits = 2;
constexpr int kDefaultLinearPrecision = 4;

} // namespace

std::string tevFormatLengthDefault(double value) {
    return tevFormatLength(value, kDefaultLinearUnits, kDefaultLinearPrecision);
}

std::string tevFormatAngleDefault(double radians) {
    // The conversion comes before rounding, so half of pi becomes 90.0 and then "90.00".
    double degrees = radians * 180.0 / M_PI;
    std::string text = tevFormatFixed(degrees, 2);
    // A tiny negative angle would show as "-0.00".
    if (text == "-0.00") text = "0.00";
    return text;
}

std::string tevFormatIntegerDefault(int32_t value) {
    return std::to_string(value);
}

std::string tevFormatBooleanDefault(bool value) {
    return value ? "Yes" : "No";
}
