// A multi-view member's box after one command that edits what the box is measured from and moves
// the member, undone and redone: the parts, devices, panels and symbols of Tessaly45 and the pipe
// fittings of Runnel45, each built by its sample in a drawing the host made.

#include "samples.h"

#include "support/loadedhost.h"
#include "tessaly45/frame/haloneighbours.h"
#include "tessaly45/mvpart/mvpartbase.h"
#include "zk/db/database.h"
#include "zk/db/entity.h"
#include "zk/db/line.h"
#include "zk/db/symboltable.h"
#include "zk/ge/matrix3d.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace redonebox_test {

namespace {

ZkDbExtents boxOf(const ZkDbObjectId& id) {
    ZkDbExtents extents;
    ZkDbObjectPointer<ZkDbEntity> entity(id, ZkDb::kForRead);
    EXPECT_TRUE(entity);
    if (entity) EXPECT_EQ(entity->getGeomExtents(extents), Zkad::eOk);
    return extents;
}

// The blocks of every view of the member's style.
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

std::string text(const ZkDbExtents& e) {
    return "(" + std::to_string(e.minPoint.x) + "," + std::to_string(e.minPoint.y) + ")..(" +
           std::to_string(e.maxPoint.x) + "," + std::to_string(e.maxPoint.y) + ")";
}

// The command: the member moved, then every view block of its style lengthened by a line.
void moveAndLengthen(const ZkDbObjectId& id) {
    {
        ZkDbObjectPointer<ZkDbEntity> member(id, ZkDb::kForWrite);
        ASSERT_TRUE(member);
        ASSERT_EQ(member->transformBy(ZkGeMatrix3d::translation(ZkGeVector3d(7, 3, 0))), Zkad::eOk);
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

struct Member {
    const char* what;
    // Builds the sample holding one in db and answers it.
    ZkDbObjectId (*build)(ZkDbDatabase* db);
};

const Member kMembers[] = {
    {"a part", [](ZkDbDatabase* db) { return sampleBuildParts(db).part; }},
    {"a device", [](ZkDbDatabase* db) { return sampleBuildParts(db).device; }},
    {"a panel", [](ZkDbDatabase* db) { return sampleBuildParts(db).panel; }},
    {"a symbol", [](ZkDbDatabase* db) { return sampleBuildIsoRiser(db).valves.at(0).symbol; }},
    {"a pipe fitting",
     [](ZkDbDatabase* db) { return sampleBuildDrainage(db, false).fittings.at(0); }},
};

} // namespace

// One command moves a member and lengthens every view block of its style by a line; undone, the
// member has its old box; redone, the box the command left (the longer blocks where the member
// now stands, as in a drawing where the command was never undone), not the old blocks' box
// placed where the member stands.
TEST(RedoneBox, AMembersBoxAfterARedoIsTheBoxTheCommandLeft) {
    VhHost& host = loadedHost();
    for (const Member& m : kMembers) {
        SCOPED_TRACE(m.what);
        ZkDbExtents left;
        {
            std::unique_ptr<ZkDbDatabase> db = host.newDrawing();
            const ZkDbObjectId id = m.build(db.get());
            tevbFinishPendingUpdates();
            ASSERT_FALSE(viewBlocksOf(id).empty());
            moveAndLengthen(id);
            left = boxOf(id);
            host.closeDrawing(db);
        }
        std::unique_ptr<ZkDbDatabase> db = host.newDrawing();
        const ZkDbObjectId id = m.build(db.get());
        tevbFinishPendingUpdates();
        const ZkDbExtents before = boxOf(id);
        ASSERT_FALSE(before.isEmpty());
        // The command changes the box's size, not only its place.
        ASSERT_GT(left.maxPoint.x - left.minPoint.x, before.maxPoint.x - before.minPoint.x + 1.0)
            << text(left) << " from " << text(before);

        db->setUndoRecording(true);
        moveAndLengthen(id);
        ASSERT_EQ(db->undo(), Zkad::eOk);
        EXPECT_TRUE(sameBox(boxOf(id), before)) << text(boxOf(id)) << " where " << text(before);
        ASSERT_EQ(db->redo(), Zkad::eOk);
        const ZkDbExtents redone = boxOf(id);
        EXPECT_TRUE(sameBox(redone, left)) << text(redone) << " where " << text(left);
        db->setUndoRecording(false);
        host.closeDrawing(db);
    }
}

} // namespace redonebox_test
