/*
 * Checks a schematic pipe style through the drawing that holds it. The fixture files a new style
 * in a fresh drawing for each test and keeps only its id, so the tests open the style by that id,
 * change it, and read the result back. They cover the value list and crossing settings, a DXF
 * round trip, unit defaults and scaling, the text listing, and the sample pipe made from the
 * style.
 */
#include "runnel45/pipe/pipestyle.h"
#include "runnel45/pipe/schematicpipe.h"

#include "../frame/loaded_module.h"
#include "support/drawing.h"
#include "support/filing.h"
#include "tevbase/drawingsetup.h"
#include "tevbase/units.h"
#include "zk/db/database.h"
#include "zk/filer/dxffiler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace pipe_pipestyle_test {

namespace {

class PipeStyleTest : public ::testing::Test {
protected:
    // A fatal assertion here keeps the test body from running, so the tests can open id without
    // checking it for null.
    void SetUp() override {
        ASSERT_NE(runnelLoadedApp(), nullptr);
        id = drawing.addToNamedObjects("STYLE", new TevbDbSchematicPipeStyle);
        ASSERT_FALSE(id.isNull());
    }
    TestDrawing drawing;
    ZkDbObjectId id;
};

// The vector starts with -1.0 so that a getValueList that appended instead of replacing would fail
// the caller's comparison. A function that returns a value cannot use ASSERT, hence EXPECT.
std::vector<double> valuesOf(const TevbDbSchematicPipeStyle& style) {
    std::vector<double> values{-1.0};
    EXPECT_EQ(style.getValueList(values), Zkad::eOk);
    return values;
}

} // namespace

TEST_F(PipeStyleTest, ValuesStayDescendingAndAreRemovedWithinTolerance) {
    ZkDbObjectPointer<TevbDbSchematicPipeStyle> style(id, ZkDb::kForWrite);
    ASSERT_TRUE(style);
    EXPECT_FALSE(style->hasValues());
    struct Step {
        bool add;
        double value;
        Zkad::ErrorStatus want;
        std::vector<double> list;
    };
    // The steps share one style, so each list is the state after all steps so far and their order
    // matters. Removing 2.00000001 takes out the stored 2.0, which is 1e-8 away; asking for 2.0
    // again then fails, because only 3.0 and 1.0 are left.
    const Step steps[] = {
        {true, 2.0, Zkad::eOk, {2.0}},
        {true, 1.0, Zkad::eOk, {2.0, 1.0}},
        {true, 3.0, Zkad::eOk, {3.0, 2.0, 1.0}},
        {true, 2.0, kRunnelDuplicateValue, {3.0, 2.0, 1.0}},
        {false, 2.00000001, Zkad::eOk, {3.0, 1.0}},
        {false, 2.0, Zkad::eInvalidInput, {3.0, 1.0}},
        {false, 1.0, Zkad::eOk, {3.0}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.value);
        EXPECT_EQ(s.add ? style->addValue(s.value) : style->removeValue(s.value), s.want);
        EXPECT_EQ(valuesOf(*style.object()), s.list);
    }
    EXPECT_EQ(style->clearValues(), Zkad::eOk);
    // The steps left 3.0 in the list, so this refusal shows that clearing really emptied it.
    EXPECT_EQ(style->removeValue(3.0), Zkad::eInvalidInput);
    // The list given is kept in its own order.
    EXPECT_EQ(style->setValueList({1.0, 5.0, 1.0}), Zkad::eOk);
    EXPECT_EQ(valuesOf(*style.object()), (std::vector<double>{1.0, 5.0, 1.0}));
    // 65536 is one above the largest unsigned 16-bit value; cut to 16 bits it would pass as 0.
    EXPECT_EQ(style->setCrossingMode(65536), Zkad::eIndexOutOfRange);
    EXPECT_EQ(style->setCrossingMode(2), Zkad::eOk);
    EXPECT_EQ(style->crossingMode(), 2);
}

