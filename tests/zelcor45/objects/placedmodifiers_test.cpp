// Sketches placed anywhere: an extrusion, a path and a transition on work planes moved, turned
// about their normal and tilted build the solid of the same sketch on the world's XY plane,
// carried there by the placement.
#include "structure_support.h"
#include "support/placements.h"
#include "zelcor45/body/acisbody.h"
#include "zelcor45/objects/modcombine.h"
#include "zelcor45/objects/modcutplane.h"
#include "zelcor45/objects/modpath.h"
#include "zk/db/database.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace objects_placedmodifiers_test {

using namespace structure;

namespace {

// The shared placements, and work planes turned about their own normal (a quarter, 0.7, and
// 0.7 on a tilted plane moved away).
std::vector<Placement> planePlacements() {
    std::vector<Placement> rows = placements();
    const ZkGeMatrix3d aboutNormal = ZkGeMatrix3d::rotation(0.7, ZkGeVector3d::kZAxis);
    rows.push_back({"turned a quarter about its normal",
                    ZkGeMatrix3d::rotation(M_PI / 2, ZkGeVector3d::kZAxis)});
    rows.push_back({"tilted, moved and turned 0.7 about its normal",
                    ZkGeMatrix3d::translation(ZkGeVector3d(256, 128, 8)) *
                        ZkGeMatrix3d::rotation(0.9, ZkGeVector3d(1, 2, 3).normal()) * aboutNormal});
    return rows;
}

// The modifier's body carried back by the inverse of the placement, measured.
Measure carriedBack(const ZkDbObjectId& modifier, const ZkGeMatrix3d& placement) {
    ZkDbObjectPointer<TevbDbColModifier> m(modifier, ZkDb::kForRead);
    if (!m) return Measure();
    std::unique_ptr<ZelcorAcisBody> body = m->body();
    if (!body || body->transformBy(placement.inverse()) != Zkad::eOk) return Measure();
    return measure(body.get());
}

::testing::AssertionResult sameSolid(const Measure& placed, const Measure& canonical) {
    if (!placed.built) return ::testing::AssertionFailure() << "no body";
    if (std::fabs(placed.volume - canonical.volume) > 1e-3 * canonical.volume)
        return ::testing::AssertionFailure()
               << "volume " << placed.volume << " where " << canonical.volume;
    return boxIs(placed, canonical.lo, canonical.hi, 1e-3);
}

struct PlacedModifiers : ::testing::Test, ParametricDrawing {
    TevbDatabaseDataZelcor* ready = data();

    // Builds the sketch with its work planes placed by the matrix and answers its modifier.
    using Sketch = std::function<ZkDbObjectId(const ZkGeMatrix3d&)>;

    void expectCarried(const Sketch& sketch, const Measure& canonical) {
        for (const Placement& p : planePlacements()) {
            SCOPED_TRACE(p.name);
            EXPECT_TRUE(sameSolid(carriedBack(sketch(p.xform), p.xform), canonical));
        }
    }
};

} // namespace

// A 6 x 2 rectangle extruded by 10: on a plane turned about its normal the solid stays under
// the rectangle as drawn, not across it.
TEST_F(PlacedModifiers, AnExtrusionIsTheCanonicalOneCarriedToItsPlane) {
    auto sketch = [&](const ZkGeMatrix3d& at) {
        const ZkDbObjectId plane = addPlane(drawing, at);
        return addExtrusion(drawing, addRectangle(drawing, plane, {1, 2}, 6, 2), 10);
    };
    const Measure canonical = measure(sketch(ZkGeMatrix3d::kIdentity));
    ASSERT_TRUE(boxIs(canonical, {1, 2, 0}, {7, 4, 10}));
    expectCarried(sketch, canonical);
}

// The same rectangle swept along a line of its plane, and skinned to a 2 x 2 square along it.
TEST_F(PlacedModifiers, APathIsTheCanonicalOneCarriedToItsPlane) {
    for (const bool skinned : {false, true}) {
        SCOPED_TRACE(skinned ? "skinned" : "swept");
        auto sketch = [&](const ZkGeMatrix3d& at) {
            const ZkDbObjectId plane = addPlane(drawing, at);
            auto* p = new TevbDbColModPath;
            p->setPathId(addLine(drawing, plane, {0, 0}, {10, 0}));
            p->setStartProfileId(addRectangle(drawing, plane, {-3, -1}, 6, 2));
            if (skinned) p->setEndProfileId(addRectangle(drawing, plane, {-1, -1}, 2, 2));
            return drawing.appendToModelSpace(p);
        };
        const Measure canonical = measure(sketch(ZkGeMatrix3d::kIdentity));
        ASSERT_TRUE(canonical.built);
        // Across the path the start of the solid is 6 one way and 2 the other.
        const double dy = canonical.hi.y - canonical.lo.y, dz = canonical.hi.z - canonical.lo.z;
        ASSERT_NEAR(canonical.hi.x - canonical.lo.x, 10.0, 1e-6);
        ASSERT_NEAR(std::max(dy, dz), 6.0, 1e-6);
        ASSERT_NEAR(std::min(dy, dz), 2.0, 1e-6);
        expectCarried(sketch, canonical);
    }
}

