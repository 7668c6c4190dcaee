#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>

// One answer of a schedule query: empty, a real, a 32-bit integer, a Boolean or a text. Setting
// a value of another kind replaces (clears) the one held.
class TevScheduleValue {
public:
    enum Kind { kEmpty, kReal, kInteger, kBoolean, kText };

    Kind kind() const { return static_cast<Kind>(value_.index()); }
    void clear() { set(std::monostate{}); }
    void setReal(double v) { set(v); }
    void setInteger(int32_t v) { set(v); }
    void setBoolean(bool v) { set(v); }
    void setText(const std::string& v) { set(v); }
    // A number written out as a text by a formatter ("-90.00", an angle in degrees): a text, as
    // the value of a property answered as a formatted number is; a table for a spreadsheet
    // writes it as the number it reads as, where a text from the drawing stays a text.
    void setNumberText(const std::string& v) {
        set(v);
        numberText_ = true;
    }
    bool isNumberText() const { return numberText_; }

    // The held value; 0, false or an empty text when the value is of another kind.
    double real() const;
    int32_t integer() const;
    bool boolean() const;
    std::string text() const;
    // The value as a schedule cell shows it: reals in the shortest form that reads back as the
    // same value (without an exponent from 1e-5 to 1e15), Booleans
    // as "Yes" and "No", nothing for an empty value.
    std::string display() const;
    // The same text appended to out.
    void appendDisplay(std::string& out) const;

    bool operator==(const TevScheduleValue& other) const { return value_ == other.value_; }

private:
    template <class T> void set(T&& v) {
        value_ = std::forward<T>(v);
        numberText_ = false;
    }

    std::variant<std::monostate, double, int32_t, bool, std::string> value_;
    bool numberText_ = false;
};
