#include "tessaly45/family/memberbodies.h"

#include "support/drawing.h"
#include "support/drawone.h"
#include "tessaly45/graph/graphfixture.h"
#include "tessaly45/run/runs.h"
#include "zk/db/blockreference.h"
#include "zk/db/symboltable.h"
#include "zk/ge/plane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace family_highlightinterference_test {

namespace {

// The box of what a draw shows, each point taken back by toOwn.
struct ShownBox {
    ZkGePoint3d low{1e300, 1e300, 1e300}, high{-1e300, -1e300, -1e300};
    size_t points = 0;
};

ShownBox shownBox(const std::vector<ZkGiPrimitive>& primitives, const ZkGeMatrix3d& toOwn) {
    ShownBox box;
    for (const ZkGiPrimitive& p : primitives)
        for (ZkGePoint3d q : p.worldPoints()) {
            q.transformBy(toOwn);
            box.low = ZkGePoint3d(std::min(box.low.x, q.x), std::min(box.low.y, q.y),
                                  std::min(box.low.z, q.z));
            box.high = ZkGePoint3d(std::max(box.high.x, q.x), std::max(box.high.y, q.y),
                                   std::max(box.high.z, q.z));
            ++box.points;
        }
    return box;
}

// Ducts of the drawing's defaults, in a block or in model space; a member drawn with a context
// whose model transform is the one of the path it is seen through.
class HighlightInterferenceTest : public GraphDrawingTest {
protected:
    ZkDbObjectId addDuct(const ZkGePoint3d& at, const ZkDbObjectId& block = ZkDbObjectId()) {
        auto* run = new TevbDbDuct;
        run->setDatabaseDefaults(db.get());
        run->getImpForWrite()->setLocation(at);
        return testAppendToBlock(block.isNull() ? db->modelSpaceId() : block, run);
    }
    // A reference of block moved by m into the block given (model space for a null id); its
    // block transform.
    ZkGeMatrix3d addReference(const ZkDbObjectId& block, const ZkGeMatrix3d& m,
                              const ZkDbObjectId& into = ZkDbObjectId()) {
        auto* ref = new ZkDbBlockReference(ZkGePoint3d::kOrigin, block);
        EXPECT_EQ(ref->transformBy(m), Zkad::eOk);
        const ZkGeMatrix3d placed = ref->blockTransform();
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(into.isNull() ? db->modelSpaceId() : into,
                                                      ZkDb::kForWrite);
        ZkDbObjectId id;
        EXPECT_EQ(space->appendZkDbEntity(id, ref), Zkad::eOk);
        ref->close();
        return placed;
    }
    ZkDbObjectId newBlock(const std::string& name) {
        ZkDbObjectId block;
        EXPECT_EQ(zkdbCreateBlock(db.get(), name, ZkGePoint3d::kOrigin, block), Zkad::eOk);
        return block;
    }
    // What the member's interferences draw seen through the path whose transform is t, and the
    // status.
    std::vector<ZkGiPrimitive> highlighted(const ZkDbObjectId& id, const ZkGeMatrix3d& t,
                                           Zkad::ErrorStatus& es) {
        services->processMemberUpdates(db.get(), 0);
        OneDraw draw(db.get());
        draw.context().pushModelTransform(t);
        ZkDbObjectPointer<ZkDbEntity> member(id, ZkDb::kForRead);
        es = tevbHighlightInterferences(member.object(), &draw.context(), db.get());
        return draw.primitives();
    }
};

} // namespace

