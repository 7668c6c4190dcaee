#pragma once

#include <cstdint>
#include <string>

// The base library's number formatters at the host's default unit and precision, as schedules
// and property lists show numbers.

// A length in decimal units with four decimals ("12.5000"): tevFormatLength's mode 2, precision 4.
std::string tevFormatLengthDefault(double value);
// An angle given in radians, in decimal degrees with two decimals ("90.00").
std::string tevFormatAngleDefault(double radians);
// An integer in decimal ("-12").
std::string tevFormatIntegerDefault(int32_t value);
// A Boolean as "Yes" or "No".
std::string tevFormatBooleanDefault(bool value);
