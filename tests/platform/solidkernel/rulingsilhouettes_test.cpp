// The rulings a part of a cylinder shows as silhouettes where one falls on an end of the face (a
// rectangular elbow's walls seen along a round view): the face's own straight edge lies there and
// is drawn with the edges, so the ruling is left out, whatever the round-off of the view and
// wherever the body stands.

#include "support.h"

#include "solidkernel/transf.h"
#include "support/generated.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

namespace rulingsilhouettes_test {

namespace {

// A quarter of a cylinder of radius 1 and height 2 about Z (x, y >= 0), carried by placed: its
// round face runs from the ruling along +X to the ruling along +Y.
BodyPtr quarterCylinder(const transf& placed = transf()) {
    BODY* raw = nullptr;
    EXPECT_TRUE(api_solid_cylinder_cone({0, 0, 0}, {0, 0, 2}, 1, 1, 1, nullptr, raw).ok());
    BodyPtr body(raw);
    EXPECT_TRUE(api_intersect(makeBlock({0, 0, -1}, {3, 3, 3}).release(), raw).ok());
    EXPECT_TRUE(api_apply_transf(raw, placed).ok());
    return body;
}

// How many silhouette edges the faces of body show seen along view.
int rulingsAlong(BODY* body, const ZkGeVector3d& view) {
    int found = 0;
    forEachSilhouettePiece(body, view, [&](const std::vector<ZkGePoint3d>&) { ++found; });
    return found;
}

// Views of the quarter and how many rulings each shows: along Y and along X its rulings fall on
// the face's ends (shown by its edges), obliquely on its middle, along a view through the face's
// gap (the other half turn) on neither end.
struct RoundView {
    const char* name;
    ZkGeVector3d view;
    int rulings;
};
const RoundView kRoundViews[] = {
    {"along Y (a ruling on the +X end)", {0, 1, 0}, 0},
    {"along -Y", {0, -1, 0}, 0},
    {"along X (a ruling on the +Y end)", {1, 0, 0}, 0},
    {"along X, from above", {1, 0, -1}, 0},
    {"across the middle", {-1, 1, 0}, 1},
    {"across the middle, from below", {1, -1, 0.5}, 1},
};

} // namespace

// Each round view, and the same turned off it by a round-off either way (as a view taken through
// a placement comes): a ruling on an end is never drawn, one in the middle always once.
TEST(RulingSilhouettes, ARulingOnAnEndOfAPartCylinderIsLeftToTheFacesEdge) {
    BodyPtr quarter = quarterCylinder();
    for (const RoundView& c : kRoundViews)
        for (const double tilt : {0.0, 1e-16, -1e-16, 3e-15, -7e-16}) {
            SCOPED_TRACE(::testing::Message() << c.name << ", tilted " << tilt);
            const ZkGeVector3d view = (c.view + ZkGeVector3d(tilt, -tilt, tilt)).normal();
            EXPECT_EQ(rulingsAlong(quarter.get(), view), c.rulings);
        }
}

// The quarter turned about any axis and moved out to 1e7, seen along a round view carried with
// it: it shows the rulings it shows at the origin.
RC_GTEST_PROP(RulingSilhouettes, APartCylinderShowsTheSameRulingsWhereverItStands, ()) {
    const RoundView& c =
        *rc::gen::elementOf(std::vector<RoundView>(std::begin(kRoundViews), std::end(kRoundViews)));
    const double q = M_PI / 2;
    const double turn = *roundOr({0.0, q, 2 * q, -q, 0.7}, between(-4 * q, 4 * q));
    const ZkGeVector3d axis =
        *roundOrAnyDirection({{1, 0, 0}, {0, 0, 1}, ZkGeVector3d(-1, -1, -1).normal()});
    const double x = *coordinate(1e7), y = *coordinate(1e7), z = *coordinate(1e7);
    std::ostringstream out;
    out.precision(17);
    out << c.name << ", turned " << turn << " about (" << axis.x << ", " << axis.y << ", " << axis.z
        << "), moved to (" << x << ", " << y << ", " << z << ")";
    RC_LOG() << out.str();
    const transf placed = rotate_transf(turn, axis) * translate_transf({x, y, z});
    BodyPtr quarter = quarterCylinder(placed);
    RC_ASSERT(rulingsAlong(quarter.get(), placed.apply(c.view.normal())) == c.rulings);
}

} // namespace rulingsilhouettes_test
