// Draw order of model-space entities: comparison by keys and the one-by-one moves.

#include "support/drawing.h"
#include "support/currentdrawing.h"
#include "vellum_test_paths.h"

#include "tessaly45/geometry/displayorder.h"

#include "zk/db/database.h"
#include "zk/db/dictionary.h"
#include "zk/db/line.h"
#include "zk/db/sortents.h"
#include "zk/db/symboltable.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <vector>

namespace geometry_displayorder_test {

namespace {

struct Scene {
    TestDrawing drawing; // the working drawing
    std::vector<ZkDbObjectId> e;
    Scene() {
        for (int i = 0; i < 5; ++i)
            e.push_back(drawing.appendToModelSpace(new ZkDbLine({0, 0, 0}, {1.0 + i, 0, 0})));
    }
    // The entities as indices into e, in draw order.
    std::vector<int> order() {
        std::vector<int> out;
        std::vector<ZkDbObjectId> all = e;
        std::sort(all.begin(), all.end(), [](const ZkDbObjectId& a, const ZkDbObjectId& b) {
            return tevbDrawOrderBefore(a, b);
        });
        for (const ZkDbObjectId& id : all)
            out.push_back(static_cast<int>(std::find(e.begin(), e.end(), id) - e.begin()));
        return out;
    }
};

} // namespace

// A comparison only reads (draws ask it): in a drawing without a table, entities compare by
// their own handles and nothing is made; the first move makes the table.
TEST(DisplayOrder, TheFirstMoveMakesTheTableAndUnmovedEntitiesCompareByHandle) {
    Scene s;
    // Setting the draw order up touches no drawing.
    TevbDisplayOrder::initialize();
    auto extensionDictionary = [&] {
        ZkDbObjectPointer<ZkDbBlockTableRecord> ms(s.drawing.db().modelSpaceId(), ZkDb::kForRead);
        return ms->extensionDictionary();
    };
    EXPECT_TRUE(extensionDictionary().isNull());
    EXPECT_TRUE(tevbDrawOrderBefore(s.e[0], s.e[1]));
    EXPECT_FALSE(tevbDrawOrderBefore(s.e[1], s.e[0]));
    EXPECT_FALSE(tevbDrawOrderBefore(s.e[0], s.e[0]));
    EXPECT_FALSE(tevbDrawOrderBefore(s.e[0], ZkDbObjectId()));
    EXPECT_TRUE(extensionDictionary().isNull());

    EXPECT_EQ(TevbDisplayOrder::moveToBottom({s.e[4]}), 1);
    const ZkDbObjectId xid = extensionDictionary();
    ASSERT_FALSE(xid.isNull());
    ZkDbObjectPointer<ZkDbDictionary> dict(xid, ZkDb::kForRead);
    ZkDbObjectId tableId;
    ASSERT_EQ(dict->getAt("ZKAD_SORTENTS", tableId), Zkad::eOk);
    ZkDbObjectPointer<ZkDbSortentsTable> table(tableId, ZkDb::kForRead);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->blockId(), s.drawing.db().modelSpaceId());
    table.close();
    dict.close();
    EXPECT_TRUE(tevbDrawOrderBefore(s.e[4], s.e[0]));
    EXPECT_TRUE(tevbDrawOrderBefore(s.e[0], s.e[1]));
}

// Entities keep the order of their own drawing's table whichever drawing the host works in:
// another one, whose table orders its own entities, or none.
TEST(DisplayOrder, EntitiesCompareByTheirOwnDrawingsTable) {
    Scene s;
    ASSERT_EQ(TevbDisplayOrder::moveToBottom({s.e[4]}), 1);
    const std::vector<int> own{4, 0, 1, 2, 3};
    ASSERT_EQ(s.order(), own);
    Scene other; // made the working drawing; its own table puts its last entity first
    ASSERT_EQ(TevbDisplayOrder::moveToBottom({other.e[4]}), 1);
    ScopedWorkingDrawing working;
    for (const DrawingInForce& c : workingDrawingCases(s.drawing.get(), other.drawing.get())) {
        SCOPED_TRACE(c.what);
        working.set(c.drawing);
        EXPECT_EQ(s.order(), own);
    }
}

