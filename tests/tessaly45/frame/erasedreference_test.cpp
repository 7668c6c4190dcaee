// A block reference erased while the drawing it shows goes: an external reference reloaded or
// unloaded after the erase, in the same command or a later one, and the erase then undone. The
// paths the erased reference showed end with the drawing; the undone erase shows the drawing as
// it stands then (the reloaded one, or nothing once unloaded). And an erase still waiting for the
// end of its command when another drawing is attached takes the reference's members out of the
// member index all the same.
//
// The drawings are made once for the suite; each order runs on a copy of them in a child process
// with freed memory filled, so that a path still read from a freed drawing fails the case.
#include "samples.h"

#include "support/childprocess.h"

#include "host/host.h"
#include "tessaly45/frame/entry.h"
#include "tessaly45/frame/services.h"
#include "tevbase/spatialindex.h"
#include "zk/db/blockreference.h"
#include "zk/db/database.h"
#include "zk/db/idmapping.h"
#include "zk/db/symboltable.h"
#include "zk/db/xref.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kHaloedView = 13;
// Where the references show the building: a quarter of a room over either way, so that what they
// show crosses the drawing's own building, whose haloed lines break there.
const ZkGePoint3d kShownAt[] = {ZkGePoint3d(15, 10, 0), ZkGePoint3d(-15, -10, 0)};

// The pending member updates carried out, as at the end of a command.
void endCommand() {
    TessalyServices::instance()->setDeferredUpdates(false, true);
}

// The drawing's haloed view as the host renders it, with the number of primitives drawn.
std::string haloed(ZkDbDatabase* db, size_t* primitives = nullptr) {
    std::ostringstream svg;
    EXPECT_EQ(
        vhRenderDrawing(db, kHaloedView, vhDefaultViewDirection(kHaloedView), svg, primitives),
        Zkad::eOk);
    return svg.str();
}

// The member paths the drawing's member index holds through block references.
size_t indexedThroughReferences(ZkDbDatabase* db) {
    TevbDatabaseDataTessaly* data = TessalyServices::instance()->getDatabaseData(db);
    std::vector<TevObjectPath> paths;
    if (data)
        data->getMemberIndex()->queryBox(ZkGePoint3d(-1e6, -1e6, -1e6), ZkGePoint3d(1e6, 1e6, 1e6),
                                         paths);
    return std::count_if(paths.begin(), paths.end(),
                         [](const TevObjectPath& p) { return p.hasContainers(); });
}

void erase(const ZkDbObjectId& id) {
    ZkDbObjectPointer<ZkDbEntity> entity(id, ZkDb::kForWrite);
    ASSERT_TRUE(entity);
    ASSERT_EQ(entity->erase(), Zkad::eOk);
}

// A drawing with a building of its own and references showing the building sample, attached as
// an external reference or copied into an ordinary block; its haloed view with the references.
struct Scene {
    std::unique_ptr<ZkDbDatabase> db;
    ZkDbObjectId block;
    std::vector<ZkDbObjectId> references;
    std::string shown;
};

