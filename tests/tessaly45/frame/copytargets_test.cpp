// What a write-block or a copy into another drawing leaves there: parts and fittings whose
// definitions come after them, in the copy's order and in the file's.

#include "tessaly45/frame/hostopen.h"

#include "samples.h"

#include "support/drawing.h"
#include "tessaly45/fitting/fitting.h"
#include "tessaly45/frame/haloneighbours.h"
#include "tessaly45/mvpart/mvpartbase.h"
#include "tevbase/registries.h"
#include "zk/db/database.h"
#include "zk/db/drawingfile.h"
#include "zk/db/entity.h"
#include "zk/db/idmapping.h"
#include "zk/db/symboltable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace frame_copytargets_test {

namespace {

struct Sample {
    const char* name;
    void (*build)(ZkDbDatabase* db);
};

// The parts sample (a part, a device, a panel) and the network (a tee, an elbow, a transition
// and a tray elbow).
const Sample kSamples[] = {{"parts", [](ZkDbDatabase* db) { sampleBuildParts(db); }},
                           {"network", [](ZkDbDatabase* db) { sampleBuildNetwork(db); }}};

bool isPartOrFitting(const ZkDbObject* obj) {
    return TevbDbMvPartBase::cast(obj) || TevbDbFitting::cast(obj);
}

ZkDbExtents extentsOf(const ZkDbObjectId& id) {
    ZkDbExtents extents;
    ZkDbObjectPointer<ZkDbEntity> entity(id, ZkDb::kForRead);
    EXPECT_TRUE(entity);
    if (entity) EXPECT_EQ(entity->getGeomExtents(extents), Zkad::eOk);
    return extents;
}

} // namespace

// The samples' parts and fittings written to a new drawing, or copied into one, and that drawing
// saved and opened: a sound drawing, so neither the copy nor the open reports an error (the
// copy gives each definition a handle after its member's), and each member opened stands where
// its source stands.
TEST(CopyTargets, AWriteBlockOrCopyTargetReportsNoErrorAndOpensWithTheSourcesBoxes) {
    namespace fs = std::filesystem;
    const fs::path dir =
        fs::path(::testing::TempDir()) / ("copy_targets_" + std::to_string(getpid()));
    fs::create_directories(dir);
    for (const Sample& sample : kSamples) {
        for (bool wblock : {true, false}) {
            SCOPED_TRACE(std::string(sample.name) + (wblock ? ", write-block" : ", copy"));
            ZkDbDatabase* previous = zkdbWorkingDatabase();
            TestDrawing source;
            ASSERT_EQ(zkrxEntryPoint(ZkRx::kLoadDwgMsg, source.get()), ZkRx::kRetOK);
            sample.build(source.get());
            tevbFinishPendingUpdates();
            std::vector<ZkDbObjectId> ids;
            {
                ZkDbObjectPointer<ZkDbBlockTableRecord> space(source.get()->modelSpaceId(),
                                                              ZkDb::kForRead);
                ids = space->entityIds();
            }
            TestDrawing target(false);
            ASSERT_EQ(zkrxEntryPoint(ZkRx::kLoadDwgMsg, target.get()), ZkRx::kRetOK);
            zkdbSetWorkingDatabase(source.get());

            tevClearReportedError();
            ZkDbIdMapping mapping;
            ASSERT_EQ(
                wblock
                    ? source.get()->wblockCloneObjects(ids, target.get()->modelSpaceId(), mapping)
                    : source.get()->deepCloneObjects(ids, target.get()->modelSpaceId(), mapping),
                Zkad::eOk);
            EXPECT_EQ(tevLastReportedError(), Zkad::eOk) << "reported by the copy";
            const std::string file = (dir / (std::string(sample.name) + ".vdw")).string();
            fs::remove(file);
            ASSERT_EQ(zkdbSaveDrawingFile(target.get(), file), Zkad::eOk);

            tevClearReportedError();
            std::unique_ptr<ZkDbDatabase> opened = openAsTheHost(file, true);
            ASSERT_TRUE(opened);
            EXPECT_EQ(tevLastReportedError(), Zkad::eOk) << "reported by the open";
            size_t compared = 0;
            for (const ZkDbObjectId& id : ids) {
                {
                    ZkDbObjectPointer<ZkDbEntity> entity(id, ZkDb::kForRead);
                    if (!entity || !isPartOrFitting(entity.object())) continue;
                }
                ZkDbIdPair pair(id, ZkDbObjectId(), false);
                ASSERT_TRUE(mapping.compute(pair));
                const ZkDbObjectId copy = opened->getObjectId(pair.value().handle());
                ASSERT_FALSE(copy.isNull());
                const ZkDbExtents want = extentsOf(id), got = extentsOf(copy);
                ASSERT_FALSE(want.isEmpty());
                EXPECT_TRUE(got.minPoint.isEqualTo(want.minPoint)) << id.handle();
                EXPECT_TRUE(got.maxPoint.isEqualTo(want.maxPoint)) << id.handle();
                ++compared;
            }
            EXPECT_GT(compared, 0u);
            EXPECT_EQ(tevLastReportedError(), Zkad::eOk) << "reported by the boxes";
            zkrxEntryPoint(ZkRx::kUnloadDwgMsg, opened.get());
            opened.reset();
            zkdbSetWorkingDatabase(previous);
        }
    }
    fs::remove_all(dir);
}

} // namespace frame_copytargets_test
