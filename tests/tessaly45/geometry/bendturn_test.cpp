// Bodies swept along a bend, whichever way it turns: a bend turning right is the bend turning
// left mirrored, and a member built along the reversed path is the same solid.

#include "tessaly45/geometry/sweepbody.h"

#include "tessaly45/geometry/acisbody.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tevbase/profile.h"
#include "tevmodeler/body.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/matrix3d.h"
#include "support/generated.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace geometry_bendturn_test {

namespace {

constexpr double kPi = M_PI;

// A circular arc: centre, normal (the arc runs counter-clockwise about it), the direction from
// the centre to its start, radius and included angle.
struct Bend {
    ZkGePoint3d centre;
    ZkGeVector3d normal;
    ZkGeVector3d start;
    double radius = 1.0;
    double angle = kPi / 2;

    ZkGeVector3d tangentAtStart() const { return normal.crossProduct(start); }
    // The same bend turning the other way: the arc about the negated normal from the same start,
    // the mirror image in the plane through the centre across the start tangent.
    Bend turnedTheOtherWay() const { return {centre, -normal, start, radius, angle}; }
    // The same arc run from its end back to its start.
    Bend reversed() const {
        ZkGeVector3d end = start;
        end.rotateBy(angle, normal);
        return {centre, -normal, end, radius, angle};
    }
    // A point mirrored in the plane through the centre across the start tangent.
    ZkGePoint3d mirrored(const ZkGePoint3d& p) const {
        const ZkGeVector3d t = tangentAtStart().normal();
        return p - t * (2 * (p - centre).dotProduct(t));
    }
    std::string describe() const {
        std::ostringstream out;
        out.precision(17);
        out << "centre (" << centre.x << ", " << centre.y << ", " << centre.z << "), normal ("
            << normal.x << ", " << normal.y << ", " << normal.z << "), start (" << start.x << ", "
            << start.y << ", " << start.z << "), radius " << radius << ", angle " << angle;
        return out.str();
    }
};

// A centred profile: a circle of diameter width, or a width x height rectangle.
struct Section {
    bool round = true;
    double width = 1.0, height = 1.0;

