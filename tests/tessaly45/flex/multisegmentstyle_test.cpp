/*
 * Checks how a style's list of per-segment records grows, answers and empties. Setters called with
 * an index past the end lengthen the list, and the tests then read it back in two ways. Reads by
 * index on the style answer a zero or null default past the end, while the profile lookups on its
 * implementation object fall back to record 0.
 */
#include "tessaly45/flex/multisegmentstyle.h"

#include "support/drawing.h"
#include "tessaly45/definitions/partstyledata.h"

#include <gtest/gtest.h>

namespace flex_multisegmentstyle_test {

TEST(TevbMultiSegmentStyle, ASetterGrowsTheListWithDefaultRecords) {
    TestDrawing d;
    TevbDbMultiSegmentStyle style;
    // On an empty list, index 2 makes three records: 0 and 1 are filled with defaults and 2 holds
    // 0.75.
    ASSERT_EQ(style.setStartRotationAt(0.75, 2), Zkad::eOk);
    ASSERT_EQ(style.getPartStyleDataCount(), 3);
    for (int32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const TevbPartStyleData* r = style.getImpForRead()->getPartStyleDataAt(i);
        ASSERT_TRUE(r);
        EXPECT_TRUE(r->getStartProfileId().isNull());
        EXPECT_EQ(r->getStartRotation(), 0.0);
        // The stored end rotation is a marker rather than 0.0, so an end value never set can be
        // told from one set to zero.
        EXPECT_EQ(r->storedEndRotation(), kTevbPartStyleUnsetRotation);
        EXPECT_EQ(r->getDimension(), 0.0);
    }
    // End values fall back to the start ones.
    EXPECT_EQ(style.getEndRotationAt(2), 0.75);
    ZkDbObjectId id;
    EXPECT_TRUE(style.getEndProfileIdAt(id, 1).isNull());
    EXPECT_EQ(style.setStartRotationAt(1.0, -1), Zkad::eInvalidInput);
    EXPECT_EQ(style.getPartStyleDataCount(), 3);
}

TEST(TevbMultiSegmentStyle, ReadsPastTheRecordsAnswerNothing) {
    TestDrawing d;
    TevbDbMultiSegmentStyle style;
    EXPECT_EQ(style.getDimensionAt(0), 0.0);
    ASSERT_EQ(style.setStartRotationAt(0.5, 2), Zkad::eOk);
    struct Case {
        int32_t index;
        double rotation;
    };
    // Index 2 is the last record and 3 the first past it. A 0.0 answer alone does not tell a
    // missing record from a default one.
    for (const Case& c : {Case{2, 0.5}, Case{3, 0.0}, Case{4, 0.0}, Case{-1, 0.0}}) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(style.getStartRotationAt(c.index), c.rotation);
    }
}

TEST(TevbMultiSegmentStyle, MembersGetRecordZeroForSegmentsPastTheList) {
    TestDrawing d;
    TevbDbMultiSegmentStyle style;
    const TevbImpMultiSegmentStyle* imp = style.getImpForRead();
    ZkDbObjectId out;
    EXPECT_EQ(imp->getStartProfileId(5, out), Zkad::eInvalidInput); // no records
    // A record with a null start profile answers 3 too.
    ASSERT_EQ(style.setDimensionAt(4.0, 0), Zkad::eOk);
    EXPECT_EQ(imp->getStartProfileId(5, out), Zkad::eInvalidInput);
    const ZkDbObjectId profile = d.get()->blockTableId(); // any id stands for a profile here
    ASSERT_EQ(style.setStartProfileIdAt(profile, 0), Zkad::eOk);
    ASSERT_EQ(imp->getStartProfileId(5, out), Zkad::eOk);
    EXPECT_EQ(out, profile);
    // No end profile was set, so this lookup goes from segment 5 to record 0 and from there to its
    // start profile.
    ASSERT_EQ(imp->getEndProfileId(5, out), Zkad::eOk);
    EXPECT_EQ(out, profile);
    // A negative index names no segment: 3, the output left alone.
    out = ZkDbObjectId();
    EXPECT_EQ(imp->getStartProfileId(-1, out), Zkad::eInvalidInput);
    EXPECT_EQ(imp->getEndProfileId(-1, out), Zkad::eInvalidInput);
    EXPECT_TRUE(out.isNull());
}

TEST(TevbMultiSegmentStyle, RemovingAllRecordsEmptiesTheList) {
    TestDrawing d;
    TevbDbMultiSegmentStyle style;
    ASSERT_EQ(style.setDimensionAt(1.0, 4), Zkad::eOk);
    ASSERT_EQ(style.getPartStyleDataCount(), 5);
    EXPECT_EQ(style.removeAllPartStyleData(), Zkad::eOk);
    EXPECT_EQ(style.getPartStyleDataCount(), 0);
}

} // namespace flex_multisegmentstyle_test