TEST_F(PipeStyleTest, DxfReadsValuesInDescendingOrder) {
    {
        // The inner scope closes the style for write before it is opened again for read below.
        ZkDbObjectPointer<TevbDbSchematicPipeStyle> style(id, ZkDb::kForWrite);
        ASSERT_TRUE(style);
        style->setValueList({1.0, 3.0, 1.0});
        style->setCrossingMode(1);
        style->setCrossingWidth(4.0);
    }
    ZkDbObjectPointer<TevbDbSchematicPipeStyle> style(id, ZkDb::kForRead);
    ZkDbDxfFiler out(ZkDb::kCopyFiler, drawing.get());
    ASSERT_EQ(style->dxfOutFields(&out), Zkad::eOk);
    TevbDbSchematicPipeStyle back;
    ASSERT_EQ(back.dxfInFields(&out), Zkad::eOk);
    // The list went in as 1, 3, 1; the round trip sorts it downwards and drops the second 1.0.
    EXPECT_EQ(valuesOf(back), (std::vector<double>{3.0, 1.0}));
    EXPECT_EQ(back.crossingMode(), 1);
    EXPECT_EQ(back.crossingWidth(), 4.0);
    ZkDbDxfFiler file(ZkDb::kFileFiler, drawing.get());
    EXPECT_NE(style->dxfOutFields(&file), Zkad::eOk);
}

TEST_F(PipeStyleTest, DefaultsAndScalingFollowTheDrawingsUnits) {
    {
        // The units must be set, and the setup closed, before the defaults are taken, since the
        // expected width is in millimeters.
        ZkDbObjectPointer<TevDbDrawingSetup> setup(tevDrawingSetupId(drawing.get(), true),
                                                   ZkDb::kForWrite);
        ASSERT_TRUE(setup);
        setup->setUnitCode(kTevUnitMillimeters);
    }
    ZkDbObjectPointer<TevbDbSchematicPipeStyle> style(id, ZkDb::kForWrite);
    ASSERT_EQ(style->getImpForWrite()->setDatabaseDefaults(drawing.get()), Zkad::eOk);
    EXPECT_NEAR(style->crossingWidth(), 2.5 * 2.54, 1e-12); // 2.5 tenths of an inch
    style->setValueList({2.0, 1.0});
    ASSERT_EQ(style->getImpForWrite()->convertUnits(TevScaleData(10.0)), Zkad::eOk);
    // The default 6.35 times the scale of 10 gives 63.5; the values scale with it.
    EXPECT_NEAR(style->crossingWidth(), 25.0 * 2.54, 1e-9);
    EXPECT_EQ(valuesOf(*style.object()), (std::vector<double>{20.0, 10.0}));
}

TEST_F(PipeStyleTest, ListingShowsTheCrossingOnlyWithAMode) {
    ZkDbObjectPointer<TevbDbSchematicPipeStyle> style(id, ZkDb::kForWrite);
    // Each call lists into a new writer, so it sees the style as it is at that moment.
    auto has = [&](const std::string& text) {
        TevListWriter out;
        style->getImpForRead()->list(out);
        for (const std::string& line : out.lines())
            if (line.find(text) != std::string::npos) return true;
        return false;
    };
    EXPECT_FALSE(has("Crossing width"));
    EXPECT_FALSE(has("Crossing mode"));
    style->setCrossingMode(2);
    EXPECT_TRUE(has("Crossing mode: Break lower pipes"));
    EXPECT_TRUE(has("Crossing width"));
}

// Lengths list in the base listing's default form, every digit of four places kept.
TEST_F(PipeStyleTest, ListingShowsLengthsInTheDefaultForm) {
    ZkDbObjectPointer<TevbDbSchematicPipeStyle> style(id, ZkDb::kForWrite);
    style->setCrossingMode(1);
    style->setCrossingWidth(1234.5678);
    style->addValue(2.5);
    TevListWriter out;
    style->getImpForRead()->list(out);
    const auto& lines = out.lines();
    // Whole lines are compared here, so a thousands separator or a dropped trailing zero would
    // fail.
    for (const char* line : {"Crossing width: 1234.5678", "Value: 2.5000"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
}

TEST_F(PipeStyleTest, TheSampleIsAPipeOfTwoLinesOfTheStyle) {
    ZkDbObjectPointer<TevbDbSchematicPipeStyle> style(id, ZkDb::kForRead);
    std::unique_ptr<TevbDbSchematicPipe> sample(style->createSampleEntity());
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(sample->segmentCount(), 2);
    EXPECT_EQ(sample->getStyleId(), id);
    std::vector<ZkGePoint3d> vertices;
    ASSERT_EQ(sample->getVertices(vertices), Zkad::eOk);
    // Two segments give three vertices because the joint between them counts once.
    ASSERT_EQ(vertices.size(), 3u);
    EXPECT_TRUE(vertices[1].isEqualTo(ZkGePoint3d(30, 0, 0)));
    EXPECT_TRUE(vertices[2].isEqualTo(ZkGePoint3d(60, 30, 0)));
}

} // namespace pipe_pipestyle_test