    std::unique_ptr<TevProfile> make() const {
        auto p = std::make_unique<TevProfile>();
        const Zkad::ErrorStatus es =
            round ? p->makeCircle(width / 2) : p->makeRectangle(width, height);
        EXPECT_EQ(es, Zkad::eOk);
        return p;
    }
    double area() const { return round ? kPi * width * width / 4 : width * height; }
    std::string describe() const {
        std::ostringstream out;
        out.precision(17);
        out << (round ? "round " : "rectangle ") << width;
        if (!round) out << " x " << height;
        return out.str();
    }
};

// A sweep along the bend with the up vector given (an arc about its negation is stored
// reversed), from the first section to the second.
void makeSweep(TevbGeCurveSweep& sweep, const Bend& bend, const ZkGeVector3d& up,
               const Section& from, const Section& to, double fromTurn = 0.0, double toTurn = 0.0) {
    std::unique_ptr<ZkGeCurve3d> arc = std::make_unique<ZkGeCircArc3d>(
        bend.centre, bend.normal, bend.start, bend.radius, 0.0, bend.angle);
    ASSERT_EQ(sweep.setPathFromCurve(arc, up), Zkad::eOk);
    ASSERT_EQ(sweep.setStartProfile(from.make()), Zkad::eOk);
    if (to.round != from.round || to.width != from.width || to.height != from.height)
        ASSERT_EQ(sweep.setEndProfile(to.make()), Zkad::eOk);
    ASSERT_EQ(sweep.setStartRotation(fromTurn), Zkad::eOk);
    ASSERT_EQ(sweep.setEndRotation(toTurn), Zkad::eOk);
}

// What a built solid answers, measured about the bend's centre so that the figures keep their
// precision wherever the bend stands.
struct Measured {
    Zkad::ErrorStatus status = Zkad::eInvalidInput;
    bool solid = false;
    double volume = 0.0;
    ZkGePoint3d centroid;
};

Measured solidAlong(const Bend& bend, const ZkGeVector3d& up, const Section& from,
                    const Section& to, double fromTurn = 0.0, double toTurn = 0.0) {
    Measured m;
    TevbGeCurveSweep sweep;
    makeSweep(sweep, bend, up, from, to, fromTurn, toTurn);
    TevbAcisBody body;
    m.status = tevbBuildSweepBody(&body, 2, nullptr, sweep, ZkGeMatrix3d(), 0.0);
    if (m.status != Zkad::eOk || body.isNull()) return m;
    m.solid = body.isSolid();
    if (body.translateBy(ZkGePoint3d::kOrigin - bend.centre) != Zkad::eOk) return m;
    double volume = 0.0;
    ZkGePoint3d centroid;
    if (body.getCentroid(ZkGeVector3d::kZAxis, 0, volume, centroid, 0, 0) != Zkad::eOk) return m;
    m.volume = body.getVolume();
    m.centroid = centroid + (bend.centre - ZkGePoint3d::kOrigin);
    return m;
}

double facetVolumeAlong(const Bend& bend, const ZkGeVector3d& up, const Section& from,
                        const Section& to, double fromTurn, double toTurn) {
    TevbGeCurveSweep sweep;
    makeSweep(sweep, bend, up, from, to, fromTurn, toTurn);
    Facetmodeler::Body facets;
    if (tevbBuildSweepBody(&facets, 0, nullptr, sweep, ZkGeMatrix3d(), 0.0) != Zkad::eOk)
        return 0.0;
    return facets.volume();
}

// The volume of a section growing evenly from one size to the other along the arc: the
// average of the end areas and their geometric mean (exact for similar sections).
double closedFormVolume(const Bend& bend, const Section& from, const Section& to) {
    const double a = from.area(), b = to.area();
    return bend.radius * bend.angle * (a + b + std::sqrt(a * b)) / 3;
}

} // namespace

