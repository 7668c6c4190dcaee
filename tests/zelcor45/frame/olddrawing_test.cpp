#include "support/filing.h"
#include "vellum_test_paths.h"
#include "support/recorded.h"

#include "loaded_module.h"
#include "zelcor45/frame/vars.h"
#include "zk/db/database.h"
#include "zk/db/drawingfile.h"

#include <memory>
#include <string>
#include <vector>

namespace frame_olddrawing_test {

namespace {

// zelcor45-vars.vdw was written by the module before its classes became operation tables, with
// the listing beside it (see support/recorded.h) taken from the saved drawing; do not regenerate
// them. The drawing's variables object holds dependencies between the drawing's tables, its
// spaces and a dictionary of its own, one of them added and removed again.
const std::string kData = VELLUM_TEST_DATA_DIR;

constexpr uint64_t kBlocks = 0x2, kModel = 0x3, kPaper = 0x4, kLayers = 0x5, kExtra = 0x7,
                   kVars = 0x8;

std::unique_ptr<ZkDbDatabase> openOldDrawing() {
    zelcorLoadedApp();
    std::unique_ptr<ZkDbDatabase> db;
    EXPECT_EQ(zkdbOpenDrawingFile(kData + "/zelcor45-vars.vdw", db), Zkad::eOk);
    return db;
}

std::vector<uint64_t> dependencyHandles(ZkDbDatabase& db, uint64_t handle) {
    ZkDbObjectPointer<TevbDbVarsZelcor> vars(db.getObjectId(kVars), ZkDb::kForRead);
    EXPECT_TRUE(vars) << vars.openStatus();
    if (!vars) return {};
    std::vector<ZkDbObjectId> ids;
    EXPECT_EQ(vars->getDependencies(db.getObjectId(handle), ids), Zkad::eOk);
    std::vector<uint64_t> out;
    for (const ZkDbObjectId& id : ids)
        out.push_back(id.handle());
    return out;
}

TEST(ZelcorOldDrawing, EveryObjectOpensWithItsRecordedClassOwnerAndBytes) {
    const std::vector<RecordedObject> recorded =
        readRecordedObjects(kData + "/zelcor45-vars.objects");
    ASSERT_EQ(recorded.size(), 8u);
    std::unique_ptr<ZkDbDatabase> db = openOldDrawing();
    ASSERT_TRUE(db);
    expectRecordedObjects(*db, recorded);

    ReopenedDrawing again = saveAndReopen(*db);
    ASSERT_EQ(again.status, Zkad::eOk);
    expectRecordedObjects(*again.db, recorded);
}

TEST(ZelcorOldDrawing, TheDependenciesReadBack) {
    std::unique_ptr<ZkDbDatabase> db = openOldDrawing();
    ASSERT_TRUE(db);
    const struct {
        uint64_t key;
        std::vector<uint64_t> dependents;
    } cases[] = {{kModel, {kPaper, kLayers, kExtra}},
                 {kBlocks, {kModel}},
                 {kExtra, {kPaper}},
                 {kLayers, {}}};
    for (const auto& c : cases)
        EXPECT_EQ(dependencyHandles(*db, c.key), c.dependents) << c.key;
    ZkDbObjectPointer<TevbDbVarsZelcor> vars(db->getObjectId(kVars), ZkDb::kForRead);
    ASSERT_TRUE(vars);
    EXPECT_EQ(vars->objectVersion(), 45);
}

} // namespace

} // namespace frame_olddrawing_test
