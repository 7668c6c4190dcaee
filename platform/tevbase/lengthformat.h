#pragma once

#include <string>

// Formats a length for display in one of the host's linear unit modes: 1 scientific, 2 decimal,
// 3 engineering (feet and decimal inches), 4 architectural (feet and fractional inches),
// 5 fractional (inches with a fraction). The precision is the number of decimals (modes 1 to 3)
// or the power of two of the smallest fraction (modes 4 and 5: 4 gives sixteenths). Lengths of
// modes 3 and 4 are in inches. Any other mode formats as decimal.
std::string tevFormatLength(double value, int unitMode, int precision);

// The value with precision decimals, as "%.*f" writes it in the C locale into 64 bytes (to_chars
// for a finite value, which is several times faster: schedules write millions of these).
std::string tevFormatFixed(double value, int precision);

// Appends the value as "%.6g" writes it in the C locale (six significant digits, an exponent of
// at least two digits where one is needed, "inf" and "nan" as printf spells them): to_chars,
// which writes the same characters several times faster. Listings print every point this way.
void tevAppendGeneral(std::string& out, double value);
// Appends three numbers so, separated by ", ": how listings show a point or a vector.
void tevAppendGeneralTriple(std::string& out, double x, double y, double z);