// A quarter bend of radius 10 about the origin, each kind of body the sweep builder makes along
// an arc: the revolved section (equal ends), the revolved transition (two round sizes, the end
// turned or not), the skin of two rectangles and the skin through sections placed along the arc
// (the end turned a quarter: the square looks the same, the sections do not). Turning right, as an
// arc about -Z read against the up vector (stored reversed) or with -Z up, the body is the left
// turn's mirrored; the left turn's own path run backwards (its ends exchanged) is the left turn's
// body.
TEST(BendTurningRight, SweepBodiesAreTheLeftTurnsMirrored) {
    const Bend left{{0, 0, 0}, ZkGeVector3d::kZAxis, ZkGeVector3d::kXAxis, 10.0, kPi / 2};
    const ZkGeVector3d up = ZkGeVector3d::kZAxis;
    const double q = kPi / 2;
    struct Kind {
        const char* name;
        Section from, to;
        double endTurn;
        double volume;
    } kinds[] = {
        {"revolve", {true, 2, 2}, {true, 2, 2}, 0, 5 * kPi * kPi},
        {"transition", {true, 2, 2}, {true, 4, 4}, 0, 35 * kPi * kPi / 3},
        {"transition, the end turned", {true, 2, 2}, {true, 4, 4}, q, 35 * kPi * kPi / 3},
        {"skin", {false, 2, 2}, {false, 4, 4}, 0, 140 * kPi / 3},
        {"skin through sections", {false, 2, 2}, {false, 4, 4}, q, 140 * kPi / 3},
    };
    struct Sense {
        const char* name;
        Bend bend;
        ZkGeVector3d up;
        bool mirrored;
        bool exchanged;
    } senses[] = {
        {"left turn", left, up, false, false},
        {"right turn: an arc about -Z, stored reversed", left.turnedTheOtherWay(), up, true, false},
        {"right turn: an arc about -Z with -Z up", left.turnedTheOtherWay(), -up, true, false},
        {"the left turn's arc reversed", left.reversed(), up, false, true},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        // The reference: the left turn has the closed form's volume and bends into +X +Y.
        const Measured reference = solidAlong(left, up, k.from, k.to, 0.0, k.endTurn);
        ASSERT_EQ(reference.status, Zkad::eOk);
        ASSERT_NEAR(reference.volume, k.volume, 3e-3 * k.volume);
        ASSERT_NEAR(closedFormVolume(left, k.from, k.to), k.volume, 1e-9 * k.volume);
        ASSERT_GT(reference.centroid.x, 5.0);
        ASSERT_GT(reference.centroid.y, 5.0);
        for (const Sense& s : senses) {
            SCOPED_TRACE(s.name);
            const Section& from = s.exchanged ? k.to : k.from;
            const Section& to = s.exchanged ? k.from : k.to;
            const double fromTurn = s.exchanged ? k.endTurn : 0.0;
            const double toTurn = s.exchanged ? 0.0 : k.endTurn;
            const Measured m = solidAlong(s.bend, s.up, from, to, fromTurn, toTurn);
            EXPECT_EQ(m.status, Zkad::eOk);
            EXPECT_TRUE(m.solid);
            EXPECT_NEAR(m.volume, k.volume, 3e-3 * k.volume);
            const ZkGePoint3d want =
                s.mirrored ? left.mirrored(reference.centroid) : reference.centroid;
            EXPECT_NEAR(m.centroid.distanceTo(want), 0.0, 1e-3 * left.radius)
                << "at (" << m.centroid.x << ", " << m.centroid.y << ", " << m.centroid.z << ")";
            EXPECT_NEAR(facetVolumeAlong(s.bend, s.up, from, to, fromTurn, toTurn), k.volume,
                        2e-2 * k.volume);
        }
    }
}

// A bend of radius 0.1 with a rectangle growing from 0.007 x 0.025 to 0.012 x 0.042 along it, at
// the origin and 1.4e6 from it: the closed form's volume wherever it stands (its surfaces fitted
// to the kernel's default tolerance came out 0.25% larger, at the origin for one of the two).
TEST(BendTurningRight, ATinyBendHasItsClosedFormVolumeNearAndFar) {
    const struct {
        double angle;
        Section from, to;
    } rows[] = {
        {1.8832376556925758,
         {false, 0.0069536189883947375, 0.025},
         {false, 0.011789980519672042, 0.042387929721735419}},
        {1.8832385858123137,
         {false, 0.0069537233710289005, 0.025},
         {false, 0.011790285419325978, 0.042388389608822769}},
    };
    for (const auto& row : rows) {
        const Bend near{{0, 0, 0}, ZkGeVector3d::kZAxis, ZkGeVector3d::kXAxis, 0.1, row.angle};
        Bend far = near;
        far.centre = {0, -1000000, -1000000};
        const double volume = closedFormVolume(near, row.from, row.to);
        for (const Bend& bend : {near, far}) {
            SCOPED_TRACE(bend.describe());
            const Measured m = solidAlong(bend, bend.normal, row.from, row.to);
            ASSERT_EQ(m.status, Zkad::eOk);
            EXPECT_TRUE(m.solid);
            EXPECT_NEAR(m.volume, volume, 2e-3 * volume);
        }
    }
}

