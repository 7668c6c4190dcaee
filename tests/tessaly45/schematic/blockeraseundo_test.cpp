// Schematic lines copied into a block, seen through a reference: an erase of the block's members
// undone brings back what the reference showed, joints and end trims included.

#include "samples/samples.h"
#include "support/drawing.h"
#include "support/elecschemblockviews.h"
#include "tessaly45/frame/entry.h"
#include "tessaly45/frame/haloneighbours.h"
#include "zk/db/blockreference.h"
#include "zk/db/database.h"
#include "zk/db/idmapping.h"
#include "zk/db/symboltable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Sample {
    const char* name;
    void (*build)(ZkDbDatabase* db);
};
const Sample kSamples[] = {
    {"the riser diagram", [](ZkDbDatabase* db) { sampleBuildRiserDiagram(db); }},
    {"the isometric riser", [](ZkDbDatabase* db) { sampleBuildIsoRiser(db); }},
};

std::vector<ZkDbObjectId> entitiesOf(const ZkDbObjectId& block) {
    ZkDbObjectPointer<ZkDbBlockTableRecord> b(block, ZkDb::kForRead);
    return b ? b->entityIds() : std::vector<ZkDbObjectId>();
}

std::vector<ZkGiPrimitive> drawnReference(ZkDbDatabase* db, const ZkDbObjectId& reference) {
    OneDraw draw(db);
    draw.context().drawEntity(reference);
    return draw.primitives();
}

} // namespace

// The riser diagram and the isometric riser copied into a block and shown by a reference: once
// the block's members have been asked their box, erased in one command and the command undone,
// the reference draws what it drew before.
TEST(SchematicBlockUndo, AnUndoneEraseOfABlocksMembersDrawsAsBefore) {
    for (const Sample& sample : kSamples) {
        SCOPED_TRACE(sample.name);
        TestDrawing drawing;
        ZkDbDatabase* db = drawing.get();
        ASSERT_EQ(zkrxEntryPoint(ZkRx::kLoadDwgMsg, db), ZkRx::kRetOK);
        sample.build(db);
        tevbFinishPendingUpdates();
        const ZkDbObjectId block = drawing.addBlock("COPIED");
        ZkDbIdMapping mapping;
        ASSERT_EQ(db->deepCloneObjects(entitiesOf(db->modelSpaceId()), block, mapping), Zkad::eOk);
        const ZkDbObjectId reference =
            drawing.appendToModelSpace(new ZkDbBlockReference(ZkGePoint3d(0, -300, 0), block));
        tevbFinishPendingUpdates();
        const std::vector<ZkGiPrimitive> before = drawnReference(db, reference);
        ASSERT_FALSE(before.empty());

        const std::vector<ZkDbObjectId> members = entitiesOf(block);
        ASSERT_FALSE(members.empty());
        for (const ZkDbObjectId& id : members) {
            ZkDbObjectPointer<ZkDbEntity> e(id, ZkDb::kForRead);
            ZkDbExtents box;
            if (e) e->getGeomExtents(box);
        }
        db->setUndoRecording(false);
        db->setUndoRecording(true);
        for (const ZkDbObjectId& id : members) {
            ZkDbObjectPointer<ZkDbEntity> e(id, ZkDb::kForWrite);
            ASSERT_TRUE(e);
            ASSERT_EQ(e->erase(), Zkad::eOk);
        }
        tevbFinishPendingUpdates();
        ASSERT_EQ(db->undo(), Zkad::eOk);
        db->setUndoRecording(false);
        tevbFinishPendingUpdates();
        expectSameShapes(drawnReference(db, reference), before);
    }
}
