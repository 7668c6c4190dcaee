#include "tevscheduledata/value.h"

#include <charconv>
#include <cmath>
#include <cstdio>

double TevScheduleValue::real() const {
    const double* v = std::get_if<double>(&value_);
    return v ? *v : 0.0;
}

int32_t TevScheduleValue::integer() const {
    const int32_t* v = std::get_if<int32_t>(&value_);
    return v ? *v : 0;
}

bool TevScheduleValue::boolean() const {
    const bool* v = std::get_if<bool>(&value_);
    return v ? *v : false;
}

std::string TevScheduleValue::text() const {
    const std::string* v = std::get_if<std::string>(&value_);
    return v ? *v : std::string();
}

std::string TevScheduleValue::display() const {
    std::string out;
    appendDisplay(out);
    return out;
}

void TevScheduleValue::appendDisplay(std::string& out) const {
    char buffer[64];
    switch (kind()) {
    case kReal: {
        // A finite real in the shortest form that reads back as the same value, so that a
        // schedule loses no digit of what the module answered: without an exponent from 1e-5 to
        // 1e15 (12345.678, 1234567.891, 100000, 0.1), the shortest of the forms beyond
        // (1e+21, 5e-324); infinities and NaNs as printf spells them.
        const double v = real();
        if (std::isfinite(v)) {
            const double size = std::fabs(v);
            const bool plain = size == 0.0 || (size >= 1e-5 && size < 1e15);
            const auto r =
                std::to_chars(buffer, buffer + sizeof buffer, v,
                              plain ? std::chars_format::fixed : std::chars_format::general);
            out.append(buffer, r.ptr);
        } else {
            std::snprintf(buffer, sizeof buffer, "%.6g", v);
            out += buffer;
        }
        return;
    }
    case kInteger: {
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, integer());
        out.append(buffer, r.ptr);
        return;
    }
    case kBoolean:
        out += boolean() ? "Yes" : "No";
        return;
    case kText:
        out += std::get<std::string>(value_);
        return;
    case kEmpty:
        return;
    }
}
