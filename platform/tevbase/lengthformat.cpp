#include "tevbase/lengthformat.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

// Room for any finite double in fixed notation with up to 60 decimals (309 digits, a sign, a
// point and the decimals); only an absurd precision is cut.
std::string printf1(const char* format, int precision, double value) {
    char buf[400];
    std::snprintf(buf, sizeof buf, format, precision, value);
    return buf;
}

// Whole units and a reduced fraction of 1/2^precision: "12", "12 1/2", "1/16".
std::string fractional(double value, int precision) {
    long denominator = 1L << (precision < 0 ? 0 : precision > 8 ? 8 : precision);
    long long steps = std::llround(std::fabs(value) * denominator);
    long long whole = steps / denominator;
    long long numerator = steps % denominator;
    long long d = denominator;
    while (numerator != 0 && numerator % 2 == 0) {
        numerator /= 2;
        d /= 2;
    }
    std::string out = value < 0 && steps != 0 ? "-" : "";
    if (numerator == 0) return out + std::to_string(whole);
    if (whole != 0) out += std::to_string(whole) + " ";
    return out + std::to_string(numerator) + "/" + std::to_string(d);
}

// Feet and inches, the inches formatted by `inches`: 1'-6", -2'-0 1/2".
template <class InchesFn> std::string feetAndInches(double value, InchesFn inches) {
    double magnitude = std::fabs(value);
    long long feet = static_cast<long long>(std::floor(magnitude / 12.0));
    double rest = magnitude - 12.0 * static_cast<double>(feet);
    std::string restText = inches(rest);
    // A rest that rounds up to twelve inches carries into the feet.
    if (restText == inches(12.0)) {
        ++feet;
        restText = inches(0.0);
    }
    return std::string(value < 0 ? "-" : "") + std::to_string(feet) + "'-" + restText + "\"";
}

} // namespace

std::string tevFormatFixed(double value, int precision) {
    char buf[400];
    if (std::isfinite(value) && precision >= 0 && precision <= 60) {
        const auto r =
            std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, precision);
        if (r.ec == std::errc()) return std::string(buf, r.ptr);
    }
    return printf1("%.*f", precision, value);
}

void tevAppendGeneral(std::string& out, double value) {
    // The longest is a sign, six digits, a point and an exponent of three digits ("-1.23457e-308").
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 6);
    out.append(buf, r.ptr);
}

void tevAppendGeneralTriple(std::string& out, double x, double y, double z) {
    tevAppendGeneral(out, x);
    out += ", ";
    tevAppendGeneral(out, y);
    out += ", ";
    tevAppendGeneral(out, z);
}

std::string tevFormatLength(double value, int unitMode, int precision) {
    if (precision < 0) precision = 0;
    switch (unitMode) {
    case 1:
        return printf1("%.*E", precision, value);
    case 3:
        return feetAndInches(value, [&](double in) { return tevFormatFixed(in, precision); });
    case 4:
        // Architectural inches always show their whole number: 2'-0 1/16".
        return feetAndInches(value, [&](double in) {
            std::string text = fractional(in, precision);
            bool onlyFraction =
                text.find('/') != std::string::npos && text.find(' ') == std::string::npos;
            return onlyFraction ? "0 " + text : text;
        });
    case 5:
        return fractional(value, precision);
    default:
        return tevFormatFixed(value, precision);
    }
}
