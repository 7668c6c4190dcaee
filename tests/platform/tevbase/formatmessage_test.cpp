/*
 * Checks that tevFormatMessage replaces numbered placeholders in one pass, gives empty text for a
 * number without an argument, and keeps a percent sign followed by neither digit nor percent.
 */
#include "tevresmgr/strings.h"

#include <gtest/gtest.h>

namespace formatmessage_test {

TEST(TevFormatMessage, FillsNumberedPlaceholdersOnce) {
    struct Case {
        const char* pattern;
        const char* expected;
    } cases[] = {
        {"Surface %1", "Surface 7"},
        {"%2 and %1", "b and 7"},
        {"%3 missing", " missing"},
        {"100%% of %1", "100% of 7"},
        {"trailing %", "trailing %"},
        {"%x stays", "%x stays"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tevFormatMessage(c.pattern, {"7", "b"}), c.expected) << c.pattern;
    // An argument holding a placeholder is not filled again.
    EXPECT_EQ(tevFormatMessage("%1%2", {"%2", "x"}), "%2x");
}

} // namespace formatmessage_test
