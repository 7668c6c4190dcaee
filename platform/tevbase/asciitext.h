#pragma once

#include <string>

// Character classes and case-insensitive collation of names, by fixed ASCII rules so that an
// order never depends on the process's locale: the digits are '0' to '9', the letters 'A' to
// 'Z' and 'a' to 'z'; every other byte (bytes of 0x80 and above included) is neither. Texts
// compare byte by byte with 'A' to 'Z' folded to 'a' to 'z'; a text that is a prefix of the
// other orders first.
inline bool tevAsciiIsDigit(char c) {
    return c >= '0' && c <= '9';
}
inline bool tevAsciiIsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
inline char tevAsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
// Negative, 0 or positive.
int tevAsciiCompareNoCase(const std::string& a, const std::string& b);
