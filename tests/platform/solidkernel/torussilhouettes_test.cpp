// The silhouettes of a torus face (a round run along an arc, a ring): where the surface's normal
// is perpendicular to the view, cut to the face, found wherever the body stands and whichever way
// it is seen.

#include "support.h"

#include "solidkernel/transf.h"
#include "support/generated.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace torussilhouettes_test {

namespace {

// The silhouette pieces of every face of a body seen along view: how many, their length and
// their faceted points.
struct Seen {
    int pieces = 0;
    double length = 0;
    std::vector<ZkGePoint3d> points;
};

Seen silhouettesAlong(BODY* body, const ZkGeVector3d& view) {
    Seen seen;
    forEachSilhouettePiece(body, view, [&](const std::vector<ZkGePoint3d>& points) {
        for (size_t j = 0; j < points.size(); ++j) {
            if (j > 0) seen.length += points[j].distanceTo(points[j - 1]);
            seen.points.push_back(points[j]);
        }
        ++seen.pieces;
    });
    return seen;
}

transf placedAt(double turn, const ZkGeVector3d& axis, const ZkGeVector3d& offset) {
    return rotate_transf(turn, axis) * translate_transf(offset);
}

// A run along an arc far from the origin, seen from (1,-1,1) carried with it: its tube shows
// both of its sides (the outer and inner branch of the torus's silhouette) at every placement,
// each point of them where the normal is perpendicular to the view, and as long as at the origin.
TEST(TorusSilhouettes, ARunAlongAnArcShowsBothSidesOfItsTubeWhereverItStands) {
    const ZkGeVector3d view = ZkGeVector3d(-1, 1, -1).normal();
    ArcTube reference;
    const Seen canonical = silhouettesAlong(reference.make().get(), view);
    ASSERT_EQ(canonical.pieces, 2);
    ASSERT_GT(canonical.length, 2 * (5 - 0.5) * M_PI / 3);
    for (int k = 0; k < 10; ++k) {
        SCOPED_TRACE(k);
        ArcTube tube = reference;
        tube.placed = placedAt(0.37 * k, {0, 0, 1}, {1.3e5 * k, -0.91e5 * k, 30});
        BodyPtr body = tube.make();
        const ZkGeVector3d carried = tube.placed.apply(view);
        const Seen seen = silhouettesAlong(body.get(), carried);
        EXPECT_EQ(seen.pieces, 2);
        EXPECT_NEAR(seen.length, canonical.length, 1e-6 * canonical.length);
        for (const ZkGePoint3d& p : seen.points)
            ASSERT_NEAR(tube.normalAt(p).dotProduct(carried), 0, 2e-3);
    }
}

// Views that meet the torus's particular cases: along its axis (its outer and inner rims), in
// its plane across the tube (the top and bottom of the tube, joined along the meridian seen
// edge-on where that lies within the face) and in its plane along an end (where the meridian
// seen edge-on is the face's end, drawn with its edges). Each case has its count and length, the
// same when the view is turned off its round value by a round-off either way.
TEST(TorusSilhouettes, RoundViewsShowTheirClosedFormSilhouettes) {
    const double R = 5, r = 0.5, third = M_PI / 3;
    struct Case {
        const char* name;
        double angle;
        ZkGeVector3d view;
        double length;
    };
    // The ring turns from +X about +Y, so towards -Z.
    const Case cases[] = {
        {"along the axis", third, {0, 1, 0}, (R + r) * third + (R - r) * third},
        {"whole ring along the axis", 2 * M_PI, {0, -1, 0}, 2 * M_PI * (R + r + R - r)},
        {"in its plane, across its middle",
         third,
         {std::sin(third / 2), 0, std::cos(third / 2)},
         2 * R * third + 2 * M_PI * r},
        {"in its plane, along its start", third, {0, 0, 1}, 2 * R * third},
        {"in its plane, along its end",
         third,
         {std::sin(third), 0, std::cos(third)},
         2 * R * third},
        {"whole ring in its plane", 2 * M_PI, {1, 0, 0}, 2 * 2 * M_PI * R + 2 * 2 * M_PI * r},
    };
    for (const Case& c : cases)
        for (const double tilt : {0.0, 1e-16, -1e-16, 3e-15}) {
            SCOPED_TRACE(::testing::Message() << c.name << ", tilted " << tilt);
            ArcTube tube;
            tube.angle = c.angle;
            const ZkGeVector3d view = (c.view + ZkGeVector3d(tilt, tilt, tilt)).normal();
            const Seen seen = silhouettesAlong(tube.make().get(), view);
            EXPECT_EQ(seen.pieces, 2);
            EXPECT_NEAR(seen.length, c.length, 1e-3 * c.length);
            for (const ZkGePoint3d& p : seen.points)
                ASSERT_NEAR(tube.normalAt(p).dotProduct(view), 0, 2e-3);
        }
}

rc::Gen<ZkGeVector3d> direction() {
    const double s = 1 / std::sqrt(3.0);
    const std::vector<ZkGeVector3d> rounds{{1, 0, 0},  {0, 1, 0},  {0, 0, 1},  {0, 0, -1},
                                           {0, -1, 0}, {s, -s, s}, {-s, s, -s}};
    return roundOrAnyDirection(rounds);
}

struct GeneratedTube {
    ArcTube tube;
    ZkGeVector3d view;
    std::string described;
};

rc::Gen<GeneratedTube> tubes() {
    const double q = M_PI / 2;
    return rc::gen::apply(
        [](double major, double fat, double angle, bool right, double turn,
           const ZkGeVector3d& axis, double x, double y, double z, const ZkGeVector3d& view) {
            GeneratedTube g;
            g.tube.major = major;
            g.tube.minor = fat * major;
            g.tube.angle = right ? -angle : angle;
            g.tube.placed = placedAt(turn, axis, {x, y, z});
            g.view = view;
            std::ostringstream out;
            out.precision(17);
            out << "major " << major << ", minor " << g.tube.minor << ", angle " << g.tube.angle
                << ", turned " << turn << " about (" << axis.x << ", " << axis.y << ", " << axis.z
                << "), moved to (" << x << ", " << y << ", " << z << "), view (" << view.x << ", "
                << view.y << ", " << view.z << ")";
            g.described = out.str();
            return g;
        },
        roundOr({0.1, 1, 5, 20, 100, 1000}, between(0.1, 1e3, true)),
        roundOr({0.05, 0.1, 0.25, 0.5}, between(0.01, 0.9)),
        roundOr({q / 2, q, 2 * q, 3 * q, 4 * q}, between(1e-2, 4 * q)), rc::gen::arbitrary<bool>(),
        roundOr({0.0, q, 2 * q, -q, 0.7}, between(-4 * q, 4 * q)), direction(), coordinate(),
        coordinate(), coordinate(), direction());
}

RC_GTEST_PROP(TorusSilhouettes, ATubesSilhouettesAreTheSameWhereverItStands, ()) {
    const GeneratedTube g = *tubes();
    RC_LOG() << g.described;
    ArcTube reference = g.tube;
    reference.placed = transf();
    const Seen canonical = silhouettesAlong(reference.make().get(), g.view);
    RC_ASSERT(canonical.pieces > 0);
    RC_ASSERT(canonical.length > 0.0);
    const ZkGeVector3d carried = g.tube.placed.apply(g.view);
    const Seen seen = silhouettesAlong(g.tube.make().get(), carried);
    RC_ASSERT(seen.pieces == canonical.pieces);
    const ZkGePoint3d moved = g.tube.placed.apply(ZkGePoint3d(0, 0, 0));
    const double far = std::max({std::fabs(moved.x), std::fabs(moved.y), std::fabs(moved.z)});
    RC_ASSERT(std::fabs(seen.length - canonical.length) <= 1e-5 * canonical.length + 1e-9 * far);
    // A point of a chord lies off the curve by the trace's sag at most, which turns the normal
    // by that over the tube's radius.
    const double slack = 2e-3 + 2e-4 * (g.tube.major + g.tube.minor) / g.tube.minor;
    for (const ZkGePoint3d& p : seen.points)
        RC_ASSERT(std::fabs(g.tube.normalAt(p).dotProduct(carried)) <= slack);
}

} // namespace

} // namespace torussilhouettes_test
