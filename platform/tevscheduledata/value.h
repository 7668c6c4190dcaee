#pragma once

#include <cstdint>
#include <string>
#include <variant>

// One answer of a schedule query: empty, a real, a 32-bit integer, a Boolean or a text. Setting
// a value of another kind replaces (clears) the one held.
class TevScheduleValue {
public:
    enum Kind { kEmpty, kReal, kInteger, kBoolean, kText };

    Kind kind() const { return static_cast<Kind>(value_.index()); }
    void clear() { value_ = std::monostate{}; }
    void setReal(double v) { value_ = v; }
    void setInteger(int32_t v) { value_ = v; }
    void setBoolean(bool v) { value_ = v; }
    void setText(const std::string& v) { value_ = v; }

    // The held value; 0, false or an empty text when the value is of another kind.
    double real() const;
    int32_t integer() const;
    bool boolean() const;
    std::string text() const;
    // The value as a schedule cell shows it: reals with up to six significant decimals, Booleans
    // as "Yes" and "No", nothing for an empty value.
    std::string display() const;
    // The same text appended to out.
    void appendDisplay(std::string& out) const;

    bool operator==(const TevScheduleValue& other) const { return value_ == other.value_; }

private:
    std::variant<std::monostate, double, int32_t, bool, std::string> value_;
};
