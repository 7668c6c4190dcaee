/*
 * Walks the two texts over their shared length, lets the first differing byte decide, and falls
 * back on the lengths.
 */
#include "tevbase/asciitext.h"

#include <cstddef>

int tevAsciiCompareNoCase(const std::string& a, const std::string& b) {
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        // Unsigned, so that bytes of 0x80 and above order after ASCII even where char is signed.
        const auto x = static_cast<unsigned char>(tevAsciiLower(a[i]));
        const auto y = static_cast<unsigned char>(tevAsciiLower(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}
