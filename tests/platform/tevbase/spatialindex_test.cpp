#include "tevbase/spatialindex.h"

#include "spatialindex_support.h"
#include "tevbase/units.h"

#include <gtest/gtest.h>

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
