// Schematic lines copied into a block, seen through a reference: an erase of the block's members
// undone brings back what the reference showed, joints and end trims included.

#include "samples/samples.h"
#include "support/drawing.h"
#include "support/elecschemblockviews.h"
#include "tessaly45/frame/entry.h"
#include "tessaly45/frame/haloneighbours.h"
#include "tessaly45/schematic/schematic.h"
#include "zk/db/blockreference.h"
#include "zk/db/database.h"
#include "zk/db/idmapping.h"
#include "zk/db/symboltable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace schematic_blockeraseundo_test {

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

// How many ends of the block's schematic lines are joined to another member.
int joinedLineEnds(const ZkDbObjectId& block) {
    int joined = 0;
    for (const ZkDbObjectId& id : entitiesOf(block)) {
        ZkDbObjectPointer<TevbDbSchematic> line(id, ZkDb::kForRead);
        if (!line) continue;
        ZkGePoint3d ends[2];
        line->getStartPoint(ends[0]);
        line->getEndPoint(ends[1]);
        for (const ZkGePoint3d& end : ends) {
            std::vector<ZkDbObjectId> ids;
            line->getObjectsConnectedAtPoint(end, ids);
            joined += ids.empty() ? 0 : 1;
        }
    }
    return joined;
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

// The same, drawn straight after the undo with nothing else asked between: the members come
// back joined as they were, whether the block was copied in the drawing or written into another.
TEST(SchematicBlockUndo, MembersOfABlockComeBackJoinedByTheUndoItself) {
    for (const Sample& sample : kSamples)
        for (const bool intoAnother : {false, true}) {
            SCOPED_TRACE(std::string(sample.name) +
                         (intoAnother ? ", written into another drawing" : ", copied in place"));
            TestDrawing source;
            ASSERT_EQ(zkrxEntryPoint(ZkRx::kLoadDwgMsg, source.get()), ZkRx::kRetOK);
            sample.build(source.get());
            tevbFinishPendingUpdates();
            TestDrawing other(false);
            TestDrawing& drawing = intoAnother ? other : source;
            ZkDbDatabase* db = drawing.get();
            if (intoAnother) {
                zkdbSetWorkingDatabase(db);
                ASSERT_EQ(zkrxEntryPoint(ZkRx::kLoadDwgMsg, db), ZkRx::kRetOK);
                zkdbSetWorkingDatabase(source.get());
            }
            const ZkDbObjectId block = drawing.addBlock("COPIED");
            ZkDbIdMapping mapping;
            const std::vector<ZkDbObjectId> lines = entitiesOf(source.get()->modelSpaceId());
            if (intoAnother)
                ASSERT_EQ(source.get()->wblockCloneObjects(lines, block, mapping), Zkad::eOk);
            else
                ASSERT_EQ(db->deepCloneObjects(lines, block, mapping), Zkad::eOk);
            zkdbSetWorkingDatabase(db);
            const ZkDbObjectId reference =
                drawing.appendToModelSpace(new ZkDbBlockReference(ZkGePoint3d(0, 0, 0), block));
            tevbFinishPendingUpdates();
            const int joined = joinedLineEnds(block);
            ASSERT_GT(joined, 0);
            const std::vector<ZkGiPrimitive> before = drawnReference(db, reference);

            const std::vector<ZkDbObjectId> members = entitiesOf(block);
            db->setUndoRecording(false);
            db->setUndoRecording(true);
            for (const ZkDbObjectId& id : members) {
                ZkDbObjectPointer<ZkDbEntity> e(id, ZkDb::kForWrite);
                ASSERT_TRUE(e);
                ASSERT_EQ(e->erase(), Zkad::eOk);
            }
            tevbFinishPendingUpdates();
            ASSERT_EQ(joinedLineEnds(block), 0);
            ASSERT_EQ(db->undo(), Zkad::eOk);
            db->setUndoRecording(false);
            EXPECT_EQ(joinedLineEnds(block), joined);
            expectSameShapes(drawnReference(db, reference), before);
            zkdbSetWorkingDatabase(source.get());
        }
}

} // namespace schematic_blockeraseundo_test
