// View definitions made for a block of the drawing.

#include "support/currentdrawing.h"
#include "support/drawing.h"

#include "tessaly45/definitions/annotationscale.h"
#include "tessaly45/definitions/blockviewdef.h"
#include "tessaly45/mvpart/mvpart.h"
#include "tessaly45/definitions/partdef.h"
#include "tessaly45/definitions/partrecords.h"
#include "tessaly45/definitions/profiledef.h"
#include "tevbase/profile.h"

#include "tevbase/dict.h"

#include "zk/db/database.h"
#include "zk/db/line.h"
#include "zk/db/symboltable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace definitions_blockviewdef_test {

TEST(BlockViewDef, TheThreeFormsSetWhatTheyNameAndRefuseWhatIsNoBlockOfTheDrawing) {
    TestDrawing drawing;
    const ZkDbObjectId block = drawing.addBlock("SYMBOL");
    TevbMvPartViewDef* raw = nullptr;

    // A multi-view part is not needed for these calls: each hands back a loose view definition
    // through raw, and the caller owns it. A unique_ptr takes it over at once, because raw is used
    // again for the next form. This first form sets all that it is given and leaves the three
    // scale and display flags off.
    ASSERT_EQ(tevbCreateBlockViewDef(raw, block, 1, "drop", "1 Line", 2, drawing.get()), Zkad::eOk);
    std::unique_ptr<TevbMvPartViewDef> full(raw);
    EXPECT_EQ(full->getBlockId(), block);
    EXPECT_EQ(full->getViewDirectionMask(), 0x02u); // -Z
    std::string name;
    ASSERT_EQ(full->getName(name), Zkad::eOk);
    EXPECT_EQ(name, "drop");
    EXPECT_EQ(full->getDisplayRepName(), "1 Line");
    EXPECT_EQ(full->getKind(), 2);
    EXPECT_FALSE(full->usesAnnotationScale());
    EXPECT_FALSE(full->usesOwnScale());
    EXPECT_FALSE(full->appliesToAllReps());

    // The view index is not a bit number. Index 5 gives the mask 0x08, where a shift by 5 would
    // give 0x20; indexes 0 and 1 give 0x01 and 0x02.
    ASSERT_EQ(tevbCreateBlockViewDefForRep(raw, block, 5, "2 Line", nullptr), Zkad::eOk);
    std::unique_ptr<TevbMvPartViewDef> forRep(raw);
    EXPECT_EQ(forRep->getViewDirectionMask(), 0x08u); // +X
    EXPECT_EQ(forRep->getDisplayRepName(), "2 Line");
    EXPECT_EQ(forRep->getKind(), -3); // no shape: any

    ASSERT_EQ(tevbCreateBlockViewDefAllReps(raw, block, 0, drawing.get()), Zkad::eOk);
    std::unique_ptr<TevbMvPartViewDef> all(raw);
    EXPECT_TRUE(all->appliesToAllReps());
    EXPECT_EQ(all->getViewDirectionMask(), 0x01u);

    // No block, an entity, a block of another drawing, a view index out of range.
    TestDrawing other(false);
    // The foreign block has the same name as the drawing's own, so a refusal has to rest on the
    // drawing the id belongs to and not on the name.
    const ZkDbObjectId foreign = other.addBlock("SYMBOL");
    const ZkDbObjectId line = drawing.appendToModelSpace(new ZkDbLine({0, 0, 0}, {1, 0, 0}));
    struct Case {
        const char* what;
        ZkDbObjectId id;
        int32_t view;
    };
    // Each row spoils one argument. The first three keep view index 0, which is accepted above for
    // a good block; the last keeps the good block and spoils the index.
    const Case refused[] = {
        {"null", ZkDbObjectId(), 0},
        {"an entity", line, 0},
        {"another drawing's block", foreign, 0},
        {"view 7", block, 7},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        // After the calls above raw still points at the object that all owns, so without this
        // reset the null check below would fail even when the call hands nothing back.
        raw = nullptr;
        EXPECT_EQ(tevbCreateBlockViewDef(raw, c.id, c.view, "x", "1 Line", 0, drawing.get()),
                  Zkad::eInvalidInput);
        EXPECT_EQ(raw, nullptr);
    }
}

