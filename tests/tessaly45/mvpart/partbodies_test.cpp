#include "tessaly45/mvpart/partbodies.h"

#include "solidkernel/api.h"
#include "solidkernel/outcome.h"
#include "support/drawing.h"
#include "tessaly45/geometry/acisbody.h"
#include "tessaly45/definitions/partdef.h"
#include "tessaly45/definitions/partrecords.h"
#include "zk/db/line.h"
#include "zk/db/solid3d.h"
#include "zk/ge/boundblock.h"
#include "zk/ge/matrix3d.h"

#include <gtest/gtest.h>

#include <string>

namespace mvpart_partbodies_test {

namespace {

ZkDb3dSolid* boxSolid(const ZkGePoint3d& a, const ZkGePoint3d& b) {
    BODY* body = nullptr;
    EXPECT_TRUE(api_solid_block(a, b, body).ok());
    auto* solid = new ZkDb3dSolid;
    EXPECT_EQ(solid->setBody(body), Zkad::eOk);
    return solid;
}

// A part definition with one view definition for view index 6 (any direction) whose block
// holds the entities given, and one for view 0 whose block holds a solid that must not count.
ZkDbObjectId addStyle(TestDrawing& d, const std::string& name,
                      const std::vector<ZkDbEntity*>& any) {
    const ZkDbObjectId anyBlock = d.addBlock(name + "_ANY");
    for (ZkDbEntity* e : any)
        d.appendToBlock(anyBlock, e);
    const ZkDbObjectId topBlock = d.addBlock(name + "_TOP");
    d.appendToBlock(topBlock, boxSolid({0, 0, 0}, {5, 5, 5}));
    auto* def = new TevbDbMvPartBaseDef;
    for (const auto& [block, index] : {std::pair{anyBlock, 6}, std::pair{topBlock, 0}}) {
        auto* view = new TevbMvPartViewDef;
        EXPECT_EQ(view->setBlockId(block), Zkad::eOk);
        view->setAppliesToAllReps(1);
        view->setViewDirection(index, true);
        EXPECT_EQ(def->addViewDef(view), Zkad::eOk);
    }
    return d.addToNamedObjects(name, def);
}

// The solids of the style's any-direction view blocks, placed by the transform; other entities
// and other views' blocks add nothing.
TEST(PartBodies, ViewBlockSolidsOfTheAnyDirectionViewArePlaced) {
    TestDrawing d;
    const ZkDbObjectId style =
        addStyle(d, "FULL", {boxSolid({0, 0, 0}, {1, 2, 3}), new ZkDbLine({0, 0, 0}, {9, 9, 9})});
    TevbAcisBody target;
    ASSERT_EQ(tevbAddStyleViewBlockSolids(target, style, ZkGeMatrix3d::translation({10, 0, 0}), 1.0,
                                          ZkGeScale3d(1.0, 1.0, 1.0), d.get()),
              Zkad::eOk);
    EXPECT_NEAR(target.getVolume(), 6.0, 1e-6);
    ZkGeBoundBlock3d box;
    ASSERT_EQ(target.getBoundingBox(box), Zkad::eOk);
    EXPECT_NEAR(box.getMinPoint().x, 10.0, 1e-6);

    // No solid in the block, or no part definition: 3.
    TevbAcisBody empty;
    const ZkGeScale3d unit(1.0, 1.0, 1.0);
    EXPECT_EQ(tevbAddStyleViewBlockSolids(empty, addStyle(d, "EMPTY", {}), ZkGeMatrix3d(), 1.0,
                                          unit, d.get()),
              Zkad::eInvalidInput);
    EXPECT_EQ(
        tevbAddStyleViewBlockSolids(empty, ZkDbObjectId(), ZkGeMatrix3d(), 1.0, unit, d.get()),
        Zkad::eInvalidInput);
}

TEST(PartBodies, StoredExtentsGiveABoxAndAFlatOneNone) {
    TevbAcisBody target;
    ASSERT_EQ(tevbAddStoredExtentsSolid(target, {0, 0, 0}, {2, 3, 4},
                                        ZkGeMatrix3d::translation({0, 0, 1})),
              Zkad::eOk);
    EXPECT_NEAR(target.getVolume(), 24.0, 1e-6);
    EXPECT_EQ(tevbAddStoredExtentsSolid(target, {0, 0, 0}, {2, 3, 0}, ZkGeMatrix3d()),
              Zkad::eInvalidInput);
    EXPECT_NEAR(target.getVolume(), 24.0, 1e-6);
}

} // namespace

} // namespace mvpart_partbodies_test
