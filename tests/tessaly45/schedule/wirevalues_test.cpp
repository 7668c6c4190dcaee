/*
 * Checks which schedule ids are answered by a wire style and which by the wire itself. Both
 * lookups run on structs with fixed texts and numbers, so no drawing is needed. The two sets of
 * ids are kept apart: a lookup given an id of the other kind refuses it and leaves the value
 * empty.
 */
#include "tessaly45/schedule/wirevalues.h"

#include <gtest/gtest.h>

#include <string>

namespace schedule_wirevalues_test {

namespace {

// Stand-ins with the wire style's and the wire's accessors.
struct StyleStandIn {
    // When set, group 2 has to show the texts of group 1: id 8005 turns from "2A" into "1A".
    bool shared = false;
    bool isGroup2SharingGroup1Texts() const { return shared; }
    std::string getGroup1TextA() const { return "1A"; }
    std::string getGroup1TextB() const { return "1B"; }
    std::string getGroup2TextA() const { return "2A"; }
    std::string getGroup2TextB() const { return "2B"; }
    std::string getGroup3TextA() const { return "3A"; }
    std::string getGroup3TextB() const { return "3B"; }
    std::string getGroup4TextA() const { return "4A"; }
    std::string getGroup4TextB() const { return "4B"; }
    // The counts include both ends of uint16_t, 0 and 65535, so a conversion through a signed
    // 16-bit number would show up as "-1".
    uint16_t getGroup1TickCount() const { return 3; }
    uint16_t getGroup2TickCount() const { return 1; }
    uint16_t getGroup3TickCount() const { return 65535; }
    uint16_t getGroup4TickCount() const { return 0; }
    double getGroup3Value() const { return 12.5; }
};

struct WireStandIn {
    std::string getGroupText1() const { return "w1"; }
    std::string getGroupText2() const { return "w2"; }
    std::string getGroupText3() const { return "w3"; }
    std::string getGroupText4() const { return "w4"; }
};

} // namespace

TEST(WireValues, StyleValuesByTickGroup) {
    struct Case {
        int32_t id;
        bool shared;
        const char* text; // null: the real 12.5
    } cases[] = {
        {8001, false, "1A"}, {8002, false, "1B"}, {8004, false, "3"},     {8005, false, "2A"},
        {8006, false, "2B"}, {8005, true, "1A"},  {8006, true, "1B"},     {8008, false, "1"},
        {8009, false, "3A"}, {8010, false, "3B"}, {8013, false, "65535"}, {8014, false, nullptr},
        {8019, false, "4A"}, {8020, false, "4B"}, {8022, false, "0"},
    };
    for (const Case& c : cases) {
        StyleStandIn style;
        style.shared = c.shared;
        TevScheduleValue v, want;
        if (c.text)
            want.setText(c.text);
        else
            want.setReal(12.5);
        EXPECT_EQ(tevbWireStyleValue(style, c.id, v), Zkad::eOk) << c.id;
        EXPECT_EQ(v, want) << c.id << " shared " << c.shared;
        // Tick counts are numbers a table writes as numbers, not as texts ("'3").
        const bool tickCount = c.id == 8004 || c.id == 8008 || c.id == 8013 || c.id == 8022;
        // Checked for every case, so ordinary texts and the real value of 8014 must not carry the
        // mark either.
        EXPECT_EQ(v.isNumberText(), tickCount) << c.id;
    }
    // The wire's own texts and ids of no row have no style value.
    for (int32_t id : {8000, 8003, 8007, 8011, 8012, 8015, 8016, 8017, 8018, 8021, 8023}) {
        TevScheduleValue v;
        EXPECT_EQ(tevbWireStyleValue(StyleStandIn{}, id, v), Zkad::eWrongObjectType) << id;
        EXPECT_EQ(v.kind(), TevScheduleValue::kEmpty) << id;
    }
}

TEST(WireValues, WireGroupTexts) {
    const struct {
        int32_t id;
        const char* want;
    } cases[] = {{8003, "w1"}, {8007, "w2"}, {8012, "w3"}, {8021, "w4"}, {8001, nullptr}};
    for (const auto& c : cases) {
        TevScheduleValue v;
        // The result says whether the id is one of the wire's. 8001 belongs to the style, so it
        // gives false.
        EXPECT_EQ(tevbWireGroupText(WireStandIn{}, c.id, v), c.want != nullptr) << c.id;
        // The branch also keeps a null pointer from being compared with a std::string, which is
        // undefined.
        if (c.want) {
            EXPECT_EQ(v.text(), c.want) << c.id;
        } else {
            EXPECT_EQ(v.kind(), TevScheduleValue::kEmpty);
        }
    }
}

} // namespace schedule_wirevalues_test
