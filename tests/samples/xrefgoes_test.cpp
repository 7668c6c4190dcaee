// A drawing shown in another as an external reference, reloaded or unloaded: the drawing freed
// ends every value the other drawing kept from it (its members' haloed lines, its member index's
// measures), and nothing looks at it again. Each sample is the referenced drawing in turn, seen
// in the building sample's haloed view; after each reload and unload the building draws, its
// member index answers a query, and a duct of its own moves and moves back.
#include "samples.h"

#include "host/host.h"
#include "support/loadedhost.h"
#include "tessaly45/frame/services.h"
#include "tessaly45/geometry/indexquery.h"
#include "zk/db/blockreference.h"
#include "zk/db/database.h"
#include "zk/db/symboltable.h"
#include "zk/db/xref.h"
#include "zk/ge/matrix3d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <unistd.h>

namespace xrefgoes_test {

namespace {

constexpr int kHaloedView = 13;

class ReferencedSampleGoes : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        host_ = &loadedHost();
        dir_ = std::filesystem::path(::testing::TempDir()) /
               ("xrefgoes_" + GetParam() + "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        if (host_drawing_) host_->closeDrawing(host_drawing_);
        std::filesystem::remove_all(dir_);
    }

    // The haloed view of the drawing as the host renders it.
    std::string haloed(ZkDbDatabase* db) {
        settle(db);
        std::ostringstream svg;
        EXPECT_EQ(vhRenderDrawing(db, kHaloedView, vhDefaultViewDirection(kHaloedView), svg),
                  Zkad::eOk);
        return svg.str();
    }
    // The pending member updates of the drawing carried out, as at the end of a command.
    static void settle(ZkDbDatabase* db) {
        if (TessalyServices* services = TessalyServices::instance())
            services->processMemberUpdates(db, 0);
    }
    // The members the drawing's member index finds anywhere, by the drawing holding them.
    static size_t indexedIn(ZkDbDatabase* db, const ZkDbDatabase* holder) {
        TessalyServices* services = TessalyServices::instance();
        TevbDatabaseDataTessaly* data = services ? services->getDatabaseData(db) : nullptr;
        std::vector<ZkDbObjectId> ids;
        tevbQueryIdsInBox(data ? data->getMemberIndex() : nullptr, ids,
                          ZkGePoint3d(-1e6, -1e6, -1e6), ZkGePoint3d(1e6, 1e6, 1e6));
        return std::count_if(ids.begin(), ids.end(),
                             [&](const ZkDbObjectId& id) { return id.database() == holder; });
    }
    // Moves a duct of the drawing's own along x and back, each move carried out as a command
    // ends; true when the member index found it where it moved to.
    static bool moveAndBack(ZkDbDatabase* db, const ZkDbObjectId& duct) {
        bool foundMoved = false;
        for (double dx : {500.0, -500.0}) {
            {
                ZkDbObjectPointer<ZkDbEntity> entity(duct, ZkDb::kForWrite);
                EXPECT_TRUE(entity);
                if (!entity) return false;
                EXPECT_EQ(entity->transformBy(ZkGeMatrix3d::translation({dx, 0, 0})), Zkad::eOk);
            }
            settle(db);
            if (dx > 0) {
                ZkDbExtents at;
                ZkDbObjectPointer<ZkDbEntity> entity(duct, ZkDb::kForRead);
                EXPECT_EQ(entity->getGeomExtents(at), Zkad::eOk);
                TessalyServices* services = TessalyServices::instance();
                std::vector<ZkDbObjectId> ids;
                tevbQueryIdsInBox(services->getDatabaseData(db)->getMemberIndex(), ids, at.minPoint,
                                  at.maxPoint);
                foundMoved = std::find(ids.begin(), ids.end(), duct) != ids.end();
            }
        }
        return foundMoved;
    }

    VhHost* host_ = nullptr;
    std::filesystem::path dir_;
    std::unique_ptr<ZkDbDatabase> host_drawing_;
};

TEST_P(ReferencedSampleGoes, TheHostDrawingDrawsQueriesAndMovesAfterAReloadAndAnUnload) {
    const SampleDrawing* sample = nullptr;
    for (const SampleDrawing& s : sampleDrawings())
        if (GetParam() == s.name) sample = &s;
    ASSERT_TRUE(sample);
    const std::string file = (dir_ / (GetParam() + ".vdw")).string();
    {
        std::unique_ptr<ZkDbDatabase> referenced = host_->newDrawing();
        sample->build(referenced.get());
        ASSERT_EQ(host_->saveDrawing(referenced.get(), file), Zkad::eOk) << host_->lastError();
        host_->closeDrawing(referenced);
    }

    host_drawing_ = host_->newDrawing();
    ZkDbDatabase* db = host_drawing_.get();
    const SampleBuilding building = sampleBuildBuilding(db);
    const std::string alone = haloed(db);
    ASSERT_NE(alone.find("<path"), std::string::npos) << "the building draws";

    ZkDbObjectId block;
    ASSERT_EQ(zkdbAttachXref(block, db, file, "REFERENCED"), Zkad::eOk);
    {
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
        auto* reference = new ZkDbBlockReference(ZkGePoint3d::kOrigin, block);
        ZkDbObjectId id;
        ASSERT_EQ(space->appendZkDbEntity(id, reference), Zkad::eOk);
        reference->close();
    }
    const std::string withReference = haloed(db);
    ZkDbDatabase* referenced = zkdbXrefDatabase(block);
    ASSERT_TRUE(referenced);
    // The building's index holds the referenced drawing's members (a sample of members, not
    // the Zelcor45 sketches or the spaces), and its haloed lines were made beside them.
    const bool holdsMembers = indexedIn(db, referenced) > 0;
    if (GetParam() != "sketch" && GetParam() != "constraints" && GetParam() != "structure" &&
        GetParam() != "spaces") {
        // The plumbing sample's lines are Runnel45's: the building's haloed view shows none.
        if (GetParam() != "plumbing") ASSERT_NE(withReference, alone) << "the reference draws";
        ASSERT_TRUE(holdsMembers) << "the index finds the referenced members";
    }

    ASSERT_EQ(zkdbReloadXref(block), Zkad::eOk);
    referenced = zkdbXrefDatabase(block);
    ASSERT_TRUE(referenced);
    EXPECT_EQ(haloed(db), withReference) << "reloaded from the same file, it draws as before";
    EXPECT_EQ(indexedIn(db, referenced) > 0, holdsMembers);
    EXPECT_TRUE(moveAndBack(db, building.lower));
    EXPECT_EQ(haloed(db), withReference);

    ASSERT_EQ(zkdbUnloadXref(block), Zkad::eOk);
    EXPECT_EQ(zkdbXrefDatabase(block), nullptr);
    EXPECT_EQ(indexedIn(db, referenced), 0u) << "the gone drawing's members left the index";
    EXPECT_EQ(haloed(db), alone) << "unloaded, the reference shows nothing";
    EXPECT_TRUE(moveAndBack(db, building.lower));
    EXPECT_EQ(haloed(db), alone);
}

std::vector<std::string> sampleNames() {
    std::vector<std::string> names;
    for (const SampleDrawing& s : sampleDrawings())
        names.push_back(s.name);
    return names;
}

INSTANTIATE_TEST_SUITE_P(EverySample, ReferencedSampleGoes, ::testing::ValuesIn(sampleNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             return info.param;
                         });

} // namespace

} // namespace xrefgoes_test
