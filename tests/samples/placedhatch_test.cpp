// A member's hatch covers the same area wherever the member stands: the flexible runs sample
// built as it is and built again moved far from the origin or turned, each hatched member drawn
// along the view carried with it.

#include "samples.h"

#include "support/drawone.h"
#include "support/loadedhost.h"
#include "zk/db/database.h"
#include "zk/db/entity.h"
#include "zk/db/symboltable.h"
#include "zk/ge/matrix3d.h"
#include "zk/gi/recorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace placedhatch_test {

namespace {

// The area a closed outline covers seen along v.
double areaSeenAlong(const std::vector<ZkGePoint3d>& points, const ZkGeVector3d& v) {
    ZkGeVector3d sum;
    for (size_t i = 0; i < points.size(); ++i)
        sum += points[i].asVector().crossProduct(points[(i + 1) % points.size()].asVector());
    return std::fabs(sum.dotProduct(v)) / 2;
}

// The area the filled outlines of a draw cover seen along v, and how many there are.
struct Hatched {
    double area = 0.0;
    int outlines = 0;
};
Hatched hatchedAlong(const std::vector<ZkGiPrimitive>& drawn, const ZkGeVector3d& v) {
    Hatched out;
    for (const ZkGiPrimitive& p : drawn)
        if (p.isFilled() && p.kind == ZkGiPrimitiveKind::kPolygon) {
            out.area += areaSeenAlong(p.worldPoints(), v);
            ++out.outlines;
        }
    return out;
}

// The flexible runs sample in a drawing set up as the host sets one up, every object of model
// space transformed by m; the member the pick answers, drawn in the view kind along the view
// carried by m.
Hatched hatchOf(const std::function<ZkDbObjectId(const SampleFlexRuns&)>& pick, int kind,
                const ZkGeVector3d& view, const ZkGeMatrix3d& m) {
    VhHost& host = loadedHost();
    std::unique_ptr<ZkDbDatabase> db = host.newDrawing();
    zkdbSetWorkingDatabase(db.get());
    const SampleFlexRuns sample = sampleBuildFlexRuns(db.get());
    {
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForRead);
        for (const ZkDbObjectId& id : space->entityIds()) {
            ZkDbObjectPointer<ZkDbEntity> e(id, ZkDb::kForWrite);
            if (e) EXPECT_EQ(e->transformBy(m), Zkad::eOk) << e->isA()->name();
        }
    }
    const ZkGeVector3d carried = (m * view).normal();
    OneDraw draw(db.get(), DrawOptions().viewKind(kind).view(carried));
    draw.context().drawEntity(pick(sample));
    const Hatched out = hatchedAlong(draw.primitives(), carried);
    host.closeDrawing(db);
    return out;
}

} // namespace

TEST(PlacedHatch, AFlexibleDuctAndACustomFittingHatchTheSameAreaWhereverTheyStand) {
    using Pick = ZkDbObjectId (*)(const SampleFlexRuns&);
    const Pick flex = [](const SampleFlexRuns& s) { return s.flex; };
    const Pick custom = [](const SampleFlexRuns& s) { return s.custom; };
    const ZkGeVector3d plan = ZkGeVector3d::kZAxis, iso = ZkGeVector3d(1, -1, 1).normal();
    const ZkGeMatrix3d turned = ZkGeMatrix3d::rotation(0.7, ZkGeVector3d::kZAxis);
    const ZkGeMatrix3d quarterAboutX =
        ZkGeMatrix3d::rotation(1.5707963267948966, ZkGeVector3d::kXAxis);
    const ZkGeMatrix3d aboutOneTwoThree =
        ZkGeMatrix3d::rotation(0.7, ZkGeVector3d(1, 2, 3).normal());
    const struct {
        const char* name;
        Pick pick;
        ZkGeVector3d view;
        ZkGeMatrix3d m;
    } cases[] = {
        {"flexible duct, plan, moved (256,128,8)", flex, plan,
         ZkGeMatrix3d::translation({256, 128, 8})},
        {"flexible duct, plan, moved (300,200,10)", flex, plan,
         ZkGeMatrix3d::translation({300, 200, 10})},
        {"flexible duct, plan, moved (5000,3000,0)", flex, plan,
         ZkGeMatrix3d::translation({5000, 3000, 0})},
        {"flexible duct, plan, turned 0.7 about Z", flex, plan, turned},
        {"flexible duct, from (1,-1,1), turned 0.7 about Z", flex, iso, turned},
        {"flexible duct, from (1,-1,1), turned 0.7 and moved (300,200,10)", flex, iso,
         ZkGeMatrix3d::translation({300, 200, 10}) * turned},
        {"flexible duct, from (1,-1,1), moved (5000,3000,0)", flex, iso,
         ZkGeMatrix3d::translation({5000, 3000, 0})},
        {"flexible duct, from (1,-1,1), turned 0.7 about (1,2,3)", flex, iso, aboutOneTwoThree},
        {"custom fitting, plan, moved (5000,3000,0)", custom, plan,
         ZkGeMatrix3d::translation({5000, 3000, 0})},
        {"custom fitting, from (1,-1,1), moved (5000,3000,0)", custom, iso,
         ZkGeMatrix3d::translation({5000, 3000, 0})},
        {"custom fitting, plan, turned a quarter about X", custom, plan, quarterAboutX},
        {"custom fitting, plan, turned 0.7 about (1,2,3)", custom, plan, aboutOneTwoThree},
        {"custom fitting, from (1,-1,1), turned 0.7 about (1,2,3)", custom, iso, aboutOneTwoThree},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Hatched want = hatchOf(c.pick, 1, c.view, ZkGeMatrix3d::kIdentity);
        ASSERT_GT(want.area, 0.0) << "the canonical member draws no hatch";
        const Hatched got = hatchOf(c.pick, 1, c.view, c.m);
        std::printf("%s: %d outlines %.6f where %d outlines %.6f\n", c.name, got.outlines, got.area,
                    want.outlines, want.area);
        EXPECT_NEAR(got.area, want.area, 1e-6 * want.area);
    }
}

} // namespace placedhatch_test