// Two ducts of one block, the second a third of the way along the first: seen through a
// reference moved, turned, tilted or mirrored, and through one nested in another, the first duct
// meets the second where the second's view through that path lies, and never itself (neither
// through the path it is drawn through nor through a second reference of the block). What it
// draws, taken back into the block, is what it draws in model space.
TEST_F(HighlightInterferenceTest, AMemberSeenThroughReferencesMeetsItsNeighbourNotItself) {
    const ZkDbObjectId block = newBlock("PAIR");
    const ZkDbObjectId first = addDuct({0, 0, 0}, block);
    addDuct({5, 0, 0}, block);
    Zkad::ErrorStatus es = Zkad::eOk;
    const ZkDbObjectId plainFirst = addDuct({0, 300, 0});
    addDuct({5, 300, 0});
    const ShownBox plain = shownBox(highlighted(plainFirst, ZkGeMatrix3d::kIdentity, es),
                                    ZkGeMatrix3d::translation({0, -300, 0}));
    ASSERT_EQ(es, Zkad::eOk);
    // What the rows compare: the pair meets along the second duct's start.
    ASSERT_GT(plain.points, 0u);
    EXPECT_NEAR(plain.low.x, 5.0, 1e-6);
    const double pi = 3.14159265358979323846;
    const ZkGePlane yz(ZkGePoint3d::kOrigin, ZkGeVector3d::kXAxis);
    struct Row {
        const char* name;
        ZkGeMatrix3d m;
    } rows[] = {
        {"moved", ZkGeMatrix3d::translation({300, 200, 10})},
        {"turned, far out", ZkGeMatrix3d::translation({5000, 3000, 0}) *
                                ZkGeMatrix3d::rotation(0.7, ZkGeVector3d::kZAxis)},
        {"tilted, a million out", ZkGeMatrix3d::translation({1e6, -5e5, 3000}) *
                                      ZkGeMatrix3d::rotation(0.9, ZkGeVector3d(1, 2, 3).normal())},
        {"mirrored", ZkGeMatrix3d::translation({300, 200, 0}) * ZkGeMatrix3d::mirroring(yz)},
        {"upside down",
         ZkGeMatrix3d::translation({50, 20, 0}) * ZkGeMatrix3d::rotation(pi, ZkGeVector3d::kXAxis)},
    };
    const ZkGeMatrix3d inner =
        ZkGeMatrix3d::translation({7, 3, 1}) * ZkGeMatrix3d::rotation(0.4, ZkGeVector3d::kZAxis);
    int n = 0;
    for (const Row& row : rows) {
        for (bool nested : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (nested ? ", nested" : ""));
            ZkGeMatrix3d t;
            if (nested) {
                // Lifted clear of the row's other reference.
                const ZkDbObjectId outer = newBlock("OUTER" + std::to_string(++n));
                const ZkGeMatrix3d ti = addReference(block, inner, outer);
                t = addReference(outer, ZkGeMatrix3d::translation({0, 0, 500}) * row.m) * ti;
            } else {
                t = addReference(block, row.m);
            }
            const std::vector<ZkGiPrimitive> drawn = highlighted(first, t, es);
            EXPECT_EQ(es, Zkad::eOk);
            const ShownBox seen = shownBox(drawn, t.inverse());
            ASSERT_EQ(seen.points, plain.points);
            // Facets of the round ends lie as the kernel turns them: within a part of the size.
            EXPECT_LT(seen.low.distanceTo(plain.low), 0.05);
            EXPECT_LT(seen.high.distanceTo(plain.high), 0.05);
        }
    }
}

// A member that overlaps nothing draws nothing and answers 0; without a draw context it answers
// 3.
TEST_F(HighlightInterferenceTest, NothingOverlappingDrawsNothing) {
    const ZkDbObjectId lone = addDuct({0, 0, 0});
    addDuct({0, 500, 0});
    Zkad::ErrorStatus es = Zkad::eInvalidInput;
    EXPECT_TRUE(highlighted(lone, ZkGeMatrix3d::kIdentity, es).empty());
    EXPECT_EQ(es, Zkad::eOk);
    ZkDbObjectPointer<ZkDbEntity> member(lone, ZkDb::kForRead);
    EXPECT_EQ(tevbHighlightInterferences(member.object(), nullptr, db.get()), Zkad::eInvalidInput);
}

} // namespace family_highlightinterference_test
