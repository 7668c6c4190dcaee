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
        // A finite real through to_chars, which writes what "%.6g" writes in the C locale
        // without the cost of printf; infinities and NaNs as printf spells them.
        const double v = real();
        if (std::isfinite(v)) {
            const auto r =
                std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 6);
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
