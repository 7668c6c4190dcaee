// The schematic line's closest point seen along a direction, by the rule every chain of pieces
// answers.

#include "tessaly45/schematic/schematic.h"

#include "support/closestalong.h"
#include "support/drawing.h"

#include <gtest/gtest.h>

namespace schematic_closestalong_test {

TEST(SchematicLine, TheClosestPointAlongADirectionIsThePieceSeenNearest) {
    TestDrawing d;
    TevbDbSchematic line;
    for (auto& piece : closestAlongPieces())
        ASSERT_EQ(line.appendPieceCurve(piece, ZkGeVector3d::kZAxis), Zkad::eOk);
    ASSERT_EQ(line.getImpForRead()->getPieceCount(), 3);
    expectClosestPointAlongRule(line);
}

} // namespace schematic_closestalong_test
