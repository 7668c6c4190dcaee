// The fitting's closest point seen along a direction, by the rule every chain of pieces answers.

#include "tessaly45/fitting/fitting.h"

#include "support/closestalong.h"
#include "support/drawing.h"
#include "tessaly45/fitting/fittingdef.h"
#include "zk/db/database.h"

#include <gtest/gtest.h>

namespace fitting_closestalong_test {

TEST(TevbFittingCurve, TheClosestPointAlongADirectionIsThePieceSeenNearest) {
    TestDrawing d;
    TevbDictFittingDef dict(d.get());
    auto* def = new TevbDbFittingDef;
    ZkDbObjectId defId;
    ASSERT_EQ(dict.add("BEND", def, defId), Zkad::eOk);
    for (auto& piece : closestAlongPieces())
        ASSERT_EQ(def->appendSegmentFromCurve(piece, ZkGeVector3d::kZAxis), Zkad::eOk);
    // The fitting reaches its segments through the definition's id, so the definition is closed
    // once the last piece is in and before the fitting is given that id.
    def->close();
    auto* fitting = new TevbDbFitting;
    ASSERT_EQ(fitting->getImpForWrite()->setFittingDefId(defId), Zkad::eOk);
    const ZkDbObjectId id = d.appendToModelSpace(fitting);
    // Opened again through its id, the fitting is asked as it stands in model space; neither a
    // location nor a rotation was set on it.
    ZkDbObjectPointer<TevbDbFitting> open(id, ZkDb::kForRead);
    ASSERT_TRUE(open);
    expectClosestPointAlongRule(*open.object());
}

} // namespace fitting_closestalong_test
