// A block reference erased while the drawing it shows goes: an external reference reloaded or
// unloaded after the erase, in the same command or a later one, and the erase then undone. The
// paths the erased reference showed end with the drawing; the undone erase shows the drawing as
// it stands then (the reloaded one, or nothing once unloaded). An erase still waiting for the end
// of its command when another drawing is attached takes the reference's members out of the member
// index all the same, and an undone erase still waiting then brings them back. A reference that
// shows the drawing through a block keeps no path of the drawing that went, and shows the reloaded
// drawing whether or not the block holds members of its own. And a drawing referenced inside a
// referenced drawing, two or three deep, leaves no path in any drawing above it when it goes.
//
// Each drawing is made once in the test process; each order runs on a copy of it in a child
// process with freed memory filled, so that a path still read from a freed drawing fails the case.
#include "samples.h"

#include "support/childprocess.h"
#include "support/drawing.h"
#include "support/haloedview.h"

#include "host/host.h"
#include "tessaly45/frame/entry.h"
#include "tessaly45/frame/haloneighbours.h"
#include "tessaly45/frame/services.h"
#include "tessaly45/run/runs.h"
#include "tevbase/objectdefaults.h"
#include "tevbase/spatialindex.h"
#include "zk/db/blockreference.h"
#include "zk/db/database.h"
#include "zk/db/idmapping.h"
#include "zk/db/symboltable.h"
#include "zk/db/xref.h"
#include "zk/ge/matrix3d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace frame_erasedreference_test {

namespace {

namespace fs = std::filesystem;

// Where the reference shows the building: a quarter of a room over, so that what it shows
// crosses the drawing's own building, whose haloed lines break there.
const ZkGePoint3d kShownAt(15, 10, 0);

// The member paths the drawing's member index holds through at least `references` block
// references.
size_t indexedThrough(ZkDbDatabase* db, size_t references = 1) {
    TevbDatabaseDataTessaly* data = TessalyServices::instance()->getDatabaseData(db);
    std::vector<TevObjectPath> paths;
    if (data)
        data->getMemberIndex()->queryBox(ZkGePoint3d(-1e6, -1e6, -1e6), ZkGePoint3d(1e6, 1e6, 1e6),
                                         paths);
    return std::count_if(paths.begin(), paths.end(), [references](const TevObjectPath& p) {
        return p.containers.size() >= references;
    });
}

// Whether some line drawn in the view `alone` is not drawn whole in the view `with`.
bool breaksSomeLine(const std::string& alone, const std::string& with) {
    std::istringstream lines(alone);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("<path", 0) == 0 && with.find(line) == std::string::npos) return true;
    return false;
}

// Runs one order in a child process with freed memory filled: the case fails unless the child
// ends by itself with its checks holding.
void inChild(const std::function<void()>& body) {
    const ChildEnd end = runInChildWithFilledFreedMemory(body);
    EXPECT_TRUE(end.clean()) << "the child " << end;
}

void erase(const ZkDbObjectId& id) {
    ZkDbObjectPointer<ZkDbEntity> entity(id, ZkDb::kForWrite);
    ASSERT_TRUE(entity);
    ASSERT_EQ(entity->erase(), Zkad::eOk);
}

// A drawing with a building of its own and a reference showing the building sample, attached as
// an external reference or copied into an ordinary block; its haloed view with the reference.
struct Scene {
    std::unique_ptr<ZkDbDatabase> db;
    ZkDbObjectId block, reference;
    std::string shown;
    // The member paths through one reference at least, and through two (the nested scene).
    size_t throughOne = 0, throughBoth = 0;
};

