// Block references a user inserts, in one command or in several, and those of a drawing opened:
// the member index holds a path of each member of the block through every reference, measured
// where that reference shows it, and a duct of the block draws its plan at each reference.

#include "tessaly45/run/familydisplayfixture.h"
#include "support/drawone.h"

#include "host/host.h"
#include "tessaly45/frame/haloneighbours.h"
#include "tessaly45/frame/entry.h"
#include "tessaly45/geometry/indexquery.h"
#include "tessaly45/run/segment.h"
#include "tevdisplay/display.h"
#include "zk/db/blockreference.h"
#include "zk/db/drawingfile.h"
#include "zk/rx/event.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace frame_insertedreferences_test {

namespace {

constexpr double kQuarterTurn = 1.5707963267948966;

// Where a reference shows the block and how it is turned.
struct Placement {
    ZkGePoint3d at;
    double rotation;
};

ZkGeMatrix3d transformOf(const Placement& p) {
    return ZkGeMatrix3d::translation(p.at.asVector()) *
           ZkGeMatrix3d::rotation(p.rotation, ZkGeVector3d::kZAxis, ZkGePoint3d::kOrigin);
}

class InsertedReferencesTest : public FamilyDisplayTest {
protected:
    // A block holding a duct 40 long from its base point along x.
    void makeBlock() {
        ASSERT_EQ(zkdbCreateBlock(db.get(), "AHU-DUCT", ZkGePoint3d::kOrigin, block), Zkad::eOk);
        auto* run = new TevbDbDuct;
        TevbImpSegment* imp = run->getImpForWrite();
        imp->setStyleId(ductStyle);
        ASSERT_EQ(imp->setProfile(rectId), Zkad::eOk);
        ASSERT_EQ(imp->setLineLength(40.0), Zkad::eOk);
        duct = testAppendToBlock(block, run);
        ASSERT_FALSE(duct.isNull());
    }

    // A reference as a user inserts it: made, given its place (through a setter before the
    // append when `setter`, else by the constructor alone), appended and closed.
    ZkDbObjectId insert(const Placement& p, bool setter) {
        ZkDbBlockReference* ref = nullptr;
        if (setter) {
            ref = new ZkDbBlockReference(ZkGePoint3d::kOrigin, block);
            EXPECT_EQ(ref->setPosition(p.at), Zkad::eOk);
            EXPECT_EQ(ref->setRotation(p.rotation), Zkad::eOk);
        } else {
            ref = new ZkDbBlockReference(p.at, block);
            if (p.rotation != 0.0) EXPECT_EQ(ref->setRotation(p.rotation), Zkad::eOk);
        }
        return testAppendToBlock(db->modelSpaceId(), ref);
    }

    // The paths the member index holds of the duct.
    std::vector<TevObjectPath> ductPaths(ZkDbDatabase* d = nullptr) {
        std::vector<TevObjectPath> paths;
        data(d)->getMemberIndex()->getPaths(d ? d->getObjectId(duct.handle()) : duct, paths);
        return paths;
    }

    // Every primitive a plan draw of the reference makes, taken back into the block: it lies on
    // the duct (0..40 along x, the profile's 20 across), as the reference shows it.
    void expectPlanAtReference(ZkDbDatabase* d, const ZkDbObjectId& reference, const Placement& p) {
        OneDraw draw(d, DrawOptions().viewKind(kTevViewKindPlan));
        ASSERT_TRUE(draw.context().drawEntity(reference));
        ASSERT_FALSE(draw.primitives().empty());
        const ZkGeMatrix3d back = transformOf(p).inverse();
        size_t points = 0;
        for (const ZkGiPrimitive& prim : draw.primitives())
            for (const ZkGePoint3d& q : prim.worldPoints()) {
                const ZkGePoint3d local = back * q;
                ++points;
                EXPECT_TRUE(local.x > -1e-6 && local.x < 40 + 1e-6 &&
                            std::fabs(local.y) < 10 + 1e-6)
                    << "(" << q.x << ", " << q.y << ") through the reference at (" << p.at.x << ", "
                    << p.at.y << ")";
            }
        EXPECT_GT(points, 0u);
    }

