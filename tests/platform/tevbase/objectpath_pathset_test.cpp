/*
 * Checks paths that name an object by its leaf id and the block references containing it, and the
 * ordered set that collects them. A path compares by its ids alone, and the set refuses a path
 * equal to one it holds. Extents start from the leaf's box and pass through the transform of each
 * container, the innermost first, although the path lists the outermost first.
 */
#include "tevbase/objectpath.h"
#include "tevbase/pathset.h"

#include "spatialindex_support.h"
#include "zk/ge/matrix3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace objectpath_pathset_test {

TEST(ObjectPath, EqualityAndOrderIgnoreTheDrawingTheyAreSeenIn) {
    ZkDbDatabase db, other;
    ZkDbObjectId leaf(&db, 5), ref(&db, 9);
    TevObjectPath plain(leaf), full(leaf, {}, &other), nested(leaf, {ref});
    EXPECT_EQ(plain, full);
    EXPECT_NE(plain, nested);
    // Neither path sorts before the other, so the ordering agrees with ==; a sorted container
    // would otherwise treat equal paths as two keys.
    EXPECT_FALSE(plain < full || full < plain);
    EXPECT_TRUE(plain < nested);
    EXPECT_EQ(full.database(), &other);
    EXPECT_EQ(plain.database(), &db);
    EXPECT_EQ(nested.firstContainer(), ref);
    ZkDbObjectId got;
    EXPECT_EQ(TevObjectPath().getLeaf(got), Zkad::eNullObjectId);
    EXPECT_EQ(nested.getLeaf(got), Zkad::eOk);
    EXPECT_EQ(got, leaf);
}

TEST(ObjectPath, ExtentsAreTheLeafsCarriedThroughEveryContainerOutermostFirst) {
    ZkDbDatabase db;
    ZkDbObjectId inner = addBlock(db, "Inner"), outer = addBlock(db, "Outer");
    ZkDbObjectId box = addBox(inner, {0, 0, 0}, {1, 1, 1});
    ZkDbObjectId innerRef = appendToBlock(outer, new ZkDbBlockReference({10, 0, 0}, inner));
    auto* turned = new ZkDbBlockReference({0, 100, 0}, outer);
    turned->setRotation(M_PI / 2);
    ZkDbObjectId outerRef = appendToBlock(db.modelSpaceId(), turned);

    // The order of the containers matters: taking outerRef first would turn the box to x -1..0 and
    // lift it to y 100..101, and innerRef would then shift it to x 9..10, not the x -1..0 and y
    // 110..111 expected.
    TevObjectPath path(box, {outerRef, innerRef});
    ZkDbExtents ext;
    ASSERT_EQ(path.getExtents(ext), Zkad::eOk);
    // (10..11, 0..1) in Outer, turned a quarter about the origin, then moved up by 100.
    EXPECT_NEAR(ext.minPoint.x, -1, 1e-9);
    EXPECT_NEAR(ext.maxPoint.x, 0, 1e-9);
    EXPECT_NEAR(ext.minPoint.y, 110, 1e-9);
    EXPECT_NEAR(ext.maxPoint.y, 111, 1e-9);

    TevObjectPath wrong(box, {box});
    EXPECT_EQ(wrong.getExtents(ext), Zkad::eWrongObjectType);
    // The leaf itself must be an entity; a layer table is refused with the same status as a
    // container that is not a block reference.
    TevObjectPath notEntity(db.layerTableId());
    EXPECT_EQ(notEntity.getExtents(ext), Zkad::eWrongObjectType);
}

// A path without containers answers its leaf's extents as the identity transform carries them,
// whatever the numbers: signed zeros, huge, infinite and not-a-number coordinates included.
TEST(ObjectPath, ExtentsWithoutContainersAreTheLeafsAsTheIdentityCarriesThem) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<std::pair<ZkGePoint3d, ZkGePoint3d>> boxes = {
        {{0, 0, 0}, {1, 2, 3}},          {{-5.5, -0.0, -1e-300}, {-0.0, 7.25, 0}},
        {{-1e250, 3, 4}, {1e250, 5, 6}}, {{-inf, 0, 0}, {1, 1, 1}},
        {{0, -inf, 0}, {1, inf, 1}},     {{0, 0, nan}, {1, 1, 1}},
        {{2, 2, 2}, {1, 1, 1}},
    };
    // NaN never equals itself, so two NaNs are matched explicitly; == also lets 0.0 match -0.0.
    auto same = [](double a, double b) {
        return (std::isnan(a) && std::isnan(b)) || (a == b && !std::isnan(a));
    };
    for (const auto& [lo, hi] : boxes) {
        ZkDbDatabase db;
        const ZkDbObjectId box = addBox(db.modelSpaceId(), lo, hi);
        ZkDbExtents expected(lo, hi);
        // The expected box goes through the identity as well, because a matrix product can change
        // odd values: infinity times a zero entry is NaN.
        expected.transformBy(ZkGeMatrix3d());
        ZkDbExtents got;
        ASSERT_EQ(TevObjectPath(box).getExtents(got), Zkad::eOk);
        auto sameAt = [&](const ZkGePoint3d& a, const ZkGePoint3d& b) {
            return same(a.x, b.x) && same(a.y, b.y) && same(a.z, b.z);
        };
        EXPECT_TRUE(sameAt(got.minPoint, expected.minPoint)) << lo.x << " " << lo.y;
        EXPECT_TRUE(sameAt(got.maxPoint, expected.maxPoint)) << lo.x << " " << lo.y;
    }
}

TEST(ObjectPathSet, KeepsInsertionOrderRefusesDuplicatesAndMerges) {
    ZkDbDatabase db;
    // The third path has the same leaf as the second but sits in a container, so it is a different
    // path and not a duplicate.
    TevObjectPath a(ZkDbObjectId(&db, 7)), b(ZkDbObjectId(&db, 3)),
        c(ZkDbObjectId(&db, 3), {ZkDbObjectId(&db, 9)});
    TevObjectPathSet set;
    EXPECT_EQ(set.add(a), Zkad::eOk);
    EXPECT_EQ(set.add(b), Zkad::eOk);
    EXPECT_EQ(set.add(TevObjectPath(ZkDbObjectId(&db, 7))), Zkad::eDuplicateKey);
    EXPECT_EQ(set.paths(), (std::vector<TevObjectPath>{a, b}));

    TevObjectPathSet more;
    more.add(c);
    more.add(a);
    // The first path is already in the set, so only the nested one counts as merged.
    EXPECT_EQ(set.merge(more), 1u);
    EXPECT_EQ(set.paths(), (std::vector<TevObjectPath>{a, b, c}));
    EXPECT_EQ(set.merge(set), 0u);

    EXPECT_EQ(set.remove(b), Zkad::eOk);
    EXPECT_EQ(set.remove(b), Zkad::eKeyNotFound);
    EXPECT_EQ(set.paths(), (std::vector<TevObjectPath>{a, c}));
    EXPECT_EQ(set.add(b), Zkad::eOk); // back in, at the end
    EXPECT_EQ(set.at(2), b);
    set.clear();
    EXPECT_TRUE(set.isEmpty());
    EXPECT_FALSE(set.contains(a));
}

} // namespace objectpath_pathset_test
