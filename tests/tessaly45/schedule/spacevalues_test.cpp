/*
 * Checks how a property id is turned into a schedule value for a space and for a zone, and which
 * ids are registered for the two. Plain structs take the place of the objects, so tevbSpaceValue
 * and tevbZoneValue can be called with no drawing at all. Their accessors return fixed numbers,
 * and the tables in the tests pair an id with the value those numbers should give. The zone struct
 * can also be told to fail, which shows how an error of the zone comes out of the lookup.
 */
#include "tessaly45/schedule/spacevalues.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace schedule_spacevalues_test {

namespace {

// Stand-ins with the space's and the zone's operations.
struct SpaceStandIn {
    std::string getName() const { return "Office"; }
    double getVolume() const { return 1200.0; }
    double getChangeRate() const { return 4.0; }
    double getFlow() const { return 80.0; }
    int32_t getFlowPercent() const { return 110; }
    double getPercentFlow() const { return 88.0; }
    double getFlowPerShare() const { return 10.0; }
    double getFlowPerArea() const { return 0.5; }
    int32_t getShareCount() const { return 3; }
    double getDesignValue1() const { return 1.0; }
    double getDesignValue2() const { return 2.0; }
    double getDesignValue3() const { return 3.0; }
    double getDesignValue4() const { return 4.0; }
};

struct ZoneStandIn {
    Zkad::ErrorStatus status = Zkad::eOk; // what the sums and common values answer
    // Writes the value on eOk alone and leaves the caller's variable untouched otherwise, so a
    // lookup that went on after a failure would have no number from here to report.
    Zkad::ErrorStatus answer(double& out, double v) const {
        if (status == Zkad::eOk) out = v;
        return status;
    }
    Zkad::ErrorStatus answer(int32_t& out, int32_t v) const {
        if (status == Zkad::eOk) out = v;
        return status;
    }
    // The count and the name are returned directly, with no status, so ids 500 and 503 still
    // succeed when the zone is set to fail.
    int getMemberCount() const { return 2; }
    std::string getName() const { return "North"; }
    Zkad::ErrorStatus getTotalArea(double& v) const { return answer(v, 500.0); }
    Zkad::ErrorStatus getTotalVolume(double& v) const { return answer(v, 4000.0); }
    Zkad::ErrorStatus getTotalFlow(double& v) const { return answer(v, 160.0); }
    Zkad::ErrorStatus getTotalPercentFlow(double& v) const { return answer(v, 176.0); }
    Zkad::ErrorStatus getTotalShareCount(int32_t& v) const { return answer(v, 6); }
    Zkad::ErrorStatus getTotalDesignValue1(double& v) const { return answer(v, 2.0); }
    Zkad::ErrorStatus getTotalDesignValue2(double& v) const { return answer(v, 4.0); }
    Zkad::ErrorStatus getChangeRate(double& v) const { return answer(v, 4.0); }
    Zkad::ErrorStatus getFlowPercent(int32_t& v) const { return answer(v, 110); }
    Zkad::ErrorStatus getFlowPerShare(double& v) const { return answer(v, 10.0); }
    Zkad::ErrorStatus getFlowPerArea(double& v) const { return answer(v, 0.5); }
    Zkad::ErrorStatus getDesignValue3(double& v) const { return answer(v, 3.0); }
    // Zero on purpose: id 519 must come back as the real 0.0 and not as an empty value, while id
    // 520 says that it varies.
    Zkad::ErrorStatus getDesignValue4(double& v) const { return answer(v, 0.0); }
    // The flags alternate between false and true in the order of their ids (505, 508, 511, 513,
    // 518, 520), so a lookup that read the neighbouring flag would give the wrong answer.
    bool changeRateVaries() const { return false; }
    bool flowPercentVaries() const { return true; }
    bool flowPerShareVaries() const { return false; }
    bool flowPerAreaVaries() const { return true; }
    bool designValue3Varies() const { return false; }
    bool designValue4Varies() const { return true; }
};

// The four helpers build the wanted values through the same setters a lookup can use, so a whole
// value can be compared with ==.
TevScheduleValue real(double v) {
    TevScheduleValue out;
    out.setReal(v);
    return out;
}
TevScheduleValue integer(int32_t v) {
    TevScheduleValue out;
    out.setInteger(v);
    return out;
}
TevScheduleValue flag(bool v) {
    TevScheduleValue out;
    out.setBoolean(v);
    return out;
}
TevScheduleValue text(const char* v) {
    TevScheduleValue out;
    out.setText(v);
    return out;
}

} // namespace

