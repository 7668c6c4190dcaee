#include "zelcor45/body/acisbody.h"

#include "zelcor45/frame/loaded_module.h"

#include "solidkernel/api.h"
#include "support/drawing.h"
#include "support/filing.h"
#include "support/turnedviews.h"
#include "tevbase/drawingsetup.h"
#include "tevbase/profile.h"
#include "tevdisplay/stream.h"
#include "zk/db/database.h"
#include "zk/db/solid3d.h"
#include "zk/ge/boundblock.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/elliparc3d.h"
#include "zk/ge/line3d.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/plane.h"
#include "zk/ge/spline3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace body_acisbody_test {

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Box {
    ZkGePoint3d lo, hi;
};

Box boxOf(const ZelcorAcisBody& body) {
    ZkGeBoundBlock3d block;
    EXPECT_EQ(body.getBoundingBox(block), Zkad::eOk);
    return {block.getMinPoint(), block.getMaxPoint()};
}

void expectBox(const ZelcorAcisBody& body, ZkGePoint3d lo, ZkGePoint3d hi, const std::string& what,
               double tol = 1e-6) {
    const Box b = boxOf(body);
    EXPECT_NEAR(b.lo.x, lo.x, tol) << what;
    EXPECT_NEAR(b.lo.y, lo.y, tol) << what;
    EXPECT_NEAR(b.lo.z, lo.z, tol) << what;
    EXPECT_NEAR(b.hi.x, hi.x, tol) << what;
    EXPECT_NEAR(b.hi.y, hi.y, tol) << what;
    EXPECT_NEAR(b.hi.z, hi.z, tol) << what;
}

std::unique_ptr<ZelcorAcisBody> block(ZkGePoint3d corner, ZkGeVector3d size) {
    auto b = std::make_unique<ZelcorAcisBody>();
    EXPECT_EQ(b->createBlock(corner, size), Zkad::eOk);
    return b;
}

std::unique_ptr<TevProfile> rectangle(double w, double h) {
    auto p = std::make_unique<TevProfile>();
    EXPECT_EQ(p->makeRectangle(w, h), Zkad::eOk);
    return p;
}

// The wrapper's class checks need its class registered: the module is started first.
class ZelcorAcisBodyTest : public ::testing::Test {
protected:
    void SetUp() override { zelcorLoadedApp(); }
    void TearDown() override { sk_fail_next_call(0); }
};

} // namespace

TEST_F(ZelcorAcisBodyTest, PrimitivesHaveTheVolumesAndBoxesOfTheirClosedForms) {
    struct Case {
        const char* what;
        std::function<Zkad::ErrorStatus(ZelcorAcisBody&)> make;
        double volume;
        ZkGePoint3d lo, hi;
    } cases[] = {
        {"block",
         [](ZelcorAcisBody& b) {
             return b.createBlock({1, 2, 3}, {1, 2, 3});
         },
         6.0,
         {1, 2, 3},
         {2, 4, 6}},
        {"manifold block",
         [](ZelcorAcisBody& b) {
             return b.createManifoldBlock({0, 0, 0}, {2, 2, 2});
         },
         8.0,
         {0, 0, 0},
         {2, 2, 2}},
        // Along +x from the start, whatever the segment's direction.
        {"block along segment",
         [](ZelcorAcisBody& b) {
             return b.createBlockAlongSegment(ZkGeLineSeg3d({0, 0, 0}, {0, 0, 5}), 2, 4);
         },
         40.0,
         {0, -1, -2},
         {5, 1, 2}},
        {"cylinder",
         [](ZelcorAcisBody& b) {
             return b.createCylinder(ZkGeLineSeg3d({0, 0, 0}, {0, 0, 3}), 2);
         },
         kPi * 4 * 3,
         {-2, -2, 0},
         {2, 2, 3}},
        {"frustum",
         [](ZelcorAcisBody& b) {
             return b.createCone(ZkGeLineSeg3d({0, 0, 0}, {3, 0, 0}), 2, 1);
         },
         kPi * 3 * (4 + 2 + 1) / 3,
         {0, -2, -2},
         {3, 2, 2}},
        {"pointed cone",
         [](ZelcorAcisBody& b) {
             return b.createCone(ZkGeLineSeg3d({0, 0, 0}, {0, 0, 3}), 1, 0);
         },
         kPi * 3 / 3,
         {-1, -1, 0},
         {1, 1, 3}},
        {"sphere",
         [](ZelcorAcisBody& b) {
             return b.createSphere({1, 1, 1}, 2);
         },
         4.0 / 3.0 * kPi * 8,
         {-1, -1, -1},
         {3, 3, 3}},
        // Four corners on the radii: a rhombus of area 2 * 2 * 1 under a point 3 high.
        {"pyramid",
         [](ZelcorAcisBody& b) { return b.createPyramid(3, 2, 1); },
         4.0,
         {-2, -1, -1.5},
         {2, 1, 1.5}},
    };
    for (const Case& c : cases) {
        ZelcorAcisBody body;
        ASSERT_EQ(c.make(body), Zkad::eOk) << c.what;
        EXPECT_TRUE(body.isSolid()) << c.what;
        EXPECT_NEAR(body.getVolume(), c.volume, 1e-3 * c.volume) << c.what;
        expectBox(body, c.lo, c.hi, c.what, 1e-3);
    }
}

TEST_F(ZelcorAcisBodyTest, RefusedConstructionsKeepTheHeldBody) {
    ZelcorAcisBody body;
    ASSERT_EQ(body.createBlock({0, 0, 0}, {1, 1, 1}), Zkad::eOk);
    EXPECT_EQ(body.createBlock({0, 0, 0}, {1, 0, 1}), Zkad::eKernelFailure); // flat
    EXPECT_EQ(body.createCone(ZkGeLineSeg3d({0, 0, 0}, {0, 0, 0}), 1, 1), Zkad::eKernelFailure);
    EXPECT_EQ(body.extrudePointProfile({{0, 0, 0}, {1, 0, 0}}), Zkad::eInvalidInput);
    EXPECT_NEAR(body.getVolume(), 1.0, 1e-9);
}

TEST_F(ZelcorAcisBodyTest, CopiesAndHandOversLeaveEachWrapperOwningItsOwnBody) {
    ZelcorAcisBody body;
    ASSERT_EQ(body.createBlock({0, 0, 0}, {1, 2, 3}), Zkad::eOk);
    EXPECT_EQ(body.copyFrom(nullptr), Zkad::eNotABodyWrapper);
    EXPECT_EQ(body.setBodyCopy(nullptr), Zkad::eNotABodyWrapper);
    EXPECT_EQ(body.copyFrom(ZkRxObject::desc()), Zkad::eNotABodyWrapper); // another class
    EXPECT_EQ(body.takeBody(ZkRxObject::desc()), Zkad::eNotABodyWrapper);
    EXPECT_NEAR(body.getVolume(), 6.0, 1e-9);

    std::unique_ptr<ZelcorAcisBody> copy(static_cast<ZelcorAcisBody*>(body.clone()));
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->body(), body.body());
    EXPECT_EQ(ZelcorAcisBody().clone(), nullptr); // nothing to copy

    ZelcorAcisBody other;
    ASSERT_EQ(other.copyFrom(copy.get()), Zkad::eOk);
    EXPECT_NEAR(other.getVolume(), 6.0, 1e-9);
    ASSERT_EQ(other.setBodyCopy(other.body()), Zkad::eOk); // its own body
    EXPECT_NEAR(other.getVolume(), 6.0, 1e-9);
    EXPECT_EQ(other.copyFrom(std::make_unique<ZelcorAcisBody>().get()), Zkad::eKernelFailure);
    EXPECT_TRUE(other.isNull());

    auto giver = block({0, 0, 0}, {2, 2, 2});
    ASSERT_EQ(other.takeBody(giver.get()), Zkad::eOk);
    EXPECT_TRUE(giver->isNull());
    giver.reset();
    EXPECT_NEAR(other.getVolume(), 8.0, 1e-9);
    EXPECT_EQ(other.deleteBody(), Zkad::eNotImplementedYet);
    EXPECT_TRUE(other.isNull());
    EXPECT_EQ(other.getVolume(), 0.0);
    ZkGePoint3d centroid(7, 7, 7);
    EXPECT_EQ(body.getCentroid(centroid), Zkad::eNotImplementedYet);
    EXPECT_EQ(centroid, ZkGePoint3d(7, 7, 7));
}

