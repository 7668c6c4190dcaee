#pragma once

// Fitting definitions of straight segments with the drawing's default round profile, for the
// tests of fittings.

#include "support/drawing.h"
#include "tessaly45/fitting/fittingdef.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/run/runsupport.h"
#include "zk/db/database.h"
#include "zk/ge/line3d.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace fittingdefs {

// A sweep along the line from a to b with the drawing's default round profile.
inline TevbGeCurveSweep* lineSweep(ZkDbDatabase* db, const ZkGePoint3d& a, const ZkGePoint3d& b) {
    auto* sweep = new TevbGeCurveSweep;
    std::unique_ptr<ZkGeCurve3d> line = std::make_unique<ZkGeLineSeg3d>(a, b);
    EXPECT_EQ(sweep->setPathFromCurve(line, ZkGeVector3d::kZAxis), Zkad::eOk);
    ZkDbObjectId profile;
    if (db && tevbRunDefaultProfileDef(db, false, profile) == Zkad::eOk)
        sweep->setStartProfileFromDef(profile);
    return sweep;
}

// A fitting definition of the drawing made of straight segments (in definition coordinates);
// its close numbers the free ends.
inline ZkDbObjectId addDefinition(TestDrawing& d, const std::string& name,
                                  const std::vector<std::pair<ZkGePoint3d, ZkGePoint3d>>& lines) {
    TevbDictFittingDef dict(d.get());
    auto* def = new TevbDbFittingDef;
    ZkDbObjectId id;
    EXPECT_EQ(dict.add(name, def, id), Zkad::eOk);
    for (const auto& [a, b] : lines)
        EXPECT_EQ(def->appendSegment(lineSweep(d.get(), a, b)), Zkad::eOk);
    def->close();
    return id;
}

} // namespace fittingdefs