TEST(SpaceValues, SpaceValuesByIdAndUnknownIds) {
    const struct {
        int32_t id;
        TevScheduleValue want;
    } cases[] = {
        {600, text("Office")}, {602, real(1200.0)}, {603, real(4.0)},  {604, real(80.0)},
        {605, integer(110)},   {606, real(88.0)},   {607, real(10.0)}, {608, real(0.5)},
        {609, integer(3)},     {610, real(1.0)},    {611, real(2.0)},  {612, real(3.0)},
        {613, real(4.0)},
    };
    for (const auto& c : cases) {
        TevScheduleValue v;
        EXPECT_EQ(tevbSpaceValue(SpaceStandIn{}, c.id, v), Zkad::eOk) << c.id;
        EXPECT_EQ(v, c.want) << c.id;
    }
    // 599 and 620 lie just outside the ids of the space, 601 is a gap between them. 619 is
    // registered, as the last test shows, yet it has no value here: being in the table does not
    // mean that tevbSpaceValue answers it.
    for (int32_t id : {599, 601, 614, 619, 620}) {
        TevScheduleValue v;
        EXPECT_EQ(tevbSpaceValue(SpaceStandIn{}, id, v), Zkad::eInvalidIndex) << id;
        EXPECT_EQ(v.kind(), TevScheduleValue::kEmpty) << id;
    }
}

TEST(SpaceValues, ZoneValuesAndFailingZoneOperations) {
    const struct {
        int32_t id;
        TevScheduleValue want;
        bool reported; // a sum or common value: fails with the zone operation
    } cases[] = {
        {500, integer(2), false},    {501, real(500.0), true},  {502, real(4000.0), true},
        {503, text("North"), false}, {504, real(4.0), true},    {505, flag(false), false},
        {506, real(160.0), true},    {507, integer(110), true}, {508, flag(true), false},
        {509, real(176.0), true},    {510, real(10.0), true},   {511, flag(false), false},
        {512, real(0.5), true},      {513, flag(true), false},  {514, integer(6), true},
        {515, real(2.0), true},      {516, real(4.0), true},    {517, real(3.0), true},
        {518, flag(false), false},   {519, real(0.0), true},    {520, flag(true), false},
    };
    // The code itself has no meaning for the lookup. It only has to differ from eOk and
    // eInvalidIndex, so that the test can tell the zone's own error from a refused id.
    ZoneStandIn failing;
    failing.status = Zkad::eNotOpenForWrite;
    for (const auto& c : cases) {
        TevScheduleValue v;
        EXPECT_EQ(tevbZoneValue(ZoneStandIn{}, c.id, v), Zkad::eOk) << c.id;
        EXPECT_EQ(v, c.want) << c.id;
        // Starts with a known text, so that a lookup which cleared or half filled its output
        // before it failed would be noticed. For the ids that do not fail the text is overwritten,
        // hence the check on c.reported below.
        TevScheduleValue kept = text("kept");
        EXPECT_EQ(tevbZoneValue(failing, c.id, kept), c.reported ? failing.status : Zkad::eOk)
            << c.id;
        if (c.reported) {
            EXPECT_EQ(kept, text("kept")) << c.id;
        }
    }
    TevScheduleValue v;
    // The first id past the table of cases and the last one before it. 521 is nevertheless a
    // registered id, because the zone's table runs on to 525.
    EXPECT_EQ(tevbZoneValue(ZoneStandIn{}, 521, v), Zkad::eInvalidIndex);
    EXPECT_EQ(tevbZoneValue(ZoneStandIn{}, 499, v), Zkad::eInvalidIndex);
}

// Each id is registered once, in the order given; 601 and 526 are left to the library.
TEST(SpaceValues, RegistrationTables) {
    std::set<int32_t> space, zone;
    // insert().second is false when the id is already in the set, so a duplicate is named by the
    // message at once and does not just show up as a wrong size later.
    for (const TevbNamedProperty& p : kTevbSpaceProperties)
        EXPECT_TRUE(space.insert(p.id).second) << p.id;
    for (const TevbNamedProperty& p : kTevbZoneProperties)
        EXPECT_TRUE(zone.insert(p.id).second) << p.id;
    // The ids 600 to 619 are 20 numbers, and without 601 they are 19.
    EXPECT_EQ(space.size(), 19u);
    EXPECT_EQ(space.count(601), 0u);
    EXPECT_EQ(*space.rbegin(), 619);
    // With 500 as the lowest and 525 as the highest, 26 different ids leave no gap: 525 - 500 + 1
    // = 26.
    EXPECT_EQ(zone.size(), 26u);
    EXPECT_EQ(*zone.begin(), 500);
    EXPECT_EQ(*zone.rbegin(), 525);
}

} // namespace schedule_spacevalues_test
