// Members of blocks, and references placed in blocks, as the member index holds them: a path
// through every chain of references that shows them from model space, following each reference
// of the chain, and none while no reference shows their block.

#include "tessaly45/run/familydisplayfixture.h"

#include "support/drawone.h"
#include "tessaly45/frame/haloneighbours.h"
#include "tessaly45/geometry/spatialquery.h"
#include "tessaly45/run/segment.h"
#include "tevdisplay/dispconfig.h"
#include "zk/db/blockreference.h"
#include "zk/db/idmapping.h"
#include "zk/rx/dictionary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace graph_blockmembers_test {

namespace {

constexpr double kQuarterTurn = 1.5707963267948966;

using Chains = std::vector<std::vector<ZkDbObjectId>>;

class BlockMembersTest : public FamilyDisplayTest {
protected:
    void SetUp() override {
        FamilyDisplayTest::SetUp();
        showAs(13, "Duct", "HaloedLine");
        tevRepresentationObjectId(
            db.get(),
            static_cast<ZkRxClass*>(zkrxClassDictionary()->at("TevbDbDispRepDuctHaloedLine")),
            true);
    }

    // A duct 40 long on the test's profile from `at` along x turned by rotation, drawn into the
    // block.
    ZkDbObjectId addDuct(const ZkDbObjectId& block, const ZkGePoint3d& at, double rotation = 0.0) {
        auto* run = new TevbDbDuct;
        TevbImpSegment* imp = run->getImpForWrite();
        imp->setStyleId(ductStyle);
        EXPECT_EQ(imp->setProfile(rectId), Zkad::eOk);
        EXPECT_EQ(imp->setLineLength(40.0), Zkad::eOk);
        imp->setLocation(at);
        imp->setRotation(rotation);
        return testAppendToBlock(block, run);
    }
    // A reference to block placed at `at` in the block owner, as a user inserts one there.
    ZkDbObjectId place(const ZkDbObjectId& owner, const ZkDbObjectId& block,
                       const ZkGePoint3d& at) {
        return testAppendToBlock(owner, new ZkDbBlockReference(at, block));
    }