// A redraw between an undo and a redo (the wire and schematic-line displays compare crossing
// lines) records no change: the redo still puts back what the undo took.
TEST(DisplayOrder, AComparisonBetweenUndoAndRedoKeepsTheRedo) {
    Scene s;
    ZkDbDatabase& db = s.drawing.db();
    db.setUndoRecording(true);
    {
        ZkDbObjectPointer<ZkDbLine> line(s.e[0], ZkDb::kForWrite);
        ASSERT_TRUE(line);
        line->setEndPoint({9, 0, 0});
    }
    ASSERT_EQ(db.undo(), Zkad::eOk);
    const size_t redoStates = db.numRedoStates();
    ASSERT_GT(redoStates, 0u);
    EXPECT_TRUE(tevbDrawOrderBefore(s.e[0], s.e[1]));
    EXPECT_EQ(db.numRedoStates(), redoStates);
    ASSERT_EQ(db.redo(), Zkad::eOk);
    ZkDbObjectPointer<ZkDbLine> line(s.e[0], ZkDb::kForRead);
    EXPECT_EQ(line->endPoint(), ZkGePoint3d(9, 0, 0));
    db.setUndoRecording(false);
}

// The module exports the set-up with the comparison and the moves: a caller that loads the
// module finds it by name.
TEST(DisplayOrder, TheModuleExportsTheSetUp) {
    void* module = dlopen(VELLUM_BIN_DIR "/tessaly45.qmx", RTLD_LAZY | RTLD_NOLOAD);
    ASSERT_NE(module, nullptr) << dlerror();
    for (const char* name :
         {"_ZN16TevbDisplayOrder10initializeEv",
          "_ZN16TevbDisplayOrder9moveToTopERKSt6vectorI12ZkDbObjectIdSaIS1_EE"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(dlsym(module, name), nullptr);
    }
    dlclose(module);
}

namespace {

// The four moves, each of [1, 2, 3]; the relative moves are about entity 0 (or 4 for below).
struct MoveCase {
    const char* what;
    int kind; // 0 top, 1 bottom, 2 above, 3 below
    std::vector<int> expected;
};
const MoveCase kMoveCases[] = {
    {"to top: 1, then 2, then 3", 0, {0, 4, 1, 2, 3}},
    {"to bottom: 1, then 2, then 3", 1, {3, 2, 1, 0, 4}},
    {"above 0: 1, then 2, then 3", 2, {0, 3, 2, 1, 4}},
    {"below 4: 3, then 2, then 1", 3, {0, 3, 2, 1, 4}},
};

int moveOneTwoThree(const MoveCase& c, Scene& s) {
    const std::vector<ZkDbObjectId> ids = {s.e[1], s.e[2], s.e[3]};
    return c.kind == 0   ? TevbDisplayOrder::moveToTop(ids)
           : c.kind == 1 ? TevbDisplayOrder::moveToBottom(ids)
           : c.kind == 2 ? TevbDisplayOrder::moveAbove(ids, s.e[0])
                         : TevbDisplayOrder::moveBelow(ids, s.e[4]);
}

} // namespace

TEST(DisplayOrder, MovesHandTheIdsOverOneByOneInTheirOrder) {
    for (const MoveCase& c : kMoveCases) {
        SCOPED_TRACE(c.what);
        Scene s;
        const int r = moveOneTwoThree(c, s);
        EXPECT_EQ(r, 1);
        EXPECT_EQ(s.order(), c.expected);
    }
    // Each id lands right next to the target, so below in reverse (4, then 3, then 2, each
    // right before 0) leaves them last id first, as above in array order does.
    Scene s;
    TevbDisplayOrder::moveBelow({s.e[2], s.e[3], s.e[4]}, s.e[0]);
    EXPECT_EQ(s.order(), (std::vector<int>{4, 3, 2, 0, 1}));
}

// A move reorders the entities in their own drawing whichever drawing the host works in (another
// one, or none), as the comparison reads them; the drawing working meanwhile gains nothing.
TEST(DisplayOrder, MovesOrderTheEntitiesOwnDrawingWhicheverDrawingIsWorking) {
    ScopedWorkingDrawing working;
    for (const MoveCase& c : kMoveCases)
        for (size_t w = 0; w < 3; ++w) {
            Scene s;
            TestDrawing other;
            const DrawingInForce in = workingDrawingCases(s.drawing.get(), other.get())[w];
            SCOPED_TRACE(std::string(c.what) + ", " + in.what);
            working.set(in.drawing);
            EXPECT_EQ(moveOneTwoThree(c, s), 1);
            EXPECT_EQ(s.order(), c.expected);
            ZkDbObjectPointer<ZkDbBlockTableRecord> space(other.db().modelSpaceId(),
                                                          ZkDb::kForRead);
            EXPECT_TRUE(space->extensionDictionary().isNull());
        }
}

} // namespace geometry_displayorder_test
