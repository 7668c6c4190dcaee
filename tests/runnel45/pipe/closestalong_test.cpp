// The schematic pipe's closest point seen along a direction, by the rule every chain of pieces
// answers.

#include "runnel45/pipe/schematicpipe.h"

#include "../frame/loaded_module.h"
#include "support/closestalong.h"
#include "support/drawing.h"

#include <gtest/gtest.h>

namespace pipe_closestalong_test {

TEST(SchematicPipeCurve, TheClosestPointAlongADirectionIsTheSegmentSeenNearest) {
    ASSERT_NE(runnelLoadedApp(), nullptr);
    TestDrawing d;
    auto* pipe = new TevbDbSchematicPipe;
    for (auto& piece : closestAlongPieces())
        ASSERT_EQ(pipe->appendSegment(piece, ZkGeVector3d::kZAxis), Zkad::eOk);
    const ZkDbObjectId id = d.appendToModelSpace(pipe);
    ZkDbObjectPointer<TevbDbSchematicPipe> open(id, ZkDb::kForRead);
    ASSERT_TRUE(open);
    expectClosestPointAlongRule(*open.object());
}

} // namespace pipe_closestalong_test
