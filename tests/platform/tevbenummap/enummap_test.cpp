#include "tevbenummap/enummap.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

namespace enummap_test {

TEST(EnumMap, EveryPropertyIdHasANameThatMapsBack) {
    for (int32_t id : {305, 640, 680, 800, 801, 902, 961, 12345, -7}) {
        const std::string name = tevbPropertyName(id);
        EXPECT_FALSE(name.empty()) << id;
        EXPECT_EQ(tevbPropertyId(name), id) << name;
    }
}

TEST(EnumMap, NamesCompareIgnoringCaseAndUnknownNamesHaveNoId) {
    EXPECT_EQ(tevbPropertyId("parttype"), 801);
    EXPECT_EQ(tevbPropertyId("PROPERTY12345"), 12345);
    struct Case {
        const char* name;
    } unknown[] = {{""},
                   {"NoSuchProperty"},
                   {"Property"},
                   {"Property12x"},
                   {"Property801"},
                   {"Property99999999999"}};
    for (const Case& c : unknown)
        EXPECT_EQ(tevbPropertyId(c.name), 0) << c.name;
}

TEST(EnumMap, DisplayTextsFallBackToTheName) {
    EXPECT_EQ(tevbPropertyDisplayName(801), "Part Type");
    EXPECT_EQ(tevbPropertyDisplayName(4242), tevbPropertyName(4242));
}

TEST(EnumMap, CodeTablesRoundTripAndMissEmpty) {
    for (int32_t code = 1; code <= 7; ++code)
        EXPECT_EQ(tevbDomainCode(tevbDomainText(code)), code);
    for (int32_t code = 1; code <= 20; ++code)
        EXPECT_EQ(tevbPartTypeCode(tevbPartTypeText(code)), code);
    EXPECT_EQ(tevbDomainText(0), "");
    EXPECT_EQ(tevbPartTypeText(999), "");
    EXPECT_EQ(tevbDomainCode("no such domain"), 0);
    EXPECT_EQ(tevbPartTypeCode("elbow"), tevbPartTypeCode("Elbow"));
}

// Over the whole part-type table (every code with a text): the texts are unique ignoring letter
// case, each text maps back to its code, and the enumerated field 801 shows the text for its key
// (the text without blanks). The codes the modules test for all have texts; the classifications
// the schedule queries select carry the names the queries are known by.
TEST(EnumMap, EveryPartTypeCodeAndItsTextMapToEachOther) {
    std::set<std::string> seen;
    size_t named = 0;
    for (int32_t code = -1; code <= 5000; ++code) {
        const std::string text = tevbPartTypeText(code);
        if (text.empty()) continue;
        ++named;
        SCOPED_TRACE(code);
        std::string upper;
        for (char c : text)
            upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_TRUE(seen.insert(upper).second) << text;
        EXPECT_EQ(tevbPartTypeCode(text), code) << text;
        EXPECT_EQ(tevbClassificationName(code), text);
        std::string key, shown;
        for (char c : text)
            if (c != ' ') key += c;
        ASSERT_TRUE(tevbEnumeratedFieldText(801, key, shown)) << key;
        EXPECT_EQ(shown, text);
    }
    EXPECT_EQ(named, seen.size());
    for (int32_t code : {300, 301, 302, 303, 304, 305, 306, 307, 308, 312, 313, 1027, 1012, 1013,
                         1017, 1018, 1019, 1020, 1032, 1034, 1035, 1036, 1040, 1045, 1056, 1057})
        EXPECT_FALSE(tevbPartTypeText(code).empty()) << code;
    struct Named {
        int32_t code;
        const char* text;
    } known[] = {{1002, "Air Terminal"}, {1044, "VAV Box"}, {1067, "Sprinkler"}};
    for (const Named& n : known) {
        EXPECT_EQ(tevbPartTypeText(n.code), n.text);
        EXPECT_EQ(tevbPartTypeCode(n.text), n.code);
    }
    // Codes nothing uses stay unnamed.
    for (int32_t code : {0, 21, 299, 309, 999, 1001, 1068})
        EXPECT_EQ(tevbPartTypeText(code), "") << code;
}

// A catalog's part-type field may hold the text or its key: both give the code and show the text.
TEST(EnumMap, PartTypeTextsAndKeysGiveTheSameCode) {
    struct Case {
        const char* stored;
        int32_t code;
    } cases[] = {{"Cable Tray", 15},         {"cabletray", 15},   {"CABLE TRAY", 15},
                 {"TransitionFitting", 306}, {"VAVBox", 1044},    {"vav box", 1044},
                 {"Cable Trays", 0},         {"Cable Tra", 0},    {"", 0},
                 {"   ", 0},                 {"Transition", 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(tevbPartTypeCode(c.stored), c.code);
        std::string shown = "unchanged";
        EXPECT_EQ(tevbEnumeratedFieldText(801, c.stored, shown), c.code != 0);
        EXPECT_EQ(shown, c.code != 0 ? tevbPartTypeText(c.code) : "unchanged");
    }
}

// System types have the names a listing and a schedule show for them; a code without one (0,
// unset) has an empty name.
TEST(EnumMap, SystemTypesHaveNames) {
    struct Case {
        int32_t code;
        const char* name;
    } cases[] = {{100, "General"}, {101, "Signal"}, {102, "Power"}, {0, ""}, {103, ""}, {-1, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(tevbSystemTypeName(c.code), c.name) << c.code;
}

} // namespace enummap_test
