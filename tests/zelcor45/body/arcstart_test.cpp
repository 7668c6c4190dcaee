// Bodies laid along an arc whose angles do not start at 0 (a reversed arc runs from its old end
// angle, an arc may start anywhere round its circle): each profile stands across the arc where it
// is laid, so the body is the one the same arc gives when its angles start at 0.

#include "zelcor45/body/acisbody.h"

#include "tevbase/profile.h"
#include "zk/ge/circarc3d.h"
#include "support/generated.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <cmath>
#include <iomanip>

namespace body_arcstart_test {

namespace {

constexpr double kPi = 3.14159265358979323846;

enum class Operation { skinAlongPath, coveredSweep, skinOfTwo };

const char* nameOf(Operation op) {
    switch (op) {
    case Operation::skinAlongPath:
        return "skin along the path";
    case Operation::coveredSweep:
        return "covered sweep";
    case Operation::skinOfTwo:
        return "skin of two";
    }
    return "";
}

// The body the operation builds along the arc from a circle of radius r to one of r * grow (the
// covered sweep keeps the first): its volume, or -1 where it builds no solid.
double volumeAlong(Operation op, const ZkGeCircArc3d& arc, double r, double grow) {
    TevProfile first, last;
    if (first.makeCircle(r) != Zkad::eOk || last.makeCircle(r * grow) != Zkad::eOk) return -1;
    ZelcorAcisBody body;
    Zkad::ErrorStatus es = Zkad::eInvalidInput;
    switch (op) {
    case Operation::skinAlongPath:
        es = body.createSkinAlongPath(&arc, &first, 0.0, &last, 0.0, nullptr);
        break;
    case Operation::coveredSweep:
        es = body.sweepCoveredProfile(&arc, &first, nullptr);
        break;
    case Operation::skinOfTwo:
        es = body.createSkin(&arc, arc.startPoint(), &first, 0.0, &last, 0.0);
        break;
    }
    if (es != Zkad::eOk || !body.isSolid()) return -1;
    return body.getVolume();
}

// The arc about centre with the normal and reference vector given, through `sweep` from the
// start angle; reversed (run from its end to its start) when asked.
ZkGeCircArc3d arcOf(const ZkGePoint3d& centre, const ZkGeVector3d& normal, const ZkGeVector3d& ref,
                    double radius, double start, double sweep, bool reversed) {
    ZkGeCircArc3d arc(centre, normal, ref, radius, start, start + sweep);
    if (reversed) arc.reverseParam();
    return arc;
}

} // namespace

// A circle of radius 1 round a quarter-and-more of a circle of radius 10: laid on the arc as it
// starts at 0, and on the same stretch of circle with its angles from 0.3, and reversed.
TEST(ZelcorArcStart, ProfilesStandAcrossTheArcWhereverItsAnglesStart) {
    const ZkGePoint3d centre(5000, 3000, 0);
    const ZkGeVector3d z = ZkGeVector3d::kZAxis, x = ZkGeVector3d::kXAxis;
    // The reference vector turned back by 0.3, so that the arc from 0.3 covers the same points.
    ZkGeVector3d back = x;
    back.rotateBy(-0.3, z);
    const ZkGeCircArc3d plain = arcOf(centre, z, x, 10, 0.0, 2.0, false);
    for (Operation op : {Operation::skinAlongPath, Operation::coveredSweep, Operation::skinOfTwo}) {
        SCOPED_TRACE(nameOf(op));
        const double reference =
            volumeAlong(op, plain, 1.0, op == Operation::coveredSweep ? 1 : 1.5);
        // The reference is a solid of the profile's size along the arc: its volume is of the
        // order of the circle's area times the arc's length (Pappus; the skin of two lofts
        // straight between its end sections, a chord's length).
        ASSERT_GT(reference, 0.5 * kPi * 10 * 2.0);
        const struct {
            const char* what;
            ZkGeCircArc3d arc;
        } cases[] = {
            {"from 0.3", arcOf(centre, z, back, 10, 0.3, 2.0, false)},
            {"reversed", arcOf(centre, z, x, 10, 0.0, 2.0, true)},
            {"reversed, turning right", arcOf(centre, -z, x, 10, 0.0, 2.0, true)},
        };
        for (const auto& c : cases) {
            ASSERT_GT(std::fabs(c.arc.startAng()), 0.1) << c.what;
            EXPECT_NEAR(volumeAlong(op, c.arc, 1.0, op == Operation::coveredSweep ? 1 : 1.5),
                        reference, 1e-4 * reference)
                << c.what;
        }
    }
}

// Arcs of radius 1 to 100 in any plane, turning either way, anywhere out to 1e7, their angles
// starting anywhere round the circle, reversed or not: each body has the volume of the same
// operation along the arc about the origin whose angles start at 0.
RC_GTEST_PROP(ZelcorArcStart, BodiesAlongAnArcDoNotHangOnWhereItsAnglesStart, ()) {
    const double q = kPi / 2;
    const Operation op =
        *rc::gen::element(Operation::skinAlongPath, Operation::coveredSweep, Operation::skinOfTwo);
    const ZkGePoint3d centre(*coordinate(1e7), *coordinate(1e7), *coordinate(1e7));
    const ZkGeVector3d normal = *planeNormal();
    const double radius = *roundOr({1, 10, 100}, between(1, 100, true));
    const double sweep = *roundOr({q, 2 * q, 3 * q}, between(0.3, 3 * q));
    const double start = *roundOr({0.0, q, 2 * q, 3 * q}, between(0, 4 * q));
    const bool reversed = *rc::gen::arbitrary<bool>();
    const double r = radius * *roundOr({0.1, 0.05}, between(0.01, 0.2));
    const double grow =
        op == Operation::coveredSweep ? 1.0 : *roundOr({1.0, 1.2}, between(0.8, 1.5));
    RC_TAG(nameOf(op));
    RC_LOG() << std::setprecision(17) << nameOf(op) << ": centre (" << centre.x << ", " << centre.y
             << ", " << centre.z << "), normal (" << normal.x << ", " << normal.y << ", "
             << normal.z << "), radius " << radius << ", from " << start << " through " << sweep
             << (reversed ? ", reversed" : "") << "; circle " << r << " grown " << grow << "\n";
    const double atOrigin = volumeAlong(op,
                                        arcOf(ZkGePoint3d::kOrigin, ZkGeVector3d::kZAxis,
                                              ZkGeVector3d::kXAxis, radius, 0.0, sweep, false),
                                        r, grow);
    RC_PRE(atOrigin > 0.0);
    const double placed = volumeAlong(
        op, arcOf(centre, normal, normal.perpVector(), radius, start, sweep, reversed), r, grow);
    RC_LOG() << "volume about the origin " << atOrigin << ", placed " << placed << "\n";
    RC_ASSERT(placed > 0.0);
    // The kernel fits a skin afresh in each plane (a few parts in a million apart); far out the
    // volume also carries the round-off of the coordinates times the body's surface. A profile
    // laid askew misses by a tenth or more.
    const double reach =
        std::max({std::fabs(centre.x), std::fabs(centre.y), std::fabs(centre.z), radius});
    const double tol = 1e-4 * atOrigin + 1e-9 * reach * radius * sweep * 8 * r * grow;
    RC_ASSERT(std::fabs(placed - atOrigin) <= tol);
}

} // namespace body_arcstart_test
