/*
 * Checks the wrapper around a solid kernel body: building primitives, booleans, copies and
 * hand-overs, transforms, plane clipping and mass queries, then a few geometry helpers and the
 * storage objects that hold bodies and haloed lines. Most tests build a block, act on it through
 * the wrapper and compare the volume or bounding box with values worked out by hand. Failure paths
 * are reached by arming the kernel with sk_fail_next_call right before the call under test, so the
 * order of those two lines matters. Much of what is pinned down is who owns a body after a call,
 * and whether the old body survives a failure.
 */
#include "tessaly45/geometry/acisbody.h"

#include "solidkernel/api.h"
#include "tessaly45/geometry/haloedlines.h"
#include "tessaly45/geometry/storage.h"
#include "tevbase/registries.h"
#include "zk/ge/boundblock.h"
#include "zk/ge/line3d.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/plane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace geometry_acisbody_test {

namespace {

void expectPoint(const ZkGePoint3d& p, const ZkGePoint3d& q, double tol = 1e-6) {
    EXPECT_NEAR(p.x, q.x, tol);
    EXPECT_NEAR(p.y, q.y, tol);
    EXPECT_NEAR(p.z, q.z, tol);
}

// The assertion returns from this helper alone, not from the test that called it: a failed box
// query is recorded, the corners are skipped and the caller carries on.
void expectBox(const TevbAcisBody& body, const ZkGePoint3d& lo, const ZkGePoint3d& hi,
               double tol = 1e-4) {
    ZkGeBoundBlock3d box;
    ASSERT_EQ(body.getBoundingBox(box), Zkad::eOk);
    expectPoint(box.getMinPoint(), lo, tol);
    expectPoint(box.getMaxPoint(), hi, tol);
}

// The status check has to be the non-fatal kind, because gtest's fatal assertions cannot be used
// in a function that returns a value. After a failure the returned point means nothing.
ZkGePoint3d centroidOf(const TevbAcisBody& body) {
    double volume = 0.0;
    ZkGePoint3d centroid;
    EXPECT_EQ(body.getCentroid(ZkGeVector3d(0, 0, 1), 0, volume, centroid, 0, 0), Zkad::eOk);
    return centroid;
}

// The expected values are closed formulas. The pyramid's base has corners 3 from the axis, so its
// diagonals are 6 and its area 18: the volume is 18 * 6 / 3 = 36, and the centroid lies a quarter
// of the height above the base, at -3 + 1.5 = -1.5.
TEST(TevbAcisBody, PrimitivesHaveTheirVolumesCentroidsAndBoxes) {
    const double pi = M_PI;
    struct Case {
        const char* name;
        std::function<Zkad::ErrorStatus(TevbAcisBody&)> make;
        double volume;
        ZkGePoint3d centroid, lo, hi;
    } cases[] = {
        {"block",
         [](TevbAcisBody& b) {
             // The arguments are the low corner and the size, not two corners: {1, 2, 3} plus {2,
             // 4, 6} gives the high corner {3, 6, 9}, and the volume is 2 * 4 * 6 = 48.
             return b.createBlock({1, 2, 3}, {2, 4, 6});
         },
         48,
         {2, 4, 6},
         {1, 2, 3},
         {3, 6, 9}},
        {"manifold block",
         [](TevbAcisBody& b) {
             return b.createManifoldBlock({0, 0, 0}, {1, 2, 3});
         },
         6,
         {0.5, 1, 1.5},
         {0, 0, 0},
         {1, 2, 3}},
        {"block along a y segment",
         [](TevbAcisBody& b) {
             // The segment runs along y, yet the expected block runs along x: the segment gives
             // the start and the length 10, while 2 is spread evenly over y (-1 to 1) and 4 over z
             // (-2 to 2).
             return b.createBlockAlongSegment(ZkGeLineSeg3d({0, 0, 0}, {0, 10, 0}), 2, 4);
         },
         80,
         {5, 0, 0},
         {0, -1, -2},
         {10, 1, 2}},
        {"cylinder",
         [](TevbAcisBody& b) {
             return b.createCylinder(ZkGeLineSeg3d({0, 0, 0}, {0, 0, 10}), 2);
         },
         pi * 40,
         {0, 0, 5},
         {-2, -2, 0},
         {2, 2, 10}},
        {"cone",
         [](TevbAcisBody& b) {
             // The radii are 1 at the segment's start and 0 at its end, a full cone: volume pi * 1
             // * 3 / 3 = pi, centroid a quarter of the height up, at 0.75.
             return b.createCone(ZkGeLineSeg3d({0, 0, 0}, {0, 0, 3}), 1, 0);
         },
         pi,
         {0, 0, 0.75},
         {-1, -1, 0},
         {1, 1, 3}},
        {"sphere",
         [](TevbAcisBody& b) {
             return b.createSphere({1, 1, 1}, 2);
         },
         4.0 / 3 * pi * 8,
         {1, 1, 1},
         {-1, -1, -1},
         {3, 3, 3}},
        // A square pyramid of height 6 on a base with corners 3 from the axis.
        {"pyramid",
         [](TevbAcisBody& b) { return b.createPyramid(6, 3, 3); },
         2 * 9 * 6 / 3.0,
         {0, 0, -1.5},
         {-3, -3, -3},
         {3, 3, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TevbAcisBody body;
        ASSERT_EQ(c.make(body), Zkad::eOk);
        EXPECT_TRUE(body.isSolid());
        // The volume tolerance is relative, 0.2 percent of the expected value, so that large and
        // small shapes are held to the same standard; the centroid and box tolerances below are
        // absolute.
        EXPECT_NEAR(body.getVolume(), c.volume, c.volume * 2e-3);
        expectPoint(centroidOf(body), c.centroid, 1e-2);
        expectBox(body, c.lo, c.hi, 1e-2);
    }
}

// The statuses for a missing body are not uniform: most calls answer eNullObjectPointer, but
// transformBy and getCentroid have their own. Code that looks for one particular status to detect
// an empty wrapper would miss those, so isNull is the test to use.
TEST(TevbAcisBody, EmptyWrapperAnswersItsDefaults) {
    TevbAcisBody body;
    EXPECT_TRUE(body.isNull());
    EXPECT_FALSE(body.isSolid());
    EXPECT_FALSE(body.isSheet());
    EXPECT_EQ(body.getVolume(), 0.0);
    ZkGeBoundBlock3d box;
    EXPECT_EQ(body.getBoundingBox(box), Zkad::eNullObjectPointer);
    EXPECT_EQ(body.translateBy({1, 0, 0}), Zkad::eNullObjectPointer);
    EXPECT_EQ(body.rotateAboutAxis(ZkGeLineSeg3d({0, 0, 0}, {0, 0, 1}), 1),
              Zkad::eNullObjectPointer);
    EXPECT_EQ(body.clipByPlane(ZkGePlane()), Zkad::eNullObjectPointer);
    EXPECT_EQ(body.transformBy(ZkGeMatrix3d()), Zkad::eTransformRefused);
    // Having nothing to clean counts as success, unlike the calls above.
    EXPECT_EQ(body.cleanBody(), Zkad::eOk);
    double volume = 0;
    ZkGePoint3d centroid;
    EXPECT_EQ(body.getCentroid({0, 0, 1}, 0, volume, centroid, 0, 0), Zkad::eInvalidInput);
}

// A cast from an object of the parent class must give null, as the class descriptor decides it and
// not the static type.
TEST(TevbAcisBody, RegistersUnderZkRxObject) {
    ASSERT_NE(TevbAcisBody::desc(), nullptr);
    EXPECT_EQ(TevbAcisBody::desc()->myParent(), ZkRxObject::desc());
    TevbAcisBody body;
    EXPECT_EQ(body.isA(), TevbAcisBody::desc());
    ZkRxObject plain;
    EXPECT_EQ(TevbAcisBody::cast(&plain), nullptr);
}

// One row of the boolean table. The operation is a pointer to member, so one loop can run them
// all; otherCorner is the low corner of the tool block.
struct BooleanCase {
    const char* name;
    Zkad::ErrorStatus (TevbAcisBody::*op)(TevbAcisBody*);
    ZkGePoint3d otherCorner;
    double volume;
};

// Both blocks are 2 x 2 x 2, so 8 in volume. Shifted by 1 along x they share 1 * 2 * 2 = 4, which
// gives 8 + 8 - 4 = 12 united, 8 - 4 = 4 subtracted and 4 intersected. At a shift of 5 they share
// nothing. An empty intersection is still a success, with volume 0.
TEST(TevbAcisBody, BooleansOfOverlappingAndDisjointBlocks) {
    // Two unit-height 2 x 2 blocks; the overlapping one is shifted by 1 along x.
    const BooleanCase cases[] = {
        {"unite overlapping", &TevbAcisBody::unite, {1, 0, 0}, 12},
        {"unite disjoint", &TevbAcisBody::unite, {5, 0, 0}, 16},
        {"subtract overlapping", &TevbAcisBody::subtract, {1, 0, 0}, 4},
        {"subtract disjoint", &TevbAcisBody::subtract, {5, 0, 0}, 8},
        {"intersect overlapping", &TevbAcisBody::intersect, {1, 0, 0}, 4},
        {"intersect disjoint", &TevbAcisBody::intersect, {5, 0, 0}, 0},
        {"combine disjoint", &TevbAcisBody::combine, {5, 0, 0}, 16},
    };
    for (const BooleanCase& c : cases) {
        SCOPED_TRACE(c.name);
        TevbAcisBody blank, tool;
        ASSERT_EQ(blank.createBlock({0, 0, 0}, {2, 2, 2}), Zkad::eOk);
        ASSERT_EQ(tool.createBlock(c.otherCorner, {2, 2, 2}), Zkad::eOk);
        ASSERT_EQ((blank.*c.op)(&tool), Zkad::eOk);
        EXPECT_TRUE(tool.isNull()) << "the tool is used up";
        EXPECT_NEAR(blank.getVolume(), c.volume, 1e-6);
    }
}

// An empty blank is not an error for unite: the result is simply the tool's volume. A null tool
// and the blank itself are both refused, and the blank is left as it was; since a boolean uses up
// its tool, uniting a body with itself would consume the blank.
TEST(TevbAcisBody, BooleanIntoAnEmptyWrapperStartsFromAnEmptyBody) {
    TevbAcisBody blank, tool;
    ASSERT_EQ(tool.createBlock({0, 0, 0}, {1, 1, 1}), Zkad::eOk);
    ASSERT_EQ(blank.unite(&tool), Zkad::eOk);
    EXPECT_NEAR(blank.getVolume(), 1.0, 1e-9);
    EXPECT_EQ(blank.unite(nullptr), Zkad::eInvalidInput);
    EXPECT_EQ(blank.unite(&blank), Zkad::eInvalidInput);
    EXPECT_NEAR(blank.getVolume(), 1.0, 1e-9);
}

TEST(TevbAcisBody, FailedUnionStillJoinsTheLumpsButReportsTheFailure) {
    TevbAcisBody blank, tool;
    ASSERT_EQ(blank.createBlock({0, 0, 0}, {1, 1, 1}), Zkad::eOk);
    ASSERT_EQ(tool.createBlock({3, 0, 0}, {1, 1, 1}), Zkad::eOk);
    // Makes the next kernel call fail with this code, once. It has to come after both blocks are
    // built, or it would hit a createBlock instead of the union.
    sk_fail_next_call(SK_KERNEL_FAILURE);
    EXPECT_EQ(blank.unite(&tool), Zkad::eKernelFailure);
    EXPECT_TRUE(tool.isNull());
    // The blocks lie apart, so joining their lumps without a real union still adds up to 1 + 1 =
    // 2. A caller must not read the failure status as an unchanged blank.
    EXPECT_NEAR(blank.getVolume(), 2.0, 1e-9);
}

// Unlike unite, these three have no fallback: after a failure the blank keeps its volume. The tool
// is emptied all the same, so a caller that wants to retry needs its own copy of it.
TEST(TevbAcisBody, FailedIntersectSubtractAndCombineDropTheTool) {
    for (auto op : {&TevbAcisBody::intersect, &TevbAcisBody::subtract, &TevbAcisBody::combine}) {
        TevbAcisBody blank, tool;
        ASSERT_EQ(blank.createBlock({0, 0, 0}, {1, 1, 1}), Zkad::eOk);
        ASSERT_EQ(tool.createBlock({0, 0, 0}, {1, 1, 1}), Zkad::eOk);
        sk_fail_next_call(SK_KERNEL_FAILURE);
        EXPECT_EQ((blank.*op)(&tool), Zkad::eKernelFailure);
        EXPECT_TRUE(tool.isNull());
        EXPECT_NEAR(blank.getVolume(), 1.0, 1e-9) << "the blank is kept";
    }
}

// A failed rebuild must leave the wrapper with the body it had. The pointer is compared as well as
// the volume, so that a body rebuilt with the same shape would not pass.
TEST(TevbAcisBody, ConstructionFailuresKeepTheOldBody) {
    struct Case {
        const char* name;
        std::function<Zkad::ErrorStatus(TevbAcisBody&)> make;
    } cases[] = {
        {"block",
         [](TevbAcisBody& b) {
             return b.createBlock({0, 0, 0}, {2, 2, 2});
         }},
        {"manifold block",
         [](TevbAcisBody& b) {
             return b.createManifoldBlock({0, 0, 0}, {2, 2, 2});
         }},
        {"cylinder",
         [](TevbAcisBody& b) {
             return b.createCylinder(ZkGeLineSeg3d({0, 0, 0}, {0, 0, 1}), 1);
         }},
        {"cone",
         [](TevbAcisBody& b) {
             return b.createCone(ZkGeLineSeg3d({0, 0, 0}, {0, 0, 1}), 1, 0);
         }},
        {"sphere",
         [](TevbAcisBody& b) {
             return b.createSphere({0, 0, 0}, 1);
         }},
        {"pyramid", [](TevbAcisBody& b) { return b.createPyramid(1, 1, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TevbAcisBody body;
        ASSERT_EQ(body.createBlock({0, 0, 0}, {1, 1, 1}), Zkad::eOk);
        BODY* before = body.body();
        sk_fail_next_call(SK_KERNEL_FAILURE);
        EXPECT_EQ(c.make(body), Zkad::eKernelFailure);
        EXPECT_EQ(body.body(), before);
        EXPECT_NEAR(body.getVolume(), 1.0, 1e-9);
    }
    TevbAcisBody body;
    // No fault is armed here: a block with zero size in x is refused on its own account, and a
    // wrapper that was empty stays empty.
    EXPECT_EQ(body.createBlock({0, 0, 0}, {0, 1, 1}), Zkad::eKernelFailure) << "flat block";
    EXPECT_TRUE(body.isNull());
}

TEST(TevbAcisBody, CopiesAndHandOvers) {
    TevbAcisBody source;
    ASSERT_EQ(source.createBlock({0, 0, 0}, {1, 2, 3}), Zkad::eOk);

    // The clone belongs to the caller, and its kernel body is a separate one, so the two wrappers
    // can be destroyed in either order.
    std::unique_ptr<TevbAcisBody> clone(source.clone());
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone->body(), source.body());
    EXPECT_NEAR(clone->getVolume(), 6.0, 1e-9);

    TevbAcisBody copy;
    // Starts from a sphere of about 4.19 in volume, so the 6.0 expected later can come only from
    // the copied block. The refused copies before it must leave the sphere in place.
    ASSERT_EQ(copy.createSphere({0, 0, 0}, 1), Zkad::eOk);
    BODY* before = copy.body();
    EXPECT_EQ(copy.copyFrom(nullptr), Zkad::eNotABodyWrapper);
    ZkRxObject plain;
    EXPECT_EQ(copy.copyFrom(&plain), Zkad::eNotABodyWrapper);
    EXPECT_EQ(copy.body(), before);
    EXPECT_EQ(copy.copyFrom(&source), Zkad::eOk);
    EXPECT_NEAR(copy.getVolume(), 6.0, 1e-9);
    TevbAcisBody failing;
    sk_fail_next_call(SK_KERNEL_FAILURE);
    EXPECT_EQ(failing.copyFrom(&source), Zkad::eKernelFailure);
    EXPECT_TRUE(failing.isNull());

    // This call takes a kernel body directly, yet a null one is answered with the same status as a
    // wrong wrapper object.
    EXPECT_EQ(copy.setBodyCopy(nullptr), Zkad::eNotABodyWrapper);
    EXPECT_EQ(copy.setBodyCopy(source.body()), Zkad::eOk);
    EXPECT_NEAR(copy.getVolume(), 6.0, 1e-9);

    TevbAcisBody taker;
    // Remembered before the hand-over, because the source is empty afterwards. Finding the same
    // pointer in the taker shows that the body was moved and not copied.
    BODY* given = source.body();
    EXPECT_EQ(taker.takeBody(&plain), Zkad::eNotABodyWrapper);
    EXPECT_EQ(taker.takeBody(&source), Zkad::eOk);
    EXPECT_TRUE(source.isNull());
    EXPECT_EQ(taker.body(), given);
    EXPECT_NEAR(taker.getVolume(), 6.0, 1e-9);

    // clone has no status to return, so a kernel failure shows up as a null pointer that callers
    // must check for.
    sk_fail_next_call(SK_KERNEL_FAILURE);
    EXPECT_EQ(taker.clone(), nullptr);
}

TEST(TevbAcisBody, ReleasedBodyIsNeitherDeletedNorFreedTwice) {
    // Declared outside the inner block so that the body can still be examined after the wrapper is
    // destroyed.
    BODY* handedOver = nullptr;
    {
        TevbAcisBody body;
        ASSERT_EQ(body.createBlock({0, 0, 0}, {1, 1, 1}), Zkad::eOk);
        handedOver = body.body();
        EXPECT_EQ(body.releaseBodyOwnership(), Zkad::eOk);
        // A rebuild drops the released body without freeing it: its host solid owns it. The
        // new body is the wrapper's own and goes with it.
        ASSERT_EQ(body.createBlock({0, 0, 0}, {2, 2, 2}), Zkad::eOk);
        // The release applies to the body and not to the wrapper: once a new body is built, the
        // wrapper owns again and frees it.
        EXPECT_FALSE(body.isOwnershipReleased());
    }
    // Still valid: the host solid frees it.
    double volume = 0, accuracy = 0;
    ZkGePoint3d centroid;
    ASSERT_TRUE(
        api_body_mass_pr(handedOver, {}, {0, 0, 1}, 0, 0.1, volume, centroid, accuracy).ok());
    EXPECT_NEAR(volume, 1.0, 1e-9);
    // The wrapper gave up this body, so the test has to delete it.
    api_del_entity(handedOver);
}

// A failed clean empties the wrapper, where a failed construction keeps the old body. Callers must
// check isNull before going on after this error.
TEST(TevbAcisBody, CleanFailureDropsTheBody) {
    TevbAcisBody body;
    ASSERT_EQ(body.createBlock({0, 0, 0}, {1, 1, 1}), Zkad::eOk);
    EXPECT_EQ(body.cleanBody(), Zkad::eOk);
    sk_fail_next_call(SK_KERNEL_FAILURE);
    EXPECT_EQ(body.cleanBody(), Zkad::eKernelFailure);
    EXPECT_TRUE(body.isNull());
}

TEST(TevbAcisBody, TransformsMoveTurnAndScale) {
    // The rightmost factor acts first: turn, then mirror, then scale. For the block (1..3, 0..1,
    // 0..1) the quarter turn gives x -1..0 and y 1..3, the mirror x 0..1, and doubling x 0..2, y
    // 2..6, z 0..2.
    ZkGeMatrix3d mirrorScale = ZkGeMatrix3d::scaling(2.0) *
                               ZkGeMatrix3d::mirroring(ZkGePlane({0, 0, 0}, {1, 0, 0})) *
                               ZkGeMatrix3d::rotation(M_PI / 2, {0, 0, 1});
    struct Case {
        const char* name;
        std::function<Zkad::ErrorStatus(TevbAcisBody&)> apply;
        Zkad::ErrorStatus status;
        ZkGePoint3d lo, hi;
    } cases[] = {
        {"translate",
         [](TevbAcisBody& b) {
             return b.translateBy({1, 2, 3});
         },
         Zkad::eOk,
         {2, 2, 3},
         {4, 3, 4}},
        // Only the axis direction counts: the turn is about z through the origin.
        {"rotate about a shifted axis",
         [](TevbAcisBody& b) {
             // Turned about the origin the block spans x -1..0 and y 1..3, as expected below. A
             // turn about the axis through x = 10 would give x 9..10 and y -9..-7 instead, so the
             // two readings cannot be confused.
             return b.rotateAboutAxis(ZkGeLineSeg3d({10, 0, 0}, {10, 0, 1}), M_PI / 2);
         },
         Zkad::eOk,
         {-1, 1, 0},
         {0, 3, 1}},
        {"rigid matrix",
         [](TevbAcisBody& b) {
             return b.transformBy(ZkGeMatrix3d::translation({0, 0, 5}));
         },
         Zkad::eOk,
         {1, 0, 5},
         {3, 1, 6}},
        // The block (1..3, 0..1, 0..1) turned a quarter about z, mirrored in x, doubled.
        {"uniform scale, mirror and rotation",
         [&](TevbAcisBody& b) { return b.transformBy(mirrorScale); },
         Zkad::eOk,
         {0, 2, 0},
         {2, 6, 2}},
        {"non-uniform scale refused",
         [](TevbAcisBody& b) {
             ZkGeMatrix3d m;
             m.setToScaling(ZkGeScale3d(2, 1, 1));
             // Doubling x alone is no uniform scale, so the matrix is refused and the box must
             // still be the one the block started with.
             return b.transformBy(m);
         },
         Zkad::eInvalidInput,
         {1, 0, 0},
         {3, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TevbAcisBody body;
        ASSERT_EQ(body.createBlock({1, 0, 0}, {2, 1, 1}), Zkad::eOk);
        EXPECT_EQ(c.apply(body), c.status);
        expectBox(body, c.lo, c.hi);
    }
}

// The same kernel refusal surfaces as eTransformRefused from transformBy but as eInvalidInput from
// the other two. In each case the block stays where it was.
TEST(TevbAcisBody, KernelRefusalsOfTransformsAreReported) {
    TevbAcisBody body;
    ASSERT_EQ(body.createBlock({0, 0, 0}, {1, 1, 1}), Zkad::eOk);
    sk_fail_next_call(SK_TRANSFORM_REFUSED);
    EXPECT_EQ(body.transformBy(ZkGeMatrix3d::translation({1, 0, 0})), Zkad::eTransformRefused);
    sk_fail_next_call(SK_TRANSFORM_REFUSED);
    EXPECT_EQ(body.translateBy({1, 0, 0}), Zkad::eInvalidInput);
    sk_fail_next_call(SK_TRANSFORM_REFUSED);
    EXPECT_EQ(body.rotateAboutAxis(ZkGeLineSeg3d({0, 0, 0}, {0, 0, 1}), 1), Zkad::eInvalidInput);
    expectBox(body, {0, 0, 0}, {1, 1, 1});
}

TEST(TevbAcisBody, ClipByPlaneKeepsTheSideTheNormalPointsTo) {
    TevbAcisBody body;
    ASSERT_EQ(body.createBlock({-1, -1, -1}, {2, 2, 2}), Zkad::eOk);
    // The normal has no z component, so the plane either misses a vertical line or contains it,
    // and there is no single crossing point to work from.
    EXPECT_EQ(body.clipByPlane(ZkGePlane({0, 0, 0}, {1, 0, 0})), Zkad::eInvalidInput)
        << "a plane parallel to z cannot clip";
    ASSERT_EQ(body.clipByPlane(ZkGePlane({0, 0, 0}, {0, 0, 1})), Zkad::eOk);
    expectBox(body, {-1, -1, 0}, {1, 1, 1});
    // Acts on what the first clip left, z 0..1. With the normal pointing down, the part below 0.5
    // is kept.
    ASSERT_EQ(body.clipByPlane(ZkGePlane({0, 0, 0.5}, {0, 0, -1})), Zkad::eOk);
    expectBox(body, {-1, -1, 0}, {1, 1, 0.5});
    EXPECT_EQ(body.clipByPlane(ZkGePlane({0, 0, 500}, {0, 0, 1})), Zkad::eInvalidInput)
        << "a plane beyond the body's box";
    // The plane at 0.25 does cut the remaining body, so this refusal comes from the armed fault.
    // It is reported as eInvalidInput, the same status as for a plane that misses.
    sk_fail_next_call(SK_KERNEL_FAILURE);
    EXPECT_EQ(body.clipByPlane(ZkGePlane({0, 0, 0.25}, {0, 0, 1})), Zkad::eInvalidInput);
}

// A steep plane meets the vertical line through the body's box far from the body: the block
// that keeps the normal's side still reaches all of it. A 10 x 2 x 1 block, near the origin and
// far from it; the planes' normals lean 0.05 or less off the horizontal.
TEST(TevbAcisBody, ASteepPlaneKeepsTheSideTheNormalPointsTo) {
    // Steepness is the difficulty here: the nearly upright plane, x = 6 - 0.001 z, crosses the
    // vertical line x = 5 at z = 1000, for a block that is 1 high.
    const ZkGeVector3d size(10, 2, 1);
    struct Case {
        const char* name;
        ZkGePoint3d through;
        ZkGeVector3d normal;
        // Worked out as the mean kept length times the 2 x 1 cross-section. Across the block, the
        // plane x = 6 - 0.05 z keeps a length of 4 + 0.05 z, on average 4.025, so 8.05. For the
        // turned plane the length is 4 + y + 0.02 z, on average 5.01, so 10.02.
        double volume; // of the part on the normal's side
    } cases[] = {
        {"behind the block: all of it", {-1, 0, 0}, {1, 0, 0.05}, 20},
        {"across the block", {6, 0, 0}, {1, 0, 0.05}, 2 * (4 + 0.05 / 2)},
        {"nearly upright", {6, 0, 0}, {1, 0, 0.001}, 2 * (4 + 0.001 / 2)},
        {"facing back", {6, 0, 0}, {-1, 0, 0.05}, 2 * (6 + 0.05 / 2)},
        {"turned", {5, 1, 0}, {1, 1, 0.02}, 10.02},
    };
    // The second round repeats the cases hundreds of thousands of units away, where rounding in
    // the coordinates is much coarser.
    for (const ZkGeVector3d& shift : {ZkGeVector3d(0, 0, 0), ZkGeVector3d(5e5, -3e5, 2e5)}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(shift.x);
            TevbAcisBody body;
            ASSERT_EQ(body.createBlock(ZkGePoint3d::kOrigin + shift, size), Zkad::eOk);
            // Checks the block before the clip, so that precision lost in building it far out is
            // not blamed on clipping.
            ASSERT_NEAR(body.getVolume(), 20, 20 * 1e-9);
            // The table's normals are not of unit length, so they are normalized here. The first
            // row's plane misses the block altogether, yet eOk is expected and the whole volume
            // stays.
            EXPECT_EQ(body.clipByPlane(ZkGePlane(c.through + shift, c.normal.normal())), Zkad::eOk);
            EXPECT_NEAR(body.getVolume(), c.volume, c.volume * 1e-6);
        }
    }
}

TEST(TevbAcisBody, QueriesUnderTheFaultHook) {
    TevbAcisBody body;
    ASSERT_EQ(body.createBlock({0, 0, 0}, {1, 1, 1}), Zkad::eOk);
    sk_fail_next_call(SK_KERNEL_FAILURE);
    // getVolume has no status, so a failed query reads as 0.0, exactly like an empty wrapper;
    // callers cannot tell the two apart from the number.
    EXPECT_EQ(body.getVolume(), 0.0);
    double volume = 0;
    ZkGePoint3d centroid;
    sk_fail_next_call(SK_KERNEL_FAILURE);
    EXPECT_EQ(body.getCentroid({0, 0, 1}, 0, volume, centroid, 0, 0), Zkad::eInvalidInput);
    ZkGeBoundBlock3d box;
    sk_fail_next_call(SK_KERNEL_FAILURE);
    EXPECT_EQ(body.getBoundingBox(box), Zkad::eInvalidInput);
    BODY* slice = nullptr;
    sk_fail_next_call(SK_KERNEL_FAILURE);
    EXPECT_EQ(body.planarSlice(ZkGePlane({0, 0, 0.5}, {0, 0, 1}), slice), Zkad::eKernelFailure);
    // The same call without a new fault succeeds, which shows that the failure left the body
    // usable and that the hook works once. The slice is a new body that the caller must delete.
    EXPECT_EQ(body.planarSlice(ZkGePlane({0, 0, 0.5}, {0, 0, 1}), slice), Zkad::eOk);
    ASSERT_NE(slice, nullptr);
    api_del_entity(slice);
    TevbAcisBody empty;
    EXPECT_EQ(empty.planarSlice(ZkGePlane(), slice), Zkad::eNullObjectPointer);
}

// On success the wrapper takes the given body over, so the test does not delete it. On failure it
// stays with the caller, which is why the second body is deleted by hand.
TEST(TevbAcisBody, SetBodyCombinedJoinsAGivenBody) {
    BODY* given = nullptr;
    ASSERT_TRUE(api_solid_block({0, 0, 0}, {1, 1, 1}, given).ok());
    TevbAcisBody body;
    ASSERT_EQ(body.setBodyCombined(given), Zkad::eOk);
    EXPECT_NEAR(body.getVolume(), 1.0, 1e-9);
    BODY* other = nullptr;
    ASSERT_TRUE(api_solid_block({0, 0, 0}, {1, 1, 1}, other).ok());
    // A failure to make the fresh body leaves the given one with the caller.
    TevbAcisBody fresh;
    sk_fail_next_call(SK_KERNEL_FAILURE);
    EXPECT_EQ(fresh.setBodyCombined(other), Zkad::eKernelFailure);
    EXPECT_TRUE(fresh.isNull());
    api_del_entity(other);
}

TEST(TevbAcisBody, SweepDirectionIsZMinusYOfTheMatrix) {
    TevbAcisBody body;
    EXPECT_EQ(body.setSweepDirection(ZkGeMatrix3d()), Zkad::eOk);
    // With the identity matrix, z minus y is (0, -1, 1), and dividing by its length, the square
    // root of 2, gives the expected unit vector.
    expectPoint(ZkGePoint3d::kOrigin + body.sweepDirection(),
                {0, -1 / std::sqrt(2.0), 1 / std::sqrt(2.0)}, 1e-12);
    ZkGeMatrix3d degenerate;
    // The y and z axes are equal here, so their difference is the zero vector and has no
    // direction.
    degenerate.setCoordSystem({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, 1});
    EXPECT_EQ(body.setSweepDirection(degenerate), Zkad::eInvalidInput);
}

TEST(TevbAcisBody, MatrixToKernelTransformRefusesWhatIsNoUniformScaleMotion) {
    transf t;
    ZkGeMatrix3d zero;
    zero.setCoordSystem({0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0});
    EXPECT_EQ(tevbMatrixToKernelTransform(zero, t), Zkad::eInvalidInput);
    EXPECT_EQ(tevbMatrixToKernelTransform(ZkGeMatrix3d::scaling(3.0), t), Zkad::eOk);
    expectPoint(t.apply(ZkGePoint3d(1, 1, 1)), {3, 3, 3}, 1e-12);
    // Mirroring through a point reverses handedness but keeps lengths, so it passes as a uniform
    // scale motion.
    EXPECT_EQ(tevbMatrixToKernelTransform(ZkGeMatrix3d::mirroring(ZkGePoint3d(0, 0, 0)), t),
              Zkad::eOk);
    expectPoint(t.apply(ZkGePoint3d(1, 2, 3)), {-1, -2, -3}, 1e-12);
    // A non-finite entry anywhere is no motion at all.
    for (int cell : {0, 5, 3, 11}) {
        for (double bad : {std::nan(""), HUGE_VAL}) {
            ZkGeMatrix3d m;
            m(cell / 4, cell % 4) = bad;
            EXPECT_EQ(tevbMatrixToKernelTransform(m, t), Zkad::eInvalidInput) << cell;
        }
    }
}

TEST(TevbAcisBody, FarthestPairAndMostEquidistantPoint) {
    const std::vector<ZkGePoint3d> points = {{0, 0, 0}, {1, 0, 0}, {5, 0, 0}, {2, 3, 0}};
    int i = 0, j = 0;
    ASSERT_TRUE(tevbFarthestPointPair(i, j, points));
    // Points 0 and 2 are 5 apart; the runner-up is the pair 2 and 3, at about 4.24.
    EXPECT_EQ(i, 0);
    EXPECT_EQ(j, 2);
    EXPECT_FALSE(tevbFarthestPointPair(i, j, {{1, 1, 1}, {1, 1, 1}}));
    // With coinciding points there is no pair, and the index is reset to -1, so it must not be
    // used to index the points after a false return.
    EXPECT_EQ(i, -1);
    int k = 0;
    ASSERT_TRUE(tevbMostEquidistantPoint(k, points, 0, 2, false));
    // Point 3 is about 3.61 and 4.24 away from the two ends, a difference of 0.64, while point 1
    // is 1 and 4 away, a difference of 3.
    EXPECT_EQ(k, 3);
}

TEST(TevbStorage, CachesOwnTheirBodyAndLines) {
    // Created through the class descriptor and not with new, so the registered factory is
    // exercised too.
    std::unique_ptr<ZkRxObject> made(TevbStorageAcisBody::desc()->create());
    auto* bodies = TevbStorageAcisBody::cast(made.get());
    ASSERT_NE(bodies, nullptr);
    EXPECT_EQ(TevbStorageAcisBody::desc()->myParent()->name(), "TevGraphicsStorage");
    EXPECT_EQ(TevbStorageAcisBody::desc()->proxyFlags(), 45);
    EXPECT_EQ(bodies->getFirstVersion(), 30);
    EXPECT_EQ(tevPersistentIdOf(TevbStorageAcisBody::desc()), 10081);
    EXPECT_EQ(tevPersistentIdOf(TevbStorageHaloedLines::desc()), 10087);
    auto* body = new TevbAcisBody;
    ASSERT_EQ(body->createBlock({0, 0, 0}, {1, 1, 1}), Zkad::eOk);
    // The storage takes ownership of the body, so the test must not delete it.
    bodies->setBody(body);
    EXPECT_EQ(bodies->body(), body);

    TevbStorageHaloedLines lines;
    EXPECT_EQ(lines.getFirstVersion(), 33);
    EXPECT_EQ(TevbStorageHaloedLines::desc()->myParent()->name(), "TevGraphicsStorage");
    lines.setHaloedLines(new TevbHaloedLines);
    lines.haloedLines()->appendLine(new TevbHaloedLine);
    // Replaces a set that holds one line with an empty one, so a count of 0 shows that the new set
    // is in place.
    lines.setHaloedLines(new TevbHaloedLines);
    EXPECT_EQ(lines.haloedLines()->lineCount(), 0);
}

} // namespace

} // namespace geometry_acisbody_test