// Whether the drawing draws as the view given; the SVG texts are long, so a difference is said
// by its counts.
::testing::AssertionResult drawnAs(ZkDbDatabase* db, const std::string& view) {
    size_t primitives = 0;
    if (haloedView(db, &primitives) == view) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "drawn otherwise: " << primitives << " primitives";
}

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
    }
    static void TearDownTestSuite() {
        for (Scene** scene : {&xref_, &block_, &nested_, &ownDuct_}) {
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
    static std::string path(const char* name) { return (*dir_ / name).string(); }

    // The scene: the drawing made as the host makes one (the module linked into this program
    // hears it loaded), its own building drawn alone (the first time), then shown the building
    // sample through one reference, and drawn again.
    static Scene* makeScene(bool xref) {
        auto scene = std::make_unique<Scene>();
        scene->db = host_->newDrawing();
        ZkDbDatabase* db = scene->db.get();
        EXPECT_EQ(zkrxEntryPoint(ZkRx::kLoadDwgMsg, db), ZkRx::kRetOK);
        sampleBuildBuilding(db);
        tevbFinishPendingUpdates();
        if (alone_.empty()) {
            alone_ = haloedView(db, &alonePrimitives_);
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
        scene->reference = insert(db->modelSpaceId(), scene->block, kShownAt);
        tevbFinishPendingUpdates();
        size_t primitives = 0;
        scene->shown = haloedView(db, &primitives);
        EXPECT_GT(primitives, alonePrimitives_) << "the reference draws";
        EXPECT_TRUE(breaksSomeLine(alone_, scene->shown))
            << "what the reference shows breaks the building's haloed lines";
        scene->throughOne = indexedThrough(db);
        EXPECT_GT(scene->throughOne, 0u) << "the index finds the members shown";
        if (::testing::Test::HasFailure()) return nullptr;
        return scene.release();
    }

    // A drawing showing the building sample through a block: a block holding a reference of the
    // external reference's block, shown by the scene's reference. The members it shows are in the
    // member index with both references as containers.
    // With ownDuct, the drawing has a building of its own and the block also holds a duct of its
    // own beside the reference; the scene's view is then the drawing's haloed view.
    static Scene* makeNestedScene(bool ownDuct = false) {
        auto scene = std::make_unique<Scene>();
        scene->db = host_->newDrawing();
        ZkDbDatabase* db = scene->db.get();
        EXPECT_EQ(zkrxEntryPoint(ZkRx::kLoadDwgMsg, db), ZkRx::kRetOK);
        if (ownDuct) {
            // A building of its own, whose haloed lines break where what the block shows crosses.
            sampleBuildBuilding(db);
            tevbFinishPendingUpdates();
        }
        EXPECT_EQ(zkdbAttachXref(scene->block, db, path("building.vdw"), "BUILDING"), Zkad::eOk);
        ZkDbObjectId holder;
        EXPECT_EQ(zkdbCreateBlock(db, "HOLDER", ZkGePoint3d::kOrigin, holder), Zkad::eOk);
        if (ownDuct) {
            auto* duct = new TevbDbDuct;
            duct->setDatabaseDefaults(db);
            tevSetDefaultsIfWritable(duct, db);
            duct->getImpForWrite()->setLocation(ZkGePoint3d(-5, 0, 0));
            testAppendToBlock(holder, duct);
        }
        insert(holder, scene->block, ZkGePoint3d::kOrigin);
        zkdbSetWorkingDatabase(db);
        scene->reference = insert(db->modelSpaceId(), holder, kShownAt);
        tevbFinishPendingUpdates();
        scene->throughBoth = indexedThrough(db, 2);
        EXPECT_GT(scene->throughBoth, 0u) << "the index finds the members shown through the block";
        if (ownDuct) {
            EXPECT_EQ(indexedThrough(db) - scene->throughBoth, 1u) << "the block's own duct";
            size_t primitives = 0;
            scene->shown = haloedView(db, &primitives);
            EXPECT_GT(primitives, 0u);
        }
        if (::testing::Test::HasFailure()) return nullptr;
        return scene.release();
    }
    static ZkDbObjectId insert(const ZkDbObjectId& owner, const ZkDbObjectId& block,
                               const ZkGePoint3d& at) {
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(owner, ZkDb::kForWrite);
        auto* reference = new ZkDbBlockReference(at, block);
        ZkDbObjectId id;
        EXPECT_EQ(space->appendZkDbEntity(id, reference), Zkad::eOk);
        reference->close();
        return id;
    }

    // Each scene is made when a case first needs it (the cases of a program's run are spread over
    // its processes) and kept for the suite's other cases in the same process.
    static Scene* xrefScene() { return xref_ ? xref_ : (xref_ = makeScene(true)); }
    static Scene* blockScene() { return block_ ? block_ : (block_ = makeScene(false)); }
    static Scene* nestedScene() { return nested_ ? nested_ : (nested_ = makeNestedScene()); }
    static Scene* ownDuctScene() {
        return ownDuct_ ? ownDuct_ : (ownDuct_ = makeNestedScene(true));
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

    // The reference erased, its drawing let go (reloaded or unloaded) in the same command or the
    // next, and the erase undone in a command of its own: the erased reference shows nothing
    // meanwhile, and brought back it shows the drawing as it stands then, drawn as `drawn`.
    static void eraseLetGoAndUndo(Scene* scene, Zkad::ErrorStatus (*letGo)(const ZkDbObjectId&),
                                  bool oneCommand, const std::string& drawn) {
        ZkDbDatabase* db = work(scene);
        db->setUndoRecording(true);
        erase(scene->reference);
        if (!oneCommand) tevbFinishPendingUpdates();
        ASSERT_EQ(letGo(scene->block), Zkad::eOk);
        tevbFinishPendingUpdates();
        EXPECT_EQ(indexedThrough(db), 0u);
        ASSERT_EQ(db->undo(), Zkad::eOk);
        tevbFinishPendingUpdates();
        EXPECT_EQ(indexedThrough(db) > 0, letGo == &zkdbReloadXref);
        EXPECT_TRUE(drawnAs(db, drawn));
    }

    static fs::path* dir_;
    static VhHost* host_;
    static Scene* xref_;
    static Scene* block_;
    static Scene* nested_;
    static Scene* ownDuct_;
    static std::string alone_;
    static size_t alonePrimitives_;
};

fs::path* ErasedReference::dir_ = nullptr;
VhHost* ErasedReference::host_ = nullptr;
Scene* ErasedReference::xref_ = nullptr;
Scene* ErasedReference::block_ = nullptr;
Scene* ErasedReference::nested_ = nullptr;
Scene* ErasedReference::ownDuct_ = nullptr;
std::string ErasedReference::alone_;
size_t ErasedReference::alonePrimitives_ = 0;

// Erased in one command, reloaded in the next, the erase undone in a third: the reference shows
// the reloaded drawing, which draws as the one it replaced.
TEST_F(ErasedReference, AnEraseUndoneAfterAReloadShowsTheReloadedDrawing) {
    ASSERT_TRUE(xrefScene());
    inChild([] { eraseLetGoAndUndo(xref_, &zkdbReloadXref, false, xref_->shown); });
}

// The same with the drawing unloaded: the reference brought back shows nothing.
TEST_F(ErasedReference, AnEraseUndoneAfterAnUnloadShowsNothing) {
    ASSERT_TRUE(xrefScene());
    inChild([] { eraseLetGoAndUndo(xref_, &zkdbUnloadXref, false, alone_); });
}

// Every reference of the drawing (its one) erased and the drawing let go in the same command,
// before anything took the erase up; the erase undone in the next.
TEST_F(ErasedReference, EveryReferenceErasedAndItsDrawingLetGoInOneCommand) {
    ASSERT_TRUE(xrefScene());
    {
        SCOPED_TRACE("reloaded");
        inChild([] { eraseLetGoAndUndo(xref_, &zkdbReloadXref, true, xref_->shown); });
    }
    SCOPED_TRACE("unloaded");
    inChild([] { eraseLetGoAndUndo(xref_, &zkdbUnloadXref, true, alone_); });
}

// The reference erased, another drawing attached and the reference's drawing reloaded before the
// erase's command ends: the erased reference's members leave the member index all the same.
TEST_F(ErasedReference, AnEraseStillPendingWhenAnotherDrawingIsAttachedTakesItsMembersOut) {
    ASSERT_TRUE(xrefScene());
    inChild([] {
        ZkDbDatabase* db = work(xref_);
        erase(xref_->reference);
        attachOther(db);
        ASSERT_EQ(zkdbReloadXref(xref_->block), Zkad::eOk);
        tevbFinishPendingUpdates();
        EXPECT_EQ(indexedThrough(db), 0u);
        EXPECT_TRUE(drawnAs(db, alone_));
    });
}

// The same order with an ordinary block in place of the external reference (the other drawing
// reloaded): the building's haloed lines, broken where the block's members cross them while the
// reference shows them, are whole again once it is erased.
TEST_F(ErasedReference, AnErasedBlockReferenceLeavesNoGapsInTheHaloedLines) {
    ASSERT_TRUE(blockScene());
    inChild([] {
        ZkDbDatabase* db = work(block_);
        erase(block_->reference);
        const ZkDbObjectId other = attachOther(db);
        ASSERT_EQ(zkdbReloadXref(other), Zkad::eOk);
        tevbFinishPendingUpdates();
        EXPECT_EQ(indexedThrough(db), 0u);
        size_t primitives = 0;
        const std::string drawn = haloedView(db, &primitives);
        EXPECT_EQ(primitives, alonePrimitives_) << "primitives in the haloed view";
        EXPECT_TRUE(drawn == alone_);
    });
}

// A reference that shows the drawing through a block (a block holding a reference of the
// external reference's block): reloaded, the drawing is shown through it again, whether the
// reference was left alone, moved afterwards, or erased before and the erase undone afterwards.
TEST_F(ErasedReference, AReferenceShowingTheDrawingThroughABlockShowsTheReloadedDrawing) {
    ASSERT_TRUE(nestedScene());
    const struct Case {
        const char* name;
        bool erased, moved;
    } cases[] = {{"left alone", false, false},
                 {"moved after the reload", false, true},
                 {"erased before the reload, the erase undone after it", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        inChild([&c] {
            ZkDbDatabase* db = work(nested_);
            db->setUndoRecording(true);
            if (c.erased) erase(nested_->reference);
            tevbFinishPendingUpdates();
            ASSERT_EQ(zkdbReloadXref(nested_->block), Zkad::eOk);
            tevbFinishPendingUpdates();
            if (c.erased) ASSERT_EQ(db->undo(), Zkad::eOk);
            if (c.moved) {
                ZkDbObjectPointer<ZkDbEntity> reference(nested_->reference, ZkDb::kForWrite);
                ASSERT_TRUE(reference);
                ASSERT_EQ(reference->transformBy(ZkGeMatrix3d::translation({5, 0, 0})), Zkad::eOk);
            }
            tevbFinishPendingUpdates();
            EXPECT_EQ(indexedThrough(db, 2), nested_->throughBoth);
        });
    }
}

// A reference showing the drawing through a block that holds a duct of its own: reloaded, the
// drawing is shown through it again and the view is the one drawn before, whether the reference
// is left alone or moved away and back afterwards.
TEST_F(ErasedReference, ABlockWithAMemberOfItsOwnShowsTheReloadedDrawingThroughIt) {
    ASSERT_TRUE(ownDuctScene());
    for (const bool moved : {false, true}) {
        SCOPED_TRACE(moved ? "moved away and back" : "left alone");
        inChild([moved] {
            ZkDbDatabase* db = work(ownDuct_);
            ASSERT_EQ(zkdbReloadXref(ownDuct_->block), Zkad::eOk);
            tevbFinishPendingUpdates();
            for (const double by : {moved ? 5.0 : 0.0, moved ? -5.0 : 0.0}) {
                if (by == 0.0) continue;
                ZkDbObjectPointer<ZkDbEntity> reference(ownDuct_->reference, ZkDb::kForWrite);
                ASSERT_TRUE(reference);
                ASSERT_EQ(reference->transformBy(ZkGeMatrix3d::translation({by, 0, 0})), Zkad::eOk);
                reference.close();
                tevbFinishPendingUpdates();
            }
            EXPECT_EQ(indexedThrough(db, 2), ownDuct_->throughBoth);
            EXPECT_TRUE(drawnAs(db, ownDuct_->shown));
        });
    }
}

// The reference erased in one command; in the next the erase undone and another drawing attached
// before the command ends (the attach's registration ends the command's events): the reference
// shows what it showed, whether it shows an external drawing or a block.
TEST_F(ErasedReference, AnUndoneEraseStillPendingWhenAnotherDrawingIsAttachedShowsTheMembersAgain) {
    // Both scenes are made before either order runs: a scene is not made after a failure.
    Scene* const scenes[] = {xrefScene(), blockScene()};
    for (Scene* scene : scenes) {
        ASSERT_TRUE(scene);
        SCOPED_TRACE(scene == xref_ ? "external drawing" : "block");
        inChild([scene] {
            ZkDbDatabase* db = work(scene);
            db->setUndoRecording(true);
            erase(scene->reference);
            tevbFinishPendingUpdates();
            ASSERT_EQ(indexedThrough(db), 0u);
            ASSERT_EQ(db->undo(), Zkad::eOk);
            attachOther(db);
            tevbFinishPendingUpdates();
            EXPECT_EQ(indexedThrough(db), scene->throughOne);
            EXPECT_TRUE(drawnAs(db, scene->shown));
        });
    }
}

// Drawings referenced inside each other: the test's drawing references an empty drawing, which
// references (through as many empty drawings as depth asks) the building sample. Drawing i of the
// chain holds block i, showing drawing i + 1 through one reference in its model space.
struct Chain {
    std::vector<ZkDbDatabase*> drawings;
    std::vector<ZkDbObjectId> blocks;
};

class ReferencedInsideAReference : public ErasedReference {
protected:
    static Chain makeChain(ZkDbDatabase* db, int depth) {
        Chain chain;
        chain.drawings.push_back(db);
        for (int i = 0; i < depth; ++i) {
            ZkDbDatabase* holder = chain.drawings.back();
            ZkDbObjectId block;
            EXPECT_EQ(zkdbAttachXref(block, holder,
                                     path(i + 1 == depth ? "building.vdw" : "other.vdw"),
                                     "LEVEL" + std::to_string(i)),
                      Zkad::eOk);
            insert(holder->modelSpaceId(), block, i == 0 ? kShownAt : ZkGePoint3d::kOrigin);
            chain.blocks.push_back(block);
            chain.drawings.push_back(zkdbXrefDatabase(block));
            if (!chain.drawings.back()) ADD_FAILURE() << "level " << i << " is not loaded";
            endStep(db);
        }
        return chain;
    }
    // A step ends as an attach or an open does: every member of the drawing registered again.
    static void endStep(ZkDbDatabase* db) {
        TessalyServices::instance()->processMemberUpdates(db, 0);
        zkdbSetWorkingDatabase(db);
        tevbFinishPendingUpdates();
    }
};

// The drawing shown two or three deep let go (reloaded or unloaded), or the empty drawing holding
// it three deep: no drawing above keeps a path into what went. Every drawing's index is queried
// and the outer drawing drawn; a reloaded drawing is shown again as before.
TEST_F(ReferencedInsideAReference, NoDrawingAboveKeepsAPathIntoADrawingThatWent) {
    const struct Case {
        int depth, level; // the block of drawing `level` lets its drawing go
    } cases[] = {{2, 1}, {3, 2}, {3, 1}};
    for (const Case& c : cases) {
        for (const bool reload : {true, false}) {
            SCOPED_TRACE(std::to_string(c.depth) + " deep, level " + std::to_string(c.level) +
                         (reload ? ", reloaded" : ", unloaded"));
            inChild([&c, reload] {
                std::unique_ptr<ZkDbDatabase> owned = host_->newDrawing();
                ZkDbDatabase* db = owned.get();
                ASSERT_EQ(zkrxEntryPoint(ZkRx::kLoadDwgMsg, db), ZkRx::kRetOK);
                const Chain chain = makeChain(db, c.depth);
                ASSERT_EQ(std::count(chain.drawings.begin(), chain.drawings.end(), nullptr), 0);
                const size_t shown = indexedThrough(db, c.depth);
                ASSERT_GT(shown, 0u) << "the index finds the members shown through the chain";
                size_t primitives = 0;
                const std::string view = haloedView(db, &primitives);
                ASSERT_GT(primitives, 0u);

                const auto letGo = reload ? &zkdbReloadXref : &zkdbUnloadXref;
                ASSERT_EQ(letGo(chain.blocks[c.level]), Zkad::eOk);
                endStep(db);
                // Each drawing down to the one that let go is queried; unloaded, none of them
                // finds a member shown through the chain's end.
                for (int i = 0; i <= c.level; ++i)
                    if (!reload)
                        EXPECT_EQ(indexedThrough(chain.drawings[i], c.depth - i), 0u)
                            << "drawing " << i;
                // Reloaded, the building shows again; an empty drawing reloaded from its file
                // references nothing loaded (the host loads no reference of a reference).
                const bool showsAgain = reload && c.level + 1 == c.depth;
                EXPECT_EQ(indexedThrough(db, c.depth), showsAgain ? shown : 0u);
                haloedView(db, &primitives);
                if (showsAgain) EXPECT_TRUE(drawnAs(db, view));
                zkrxEntryPoint(ZkRx::kUnloadDwgMsg, db);
                host_->closeDrawing(owned);
            });
        }
    }
}

} // namespace

} // namespace frame_erasedreference_test
