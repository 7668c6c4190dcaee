#include "tessaly45/base/viewindex.h"

#include "tevdisplay/display.h"
#include "tevdisplay/drawcontext.h"
#include "zk/gi/recorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace base_viewindex_test {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180.0;

// A view definition as the isometric selection reads it.
struct FakeViewDef {
    bool annotation = false;
    int kind = -1; // -1: no view kind set
    unsigned mask = 0;
    ZkDbObjectId block;
    bool isAnnotation() const { return annotation; }
    Zkad::ErrorStatus getViewKind(int& out) const {
        if (kind < 0) return Zkad::eNotApplicable;
        out = kind;
        return Zkad::eOk;
    }
    bool hasViewDirection(int index) const { return (mask & (1u << index)) != 0; }
    ZkDbObjectId getBlockId() const { return block; }
};

struct FakeDefinition {
    std::vector<FakeViewDef> views;
    size_t getViewDefCount() const { return views.size(); }
    const FakeViewDef* getViewDef(int i) const { return &views[static_cast<size_t>(i)]; }
};

ZkDbObjectId blockId(uint64_t handle) {
    return ZkDbObjectId(nullptr, handle);
}

} // namespace

TEST(TevbViewIndex, AxisDirectionsGetTheirIndexAndOthersSix) {
    struct Case {
        ZkGeVector3d direction;
        int want;
    } cases[] = {
        {{0, 0, 1}, 0},
        {{0, 0, -1}, 1},
        {{0, -1, 0}, 2},
        {{0, 1, 0}, 3},
        {{-1, 0, 0}, 4},
        {{1, 0, 0}, 5},
        {ZkGeVector3d(1, 1, 0).normal(), 6},
        {{0, 0, 2}, 6}, // not a unit vector
        {{1e-12, 0, -1}, 1},
        {{1e-6, 0, -1}, 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tevbViewIndexOfDirection(c.direction), c.want)
            << c.direction.x << " " << c.direction.y << " " << c.direction.z;
}

TEST(TevbViewIndex, ABlockSeesTheViewInItsOwnFrame) {
    EXPECT_EQ(tevbViewIndexOfObject(nullptr, ZkGeMatrix3d::kIdentity), kTevbViewTop);
    // Placed turned a quarter about X, the block sees the plan view along one of its Y axes.
    int turned = tevbViewIndexOfObject(nullptr, ZkGeMatrix3d::rotation(0.5 * kPi, {1, 0, 0}));
    EXPECT_EQ(turned, kTevbViewBack);
    EXPECT_EQ(tevbViewIndexOfObject(nullptr, ZkGeMatrix3d::rotation(kPi, {1, 0, 0})),
              kTevbViewBottom);
    // Translation and scale do not change what is seen.
    ZkGeMatrix3d placed = ZkGeMatrix3d::translation({5, 6, 7}) * ZkGeMatrix3d::scaling(3.0);
    EXPECT_EQ(tevbViewIndexOfObject(nullptr, placed), kTevbViewTop);

    struct Case {
        ZkGeVector3d view;
        ZkGeMatrix3d model;
        ZkGeMatrix3d block;
        int want;
    } cases[] = {
        {{1, 0, 0}, ZkGeMatrix3d::kIdentity, ZkGeMatrix3d::kIdentity, kTevbViewRight},
        {{0, -1, 0}, ZkGeMatrix3d::kIdentity, ZkGeMatrix3d::kIdentity, kTevbViewFront},
        // The model transform turns a quarter about Z: the right view is the block's front.
        {{1, 0, 0},
         ZkGeMatrix3d::rotation(0.5 * kPi, {0, 0, 1}),
         ZkGeMatrix3d::kIdentity,
         kTevbViewFront},
        // The model and block transforms combine.
        {{1, 0, 0},
         ZkGeMatrix3d::rotation(0.5 * kPi, {0, 0, 1}),
         ZkGeMatrix3d::rotation(-0.5 * kPi, {0, 0, 1}),
         kTevbViewRight},
        {ZkGeVector3d(1, 1, 1).normal(), ZkGeMatrix3d::kIdentity, ZkGeMatrix3d::kIdentity,
         kTevbViewOther},
    };
    for (const Case& c : cases) {
        ZkGiRecorder rec;
        TevDrawContext context(&rec, nullptr, c.view);
        context.pushModelTransform(c.model);
        EXPECT_EQ(tevbViewIndexOfObject(&context, c.block), c.want);
    }
}

TEST(TevbViewIndex, WithoutAContextTheCurrentViewDecides) {
    struct Case {
        ZkGeVector3d view;
        ZkGeMatrix3d block;
        int want;
    } cases[] = {
        {{0, 0, -1}, ZkGeMatrix3d::kIdentity, kTevbViewBottom},
        {{0, -1, 0}, ZkGeMatrix3d::kIdentity, kTevbViewFront},
        {{0, -1, 0}, ZkGeMatrix3d::rotation(0.5 * kPi, {0, 0, 1}), kTevbViewLeft},
    };
    for (const Case& c : cases) {
        tevSetCurrentView(TevView{c.view, kTevViewKindModel});
        EXPECT_EQ(tevbViewIndexOfObject(nullptr, c.block), c.want);
    }
    tevResetCurrentView();
    EXPECT_EQ(tevbViewIndexOfObject(nullptr, ZkGeMatrix3d::kIdentity), kTevbViewTop);
    // A context pops what it pushed: the index follows the context's own stack.
    ZkGiRecorder rec;
    TevDrawContext context(&rec, nullptr, ZkGeVector3d(1, 0, 0));
    context.pushModelTransform(ZkGeMatrix3d::rotation(0.5 * kPi, {0, 0, 1}));
    EXPECT_EQ(tevbViewIndexOfObject(&context, ZkGeMatrix3d::kIdentity), kTevbViewFront);
    context.popModelTransform();
    EXPECT_EQ(tevbViewIndexOfObject(&context, ZkGeMatrix3d::kIdentity), kTevbViewRight);
}

TEST(TevbViewIndex, IsometricSectorsByPlane) {
    struct Case {
        int plane;
        double degrees;
        int want;
    } cases[] = {
        {0, 0, 5},
        {0, 29.9, 5},
        {0, 30, 0},
        {0, 119.9, 0},
        {0, 120, 4},
        {0, 210, 1},
        {0, 299.9, 1},
        {0, 300, 5},
        {0, 360, 5},
        {1, 0, 5},
        {1, 89.9, 5},
        {1, 90, 0},
        {1, 180, 4},
        {1, 270, 1},
        {1, 360, 1},
        {2, 0, 5},
        {2, 60, 0},
        {2, 150, 4},
        {2, 240, 1},
        {2, 329.9, 1},
        {2, 330, 5},
        {2, 360, 5},
        // Outside the planes or the full turn: the plan view.
        {3, 45, 0},
        {-1, 45, 0},
        {1, -0.1, 0},
        {1, 360.1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tevbIsoViewIndex(c.degrees * kDegree, c.plane), c.want)
            << "plane " << c.plane << " at " << c.degrees;
    // The bounds as the base library's turn constants give them.
    EXPECT_EQ(tevbIsoViewIndex(0.5 * kPi, 1), 0);
    EXPECT_EQ(tevbIsoViewIndex(2.0 * kPi, 1), 1);
    EXPECT_EQ(tevbIsoViewIndex(2.0 * kPi, 0), 5);
}

// A rotation a unit of the last place beside a sector's bound, as a turn by transformBy leaves
// one (210 degrees comes out 3.6651914291880918), shows the face of the bound on every plane,
// below the bound and above it.
TEST(TevbViewIndex, ARotationAHairBesideASectorBoundShowsTheBoundsFace) {
    ASSERT_EQ(tevbIsoViewIndex(210 * kDegree, 0), kTevbViewBottom);
    EXPECT_EQ(tevbIsoViewIndex(tevbIsoTurnAngle(3.6651914291880918), 0), kTevbViewBottom);
    const struct Bounds {
        int plane;
        std::vector<double> degrees;
    } bounds[] = {{0, {30, 120, 210, 300}}, {1, {90, 180, 270}}, {2, {60, 150, 240, 330}}};
    for (const Bounds& b : bounds)
        for (const double degrees : b.degrees) {
            SCOPED_TRACE(testing::Message() << "plane " << b.plane << " at " << degrees);
            const double bound = degrees * kDegree;
            const int want = tevbIsoViewIndex(bound, b.plane);
            for (const double beside : {std::nextafter(bound, 0.0), std::nextafter(bound, 10.0),
                                        bound - 4e-16, bound + 4e-16})
                EXPECT_EQ(tevbIsoViewIndex(tevbIsoTurnAngle(beside), b.plane), want);
        }
    // A rotation clearly inside a sector keeps its own.
    EXPECT_EQ(tevbIsoTurnAngle(209.5 * kDegree), 209.5 * kDegree);
    EXPECT_EQ(tevbIsoViewIndex(tevbIsoTurnAngle(209.99 * kDegree), 0), kTevbViewLeft);
}

TEST(TevbViewIndex, IsometricBlocksAreTakenByKindAndDirection) {
    const unsigned top = 1u << 0, right = 1u << 5;
    FakeDefinition def;
    def.views = {
        {false, 1, top, blockId(1)},          // top plane, plan view
        {true, 1, top, blockId(2)},           // an annotation: never taken
        {false, -1, top | right, blockId(3)}, // no view kind: never taken
        {false, 0, top, blockId(4)},          // left plane
        {false, 1, top | right, blockId(5)},  {false, 1, right, blockId(6)},
    };
    std::vector<ZkDbObjectId> out = {blockId(99)};
    // Plane 1 at 100 degrees selects the plan view.
    ASSERT_EQ(tevbIsoViewBlocks(&def, 100 * kDegree, 1, out), Zkad::eOk);
    EXPECT_EQ(out, (std::vector<ZkDbObjectId>{blockId(1), blockId(5)}));
    // At 10 degrees the right view.
    ASSERT_EQ(tevbIsoViewBlocks(&def, 10 * kDegree, 1, out), Zkad::eOk);
    EXPECT_EQ(out, (std::vector<ZkDbObjectId>{blockId(5), blockId(6)}));
    // Nothing for plane 2: the list stays as it was.
    EXPECT_EQ(tevbIsoViewBlocks(&def, 10 * kDegree, 2, out), Zkad::eInvalidInput);
    EXPECT_EQ(out, (std::vector<ZkDbObjectId>{blockId(5), blockId(6)}));
    EXPECT_EQ(tevbIsoViewBlocks<FakeDefinition>(nullptr, 0.0, 1, out), Zkad::eInvalidInput);
}

} // namespace base_viewindex_test
