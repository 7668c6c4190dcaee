#include "tevscheduledata/value.h"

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
    switch (kind()) {
    case kReal: {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.6g", real());
        return buffer;
    }
    case kInteger:
        return std::to_string(integer());
    case kBoolean:
        return boolean() ? "Yes" : "No";
    case kText:
        return text();
    case kEmpty:
        break;
    }
    return std::string();
}