class ErasedReference : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new fs::path(fs::path(::testing::TempDir()) /
                            ("erasedreference_" + std::to_string(::getpid())));
        fs::remove_all(*dir_);
        fs::create_directories(*dir_);
        host_ = new VhHost;
        {
            std::unique_ptr<ZkDbDatabase> building = host_->newDrawing();
            sampleBuildBuilding(building.get());
            ASSERT_EQ(host_->saveDrawing(building.get(), path("building.vdw")), Zkad::eOk);
            host_->closeDrawing(building);
            std::unique_ptr<ZkDbDatabase> other = host_->newDrawing();
            ASSERT_EQ(host_->saveDrawing(other.get(), path("other.vdw")), Zkad::eOk);
            host_->closeDrawing(other);
        }
        xrefOnce_ = makeScene(true, 1);
        xrefTwice_ = makeScene(true, 2);
        blockOnce_ = makeScene(false, 1);
    }
    static void TearDownTestSuite() {
        for (Scene** scene : {&xrefOnce_, &xrefTwice_, &blockOnce_}) {
            if (*scene && (*scene)->db) {
                zkrxEntryPoint(ZkRx::kUnloadDwgMsg, (*scene)->db.get());
                host_->closeDrawing((*scene)->db);
            }
            delete *scene;
            *scene = nullptr;
        }
        delete host_;
        host_ = nullptr;
        fs::remove_all(*dir_);
        delete dir_;
        dir_ = nullptr;
    }
    void SetUp() override {
        if (!xrefOnce_ || !xrefTwice_ || !blockOnce_ || alone_.empty())
            GTEST_SKIP() << "the drawings were not made";
    }

    static std::string path(const char* name) { return (*dir_ / name).string(); }

    // The scene: the drawing made as the host makes one (the module linked into this program
    // hears it loaded), its own building drawn alone (the first time), then shown `count` times
    // the building sample, and drawn again.
    static Scene* makeScene(bool xref, size_t count) {
        auto scene = std::make_unique<Scene>();
        scene->db = host_->newDrawing();
        ZkDbDatabase* db = scene->db.get();
        EXPECT_EQ(zkrxEntryPoint(ZkRx::kLoadDwgMsg, db), ZkRx::kRetOK);
        sampleBuildBuilding(db);
        endCommand();
        if (alone_.empty()) {
            alone_ = haloed(db, &alonePrimitives_);
            EXPECT_GT(alonePrimitives_, 0u) << "the building draws";
        }
        if (xref) {
            EXPECT_EQ(zkdbAttachXref(scene->block, db, path("building.vdw"), "BUILDING"),
                      Zkad::eOk);
        } else {
            // The building sample's entities written into a block of the drawing.
            std::unique_ptr<ZkDbDatabase> building = host_->newDrawing();
            sampleBuildBuilding(building.get());
            zkdbSetWorkingDatabase(db);
            EXPECT_EQ(zkdbCreateBlock(db, "BUILDING", ZkGePoint3d::kOrigin, scene->block),
                      Zkad::eOk);
            std::vector<ZkDbObjectId> ids;
            {
                ZkDbObjectPointer<ZkDbBlockTableRecord> space(building->modelSpaceId(),
                                                              ZkDb::kForRead);
                ids = space->entityIds();
            }
            ZkDbIdMapping mapping;
            EXPECT_EQ(building->wblockCloneObjects(ids, scene->block, mapping), Zkad::eOk);
            host_->closeDrawing(building);
        }
        zkdbSetWorkingDatabase(db);
        for (size_t i = 0; i < count; ++i) {
            ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
            auto* reference = new ZkDbBlockReference(kShownAt[i], scene->block);
            ZkDbObjectId id;
            EXPECT_EQ(space->appendZkDbEntity(id, reference), Zkad::eOk);
            reference->close();
            scene->references.push_back(id);
        }
        endCommand();
        size_t primitives = 0;
        scene->shown = haloed(db, &primitives);
        EXPECT_GT(primitives, alonePrimitives_) << "the references draw";
        EXPECT_GT(indexedThroughReferences(db), 0u) << "the index finds the members shown";
        if (::testing::Test::HasFailure()) return nullptr;
        return scene.release();
    }

    // The scene's drawing made the working one, as the host does for a command in it.
    static ZkDbDatabase* work(Scene* scene) {
        zkdbSetWorkingDatabase(scene->db.get());
        return scene->db.get();
    }
    static ZkDbObjectId attachOther(ZkDbDatabase* db) {
        ZkDbObjectId block;
        EXPECT_EQ(zkdbAttachXref(block, db, path("other.vdw"), "OTHER"), Zkad::eOk);
        return block;
    }

    static fs::path* dir_;
    static VhHost* host_;
    static Scene* xrefOnce_;
    static Scene* xrefTwice_;
    static Scene* blockOnce_;
    static std::string alone_;
    static size_t alonePrimitives_;
};

fs::path* ErasedReference::dir_ = nullptr;
VhHost* ErasedReference::host_ = nullptr;
Scene* ErasedReference::xrefOnce_ = nullptr;
Scene* ErasedReference::xrefTwice_ = nullptr;
Scene* ErasedReference::blockOnce_ = nullptr;
std::string ErasedReference::alone_;
size_t ErasedReference::alonePrimitives_ = 0;

// Whether the drawing draws as the view given; the SVG texts are long, so a difference is said
// by its counts.
::testing::AssertionResult drawnAs(ZkDbDatabase* db, const std::string& view) {
    size_t primitives = 0;
    if (haloed(db, &primitives) == view) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "drawn otherwise: " << primitives << " primitives";
}

