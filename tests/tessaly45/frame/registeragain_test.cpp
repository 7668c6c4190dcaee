// A drawing registered again as an open registers it (every member placed in the member index
// and the graph), as a copy into another drawing registers its source: the members already
// placed and unchanged since are not measured again, and a member that changed is found where it
// now stands.
#include "samples.h"

#include "host/host.h"
#include "tessaly45/frame/app.h"
#include "tessaly45/frame/entry.h"
#include "tessaly45/frame/services.h"
#include "tessaly45/geometry/indexquery.h"
#include "tevbase/spatialindex.h"
#include "zk/db/database.h"
#include "zk/db/entity.h"
#include "zk/ge/matrix3d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace frame_registeragain_test {

namespace {

std::unique_ptr<ZkDbDatabase> newHostDrawing(VhHost& host) {
    std::unique_ptr<ZkDbDatabase> db = host.newDrawing();
    EXPECT_EQ(zkrxEntryPoint(ZkRx::kLoadDwgMsg, db.get()), ZkRx::kRetOK);
    return db;
}

TevSpatialIndex* memberIndex(ZkDbDatabase* db) {
    TevbDatabaseDataTessaly* data = TessalyServices::instance()->getDatabaseData(db);
    return data ? data->getMemberIndex() : nullptr;
}

bool foundWhereItStands(ZkDbDatabase* db, const ZkDbObjectId& id) {
    ZkDbExtents at;
    {
        ZkDbObjectPointer<ZkDbEntity> entity(id, ZkDb::kForRead);
        EXPECT_EQ(entity->getGeomExtents(at), Zkad::eOk);
    }
    std::vector<ZkDbObjectId> ids;
    tevbQueryIdsInBox(memberIndex(db), ids, at.minPoint, at.maxPoint);
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

} // namespace

TEST(RegisterAgain, MembersPlacedAndUnchangedAreNotMeasuredAgain) {
    VhHost host;
    std::unique_ptr<ZkDbDatabase> source = newHostDrawing(host);
    const SampleBuilding building = sampleBuildBuilding(source.get());
    std::unique_ptr<ZkDbDatabase> target = newHostDrawing(host);
    TessalyServices* services = TessalyServices::instance();
    zkdbSetWorkingDatabase(source.get());
    services->processMemberUpdates(source.get(), 0);
    TevSpatialIndex* index = memberIndex(source.get());
    ASSERT_TRUE(index);
    ASSERT_GT(index->size(), 5u) << "the building's members are placed";

    // The open's registration run again, and a copy into the other drawing (which registers
    // its source): nothing is measured.
    uint64_t measured = index->measureCount();
    services->processMemberUpdates(source.get(), 0);
    EXPECT_EQ(index->measureCount() - measured, 0u) << "of " << index->size() << " placed";
    measured = index->measureCount();
    services->setCopyOperationActive(true);
    tevbApp()->processCopyPair(source.get(), target.get());
    services->setCopyOperationActive(false);
    EXPECT_EQ(index->measureCount() - measured, 0u) << "of " << index->size() << " placed";

    // A member moved is measured again (through its notice) and found where it went; the next
    // registration measures nothing again.
    measured = index->measureCount();
    {
        ZkDbObjectPointer<ZkDbEntity> duct(building.lower, ZkDb::kForWrite);
        ASSERT_TRUE(duct);
        ASSERT_EQ(duct->transformBy(ZkGeMatrix3d::translation({0, 300, 0})), Zkad::eOk);
    }
    services->processMemberUpdates(source.get(), 0);
    EXPECT_GT(index->measureCount() - measured, 0u);
    EXPECT_TRUE(foundWhereItStands(source.get(), building.lower));
    measured = index->measureCount();
    services->processMemberUpdates(source.get(), 0);
    EXPECT_EQ(index->measureCount() - measured, 0u);

    zkrxEntryPoint(ZkRx::kUnloadDwgMsg, target.get());
    host.closeDrawing(target);
    zkrxEntryPoint(ZkRx::kUnloadDwgMsg, source.get());
    host.closeDrawing(source);
}

} // namespace frame_registeragain_test
