#include "graphfixture.h"

#include "support/referrerscan.h"
#include "vellum_test_paths.h"

#include "tessaly45/flex/multisegment.h"
#include "zk/db/drawingfile.h"
#include "zk/db/referrers.h"
#include "zk/ge/line3d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace graph_referrers_test {

namespace {

class ReferrersTest : public GraphDrawingTest {
protected:
    // A chain drawn from a's location to b's, joined to both.
    ZkDbObjectId addChain(const ZkDbObjectId& a, const ZkDbObjectId& b, double from, double to) {
        auto* chain = new TevbDbMultiSegment;
        std::unique_ptr<ZkGeCurve3d> line =
            std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(from, 0, 0), ZkGePoint3d(to, 0, 0));
        EXPECT_EQ(chain->setSegmentCurve(line, ZkGeVector3d::kZAxis, 0), Zkad::eOk);
        EXPECT_EQ(chain->updateJointCuts(), Zkad::eOk);
        EXPECT_EQ(chain->setStartConnection(a, 1), Zkad::eOk);
        EXPECT_EQ(chain->setEndConnection(b, 1), Zkad::eOk);
        EXPECT_EQ(chain->setConnected(true), Zkad::eOk);
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
        ZkDbObjectId id;
        EXPECT_EQ(space->appendZkDbEntity(id, chain), Zkad::eOk);
        chain->close();
        return id;
    }
};

// The module's members, connected and with chains joined to them, refer to one another as the
// scan finds them through moves, erases, undo and a reopen; a chain is a referrer of the
// members it joins, and it follows a moved one.
TEST_F(ReferrersTest, TheIndexAnswersAsTheScanForANetworkWithChains) {
    db->setUndoRecording(true);
    const ZkDbObjectId a = addPipe(0, 10);
    const ZkDbObjectId b = addPipe(10, 20);
    const ZkDbObjectId c = addPipe(20, 30);
    const ZkDbObjectId chain = addChain(a, c, 0, 20);
    expectReferrersAsScanned(*db, "built");
    std::vector<ZkDbObjectId> referrers;
    ASSERT_EQ(zkdbFindReferringObjects(a, referrers), Zkad::eOk);
    EXPECT_NE(std::find(referrers.begin(), referrers.end(), chain), referrers.end());

    moveTo(a, ZkGePoint3d(0, 4, 0));
    expectReferrersAsScanned(*db, "moved");
    {
        ZkDbObjectPointer<TevbDbMultiSegment> m(chain, ZkDb::kForWrite);
        m->recordModified();
    }
    {
        ZkDbObjectPointer<TevbDbMultiSegment> m(chain, ZkDb::kForRead);
        ZkGePoint3d start;
        ASSERT_EQ(m->getStartPoint(start), Zkad::eOk);
        EXPECT_NEAR(start.distanceTo(ZkGePoint3d(0, 4, 0)), 0.0, 1e-9);
    }
    erase(b);
    expectReferrersAsScanned(*db, "erased");
    erase(b, false);
    expectReferrersAsScanned(*db, "un-erased");
    db->undo();
    expectReferrersAsScanned(*db, "undone");
    db->redo();
    expectReferrersAsScanned(*db, "redone");

    const std::string path = (std::filesystem::temp_directory_path() /
                              ("referrers_" + std::to_string(::getpid()) + ".vdw"))
                                 .string();
    ASSERT_EQ(zkdbSaveDrawingFile(db.get(), path), Zkad::eOk);
    std::unique_ptr<ZkDbDatabase> again;
    ASSERT_EQ(zkdbOpenDrawingFile(path, again), Zkad::eOk);
    std::filesystem::remove(path);
    zkdbBuildReferenceIndex(again.get());
    expectReferrersAsScanned(*again, "reopened");
    services->setCurrentDatabase(nullptr);
}

// Every drawing of the test data, opened with the module's classes loaded.
TEST(ModuleReferrers, TheIndexAnswersAsTheScanOnEveryDrawingOfTheTestData) {
    EXPECT_GE(expectReferrersAsScannedInFolder(VELLUM_TEST_DATA_DIR), 2);
}

} // namespace

} // namespace graph_referrers_test
