// Draw order of model-space entities: comparison by keys and the one-by-one moves.

#include "support/drawing.h"

#include "tessaly45/geometry/displayorder.h"

#include "zk/db/database.h"
#include "zk/db/dictionary.h"
#include "zk/db/line.h"
#include "zk/db/sortents.h"
#include "zk/db/symboltable.h"

#include <gtest/gtest.h>

#include <vector>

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

TEST(DisplayOrder, TheFirstComparisonMakesTheTableAndUnmovedEntitiesCompareByHandle) {
    Scene s;
    // Setting the draw order up touches no drawing.
    TevbDisplayOrder::initialize();
    {
        ZkDbObjectPointer<ZkDbBlockTableRecord> ms(s.drawing.db().modelSpaceId(), ZkDb::kForRead);
        EXPECT_TRUE(ms->extensionDictionary().isNull());
    }
    EXPECT_TRUE(tevbDrawOrderBefore(s.e[0], s.e[1]));
    EXPECT_FALSE(tevbDrawOrderBefore(s.e[1], s.e[0]));
    EXPECT_FALSE(tevbDrawOrderBefore(s.e[0], s.e[0]));
    EXPECT_FALSE(tevbDrawOrderBefore(s.e[0], ZkDbObjectId()));
    ZkDbObjectPointer<ZkDbBlockTableRecord> ms(s.drawing.db().modelSpaceId(), ZkDb::kForRead);
    const ZkDbObjectId xid = ms->extensionDictionary();
    ASSERT_FALSE(xid.isNull());
    ZkDbObjectPointer<ZkDbDictionary> dict(xid, ZkDb::kForRead);
    ZkDbObjectId tableId;
    ASSERT_EQ(dict->getAt("ZKAD_SORTENTS", tableId), Zkad::eOk);
    ZkDbObjectPointer<ZkDbSortentsTable> table(tableId, ZkDb::kForRead);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->blockId(), s.drawing.db().modelSpaceId());
}

TEST(DisplayOrder, MovesHandTheIdsOverOneByOneInTheirOrder) {
    struct Case {
        const char* what;
        int kind; // 0 top, 1 bottom, 2 above, 3 below
        std::vector<int> expected;
    };
    // Each moves [1, 2, 3]; the relative moves are about entity 0 (or 4 for below).
    const Case cases[] = {
        {"to top: 1, then 2, then 3", 0, {0, 4, 1, 2, 3}},
        {"to bottom: 1, then 2, then 3", 1, {3, 2, 1, 0, 4}},
        {"above 0: 1, then 2, then 3", 2, {0, 3, 2, 1, 4}},
        {"below 4: 3, then 2, then 1", 3, {0, 3, 2, 1, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene s;
        const std::vector<ZkDbObjectId> ids = {s.e[1], s.e[2], s.e[3]};
        const int r = c.kind == 0   ? TevbDisplayOrder::moveToTop(ids)
                      : c.kind == 1 ? TevbDisplayOrder::moveToBottom(ids)
                      : c.kind == 2 ? TevbDisplayOrder::moveAbove(ids, s.e[0])
                                    : TevbDisplayOrder::moveBelow(ids, s.e[4]);
        EXPECT_EQ(r, 1);
        EXPECT_EQ(s.order(), c.expected);
    }
    // Each id lands right next to the target, so below in reverse (4, then 3, then 2, each
    // right before 0) leaves them last id first, as above in array order does.
    Scene s;
    TevbDisplayOrder::moveBelow({s.e[2], s.e[3], s.e[4]}, s.e[0]);
    EXPECT_EQ(s.order(), (std::vector<int>{4, 3, 2, 0, 1}));
}