// The visible and haloed line queries of the exported interface do nothing, where the query
// for a view gives a block's edges.
TEST_F(ZelcorAcisBodyTest, TheVisibleAndHaloedLineQueriesLeaveTheLinesAsTheyAre) {
    auto body = block({0, 0, 0}, {1, 2, 3});
    std::vector<ZkGePoint3d> kept{ZkGePoint3d(9, 9, 9)};
    std::vector<std::vector<ZkGePoint3d>*> visible{&kept};
    std::vector<std::vector<ZkGePoint3d>*> haloed{&kept};
    const ZkGeVector3d view(0, 0, 1);
    body->getVisibleLines(visible, &view);
    body->getHaloedLines(visible, haloed, &view, true);
    ASSERT_EQ(visible.size(), 1u);
    ASSERT_EQ(haloed.size(), 1u);
    EXPECT_EQ(visible[0], &kept);
    EXPECT_EQ(haloed[0], &kept);
    EXPECT_EQ(kept.size(), 1u);

    std::vector<std::vector<ZkGePoint3d>*> forView;
    body->getVisibleLinesForView(forView, &view, true);
    EXPECT_FALSE(forView.empty());
    for (auto* line : forView)
        delete line;
}

TEST_F(ZelcorAcisBodyTest, TransformsTakeUniformScalesAndMirrorsAndRefuseUnevenOnes) {
    struct Case {
        const char* what;
        ZkGeMatrix3d matrix;
        Zkad::ErrorStatus status;
        double volume;
        ZkGePoint3d lo, hi;
    };
    ZkGeMatrix3d uneven;
    uneven.setToScaling(ZkGeScale3d(1, 2, 1));
    const Case cases[] = {
        {"uniform scale", ZkGeMatrix3d::scaling(2.0), Zkad::eOk, 48.0, {0, 0, 0}, {2, 4, 6}},
        {"mirror in x = 0",
         ZkGeMatrix3d::mirroring(ZkGePlane::kYZPlane),
         Zkad::eOk,
         6.0,
         {-1, 0, 0},
         {0, 2, 3}},
        {"scaled mirror",
         ZkGeMatrix3d::mirroring(ZkGePlane::kXYPlane) * ZkGeMatrix3d::scaling(2.0),
         Zkad::eOk,
         48.0,
         {0, 0, -6},
         {2, 4, 0}},
        {"move and turn",
         ZkGeMatrix3d::translation({5, 0, 0}) * ZkGeMatrix3d::rotation(kPi / 2, {0, 0, 1}),
         Zkad::eOk,
         6.0,
         {3, 0, 0},
         {5, 1, 3}},
        {"uneven scale", uneven, Zkad::eInvalidInput, 6.0, {0, 0, 0}, {1, 2, 3}},
        {"zero scale", ZkGeMatrix3d::scaling(0.0), Zkad::eInvalidInput, 6.0, {0, 0, 0}, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        auto body = block({0, 0, 0}, {1, 2, 3});
        EXPECT_EQ(body->transformBy(c.matrix), c.status) << c.what;
        EXPECT_NEAR(body->getVolume(), c.volume, 1e-6) << c.what;
        expectBox(*body, c.lo, c.hi, c.what);
    }
    // An empty wrapper has nothing to hand to the kernel.
    EXPECT_EQ(ZelcorAcisBody().transformBy(ZkGeMatrix3d::scaling(2.0)), Zkad::eNullObjectPointer);
    EXPECT_EQ(ZelcorAcisBody().translateBy({1, 0, 0}), Zkad::eNullObjectPointer);
    EXPECT_EQ(ZelcorAcisBody().rotateAboutAxis(ZkGeLineSeg3d(), 1.0), Zkad::eNullObjectPointer);
}

TEST_F(ZelcorAcisBodyTest, RotationTurnsAboutTheWorldAxisNotTheSegment) {
    auto body = block({0, 0, 0}, {1, 1, 1});
    ASSERT_EQ(body->rotateAboutAxis(ZkGeLineSeg3d({10, 0, 0}, {10, 0, 1}), kPi), Zkad::eOk);
    expectBox(*body, {-1, -1, 0}, {0, 0, 1}, "half turn about z");
    ASSERT_EQ(body->translateBy({1, 1, 0}), Zkad::eOk);
    expectBox(*body, {0, 0, 0}, {1, 1, 1}, "moved back");
}

TEST_F(ZelcorAcisBodyTest, SweepDirectionAndBoxOfAnEmptyWrapper) {
    ZelcorAcisBody body;
    EXPECT_EQ(body.setSweepDirection(ZkGeMatrix3d::kIdentity), Zkad::eOk);
    EXPECT_TRUE(body.sweepDirection().isEqualTo(ZkGeVector3d(0, -1, 1).normal()));
    ZkGeMatrix3d flat;
    flat.setCoordSystem(ZkGePoint3d::kOrigin, {1, 0, 0}, {0, 0, 1}, {0, 0, 1});
    EXPECT_EQ(body.setSweepDirection(flat), Zkad::eInvalidInput);
    ZkGeBoundBlock3d untouched({1, 1, 1}, {2, 2, 2});
    EXPECT_EQ(body.getBoundingBox(untouched), Zkad::eNullObjectPointer);
    EXPECT_EQ(untouched.getMaxPoint(), ZkGePoint3d(2, 2, 2));
    EXPECT_FALSE(body.isSolid());
    EXPECT_FALSE(body.isSheet());
}

TEST_F(ZelcorAcisBodyTest, ProfilesExtrudeRevolveAndSkinToTheirClosedForms) {
    const auto rect = rectangle(2, 1);
    const ZkGeLineSeg3d up({0, 0, 0}, {0, 0, 5});

    ZelcorAcisBody extruded;
    ASSERT_EQ(extruded.extrudeProfile(&up, {0, 0, 0}, {0, 0, 5}, rect.get(), 0.0), Zkad::eOk);
    EXPECT_NEAR(extruded.getVolume(), 10.0, 1e-6);
    const Box e = boxOf(extruded);
    EXPECT_NEAR(e.hi.z - e.lo.z, 5.0, 1e-6);
    EXPECT_NEAR((e.hi.x - e.lo.x) * (e.hi.y - e.lo.y), 2.0, 1e-6);

    // A rotation below 1e-8 is none.
    ZelcorAcisBody barelyTurned;
    ASSERT_EQ(barelyTurned.extrudeProfile(&up, {0, 0, 0}, {0, 0, 5}, rect.get(), 1e-9), Zkad::eOk);
    const Box t = boxOf(barelyTurned);
    EXPECT_NEAR(t.hi.x - t.lo.x, e.hi.x - e.lo.x, 1e-9);

    // Pappus: a 1 x 1 square whose centre runs on a circle of radius 3.
    auto square = rectangle(1, 1);
    ASSERT_EQ(square->move({3, 0}), Zkad::eOk);
    const ZkGeLineSeg3d along({0, 0, 0}, {0, 0, 1});
    ZelcorAcisBody ring;
    ASSERT_EQ(
        ring.revolveProfile(&along, {0, 0, 0}, {0, 0, 0}, {0, 1, 0}, 2 * kPi, square.get(), 0.0),
        Zkad::eOk);
    EXPECT_NEAR(ring.getVolume(), 2 * kPi * 3 * 1, 1e-3);

    // A frustum of squares 2 x 2 to 4 x 4, 3 long: h / 3 (A1 + A2 + sqrt(A1 A2)).
    const auto small = rectangle(2, 2), large = rectangle(4, 4);
    const ZkGeLineSeg3d path({0, 0, 0}, {0, 0, 3});
    ZelcorAcisBody skin;
    ASSERT_EQ(skin.createSkin(&path, {0, 0, 0}, small.get(), 0.0, large.get(), 0.0), Zkad::eOk);
    EXPECT_NEAR(skin.getVolume(), 1.0 * (4 + 16 + 8), 1e-3);
    expectBox(skin, {-2, -2, 0}, {2, 2, 3}, "skin", 1e-3);
}

TEST_F(ZelcorAcisBodyTest, SkinSectionsFollowThePathAndTheDrawingsUnits) {
    TestDrawing drawing;
    auto withUnits = [&](int code) {
        ZkDbObjectId id = tevDrawingSetupId(drawing.get(), true);
        ZkDbObjectPointer<TevDbDrawingSetup> setup(id, ZkDb::kForWrite);
        EXPECT_EQ(setup->setUnitCode(code), Zkad::eOk);
        return drawing.get();
    };
    const ZkGeLineSeg3d line({0, 0, 0}, {0, 0, 4});
    const ZkGeCircArc3d quarter({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 1.0, 0.0, kPi / 2);
    const ZkGeCircArc3d bigQuarter({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 1000.0, 0.0, kPi / 2);
    const ZkGeEllipArc3d ellipse({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 2.0, 1.0, 0.0, kPi / 2);
    struct Case {
        const char* what;
        const ZkGeCurve3d* path;
        int unitCode; // 0: no database
        int sections;
    } cases[] = {
        {"line", &line, 0, 2},
        // acos(0.5) per step, so one step in a quarter turn: raised to 3.
        {"quarter of radius 1, inches", &quarter, 31, 3},
        {"quarter of radius 1, no drawing", &quarter, 0, 3},
        // acos(1 - 1.27 / 1000) = 0.0504 per step: 31 steps.
        {"quarter of radius 1000, millimetres", &bigQuarter, 24, 31},
        {"quarter of radius 1000, inches", &bigQuarter, 31, 32}, // 49, capped
        {"quarter of radius 1000, feet", &bigQuarter, 30, 32},
        {"quarter of radius 1000, metres", &bigQuarter, 2, 32},
        {"quarter of radius 1000, centimetres", &bigQuarter, 23, 32},
        {"quarter of radius 1000, other units", &bigQuarter, 7, 9}, // chord 25.4: acos(0.9873)
        {"other curve", &ellipse, 31, 16},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            ZelcorAcisBody::skinSectionCount(c.path, c.unitCode ? withUnits(c.unitCode) : nullptr),
            c.sections)
            << c.what;

    // A skin along a straight path between equal profiles is a prism.
    const auto rect = rectangle(2, 1);
    ZelcorAcisBody prism;
    ASSERT_EQ(prism.createSkinAlongPath(&line, rect.get(), 0.0, rect.get(), 0.0, drawing.get()),
              Zkad::eOk);
    EXPECT_NEAR(prism.getVolume(), 8.0, 1e-3);
    // Along a closed path there is nowhere to go.
    const ZkGeCircArc3d circle({0, 0, 0}, {0, 0, 1}, 5.0);
    EXPECT_EQ(prism.createSkinAlongPath(&circle, rect.get(), 0.0, rect.get(), 0.0, nullptr),
              Zkad::eInvalidInput);
    EXPECT_NEAR(prism.getVolume(), 8.0, 1e-3);
}

TEST_F(ZelcorAcisBodyTest, BooleansConsumeTheOtherBody) {
    // Into an empty wrapper: the other body moves in.
    ZelcorAcisBody result;
    auto first = block({0, 0, 0}, {1, 1, 1});
    ASSERT_EQ(result.unite(first.get()), Zkad::eOk);
    EXPECT_TRUE(first->isNull());
    EXPECT_NEAR(result.getVolume(), 1.0, 1e-9);

    // Three in turn: one holds the union, the others are empty.
    auto second = block({0.5, 0, 0}, {1, 1, 1});
    auto third = block({1.0, 0, 0}, {1, 1, 1});
    ASSERT_EQ(result.unite(second.get()), Zkad::eOk);
    ASSERT_EQ(result.unite(third.get()), Zkad::eOk);
    EXPECT_TRUE(second->isNull() && third->isNull());
    EXPECT_NEAR(result.getVolume(), 2.0, 1e-9);

    // A tool that does not touch: unchanged in shape, tool consumed.
    auto far = block({10, 10, 10}, {1, 1, 1});
    ASSERT_EQ(result.subtract(far.get()), Zkad::eOk);
    EXPECT_TRUE(far->isNull());
    EXPECT_NEAR(result.getVolume(), 2.0, 1e-9);
    expectBox(result, {0, 0, 0}, {2, 1, 1}, "after a disjoint subtract");

    auto cut = block({0, 0, 0}, {1, 1, 1});
    ASSERT_EQ(result.subtract(cut.get()), Zkad::eOk);
    EXPECT_NEAR(result.getVolume(), 1.0, 1e-9);
    auto overlap = block({1.5, 0, 0}, {2, 1, 1});
    ASSERT_EQ(result.intersect(overlap.get()), Zkad::eOk);
    EXPECT_NEAR(result.getVolume(), 0.5, 1e-9);
    auto apart = block({5, 0, 0}, {1, 1, 1});
    ASSERT_EQ(result.combine(apart.get()), Zkad::eOk);
    EXPECT_NEAR(result.getVolume(), 1.5, 1e-9);

    // Another class, or the wrapper itself: refused, nothing changed.
    ZkRxObject* notABody = ZkRxObject::desc();
    EXPECT_EQ(result.unite(notABody), Zkad::eInvalidInput);
    EXPECT_EQ(result.unite(&result), Zkad::eInvalidInput);
    EXPECT_NEAR(result.getVolume(), 1.5, 1e-9);
}

// Bodies that share faces: the intersection is their common part, never the two together.
TEST_F(ZelcorAcisBodyTest, AnIntersectionOfBodiesSharingFacesIsTheirCommonPart) {
    struct Case {
        const char* what;
        ZkGePoint3d corner;
        ZkGeVector3d size;
        double common;
    } cases[] = {
        {"the same block", {0, 0, 0}, {6, 2, 5}, 60.0},
        {"the lower half of a block twice as high", {0, 0, 0}, {6, 2, 10}, 60.0},
        {"half of it along x", {3, 0, 0}, {6, 2, 5}, 30.0},
        {"a block standing on its top face", {0, 0, 5}, {6, 2, 5}, 0.0},
    };
    for (const Case& c : cases) {
        auto first = block({0, 0, 0}, {6, 2, 5});
        auto second = block(c.corner, c.size);
        ASSERT_EQ(first->intersect(second.get()), Zkad::eOk) << c.what;
        EXPECT_NEAR(first->getVolume(), c.common, 1e-6) << c.what;
    }
}

TEST_F(ZelcorAcisBodyTest, ClipKeepsTheSideTheNormalPointsTo) {
    struct Case {
        const char* what;
        ZkGePlane plane;
        Zkad::ErrorStatus status;
        double volume;
        double zLow, zHigh;
        // The cube and the plane moved together.
        ZkGeVector3d shift = ZkGeVector3d(0, 0, 0);
    } cases[] = {
        {"z = 0 up", ZkGePlane({0, 0, 0}, {0, 0, 1}), Zkad::eOk, 0.5, 0.0, 0.5},
        {"z = 0 down", ZkGePlane({0, 0, 0}, {0, 0, -1}), Zkad::eOk, 0.5, -0.5, 0.0},
        {"tilted", ZkGePlane({0, 0, 0.25}, {0, 0.1, 1}), Zkad::eOk, 0.25, 0.2, 0.5},
        // An upright plane cuts as any other; one that misses the body keeps it whole on the
        // side its normal points to.
        {"x = 0", ZkGePlane({0, 0, 0}, {1, 0, 0}), Zkad::eOk, 0.5, -0.5, 0.5},
        {"upright, turned and moved", ZkGePlane({0.1, 0, 0}, ZkGeVector3d(1, 2, 0).normal()),
         Zkad::eOk, 0.0, -0.5, 0.5, ZkGeVector3d(256, 128, 8)},
        {"far below", ZkGePlane({0, 0, -100}, {0, 0, 1}), Zkad::eOk, 1.0, -0.5, 0.5},
        // A steep plane meets the vertical line through the cube's middle far above it (z 8,
        // and z 400): the slab x > 0.4 - 0.05 z (0.4 - 0.001 z) of the cube stays.
        {"steep", ZkGePlane({0.4, 0, 0}, ZkGeVector3d(1, 0, 0.05).normal()), Zkad::eOk, 0.1, -0.5,
         0.5},
        {"nearly upright", ZkGePlane({0.4, 0, 0}, ZkGeVector3d(1, 0, 0.001).normal()), Zkad::eOk,
         0.1, -0.5, 0.5},
        {"steep, far from the origin", ZkGePlane({0.4, 0, 0}, ZkGeVector3d(1, 0, 0.05).normal()),
         Zkad::eOk, 0.1, -0.5, 0.5, ZkGeVector3d(5000, 3000, 0)},
        {"steep, turned", ZkGePlane({0.1, 0, 0}, ZkGeVector3d(1, 2, 0.02).normal()), Zkad::eOk, 0.0,
         -0.5, 0.5, ZkGeVector3d(256, 128, 8)},
    };
    for (const Case& c : cases) {
        auto cube = block(ZkGePoint3d(-0.5, -0.5, -0.5) + c.shift, {1, 1, 1});
        const double whole = cube->getVolume();
        ASSERT_NEAR(whole, 1.0, 1e-9) << c.what;
        ZkGePlane plane = c.plane;
        plane.transformBy(ZkGeMatrix3d::translation(c.shift));
        EXPECT_EQ(cube->clipByPlane(plane), c.status) << c.what;
        // The side the normal points to, by a fine count of the cube's cells where no figure
        // is given.
        double volume = c.volume;
        if (volume == 0.0) {
            constexpr int n = 40;
            int kept = 0;
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j)
                    for (int k = 0; k < n; ++k) {
                        const ZkGePoint3d p(-0.5 + (i + 0.5) / n, -0.5 + (j + 0.5) / n,
                                            -0.5 + (k + 0.5) / n);
                        if ((p - c.plane.pointOnPlane()).dotProduct(c.plane.normal()) > 0) ++kept;
                    }
            volume = double(kept) / (n * n * n);
            ASSERT_GT(volume, 0.2) << c.what << ": the plane keeps a good part of the cube";
        }
        EXPECT_NEAR(cube->getVolume(), volume, volume == c.volume ? 1e-6 : 0.01) << c.what;
        const Box b = boxOf(*cube);
        EXPECT_NEAR(b.lo.z - c.shift.z, c.zLow, 1e-6) << c.what;
        EXPECT_NEAR(b.hi.z - c.shift.z, c.zHigh, 1e-6) << c.what;
    }
    // A plane that misses the body with its normal away from it keeps nothing.
    for (const ZkGePlane& beyond :
         {ZkGePlane({0, 0, 100}, {0, 0, 1}), ZkGePlane({-100, 0, 0}, {-1, 0, 0})}) {
        auto cube = block({-0.5, -0.5, -0.5}, {1, 1, 1});
        EXPECT_EQ(cube->clipByPlane(beyond), Zkad::eOk);
        EXPECT_NEAR(cube->getVolume(), 0.0, 1e-9);
    }
    EXPECT_EQ(ZelcorAcisBody().clipByPlane(ZkGePlane::kXYPlane), Zkad::eNullObjectPointer);
}

TEST_F(ZelcorAcisBodyTest, SliceGivesTheSectionAsAProfileInThePlanesCoordinates) {
    auto body = block({0, 0, 0}, {4, 2, 6});
    // The plane z = 3 seen from above, moved so that the block's corner is the origin.
    const ZkGeMatrix3d toPlane = ZkGeMatrix3d::translation({0, 0, -3});
    std::unique_ptr<TevProfile> section(
        body->sliceByPlane(ZkGePlane({0, 0, 3}, {0, 0, 1}), toPlane));
    ASSERT_TRUE(section);
    ASSERT_EQ(section->numLoops(), 1u);
    EXPECT_NEAR(std::fabs(section->getLoop(0)->signedArea()), 8.0, 1e-9);
    ZkGePoint2d lo, hi;
    ASSERT_TRUE(section->getExtents(lo, hi));
    EXPECT_NEAR(lo.x, 0.0, 1e-9);
    EXPECT_NEAR(hi.x, 4.0, 1e-9);
    EXPECT_NEAR(hi.y, 2.0, 1e-9);

    // Curved edges land in the same coordinates as straight ones.
    ZelcorAcisBody cylinder;
    ASSERT_EQ(cylinder.createCylinder(ZkGeLineSeg3d({0, 0, 10}, {0, 0, 20}), 1.0), Zkad::eOk);
    std::unique_ptr<TevProfile> round(cylinder.sliceByPlane(
        ZkGePlane({0, 0, 15}, {0, 0, 1}), ZkGeMatrix3d::translation({5, 0, -15})));
    ASSERT_TRUE(round);
    const ZkGePoint2d centre = round->referencePoint(0.01);
    EXPECT_NEAR(centre.x, 5.0, 1e-3);
    EXPECT_NEAR(centre.y, 0.0, 1e-3);
    EXPECT_NEAR(std::fabs(round->getLoop(0)->signedArea()), kPi, 1e-2);

    EXPECT_EQ(body->sliceByPlane(ZkGePlane({0, 0, 50}, {0, 0, 1}), ZkGeMatrix3d::kIdentity),
              nullptr);
    EXPECT_EQ(ZelcorAcisBody().sliceByPlane(ZkGePlane::kXYPlane, ZkGeMatrix3d::kIdentity), nullptr);
}

TEST_F(ZelcorAcisBodyTest, FaceListsBuildFacesWithHolesAndRefuseWhatRunsOutOfBounds) {
    const ZkGePoint3d vertices[] = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0},
                                    {1, 1, 0}, {3, 1, 0}, {3, 3, 0}, {1, 3, 0}};
    const int32_t square[] = {4, 0, 1, 2, 3};
    const int32_t holed[] = {4, 0, 1, 2, 3, -4, 4, 5, 6, 7};
    const int32_t triangle[] = {3, 0, 1, 2};
    const int32_t pastTheList[] = {4, 0, 1, 2};
    const int32_t badIndex[] = {4, 0, 1, 2, 8};
    const int32_t negativeIndex[] = {4, 0, 1, -2, 3};
    const int32_t holeFirst[] = {-4, 4, 5, 6, 7};
    const int32_t hugeCount[] = {INT32_MIN, 0};
    struct Case {
        const char* what;
        const int32_t* list;
        unsigned length;
        Zkad::ErrorStatus status;
    } cases[] = {
        {"square", square, 5, Zkad::eOk},
        {"square with a hole", holed, 10, Zkad::eOk},
        {"triangle", triangle, 4, Zkad::eInvalidInput},
        {"face past the list", pastTheList, 4, Zkad::eInvalidInput},
        {"index past the vertices", badIndex, 5, Zkad::eInvalidInput},
        {"negative index", negativeIndex, 5, Zkad::eInvalidInput},
        {"hole without a face", holeFirst, 5, Zkad::eKernelFailure},
        {"count past everything", hugeCount, 2, Zkad::eInvalidInput},
    };
    for (const Case& c : cases) {
        ZelcorAcisBody body;
        ASSERT_EQ(body.createBlock({0, 0, 0}, {1, 1, 1}), Zkad::eOk);
        EXPECT_EQ(body.createFromFaceList(8, vertices, c.length, c.list), c.status) << c.what;
        EXPECT_EQ(body.isNull(), c.status != Zkad::eOk) << c.what;
    }
    // The hole is cut out of the face: the edges are the two squares'.
    ZelcorAcisBody face;
    ASSERT_EQ(face.createFromFaceList(8, vertices, 10, holed), Zkad::eOk);
    std::vector<EDGE*> edges;
    ASSERT_EQ(ZelcorAcisBody::collectEdges(face.body(), edges, false), Zkad::eOk);
    EXPECT_EQ(edges.size(), 8u);
}

TEST_F(ZelcorAcisBodyTest, PointPolygonsSweepAlongSegmentsAndTheirPlaneNormal) {
    const std::vector<ZkGePoint3d> square = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
    ZelcorAcisBody body;
    ASSERT_EQ(body.extrudeAlongSegment(square, ZkGeLineSeg3d({0, 0, 0}, {0, 0, 3})), Zkad::eOk);
    EXPECT_NEAR(body.getVolume(), 12.0, 1e-6);
    EXPECT_EQ(body.extrudeAlongSegment(square, ZkGeLineSeg3d({1, 1, 1}, {1, 1, 1})),
              Zkad::eInvalidInput);
    EXPECT_NEAR(body.getVolume(), 12.0, 1e-6);

    // From the first point to the last: a closed list has no length to go.
    EXPECT_EQ(body.extrudePointProfile({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 0, 0}}),
              Zkad::eInvalidInput);
    EXPECT_NEAR(body.getVolume(), 12.0, 1e-6);

    // Along the plane's normal, to the side the vector points to.
    for (double side : {1.0, -1.0}) {
        ZelcorAcisBody slab;
        ASSERT_EQ(slab.extrudePlanarFace(square, {0, 0, 3 * side}), Zkad::eOk) << side;
        EXPECT_NEAR(slab.getVolume(), 12.0, 1e-6) << side;
        const Box b = boxOf(slab);
        EXPECT_NEAR(side > 0 ? b.hi.z : b.lo.z, 3 * side, 1e-6) << side;
    }
}