    // The containers of each path the member index holds of the leaf at the command's end.
    Chains shownThrough(const ZkDbObjectId& leaf) {
        tevbFinishPendingUpdates();
        std::vector<TevObjectPath> paths;
        data()->getMemberIndex()->getPaths(leaf, paths);
        Chains chains;
        for (const TevObjectPath& p : paths)
            chains.push_back(p.containers);
        std::sort(chains.begin(), chains.end());
        return chains;
    }
    // Whether a box query of the member indexes around the point finds the leaf.
    bool foundAt(const ZkDbObjectId& leaf, const ZkGePoint3d& p) {
        const TevbSpatialIndex index(data()->getMemberIndex(), data()->getForeignMemberIndex());
        std::vector<TevObjectPath> paths;
        const ZkGeVector3d half(0.5, 0.5, 0.5);
        EXPECT_EQ(index.queryBox(paths, p - half, p + half), Zkad::eOk);
        return std::any_of(paths.begin(), paths.end(),
                           [&](const TevObjectPath& path) { return path.leaf == leaf; });
    }
    void setPosition(const ZkDbObjectId& reference, const ZkGePoint3d& at) {
        ZkDbObjectPointer<ZkDbBlockReference> r(reference, ZkDb::kForWrite);
        ASSERT_TRUE(r);
        ASSERT_EQ(r->setPosition(at), Zkad::eOk);
    }
    // Erases the reference, or with erasing clear brings it back.
    void eraseReference(const ZkDbObjectId& reference, bool erasing = true) {
        ZkDbObjectPointer<ZkDbBlockReference> r(reference, ZkDb::kForWrite, true);
        ASSERT_TRUE(r);
        ASSERT_EQ(r->erase(erasing), Zkad::eOk);
    }
};

Chains sorted(Chains chains) {
    std::sort(chains.begin(), chains.end());
    return chains;
}

// A duct drawn into a block, the block referenced inside another block, the reference copied
// into a third: nothing is indexed until a reference in model space shows one of them; then the
// duct is found through exactly the chains that show it, wherever the chain puts it, and each
// reference of a chain (moved, erased, its erase undone) carries its paths along.
TEST_F(BlockMembersTest, AMemberOfABlockIsIndexedOnlyThroughTheReferencesThatShowIt) {
    const ZkDbObjectId ducts = addBlock("DUCTS");
    const ZkDbObjectId duct = addDuct(ducts, {0, 0, 0});
    EXPECT_EQ(shownThrough(duct), Chains{}) << "in a block no reference shows";
    const ZkDbObjectId outer = addBlock("OUTER");
    const ZkDbObjectId inner = place(outer, ducts, {500, 0, 0});
    EXPECT_EQ(shownThrough(duct), Chains{}) << "through a reference in a block nothing shows";
    const ZkDbObjectId other = addBlock("OTHER");
    ZkDbIdMapping mapping;
    ASSERT_EQ(db->deepCloneObjects({inner}, other, mapping), Zkad::eOk);
    ZkDbIdPair copied(inner, ZkDbObjectId(), false);
    ASSERT_TRUE(mapping.compute(copied));
    const ZkDbObjectId copy = copied.value();
    EXPECT_EQ(shownThrough(duct), Chains{}) << "and through its copy in another such block";
    EXPECT_FALSE(foundAt(duct, {520, 0, 0}));

    const ZkDbObjectId shown = place(db->modelSpaceId(), outer, {0, 100, 0});
    EXPECT_EQ(shownThrough(duct), (Chains{{shown, inner}})) << "the outer block inserted";
    EXPECT_TRUE(foundAt(duct, {520, 100, 0}));
    setPosition(inner, {600, 0, 0});
    tevbFinishPendingUpdates();
    EXPECT_TRUE(foundAt(duct, {620, 100, 0})) << "the inner reference moved in its block";
    EXPECT_FALSE(foundAt(duct, {520, 100, 0}));
    const ZkDbObjectId drawn = addDuct(outer, {0, 50, 0});
    EXPECT_EQ(shownThrough(drawn), (Chains{{shown}})) << "a duct drawn into the shown block";
    EXPECT_TRUE(foundAt(drawn, {20, 150, 0}));

    db->setUndoRecording(true);
    eraseReference(inner);
    EXPECT_EQ(shownThrough(duct), Chains{}) << "the inner reference erased";
    ASSERT_EQ(db->undo(), Zkad::eOk);
    EXPECT_EQ(shownThrough(duct), (Chains{{shown, inner}})) << "its erase undone";
    db->setUndoRecording(false);

    const ZkDbObjectId second = place(db->modelSpaceId(), other, {0, -100, 0});
    EXPECT_EQ(shownThrough(duct), sorted({{shown, inner}, {second, copy}}))
        << "the block holding the copy inserted";
    EXPECT_TRUE(foundAt(duct, {520, -100, 0}));
    eraseReference(shown);
    EXPECT_EQ(shownThrough(duct), (Chains{{second, copy}})) << "the outer reference erased";
    EXPECT_EQ(shownThrough(drawn), Chains{});
}

// Two references of a duct block appended in one command, the far one erased and brought back
// and the near one erased: the index ends holding the duct through the far reference only, as if
// each event had been taken up at once, whether a query in the command took up the appends and
// the erase before the rest (as a draw does) or everything waited for the command's end. The
// far reference's members were never indexed under it before its erase: brought back, it is
// looked at as an appended reference is.
TEST_F(BlockMembersTest, AReferenceAppendedErasedAndBroughtBackInOneCommandShowsItsMembers) {
    const ZkDbObjectId ducts = addBlock("DUCTS");
    const ZkDbObjectId duct = addDuct(ducts, {0, 0, 0});
    tevbFinishPendingUpdates();
    for (const bool queryBetween : {true, false}) {
        SCOPED_TRACE(queryBetween ? "a query between" : "nothing between");
        const ZkDbObjectId near = place(db->modelSpaceId(), ducts, {0, 0, 0});
        const ZkDbObjectId far = place(db->modelSpaceId(), ducts, {500, 0, 0});
        eraseReference(far);
        if (queryBetween) {
            EXPECT_TRUE(foundAt(duct, {20, 0, 0})) << "through the near reference";
            EXPECT_FALSE(foundAt(duct, {520, 0, 0})) << "the far one erased";
        }
        eraseReference(far, false);
        eraseReference(near);
        EXPECT_TRUE(foundAt(duct, {520, 0, 0})) << "the far reference brought back";
        EXPECT_FALSE(foundAt(duct, {20, 0, 0})) << "the near one erased";
        EXPECT_EQ(shownThrough(duct), (Chains{{far}}));
        eraseReference(far);
        EXPECT_EQ(shownThrough(duct), Chains{});
    }
}

// A model-space duct crossing x 520 is drawn with haloed lines as in a drawing without the
// block that holds a reference to a duct block at (500,0,0) and that nothing shows: that duct
// is no neighbour to halo against.
TEST_F(BlockMembersTest, AMemberOfABlockNothingShowsIsNoNeighbourOfAModelSpaceMember) {
    size_t primitives[2] = {0, 0};
    for (bool nested : {false, true}) {
        SCOPED_TRACE(nested ? "with the block" : "without");
        TearDown();
        SetUp();
        if (nested) {
            const ZkDbObjectId ducts = addBlock("DUCTS");
            addDuct(ducts, {0, 0, 0});
            place(addBlock("OUTER"), ducts, {500, 0, 0});
        }
        const ZkDbObjectId crossing = addDuct(db->modelSpaceId(), {520, -20, 0}, kQuarterTurn);
        tevbFinishPendingUpdates();
        OneDraw draw(db.get(), DrawOptions().viewKind(13));
        ASSERT_TRUE(draw.object(crossing));
        primitives[nested] = draw.primitives().size();
    }
    EXPECT_GT(primitives[0], 0u);
    EXPECT_EQ(primitives[1], primitives[0]);
}

} // namespace

} // namespace graph_blockmembers_test
