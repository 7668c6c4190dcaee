// A part's box after one command that edits what the box is measured from and moves the part,
// undone and redone.

#include "tessaly45/mvpart/mvpartbase.h"

#include "samples.h"

#include "support/drawing.h"
#include "tessaly45/frame/entry.h"
#include "tessaly45/frame/haloneighbours.h"
#include "zk/db/database.h"
#include "zk/db/entity.h"
#include "zk/db/line.h"
#include "zk/db/symboltable.h"
#include "zk/ge/matrix3d.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

ZkDbExtents boxOf(const ZkDbObjectId& id) {
    ZkDbExtents extents;
    ZkDbObjectPointer<ZkDbEntity> entity(id, ZkDb::kForRead);
    EXPECT_TRUE(entity);
    if (entity) EXPECT_EQ(entity->getGeomExtents(extents), Zkad::eOk);
    return extents;
}

// The blocks of every view of the part's style.
std::set<ZkDbObjectId> viewBlocksOf(const ZkDbObjectId& id) {
    std::set<ZkDbObjectId> blocks;
    ZkDbObjectPointer<TevbDbMvPartBase> part(id, ZkDb::kForRead);
    EXPECT_TRUE(part);
    if (!part) return blocks;
    ZkDbObjectPointer<TevbDbMvPartBaseDef> style(part->getStyleId(), ZkDb::kForRead);
    EXPECT_TRUE(style);
    if (!style) return blocks;
    const TevbDbMvPartBaseDef* reading = style.object();
    for (int i = 0; i < static_cast<int>(reading->getViewDefCount()); ++i)
        if (const TevbMvPartViewDef* view = reading->getViewDef(i))
            if (!view->getBlockId().isNull()) blocks.insert(view->getBlockId());
    return blocks;
}

bool sameBox(const ZkDbExtents& a, const ZkDbExtents& b) {
    const ZkGeTol tol(1e-9, 1e-9);
    return a.minPoint.isEqualTo(b.minPoint, tol) && a.maxPoint.isEqualTo(b.maxPoint, tol);
}

// The command: the part moved, then every view block of its style lengthened by a line.
void moveAndLengthen(const ZkDbObjectId& id) {
    {
        ZkDbObjectPointer<ZkDbEntity> part(id, ZkDb::kForWrite);
        ASSERT_TRUE(part);
        ASSERT_EQ(part->transformBy(ZkGeMatrix3d::translation(ZkGeVector3d(7, 3, 0))), Zkad::eOk);
    }
    for (const ZkDbObjectId& block : viewBlocksOf(id)) {
        ZkDbObjectPointer<ZkDbBlockTableRecord> open(block, ZkDb::kForWrite);
        ASSERT_TRUE(open);
        auto* line = new ZkDbLine(ZkGePoint3d(0, 0, 0), ZkGePoint3d(40, 30, 0));
        ZkDbObjectId lineId;
        ASSERT_EQ(open->appendZkDbEntity(lineId, line), Zkad::eOk);
        line->close();
    }
}

std::string text(const ZkDbExtents& e) {
    return "(" + std::to_string(e.minPoint.x) + "," + std::to_string(e.minPoint.y) + ")..(" +
           std::to_string(e.maxPoint.x) + "," + std::to_string(e.maxPoint.y) + ")";
}

} // namespace

// One command moves a part and lengthens every view block of its style by a line; undone and
// redone, the part's box is the one the command left (the longer blocks where the part now
// stands, as in a drawing where the command was never undone), not the old blocks' box placed
// where the part stands.
TEST(RedoneBox, APartsBoxAfterARedoIsTheBoxTheCommandLeft) {
    struct Case {
        const char* what;
        ZkDbObjectId SampleParts::*member;
    } const cases[] = {{"a part", &SampleParts::part},
                       {"a device", &SampleParts::device},
                       {"a panel", &SampleParts::panel}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZkDbExtents left;
        {
            TestDrawing drawing;
            ASSERT_EQ(zkrxEntryPoint(ZkRx::kLoadDwgMsg, drawing.get()), ZkRx::kRetOK);
            const ZkDbObjectId id = sampleBuildParts(drawing.get()).*c.member;
            tevbFinishPendingUpdates();
            ASSERT_FALSE(viewBlocksOf(id).empty());
            moveAndLengthen(id);
            left = boxOf(id);
        }
        TestDrawing drawing;
        ZkDbDatabase* db = drawing.get();
        ASSERT_EQ(zkrxEntryPoint(ZkRx::kLoadDwgMsg, db), ZkRx::kRetOK);
        const ZkDbObjectId id = sampleBuildParts(db).*c.member;
        tevbFinishPendingUpdates();
        const ZkDbExtents before = boxOf(id);
        ASSERT_FALSE(before.isEmpty());
        // The command changes the box's size, not only its place.
        ASSERT_GT(left.maxPoint.x - left.minPoint.x, before.maxPoint.x - before.minPoint.x + 1.0);

        db->setUndoRecording(true);
        moveAndLengthen(id);
        ASSERT_EQ(db->undo(), Zkad::eOk);
        EXPECT_TRUE(sameBox(boxOf(id), before)) << text(boxOf(id)) << " where " << text(before);
        ASSERT_EQ(db->redo(), Zkad::eOk);
        const ZkDbExtents redone = boxOf(id);
        EXPECT_TRUE(sameBox(redone, left)) << text(redone) << " where " << text(left);
        db->setUndoRecording(false);
    }
}