TEST_F(ZelcorAcisBodyTest, EveryKernelFailureBecomesItsStatus) {
    const auto rect = rectangle(2, 1);
    const ZkGeLineSeg3d up({0, 0, 0}, {0, 0, 5});
    struct Case {
        const char* what;
        std::function<Zkad::ErrorStatus(ZelcorAcisBody&)> run;
        Zkad::ErrorStatus status;
        double volumeAfter; // the held 1 x 1 x 1 block, unless the operation empties it
    } cases[] = {
        {"block",
         [](ZelcorAcisBody& b) {
             return b.createBlock({0, 0, 0}, {2, 2, 2});
         },
         Zkad::eKernelFailure, 1.0},
        {"sphere",
         [](ZelcorAcisBody& b) {
             return b.createSphere({0, 0, 0}, 2);
         },
         Zkad::eKernelFailure, 1.0},
        {"extrusion",
         [&](ZelcorAcisBody& b) {
             return b.extrudeProfile(&up, {0, 0, 0}, {0, 0, 5}, rect.get(), 0);
         },
         Zkad::eKernelFailure, 1.0},
        {"skin",
         [&](ZelcorAcisBody& b) {
             return b.createSkin(&up, {0, 0, 0}, rect.get(), 0, rect.get(), 0);
         },
         Zkad::eKernelFailure, 1.0},
        {"transform", [](ZelcorAcisBody& b) { return b.transformBy(ZkGeMatrix3d::scaling(2)); },
         Zkad::eTransformRefused, 1.0},
        {"translate",
         [](ZelcorAcisBody& b) {
             return b.translateBy({1, 0, 0});
         },
         Zkad::eInvalidInput, 1.0},
        {"copy", [](ZelcorAcisBody& b) { return b.setBodyCopy(b.body()); }, Zkad::eKernelFailure,
         0.0},
        {"clean", [](ZelcorAcisBody& b) { return b.cleanBody(); }, Zkad::eKernelFailure, 0.0},
        {"clip",
         [](ZelcorAcisBody& b) {
             return b.clipByPlane(ZkGePlane({0, 0, 0.5}, {0, 0, 1}));
         },
         Zkad::eInvalidInput, 1.0},
        {"revolution",
         [&](ZelcorAcisBody& b) {
             return b.revolveProfile(&up, {0, 0, 0}, {5, 0, 0}, {0, 1, 0}, kPi, rect.get(), 0);
         },
         Zkad::eKernelFailure, 1.0},
        // A section that cannot be placed is invalid input to the skin.
        {"skin along a path",
         [&](ZelcorAcisBody& b) {
             return b.createSkinAlongPath(&up, rect.get(), 0, rect.get(), 0, nullptr);
         },
         Zkad::eInvalidInput, 1.0},
        {"covered sweep",
         [&](ZelcorAcisBody& b) { return b.sweepCoveredProfile(&up, rect.get(), nullptr); },
         Zkad::eInvalidInput, 1.0},
        {"planar face",
         [](ZelcorAcisBody& b) {
             return b.extrudePlanarFace({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 0, 1});
         },
         Zkad::eKernelFailure, 1.0},
    };
    for (const Case& c : cases) {
        ZelcorAcisBody body;
        ASSERT_EQ(body.createBlock({0, 0, 0}, {1, 1, 1}), Zkad::eOk);
        sk_fail_next_call(SK_KERNEL_FAILURE);
        EXPECT_EQ(c.run(body), c.status) << c.what;
        sk_fail_next_call(0);
        EXPECT_NEAR(body.getVolume(), c.volumeAfter, 1e-9) << c.what;
    }

    // A face list whose first face the kernel cannot make leaves the wrapper empty.
    ZelcorAcisBody faces;
    static const ZkGePoint3d v[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    static const int32_t list[] = {4, 0, 1, 2, 3};
    sk_fail_next_call(SK_KERNEL_FAILURE);
    EXPECT_EQ(faces.createFromFaceList(4, v, 5, list), Zkad::eKernelFailure);
    EXPECT_TRUE(faces.isNull());

    // A failed union keeps both bodies as lumps of this one and says it failed.
    ZelcorAcisBody blank;
    ASSERT_EQ(blank.createBlock({0, 0, 0}, {1, 1, 1}), Zkad::eOk);
    auto tool = block({0.5, 0, 0}, {1, 1, 1});
    sk_fail_next_call(SK_KERNEL_FAILURE);
    EXPECT_EQ(blank.unite(tool.get()), Zkad::eKernelFailure);
    EXPECT_TRUE(tool->isNull());
    EXPECT_NEAR(blank.getVolume(), 2.0, 1e-9); // merged, not united

    // A failed subtract consumes the tool and keeps this body.
    auto cutter = block({0, 0, 0}, {0.5, 1, 1});
    sk_fail_next_call(SK_KERNEL_FAILURE);
    EXPECT_EQ(blank.subtract(cutter.get()), Zkad::eKernelFailure);
    EXPECT_TRUE(cutter->isNull());
    EXPECT_NEAR(blank.getVolume(), 2.0, 1e-9);

    // An empty wrapper whose empty kernel body cannot be made changes nothing.
    ZelcorAcisBody empty;
    auto kept = block({0, 0, 0}, {1, 1, 1});
    sk_fail_next_call(SK_KERNEL_FAILURE);
    EXPECT_EQ(empty.unite(kept.get()), Zkad::eKernelFailure);
    EXPECT_FALSE(kept->isNull());
}

TEST_F(ZelcorAcisBodyTest, KernelLoggingIsRestoredAfterEveryCall) {
    api_logging(true);
    ZelcorAcisBody body;
    ASSERT_EQ(body.createBlock({0, 0, 0}, {1, 1, 1}), Zkad::eOk);
    EXPECT_TRUE(application_logging_on());
    sk_fail_next_call(SK_KERNEL_FAILURE);
    EXPECT_EQ(body.createSphere({0, 0, 0}, 1), Zkad::eKernelFailure);
    EXPECT_TRUE(application_logging_on());
    api_logging(false);
}

TEST_F(ZelcorAcisBodyTest, MatrixToTransfRefusesZeroUnevenAndNonFiniteScales) {
    transf t;
    struct Case {
        const char* what;
        ZkGeMatrix3d m;
        Zkad::ErrorStatus status;
    };
    ZkGeMatrix3d nan;
    nan(0, 3) = std::nan("");
    ZkGeMatrix3d slightlyUneven = ZkGeMatrix3d::scaling(1.0);
    slightlyUneven(1, 1) = 1.0 + 1e-6;
    const Case cases[] = {
        {"identity", ZkGeMatrix3d::kIdentity, Zkad::eOk},
        {"tiny uniform scale", ZkGeMatrix3d::scaling(1e-6), Zkad::eOk},
        {"zero", ZkGeMatrix3d::scaling(0.0), Zkad::eInvalidInput},
        {"slightly uneven", slightlyUneven, Zkad::eInvalidInput},
        {"not finite", nan, Zkad::eInvalidInput},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZelcorAcisBody::matrixToTransf(c.m, t), c.status) << c.what;
    ZkGeMatrix3d m = ZkGeMatrix3d::mirroring(ZkGePlane::kXYPlane) * ZkGeMatrix3d::scaling(3.0);
    ASSERT_EQ(ZelcorAcisBody::matrixToTransf(m, t), Zkad::eOk);
    const ZkGePoint3d p = t.apply(ZkGePoint3d(1, 2, 3));
    EXPECT_TRUE(p.isEqualTo(ZkGePoint3d(3, 6, -9))) << p.x << " " << p.y << " " << p.z;
}

// Straight edges become segments, projected onto the plane through the given point or flat
// at z = 0; curved edges give none.
TEST_F(ZelcorAcisBodyTest, StraightEdgesBecomeProjectedSegments) {
    ZelcorAcisBody cylinder;
    ASSERT_EQ(cylinder.createCylinder(ZkGeLineSeg3d({0, 0, 0}, {0, 0, 2}), 1), Zkad::eOk);
    std::vector<EDGE*> curved;
    ASSERT_EQ(ZelcorAcisBody::collectEdges(cylinder.body(), curved, false), Zkad::eOk);
    ASSERT_FALSE(curved.empty());
    auto body = block({1, 2, 3}, {1, 2, 3});
    std::vector<EDGE*> edges;
    ASSERT_EQ(ZelcorAcisBody::collectEdges(body->body(), edges, false), Zkad::eOk);
    ASSERT_EQ(edges.size(), 12u);
    edges.insert(edges.end(), curved.begin(), curved.end());
    struct Case {
        const char* what;
        bool flag3d;
        ZkGePoint3d through;
        double x; // every end's x, or NAN for none checked
        double z; // every end's z, or NAN
    } cases[] = {
        {"projected along x onto x = 5", true, {5, 0, 0}, 5.0, NAN},
        {"flat", false, {5, 0, 0}, NAN, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<ZkGeCurve3d*> curves = {nullptr};
        ZelcorAcisBody::edgesToProjectedCurves(edges, curves, 0.001, c.flag3d,
                                               ZkGeVector3d(1, 0, 0), c.through);
        ASSERT_EQ(curves.size(), 13u) << "appended after what was there; circles give none";
        for (size_t i = 1; i < curves.size(); ++i) {
            ZkGePoint3d s, e;
            ASSERT_TRUE(curves[i]->hasStartPoint(s) && curves[i]->hasEndPoint(e));
            if (!std::isnan(c.x)) EXPECT_NEAR(s.x, c.x, 1e-9);
            if (!std::isnan(c.x)) EXPECT_NEAR(e.x, c.x, 1e-9);
            if (!std::isnan(c.z)) EXPECT_NEAR(s.z, c.z, 1e-9);
            if (!std::isnan(c.z)) EXPECT_NEAR(e.z, c.z, 1e-9);
            delete curves[i];
        }
    }
}

TEST_F(ZelcorAcisBodyTest, EdgesForTheViewComeAsPointListsAndProjectedSegments) {
    auto body = block({0, 0, 0}, {1, 2, 3});
    const ZkGeVector3d down(0, 0, 1);
    std::vector<std::vector<ZkGePoint3d>*> lines;
    body->getVisibleLinesForView(lines, &down, false);
    // A view along z projects: the twelve edges are distinct in space, so all are kept, and
    // they land on the plane z = 0 (the upright ones as points).
    EXPECT_EQ(lines.size(), 12u);
    for (auto* l : lines) {
        for (const ZkGePoint3d& p : *l)
            EXPECT_NEAR(p.z, 0.0, 1e-9);
        delete l;
    }

    const ZkGeVector3d side(1, 0, 0);
    const ZkGePoint3d at(5, 0, 0);
    std::vector<ZkGeCurve3d*> curves;
    body->getProjectedEdgeCurves(curves, &at, &side, true);
    EXPECT_EQ(curves.size(), 12u);
    for (ZkGeCurve3d* c : curves) {
        ZkGePoint3d s;
        ASSERT_TRUE(c->hasStartPoint(s));
        EXPECT_NEAR(s.x, 5.0, 1e-9);
        delete c;
    }
    // Seen along z the plane passes through the given point even with the flag clear.
    const ZkGePoint3d above(0, 0, 7);
    curves.clear();
    body->getProjectedEdgeCurves(curves, &above, &down, false);
    EXPECT_EQ(curves.size(), 12u);
    for (ZkGeCurve3d* c : curves) {
        ZkGePoint3d e;
        ASSERT_TRUE(c->hasEndPoint(e));
        EXPECT_NEAR(e.z, 7.0, 1e-9);
        delete c;
    }

    // A cylinder seen from the side has silhouettes; its circles give no segments.
    ZelcorAcisBody cylinder;
    ASSERT_EQ(cylinder.createCylinder(ZkGeLineSeg3d({0, 0, 0}, {0, 0, 2}), 1), Zkad::eOk);
    lines.clear();
    cylinder.getVisibleLinesForView(lines, &side, true);
    size_t withPoints = 0;
    for (auto* l : lines) {
        withPoints += l->size() >= 2;
        delete l;
    }
    EXPECT_GE(withPoints, 4u); // two circles and two silhouettes
}

TEST_F(ZelcorAcisBodyTest, ItsBodyFilesThroughAHostSolid) {
    ZelcorAcisBody body;
    ASSERT_EQ(body.createCylinder(ZkGeLineSeg3d({0, 0, 0}, {0, 0, 3}), 2), Zkad::eOk);
    // The display code hands a host solid a copy of the held body; the solid owns the copy.
    BODY* handed = nullptr;
    ASSERT_TRUE(api_copy_body(body.body(), handed).ok());
    ZkDb3dSolid solid;
    ASSERT_EQ(solid.setBody(handed), Zkad::eOk);
    for (auto trip : {dwgRoundTrip(solid, ZkDb::kFileFiler), dxfCopyRoundTrip(solid)}) {
        ASSERT_EQ(trip.status, Zkad::eOk) << trip.failedStep;
        ZkDb3dSolid read;
        ASSERT_EQ(readDwgBytes(read, trip.bytes, ZkDb::kCopyFiler), Zkad::eOk);
        ASSERT_NE(read.body(), nullptr);
        ZelcorAcisBody back;
        ASSERT_EQ(back.setBodyCopy(static_cast<const BODY*>(read.body())), Zkad::eOk);
        EXPECT_NEAR(back.getVolume(), body.getVolume(), 1e-6);
        expectBox(back, {-2, -2, 0}, {2, 2, 3}, "read back");
    }
}

TEST_F(ZelcorAcisBodyTest, StandardShapesAreCirclesAndOvalsOfTheirSize) {
    struct Case {
        const char* what;
        int kind;
        double w, h;
        Zkad::ErrorStatus status;
        double area, width;
    } cases[] = {
        {"circle", 1, 2, 2, Zkad::eOk, kPi, 2},
        {"circle of a negative width", 1, -2, 2, Zkad::eOk, kPi, 2},
        {"oval", 2, 4, 2, Zkad::eOk, 4 + kPi, 4},
        {"oval as wide as high is a circle", 2, 3, 3, Zkad::eOk, kPi * 2.25, 3},
        {"narrower than high", 2, 1, 2, Zkad::eInvalidInput, 0, 0},
        {"no width", 1, 0, 2, Zkad::eInvalidInput, 0, 0},
        {"other kind", 5, 4, 2, Zkad::eNullObjectPointer, 0, 0},
    };
    for (const Case& c : cases) {
        TevProfile p;
        EXPECT_EQ(ZelcorAcisBody::makeProfileShape(&p, c.kind, c.w, c.h), c.status) << c.what;
        if (c.status != Zkad::eOk) {
            EXPECT_TRUE(p.isEmpty()) << c.what;
            continue;
        }
        ASSERT_EQ(p.numLoops(), 1u) << c.what;
        EXPECT_EQ(p.getLoop(0)->numCurves(), 4u) << c.what;
        EXPECT_NEAR(p.getLoop(0)->signedArea(), c.area, 2e-2) << c.what;
        EXPECT_NEAR(p.width(), c.width, 1e-9) << c.what;
    }
}

TEST_F(ZelcorAcisBodyTest, SweepsAboutAnAxisAndAlongAPath) {
    // A unit square across the path at (3, 0, 0), turned about the z axis: Pappus.
    auto square = rectangle(1, 1);
    const ZkGeLineSeg3d across({3, 0, 0}, {3, 1, 0});
    for (double turn : {2 * kPi, kPi / 2}) {
        ZelcorAcisBody swept;
        ASSERT_EQ(swept.sweepProfileAlongPath(&across, {3, 0, 0}, {0, 0, 0}, {0, 0, 1}, turn,
                                              square.get(), 0.0, square.get(), 0.0),
                  Zkad::eOk)
            << turn;
        EXPECT_NEAR(swept.getVolume(), turn * 3, 1e-3) << turn;
    }

    // Covered and swept along a sampled line and a sampled quarter circle of radius 5.
    const auto rect = rectangle(2, 1);
    const ZkGeLineSeg3d line({0, 0, 0}, {0, 0, 5});
    ZelcorAcisBody straight;
    ASSERT_EQ(straight.sweepCoveredProfile(&line, rect.get(), nullptr), Zkad::eOk);
    EXPECT_NEAR(straight.getVolume(), 10.0, 1e-6);
    const ZkGeCircArc3d bend({0, 0, 0}, {0, 1, 0}, {1, 0, 0}, 5.0, 0.0, kPi / 2);
    // Along the arc the section turns with the sampled path: a quarter of a square torus,
    // area times the length of the centre's path (Pappus). The samples are chords inside the
    // arc, so the solid is a little short of the torus piece, never longer.
    ZelcorAcisBody bent;
    ASSERT_EQ(bent.sweepCoveredProfile(&bend, square.get(), nullptr), Zkad::eOk);
    EXPECT_TRUE(bent.isSolid());
    const double torusPiece = 1.0 * 5.0 * kPi / 2;
    EXPECT_NEAR(bent.getVolume(), torusPiece, 0.005 * torusPiece);
    EXPECT_LE(bent.getVolume(), torusPiece + 1e-6);
    const ZkGeCircArc3d closed({0, 0, 0}, {0, 1, 0}, 5.0);
    EXPECT_EQ(bent.sweepCoveredProfile(&closed, square.get(), nullptr), Zkad::eInvalidInput);

    // Round sections skinned along a quarter circle: close to the torus piece.
    TevProfile round;
    ASSERT_EQ(round.makeCircle(0.5), Zkad::eOk);
    ZelcorAcisBody skinned;
    ASSERT_EQ(skinned.createSkinAlongPath(&bend, &round, 0.0, &round, 0.0, nullptr), Zkad::eOk);
    EXPECT_NEAR(skinned.getVolume(), kPi * 0.25 * 5 * kPi / 2, 0.05 * kPi * 0.25 * 5 * kPi / 2);
}

// A spline through fit points with an end tangent ends on a piece along that tangent, an eighth
// of the profile's size long: the solid's end face stands square to the tangent. The same
// spline without end tangents ends along its last sampled chord, a little askew. (The spline
// starts straight up, so the section leaves square to its first chord.)
TEST_F(ZelcorAcisBodyTest, ACoveredSweepAlongASplineEndsSquareToItsEndTangent) {
    const auto square = rectangle(1, 1);
    const std::vector<ZkGePoint3d> fit = {{0, 0, 0}, {0, 0, 2}, {0, 0, 4}, {4, 0, 8}};
    struct Case {
        const char* what;
        ZkGeCubicSplineCurve3d path;
        bool square;
    };
    const Case cases[] = {
        {"end tangent", ZkGeCubicSplineCurve3d(fit, {0, 0, 1}, {1, 0, 0}), true},
        {"end tangent not of unit length", ZkGeCubicSplineCurve3d(fit, {0, 0, 1}, {6, 0, 0}), true},
        {"no end tangent", ZkGeCubicSplineCurve3d(fit, {0, 0, 1}), false},
    };
    for (const Case& c : cases) {
        ZelcorAcisBody swept;
        ASSERT_EQ(swept.sweepCoveredProfile(&c.path, square.get(), nullptr), Zkad::eOk) << c.what;
        EXPECT_TRUE(swept.isSolid()) << c.what;
        ZkGeBoundBlock3d box;
        ASSERT_EQ(swept.getBoundingBox(box), Zkad::eOk) << c.what;
        // The end face about (4, 0, 8): flat at x = 4 when square to the tangent.
        if (c.square) {
            EXPECT_NEAR(box.getMaxPoint().x, 4.0, 1e-5) << c.what;
            EXPECT_NEAR(box.getMaxPoint().z, 8.5, 1e-5) << c.what;
        } else {
            EXPECT_GT(std::fabs(box.getMaxPoint().x - 4.0), 1e-4) << c.what;
        }
    }
    // A profile 20 across moves the end 2.5 back along a straight spline 16 long: the samples
    // it passes are dropped, so the path runs on without turning back on itself.
    const ZkGeCubicSplineCurve3d straight({{0, 0, 0}, {0, 0, 8}, {0, 0, 16}}, {0, 0, 1}, {0, 0, 1});
    const auto wide = rectangle(20, 20);
    ZelcorAcisBody run;
    ASSERT_EQ(run.sweepCoveredProfile(&straight, wide.get(), nullptr), Zkad::eOk);
    EXPECT_NEAR(run.getVolume(), 20 * 20 * 16, 1e-3);
}

// The area of the body's section by the plane through root square to normal.
double sectionArea(const BODY* body, const ZkGePoint3d& root, const ZkGeVector3d& normal) {
    BODY* slice = nullptr;
    if (!api_planar_slice(body, root, normal, slice).ok() || !slice) return 0.0;
    double area = 0.0;
    ENTITY_LIST faces;
    std::vector<ZkGePoint3d> vertices;
    std::vector<int> triangles;
    if (api_cover_wires(slice, nullptr, faces).ok() &&
        api_facet_body(slice, 1e-6, vertices, triangles).ok())
        for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
            const ZkGePoint3d& a = vertices[static_cast<size_t>(triangles[i])];
            const ZkGePoint3d& b = vertices[static_cast<size_t>(triangles[i + 1])];
            const ZkGePoint3d& c = vertices[static_cast<size_t>(triangles[i + 2])];
            area += 0.5 * (b - a).crossProduct(c - a).length();
        }
    api_del_entity(slice);
    return area;
}

// The section is laid square to the spline's start tangent and travels along it first, so it
// stays square to the path: a unit square swept up along +Z and round a quarter turn of
// radius 4 onto +X, then straight on to (12, 0, 4), is cut square across its end run along +X
// in the whole unit square (the spline's first chord leaves the tangent askew, by 0.15%; a section
// swept along it keeps that slant and is cut in the square times the cosine). Its volume is the
// square's area times the length of the path it follows, the quarter turn's chords a little
// short of the arc.
TEST_F(ZelcorAcisBodyTest, ACoveredSweepAlongASplineLeavesAlongItsStartTangent) {
    const auto square = rectangle(1, 1);
    const double r = 4.0, c45 = std::sqrt(0.5);
    const ZkGeCubicSplineCurve3d path(
        {{0, 0, 0}, {r - r * c45, 0, r * c45}, {r, 0, r}, {8, 0, r}, {12, 0, r}}, {0, 0, 1},
        {1, 0, 0});
    ZelcorAcisBody swept;
    ASSERT_EQ(swept.sweepCoveredProfile(&path, square.get(), nullptr), Zkad::eOk);
    ASSERT_TRUE(swept.isSolid());
    EXPECT_NEAR(sectionArea(swept.body(), {11.95, 0, r}, {1, 0, 0}), 1.0, 1e-6);
    ZkGeInterval range;
    path.getInterval(range);
    const double length = path.length(range.lowerBound(), range.upperBound());
    const double arc = kPi / 2 * r;
    EXPECT_LE(swept.getVolume(), length + 1e-6);
    EXPECT_GE(swept.getVolume(), length - 1e-3 * arc);
}

// The same start run for a path that goes on ahead and then turns back behind its start (legs
// of 100, 100 and 1,000, each turning 60 degrees): the run has room before the point it runs to
// next though the end lies behind it, so the 20 x 20 section stays square to the path and is
// cut square across its end run in the whole section (without the run the first chord leaves
// askew and the slant carried to the end thins it by the cosine).
TEST_F(ZelcorAcisBodyTest, ACoveredSweepThatTurnsBackBehindItsStartLeavesAlongItsStartTangent) {
    const auto square = rectangle(20, 20);
    const double c = 0.5, s = std::sqrt(0.75);
    const ZkGePoint3d a{0, 0, 0}, b{100, 0, 0}, d = b + ZkGeVector3d(c, s, 0) * 100,
                      e = d + ZkGeVector3d(-c, s, 0) * 1000;
    const ZkGeCubicSplineCurve3d path({a, b, d, e}, {1, 0, 0}, {-c, s, 0});
    ZelcorAcisBody swept;
    ASSERT_EQ(swept.sweepCoveredProfile(&path, square.get(), nullptr), Zkad::eOk);
    ASSERT_TRUE(swept.isSolid());
    // Asked square to the end run, just inside the end.
    EXPECT_NEAR(sectionArea(swept.body(), e - ZkGeVector3d(-c, s, 0) * 0.1, {-c, s, 0}), 400.0,
                1e-6 * 400.0);
}

TEST_F(ZelcorAcisBodyTest, EndCutsRemoveWhatLiesBeyondThePlane) {
    const auto rect = rectangle(2, 2);
    const ZkGeLineSeg3d path({0, 0, 0}, {0, 0, 10});
    auto extruded = [&] {
        auto b = std::make_unique<ZelcorAcisBody>();
        EXPECT_EQ(b->extrudeProfile(&path, {0, 0, 0}, {0, 0, 10}, rect.get(), 0.0), Zkad::eOk);
        return b;
    };
    // A slanted cut at 8: the far part goes, the near one stays (8 on average).
    auto cut = extruded();
    ASSERT_EQ(
        cut->cutEndAtCurvePoint(&path, rect.get(), ZkGeVector3d(0, 1, 1).normal(), {0, 0, 8}, true),
        Zkad::eOk);
    EXPECT_NEAR(cut->getVolume(), 32.0, 1e-3);
    expectBox(*cut, {-1, -1, 0}, {1, 1, 9}, "slanted end cut", 1e-3);

    // A normal pointing back along the path at its end cuts nothing.
    auto kept = extruded();
    ASSERT_EQ(kept->cutEndAtCurveEnd(&path, rect.get(), {0, 0, -1}, true), Zkad::eOk);
    EXPECT_NEAR(kept->getVolume(), 40.0, 1e-6);

    // At the start: the part before the plane z = 1 (its normal pointing back) goes.
    auto start = extruded();
    ASSERT_EQ(start->cutEndAtCurvePoint(&path, rect.get(), {0, 0, -1}, {0, 0, 1}, false),
              Zkad::eOk);
    EXPECT_NEAR(start->getVolume(), 36.0, 1e-3);

    EXPECT_EQ(ZelcorAcisBody().cutEndAtCurveEnd(&path, rect.get(), {0, 0, 1}, true),
              Zkad::eNullObjectPointer);
}

// A 2 x 2 profile swept a quarter turn round a circle of radius 10 (volume 20 pi): an end cut
// removes what lies beyond its plane on the far side from the part kept, as on a line, and
// following the arc. Slanted planes are checked against the volume the plane leaves of each
// fibre of the profile (at radius rho and height z the plane through the arc point at angle
// 0 of a local frame, normal cos t * tangent + sin t * radial, passes through the fibre at
// angle asin(10 sin t / rho) - t; tilted towards +z, at asin(z tan t / rho)).
TEST_F(ZelcorAcisBodyTest, ArcEndCutsRemoveWhatLiesBeyondThePlaneAlongTheArc) {
    const double pi = 3.14159265358979323846, quarter = pi / 2, t = 0.3;
    const auto square = rectangle(2, 2);
    const ZkGeCircArc3d arc({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 10.0, 0.0, quarter);
    const double whole = 20 * pi;
    // The volume of the profile's fibres, each a length of angle(rho, z) at radius rho.
    auto fibres = [](const std::function<double(double, double)>& angle) {
        const int n = 200;
        double sum = 0.0;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                const double rho = 9 + (i + 0.5) * 2.0 / n, z = -1 + (j + 0.5) * 2.0 / n;
                sum += rho * angle(rho, z) * (2.0 / n) * (2.0 / n);
            }
        return sum;
    };
    auto radialSlant = [&](double rho, double) { return std::asin(10 * std::sin(t) / rho) - t; };
    auto upSlant = [&](double rho, double z) { return std::asin(z * std::tan(t) / rho); };
    // Tangent and radial direction at the arc's angle a.
    auto tangentAt = [](double a) { return ZkGeVector3d(-std::sin(a), std::cos(a), 0); };
    auto radialAt = [](double a) { return ZkGeVector3d(std::cos(a), std::sin(a), 0); };
    const double mid = quarter / 2;
    const ZkGePoint3d middle = arc.evalPoint(mid), end = arc.endPoint();
    const ZkGeVector3d up(0, 0, 1);
    struct Case {
        const char* what;
        ZkGePoint3d at;
        ZkGeVector3d normal;
        bool atEnd;
        double volume;
        double xMax; // the part kept: the first half reaches x = 11, the second half less
    } cases[] = {
        {"square at the end", end, tangentAt(quarter), true, whole, 11},
        {"pointing back at the end", end, -tangentAt(quarter), true, whole, 11},
        {"slanted outwards at the end", end,
         tangentAt(quarter) * std::cos(t) + radialAt(quarter) * std::sin(t), true,
         whole - fibres([&](double rho, double z) { return std::max(0.0, -radialSlant(rho, z)); }),
         11},
        {"slanted upwards at the end", end, tangentAt(quarter) * std::cos(t) + up * std::sin(t),
         true, whole - fibres([&](double rho, double z) { return std::max(0.0, upSlant(rho, z)); }),
         11},
        {"square in the middle", middle, tangentAt(mid), true, whole / 2, 11},
        {"square in the middle, from the start", middle, -tangentAt(mid), false, whole / 2,
         11 * std::cos(mid)},
        {"slanted upwards in the middle", middle, tangentAt(mid) * std::cos(t) + up * std::sin(t),
         true, whole / 2, 11},
        {"slanted outwards in the middle", middle,
         tangentAt(mid) * std::cos(t) + radialAt(mid) * std::sin(t), true,
         fibres([&](double rho, double z) { return mid + radialSlant(rho, z); }), 11},
    };
    for (const Case& c : cases) {
        ZelcorAcisBody body;
        ASSERT_EQ(body.revolveProfile(&arc, arc.startPoint(), {0, 0, 0}, {0, 0, 1}, quarter,
                                      square.get(), 0.0),
                  Zkad::eOk)
            << c.what;
        ASSERT_NEAR(body.getVolume(), whole, 1e-6) << c.what;
        ASSERT_EQ(body.cutEndAtCurvePoint(&arc, square.get(), c.normal, c.at, c.atEnd), Zkad::eOk)
            << c.what;
        EXPECT_NEAR(body.getVolume(), c.volume, 2e-3) << c.what;
        EXPECT_LT(boxOf(body).hi.x, c.xMax + 1e-3) << c.what;
        EXPECT_GT(boxOf(body).hi.x, c.xMax - 0.2) << c.what;
    }
}

// Seen from straight above, far from the origin and at a height, a block is drawn where it
// stands: its twelve edges at their own heights, the four upright ones seen end on, as from a
// view a hair off plan (laid flat at z 0 they were drawn away from the block, and otherwise than
// the block carried by a turn).
TEST_F(ZelcorAcisBodyTest, SeenFromAboveABodyIsDrawnWhereItStands) {
    const ZkGePoint3d corner(1e6, -7e5, 5);
    const ZkGeVector3d size(4, 2, 3);
    const std::unique_ptr<ZelcorAcisBody> b = block(corner, size);
    for (const ZkGeVector3d& view : {ZkGeVector3d::kZAxis, ZkGeVector3d(1e-9, 0, 1).normal()}) {
        ZkGiRecorder drawn;
        TevDrawContext context(&drawn, nullptr, view, TevDrawContextClass::kViewportDraw);
        TevStreamZkad stream(&context);
        b->drawSilhouetteCurves(&stream, true);
        ASSERT_EQ(drawn.primitives().size(), 12u);
        int upright = 0;
        for (const ZkGiPrimitive& p : drawn.primitives()) {
            ASSERT_EQ(p.points.size(), 2u);
            for (const ZkGePoint3d& q : p.points)
                EXPECT_TRUE(std::fabs(q.z - corner.z) < 1e-9 ||
                            std::fabs(q.z - corner.z - size.z) < 1e-9)
                    << "a point drawn at z " << q.z << " seen along (" << view.x << ", " << view.y
                    << ", " << view.z << ")";
            if (std::fabs(p.points[0].z - p.points[1].z) > 1.0) ++upright;
        }
        EXPECT_EQ(upright, 4);
    }
}

// Drawn through references moved, turned, tilted and mirrored, from five directions, a body's
// silhouettes are those of the body placed with the reference's transform, as a viewer sees them:
// the view is taken in the body's own frame (the world's gave the sides of a cylinder where the
// placed one has none). A plan draw lays its lines flat at the body's own level, so the depth
// along the view is not compared.
TEST_F(ZelcorAcisBodyTest, SilhouettesThroughTurnedReferencesAreThoseOfThePlacedBody) {
    ZelcorAcisBody cylinder;
    ASSERT_EQ(cylinder.createCylinder(ZkGeLineSeg3d({10, 0, 0}, {10, 0, 30}), 5.0), Zkad::eOk);
    for (const TurnedReference& where : turnedReferences()) {
        const ZkGeMatrix3d m = turnedReferenceTransform(where);
        std::unique_ptr<ZelcorAcisBody> placed(static_cast<ZelcorAcisBody*>(cylinder.clone()));
        ASSERT_EQ(placed->transformBy(m), Zkad::eOk) << where.name;
        for (const ZkGeVector3d& view : turnedViewDirections()) {
            ZkGiRecorder seen, expected;
            TevDrawContext through(&seen, nullptr, view, TevDrawContextClass::kViewportDraw);
            TevStreamZkad throughStream(&through);
            throughStream.pushTransform(m);
            cylinder.drawSilhouetteCurves(&throughStream, true);
            throughStream.popTransform();
            TevDrawContext direct(&expected, nullptr, view, TevDrawContextClass::kViewportDraw);
            TevStreamZkad directStream(&direct);
            placed->drawSilhouetteCurves(&directStream, true);
            EXPECT_TRUE(sameShapesInAnyOrder(expected.primitives(), seen.primitives(), 1e-4, view))
                << "through the reference " << where.name << ", seen along "
                << describeDirection(view);
        }
    }
}

} // namespace body_acisbody_test
