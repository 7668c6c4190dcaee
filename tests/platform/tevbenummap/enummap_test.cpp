#include "tevbenummap/enummap.h"

#include <gtest/gtest.h>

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
