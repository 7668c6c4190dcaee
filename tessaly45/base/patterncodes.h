#pragma once

#include <cstdint>

// The pattern codes of cable trays, their fittings and flexible runs, as listings name them and
// as they are filed.

// The string id of a pattern code's name in a listing (any other code: 613).
inline int tevbPatternNameString(int32_t code) {
    switch (code) {
    case 0:
        return 612;
    case 1:
        return 607;
    case 2:
        return 611;
    case 3:
        return 609;
    case 4:
        return 610;
    case 5:
        return 608;
    default:
        return 613;
    }
}

// A filed pattern code: 7 and more stand for the negative codes (65535 is -1).
inline int32_t tevbPatternCodeFromFiled(uint16_t filed) {
    return filed >= 7 ? static_cast<int32_t>(filed) - 65536 : static_cast<int32_t>(filed);
}
