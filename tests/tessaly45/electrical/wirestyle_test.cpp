/*
 * Checks wire styles against real drawing databases: their unit-dependent defaults, DWG and DXF
 * filing, the values their setters refuse, and the sample wire they make. A test usually puts a
 * style into a fresh drawing's wire style dictionary through placeStyle, keeps only the id, and
 * reopens the style for read or write as the step needs. The filing tests write fields into an
 * in-memory filer, rewind it and read it back, so the order of writes is part of what they check.
 * Several tests rely on a newly placed style starting with option value 2.
 */
#include "tessaly45/electrical/wirestyle.h"

#include "support/drawing.h"
#include "support/samplelayer.h"
#include "tessaly45/definitions/partcatalogdata.h"
#include "tessaly45/electrical/wire.h"
#include "tessaly45/geometry/symbolblocks.h"
#include "tevbase/collection.h"
#include "tevbase/drawingsetup.h"
#include "tevbase/geo.h"
#include "tevbase/layerkey.h"
#include "tevbase/units.h"
#include "zk/db/database.h"
#include "zk/db/symboltable.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

#include <gtest/gtest.h>

#include <cmath>

namespace electrical_wirestyle_test {

namespace {

// The assertion sits in a void helper, so a failed open leaves only this function. The calling
// test goes on with the drawing's units unchanged.
void setUnits(ZkDbDatabase* db, int code) {
    ZkDbObjectPointer<TevDbDrawingSetup> setup(tevDrawingSetupId(db, true), ZkDb::kForWrite);
    ASSERT_TRUE(setup);
    setup->setUnitCode(code);
}

// The new style is still open after the dictionary takes it, so it is closed here to let the tests
// reopen it by id. The check is an EXPECT because gtest's ASSERT macros cannot be used in a
// function that returns a value. A test that needs two styles in one drawing passes its own keys.
ZkDbObjectId placeStyle(TestDrawing& d, const std::string& key = "Wires") {
    TevbDictWireStyle dict(d.get());
    ZkDbObjectId id;
    auto* style = new TevbDbWireStyle;
    EXPECT_EQ(dict.add(key, style, id), Zkad::eOk);
    style->close();
    return id;
}

} // namespace

TEST(WireStyle, DatabaseDefaultsFollowTheDrawingsUnits) {
    // Each u is the same quarter inch: 0.25 × 25.4 = 6.35 mm, 0.00635 m, and 0.25 / 12 ft.
    struct Case {
        int code;
        double u; // 2.5 tenths of an inch in drawing units
    } cases[] = {{kTevUnitMillimeters, 6.35},
                 {kTevUnitMeters, 0.00635},
                 {kTevUnitInches, 0.25},
                 {kTevUnitFeet, 0.25 / 12.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        TestDrawing d;
        // The units must be set before setDatabaseDefaults runs, because the sizes it stores
        // depend on them.
        setUnits(d.get(), c.code);
        const ZkDbObjectId id = placeStyle(d);
        ZkDbObjectPointer<TevbDbWireStyle> style(id, ZkDb::kForWrite);
        ASSERT_TRUE(style);
        ASSERT_EQ(style->setDatabaseDefaults(d.get()), Zkad::eOk);
        ZkDbObjectId tick, arrow;
        // These calls come after the defaults were set, so the id comparisons below hold only if
        // they return the blocks the style already refers to.
        ASSERT_EQ(tevbEnsureTickMarkLineBlock(tick, d.get()), Zkad::eOk);
        ASSERT_EQ(tevbEnsureClosedBlankArrowBlock(arrow, d.get()), Zkad::eOk);
        for (int g = 1; g <= 4; ++g) {
            EXPECT_NEAR(style->getTickScale(g), c.u, 1e-12) << g;
            EXPECT_EQ(style->getTickBlockId(g), tick) << g;
            // Groups 1 and 2 lean forward, groups 3 and 4 back.
            EXPECT_DOUBLE_EQ(style->getTickRotation(g),
                             g <= 2 ? kTevTickForwardAngle : kTevTickBackAngle);
        }
        EXPECT_EQ(style->getArrowBlockId(), arrow);
        EXPECT_NEAR(style->getArrowScale(), c.u, 1e-12);
        EXPECT_NEAR(style->getCrossingSize(), c.u, 1e-12);
        EXPECT_NEAR(style->getJunctionScale(), c.u, 1e-12);
        // Tick spacing and the first two gaps are a quarter of u, 1.5875 in a millimeter drawing,
        // while the gap after group 3 is the full u.
        EXPECT_NEAR(style->getTickSpacing(), c.u / 4, 1e-12);
        EXPECT_NEAR(style->getGapAfterGroup1(), c.u / 4, 1e-12);
        EXPECT_NEAR(style->getGapAfterGroup2(), c.u / 4, 1e-12);
        EXPECT_NEAR(style->getGapAfterGroup3(), c.u, 1e-12);
        EXPECT_EQ(style->getOptions(), 2);
    }
}

TEST(WireStyle, OlderTickVectorsReadAsScaleAndRotationAndConvertAfterOpening) {
    TestDrawing d;
    // A version-39 style as an older drawing file holds it.
    ZkDbDwgFiler f(ZkDb::kFileFiler, d.get());
    {
        // The stream is positional: base class fields first, then this class's version number,
        // then the embedded part data. Moving or dropping one write shifts everything the reader
        // takes after it.
        TevbImpMultiSegmentStyle base;
        ASSERT_EQ(base.dwgOutFields(&f), Zkad::eOk);
        f.writeInt16(39);
        TevbPartCatalogData data;
        ASSERT_EQ(tevDwgOutEmbedded(&f, data), Zkad::eOk);
        f.writeHardPointerId(ZkDbObjectId());
        f.writeScale3d(ZkGeScale3d(3.0, 3.0, 3.0)); // arrow
        // Each tick is stored as a vector whose x and y give length and angle: (1, 1) reads as
        // scale √2 at 45 degrees, (0, 2) as scale 2 at a quarter turn, (-1, 0) as a half turn. The
        // z of 1 must not count, or the first scale would be √3.
        f.writeScale3d(ZkGeScale3d(1.0, 1.0, 1.0)); // ticks 1 to 3
        f.writeScale3d(ZkGeScale3d(0.0, 2.0, 1.0));
        f.writeScale3d(ZkGeScale3d(-1.0, 0.0, 1.0));
        // The index starts at 0 here but the getters count groups from 1, so group 3 reads back
        // "D2" and a tick count of 2 + 2 = 4.
        for (int g = 0; g < 3; ++g) {
            f.writeString("A" + std::to_string(g));
            f.writeString("B" + std::to_string(g));
            f.writeString("D" + std::to_string(g));
            f.writeUInt16(static_cast<uint16_t>(g + 2));
        }
        f.writeDouble(7.5); // group 3 value
        f.writeUInt16(1);   // crossing mode
        f.writeDouble(0.5); // crossing size
        f.writeHardPointerId(ZkDbObjectId());
        f.writeScale3d(ZkGeScale3d(4.0, 4.0, 4.0)); // junction
        f.writeUInt16(9);                           // crossing priority (from 34)
    }
    f.rewind();
    auto* style = new TevbDbWireStyle;
    TevbImpWireStyle* imp = style->getImpForWrite();
    ASSERT_EQ(imp->dwgInFields(&f), Zkad::eOk);
    // Reaching the end shows that the reader took exactly the fields of version 39, none left
    // over.
    EXPECT_TRUE(f.atEnd());
    EXPECT_NEAR(imp->getTickScale(1), std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(imp->getTickRotation(1), std::atan2(1.0, 1.0), 1e-12);
    EXPECT_NEAR(imp->getTickScale(2), 2.0, 1e-12);
    EXPECT_NEAR(imp->getTickRotation(2), kTevQuarterTurn, 1e-12);
    EXPECT_NEAR(imp->getTickRotation(3), kTevHalfTurn, 1e-12);
    EXPECT_EQ(imp->getArrowScale(), 3.0);
    EXPECT_EQ(imp->getJunctionScale(), 4.0);
    EXPECT_EQ(imp->getCrossingPriority(), 9);
    EXPECT_EQ(imp->getGroupDefaultText(3), "D2");
    EXPECT_EQ(imp->getGroupTickCount(3), 4);
    // Reading alone does not finish the upgrade. The style stays marked until convertLegacyData
    // runs with a database, which also gives the tick marks their block.
    EXPECT_TRUE(imp->isConversionPending());

    TevbDictWireStyle dict(d.get());
    ZkDbObjectId id;
    ASSERT_EQ(dict.add("Old", style, id), Zkad::eOk);
    style->setOneArrowPerCircuit(true);
    ASSERT_EQ(style->convertLegacyData(d.get()), Zkad::eOk);
    ZkDbObjectId tick;
    ASSERT_EQ(tevbEnsureTickMarkLineBlock(tick, d.get()), Zkad::eOk);
    EXPECT_FALSE(style->isConversionPending());
    // 3 is the bits for ticks on wires (1) and on home runs (2). The one-arrow option set just
    // before the conversion leaves no further bit in the result.
    EXPECT_EQ(style->getOptions(), 3);
    // The old data held only three ticks, yet the fourth group gets the block as well.
    for (int g = 1; g <= 4; ++g)
        EXPECT_EQ(style->getTickBlockId(g), tick);
    // No object pointer holds this style, so it has to be closed by hand.
    style->close();
}

TEST(WireStyle, DxfKeepsWhatItWritesAndLeavesTheRestAsItWas) {
    TestDrawing d;
    const ZkDbObjectId a = placeStyle(d, "A");
    const ZkDbObjectId b = placeStyle(d, "B");
    ZkDbObjectId block;
    ASSERT_EQ(tevbEnsureTickMarkTeeBlock(block, d.get()), Zkad::eOk);
    ZkDbObjectPointer<TevbDbWireStyle> src(a, ZkDb::kForWrite);
    ZkDbObjectPointer<TevbDbWireStyle> dst(b, ZkDb::kForWrite);
    ASSERT_TRUE(src && dst);
    // Every group gets its own texts and a count from 11 to 14, so values landing in the wrong
    // group would show.
    for (int g = 1; g <= 4; ++g) {
        src->setGroupTextA(g, "a" + std::to_string(g));
        src->setGroupTextB(g, "b" + std::to_string(g));
        src->setGroupTickCount(g, static_cast<uint16_t>(10 + g));
    }
    src->setGroup1Value(1.5);
    src->setGroup2ValueA(2.5);
    src->setGroup2ValueB(3.5);
    src->setGroup3Value(4.5);
    src->setCrossingMode(2);
    src->setCrossingSize(0.75);
    src->setCrossingPriority(7);
    ASSERT_EQ(src->setArrowBlockId(block), Zkad::eOk);
    ASSERT_EQ(src->setJunctionBlockId(block), Zkad::eOk);
    // These two values must not reach dst. They differ from what dst holds, so a 9.0 read back
    // would show that they had travelled.
    src->setTickScale(1, 9.0);
    src->setTickSpacing(9.0);
    // What the reader keeps of its own.
    dst->setTickScale(1, 0.125);
    dst->setTickRotation(2, 0.25);
    dst->setTickSpacing(0.5);
    dst->setGapAfterGroup(3, 0.625);
    // This takes dst's options from 2 to 3 while src stays at 2, so taking over the source's
    // options would show at the end.
    dst->setTicksOnWires(true);

    ZkDbDxfFiler filer(ZkDb::kCopyFiler, d.get());
    ASSERT_EQ(src->dxfOutFields(&filer), Zkad::eOk);
    filer.rewind();
    ASSERT_EQ(dst->dxfInFields(&filer), Zkad::eOk);
    for (int g = 1; g <= 4; ++g) {
        EXPECT_EQ(dst->getGroupTextA(g), "a" + std::to_string(g));
        EXPECT_EQ(dst->getGroupTextB(g), "b" + std::to_string(g));
        EXPECT_EQ(dst->getGroupTickCount(g), 10 + g);
    }
    EXPECT_EQ(dst->getGroup1Value(), 1.5);
    EXPECT_EQ(dst->getGroup2ValueA(), 2.5);
    EXPECT_EQ(dst->getGroup2ValueB(), 3.5);
    EXPECT_EQ(dst->getGroup3Value(), 4.5);
    EXPECT_EQ(dst->getCrossingMode(), 2);
    EXPECT_EQ(dst->getCrossingSize(), 0.75);
    EXPECT_EQ(dst->getCrossingPriority(), 7);
    EXPECT_EQ(dst->getArrowBlockId(), block);
    EXPECT_EQ(dst->getJunctionBlockId(), block);
    EXPECT_EQ(dst->getTickScale(1), 0.125);
    EXPECT_EQ(dst->getTickRotation(2), 0.25);
    EXPECT_EQ(dst->getTickSpacing(), 0.5);
    EXPECT_EQ(dst->getGapAfterGroup(3), 0.625);
    EXPECT_EQ(dst->getOptions(), 3);
}

TEST(WireStyle, SettersGuardTheirValues) {
    TestDrawing d;
    const ZkDbObjectId id = placeStyle(d);
    ZkDbObjectId layer;
    {
        // Layer "0" exists in every drawing, which makes it a handy valid id of the wrong kind of
        // object. The scope closes the layer table again once the id is known.
        ZkDbObjectPointer<ZkDbSymbolTable> layers(d.db().layerTableId(), ZkDb::kForRead);
        ASSERT_TRUE(layers);
        ASSERT_EQ(layers->getAt("0", layer), Zkad::eOk);
    }
    ZkDbObjectId block;
    ASSERT_EQ(tevbEnsureTickMarkLineBlock(block, d.get()), Zkad::eOk);
    {
        ZkDbObjectPointer<TevbDbWireStyle> style(id, ZkDb::kForWrite);
        ASSERT_TRUE(style);
        ASSERT_EQ(style->setArrowBlockId(block), Zkad::eOk);
        // A layer is no block: refused, the block kept; every block setter alike.
        EXPECT_EQ(style->setArrowBlockId(layer), Zkad::eNotABodyWrapper);
        EXPECT_EQ(style->getArrowBlockId(), block);
        EXPECT_EQ(style->setJunctionBlockId(layer), Zkad::eNotABodyWrapper);
        EXPECT_EQ(style->setTickBlockId3(layer), Zkad::eNotABodyWrapper);
        // A null id is accepted, unlike an id of the wrong type, so a style can be left without an
        // arrow block.
        EXPECT_EQ(style->setArrowBlockId(ZkDbObjectId()), Zkad::eOk);
        // Groups run from 1 to 4; an index outside that is refused even with a valid block.
        EXPECT_EQ(style->setTickBlockId(5, block), Zkad::eInvalidIndex);
    }
    {
        // An option setter marks the style modified even when its bit already stands.
        ZkDbObjectPointer<TevbDbWireStyle> style(id, ZkDb::kForWrite);
        ASSERT_TRUE(style);
        ASSERT_EQ(style->getOptions(), 2);
        // The flag belongs to the current opening. The setters in the scope above changed the
        // style, but it has been closed since and starts unmodified here.
        EXPECT_FALSE(style->isModifiedInOpen());
        EXPECT_EQ(style->setTicksOnHomeRuns(true), Zkad::eOk);
        EXPECT_EQ(style->getOptions(), 2);
        EXPECT_TRUE(style->isModifiedInOpen());
    }
    {
        // The display asks the crossing priority of a style it holds for read.
        ZkDbObjectPointer<TevbDbWireStyle> style(id, ZkDb::kForRead);
        ASSERT_TRUE(style);
        EXPECT_EQ(style->getCrossingPriority(), 1);
    }
}

TEST(WireStyle, AStyleWithoutPartDataCopiesAuditsAndFilesAsAnEmptyRecord) {
    TestDrawing d;
    const ZkDbObjectId id = placeStyle(d);
    ZkDbObjectPointer<TevbDbWireStyle> style(id, ZkDb::kForWrite);
    ASSERT_TRUE(style);
    // Null is a permitted state in memory, so the steps below must cope with a style that has no
    // part data.
    ASSERT_EQ(style->setPartCatalogData(nullptr), Zkad::eOk);
    EXPECT_EQ(style->getPartCatalogData(), nullptr);
    style->setGroupTextA(1, "kept");
    TevbImpWireStyle* imp = style->getImpForWrite();
    EXPECT_EQ(imp->setObjectDefaults(style.object()), Zkad::eOk);
    TevbImpWireStyle copy;
    EXPECT_EQ(copy.copyFrom(imp), Zkad::eOk);
    // The copy gets an empty record with no fields instead of the source's null, and the group
    // text shows that the other data still comes across.
    ASSERT_NE(copy.getPartCatalogData(), nullptr);
    EXPECT_EQ(copy.getPartCatalogData()->getFieldCount(), 0);
    EXPECT_EQ(copy.getGroupTextA(1), "kept");
    ZkDbDwgFiler f(ZkDb::kCopyFiler, d.get());
    ASSERT_EQ(imp->dwgOutFields(&f), Zkad::eOk);
    f.rewind();
    TevbImpWireStyle back;
    ASSERT_EQ(back.dwgInFields(&f), Zkad::eOk);
    // The missing part data must still take its place in the stream, otherwise the fields after it
    // would be read out of step.
    EXPECT_TRUE(f.atEnd());
    ASSERT_NE(back.getPartCatalogData(), nullptr);
    EXPECT_EQ(back.getGroupTextA(1), "kept");
    ZkDbDxfFiler dxf(ZkDb::kCopyFiler, d.get());
    EXPECT_EQ(imp->dxfOutFields(&dxf), Zkad::eOk);
}

TEST(WireStyle, ASampleWireHasTheStyleAndTwoLines) {
    TestDrawing d;
    const ZkDbObjectId id = placeStyle(d);
    ZkDbObjectPointer<TevbDbWireStyle> style(id, ZkDb::kForRead);
    ASSERT_TRUE(style);
    // The caller owns the sample, and holding the style for read is enough to create it.
    std::unique_ptr<TevbDbWire> wire(style->createSampleEntity());
    ASSERT_NE(wire, nullptr);
    EXPECT_EQ(wire->getStyleId(), id);
    EXPECT_EQ(wire->getSegmentCount(), 2);
    ZkGePoint3d start, end;
    ASSERT_EQ(wire->getStartPoint(start), Zkad::eOk);
    ASSERT_EQ(wire->getEndPoint(end), Zkad::eOk);
    EXPECT_TRUE(start.isEqualTo(ZkGePoint3d(0, 0, 0)));
    EXPECT_TRUE(end.isEqualTo(ZkGePoint3d(60, 30, 0)));
}

// A style of a drawing that is not working shows its sample on the layer that drawing gives the
// wire's type word; the working drawing gains nothing.
TEST(WireStyle, ASampleWireTakesItsLayerFromTheStylesDrawing) {
    TestDrawing working;
    TestDrawing other(false);
    const ZkDbObjectId id = placeStyle(other);
    // The style is open only while the callback runs and is closed again when it returns. If it
    // cannot be opened, the helper gets null.
    expectSampleOnItsStylesLayer(working, other, "WIRE", [&]() -> ZkDbEntity* {
        ZkDbObjectPointer<TevbDbWireStyle> style(id, ZkDb::kForRead);
        return style ? style->createSampleEntity() : nullptr;
    });
}

} // namespace electrical_wirestyle_test
