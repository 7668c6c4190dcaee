#pragma once

// Fittings whose definitions are straight segments, for the tests of what hangs on a fitting
// (anchors, extents).

#include "support/drawing.h"
#include "tessaly45/fitting/fitting.h"
#include "tessaly45/fitting/fittingdef.h"
#include "tessaly45/geometry/curvesweep.h"
#include "zk/ge/line3d.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

// A fitting whose definition is the straight segments given (each swept with Z up, or X up
// for one along Z), placed at `at`.
inline ZkDbObjectId
addFittingOfLines(TestDrawing& d, const ZkGePoint3d& at,
                  const std::vector<std::pair<ZkGePoint3d, ZkGePoint3d>>& lines) {
    TevbDictFittingDef dict(d.get());
    auto* def = new TevbDbFittingDef;
    ZkDbObjectId defId;
    EXPECT_EQ(dict.add("Lines" + std::to_string(d.db().nextHandle()), def, defId), Zkad::eOk);
    for (const auto& ends : lines) {
        auto* sweep = new TevbGeCurveSweep;
        std::unique_ptr<ZkGeCurve3d> line =
            std::make_unique<ZkGeLineSeg3d>(ends.first, ends.second);
        const bool alongZ = (ends.second - ends.first).isParallelTo(ZkGeVector3d::kZAxis);
        EXPECT_EQ(
            sweep->setPathFromCurve(line, alongZ ? ZkGeVector3d::kXAxis : ZkGeVector3d::kZAxis),
            Zkad::eOk);
        EXPECT_EQ(def->appendSegment(sweep), Zkad::eOk);
    }
    def->close();
    auto* fitting = new TevbDbFitting;
    TevbImpFitting* imp = fitting->getImpForWrite();
    EXPECT_EQ(imp->setFittingDefId(defId), Zkad::eOk);
    imp->setLocation(at);
    return d.appendToModelSpace(fitting);
}
