/*
 * Checks the text and number helpers behind circuit lists: sort keys, natural name order, sorting
 * a list of names, load and current texts, and small tests on sentinels and system types. No
 * drawing is needed, and names are sorted with null ids. Most tests run a table of inputs and
 * expected answers through one function, so a new case is usually one more row.
 */
#include "tessaly45/electrical/circuitorder.h"

#include "tevbase/asciitext.h"
#include "tevbase/namedidlist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace electrical_circuitorder_test {

namespace {

// Reduces a comparison to -1, 0 or 1, since only the sign of the answer matters: 5 gives 1 - 0 = 1
// and -3 gives 0 - 1 = -1.
int sign(int v) {
    return (v > 0) - (v < 0);
}

// Fills a list in the given order, sorts it in place and reads the names back by position.
// Repeated names must survive, as a test below compares the counts.
std::vector<std::string> sortedNames(std::vector<std::string> names) {
    TevNamedIdList map;
    for (const std::string& name : names)
        map.add(name, ZkDbObjectId());
    tevbSortCircuitMap(map);
    std::vector<std::string> out;
    for (int i = 0; i < map.count(); ++i) {
        std::string name;
        ZkDbObjectId id;
        map.getAt(i, name, id);
        out.push_back(name);
    }
    return out;
}

} // namespace

// A separator goes wherever letters and digits meet, and other characters are dropped but still
// part two runs. Leading, trailing and repeated ones add nothing, so "-A--B-" gives A, separator,
// B.
TEST(CircuitOrder, KeysKeepLettersAndDigitsWithSeparatorsBetweenRuns) {
    const std::string sep(1, static_cast<char>(0xB0));
    struct Case {
        const char* name;
        std::string key;
    };
    const Case cases[] = {
        {"", ""},
        {"A10", "A" + sep + "10"},
        {"A-10", "A" + sep + "10"},
        {"-A--B-", "A" + sep + "B"},
        {"12ab3", "12" + sep + "ab" + sep + "3"},
        {"\xB0x", "x"}, // the separator byte itself is never kept
    };
    for (const Case& c : cases) {
        std::string key;
        tevbMakeCircuitSortKey(c.name, key);
        EXPECT_EQ(key, c.key) << c.name;
    }
}

TEST(CircuitOrder, NamesCompareInNaturalOrder) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    // Runs are compared one by one: "1A" precedes "2" because 1 < 2 settles it before the letter
    // is seen. Digits come before letters, case is ignored, and a name that ends first comes
    // first.
    const Case cases[] = {
        {"1A", "2", -1},
        {"2", "10", -1},
        {"10", "2", 1},
        {"A-10", "A10", 0},
        {"a10", "A10", 0},
        {"007", "7", -1}, // equal values: the first key ends first, both ways
        {"7", "007", -1},
        {"A1", "A1B", -1},
        {"A1B", "A1", 1},
        {"1", "A", -1},
        {"B", "a", 1},
        {"", "1", -1},
        {"1", "", 1},
        // Digit runs far beyond any integer type compare by value.
        {"99999999999999999999999999", "100000000000000000000000000", -1},
        {"P123456789012345678901234567890", "P123456789012345678901234567891", -1},
        {"000000000000000000000000000000002", "10", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sign(tevbCompareCircuitNames(c.a, c.b)), c.expected) << c.a << " vs " << c.b;
}

TEST(CircuitOrder, SortingStaysInsideTheListWhateverTheComparisonAnswers) {
    EXPECT_EQ(sortedNames({"10", "2", "1A"}), (std::vector<std::string>{"1A", "2", "10"}));
    // Leading zeros make the comparison answer "less" both ways; the sort still ends with
    // every name once.
    std::vector<std::string> names;
    // The names have 0 to 6 leading zeros before the 7, so 200 entries hold just seven different
    // names, each many times over.
    for (int i = 0; i < 200; ++i)
        names.push_back(std::string(static_cast<size_t>(i % 7), '0') + "7");
    names.push_back("1");
    names.push_back("8");
    std::vector<std::string> sorted = sortedNames(names);
    ASSERT_EQ(sorted.size(), names.size());
    // Only the ends are certain: 1 and 8 differ in value from all the sevens, whose order among
    // themselves is left open.
    EXPECT_EQ(sorted.front(), "1");
    EXPECT_EQ(sorted.back(), "8");
    // Both lists are put in plain byte order, so that equality shows the same names with the same
    // number of repeats.
    std::sort(names.begin(), names.end());
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, names);
}