// A transition from the rectangle to one drawn 3 off its centre on a plane 10 above: its end
// lies where the end rectangle is drawn.
TEST_F(PlacedModifiers, ATransitionIsTheCanonicalOneCarriedToItsPlanes) {
    auto sketch = [&](const ZkGeMatrix3d& at) {
        const ZkDbObjectId bottom = addPlane(drawing, at);
        const ZkDbObjectId top =
            addPlane(drawing, at * ZkGeMatrix3d::translation(ZkGeVector3d(0, 0, 10)));
        auto* t = new TevbDbColModTransition;
        t->setStartProfileId(addRectangle(drawing, bottom, {-3, -1}, 6, 2));
        t->setEndProfileId(addRectangle(drawing, top, {0, -1}, 6, 2));
        return drawing.appendToModelSpace(t);
    };
    const Measure canonical = measure(sketch(ZkGeMatrix3d::kIdentity));
    ASSERT_TRUE(boxIs(canonical, {-3, -1, 0}, {6, 1, 10}));
    expectCarried(sketch, canonical);
}

// A 4 x 2 run 10 long cut at both ends by planes tilted across its width: the cut normals are
// given in the world, so they are carried with the plane.
TEST_F(PlacedModifiers, ACutPlaneIsTheCanonicalOneCarriedToItsPlane) {
    const ZkGeVector3d tilted = ZkGeVector3d(1, 0, 1).normal();
    auto sketch = [&](const ZkGeMatrix3d& at) {
        const ZkDbObjectId plane = addPlane(drawing, at);
        const ZkDbObjectId run =
            addExtrusion(drawing, addRectangle(drawing, plane, {-2, -1}, 4, 2), 10);
        auto* cut = new TevbDbColModCutPlane;
        cut->setCutModifierId(run);
        cut->setCutMode(2);
        cut->setStartNormal(at * tilted);
        cut->setEndNormal(at * tilted);
        return drawing.appendToModelSpace(cut);
    };
    const Measure canonical = measure(sketch(ZkGeMatrix3d::kIdentity));
    // Both ends cut through the axis: the volume stays 80, the ends reach half the width beyond.
    ASSERT_TRUE(canonical.built);
    ASSERT_NEAR(canonical.volume, 80.0, 1e-3);
    ASSERT_TRUE(boxIs(canonical, {-2, -1, -2}, {2, 1, 12}));
    expectCarried(sketch, canonical);
}

// Two runs sharing half their width, added (6 x 2 x 10) and the second subtracted from the
// first (2 x 2 x 10), each on the placed plane.
TEST_F(PlacedModifiers, AddedAndSubtractedRunsAreTheCanonicalOnesCarriedToTheirPlane) {
    for (const bool subtract : {false, true}) {
        SCOPED_TRACE(subtract ? "subtracted" : "added");
        auto sketch = [&](const ZkGeMatrix3d& at) {
            const ZkDbObjectId plane = addPlane(drawing, at);
            const ZkDbObjectId first =
                addExtrusion(drawing, addRectangle(drawing, plane, {-2, -1}, 4, 2), 10);
            const ZkDbObjectId second =
                addExtrusion(drawing, addRectangle(drawing, plane, {0, -1}, 4, 2), 10);
            if (subtract) {
                auto* s = new TevbDbColModSubtract;
                const ZkDbObjectId id = drawing.appendToModelSpace(s);
                ZkDbObjectPointer<TevbDbColModSubtract> open(id, ZkDb::kForWrite);
                open->setBaseModifierId(first);
                open->addChild(second);
                return id;
            }
            auto* a = new TevbDbColModAdd;
            const ZkDbObjectId id = drawing.appendToModelSpace(a);
            ZkDbObjectPointer<TevbDbColModAdd> open(id, ZkDb::kForWrite);
            open->addChild(first);
            open->addChild(second);
            return id;
        };
        const Measure canonical = measure(sketch(ZkGeMatrix3d::kIdentity));
        ASSERT_TRUE(canonical.built);
        ASSERT_NEAR(canonical.volume, subtract ? 40.0 : 120.0, 1e-3);
        ASSERT_TRUE(boxIs(canonical, {-2, -1, 0}, {subtract ? 0.0 : 4.0, 1, 10}));
        expectCarried(sketch, canonical);
    }
}

} // namespace objects_placedmodifiers_test