TEST(PartStyleCreation, ARefusedCallLeavesTheDictionaryAlone) {
    TestDrawing drawing;
    const ZkDbObjectId block = drawing.addBlock("SYMBOL");
    // The multi-view part and schematic symbol styles are not registered yet.
    EXPECT_EQ(tevbCreateMvPartStyle("A", {}, {}, drawing.get()), Zkad::eInvalidInput);
    EXPECT_EQ(tevbCreateSchematicSymbolStyle("A", {}, {}, drawing.get()), Zkad::eInvalidInput);

    // Through a part-definition class that is: two empty lists are refused before any style is
    // added, so the name stays free.
    const char* cls = "TevbDbPipeRiseDropStyle";
    const char* dictName = "TEVB_PIPE_RISEDROP_STYLES";
    TevDict dict(drawing.get(), dictName, nullptr, false);
    EXPECT_EQ(tevbCreatePartStyleOfClass(cls, dictName, "Mine", {}, {}, drawing.get()),
              Zkad::eInvalidInput);
    // A list that holds only null pointers counts as empty, so this call is refused just as the
    // one before it.
    EXPECT_EQ(
        tevbCreatePartStyleOfClass(cls, dictName, "Mine", {nullptr}, {nullptr}, drawing.get()),
        Zkad::eInvalidInput);
    EXPECT_FALSE(dict.has("Mine"));

    TevbMvPartViewDef* view = nullptr;
    ASSERT_EQ(tevbCreateBlockViewDefAllReps(view, block, 0, drawing.get()), Zkad::eOk);
    auto* connector = new TevbMvPartConnector;
    // The null entry is skipped, not stored: two view entries go in and the style counts one.
    // After success the style has the view and the connector, so nothing here deletes them.
    ASSERT_EQ(tevbCreatePartStyleOfClass(cls, dictName, "Mine", {nullptr, view}, {connector},
                                         drawing.get()),
              Zkad::eOk);
    ZkDbObjectId id;
    ASSERT_EQ(dict.getAt("Mine", id), Zkad::eOk);
    {
        // The inner scope ends the read open of the style before the next creation call is made.
        ZkDbObjectPointer<TevbDbMvPartBaseDef> style(id, ZkDb::kForRead);
        ASSERT_TRUE(style);
        EXPECT_EQ(style->getViewDefCount(), 1);
        EXPECT_EQ(style->getConnectorCount(), 1);
    }
    // A name taken: 23, and the records stay the caller's.
    TevbMvPartViewDef* second = nullptr;
    ASSERT_EQ(tevbCreateBlockViewDefAllReps(second, block, 1, drawing.get()), Zkad::eOk);
    // Both calls below fail with this record in their list. As neither takes it over, the same
    // pointer can go into the second call and is freed here at the end.
    std::unique_ptr<TevbMvPartViewDef> keep(second);
    // The style was added as "Mine", so the clash also shows that names are compared without
    // regard to case.
    EXPECT_EQ(tevbCreatePartStyleOfClass(cls, dictName, "MINE", {second}, {}, drawing.get()),
              Zkad::eDuplicateKey);
    // A class that is no part definition is refused.
    EXPECT_EQ(
        tevbCreatePartStyleOfClass("TevbDbTagsDef", dictName, "Other", {second}, {}, drawing.get()),
        Zkad::eInvalidInput);
}

namespace {
// Answers 2 for any drawing, so the expected positions depend on the block and the view definition
// alone.
double twiceAnnotationScale(const ZkDbDatabase*) {
    return 2.0;
}
} // namespace

