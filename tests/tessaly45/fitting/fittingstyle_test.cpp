/*
 * Checks how a fitting style works out its dimensions, grows its per-segment records, converts
 * units and serves a fitting definition that points to it. Half of the tests drive a bare
 * implementation object with no database; the rest put a database object into a fresh drawing and
 * reach it by id, so no state passes between tests. In the definition tests the style is filled
 * first, then set on the drawing's default definition, and only then are connection dimensions and
 * frames asked for, since the answers come through that link.
 */
#include "tessaly45/fitting/fittingstyle.h"

#include "support/drawing.h"
#include "tessaly45/definitions/partcatalogdata.h"
#include "tessaly45/definitions/partstyledata.h"
#include "tessaly45/fitting/fittingdef.h"
#include "tessaly45/run/runsupport.h"
#include "tevbase/impobj.h"
#include "zk/db/database.h"
#include "zk/filer/dwgfiler.h"

#include <gtest/gtest.h>

#include <memory>

namespace fitting_fittingstyle_test {

namespace {

// Zero stands for an unset dimension. Records are made in rising index order, all with the same
// dimension; with records at 0 none is made and recordDimension has no effect.
std::unique_ptr<TevbImpFittingStyle> styleWith(double d1, double d2, double d3, double d4,
                                               int records, double recordDimension) {
    auto style = std::make_unique<TevbImpFittingStyle>();
    EXPECT_EQ(style->setDimension1(d1), Zkad::eOk);
    EXPECT_EQ(style->setDimension2(d2), Zkad::eOk);
    EXPECT_EQ(style->setDimension3(d3), Zkad::eOk);
    EXPECT_EQ(style->setDimension4(d4), Zkad::eOk);
    for (int i = 0; i < records; ++i)
        EXPECT_EQ(style->setDimensionAt(recordDimension, i), Zkad::eOk);
    return style;
}

} // namespace

// A zero dimension takes the resolved value of the one before it, and dimension 1 takes record 0's
// dimension. For {0, 3, 0, 5} with a record of 2.5, the first becomes 2.5, the third copies the 3
// and the 5 stands. In the "gaps" case the record plays no part, because dimension 1 is already 4.
TEST(FittingStyle, DimensionsFallBackToTheOneBefore) {
    struct Case {
        const char* name;
        double d[4];
        int records;
        double expected[4];
    };
    const Case cases[] = {
        {"all zero, one record", {0, 0, 0, 0}, 1, {2.5, 2.5, 2.5, 2.5}},
        {"all zero, no record", {0, 0, 0, 0}, 0, {0, 0, 0, 0}},
        {"gaps", {4, 0, 6, 0}, 1, {4, 4, 6, 6}},
        {"first from the record", {0, 3, 0, 5}, 1, {2.5, 3, 3, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto style = styleWith(c.d[0], c.d[1], c.d[2], c.d[3], c.records, 2.5);
        EXPECT_EQ(style->getDimension1(), c.expected[0]);
        EXPECT_EQ(style->getDimension2(), c.expected[1]);
        EXPECT_EQ(style->getDimension3(), c.expected[2]);
        EXPECT_EQ(style->getDimension4(), c.expected[3]);
    }
}

// Codes 1 to 4 pick the dimension of that number, as 2 and 4 show; code 7, beyond them, answers
// dimension 1, while 0 is refused.
TEST(FittingStyle, DimensionCodesAreConnections) {
    auto style = styleWith(1, 2, 3, 4, 0, 0);
    struct Case {
        int32_t code;
        Zkad::ErrorStatus status;
        double value;
    };
    for (const Case& c : {Case{4, Zkad::eOk, 4}, Case{7, Zkad::eOk, 1}, Case{2, Zkad::eOk, 2},
                          Case{0, Zkad::eInvalidInput, -9}}) {
        SCOPED_TRACE(c.code);
        // The start value of -9 is no dimension of this style, so finding it again after the
        // refused code proves that a failing call leaves the output alone.
        double out = -9;
        EXPECT_EQ(style->getDimension(c.code, out), c.status);
        EXPECT_EQ(out, c.value);
    }
}

// Three different numbers tell the sources apart: 7.5 on the style, 1.0 as the record's dimension
// and 99 as the record's connector dimension. Both getters must answer 7.5.
TEST(FittingStyle, ConnectorDimensionOfTheDatabaseObjectIsTheDimension) {
    TestDrawing d;
    auto* style = new TevbDbFittingStyle;
    const ZkDbObjectId id = d.addToNamedObjects("Style", style);
    ZkDbObjectPointer<TevbDbFittingStyle> open(id, ZkDb::kForWrite);
    ASSERT_TRUE(open);
    ASSERT_EQ(open->setDimension1(7.5), Zkad::eOk);
    // This makes record 0, which has to exist before its part style data is dereferenced on the
    // next line.
    ASSERT_EQ(open->setDimensionAt(1.0, 0), Zkad::eOk);
    open->getPartStyleDataAt(0)->setConnectorDimension(99.0);
    double a = 0, b = 0;
    ASSERT_EQ(open->getConnectorDimension(1, a), Zkad::eOk);
    ASSERT_EQ(open->getDimension(1, b), Zkad::eOk);
    EXPECT_EQ(a, 7.5);
    EXPECT_EQ(b, 7.5);
}

TEST(FittingStyle, GrowingSettersMakeTheRecordsUpToTheIndex) {
    TevbImpFittingStyle style;
    // Index 2 on an empty style makes records 0, 1 and 2, hence the count of 3; the two that were
    // not asked for hold a dimension of 0.
    ASSERT_EQ(style.setDimensionAt(3.0, 2), Zkad::eOk);
    ASSERT_EQ(style.getPartStyleDataCount(), 3);
    EXPECT_EQ(style.getDimensionAt(2), 3.0);
    EXPECT_EQ(style.getDimensionAt(0), 0.0);
    // The new records' end rotations follow their start ones.
    ASSERT_EQ(style.setStartRotationAt(0.5, 1), Zkad::eOk);
    EXPECT_EQ(style.getEndRotationAt(1), 0.5);
    EXPECT_EQ(style.getDimensionAt(7), 0.0);
    ZkDbObjectId id;
    EXPECT_EQ(style.getStartProfileIdAt(9, id), Zkad::eOk);
    EXPECT_TRUE(id.isNull());
    // The record queries past the end take record 0; without a profile they answer 3.
    EXPECT_EQ(style.getStartProfileId(9, id), Zkad::eInvalidInput);
    // A style with no records at all has no record 0 to fall back on, and gives the same status.
    EXPECT_EQ(TevbImpFittingStyle().getStartProfileId(0, id), Zkad::eInvalidInput);
    // A negative connector index names no record, not record 0.
    double dimension = 7.0;
    // Presetting 7.0 separates a written zero from an untouched output: index 0 succeeds and
    // writes 0.0, index -1 fails and leaves 7.0.
    EXPECT_EQ(style.getConnectorDimension(0, dimension), Zkad::eOk);
    EXPECT_EQ(dimension, 0.0);
    dimension = 7.0;
    EXPECT_EQ(style.getConnectorDimension(-1, dimension), Zkad::eInvalidInput);
    EXPECT_EQ(dimension, 7.0);
}

TEST(FittingStyle, NullPartCatalogDataIsRefusedAndTheDataKept) {
    TestDrawing d;
    TevbImpFittingStyle style;
    // Kept to compare by address later: the refused call must leave this very object in place, not
    // an equal replacement.
    TevbPartCatalogData* held = style.getPartCatalogData();
    ASSERT_NE(held, nullptr);
    ASSERT_EQ(held->setPartType(3), Zkad::eOk);
    EXPECT_EQ(style.setPartCatalogData(nullptr), Zkad::eNullObjectPointer);
    EXPECT_EQ(style.getPartCatalogData(), held);
    // Copy, filing and unit conversion still find the data.
    TevbImpFittingStyle copy;
    ASSERT_EQ(copy.copyFrom(&style), Zkad::eOk);
    EXPECT_EQ(copy.getPartSubtype(), style.getPartSubtype());
    ZkDbDwgFiler filer(ZkDb::kFileFiler, d.get());
    EXPECT_EQ(style.dwgOutFields(&filer), Zkad::eOk);
    EXPECT_EQ(style.convertUnits(TevScaleData(25.4)), Zkad::eOk);
}

TEST(FittingStyle, UnitConversionScalesDimensionsNotTheAngle) {
    auto style = styleWith(1, 2, 3, 4, 0, 0);
    // Read before the conversion, so the later check compares the angle with itself; it is a
    // quarter turn in radians, and scaling it would bend the fitting.
    const double angle = style->getAngle();
    ASSERT_EQ(style->convertUnits(TevScaleData(25.4)), Zkad::eOk);
    EXPECT_DOUBLE_EQ(style->getDimension1(), 25.4);
    EXPECT_DOUBLE_EQ(style->getDimension4(), 101.6);
    EXPECT_EQ(style->getAngle(), angle);
    EXPECT_DOUBLE_EQ(angle, 1.5707963267948966);
}

// A definition answers its connections' dimensions through its style: the dimension near
// connection 2 is the style's dimension 2.
TEST(FittingStyle, DefinitionAsksItsStyleByConnectionNumber) {
    TestDrawing d;
    auto* style = new TevbDbFittingStyle;
    const ZkDbObjectId styleId = d.addToNamedObjects("Style", style);
    {
        // The inner block ends the write open of the style before the definition has to read it.
        // The three dimensions differ so that an answer from the wrong connection shows.
        ZkDbObjectPointer<TevbDbFittingStyle> open(styleId, ZkDb::kForWrite);
        open->setDimension1(1.0);
        open->setDimension2(2.0);
        open->setDimension3(3.0);
    }
    TevbDictFittingDef dict(d.get());
    const ZkDbObjectId defId = dict.getDefaultId();
    ZkDbObjectPointer<TevbDbFittingDef> def(defId, ZkDb::kForWrite);
    ASSERT_TRUE(def);
    ASSERT_EQ(def->setFittingStyleId(styleId), Zkad::eOk);
    // The point comes from the definition itself, so connection 2 is the nearest at distance zero,
    // wherever the default definition places it.
    ZkGePoint3d p2;
    ASSERT_EQ(def->getConnectionPoint(2, p2), Zkad::eOk);
    double value = 0;
    ASSERT_EQ(def->getDimensionAtNearestConnection(p2, value), Zkad::eOk);
    EXPECT_EQ(value, 2.0);
    ASSERT_EQ(def->getDimension(3, value), Zkad::eOk);
    EXPECT_EQ(value, 3.0);
}

// A connection's frame: its profile from the style's record of the segment, its X direction the
// segment's rotation carried across the connection direction, mapped by the definition's frame.
TEST(FittingStyle, ConnectionFramesTakeTheStylesProfilesAndTheSegmentsRotation) {
    TestDrawing d;
    ZkDbObjectId round;
    ASSERT_EQ(tevbRunDefaultProfileDef(d.get(), false, round), Zkad::eOk);
    const ZkDbObjectId styleId = d.addToNamedObjects("Style", new TevbDbFittingStyle);
    {
        ZkDbObjectPointer<TevbDbFittingStyle> style(styleId, ZkDb::kForWrite);
        // Only record 0 gets a profile, which is what lets the check on connection 3 below show
        // the fallback.
        ASSERT_EQ(style->setStartProfileIdAt(round, 0), Zkad::eOk);
    }
    TevbDictFittingDef dict(d.get());
    ZkDbObjectPointer<TevbDbFittingDef> def(dict.getDefaultId(), ZkDb::kForWrite);
    ASSERT_TRUE(def);
    ASSERT_EQ(def->setFittingStyleId(styleId), Zkad::eOk);
    ASSERT_EQ(def->setSegmentStartRotation(1.5707963267948966, 0), Zkad::eOk);
    ZkDbObjectId profile;
    ZkGeVector3d direction, x;
    ASSERT_EQ(def->getConnectionFrame(1, profile, direction, x), Zkad::eOk);
    EXPECT_EQ(profile, round);
    EXPECT_TRUE(direction.isEqualTo(-ZkGeVector3d::kXAxis, ZkGeTol(1e-9, 1e-9)));
    // The plane across -X has X axis +Y (arbitrary-axis rule) and Y axis -Z; a quarter turn
    // carries the X direction onto -Z.
    EXPECT_TRUE(x.isPerpendicularTo(direction));
    EXPECT_TRUE(x.isEqualTo(-ZkGeVector3d::kZAxis, ZkGeTol(1e-9, 1e-9)) ||
                x.isEqualTo(ZkGeVector3d::kZAxis, ZkGeTol(1e-9, 1e-9)));
    ZkGeMatrix3d m;
    ASSERT_EQ(def->getConnectionMatrix(1, m), Zkad::eOk);
    EXPECT_TRUE(m.getCsOrigin().isEqualTo(ZkGePoint3d(-9, 0, 0), ZkGeTol(1e-9, 1e-9)));
    // A determinant of 1 means the frame is right-handed and unscaled; a mirrored one would give
    // -1.
    EXPECT_NEAR(m.det(), 1.0, 1e-9);
    // Connection 3 (the end of leg 2) has no record of its own: record 0 is taken.
    ASSERT_EQ(def->getConnectionFrame(3, profile, direction, x), Zkad::eOk);
    EXPECT_EQ(profile, round);
    // The default definition has three connections, so number 4 is the first one past the end.
    EXPECT_EQ(def->getConnectionFrame(4, profile, direction, x), Zkad::eInvalidInput);
}

// A unit conversion with a scale of 1 changes no length: it leaves the style, its records and
// its part data untouched (not even marked modified); another scale converts them.
TEST(FittingStyle, AUnitScaleLeavesTheStyleUntouched) {
    TestDrawing d;
    const ZkDbObjectId id = d.addToNamedObjects("Style", new TevbDbFittingStyle);
    {
        // Set in an open of its own, so that this change does not count as a modification in the
        // next open, where the flag is tested.
        ZkDbObjectPointer<TevbDbFittingStyle> style(id, ZkDb::kForWrite);
        ASSERT_EQ(style->getImpForWrite()->setDimension1(2.0), Zkad::eOk);
    }
    {
        ZkDbObjectPointer<TevbDbFittingStyle> style(id, ZkDb::kForWrite);
        ASSERT_EQ(style->convertUnits(TevScaleData(1.0)), Zkad::eOk);
        EXPECT_FALSE(style->isModifiedInOpen());
        EXPECT_EQ(style->getImpForRead()->getDimension1(), 2.0);
    }
    ZkDbObjectPointer<TevbDbFittingStyle> style(id, ZkDb::kForWrite);
    ASSERT_EQ(style->convertUnits(TevScaleData(25.4)), Zkad::eOk);
    EXPECT_TRUE(style->isModifiedInOpen());
    // 2.0 times 25.4 is 50.8, which also shows that the earlier unit scale left the stored 2.0 as
    // it was.
    EXPECT_DOUBLE_EQ(style->getImpForRead()->getDimension1(), 50.8);
}

} // namespace fitting_fittingstyle_test