// A run 0.1 across on an arc of radius 887, tilted, measured where it stands: its volume 1.6e7
// from the origin is its volume at the origin (measured about the origin, each face added a product
// of its distance and its area, and the sum came 1.2e-6 short).
TEST(BendTurningRight, ABendMeasuredWhereItStandsFarOutHasItsVolumeAtTheOrigin) {
    const Section square{false, 0.1, 0.1};
    const Bend near{{0, 0, 0}, ZkGeVector3d::kZAxis, ZkGeVector3d::kXAxis, 887.37858767885905, 2.0};
    // Tilted 0.7 about (-1,-1,-1) where it stands: no face lies along an axis.
    auto volumeWhereItStands = [&](const Bend& bend) {
        TevbGeCurveSweep sweep;
        makeSweep(sweep, bend, bend.normal, square, square);
        TevbAcisBody body;
        const ZkGeMatrix3d tilt =
            ZkGeMatrix3d::rotation(0.7, ZkGeVector3d(-1, -1, -1).normal(), bend.centre);
        EXPECT_EQ(tevbBuildSweepBody(&body, 2, nullptr, sweep, tilt, 0.0), Zkad::eOk);
        return body.getVolume();
    };
    const double volume = closedFormVolume(near, square, square);
    ASSERT_NEAR(volumeWhereItStands(near), volume, 1e-9 * volume);
    for (const ZkGePoint3d centre :
         {ZkGePoint3d(-1e7, -1e7, -8388607.5), ZkGePoint3d(3e6, -7e5, 1e6)}) {
        Bend far = near;
        far.centre = centre;
        SCOPED_TRACE(far.describe());
        EXPECT_NEAR(volumeWhereItStands(far), volume, 1e-7 * volume);
        EXPECT_NEAR(volumeWhereItStands(far.reversed()), volume, 1e-7 * volume);
    }
}

