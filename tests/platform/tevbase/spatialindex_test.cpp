#include "tevbase/spatialindex.h"

#include "spatialindex_support.h"
#include "tevbase/units.h"
#include "zk/db/readrecorder.h"
#include "zk/db/regionstamps.h"
#include "zk/ge/boundblock.h"
#include "zk/ge/matrix3d.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <cmath>
#include <functional>
#include <map>

namespace spatialindex_test {

namespace {

std::vector<ZkDbObjectId> leaves(const std::vector<TevObjectPath>& paths) {
    std::vector<ZkDbObjectId> ids;
    for (const TevObjectPath& p : paths)
        ids.push_back(p.leaf);
    return ids;
}

struct IndexFixture : ::testing::Test {
    ZkDbDatabase db;
    TevSpatialIndex index{&db, 1, 16.0};

    std::vector<ZkDbObjectId> inBox(const ZkGePoint3d& lo, const ZkGePoint3d& hi) {
        std::vector<TevObjectPath> paths;
        EXPECT_EQ(index.queryBox(lo, hi, paths), Zkad::eOk);
        return leaves(paths);
    }
};

} // namespace

TEST_F(IndexFixture, BoxQueriesFindWhatMeetsTheBoxInTheOrderItWasAdded) {
    ZkDbObjectId ms = db.modelSpaceId();
    ZkDbObjectId far = addBox(ms, {500, 500, 0}, {501, 501, 1});
    ZkDbObjectId a = addBox(ms, {0, 0, 0}, {10, 1, 1});
    ZkDbObjectId b = addBox(ms, {10, 0, 0}, {20, 1, 1});                // touches a at x = 10
    ZkDbObjectId big = addBox(ms, {-1e5, -1e5, -1e5}, {1e5, 1e5, 1e5}); // too many cells
    for (ZkDbObjectId id : {far, a, b, big})
        ASSERT_EQ(index.addId(id), Zkad::eOk);

    struct Case {
        ZkGePoint3d lo, hi;
        std::vector<ZkDbObjectId> expected;
    } cases[] = {
        {{9, 0, 0}, {11, 1, 1}, {a, b, big}},
        {{10, 0.5, 0.5}, {10, 0.5, 0.5}, {a, b, big}}, // a point on the shared face
        {{10.001, 0, 0}, {12, 1, 1}, {b, big}},
        {{12, 1, 1}, {10.001, 0, 0}, {b, big}}, // corners in any order
        {{499, 499, 0}, {499.5, 499.5, 0}, {big}},
        {{-1e6, -1e6, -1e6}, {1e6, 1e6, 1e6}, {far, a, b, big}}, // a query wider than the grid
        {{2e5, 0, 0}, {3e5, 1, 1}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(inBox(c.lo, c.hi), c.expected);
}

TEST_F(IndexFixture, UpdatesFollowTheGeometryAndRemovalsForgetEveryPathOfALeaf) {
    ZkDbObjectId ms = db.modelSpaceId();
    ZkDbObjectId box = addBox(ms, {0, 0, 0}, {1, 1, 1});
    ZkDbObjectId block = addBlock(db, "B");
    ZkDbObjectId inBlock = addBox(block, {0, 0, 0}, {1, 1, 1});
    ZkDbObjectId ref = appendToBlock(ms, new ZkDbBlockReference({100, 0, 0}, block));
    ASSERT_EQ(index.addId(box), Zkad::eOk);
    ASSERT_EQ(index.addPath(TevObjectPath(inBlock, {ref}, &db)), Zkad::eOk);
    EXPECT_EQ(inBox({100.5, 0.5, 0.5}, {100.5, 0.5, 0.5}), std::vector<ZkDbObjectId>{inBlock});

    {
        ZkDbObjectPointer<IndexTestBox> moved(box, ZkDb::kForWrite);
        moved->moveTo({50, 0, 0}, {51, 1, 1});
    }
    EXPECT_EQ(inBox({0, 0, 0}, {1, 1, 1}), std::vector<ZkDbObjectId>{box}); // not measured yet
    ASSERT_EQ(index.updateId(box), Zkad::eOk);
    EXPECT_TRUE(inBox({0, 0, 0}, {1, 1, 1}).empty());
    EXPECT_EQ(inBox({50, 0, 0}, {50, 0, 0}), std::vector<ZkDbObjectId>{box});

    // The reference moves: its path is measured again through the reference.
    {
        ZkDbObjectPointer<ZkDbBlockReference> r(ref, ZkDb::kForWrite);
        r->setPosition({200, 0, 0});
    }
    ASSERT_EQ(index.updatePath(TevObjectPath(inBlock, {ref})), Zkad::eOk);
    EXPECT_EQ(inBox({200, 0, 0}, {201, 1, 1}), std::vector<ZkDbObjectId>{inBlock});

    std::vector<TevObjectPath> paths;
    ASSERT_EQ(index.getPaths(inBlock, paths), Zkad::eOk);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0].containers, std::vector<ZkDbObjectId>{ref});
    EXPECT_EQ(paths[0].database(), &db);

    EXPECT_EQ(index.removeId(inBlock), Zkad::eOk);
    EXPECT_EQ(index.removeId(inBlock), Zkad::eKeyNotFound);
    EXPECT_EQ(index.updateId(inBlock), Zkad::eKeyNotFound);
    EXPECT_EQ(index.removePath(TevObjectPath(box)), Zkad::eOk);
    EXPECT_EQ(index.size(), 0u);
    EXPECT_TRUE(inBox({-1e3, -1e3, -1e3}, {1e3, 1e3, 1e3}).empty());
}

TEST_F(IndexFixture, AddRefusesWhatCannotBeIndexedAndKeepsWhatCannotBeMeasuredYet) {
    ZkDbObjectId ms = db.modelSpaceId();
    ZkDbDatabase other;
    ZkDbObjectId erased = addBox(ms, {0, 0, 0}, {1, 1, 1});
    {
        ZkDbObjectPointer<ZkDbEntity> e(erased, ZkDb::kForWrite);
        e->erase();
    }
    struct Case {
        TevObjectPath path;
        Zkad::ErrorStatus expected;
    } cases[] = {
        {TevObjectPath(), Zkad::eNullObjectId},
        {TevObjectPath(ZkDbObjectId(&db, 9999)), Zkad::eUnknownHandle},
        {TevObjectPath(erased), Zkad::eWasErased},
        {TevObjectPath(db.layerTableId()), Zkad::eWrongObjectType},
        {TevObjectPath(other.modelSpaceId()), Zkad::eWrongDatabase},
    };
    for (const Case& c : cases)
        EXPECT_EQ(index.addPath(c.path), c.expected);
    EXPECT_EQ(index.size(), 0u);

    // Open for write right now: indexed, found by leaf, but not by boxes until updated.
    ZkDbObjectId busy = addBox(ms, {0, 0, 0}, {1, 1, 1});
    ZkDbObjectId plain = appendToBlock(ms, new ZkDbEntity);
    {
        ZkDbObjectPointer<ZkDbEntity> open(busy, ZkDb::kForWrite);
        EXPECT_EQ(index.addId(busy), Zkad::eOk);
    }
    EXPECT_EQ(index.addId(plain), Zkad::eOk);
    EXPECT_TRUE(inBox({0, 0, 0}, {1, 1, 1}).empty());
    std::vector<TevObjectPath> paths;
    EXPECT_EQ(index.getPaths(busy, paths), Zkad::eOk);
    EXPECT_EQ(index.updateId(busy), Zkad::eOk);
    EXPECT_EQ(inBox({0, 0, 0}, {1, 1, 1}), std::vector<ZkDbObjectId>{busy});
}

TEST_F(IndexFixture, CandidatesComeFromWhatTheIndexLastMeasured) {
    ZkDbObjectId ms = db.modelSpaceId();
    ZkDbObjectId a = addBox(ms, {0, 0, 0}, {1, 1, 1});
    ZkDbObjectId b = addBox(ms, {1, 0, 0}, {2, 1, 1});
    ZkDbObjectId c = addBox(ms, {5, 0, 0}, {6, 1, 1});
    for (ZkDbObjectId id : {a, b, c})
        index.addId(id);
    {
        ZkDbObjectPointer<IndexTestBox> moved(a, ZkDb::kForWrite);
        moved->moveTo({5, 0, 0}, {6, 1, 1});
    }
    std::vector<TevObjectPath> paths;
    ASSERT_EQ(index.getCandidates(a, paths), Zkad::eOk);
    EXPECT_EQ(leaves(paths), std::vector<ZkDbObjectId>{b});
    EXPECT_EQ(index.getCandidates(ZkDbObjectId(&db, 9999), paths), Zkad::eKeyNotFound);
}

TEST_F(IndexFixture, CandidatesOfALeafSeenThroughSeveralReferencesMeetAnyOfItsPaths) {
    ZkDbObjectId ms = db.modelSpaceId();
    ZkDbObjectId block = addBlock(db, "B");
    ZkDbObjectId inBlock = addBox(block, {0, 0, 0}, {1, 1, 1});
    ZkDbObjectId first = appendToBlock(ms, new ZkDbBlockReference({0, 0, 0}, block));
    ZkDbObjectId second = appendToBlock(ms, new ZkDbBlockReference({100, 0, 0}, block));
    ZkDbObjectId nearSecond = addBox(ms, {100.5, 0, 0}, {102, 1, 1});
    ZkDbObjectId nearBoth = addBox(ms, {-1, 0, 0}, {120, 1, 1});
    ASSERT_EQ(index.addId(nearSecond), Zkad::eOk);
    ASSERT_EQ(index.addId(nearBoth), Zkad::eOk);
    ASSERT_EQ(index.addPath(TevObjectPath(inBlock, {first}, &db)), Zkad::eOk);
    ASSERT_EQ(index.addPath(TevObjectPath(inBlock, {second}, &db)), Zkad::eOk);
    std::vector<TevObjectPath> paths;
    ASSERT_EQ(index.getCandidates(inBlock, paths), Zkad::eOk);
    EXPECT_EQ(leaves(paths), (std::vector<ZkDbObjectId>{nearSecond, nearBoth}));
}

// What is made from an answer of the index notes the drawing's member-index value: an entry
// that enters, moves or leaves renews it (so the value is made again), a measure that finds the
// entry where it was does not, and the drawing as a whole is not changed by it.
TEST_F(IndexFixture, EnteringMovingAndLeavingRenewTheDrawingsMemberIndexValue) {
    const ZkDbObjectId value = zkdbDrawingValueId(&db, ZkDbDrawingValue::kMemberIndex);
    const ZkDbObjectId whole = zkdbDrawingValueId(&db, ZkDbDrawingValue::kAnyChange);
    const ZkDbObjectId ms = db.modelSpaceId();
    const ZkDbObjectId box = addBox(ms, {0, 0, 0}, {1, 1, 1});
    const ZkDbObjectId block = addBlock(db, "B");
    const ZkDbObjectId inBlock = addBox(block, {0, 0, 0}, {1, 1, 1});
    const ZkDbObjectId ref = appendToBlock(ms, new ZkDbBlockReference({100, 0, 0}, block));
    auto move = [&](const ZkGePoint3d& lo, const ZkGePoint3d& hi) {
        ZkDbObjectPointer<IndexTestBox> open(box, ZkDb::kForWrite);
        open->moveTo(lo, hi);
    };
    const TevObjectPath throughRef(inBlock, {ref}, &db);
    struct Case {
        const char* name;
        std::function<void()> step;
        bool renews;
        bool edits; // an object changes too, which changes the drawing
    } cases[] = {
        {"a leaf enters", [&] { index.addId(box); }, true, false},
        {"a path through a reference enters", [&] { index.addPath(throughRef); }, true, false},
        {"measured where it was", [&] { index.updateId(box); }, false, false},
        {"queried",
         [&] {
             inBox({0, 0, 0}, {1, 1, 1});
         },
         false, false},
        {"moved, not measured yet",
         [&] {
             move({5, 0, 0}, {6, 1, 1});
         },
         false, true},
        {"measured where it now is", [&] { index.updateId(box); }, true, false},
        {"the reference moves",
         [&] {
             {
                 ZkDbObjectPointer<ZkDbBlockReference> r(ref, ZkDb::kForWrite);
                 r->setPosition({200, 0, 0});
             }
             index.updatePath(throughRef);
         },
         true, true},
        {"a path leaves", [&] { index.removePath(throughRef); }, true, false},
        {"a leaf leaves", [&] { index.removeId(box); }, true, false},
        {"nothing to remove", [&] { index.removeId(box); }, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint64_t before = zkdbChangeStamp(value);
        const uint64_t wholeBefore = zkdbChangeStamp(whole);
        c.step();
        EXPECT_EQ(zkdbChangeStamp(value) != before, c.renews);
        if (!c.edits) EXPECT_EQ(zkdbChangeStamp(whole), wholeBefore);
    }
}

// Members placed where no read looks (a drawing just opened, or built and not yet viewed) leave
// no stamp behind for the regions, bands and rows they pass into: only the index's values as a
// whole are renewed. Once a read holds some regions, a member moving in them ends it, and one
// moving elsewhere does not.
TEST_F(IndexFixture, PlacingMembersNoReadLooksAtKeepsNoStampForTheirRegions) {
    const ZkDbObjectId ms = db.modelSpaceId();
    std::vector<ZkDbObjectId> boxes;
    for (int i = 0; i < 200; ++i) {
        const ZkGePoint3d lo(100.0 * (i % 20), 100.0 * (i / 20), 0.0);
        boxes.push_back(addBox(ms, lo, lo + ZkGeVector3d(40, 4, 4)));
    }
    auto move = [&](const ZkDbObjectId& id, const ZkGePoint3d& lo) {
        {
            ZkDbObjectPointer<IndexTestBox> box(id, ZkDb::kForWrite);
            box->moveTo(lo, lo + ZkGeVector3d(40, 4, 4));
        }
        ASSERT_EQ(index.updateId(id), Zkad::eOk);
    };
    const size_t before = zkdbKeptStampCount(&db);
    for (const ZkDbObjectId& id : boxes)
        ASSERT_EQ(index.addId(id), Zkad::eOk);
    EXPECT_LE(zkdbKeptStampCount(&db), before + 3)
        << "the member index's value, its bounds and its regions as a whole";

    ZkDbReadRecorder::Reads reads;
    {
        ZkDbReadRecorder recorder;
        index.noteRegionsRead({0, 0, 0}, {10, 10, 10});
        reads = recorder.reads();
    }
    ASSERT_TRUE(ZkDbReadRecorder::unchanged(reads));
    move(boxes[199], {1900, 950, 0});
    EXPECT_TRUE(ZkDbReadRecorder::unchanged(reads)) << "a member moving far from the read";
    move(boxes[0], {2, 0, 0});
    EXPECT_FALSE(ZkDbReadRecorder::unchanged(reads)) << "a member moving in the regions read";
}

TEST(SpatialIndex, AUnitChangeKeepsTheCellLengthAndMeasuresAgain) {
    ZkDbDatabase db;
    TevSpatialIndex index(&db, 1, 16.0);
    ZkDbObjectId box = addBox(db.modelSpaceId(), {0, 0, 0}, {1, 1, 1});
    index.addId(box);
    EXPECT_EQ(index.unitsChanged(kTevUnitInches, kTevUnitInches), Zkad::eOk);
    EXPECT_EQ(index.cellSize(), 16.0);
    EXPECT_EQ(index.unitsChanged(kTevUnitInches, kTevUnitFeet), Zkad::eOk);
    EXPECT_NEAR(index.cellSize(), 16.0 / 12.0, 1e-12);
    std::vector<TevObjectPath> paths;
    index.queryBox({0.5, 0.5, 0.5}, {0.5, 0.5, 0.5}, paths);
    EXPECT_EQ(paths.size(), 1u);
}

TEST(SpatialIndex, LevelsPlaceLargeEntriesInCoarserGridsAndStillFindThem) {
    ZkDbDatabase db;
    TevSpatialIndex index(&db, 4, 1.0);
    EXPECT_EQ(index.levels(), 4);
    ZkDbObjectId small = addBox(db.modelSpaceId(), {0, 0, 0}, {0.5, 0.5, 0.5});
    ZkDbObjectId large = addBox(db.modelSpaceId(), {0, 0, 0}, {7, 7, 7});
    index.addId(small);
    index.addId(large);
    std::vector<TevObjectPath> paths;
    index.queryBox({6, 6, 6}, {6.5, 6.5, 6.5}, paths);
    EXPECT_EQ(leaves(paths), std::vector<ZkDbObjectId>{large});
    paths.clear();
    index.queryBox({0.25, 0.25, 0.25}, {0.25, 0.25, 0.25}, paths);
    EXPECT_EQ(leaves(paths), (std::vector<ZkDbObjectId>{small, large}));
    index.clear();
    EXPECT_EQ(index.size(), 0u);
    // Nonsense construction arguments fall back to one level of unit cells.
    TevSpatialIndex odd(&db, 0, -3.0);
    EXPECT_EQ(odd.levels(), 1);
    EXPECT_EQ(odd.cellSize(), 1.0);
}

TEST_F(IndexFixture, EntriesTooLargeForTheGridAreFoundOnlyWhereTheyReach) {
    ZkDbObjectId ms = db.modelSpaceId();
    ZkDbObjectId huge = addBox(ms, {1e6, 1e6, 1e6}, {1e8, 1e8, 1e8}); // beyond the grid
    ZkDbObjectId plate = addBox(ms, {-5e5, -5e5, 0}, {5e5, 5e5, 1});  // too many cells too
    ZkDbObjectId a = addBox(ms, {0, 0, 0}, {10, 1, 1});
    ZkDbObjectId b = addBox(ms, {10, 0, 0}, {20, 1, 1});
    for (ZkDbObjectId id : {huge, plate, a, b})
        ASSERT_EQ(index.addId(id), Zkad::eOk);
    struct Case {
        ZkGePoint3d lo, hi;
        std::vector<ZkDbObjectId> expected;
    } cases[] = {
        {{5, 0, 0}, {6, 1, 1}, {plate, a}},
        {{5e7, 5e7, 5e7}, {5e7, 5e7, 5e7}, {huge}},
        {{0, 0, 2}, {1, 1, 3}, {}},
        {{-1e9, -1e9, -1e9}, {1e9, 1e9, 1e9}, {huge, plate, a, b}},
        {{4e5, 4e5, 1}, {2e6, 2e6, 2e6}, {huge, plate}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(inBox(c.lo, c.hi), c.expected) << c.lo.x;
    std::vector<TevObjectPath> paths;
    ASSERT_EQ(index.getCandidates(a, paths), Zkad::eOk);
    EXPECT_EQ(leaves(paths), (std::vector<ZkDbObjectId>{plate, b}));
    ASSERT_EQ(index.removeId(plate), Zkad::eOk);
    EXPECT_EQ(inBox({5, 0, 0}, {6, 1, 1}), std::vector<ZkDbObjectId>{a});
    {
        // Moved out of the large grid and into the fine one.
        ZkDbObjectPointer<IndexTestBox> moved(huge, ZkDb::kForWrite);
        moved->moveTo({21, 0, 0}, {22, 1, 1});
    }
    ASSERT_EQ(index.updateId(huge), Zkad::eOk);
    EXPECT_EQ(inBox({15, 0, 0}, {21, 1, 1}), (std::vector<ZkDbObjectId>{huge, b}));
    EXPECT_EQ(inBox({5e7, 5e7, 5e7}, {5e7, 5e7, 5e7}), std::vector<ZkDbObjectId>{});
}

TEST_F(IndexFixture, AnEntryOverManyCellsIsAnsweredOnceInTheOrderItWasAdded) {
    ZkDbObjectId ms = db.modelSpaceId();
    std::vector<ZkDbObjectId> added;
    // Each box spans several cells, later ones further to the left, so that cells meet them
    // in an order other than the order they were added.
    for (int i = 0; i < 40; ++i)
        added.push_back(addBox(ms, {-10.0 * i, 0, 0}, {-10.0 * i + 60.0, 40, 1}));
    for (ZkDbObjectId id : added)
        ASSERT_EQ(index.addId(id), Zkad::eOk);
    EXPECT_EQ(inBox({-1000, 0, 0}, {1000, 40, 1}), added);
    std::vector<ZkDbObjectId> near(added.begin(), added.begin() + 7); // reach x in [0, 60]
    EXPECT_EQ(inBox({0, 0, 0}, {0, 0, 0}), near);
}

namespace {

// Random adds (of leaves and of paths through references), moves, updates and removals, with
// every answer compared against a plain list of what was added and last measured. Before the
// steps named, the index is reserved for the count given more than it holds.
void runRandomEdits(const std::map<int, size_t>& reserves) {
    ZkDbDatabase db;
    TevSpatialIndex index(&db, 2, 4.0);
    const ZkDbObjectId ms = db.modelSpaceId();
    const ZkDbObjectId block = addBlock(db, "B");
    std::vector<ZkDbObjectId> refs;
    for (int i = 0; i < 3; ++i)
        refs.push_back(appendToBlock(ms, new ZkDbBlockReference({100.0 * i, 0, 0}, block)));

    struct Known {
        TevObjectPath path;
        bool placed = false;
        ZkDbExtents extents;
    };
    std::vector<Known> known; // in the order added
    auto measured = [&](const TevObjectPath& path, Known& k) {
        ZkDbExtents ext;
        k.placed = path.getExtents(ext) == Zkad::eOk && !ext.isEmpty();
        if (k.placed) k.extents = ext;
    };
    auto find = [&](const TevObjectPath& path) {
        return std::find_if(known.begin(), known.end(),
                            [&](const Known& k) { return k.path == path; });
    };
    auto meets = [](const ZkDbExtents& a, const ZkDbExtents& b) {
        const double t = ZkGeContext::gTol.equalPoint();
        return !(b.minPoint.x - t > a.maxPoint.x || b.maxPoint.x + t < a.minPoint.x ||
                 b.minPoint.y - t > a.maxPoint.y || b.maxPoint.y + t < a.minPoint.y ||
                 b.minPoint.z - t > a.maxPoint.z || b.maxPoint.z + t < a.minPoint.z);
    };

    uint32_t seed = 12345;
    auto next = [&](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    auto randomBox = [&](ZkGePoint3d& lo, ZkGePoint3d& hi) {
        lo = ZkGePoint3d(next(400) - 200.0, next(60) - 30.0, next(8));
        // Mostly small, sometimes spanning many cells, now and then beyond every grid.
        const double size = next(20) == 0 ? 1e6 : next(5) == 0 ? 60.0 : 1.0 + next(12);
        hi = ZkGePoint3d(lo.x + size, lo.y + next(6), lo.z + next(3));
    };
    std::vector<ZkDbObjectId> leaves;
    std::vector<ZkDbObjectId> inBlock;
    for (int step = 0; step < 1500; ++step) {
        const auto reserve = reserves.find(step);
        if (reserve != reserves.end()) index.reserve(index.size() + reserve->second);
        const uint32_t op = next(10);
        ZkGePoint3d lo, hi;
        if (op < 3 || leaves.empty()) {
            randomBox(lo, hi);
            const ZkDbObjectId id = addBox(ms, lo, hi);
            leaves.push_back(id);
            TevObjectPath path(id, {}, &db);
            ASSERT_EQ(index.addPath(path), Zkad::eOk);
            known.push_back({path, false, {}});
            measured(path, known.back());
        } else if (op == 3) {
            // A path through a reference, of a new or an indexed box of the block.
            if (inBlock.empty() || next(2) == 0) {
                randomBox(lo, hi);
                inBlock.push_back(addBox(block, lo, hi));
            }
            TevObjectPath path(inBlock[next(static_cast<uint32_t>(inBlock.size()))],
                               {refs[next(3)]}, &db);
            ASSERT_EQ(index.addPath(path), Zkad::eOk);
            auto it = find(path);
            if (it == known.end()) {
                known.push_back({path, false, {}});
                it = known.end() - 1;
            }
            measured(path, *it);
        } else if (op < 7) {
            // A leaf moves; the index sees it only when told.
            const ZkDbObjectId id = leaves[next(static_cast<uint32_t>(leaves.size()))];
            randomBox(lo, hi);
            {
                ZkDbObjectPointer<IndexTestBox> box(id, ZkDb::kForWrite);
                box->moveTo(lo, hi);
            }
            if (next(4) != 0) {
                const bool indexed = find(TevObjectPath(id)) != known.end();
                EXPECT_EQ(index.updateId(id), indexed ? Zkad::eOk : Zkad::eKeyNotFound);
                for (Known& k : known)
                    if (k.path.leaf == id) measured(k.path, k);
            }
        } else if (op < 9) {
            if (known.empty()) continue;
            const TevObjectPath path = known[next(static_cast<uint32_t>(known.size()))].path;
            if (next(2) == 0) {
                ASSERT_EQ(index.removePath(path), Zkad::eOk);
                known.erase(find(path));
            } else {
                ASSERT_EQ(index.removeId(path.leaf), Zkad::eOk);
                known.erase(
                    std::remove_if(known.begin(), known.end(),
                                   [&](const Known& k) { return k.path.leaf == path.leaf; }),
                    known.end());
            }
        } else {
            // An indexed path added again is measured again and keeps its place in the order.
            if (known.empty()) continue;
            Known& k = known[next(static_cast<uint32_t>(known.size()))];
            ASSERT_EQ(index.addPath(k.path), Zkad::eOk);
            measured(k.path, k);
        }
        ASSERT_EQ(index.size(), known.size());

        // A random box, a leaf's paths and its candidates.
        randomBox(lo, hi);
        if (next(3) == 0) hi = lo;
        if (next(4) == 0 && !known.empty()) {
            // A point just inside the tolerance beyond a corner of an entry: on integer
            // coordinates, that is often in the next cell.
            const Known& k = known[next(static_cast<uint32_t>(known.size()))];
            const double t = 0.5 * ZkGeContext::gTol.equalPoint();
            lo = hi = next(2) == 0 ? k.extents.maxPoint + ZkGeVector3d(t, t, t)
                                   : k.extents.minPoint - ZkGeVector3d(t, t, t);
        }
        ZkDbExtents box(lo, hi);
        std::vector<TevObjectPath> expected, got;
        for (const Known& k : known)
            if (k.placed && meets(k.extents, box)) expected.push_back(k.path);
        ASSERT_EQ(index.queryBox(lo, hi, got), Zkad::eOk);
        ASSERT_EQ(got, expected) << "step " << step;

        const ZkDbObjectId leaf = next(3) == 0 && !inBlock.empty()
                                      ? inBlock[next(static_cast<uint32_t>(inBlock.size()))]
                                      : leaves[next(static_cast<uint32_t>(leaves.size()))];
        expected.clear();
        got.clear();
        for (const Known& k : known)
            if (k.path.leaf == leaf) expected.push_back(k.path);
        EXPECT_EQ(index.getPaths(leaf, got), expected.empty() ? Zkad::eKeyNotFound : Zkad::eOk);
        ASSERT_EQ(got, expected) << "step " << step;
        for (const TevObjectPath& p : got)
            EXPECT_TRUE(index.contains(p));

        std::vector<TevObjectPath> candidates;
        expected.clear();
        for (const Known& other : known) {
            if (other.path.leaf == leaf || !other.placed) continue;
            for (const Known& own : known)
                if (own.path.leaf == leaf && own.placed && meets(other.extents, own.extents)) {
                    expected.push_back(other.path);
                    break;
                }
        }
        if (index.getCandidates(leaf, candidates) == Zkad::eOk) {
            ASSERT_EQ(candidates, expected) << "step " << step;
        }
    }
    EXPECT_GT(known.size(), 100u);
}

} // namespace

namespace {

double roundOrAny(double value) {
    return *rc::gen::element(std::round(value), value);
}

// A direction of any turn, level ones and the world's axes as often as any.
ZkGeVector3d genViewDirection() {
    for (;;) {
        ZkGeVector3d v;
        for (double* c : {&v.x, &v.y, &v.z})
            *c = *rc::gen::element(0.0, 1.0, -1.0, *rc::gen::inRange(-1000, 1001) / 1000.0);
        if (v.length() > 0.1) return v.normal();
    }
}

} // namespace

// A view box's read (a prism reaching a million units either way along a view, turned any way)
// stands on every member the box meets: a member that meets it anywhere, moved a little, ends
// what was made from the read; so does one the box only reaches at a corner of the member.
RC_GTEST_PROP(SpatialIndex, AViewBoxsReadStandsOnEveryMemberItMeets, ()) {
    ZkDbDatabase db;
    TevSpatialIndex index{&db, 1, 16.0};
    const double reach = *rc::gen::element(0.0, 1e3, 1e6, 1e7);
    const ZkGePoint3d centre(roundOrAny(*rc::gen::inRange(-1000, 1001) / 1000.0 * reach),
                             roundOrAny(*rc::gen::inRange(-1000, 1001) / 1000.0 * reach),
                             roundOrAny(*rc::gen::inRange(-1000, 1001) / 1000.0 * reach));
    auto offset = [](int most) {
        return roundOrAny(*rc::gen::inRange(-most * 100, most * 100 + 1) / 100.0);
    };
    // The shared point, and the member around it (each side 0.01 to 40).
    const ZkGePoint3d at = centre + ZkGeVector3d(offset(300), offset(300), offset(300));
    ZkGePoint3d lo, hi;
    for (int k = 0; k < 3; ++k) {
        const double side = roundOrAny(*rc::gen::inRange(1, 4001) / 100.0);
        const double before = side * (*rc::gen::inRange(0, 1001) / 1000.0);
        (&lo.x)[k] = (&at.x)[k] - before;
        (&hi.x)[k] = (&at.x)[k] - before + side;
    }
    const ZkDbObjectId ms = db.modelSpaceId();
    const ZkDbObjectId member = addBox(ms, lo, hi);
    RC_ASSERT(index.addId(member) == Zkad::eOk);
    // Members around it that widen the index's bounds.
    for (int i = 0; i < 2; ++i) {
        const ZkGePoint3d p = centre + ZkGeVector3d(offset(500), offset(500), offset(500));
        RC_ASSERT(index.addId(addBox(ms, p, p + ZkGeVector3d(10, 10, 10))) == Zkad::eOk);
    }
    // The view box over a rectangle across the view (sides 0.1 to 100) holding the point.
    const ZkGeVector3d v = genViewDirection();
    const ZkGeMatrix3d w = ZkGeMatrix3d::worldToPlane(v);
    const ZkGeVector3d ex(w(0, 0), w(0, 1), w(0, 2)), ey(w(1, 0), w(1, 1), w(1, 2));
    const double width = roundOrAny(*rc::gen::inRange(10, 10001) / 100.0);
    const double height = roundOrAny(*rc::gen::inRange(10, 10001) / 100.0);
    const ZkGePoint3d base = at - v * 1e6 - ex * (width * *rc::gen::inRange(0, 1001) / 1000.0) -
                             ey * (height * *rc::gen::inRange(0, 1001) / 1000.0);
    const ZkGeBoundBlock3d box(base, ex * width, ey * height, v * 2e6);
    RC_ASSERT_FALSE(box.isDisjoint(ZkGeBoundBlock3d(lo, hi)));
    ZkDbReadRecorder::Reads reads;
    {
        ZkDbReadRecorder recorder;
        index.noteBlockRead(box);
        reads = recorder.reads();
    }
    RC_ASSERT(ZkDbReadRecorder::unchanged(reads));
    const ZkGeVector3d move(0.5 + std::fabs(offset(3)), offset(3), offset(3));
    {
        ZkDbObjectPointer<IndexTestBox> open(member, ZkDb::kForWrite);
        RC_ASSERT(open);
        open->moveTo(lo + move, hi + move);
    }
    RC_ASSERT(index.updateId(member) == Zkad::eOk);
    RC_ASSERT_FALSE(ZkDbReadRecorder::unchanged(reads));
}

namespace {

// A turned block of sides 0.01 to `most` (one of them 2e6 along a view when long_ is set), placed
// so that its parametric point (u, v, w) lies at `at`; each parameter 0, 1 or any between, so that
// the point lies on the block's faces, edges and corners as often as inside it.
ZkGeBoundBlock3d genTurnedBlockAt(const ZkGePoint3d& at, double most, bool long_) {
    const ZkGeVector3d axis = genViewDirection();
    const ZkGeMatrix3d turn = ZkGeMatrix3d::rotation(*rc::gen::inRange(0, 6283) / 1000.0, axis);
    ZkGeVector3d edges[3];
    for (int k = 0; k < 3; ++k) {
        const ZkGeVector3d along = k == 0   ? ZkGeVector3d::kXAxis
                                   : k == 1 ? ZkGeVector3d::kYAxis
                                            : ZkGeVector3d::kZAxis;
        const int hundredths = static_cast<int>(most * 100.0);
        const double side =
            (long_ && k == 2) ? 2e6 : roundOrAny(*rc::gen::inRange(1, hundredths + 1) / 100.0);
        edges[k] = (turn * along) * side;
    }
    ZkGePoint3d base = at;
    for (const ZkGeVector3d& e : edges)
        base -= e * *rc::gen::element(0.0, 1.0, *rc::gen::inRange(0, 1001) / 1000.0);
    return ZkGeBoundBlock3d(base, edges[0], edges[1], edges[2]);
}

// What a block's read noted, taken while the index stands as it is.
ZkDbReadRecorder::Reads blockRead(const TevSpatialIndex& index, const ZkGeBoundBlock3d& block) {
    ZkDbReadRecorder recorder;
    index.noteBlockRead(block);
    return recorder.reads();
}

} // namespace

// A block's read stands on a member anywhere the block reaches, on its faces, edges and corners
// too, short or reaching far, turned any way and far from the origin: the bands the read notes
// are every band the block passes through, where it passes through a band's corner as well.
RC_GTEST_PROP(SpatialIndex, ABlocksReadStandsOnAMemberAtAnyPointOfIt, ()) {
    ZkDbDatabase db;
    TevSpatialIndex index{&db, 1, 16.0};
    const double reach = *rc::gen::element(0.0, 1e3, 1e6, 1e7);
    const ZkGePoint3d at(roundOrAny(*rc::gen::inRange(-1000, 1001) / 1000.0 * reach),
                         roundOrAny(*rc::gen::inRange(-1000, 1001) / 1000.0 * reach),
                         roundOrAny(*rc::gen::inRange(-1000, 1001) / 1000.0 * reach));
    const ZkGeBoundBlock3d block = genTurnedBlockAt(at, 40.0, *rc::gen::arbitrary<bool>());
    // A small member (each side 0.01 to 2: a member index places no member without a size) with
    // the point at a corner or inside it.
    ZkGePoint3d lo, hi;
    for (int k = 0; k < 3; ++k) {
        const double side = std::max(0.01, roundOrAny(*rc::gen::inRange(1, 201) / 100.0));
        const double before =
            side * *rc::gen::element(0.0, 1.0, *rc::gen::inRange(0, 1001) / 1000.0);
        (&lo.x)[k] = (&at.x)[k] - before;
        (&hi.x)[k] = (&at.x)[k] - before + side;
    }
    // (Far out, the block's corner put at the point may miss a member that holds the point at
    // its own corner by a rounding.)
    RC_PRE(!block.isDisjoint(ZkGeBoundBlock3d(lo, hi)));
    const ZkDbObjectId ms = db.modelSpaceId();
    const ZkDbObjectId member = addBox(ms, lo, hi);
    RC_ASSERT(index.addId(member) == Zkad::eOk);
    // Members far around it, so that the index's bounds hold the block's part near the point.
    for (const double side : {-100.0, 100.0}) {
        const ZkGePoint3d corner = at + ZkGeVector3d(side, side, side);
        RC_ASSERT(index.addId(addBox(ms, corner, corner + ZkGeVector3d(1, 1, 1))) == Zkad::eOk);
    }
    const ZkDbReadRecorder::Reads reads = blockRead(index, block);
    RC_ASSERT(ZkDbReadRecorder::unchanged(reads));
    const ZkGeVector3d move(*rc::gen::element(0.25, -0.25, 0.0),
                            *rc::gen::element(0.25, -0.25, 0.0), 0.25);
    {
        ZkDbObjectPointer<IndexTestBox> open(member, ZkDb::kForWrite);
        RC_ASSERT(open);
        open->moveTo(lo + move, hi + move);
    }
    RC_ASSERT(index.updateId(member) == Zkad::eOk);
    RC_ASSERT_FALSE(ZkDbReadRecorder::unchanged(reads));
}

// A found case of the property above: a block two million units long whose far end's corner is
// at the origin, and a member a hundredth on a side that touches it there from the band below
// (y from -0.01 to 0). The block's part within the bounds, clipped from two million units away,
// stopped short of y = 0 by a rounding, and the read noted the bands above the face alone.
TEST(SpatialIndex, AReadStandsOnAMemberTouchingTheFarEndOfALongBlock) {
    ZkDbDatabase db;
    TevSpatialIndex index{&db, 1, 16.0};
    const ZkGeBoundBlock3d block(
        ZkGePoint3d(228612.89901841135, 1084533.8691465778, -1664789.004371831),
        ZkGeVector3d(0.9220426870181655, -0.36982592326834307, -0.11430691053054919),
        ZkGeVector3d(0.033284333094150874, 0.067899352172178254, 0.048804007469429443),
        ZkGeVector3d(-228613.82106109837, -1084533.4993206544, 1664789.1186787414));
    const ZkGePoint3d lo(0, -0.01, -0.01), hi(0.01, 0, 0);
    ASSERT_FALSE(block.isDisjoint(ZkGeBoundBlock3d(lo, hi))) << "the member touches the block";
    const ZkDbObjectId ms = db.modelSpaceId();
    const ZkDbObjectId member = addBox(ms, lo, hi);
    ASSERT_EQ(index.addId(member), Zkad::eOk);
    for (const double side : {-100.0, 100.0})
        ASSERT_EQ(index.addId(addBox(ms, ZkGePoint3d(side, side, side),
                                     ZkGePoint3d(side + 1, side + 1, side + 1))),
                  Zkad::eOk);
    const ZkDbReadRecorder::Reads reads = blockRead(index, block);
    ASSERT_TRUE(ZkDbReadRecorder::unchanged(reads));
    {
        ZkDbObjectPointer<IndexTestBox> open(member, ZkDb::kForWrite);
        ASSERT_TRUE(open);
        open->moveTo(lo + ZkGeVector3d(-0.25, -0.25, 0.25), hi + ZkGeVector3d(-0.25, -0.25, 0.25));
    }
    ASSERT_EQ(index.updateId(member), Zkad::eOk);
    EXPECT_FALSE(ZkDbReadRecorder::unchanged(reads));
}

// A member that rests on a face of the finest bands (a duct on the floor at z = 0: its box ends
// exactly on the face) lies in the bands on its side of the face: a move of it along the face
// ends no read of a block that passes only through the bands on the other side, right under it.
RC_GTEST_PROP(SpatialIndex, AMemberRestingOnABandsFaceEndsNoReadBeyondTheFace, ()) {
    ZkDbDatabase db;
    TevSpatialIndex index{&db, 1, 16.0};
    const double band = 16.0;
    const int axis = *rc::gen::inRange(0, 3);
    const bool above = *rc::gen::arbitrary<bool>();
    // Far from the origin on one side of it (bands on either side of the origin may share a key,
    // which only ends a read more often).
    const double reach = *rc::gen::element(0.0, 1e3, 1e6, 1e7);
    const double side = *rc::gen::element(1.0, -1.0);
    auto near = [&]() {
        return side * (4096.0 +
                       std::round(*rc::gen::inRange(0, 1001) / 1000.0 * reach / band) * band) +
               roundOrAny(*rc::gen::inRange(0, 1601) / 100.0);
    };
    // The member: on the face, on its side of it.
    ZkGePoint3d lo(near(), near(), near()), hi;
    const double face = std::round((&lo.x)[axis] / band) * band;
    for (int k = 0; k < 3; ++k)
        (&hi.x)[k] = (&lo.x)[k] + std::max(0.01, roundOrAny(*rc::gen::inRange(1, 1501) / 100.0));
    const double depth = (&hi.x)[axis] - (&lo.x)[axis];
    (&lo.x)[axis] = above ? face : face - depth;
    (&hi.x)[axis] = above ? face + depth : face;
    // The block: its nearest point to the face 1 to 8 units from it, under the member.
    ZkGePoint3d under;
    for (int k = 0; k < 3; ++k)
        (&under.x)[k] =
            (&lo.x)[k] + ((&hi.x)[k] - (&lo.x)[k]) * *rc::gen::inRange(0, 1001) / 1000.0;
    const double gap = roundOrAny(*rc::gen::inRange(100, 801) / 100.0);
    (&under.x)[axis] = above ? face - gap : face + gap;
    ZkGeBoundBlock3d block = genTurnedBlockAt(under, 30.0, false);
    // Carried so that its corner nearest the face is at that point.
    const ZkGeVector3d edges[3] = {block.getDirection1(), block.getDirection2(),
                                   block.getDirection3()};
    ZkGePoint3d nearest = block.getBasePoint();
    for (int corner = 1; corner < 8; ++corner) {
        ZkGePoint3d c = block.getBasePoint();
        for (int k = 0; k < 3; ++k)
            if (corner & (1 << k)) c += edges[k];
        if (above ? (&c.x)[axis] > (&nearest.x)[axis] : (&c.x)[axis] < (&nearest.x)[axis])
            nearest = c;
    }
    block =
        ZkGeBoundBlock3d(block.getBasePoint() + (under - nearest), edges[0], edges[1], edges[2]);
    const ZkDbObjectId ms = db.modelSpaceId();
    const ZkDbObjectId member = addBox(ms, lo, hi);
    RC_ASSERT(index.addId(member) == Zkad::eOk);
    for (const double side : {-100.0, 100.0}) {
        const ZkGePoint3d corner = under + ZkGeVector3d(side, side, side);
        RC_ASSERT(index.addId(addBox(ms, corner, corner + ZkGeVector3d(1, 1, 1))) == Zkad::eOk);
    }
    const ZkDbReadRecorder::Reads reads = blockRead(index, block);
    RC_ASSERT(ZkDbReadRecorder::unchanged(reads));
    // Moved along the face, it stays on its side.
    ZkGeVector3d move;
    (&move.x)[(axis + 1) % 3] = *rc::gen::element(0.5, -0.5, 3.0);
    (&move.x)[(axis + 2) % 3] = *rc::gen::element(0.5, -0.5, 0.0);
    {
        ZkDbObjectPointer<IndexTestBox> open(member, ZkDb::kForWrite);
        RC_ASSERT(open);
        open->moveTo(lo + move, hi + move);
    }
    RC_ASSERT(index.updateId(member) == Zkad::eOk);
    RC_ASSERT(ZkDbReadRecorder::unchanged(reads));
}

// A block along a world axis (a view box from the side) that passes through more bands than a read
// notes one by one notes the rows along the axis it meets, finer than the bands: a member 8 units
// or more apart from it across the axis (two of the finest rows), moved along the axis, ends no
// read of it; moved into it, it does. Anywhere, far from the origin too.
RC_GTEST_PROP(SpatialIndex, AMemberApartFromABlockAlongAnAxisEndsNoReadOfIt, ()) {
    ZkDbDatabase db;
    TevSpatialIndex index{&db, 1, 16.0};
    const int axis = *rc::gen::inRange(0, 3);
    const int across = (axis + *rc::gen::inRange(1, 3)) % 3;
    const int other = 3 - axis - across;
    const double reach = *rc::gen::element(0.0, 1e3, 1e6, 1e7);
    ZkGePoint3d centre;
    for (int k = 0; k < 3; ++k)
        (&centre.x)[k] = roundOrAny(*rc::gen::inRange(-1000, 1001) / 1000.0 * reach);
    // The block: across the axis 1 to 40 on a side, 2e6 along it.
    ZkGePoint3d base = centre;
    ZkGeVector3d edges[3];
    for (int k = 0; k < 3; ++k) {
        const double side = k == axis ? 2e6 : roundOrAny(*rc::gen::inRange(100, 4001) / 100.0);
        (&base.x)[k] -= side / 2;
        (&edges[k].x)[k] = side;
    }
    const ZkGeBoundBlock3d block(base, edges[0], edges[1], edges[2]);
    // Members far along the axis, so that the block passes through more bands than a read notes.
    for (const double far : {-5000.0, 5000.0}) {
        ZkGePoint3d p = centre;
        (&p.x)[axis] += far;
        RC_ASSERT(index.addId(addBox(db.modelSpaceId(), p, p + ZkGeVector3d(1, 1, 1))) ==
                  Zkad::eOk);
    }
    // The member: sides 0.01 to 15, its near face 8 to 30 beyond the block's across the axis (on
    // either side), anywhere along the axis within 2,000 of the centre.
    ZkGePoint3d lo, hi;
    for (int k = 0; k < 3; ++k) {
        const double side = std::max(0.01, roundOrAny(*rc::gen::inRange(1, 1501) / 100.0));
        (&lo.x)[k] = (&centre.x)[k] + roundOrAny(*rc::gen::inRange(-2000, 2001) / 100.0);
        (&hi.x)[k] = (&lo.x)[k] + side;
    }
    (&lo.x)[axis] = (&centre.x)[axis] + *rc::gen::inRange(-2000, 2001);
    (&hi.x)[axis] = (&lo.x)[axis] + roundOrAny(*rc::gen::inRange(1, 4001) / 100.0);
    const double gap = roundOrAny(*rc::gen::inRange(800, 3001) / 100.0);
    const double depth = (&hi.x)[across] - (&lo.x)[across];
    const double blockLo = (&base.x)[across], blockHi = blockLo + (&edges[across].x)[across];
    const bool beyond = *rc::gen::arbitrary<bool>();
    (&lo.x)[across] = beyond ? blockHi + gap : blockLo - gap - depth;
    (&hi.x)[across] = (&lo.x)[across] + depth;
    const ZkDbObjectId member = addBox(db.modelSpaceId(), lo, hi);
    RC_ASSERT(index.addId(member) == Zkad::eOk);
    RC_ASSERT(block.isDisjoint(ZkGeBoundBlock3d(lo, hi)));
    const ZkDbReadRecorder::Reads reads = blockRead(index, block);
    RC_ASSERT(ZkDbReadRecorder::unchanged(reads));
    auto moveBy = [&](const ZkGeVector3d& by) {
        {
            ZkDbObjectPointer<IndexTestBox> open(member, ZkDb::kForWrite);
            RC_ASSERT(open);
            lo += by;
            hi += by;
            open->moveTo(lo, hi);
        }
        RC_ASSERT(index.updateId(member) == Zkad::eOk);
    };
    ZkGeVector3d along;
    (&along.x)[axis] = *rc::gen::element(0.5, -0.5, 3.0, -100.0);
    moveBy(along);
    RC_ASSERT(ZkDbReadRecorder::unchanged(reads));
    // Moved across into the block (its middle onto the block's face and the block's middle), it
    // ends the read.
    ZkGeVector3d into;
    (&into.x)[across] = beyond ? -(gap + depth / 2) : gap + depth / 2;
    (&into.x)[other] = (&centre.x)[other] - ((&lo.x)[other] + (&hi.x)[other]) / 2;
    moveBy(into);
    RC_ASSERT_FALSE(ZkDbReadRecorder::unchanged(reads));
}

// A read over a member's regions, bands or rows stands when a member in the ones opposite them
// across the origin moves: region (-3, -1) against (3, 1) in plan, band (-3, -1, 0) against
// (3, 1, 0) seen along (1, -1, 1), the rows along x through (-1, -1) against (1, 1) seen from the
// side. Each member lies inside its cells (a unit from every face) and moves within them; the
// member the read is over, moved, ends it.
TEST(SpatialIndex, AMoveEndsNoReadOverTheCellsOppositeItAcrossTheOrigin) {
    enum class Read { kBox, kSlantedBlock, kBlockAlongX };
    struct Case {
        const char* name;
        ZkGePoint3d lo, hi;           // the member the read is over
        ZkGePoint3d otherLo, otherHi; // the member in the cells opposite
        Read read;
    } cases[] = {
        {"regions, plan", {-191, -63, 1}, {-129, -1, 15}, {193, 65, 1}, {255, 127, 15}, Read::kBox},
        {"bands, slanted",
         {-47, -15, 1},
         {-33, -1, 15},
         {49, 17, 1},
         {63, 31, 15},
         Read::kSlantedBlock},
        {"rows, from the side",
         {-47, -15, -15},
         {-33, -1, -1},
         {49, 17, 17},
         {63, 31, 31},
         Read::kBlockAlongX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZkDbDatabase db;
        TevSpatialIndex index{&db, 1, 16.0};
        const ZkDbObjectId ms = db.modelSpaceId();
        const ZkDbObjectId member = addBox(ms, c.lo, c.hi);
        const ZkDbObjectId other = addBox(ms, c.otherLo, c.otherHi);
        ASSERT_EQ(index.addId(member), Zkad::eOk);
        ASSERT_EQ(index.addId(other), Zkad::eOk);
        // Far members along x, so that a block along x passes through more bands than a read
        // notes one by one, and notes its rows.
        for (const double x : {-5000.0, 5000.0})
            ASSERT_EQ(index.addId(addBox(ms, {x, 0, 0}, {x + 1, 1, 1})), Zkad::eOk);
        ZkDbReadRecorder::Reads reads;
        {
            ZkDbReadRecorder recorder;
            if (c.read == Read::kBox) {
                index.noteRegionsRead(c.lo, c.hi);
            } else if (c.read == Read::kSlantedBlock) {
                const ZkGeVector3d v = ZkGeVector3d(1, -1, 1).normal();
                const ZkGeMatrix3d w = ZkGeMatrix3d::worldToPlane(v);
                const ZkGeVector3d ex(w(0, 0), w(0, 1), w(0, 2)), ey(w(1, 0), w(1, 1), w(1, 2));
                const ZkGePoint3d centre = c.lo + (c.hi - c.lo) * 0.5;
                index.noteBlockRead(
                    ZkGeBoundBlock3d(centre - v * 1e6 - ex * 0.5 - ey * 0.5, ex, ey, v * 2e6));
            } else {
                index.noteBlockRead(ZkGeBoundBlock3d(
                    ZkGePoint3d(-1e6, c.lo.y, c.lo.z), ZkGeVector3d(2e6, 0, 0),
                    ZkGeVector3d(0, c.hi.y - c.lo.y, 0), ZkGeVector3d(0, 0, c.hi.z - c.lo.z)));
            }
            reads = recorder.reads();
        }
        ASSERT_TRUE(ZkDbReadRecorder::unchanged(reads));
        const ZkGeVector3d by(0.5, 0.5, 0.5);
        auto move = [&](const ZkDbObjectId& id, const ZkGePoint3d& lo, const ZkGePoint3d& hi) {
            {
                ZkDbObjectPointer<IndexTestBox> open(id, ZkDb::kForWrite);
                ASSERT_TRUE(open);
                open->moveTo(lo + by, hi + by);
            }
            ASSERT_EQ(index.updateId(id), Zkad::eOk);
        };
        move(other, c.otherLo, c.otherHi);
        EXPECT_TRUE(ZkDbReadRecorder::unchanged(reads)) << "ended by the member opposite";
        move(member, c.lo, c.hi);
        EXPECT_FALSE(ZkDbReadRecorder::unchanged(reads)) << "the member's own move";
    }
}

TEST(SpatialIndex, RandomEditsAnswerAsAPlainListOfTheEntriesDoes) {
    runRandomEdits({});
}

// Reserved up front (as an open reserves for its members), beyond what is added, and again
// while entries, removals and their shifted runs are in the tables, and for fewer than held.
TEST(SpatialIndex, AReservedIndexAnswersAsAPlainListOfTheEntriesDoes) {
    runRandomEdits({{0, 400}});
    runRandomEdits({{0, 5000}, {700, 3000}});
    runRandomEdits({{300, 0}, {600, 1}, {900, 20000}});
}

} // namespace spatialindex_test
