#include "tessaly45/graph/graphfixture.h"

#include "tessaly45/run/runs.h"
#include "zk/db/drawingfile.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

class RunNetworkTest : public GraphDrawingTest {
protected:
    // A run of the family's class from (from, 0, 0) to (from + 10, 0, 0), its connectors
    // styled.
    template <class Run> ZkDbObjectId addRun(double from) {
        auto* run = new Run;
        run->getImpForWrite()->setLocation(ZkGePoint3d(from, 0, 0));
        run->syncConnectionComponents(styleId, 0);
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
        ZkDbObjectId id;
        EXPECT_EQ(space->appendZkDbEntity(id, run), Zkad::eOk);
        run->close();
        return id;
    }
};

// Runs of every family joined end to end find each other, and a saved drawing of them reopens
// to the same graph.
TEST_F(RunNetworkTest, ConnectedRunsOfEveryFamilySaveReopenAndRebuildTheirGraph) {
    const ZkDbObjectId ids[] = {addRun<TevbDbDuct>(0), addRun<TevbDbPipe>(10),
                                addRun<TevbDbCableTray>(20), addRun<TevbDbConduit>(30)};
    for (size_t i = 0; i + 1 < std::size(ids); ++i) {
        EXPECT_TRUE(joined(ids[i], ids[i + 1])) << i;
        EXPECT_TRUE(joined(ids[i + 1], ids[i])) << i;
    }
    const std::set<GraphEdge> before = connectorEdges(db.get());
    // The end of each run meets the start of the next, both ways.
    for (size_t i = 0; i + 1 < std::size(ids); ++i) {
        EXPECT_EQ(before.count({ids[i].handle(), 2, ids[i + 1].handle(), 1}), 1u) << i;
        EXPECT_EQ(before.count({ids[i + 1].handle(), 1, ids[i].handle(), 2}), 1u) << i;
    }

    const fs::path dir = fs::path(::testing::TempDir()) /
                         (std::string("run_network_") +
                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
    const std::string file = (dir / "runs.zdw").string();
    ASSERT_EQ(zkdbSaveDrawingFile(db.get(), file), Zkad::eOk);
    std::unique_ptr<ZkDbDatabase> reopened;
    ASSERT_EQ(zkdbOpenDrawingFile(file, reopened), Zkad::eOk);
    prepare(reopened.get());
    manager(reopened.get())->setCollectionsFlag(true);
    data(reopened.get())->getMessageObject()->setGraphTracking(false);
    services->processMemberUpdates(reopened.get(), 0);
    manager(reopened.get())->setCollectionsFlag(false);
    EXPECT_EQ(connectorEdges(reopened.get()), before);
    // The runs come back as their classes.
    for (size_t i = 0; i < std::size(ids); ++i) {
        const ZkDbObjectId id = reopened->getObjectId(ids[i].handle());
        ZkDbObject* obj = nullptr;
        ASSERT_EQ(zkdbOpenObject(obj, id, ZkDb::kForRead), Zkad::eOk);
        EXPECT_EQ(tevbRunFamilyOf(obj), &tevbRunFamilies()[i]);
        obj->close();
    }
    reopened.reset();
    fs::remove_all(dir);
}

} // namespace