// Properties over generated bends: radii 0.1 to 1e4, included angles short of a full turn,
// normals along +Z, -Z or anywhere, centres out to 1e6, round and rectangular sections small
// against the radius; round values (integers, halves, quarter turns, axis normals) as often as
// random ones, since ties live there.
namespace {

rc::Gen<ZkGeVector3d> unitNormal() {
    const double r = 1 / std::sqrt(2.0), s = 1 / std::sqrt(3.0);
    const std::vector<ZkGeVector3d> axes{ZkGeVector3d::kZAxis, -ZkGeVector3d::kZAxis};
    const std::vector<ZkGeVector3d> rounds{
        ZkGeVector3d::kXAxis, -ZkGeVector3d::kYAxis, {r, r, 0}, {0, 0.6, 0.8}, {s, -s, s}};
    auto any = rc::gen::suchThat(
        rc::gen::map(rc::gen::tuple(between(-1, 1), between(-1, 1), between(-1, 1)),
                     [](const std::tuple<double, double, double>& v) {
                         return ZkGeVector3d(std::get<0>(v), std::get<1>(v), std::get<2>(v));
                     }),
        [](const ZkGeVector3d& v) { return v.length() > 0.1; });
    // Half the bends turn about +Z or -Z, where rectangles are generated too.
    using Weighted = std::pair<std::size_t, rc::Gen<ZkGeVector3d>>;
    return rc::gen::weightedOneOf<ZkGeVector3d>(
        {Weighted{2, rc::gen::elementOf(axes)}, Weighted{1, rc::gen::elementOf(rounds)},
         Weighted{1, rc::gen::map(any, [](const ZkGeVector3d& v) { return v.normal(); })}});
}

rc::Gen<Bend> bends() {
    const double q = kPi / 2;
    return rc::gen::apply(
        [](double x, double y, double z, const ZkGeVector3d& normal, double turn, double radius,
           double angle) {
            ZkGeVector3d start = normal.perpVector();
            start.rotateBy(turn, normal);
            return Bend{{x, y, z}, normal, start.normal(), radius, angle};
        },
        coordinate(), coordinate(), coordinate(), unitNormal(),
        roundOr({0.0, q, 2 * q, 3 * q}, between(0, 4 * q)),
        roundOr({0.1, 0.5, 1, 2.5, 10, 100, 1000, 1e4}, between(0.1, 1e4, true)),
        roundOr({q / 2, q, 2 * q, 3 * q, 0.5, 1, 2, 3, 6}, between(1e-3, 4 * q - 1e-3)));
}

// A section and the one the bend grows (or shrinks) into, as fractions of the radius.
struct Sections {
    Section from, to;
};

// Rectangles only on bends whose normal is the up axis (+Z or -Z): there each end's section
// frame follows the up vector. On a tilted bend the frame at each end comes from the plane
// placement of that end's tangent, so a rectangle turns about the path between its ends (and a
// mirrored or reversed bend turns it otherwise): only round sections are generated there.
rc::Gen<Sections> sectionsFor(const Bend& bend) {
    const double radius = bend.radius;
    const bool rectangles = bend.normal.isParallelTo(ZkGeVector3d::kZAxis);
    return rc::gen::apply(
        [radius](bool round, double w, double h, double grow) {
            Section from{round, 2 * w * radius, 2 * (round ? w : h) * radius};
            Section to = from;
            to.width *= grow;
            to.height *= grow;
            return Sections{from, to};
        },
        rectangles ? rc::gen::arbitrary<bool>() : rc::gen::just(true),
        roundOr({0.05, 0.1, 0.125, 0.25}, between(0.01, 0.25)),
        roundOr({0.05, 0.1, 0.125, 0.25}, between(0.01, 0.25)),
        roundOr({1.0, 1.0, 0.5, 2}, between(0.5, 2)));
}

// A generated bend and its sections, with the solid built along it (the reference), which must
// have the closed form's volume.
struct Generated {
    Bend bend;
    Sections s;
    Measured reference;
};

Generated generatedBend() {
    Generated g{*bends(), {}, {}};
    g.s = *sectionsFor(g.bend);
    RC_TAG(g.bend.normal.isParallelTo(ZkGeVector3d::kZAxis) ? "axis normal" : "tilted normal");
    RC_TAG(g.s.from.round ? "round" : "rectangular");
    RC_LOG() << g.bend.describe() << "; " << g.s.from.describe() << " to " << g.s.to.describe()
             << "\n";
    g.reference = solidAlong(g.bend, g.bend.normal, g.s.from, g.s.to);
    RC_ASSERT(g.reference.status == Zkad::eOk);
    RC_ASSERT(g.reference.solid);
    const double volume = closedFormVolume(g.bend, g.s.from, g.s.to);
    RC_ASSERT(std::fabs(g.reference.volume - volume) <= 2e-3 * volume);
    return g;
}

// The same solid within tolerances that follow the size of the work.
void expectSameSolid(const Measured& got, const Measured& want, const Generated& g) {
    RC_ASSERT(got.status == Zkad::eOk);
    RC_ASSERT(got.solid);
    RC_ASSERT(std::fabs(got.volume - want.volume) <= 1e-3 * want.volume);
    const Sections& s = g.s;
    const double size = std::max(s.from.width, s.to.width) + std::max(s.from.height, s.to.height);
    RC_ASSERT(got.centroid.distanceTo(want.centroid) <= 1e-3 * (g.bend.radius + size));
}

} // namespace

RC_GTEST_PROP(BendTurningRight, IsTheBendTurningLeftMirrored, ()) {
    const Generated left = generatedBend();
    const Measured got =
        solidAlong(left.bend.turnedTheOtherWay(), left.bend.normal, left.s.from, left.s.to);
    Measured mirrored = left.reference;
    mirrored.centroid = left.bend.mirrored(left.reference.centroid);
    expectSameSolid(got, mirrored, left);
}

RC_GTEST_PROP(BendTurningRight, AMemberAlongTheReversedPathIsTheSameSolid, ()) {
    const Generated g = generatedBend();
    const Measured got = solidAlong(g.bend.reversed(), g.bend.normal, g.s.to, g.s.from);
    expectSameSolid(got, g.reference, g);
}

} // namespace geometry_bendturn_test