    ZkDbObjectId block, duct;
};

const Placement kPlacements[] = {
    {ZkGePoint3d(0, 0, 0), 0.0},
    {ZkGePoint3d(100, 0, 0), 0.0},
    {ZkGePoint3d(0, 100, 0), kQuarterTurn},
    {ZkGePoint3d(-60, -80, 5), 0.5},
};

// References inserted in one command or one per command, with and without a setter before the
// append: at the command's end each is indexed with its own path, measured where it shows the
// duct, and each draws the duct's plan at its place.
TEST_F(InsertedReferencesTest, EveryInsertedReferenceIsIndexedAndDrawsAtItsPlace) {
    for (bool setter : {false, true}) {
        for (bool oneCommand : {true, false}) {
            SCOPED_TRACE(std::string(setter ? "setter" : "no setter") +
                         (oneCommand ? ", one command" : ", a command each"));
            TearDown();
            SetUp();
            makeBlock();
            std::vector<ZkDbObjectId> refs;
            for (const Placement& p : kPlacements) {
                refs.push_back(insert(p, setter));
                if (!oneCommand) tevbFinishPendingUpdates();
            }
            tevbFinishPendingUpdates();
            std::vector<TevObjectPath> paths = ductPaths();
            EXPECT_EQ(paths.size(), refs.size());
            for (size_t i = 0; i < refs.size(); ++i) {
                const TevObjectPath path(duct, {refs[i]});
                EXPECT_NE(std::find(paths.begin(), paths.end(), path), paths.end()) << i;
                // Measured where the reference shows the duct's middle.
                const ZkGePoint3d middle = transformOf(kPlacements[i]) * ZkGePoint3d(20, 0, 0);
                std::vector<TevObjectPath> found;
                data()->getMemberIndex()->queryBox(middle - ZkGeVector3d(0.5, 0.5, 0.5),
                                                   middle + ZkGeVector3d(0.5, 0.5, 0.5), found);
                EXPECT_NE(std::find(found.begin(), found.end(), path), found.end()) << i;
            }
            for (size_t i = 0; i < refs.size(); ++i)
                expectPlanAtReference(db.get(), refs[i], kPlacements[i]);
        }
    }
}

// In a drawing that is not the working one, references inserted in two commands (each brought
// into the index by the next query, as nothing ends a command there) each leave the duct's path:
// a query at the first reference's duct finds it, and again once the drawing is the working one.
TEST_F(InsertedReferencesTest, ReferencesInsertedInSeveralPassesOutsideTheWorkingDrawingAllStay) {
    makeBlock();
    ZkDbDatabase other;
    zkdbSetWorkingDatabase(&other);
    auto foundAt = [&](const ZkGePoint3d& p) {
        std::vector<ZkDbObjectId> ids;
        tevbQueryIdsInBox(data()->getMemberIndex(), ids, p - ZkGeVector3d(0.5, 0.5, 0.5),
                          p + ZkGeVector3d(0.5, 0.5, 0.5));
        return std::find(ids.begin(), ids.end(), duct) != ids.end();
    };
    std::vector<ZkDbObjectId> refs;
    for (size_t i = 0; i < 2; ++i) {
        refs.push_back(insert(kPlacements[i], false));
        EXPECT_TRUE(foundAt(transformOf(kPlacements[i]) * ZkGePoint3d(20, 0, 0))) << i;
    }
    EXPECT_TRUE(foundAt(ZkGePoint3d(20, 0, 0))) << "the first reference's duct";
    EXPECT_EQ(ductPaths().size(), 2u);
    zkdbSetWorkingDatabase(db.get());
    tevbFinishPendingUpdates();
    EXPECT_TRUE(foundAt(ZkGePoint3d(20, 0, 0))) << "the drawing working";
    EXPECT_EQ(ductPaths().size(), 2u);
}

// Saved and opened again, by itself or while another drawing is the working one (the host
// registers an opened drawing's members before it makes it the working drawing), the drawing
// keeps every path of the duct, and each reference draws the duct at its place.
TEST_F(InsertedReferencesTest, AReopenedDrawingKeepsEveryPathOfAMemberOfABlock) {
    makeBlock();
    std::vector<ZkDbObjectId> refs;
    for (const Placement& p : kPlacements)
        refs.push_back(insert(p, false));
    tevbFinishPendingUpdates();
    ASSERT_EQ(ductPaths().size(), refs.size());

    namespace fs = std::filesystem;
    const fs::path dir =
        fs::path(::testing::TempDir()) / ("inserted_references_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string file = (dir / "ahu.vdw").string();
    ASSERT_EQ(zkdbSaveDrawingFile(db.get(), file), Zkad::eOk);
    for (bool otherWorking : {false, true}) {
        SCOPED_TRACE(otherWorking ? "another drawing working" : "no drawing working");
        std::unique_ptr<ZkDbDatabase> other;
        if (otherWorking) other = std::make_unique<ZkDbDatabase>();
        zkdbSetWorkingDatabase(other.get());
        std::unique_ptr<ZkDbDatabase> opened;
        ASSERT_EQ(zkdbOpenDrawingFile(file, opened), Zkad::eOk);
        ZkDbDatabase* raw = opened.get();
        // As the host opens it: the file notices, then the drawing is the working one.
        zkrxEvent()->notify([&](ZkRxEventReactor* r) { r->dwgFileOpened(raw, file); });
        zkrxEvent()->notify([&](ZkRxEventReactor* r) { r->initialDwgFileOpenComplete(raw); });
        zkdbSetWorkingDatabase(raw);
        zkrxEntryPoint(ZkRx::kLoadDwgMsg, raw);
        EXPECT_EQ(ductPaths(raw).size(), refs.size());
        for (size_t i = 0; i < refs.size(); ++i)
            expectPlanAtReference(raw, raw->getObjectId(refs[i].handle()), kPlacements[i]);
        zkrxEntryPoint(ZkRx::kUnloadDwgMsg, raw);
        zkdbSetWorkingDatabase(db.get());
        opened.reset();
        other.reset();
    }
    fs::remove_all(dir);
}

// An insert undone and redone, and a reference moved afterwards: the index follows each step, the
// path measured where the reference shows the duct then.
TEST_F(InsertedReferencesTest, UndoRedoAndAMoveOfAnInsertedReferenceReachTheIndex) {
    makeBlock();
    db->setUndoRecording(true);
    const ZkDbObjectId ref = insert(kPlacements[1], false);
    tevbFinishPendingUpdates();
    const TevObjectPath path(duct, {ref});
    auto indexedNear = [&](const ZkGePoint3d& p) {
        std::vector<TevObjectPath> found;
        data()->getMemberIndex()->queryBox(p - ZkGeVector3d(0.5, 0.5, 0.5),
                                           p + ZkGeVector3d(0.5, 0.5, 0.5), found);
        return std::find(found.begin(), found.end(), path) != found.end();
    };
    EXPECT_TRUE(indexedNear({120, 0, 0}));
    ASSERT_EQ(db->undo(), Zkad::eOk);
    tevbFinishPendingUpdates();
    EXPECT_FALSE(data()->getMemberIndex()->contains(path));
    ASSERT_EQ(db->redo(), Zkad::eOk);
    tevbFinishPendingUpdates();
    EXPECT_TRUE(indexedNear({120, 0, 0}));
    db->setUndoRecording(false);
    {
        ZkDbObjectPointer<ZkDbBlockReference> r(ref, ZkDb::kForWrite);
        ASSERT_TRUE(r);
        ASSERT_EQ(r->setPosition(ZkGePoint3d(300, 50, 0)), Zkad::eOk);
    }
    tevbFinishPendingUpdates();
    EXPECT_FALSE(indexedNear({120, 0, 0}));
    EXPECT_TRUE(indexedNear({320, 50, 0}));
    expectPlanAtReference(db.get(), ref, Placement{ZkGePoint3d(300, 50, 0), 0.0});
}

// A registered reference moved while plan caches are in use: the nested duct's plan cache is
// updated for its path, its neighbour search queries the member index, and that query does not
// start the same reference's processing again (it did, without end).
TEST_F(InsertedReferencesTest, AMovedReferenceIsProcessedOnceWhilePlanCachesAreInUse) {
    makeBlock();
    const ZkDbObjectId ref =
        testAppendToBlock(db->modelSpaceId(), new ZkDbBlockReference({100, 0, 0}, block));
    services->processMemberUpdates(db.get(), 0);
    data()->getMessageObject()->finishEvents();
    ASSERT_TRUE(data()->getMemberIndex()->contains(TevObjectPath(duct, {ref})));
    services->setPlanCacheInUse(true);
    {
        ZkDbObjectPointer<ZkDbBlockReference> r(ref, ZkDb::kForWrite);
        ASSERT_TRUE(r);
        ASSERT_EQ(r->setPosition(ZkGePoint3d(300, 50, 0)), Zkad::eOk);
    }
    tevbFinishPendingUpdates();
    EXPECT_EQ(data()->getMessageObject()->queuedEventCount(), 0u);
    std::vector<TevObjectPath> found;
    data()->getMemberIndex()->queryBox(ZkGePoint3d(319.5, 49.5, -0.5),
                                       ZkGePoint3d(320.5, 50.5, 0.5), found);
    EXPECT_EQ(found, std::vector<TevObjectPath>{TevObjectPath(duct, {ref})});
}

} // namespace

} // namespace frame_insertedreferences_test