TEST(CircuitOrder, LoadAndCurrentTexts) {
    struct Case {
        double load, voltage;
        int poles;
        const char* current;
        const char* both;
    };
    // One and two poles divide load by voltage: 1200 / 120 = 10.0. Three poles also divide by the
    // square root of 3: 1200 / (208 x 1.732) = 3.33, shown as 3.3. Other pole counts and a zero
    // voltage give 0.0.
    const Case cases[] = {
        {1200, 120, 1, "10.0", "1200 / 10.0"},
        {1200, 120, 2, "10.0", "1200 / 10.0"},
        {1200, 208, 3, "3.3", "1200 / 3.3"},
        {1200, 208, 4, "0.0", "1200 / 0.0"},
        {1200, 0, 1, "0.0", "1200 / 0.0"},
        {1200, 120, 0, "0.0", "1200 / 0.0"},
        {0, 120, 1, "0.0", "0 / 0.0"},
    };
    for (const Case& c : cases) {
        std::string text;
        EXPECT_EQ(tevbFormatCurrent(c.load, c.voltage, c.poles, text, false), Zkad::eOk);
        EXPECT_EQ(text, c.current);
        EXPECT_EQ(tevbFormatLoadAndCurrent(c.load, c.voltage, c.poles, text, false), Zkad::eOk);
        EXPECT_EQ(text, c.both);
    }
    std::string text;
    tevbFormatLoadTextA(1499.6, text, false);
    EXPECT_EQ(text, "1500");
    tevbFormatLoadTextA(1500, text, true);
    EXPECT_EQ(text, "1500 W");
    tevbFormatLoadTextB(1500, text, true);
    EXPECT_EQ(text, "1500 VA");
    tevbFormatLoadAndCurrent(1200, 120, 1, text, true);
    EXPECT_EQ(text, "1200 VA / 10.0 A");
    // A huge load still fits the text.
    tevbFormatLoadTextA(1e300, text, false);
    // In fixed notation 1e300 has 301 digits before the decimal point.
    EXPECT_EQ(text.size(), 301u);
}

TEST(CircuitOrder, SentinelsPropertyIdsAndSystemTypes) {
    // A value counts as the sentinel within a small tolerance: 1e-9 away still matches, 1e-6 away
    // does not.
    EXPECT_TRUE(tevbIsFirstSentinel(-1.0 + 1e-9));
    EXPECT_FALSE(tevbIsFirstSentinel(-1.0 + 1e-6));
    EXPECT_TRUE(tevbIsSecondSentinel(-2.0));
    EXPECT_TRUE(tevbIsFirstSentinelInt(-1));
    EXPECT_FALSE(tevbIsSecondSentinelInt(-1));
    std::vector<int32_t> ids;
    tevbAddCircuitPropertyIds(101, ids);
    EXPECT_TRUE(ids.empty());
    tevbAddCircuitPropertyIds(102, ids);
    EXPECT_EQ(ids, (std::vector<int32_t>{680, 681, 683}));
    EXPECT_TRUE(tevbSystemTypesCompatible(102, 102));
    EXPECT_TRUE(tevbSystemTypesCompatible(0, 5));
    EXPECT_TRUE(tevbSystemTypesCompatible(5, 100));
    EXPECT_FALSE(tevbSystemTypesCompatible(101, 102));
}

TEST(AsciiText, CollationIgnoresCaseByAsciiRulesOnly) {
    EXPECT_EQ(tevAsciiCompareNoCase("abc", "ABC"), 0);
    EXPECT_LT(tevAsciiCompareNoCase("ab", "abc"), 0);
    EXPECT_GT(tevAsciiCompareNoCase("b", "A"), 0);
    // The two bytes differ by 0x20, just like "A" and "a", so folding by that bit alone would
    // wrongly make them equal.
    EXPECT_NE(tevAsciiCompareNoCase("\xC4", "\xE4"), 0); // no folding beyond ASCII
    EXPECT_FALSE(tevAsciiIsLetter('\xC4'));
    EXPECT_TRUE(tevAsciiIsDigit('0'));
    EXPECT_FALSE(tevAsciiIsDigit('a'));
}

} // namespace electrical_circuitorder_test
