/*
 * These tests check schematic styles from four sides: their defaults and setters, how they are
 * stored and read back, the rules a reactor adds to a connector style, and the sample line a style
 * can make. Most tests build a fresh drawing, put a style into its dictionary through a shared
 * helper, then reopen it by id. The tests of old data skip the drawing and feed a hand-written
 * stream straight to the implementation object. Expected status codes are compared along with the
 * state left behind, so a refused call must also leave the right data.
 */
#include "tessaly45/schematic/schematicstyle.h"

#include "support/drawing.h"
#include "tessaly45/definitions/dictrecord.h"
#include "tessaly45/graph/connectorstyle.h"
#include "tessaly45/graph/rules.h"
#include "tessaly45/schematic/schematic.h"
#include "tevbase/drawingsetup.h"
#include "tevbase/units.h"
#include "zk/db/database.h"
#include "zk/db/symboltable.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

#include <gtest/gtest.h>

namespace schematic_schematicstyle_test {

namespace {

// The style is closed before its id is returned, so the caller can open it again for read or
// write. A failed add is recorded but does not stop the test here, which is why callers assert
// that their own open worked.
ZkDbObjectId placeStyle(TestDrawing& d, const std::string& key = "Risers") {
    TevbDictSchematicStyle dict(d.get());
    ZkDbObjectId id;
    auto* style = new TevbDbSchematicStyle;
    EXPECT_EQ(dict.add(key, style, id), Zkad::eOk);
    style->close();
    return id;
}

// The data of a style as an older version wrote it: the record, the version word, the fields
// up to the junction scale, then (from 33) the names and (from 34) the priority.
void writeOld(ZkDbDwgFiler& f, int16_t version, int32_t nameCount,
              const std::vector<std::string>& names, bool withPriority) {
    TevbImpDictRecord base;
    base.dwgOutFields(&f);
    f.writeInt16(version);
    // Three pairs of block id and scale, with the crossing mode 2 and size 3.5 wedged in after the
    // second pair. The stream has no field tags, so this order is all that tells the reader which
    // value is which.
    for (int k = 0; k < 3; ++k) {
        f.writeHardPointerId(ZkDbObjectId());
        f.writeScale3d(ZkGeScale3d(2.0));
        if (k == 1) {
            f.writeUInt16(2);
            f.writeDouble(3.5);
        }
    }
    // The count is passed apart from the list so that the two can disagree, as with a count of 3
    // followed by a single name.
    if (version > 32) {
        f.writeInt32(nameCount);
        for (const std::string& n : names) f.writeString(n);
    }
    // 9 differs from the default priority of 1, so a reader that skips this word is noticed.
    if (withPriority) f.writeUInt16(9);
    f.rewind();
}

} // namespace

TEST(SchematicStyle, ANewStyleAndTheDrawingsUnitDefaults) {
    TevbDbSchematicStyle fresh;
    EXPECT_EQ(fresh.getCrossingMode(), 0);
    EXPECT_EQ(fresh.getCrossingSize(), 1.0);
    EXPECT_EQ(fresh.getCrossingPriority(), 1);
    EXPECT_EQ(fresh.getStartMarkerScale(), ZkGeScale3d(1.0));
    EXPECT_TRUE(fresh.getJunctionBlockId().isNull());
    EXPECT_EQ(fresh.getNameCount(), 0);

    struct Case {
        int code;
        double v; // one tenth of an inch in drawing units
    } cases[] = {{kTevUnitInches, 0.1}, {kTevUnitMillimeters, 2.54}, {kTevUnitFeet, 0.1 / 12.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        TestDrawing d;
        {
            // The inner scope closes the setup, with its new unit, before the style asks the
            // drawing for defaults. In millimetres the expected size is 0.1 * 25.4 = 2.54.
            ZkDbObjectPointer<TevDbDrawingSetup> setup(tevDrawingSetupId(d.get(), true),
                                                       ZkDb::kForWrite);
            ASSERT_TRUE(setup);
            setup->setUnitCode(c.code);
        }
        ZkDbObjectPointer<TevbDbSchematicStyle> style(placeStyle(d), ZkDb::kForWrite);
        ASSERT_TRUE(style);
        ASSERT_EQ(style->setDatabaseDefaults(d.get()), Zkad::eOk);
        EXPECT_NEAR(style->getCrossingSize(), c.v, 1e-12);
        // Comparing the sum covers the three axes in one check: for millimetres 3 * 2.54 = 7.62.
        for (const ZkGeScale3d& s :
             {style->getStartMarkerScale(), style->getEndMarkerScale(), style->getJunctionScale()})
            EXPECT_NEAR(s.sx + s.sy + s.sz, 3.0 * c.v, 1e-12);
    }
}

TEST(SchematicStyle, NamesIgnoreCaseAndBlocksMustBeBlocks) {
    TestDrawing d;
    ZkDbObjectPointer<TevbDbSchematicStyle> style(placeStyle(d), ZkDb::kForWrite);
    ASSERT_TRUE(style);
    EXPECT_EQ(style->addName("Supply"), Zkad::eOk);
    // The comparison ignores case, so this counts as a duplicate and the count stays at 1. Removal
    // follows the same rule: "supply" finds "Supply" once, and the second try has nothing left to
    // find.
    EXPECT_EQ(style->addName("SUPPLY"), Zkad::eDuplicateRecordName);
    EXPECT_EQ(style->getNameCount(), 1);
    EXPECT_EQ(style->removeName("supply"), Zkad::eOk);
    EXPECT_EQ(style->removeName("supply"), Zkad::eKeyNotFound);
    EXPECT_EQ(style->getNameCount(), 0);

    // A layer is no block: refused with 34, the field kept; a block and the null id are taken.
    ZkDbObjectId layer;
    {
        ZkDbObjectPointer<ZkDbLayerTable> layers(d.get()->layerTableId(), ZkDb::kForRead);
        ASSERT_TRUE(layers);
        ASSERT_EQ(layers->getAt("0", layer), Zkad::eOk);
    }
    EXPECT_EQ(style->setJunctionBlockId(layer), Zkad::eNotABodyWrapper);
    EXPECT_TRUE(style->getJunctionBlockId().isNull());
    // Model space is itself a block record, so its id serves as a valid block without creating
    // one.
    const ZkDbObjectId block = d.get()->modelSpaceId();
    EXPECT_EQ(style->setJunctionBlockId(block), Zkad::eOk);
    EXPECT_EQ(style->getJunctionBlockId(), block);
    EXPECT_EQ(style->setJunctionBlockId(ZkDbObjectId()), Zkad::eOk);
}

TEST(SchematicStyle, OlderDataAndBadNameCounts) {
    // Here count is what the stream claims, names is what it really holds, and kept is what the
    // reader must have afterwards, even on failure. With count 3 and only "A" written, "A" is read
    // and kept, the next read fails, and the priority stays at 1. With count -5 reading stops at
    // once, so the 9 that follows is never taken.
    struct Case {
        const char* name;
        int16_t version;
        int32_t count;
        std::vector<std::string> names;
        bool withPriority;
        Zkad::ErrorStatus want;
        std::vector<std::string> kept;
        uint16_t priority;
    } cases[] = {
        {"version 32: no names, no priority", 32, 0, {}, false, Zkad::eOk, {}, 1},
        {"version 33: names, no priority", 33, 2, {"A", "B"}, false, Zkad::eOk, {"A", "B"}, 1},
        {"version 45: everything", 45, 1, {"A"}, true, Zkad::eOk, {"A"}, 9},
        {"a negative count is refused", 45, -5, {}, true, Zkad::eFilerError, {}, 1},
        {"names missing before the count is reached", 45, 3, {"A"}, false, Zkad::eFilerError,
         {"A"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZkDbDwgFiler f;
        writeOld(f, c.version, c.count, c.names, c.withPriority);
        TevbImpSchematicStyle read;
        EXPECT_EQ(read.dwgInFields(&f), c.want);
        EXPECT_EQ(read.getNames(), c.kept);
        EXPECT_EQ(read.getCrossingPriority(), c.priority);
        if (c.want == Zkad::eOk) {
            EXPECT_EQ(read.getCrossingMode(), 2);
            EXPECT_EQ(read.getCrossingSize(), 3.5);
            EXPECT_EQ(read.getEndMarkerScale(), ZkGeScale3d(2.0));
        }
    }
}

TEST(SchematicStyle, EveryFieldSurvivesDwgAndDxf) {
    TestDrawing d;
    ZkDbObjectPointer<TevbDbSchematicStyle> style(placeStyle(d), ZkDb::kForWrite);
    ASSERT_TRUE(style);
    // The values set here differ from those of a new style, so a field lost on the way shows up.
    // The uneven scale 1, 2, 3 also reveals swapped axes.
    style->setStartMarkerBlockId(d.get()->modelSpaceId());
    style->setEndMarkerScale(ZkGeScale3d(1, 2, 3));
    style->setCrossingMode(1);
    style->setCrossingSize(4.0);
    style->setCrossingPriority(3);
    style->addName("One");
    style->addName("Two");
    const TevbImpSchematicStyle* imp = style->getImpForRead();
    {
        ZkDbDwgFiler f(ZkDb::kCopyFiler, d.get());
        ASSERT_EQ(imp->dwgOutFields(&f), Zkad::eOk);
        f.rewind();
        TevbImpSchematicStyle back;
        ASSERT_EQ(back.dwgInFields(&f), Zkad::eOk);
        // Reaching the end shows that the reader took exactly what the writer wrote; a leftover
        // value would shift whatever is read next from the same stream.
        EXPECT_TRUE(f.atEnd());
        EXPECT_EQ(back.getStartMarkerBlockId(), d.get()->modelSpaceId());
        EXPECT_EQ(back.getEndMarkerScale(), ZkGeScale3d(1, 2, 3));
        EXPECT_EQ(back.getCrossingPriority(), 3);
        EXPECT_EQ(back.getNames(), (std::vector<std::string>{"One", "Two"}));
    }
    {
        ZkDbDxfFiler f(ZkDb::kCopyFiler, d.get());
        ASSERT_EQ(imp->dxfOutFields(&f), Zkad::eOk);
        f.rewind();
        TevbImpSchematicStyle back;
        ASSERT_EQ(back.dxfInFields(&f), Zkad::eOk);
        EXPECT_EQ(back.getCrossingMode(), 1);
        EXPECT_EQ(back.getCrossingSize(), 4.0);
        EXPECT_EQ(back.getEndMarkerScale(), ZkGeScale3d(1, 2, 3));
        EXPECT_EQ(back.getNames(), (std::vector<std::string>{"One", "Two"}));
    }
    // The same fields that went through a copy filer are refused when the filer is of the file
    // kind.
    ZkDbDxfFiler file(ZkDb::kFileFiler, d.get());
    EXPECT_EQ(imp->dxfOutFields(&file), Zkad::eNotImplementedYet);
}

TEST(SchematicStyle, TheReactorAddsTheCleanUpRulesEvenWhenADomainRuleIsThere) {
    TestDrawing d;
    // A connector style whose clean-up set already holds a domain rule: the second domain rule
    // is refused (23) and dropped, the intersect rule is still added.
    auto* connector = new TevbDbConnectorStyle;
    TevbDictConnectorStyle dict(d.get());
    ZkDbObjectId id;
    ASSERT_EQ(dict.add("Schematic test", connector, id), Zkad::eOk);
    ASSERT_EQ(connector->addRule(kTevbSchematicCleanupName, new TevbRlDomain), Zkad::eOk);
    // The reactor is handed only the id and must open the style itself, so the write access held
    // here is given up first.
    connector->close();
    TevbSchematicConnectorStyleReactor reactor;
    reactor.onSchematicStyleCreated(id);
    ZkDbObjectPointer<TevbDbConnectorStyle> style(id, ZkDb::kForRead);
    ASSERT_TRUE(style);
    // Two means the old domain rule plus the new intersect rule. Accepting the second domain rule
    // would give 3, and stopping at its refusal would give 1. The lookups of index 0 and 1 below
    // depend on this count.
    ASSERT_EQ(style->getRuleCount(kTevbSchematicCleanupName), 2);
    EXPECT_TRUE(TevbRlDomain::cast(style->getImpForRead()->getRule(kTevbSchematicCleanupName, 0)));
    EXPECT_TRUE(TevbRlIntersectGeometry::cast(
        style->getImpForRead()->getRule(kTevbSchematicCleanupName, 1)));
}

TEST(SchematicStyle, ASampleLineHasTheStyleAndTwoPieces) {
    TestDrawing d;
    const ZkDbObjectId id = placeStyle(d);
    ZkDbObjectPointer<TevbDbSchematicStyle> style(id, ZkDb::kForRead);
    ASSERT_TRUE(style);
    // The sample is owned by the caller, so the smart pointer deletes it when the test ends.
    std::unique_ptr<TevbDbSchematic> line(style->createSampleEntity());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->getStyleId(), id);
    EXPECT_EQ(line->getPieceCount(), 2);
    ZkGePoint3d start, end;
    ASSERT_EQ(line->getStartPoint(start), Zkad::eOk);
    ASSERT_EQ(line->getEndPoint(end), Zkad::eOk);
    EXPECT_TRUE(start.isEqualTo(ZkGePoint3d(0, 0, 0)));
    EXPECT_TRUE(end.isEqualTo(ZkGePoint3d(60, 30, 0)));
}

// A sample line of a style of a drawing that is not the working one takes its layer there; the
// working drawing gains nothing.
TEST(SchematicStyle, ASampleLineOfAnotherDrawingsStyleKeepsToThatDrawing) {
    TestDrawing working;
    TestDrawing other(false);
    const ZkDbObjectId id = placeStyle(other);
    // Taken after the style is placed and just before the sample is made. A database uses up a
    // handle for each object it gains, so an unchanged next handle means nothing was added to the
    // working drawing.
    const uint64_t before = working.db().nextHandle();
    ZkDbObjectPointer<TevbDbSchematicStyle> style(id, ZkDb::kForRead);
    ASSERT_TRUE(style);
    std::unique_ptr<TevbDbSchematic> line(style->createSampleEntity());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(working.db().nextHandle(), before);
    ZkDbObjectPointer<ZkDbLayerTable> layers(other.db().layerTableId(), ZkDb::kForRead);
    ASSERT_TRUE(layers);
    // Layer "0" exists in every drawing, so finding it in the table would prove nothing; the name
    // has to be another one for the next check to count.
    EXPECT_NE(line->layer(), "0");
    EXPECT_TRUE(layers->has(line->layer()));
}

} // namespace schematic_schematicstyle_test