TEST(BlockViewDef, AnnotationBlocksAreCentredAndPlacedByTheirScale) {
    TestDrawing drawing;
    tevbSetAnnotationScaleQuery(&twiceAnnotationScale);
    // The position is where the annotation is placed in the part; newBase is the base point the
    // block is left with by the call.
    struct Case {
        const char* name;
        ZkGePoint3d base;
        bool annotationScaled;
        ZkGePoint3d position, newBase;
    };
    // The block's lines span x 10 to 14, y 20 to 22.
    const Case cases[] = {
        {"a block based off the origin is placed at minus its base",
         {2, 3, 0},
         false,
         {-2, -3, 0},
         {2, 3, 0}},
        {"a block based at the origin is centred", {0, 0, 0}, false, {12, 21, 0}, {-12, -21, 0}},
        {"centred under the annotation scale", {0, 0, 0}, true, {24, 42, 0}, {-12, -21, 0}},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case needs a block of its own, since the call can change the base point and the
        // lines of the block it works on.
        const ZkDbObjectId block = drawing.addBlock("ANNOTATION" + std::to_string(++n));
        {
            // The write open ends with this scope, before the line is appended to the same block.
            ZkDbObjectPointer<ZkDbBlockTableRecord> record(block, ZkDb::kForWrite);
            record->setOrigin(c.base);
        }
        const ZkDbObjectId line =
            drawing.appendToBlock(block, new ZkDbLine({10, 20, 0}, {14, 22, 0}));
        auto* style = new TevbDbMvPartStyle;
        auto* view = new TevbMvPartViewDef;
        view->setBlockId(block);
        view->setIsAnnotation(1);
        view->setUsesAnnotationScale(c.annotationScaled ? 1 : 0);
        view->setKeepsTextReadable(1);
        view->setReferenceScale(1.0);
        style->addViewDef(view);
        style->addViewDef(new TevbMvPartViewDef); // no annotation, no block: no record
        // The view definitions are added while the style is still in hand; from here on the test
        // reaches it through its id.
        const ZkDbObjectId def = drawing.addToNamedObjects("ANNOTATED" + std::to_string(n), style);
        std::vector<std::unique_ptr<TevbMvPartAnnotationBlock>> out;
        // The block is opened again only after this call, which itself has to write a new base
        // point and moved lines into it.
        ASSERT_EQ(tevbMakeAnnotationBlocks(&def, drawing.get(), out), Zkad::eOk) << c.name;
        ASSERT_EQ(out.size(), 1u) << c.name;
        EXPECT_EQ(out[0]->getBlockId(), block);
        EXPECT_TRUE(out[0]->getPosition().isEqualTo(c.position)) << c.name;
        // The two annotation scale flags are separate: followsAnnotationScale is expected in all
        // the cases, while usesAnnotationScale repeats what the view definition says.
        EXPECT_TRUE(out[0]->isShown() && out[0]->usesPartScale() &&
                    out[0]->followsAnnotationScale() && out[0]->keepsTextReadable())
            << c.name;
        EXPECT_EQ(out[0]->usesAnnotationScale(), c.annotationScaled) << c.name;
        ZkDbObjectPointer<ZkDbBlockTableRecord> record(block, ZkDb::kForRead);
        EXPECT_TRUE(record->origin().isEqualTo(c.newBase)) << c.name;
        // The lines keep their place relative to the base point.
        ZkDbObjectPointer<ZkDbLine> moved(line, ZkDb::kForRead);
        // With the base at the origin the centre (12, 21) makes the new base (-12, -21). The
        // line's start must still be (10, 20) from the base, so it moves to (-2, -1) and its end
        // to (2, 1), which centres the line on the origin. In the first case nothing moves: the
        // start stays (8, 17) from the base (2, 3).
        EXPECT_TRUE(
            (moved->startPoint() - record->origin()).isEqualTo(ZkGePoint3d(10, 20, 0) - c.base))
            << c.name;
    }
    // Takes the fixed query out again; the next test relies on the scales set in its drawings.
    tevbSetAnnotationScaleQuery(nullptr);
    std::vector<std::unique_ptr<TevbMvPartAnnotationBlock>> none;
    const ZkDbObjectId null;
    // A null pointer and a pointer to a null id get the same answer. An id that opens as something
    // other than a part definition gets eInvalidInput, and none of the three calls puts a record
    // in the list.
    EXPECT_EQ(tevbMakeAnnotationBlocks(nullptr, drawing.get(), none), Zkad::eNullObjectId);
    EXPECT_EQ(tevbMakeAnnotationBlocks(&null, drawing.get(), none), Zkad::eNullObjectId);
    const ZkDbObjectId notADefinition = drawing.addBlock("PLAIN");
    EXPECT_EQ(tevbMakeAnnotationBlocks(&notADefinition, drawing.get(), none), Zkad::eInvalidInput);
    EXPECT_TRUE(none.empty());
}

// The records are made for the drawing given (annotation scale 2) and keep its scale, whatever
// drawing the services hold as current: none (as between commands, scale 1), another one (scale
// 48) or that one; the block centred at (12, 21) is placed at (24, 42) under the annotation scale.
TEST(BlockViewDef, AnnotationBlocksKeepTheScaleOfTheDrawingTheyAreMadeFor) {
    TestDrawing drawing;
    ASSERT_EQ(drawing.db().setAnnotationScale(2.0), Zkad::eOk);
    TestDrawing other(false);
    ASSERT_EQ(other.db().setAnnotationScale(48.0), Zkad::eOk);
    ScopedCurrentDrawing current;
    ASSERT_TRUE(current.usable());
    const ZkDbObjectId block = drawing.addBlock("ANNOTATION");
    drawing.appendToBlock(block, new ZkDbLine({10, 20, 0}, {14, 22, 0}));
    auto* style = new TevbDbMvPartStyle;
    auto* view = new TevbMvPartViewDef;
    view->setBlockId(block);
    view->setIsAnnotation(1);
    view->setUsesAnnotationScale(1);
    view->setReferenceScale(1.0);
    style->addViewDef(view);
    const ZkDbObjectId def = drawing.addToNamedObjects("ANNOTATED", style);
    // All the passes use one block. The first moves its base from the origin to (-12, -21), so
    // later passes meet a block based off the origin, which is placed at minus its base: (12, 21),
    // doubled to (24, 42). The expected position is therefore the same in each pass.
    for (const DrawingInForce& c : currentDrawingCases(drawing.get(), other.get())) {
        SCOPED_TRACE(c.what);
        current.set(c.drawing);
        std::vector<std::unique_ptr<TevbMvPartAnnotationBlock>> out;
        ASSERT_EQ(tevbMakeAnnotationBlocks(&def, drawing.get(), out), Zkad::eOk);
        ASSERT_EQ(out.size(), 1u);
        // The stored values are read while the drawing of the case is still in force. getPosition
        // is asked only after the switch, because its answer may depend on the current drawing.
        EXPECT_TRUE(out[0]->getStoredPosition().isEqualTo({24, 42, 0}));
        EXPECT_EQ(out[0]->getStoredAnnotationScale(), 2.0);
        // Read while the drawing is current, the record stands where it was placed.
        current.set(drawing.get());
        EXPECT_TRUE(out[0]->getPosition().isEqualTo({24, 42, 0}));
    }
}

