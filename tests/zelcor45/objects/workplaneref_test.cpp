// A reference work plane on a modifier's face: its outline is the face, along the reference
// plane's normal (the far face of a run) and against it (the face the run stands on), for runs
// facing any world axis, far from the origin, turned about their normal by quarter turns, with
// their profile about the reference origin (four corners tie for nearest) or off it.
#include "structure_support.h"
#include "support/generated.h"
#include "zelcor45/objects/modifier.h"
#include "zelcor45/objects/workplaneref.h"
#include "zk/db/database.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <vector>

namespace objects_workplaneref_test {

using namespace structure;

namespace {

constexpr double kPi = 3.14159265358979323846;

// A work plane facing one of the world's axes (0..5: +X, -X, +Y, -Y, +Z, -Z), turned by
// quarters about its normal, at a point.
struct Facing {
    int axis = 4;
    int quarters = 0;
    ZkGePoint3d at;
    ZkGeMatrix3d matrix() const {
        static const ZkGeMatrix3d toAxis[6] = {
            ZkGeMatrix3d::rotation(kPi / 2, ZkGeVector3d::kYAxis),
            ZkGeMatrix3d::rotation(-kPi / 2, ZkGeVector3d::kYAxis),
            ZkGeMatrix3d::rotation(-kPi / 2, ZkGeVector3d::kXAxis),
            ZkGeMatrix3d::rotation(kPi / 2, ZkGeVector3d::kXAxis),
            ZkGeMatrix3d::kIdentity,
            ZkGeMatrix3d::rotation(kPi, ZkGeVector3d::kXAxis)};
        return ZkGeMatrix3d::translation(at.asVector()) * toAxis[axis] *
               ZkGeMatrix3d::rotation(quarters * kPi / 2, ZkGeVector3d::kZAxis);
    }
};

// A run w x h (from corner, in the plane's coordinates) extruded by length, and a reference
// plane on its face along or against the plane's normal.
struct FaceCase {
    Facing facing;
    ZkGePoint2d corner;
    double w = 4, h = 2, length = 10;
    bool along = true;
};
std::ostream& operator<<(std::ostream& os, const FaceCase& c) {
    return os << "plane facing " << c.facing.axis << " turned " << c.facing.quarters
              << " quarters at (" << c.facing.at.x << ", " << c.facing.at.y << ", " << c.facing.at.z
              << "); rectangle " << c.w << " x " << c.h << " from (" << c.corner.x << ", "
              << c.corner.y << "), length " << c.length << (c.along ? ", along" : ", against");
}

struct Box {
    ZkGePoint3d lo{1e300, 1e300, 1e300}, hi{-1e300, -1e300, -1e300};
    void add(const ZkGePoint3d& p) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    double distanceTo(const Box& o) const {
        return std::max({std::fabs(lo.x - o.lo.x), std::fabs(lo.y - o.lo.y),
                         std::fabs(lo.z - o.lo.z), std::fabs(hi.x - o.hi.x),
                         std::fabs(hi.y - o.hi.y), std::fabs(hi.z - o.hi.z)});
    }
};
std::ostream& operator<<(std::ostream& os, const Box& b) {
    return os << "(" << b.lo.x << ", " << b.lo.y << ", " << b.lo.z << ")-(" << b.hi.x << ", "
              << b.hi.y << ", " << b.hi.z << ")";
}

struct Outcome {
    bool placed = false;
    Box face, outline;
};

// The run's box face the reference plane takes (the corners of the modifier's box farthest
// along the direction) and the reference plane's outline.
Outcome place(const FaceCase& c) {
    ParametricDrawing d;
    d.data();
    const ZkGeMatrix3d m = c.facing.matrix();
    const ZkDbObjectId plane = addPlane(d.drawing, m);
    const ZkDbObjectId run =
        addExtrusion(d.drawing, addRectangle(d.drawing, plane, c.corner, c.w, c.h), c.length);
    auto* ref = new TevbDbColWorkPlaneRef;
    ref->setReferenceWorkPlaneId(plane);
    ref->setAlongNormal(c.along);
    const ZkDbObjectId id = d.drawing.appendToModelSpace(ref);
    Outcome out;
    {
        ZkDbObjectPointer<TevbDbColWorkPlaneRef> r(id, ZkDb::kForWrite);
        if (r->setModifierId(run) != Zkad::eOk) return out;
    }
    std::vector<ZkGePoint3d> box;
    {
        ZkDbObjectPointer<TevbDbColModifier> mod(run, ZkDb::kForRead);
        if (mod->getExtentsPoints(box) != Zkad::eOk || box.size() != 8) return out;
    }
    ZkGeVector3d d3 = ZkGeVector3d(ZkGeVector3d::kZAxis).transformBy(m);
    if (!c.along) d3 = -d3;
    double far = -1e300;
    for (const ZkGePoint3d& p : box)
        far = std::max(far, p.asVector().dotProduct(d3));
    const double tol = 1e-6 * c.length;
    for (const ZkGePoint3d& p : box)
        if (p.asVector().dotProduct(d3) >= far - tol) out.face.add(p);
    ZkDbObjectPointer<TevbDbColWorkPlaneRef> r(id, ZkDb::kForRead);
    const std::vector<ZkGePoint3d> corners = r->corners();
    if (corners.size() != 4) return out;
    for (const ZkGePoint3d& p : corners)
        out.outline.add(p);
    out.placed = true;
    return out;
}

double toleranceOf(const FaceCase& c) {
    return 1e-9 * std::max({c.w, c.h, c.length}) + 1e-12 * c.facing.at.asVector().length();
}

} // namespace

// Against the normal with the profile about the reference origin, the four corners of the face
// tie for nearest; with the profile on the far side of the origin, the corner nearest to it is
// the face's highest. The outline is the face all the same.
TEST(WorkPlaneRefFace, TheOutlineIsTheFace) {
    const ZkGePoint3d far(1e6, -7e5, 3e5);
    const std::vector<FaceCase> cases = {
        {{4, 0, {}}, {-2, -1}, 4, 2, 10, false},   {{4, 0, {}}, {-2, -1}, 4, 2, 10, true},
        {{4, 0, {}}, {-6, -5}, 4, 2, 10, true},    {{5, 1, far}, {-2, -1}, 4, 2, 10, false},
        {{0, 0, far}, {-2, -1}, 4, 2, 10, false},  {{1, 3, {}}, {-2, -1}, 4, 2, 10, false},
        {{2, 2, far}, {-3, -0.5}, 6, 1, 3, false}, {{3, 1, {}}, {-7, -3}, 6, 1, 3, true},
    };
    for (const FaceCase& c : cases) {
        const Outcome o = place(c);
        ASSERT_TRUE(o.placed) << c;
        EXPECT_LE(o.outline.distanceTo(o.face), toleranceOf(c))
            << c << ": outline " << o.outline << ", face " << o.face;
    }
}

RC_GTEST_PROP(WorkPlaneRefFaceProperty, TheOutlineIsTheFace, ()) {
    FaceCase c;
    c.facing.axis = *anyIn(0, 6);
    c.facing.quarters = *anyIn(0, 4);
    c.facing.at = {*coordinate(1e7), *coordinate(1e7), *coordinate(1e7)};
    const auto size = [] { return roundOr({0.5, 1, 2, 4, 10, 100}, between(0.1, 1e4, true)); };
    c.w = *size();
    c.h = *size();
    c.length = *size();
    // The profile about the origin (the face's corners tie), from it, or off it either way.
    c.corner = {c.w * *roundOr({-0.5, 0.0, -1.0, -3.0}, between(-3, 2)),
                c.h * *roundOr({-0.5, 0.0, -1.0, -3.0}, between(-3, 2))};
    c.along = *rc::gen::arbitrary<bool>();
    RC_LOG() << c << "\n";
    const Outcome o = place(c);
    RC_ASSERT(o.placed);
    RC_LOG() << "outline " << o.outline << ", face " << o.face << "\n";
    RC_ASSERT(o.outline.distanceTo(o.face) <= toleranceOf(c));
}

} // namespace objects_workplaneref_test
