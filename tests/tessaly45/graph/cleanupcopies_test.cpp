// Wires and schematic lines copied by a user's command: a copy crossing other lines is their
// neighbour in the clean-up graph at once, so every line draws its hops and gaps as the drawing
// saved and opened again by the host draws them.

#include "support/drawing.h"
#include "support/elecschemblockviews.h"
#include "tessaly45/frame/hostopen.h"

#include "samples/samples.h"
#include "tessaly45/frame/entry.h"
#include "tessaly45/frame/haloneighbours.h"
#include "zk/db/idmapping.h"
#include "zk/db/symboltable.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace graph_cleanupcopies_test {

namespace {

// A sample's lines that cross, and the move that takes a copy of each across other lines.
struct CrossingLines {
    const char* name;
    std::function<std::vector<ZkDbObjectId>(ZkDbDatabase*)> build;
    ZkGeVector3d by;
};

const CrossingLines kSamples[] = {
    {"wires",
     [](ZkDbDatabase* db) {
         const SampleWiring w = sampleBuildWiring(db);
         return std::vector{w.home, w.between, w.crossing, w.gapping, w.feed, w.up, w.on};
     },
     ZkGeVector3d(-4, 3, 0)},
    {"schematic lines",
     [](ZkDbDatabase* db) {
         const SampleRiserDiagram r = sampleBuildRiserDiagram(db);
         return std::vector{r.lower, r.upper, r.branch, r.crossing};
     },
     ZkGeVector3d(4, 3, 0)},
};

// The host's copy: the lines deep-cloned into model space together, then each copy moved.
std::vector<ZkDbObjectId> copiedByTheHost(ZkDbDatabase* db, const std::vector<ZkDbObjectId>& lines,
                                          const ZkGeMatrix3d& move) {
    ZkDbIdMapping mapping;
    EXPECT_EQ(db->deepCloneObjects(lines, db->modelSpaceId(), mapping), Zkad::eOk);
    std::vector<ZkDbObjectId> copies;
    for (const ZkDbObjectId& line : lines) {
        ZkDbIdPair pair(line, ZkDbObjectId(), false);
        if (!mapping.compute(pair)) continue;
        copies.push_back(pair.value());
        ZkDbObjectPointer<ZkDbEntity> copy(pair.value(), ZkDb::kForWrite);
        EXPECT_EQ(copy->transformBy(move), Zkad::eOk);
    }
    return copies;
}

// Each line cloned, appended to model space and moved before its first open closes.
std::vector<ZkDbObjectId> appendedClones(ZkDbDatabase* db, const std::vector<ZkDbObjectId>& lines,
                                         const ZkGeMatrix3d& move) {
    std::vector<ZkDbObjectId> copies;
    for (const ZkDbObjectId& line : lines) {
        ZkDbEntity* copy = nullptr;
        {
            ZkDbObjectPointer<ZkDbEntity> e(line, ZkDb::kForRead);
            copy = static_cast<ZkDbEntity*>(e->clone());
        }
        ZkDbObjectId id;
        {
            ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
            EXPECT_EQ(space->appendZkDbEntity(id, copy), Zkad::eOk);
        }
        EXPECT_EQ(copy->transformBy(move), Zkad::eOk);
        copy->close();
        copies.push_back(id);
    }
    return copies;
}

struct CopyWay {
    const char* name;
    std::function<std::vector<ZkDbObjectId>(ZkDbDatabase*, const std::vector<ZkDbObjectId>&,
                                            const ZkGeMatrix3d&)>
        copy;
};

const CopyWay kWays[] = {{"copied by the host", copiedByTheHost},
                         {"clones appended", appendedClones}};

// What each object draws in plan, by handle.
std::vector<std::vector<ZkGiPrimitive>> drawnByHandle(ZkDbDatabase* db,
                                                      const std::vector<uint64_t>& handles) {
    std::vector<std::vector<ZkGiPrimitive>> out;
    for (uint64_t handle : handles)
        out.push_back(drawnPrimitives(db, db->getObjectId(handle), DrawOptions()));
    return out;
}

} // namespace

TEST(CleanupCopies, CopiedLinesDrawAsTheDrawingSavedAndOpenedAgain) {
    for (const CrossingLines& sample : kSamples) {
        for (const CopyWay& way : kWays) {
            SCOPED_TRACE(std::string(sample.name) + ", " + way.name);
            // A new drawing as the host makes one.
            TestDrawing drawing;
            ZkDbDatabase* db = drawing.get();
            ASSERT_EQ(zkrxEntryPoint(ZkRx::kLoadDwgMsg, db), ZkRx::kRetOK);
            const std::vector<ZkDbObjectId> lines = sample.build(db);
            tevbFinishPendingUpdates();
            // Drawn once before the copy, as the drawing on screen was.
            std::vector<uint64_t> handles;
            for (const ZkDbObjectId& id : lines)
                handles.push_back(id.handle());
            const std::vector<std::vector<ZkGiPrimitive>> before = drawnByHandle(db, handles);
            for (const ZkDbObjectId& id : way.copy(db, lines, ZkGeMatrix3d::translation(sample.by)))
                handles.push_back(id.handle());
            ASSERT_EQ(handles.size(), 2 * lines.size());
            const std::vector<std::vector<ZkGiPrimitive>> drawn = drawnByHandle(db, handles);
            // The copies cross the lines: the lines are cut where they were whole.
            size_t pieces = 0, piecesBefore = 0;
            for (size_t i = 0; i < lines.size(); ++i) {
                pieces += drawn[i].size();
                piecesBefore += before[i].size();
            }
            EXPECT_GT(pieces, piecesBefore);
            const std::string file =
                ::testing::TempDir() + "cleanupcopies." + std::to_string(::getpid()) + ".vdw";
            ASSERT_EQ(zkdbSaveDrawingFile(db, file), Zkad::eOk);
            {
                std::unique_ptr<ZkDbDatabase> reopened = openAsTheHost(file, false);
                ASSERT_TRUE(reopened);
                const std::vector<std::vector<ZkGiPrimitive>> fresh =
                    drawnByHandle(reopened.get(), handles);
                for (size_t i = 0; i < handles.size(); ++i) {
                    SCOPED_TRACE((i < lines.size() ? "line " : "copy ") +
                                 std::to_string(handles[i]));
                    expectSameShapes(drawn[i], fresh[i]);
                }
            }
            std::remove(file.c_str());
            zkdbSetWorkingDatabase(db);
        }
    }
}

} // namespace graph_cleanupcopies_test