// A reference erased in one command, its drawing reloaded in the next, the erase undone in a
// third: the reference shows the reloaded drawing, which draws as the one it replaced.
TEST_F(ErasedReference, AnEraseUndoneAfterAReloadShowsTheReloadedDrawing) {
    runInChildProcess([] {
        ZkDbDatabase* db = work(xrefOnce_);
        db->setUndoRecording(true);
        erase(xrefOnce_->references[0]);
        endCommand();
        ASSERT_EQ(zkdbReloadXref(xrefOnce_->block), Zkad::eOk);
        endCommand();
        EXPECT_EQ(indexedThroughReferences(db), 0u);
        ASSERT_EQ(db->undo(), Zkad::eOk);
        endCommand();
        EXPECT_GT(indexedThroughReferences(db), 0u);
        EXPECT_TRUE(drawnAs(db, xrefOnce_->shown));
    });
}

// The same with the drawing unloaded: the reference brought back shows nothing.
TEST_F(ErasedReference, AnEraseUndoneAfterAnUnloadShowsNothing) {
    runInChildProcess([] {
        ZkDbDatabase* db = work(xrefOnce_);
        db->setUndoRecording(true);
        erase(xrefOnce_->references[0]);
        endCommand();
        ASSERT_EQ(zkdbUnloadXref(xrefOnce_->block), Zkad::eOk);
        endCommand();
        ASSERT_EQ(db->undo(), Zkad::eOk);
        endCommand();
        EXPECT_EQ(indexedThroughReferences(db), 0u);
        EXPECT_TRUE(drawnAs(db, alone_));
    });
}

// Every reference of the drawing erased and the drawing let go (reloaded or unloaded) in one
// command; the erase undone in the next.
TEST_F(ErasedReference, EveryReferenceErasedAndItsDrawingLetGoInOneCommand) {
    const struct Case {
        const char* name;
        Zkad::ErrorStatus (*letGo)(const ZkDbObjectId&);
        bool showsAgain;
    } cases[] = {{"reloaded", &zkdbReloadXref, true}, {"unloaded", &zkdbUnloadXref, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runInChildProcess([&c] {
            ZkDbDatabase* db = work(xrefTwice_);
            db->setUndoRecording(true);
            for (const ZkDbObjectId& reference : xrefTwice_->references)
                erase(reference);
            ASSERT_EQ(c.letGo(xrefTwice_->block), Zkad::eOk);
            endCommand();
            EXPECT_EQ(indexedThroughReferences(db), 0u);
            EXPECT_TRUE(drawnAs(db, alone_));
            ASSERT_EQ(db->undo(), Zkad::eOk);
            endCommand();
            EXPECT_EQ(indexedThroughReferences(db) > 0, c.showsAgain);
            EXPECT_TRUE(drawnAs(db, c.showsAgain ? xrefTwice_->shown : alone_));
        });
    }
}

// A reference erased, another drawing attached and the reference's drawing reloaded before the
// erase's command ends: the erased reference's members leave the member index all the same.
TEST_F(ErasedReference, AnEraseStillPendingWhenAnotherDrawingIsAttachedTakesItsMembersOut) {
    runInChildProcess([] {
        ZkDbDatabase* db = work(xrefOnce_);
        erase(xrefOnce_->references[0]);
        attachOther(db);
        ASSERT_EQ(zkdbReloadXref(xrefOnce_->block), Zkad::eOk);
        endCommand();
        EXPECT_EQ(indexedThroughReferences(db), 0u);
        EXPECT_TRUE(drawnAs(db, alone_));
    });
}

// The same order with an ordinary block in place of the external reference (the other drawing
// reloaded): the building's haloed lines, broken where the block's members cross them while the
// reference shows them, are whole again once it is erased.
TEST_F(ErasedReference, AnErasedBlockReferenceLeavesNoGapsInTheHaloedLines) {
    runInChildProcess([] {
        ZkDbDatabase* db = work(blockOnce_);
        erase(blockOnce_->references[0]);
        const ZkDbObjectId other = attachOther(db);
        ASSERT_EQ(zkdbReloadXref(other), Zkad::eOk);
        endCommand();
        EXPECT_EQ(indexedThroughReferences(db), 0u);
        size_t primitives = 0;
        haloed(db, &primitives);
        EXPECT_EQ(primitives, alonePrimitives_);
        EXPECT_TRUE(drawnAs(db, alone_));
    });
}

} // namespace