// The entities go into the block in order and stay open for the caller; a null id is refused
// before anything is touched.
TEST(BlockViewDef, EntitiesAreAppendedToTheBlockInOrder) {
    TestDrawing drawing;
    const ZkDbObjectId block = drawing.addBlock("TICKS");
    auto* first = new ZkDbLine(ZkGePoint3d(0, 0, 0), ZkGePoint3d(1, 0, 0));
    auto* second = new ZkDbLine(ZkGePoint3d(0, 1, 0), ZkGePoint3d(1, 1, 0));
    ASSERT_EQ(tevbAppendEntitiesToBlock({first, second}, &block, drawing.get()), Zkad::eOk);
    EXPECT_TRUE(first->isWriteEnabled());
    // The ids are taken while the lines are still open, since the pointers must not be used after
    // close.
    const ZkDbObjectId firstId = first->objectId(), secondId = second->objectId();
    first->close();
    second->close();
    ZkDbObjectPointer<ZkDbBlockTableRecord> open(block, ZkDb::kForRead);
    ASSERT_TRUE(open);
    EXPECT_EQ(open->entityIds(), (std::vector<ZkDbObjectId>{firstId, secondId}));
    open.close();
    const ZkDbObjectId none;
    auto* spare = new ZkDbLine(ZkGePoint3d(0, 0, 0), ZkGePoint3d(1, 0, 0));
    EXPECT_EQ(tevbAppendEntitiesToBlock({spare}, &none, drawing.get()), Zkad::eNullObjectId);
    // The refused line never became part of the drawing, so it still belongs to the test.
    delete spare;
}

// A connector names the profile definition of its name; an unknown name gives none and 3.
TEST(BlockViewDef, APartConnectorTakesItsProfileDefinitionByName) {
    TestDrawing drawing;
    TevProfile shape;
    ASSERT_EQ(shape.makeCircle(2.0), Zkad::eOk);
    ZkDbObjectId profileId;
    // The id handed back here is what the connector must find again by the name "ROUND".
    ASSERT_EQ(tevbAddProfileDef(profileId, "ROUND", &shape, drawing.get(), 1, 0.0, 0.0), Zkad::eOk);
    std::unique_ptr<TevbMvPartConnector> connector;
    ASSERT_EQ(
        tevbCreateMvPartConnector(connector, {1, 2, 3}, {0, 0, 1}, "ROUND", 0.5, drawing.get()),
        Zkad::eOk);
    ASSERT_NE(connector, nullptr);
    EXPECT_TRUE(connector->getPosition().isEqualTo({1, 2, 3}));
    EXPECT_TRUE(connector->getDirection().isEqualTo({0, 0, 1}));
    EXPECT_EQ(connector->getProfileId(), profileId);
    EXPECT_DOUBLE_EQ(connector->getRotation(), 0.5);
    std::unique_ptr<TevbMvPartConnector> plain;
    // An empty name is not an unknown one: the connector is made, with a null profile id.
    ASSERT_EQ(tevbCreateMvPartConnector(plain, {0, 0, 0}, {1, 0, 0}, "", 0.0, drawing.get()),
              Zkad::eOk);
    EXPECT_TRUE(plain->getProfileId().isNull());
    std::unique_ptr<TevbMvPartConnector> missing;
    EXPECT_EQ(
        tevbCreateMvPartConnector(missing, {0, 0, 0}, {1, 0, 0}, "SQUARE", 0.0, drawing.get()),
        Zkad::eInvalidInput);
    EXPECT_EQ(missing, nullptr);
}

} // namespace definitions_blockviewdef_test
