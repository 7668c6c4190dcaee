// A taper skinned round an arc builds alike wherever the arc stands: far from the origin as at
// it, with the same volume.

#include "tessaly45/geometry/sweepbody.h"

#include "tessaly45/geometry/acisbody.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tevbase/profile.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/matrix3d.h"
#include "support/generated.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <memory>

namespace geometry_arcskinfar_test {

namespace {

constexpr double kPi = M_PI;

// A centred taper from a section w1 x h1 to w2 x h2 (round where the width is the height).
struct Taper {
    double w1, h1, w2, h2;
};

std::unique_ptr<TevProfile> section(double w, double h) {
    auto p = std::make_unique<TevProfile>();
    const Zkad::ErrorStatus es = w == h ? p->makeCircle(w / 2) : p->makeEllipse(w, h);
    EXPECT_EQ(es, Zkad::eOk);
    return p;
}

// Builds the taper round the arc; the body's volume, or -1 where it is not built as a solid.
double taperVolume(const Taper& t, const ZkGePoint3d& centre, const ZkGeVector3d& normal,
                   const ZkGeVector3d& up, const ZkGeVector3d& start, double radius,
                   double angle) {
    TevbGeCurveSweep s;
    std::unique_ptr<ZkGeCurve3d> arc =
        std::make_unique<ZkGeCircArc3d>(centre, normal, start, radius, 0.0, angle);
    if (s.setPathFromCurve(arc, up) != Zkad::eOk) return -1;
    if (s.setStartProfile(section(t.w1, t.h1)) != Zkad::eOk) return -1;
    if (s.setEndProfile(section(t.w2, t.h2)) != Zkad::eOk) return -1;
    TevbAcisBody body;
    if (tevbBuildSweepBody(&body, 2, nullptr, s, ZkGeMatrix3d(), 0.0) != Zkad::eOk) return -1;
    if (!body.isSolid()) return -1;
    return body.getVolume();
}

// The x axis turned by the angle about the z axis, as a user's start direction is drawn.
ZkGeVector3d turned(double angle) {
    ZkGeVector3d v = ZkGeVector3d::kXAxis;
    return v.rotateBy(angle, ZkGeVector3d::kZAxis);
}

} // namespace

// Tapers round arcs far out that once took the process down in the kernel's smoothed skin: each
// builds, with the volume of the same taper round the arc about the origin.
TEST(ArcSkinFar, TaperFarOutBuildsAsAtTheOrigin) {
    struct Case {
        Taper taper;
        ZkGePoint3d centre;
        ZkGeVector3d start;
        double radius, angle;
    };
    const Case cases[] = {
        {{1, 0.5, 1.2, 0.6},
         ZkGePoint3d(-81331, 38051.5, 0),
         ZkGeVector3d(-0.90987620341005748, 0.41487985546191519, 0),
         10,
         3 * kPi / 2},
    };
    for (const Case& c : cases) {
        const ZkGeVector3d normal = -ZkGeVector3d::kZAxis;
        const double atOrigin =
            taperVolume(c.taper, ZkGePoint3d::kOrigin, normal, normal, c.start, c.radius, c.angle);
        // The reference builds, with a body of the size the sections sweep.
        ASSERT_GT(atOrigin, 0.0);
        const double far =
            taperVolume(c.taper, c.centre, normal, normal, c.start, c.radius, c.angle);
        ASSERT_GT(far, 0.0);
        EXPECT_NEAR(far, atOrigin, 1e-6 * atOrigin);
    }
}

// Tapers round long arcs about the origin (the last took the process down in the kernel's smoothed
// skin): each builds as a solid with the volume its sections sweep round the arc.
TEST(ArcSkinFar, TaperAtTheOriginBuilds) {
    struct Case {
        Taper taper;
        ZkGeVector3d normal, up, start;
        double radius, angle;
    };
    const Case cases[] = {
        {{82.316, 82.316, 65.853, 65.853},
         -ZkGeVector3d::kZAxis,
         ZkGeVector3d::kZAxis,
         turned(kPi),
         740.16,
         3.444},
        {{45.678, 22.839, 54.814, 27.407},
         ZkGeVector3d::kZAxis,
         -ZkGeVector3d::kZAxis,
         turned(kPi / 2),
         456.78,
         kPi},
        {{11.574063371267538, 7.5823568420626515, 13.888876045521046, 9.0988282104751814},
         ZkGeVector3d::kZAxis,
         -ZkGeVector3d::kZAxis,
         ZkGeVector3d(-0.69612436831341229, -0.71792121005041543, 0),
         404.47820288184175,
         3 * kPi / 2},
    };
    for (const Case& c : cases) {
        const double volume =
            taperVolume(c.taper, ZkGePoint3d::kOrigin, c.normal, c.up, c.start, c.radius, c.angle);
        // The section's sizes run evenly round the arc, its middle on it.
        const double dw = c.taper.w2 - c.taper.w1, dh = c.taper.h2 - c.taper.h1;
        const double meanArea =
            kPi / 4 *
            (c.taper.w1 * c.taper.h1 + (c.taper.w1 * dh + c.taper.h1 * dw) / 2 + dw * dh / 3);
        const double swept = meanArea * c.radius * c.angle;
        EXPECT_NEAR(volume, swept, 0.01 * swept) << c.radius;
    }
}

// Round and oval tapers of the sizes users draw round arcs of radius 1 to 1000 anywhere out to 1e7
// build as solids with the volume of the same taper round the arc about the origin.
RC_GTEST_PROP(ArcSkinFar, TaperBuildsFarOutAsAtTheOrigin, ()) {
    const double q = kPi / 2;
    const ZkGePoint3d centre(*coordinate(1e7), *coordinate(1e7), *coordinate(1e7));
    const ZkGeVector3d normal = *rc::gen::element(ZkGeVector3d::kZAxis, -ZkGeVector3d::kZAxis);
    const ZkGeVector3d up = *rc::gen::element(normal, -normal);
    ZkGeVector3d start = ZkGeVector3d::kXAxis;
    start.rotateBy(*roundOr({0.0, q, 2 * q, 3 * q}, between(0, 4 * q)), ZkGeVector3d::kZAxis);
    const double radius = *roundOr({1, 10, 100, 1000}, between(1, 1000, true));
    const double angle = *roundOr({q, 2 * q, 3 * q}, between(0.5, 4 * q - 0.05));
    const bool round = *rc::gen::arbitrary<bool>();
    const double w1 = radius * *roundOr({0.2, 0.1, 0.05}, between(0.01, 0.2));
    const double aspect = round ? 1.0 : *roundOr({0.5}, between(0.3, 0.9));
    const double grow = *roundOr({0.8, 1.2}, between(0.7, 1.5));
    const Taper taper{w1, w1 * aspect, w1 * grow, w1 * grow * aspect};
    RC_TAG(round ? "round" : "oval");
    RC_LOG() << std::setprecision(17) << "centre (" << centre.x << ", " << centre.y << ", "
             << centre.z << "), normal z " << normal.z << ", up z " << up.z << ", start ("
             << start.x << ", " << start.y << "), radius " << radius << ", angle " << angle
             << "; " << taper.w1 << " x " << taper.h1 << " to " << taper.w2 << " x " << taper.h2
             << "\n";
    const double atOrigin =
        taperVolume(taper, ZkGePoint3d::kOrigin, normal, up, start, radius, angle);
    RC_PRE(atOrigin > 0.0);
    const double far = taperVolume(taper, centre, normal, up, start, radius, angle);
    RC_LOG() << "volume at the origin " << atOrigin << ", far out " << far << "\n";
    RC_ASSERT(far > 0.0);
    // The volume is read off the faces far out: its round-off follows the placement's size
    // times the body's surface (about the path's length times the section's girth).
    const double reach = std::max({std::fabs(centre.x), std::fabs(centre.y), std::fabs(centre.z),
                                   radius});
    const double girth = 2 * std::max(taper.w1, taper.w2);
    const double tol = 1e-6 * atOrigin + 1e-9 * reach * radius * angle * girth;
    RC_ASSERT(std::fabs(far - atOrigin) <= tol);
}

} // namespace geometry_arcskinfar_test
