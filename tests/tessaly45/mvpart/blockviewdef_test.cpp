// View definitions made for a block of the drawing.

#include "support/drawing.h"

#include "tessaly45/mvpart/blockviewdef.h"
#include "tessaly45/mvpart/partrecords.h"

#include "zk/db/database.h"
#include "zk/db/line.h"

#include <gtest/gtest.h>

#include <memory>

// Makes a view definition through each of the three create functions, reads back what the
// arguments set, then passes bad block ids and a bad view index to the first form. Each call hands
// its result out through the same raw pointer, and a unique_ptr takes it over before the next call
// overwrites it.
TEST(BlockViewDef, TheThreeFormsSetWhatTheyNameAndRefuseWhatIsNoBlockOfTheDrawing) {
    TestDrawing drawing;
    const ZkDbObjectId block = drawing.addBlock("SYMBOL");
    TevbMvPartViewDef* raw = nullptr;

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

    // This form also accepts a null drawing, with the block id alone to go by.
    ASSERT_EQ(tevbCreateBlockViewDefForRep(raw, block, 5, "2 Line", nullptr), Zkad::eOk);
    std::unique_ptr<TevbMvPartViewDef> forRep(raw);
    // The mask is not 1 shifted by the view index: index 5 gives 0x08, where a shift would give
    // 0x20.
    EXPECT_EQ(forRep->getViewDirectionMask(), 0x08u); // +X
    EXPECT_EQ(forRep->getDisplayRepName(), "2 Line");
    EXPECT_EQ(forRep->getKind(), -3); // no shape: any

    ASSERT_EQ(tevbCreateBlockViewDefAllReps(raw, block, 0, drawing.get()), Zkad::eOk);
    std::unique_ptr<TevbMvPartViewDef> all(raw);
    EXPECT_TRUE(all->appliesToAllReps());
    EXPECT_EQ(all->getViewDirectionMask(), 0x01u);

    // No block, an entity, a block of another drawing, a view index out of range.
    TestDrawing other(false);
    // Named like the good block, so a lookup by name could not tell them apart; only the owning
    // drawing differs.
    const ZkDbObjectId foreign = other.addBlock("SYMBOL");
    const ZkDbObjectId line = drawing.appendToModelSpace(new ZkDbLine({0, 0, 0}, {1, 0, 0}));
    struct Case {
        const char* what;
        ZkDbObjectId id;
        int32_t view;
    };
    const Case refused[] = {
        {"null", ZkDbObjectId(), 0},
        {"an entity", line, 0},
        {"another drawing's block", foreign, 0},
        {"view 7", block, 7},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        // Still points at the definition that all owns, so without this reset the null check below
        // would fail even on a proper refusal.
        raw = nullptr;
        EXPECT_EQ(tevbCreateBlockViewDef(raw, c.id, c.view, "x", "1 Line", 0, drawing.get()),
                  Zkad::eInvalidInput);
        EXPECT_EQ(raw, nullptr);
    }
}
