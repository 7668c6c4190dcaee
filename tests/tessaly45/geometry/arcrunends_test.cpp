// A run's body ends in the sections the run places at its ends: along an arc as along a line,
// whatever the two sections' sizes, offsets, justifications and rotations.

#include "tessaly45/geometry/sweepbody.h"

#include "tessaly45/geometry/acisbody.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tevbase/profile.h"
#include "zk/ge/boundblock.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/interval.h"
#include "zk/ge/line3d.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/plane.h"
#include "support/generated.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <memory>
#include <sstream>
#include <string>

namespace geometry_arcrunends_test {

namespace {

constexpr double kPi = M_PI;

// One end's section: a circle of the width or an ellipse width x height, its justification
// code, 2D offset and rotation.
struct End {
    bool round = true;
    double width = 4, height = 4;
    int justification = 5;
    ZkGeVector2d offset;
    double rotation = 0.0;

    End() = default;
    End(bool r, double w, double h, int j = 5, ZkGeVector2d o = ZkGeVector2d(), double t = 0.0)
        : round(r), width(w), height(h), justification(j), offset(o), rotation(t) {}

    std::unique_ptr<TevProfile> make() const {
        auto p = std::make_unique<TevProfile>();
        const Zkad::ErrorStatus es =
            round ? p->makeCircle(width / 2) : p->makeEllipse(width, height);
        EXPECT_EQ(es, Zkad::eOk);
        return p;
    }
    double size() const { return std::max(width, height) + offset.length(); }
    std::string describe() const {
        std::ostringstream out;
        out << std::setprecision(17) << (round ? "round " : "oval ") << width;
        if (!round) out << " x " << height;
        out << " justified " << justification << " at (" << offset.x << ", " << offset.y
            << ") turned " << rotation;
        return out.str();
    }
};

void setEnds(TevbGeCurveSweep& s, const End& from, const End& to) {
    ASSERT_EQ(s.setStartProfile(from.make()), Zkad::eOk);
    ASSERT_EQ(s.setEndProfile(to.make()), Zkad::eOk);
    ASSERT_EQ(s.setStartJustification(from.justification), Zkad::eOk);
    ASSERT_EQ(s.setEndJustification(to.justification), Zkad::eOk);
    ASSERT_EQ(s.setStartOffset(from.offset), Zkad::eOk);
    ASSERT_EQ(s.setEndOffset(to.offset), Zkad::eOk);
    ASSERT_EQ(s.setStartRotation(from.rotation), Zkad::eOk);
    ASSERT_EQ(s.setEndRotation(to.rotation), Zkad::eOk);
}

// The frame a section stands in across the path where it runs along the tangent, as the body
// lays it: x along the perpendicular of the negated tangent, y square to both.
ZkGeMatrix3d sectionFrame(const ZkGePoint3d& at, const ZkGeVector3d& tangent) {
    const ZkGeVector3d z = -tangent.normal();
    const ZkGeVector3d x = z.perpVector().normal();
    ZkGeMatrix3d frame;
    frame.setCoordSystem(at, x, z.crossProduct(x).normal(), z);
    return frame;
}

struct Extents {
    ZkGePoint2d lo, hi;
};

std::ostream& operator<<(std::ostream& out, const Extents& e) {
    return out << std::setprecision(10) << "x " << e.lo.x << ".." << e.hi.x << ", y " << e.lo.y
               << ".." << e.hi.y;
}

// What one end of a built body looks like against the section the sweep places there.
struct EndSeen {
    bool found = false;
    Extents placed, body;
};

// Each end's placed section (turned by its rotation) and the body's section by a plane just
// inside that end, both in the frame the section stands in there.
// Rings farther than reach from the path's end in either direction are left out.
bool endsOf(const TevbGeCurveSweep& s, const TevbAcisBody& body, double inside, double reach,
            EndSeen seen[2]) {
    std::unique_ptr<TevProfile> placed[2];
    if (tevbPlacedSweepSections(s, 0.0, placed[0], placed[1]) != Zkad::eOk) return false;
    std::unique_ptr<ZkGeCurve3d> path = s.makeGeCurve();
    if (!path) return false;
    ZkGeInterval range(1e-12);
    path->getInterval(range);
    const double rotations[2] = {s.getStartRotation(), s.getEndRotation()};
    for (int end = 0; end < 2; ++end) {
        const double param = end ? range.upperBound() : range.lowerBound();
        const ZkGePoint3d at = path->evalPoint(param);
        const ZkGeVector3d t = path->firstDeriv(param).normal();
        if (std::fabs(rotations[end]) > 1e-8) placed[end]->rotate(rotations[end]);
        if (!placed[end]->getExtents(seen[end].placed.lo, seen[end].placed.hi)) return false;
        std::unique_ptr<TevbAcisBody> copy(body.clone());
        const ZkGePlane plane(at + t * (end ? -inside : inside), t);
        std::unique_ptr<TevProfile> section(
            copy->sliceByPlane(plane, sectionFrame(at, t).inverse()));
        // A plane across an arc turning more than half round cuts the body on the far side of
        // the centre too: only the rings within reach of the path's end are this end's.
        seen[end].found = false;
        ZkGeBoundBlock2d box;
        for (size_t i = 0; section && i < section->numLoops(); ++i) {
            const ZkGeBoundBlock2d ring = section->getLoop(i)->extents();
            const ZkGePoint2d lo = ring.getMinPoint(), hi = ring.getMaxPoint();
            if (std::max({std::fabs(lo.x), std::fabs(lo.y), std::fabs(hi.x), std::fabs(hi.y)}) >
                reach)
                continue;
            // A box made empty holds the origin: the first ring sets it.
            box = seen[end].found ? box.extend(ring) : ring;
            seen[end].found = true;
        }
        if (seen[end].found) seen[end].body = {box.getMinPoint(), box.getMaxPoint()};
    }
    return true;
}

bool near(const Extents& a, const Extents& b, double tol) {
    return std::fabs(a.lo.x - b.lo.x) <= tol && std::fabs(a.lo.y - b.lo.y) <= tol &&
           std::fabs(a.hi.x - b.hi.x) <= tol && std::fabs(a.hi.y - b.hi.y) <= tol;
}

// A quarter turn of radius 20 about +Z from the origin to (20, 20, 0): the centre (0, 20, 0), so
// that a section's x runs out from the centre at both ends (-Y at the start, +X at the end) and
// its y along +Z.
void setQuarterTurn(TevbGeCurveSweep& s) {
    std::unique_ptr<ZkGeCurve3d> arc = std::make_unique<ZkGeCircArc3d>(
        ZkGePoint3d(0, 20, 0), ZkGeVector3d::kZAxis, ZkGeVector3d(0, -1, 0), 20.0, 0.0, kPi / 2);
    ASSERT_EQ(s.setPathFromCurve(arc, ZkGeVector3d::kZAxis), Zkad::eOk);
}

} // namespace

namespace {

// The sweep's solid body (kind 2, at the identity) and each end's placed and cut sections, just
// inside the end.
void buildAndSeeEnds(const TevbGeCurveSweep& s, EndSeen seen[2]) {
    TevbAcisBody body;
    ASSERT_EQ(tevbBuildSweepBody(&body, 2, nullptr, s, ZkGeMatrix3d(), 0.0), Zkad::eOk);
    ASSERT_TRUE(body.isSolid());
    ASSERT_TRUE(endsOf(s, body, 1e-4, 15, seen));
}

// At each end the body's section is the section placed there.
void expectEndsInPlacedSections(const EndSeen seen[2]) {
    for (int end = 0; end < 2; ++end) {
        SCOPED_TRACE(end ? "end" : "start");
        ASSERT_TRUE(seen[end].found);
        EXPECT_TRUE(near(seen[end].body, seen[end].placed, 2e-3))
            << "body " << seen[end].body << ", placed " << seen[end].placed;
    }
}

} // namespace

// Round and oval runs round a quarter turn whose end section differs from the start's in its
// offset, size, justification or rotation: the body's end is the end section where the run
// places it (world x and z at the end, where the section's x is +X and its y +Z), and its start
// the start section.
TEST(ArcRunEnds, TheBodyEndsInTheSectionsPlacedAtItsEnds) {
    const double q = kPi / 2;
    struct Case {
        const char* name;
        End from, to;
        Extents end; // the end face in world x (section x) and z (section y)
    } cases[] = {
        {"another size and offset", {true, 4, 4}, {true, 2, 2, 5, {3, 1}}, {{22, 0}, {24, 2}}},
        {"the start offset, another size and offset",
         {true, 4, 4, 5, {1, 0}},
         {true, 2, 2, 5, {0, 2}},
         {{19, 1}, {21, 3}}},
        {"the same size with another offset",
         {true, 4, 4},
         {true, 4, 4, 5, {0, 2}},
         {{18, 0}, {22, 4}}},
        {"both justified at the bottom middle, another size",
         {true, 4, 4, 8},
         {true, 2, 2, 8},
         {{19, 0}, {21, 2}}},
        {"justified at the bottom middle into the centre, the same size",
         {true, 4, 4, 8},
         {true, 4, 4, 5},
         {{18, -2}, {22, 2}}},
        {"offset and turned a quarter at the end",
         {true, 4, 4, 5, {1, 0}},
         {true, 2, 2, 5, {1, 0}, q},
         {{19, 0}, {21, 2}}},
        {"oval, the same size with another offset",
         {false, 6, 3},
         {false, 6, 3, 5, {1, 1}},
         {{18, -0.5}, {24, 2.5}}},
        {"oval, another size justified at the bottom middle",
         {false, 6, 3, 8},
         {false, 4, 2, 8},
         {{18, 0}, {22, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TevbGeCurveSweep s;
        setQuarterTurn(s);
        setEnds(s, c.from, c.to);
        EndSeen seen[2];
        ASSERT_NO_FATAL_FAILURE(buildAndSeeEnds(s, seen));
        // The placed end section is the one the case expects (out from the centre at +X).
        const Extents want{{c.end.lo.x - 20, c.end.lo.y}, {c.end.hi.x - 20, c.end.hi.y}};
        ASSERT_TRUE(near(seen[1].placed, want, 1e-9)) << seen[1].placed;
        expectEndsInPlacedSections(seen);
    }
}

// Along a line the body runs from the start section to the end section as placed: a skin
// between the two where they stand at different places, whether their sizes are equal (an
// extrusion of the start would end where the start's offset puts it) or not.
TEST(ArcRunEnds, AStraightRunEndsInItsPlacedSectionsToo) {
    struct Case {
        const char* name;
        End from, to;
    } cases[] = {
        {"the same size with another offset", {true, 4, 4}, {true, 4, 4, 5, {0, 2}}},
        {"another size and offset", {true, 4, 4}, {true, 2, 2, 5, {3, 1}}},
        {"oval, the same size with another offset", {false, 6, 3}, {false, 6, 3, 5, {1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TevbGeCurveSweep s;
        std::unique_ptr<ZkGeCurve3d> line =
            std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(0, 0, 0), ZkGePoint3d(0, 6, 8));
        ASSERT_EQ(s.setPathFromCurve(line, ZkGeVector3d::kZAxis), Zkad::eOk);
        setEnds(s, c.from, c.to);
        EndSeen seen[2];
        ASSERT_NO_FATAL_FAILURE(buildAndSeeEnds(s, seen));
        // The two ends stand at different places across the line.
        ASSERT_FALSE(near(seen[0].placed, seen[1].placed, 0.5));
        expectEndsInPlacedSections(seen);
    }
}

// A round run 0.19 across, justified in the middle, set off and turned a quarter, round an arc
// of radius 1 to an end 0.1 across justified at a top corner, set off and turned otherwise: about
// the origin and about (-94120.56, 0, -100000), where a property found it. Cut just inside each
// end (as the property cuts it), the body there shows the section placed there, as the same run
// at the origin does. Far out the cut across the start lost one of the ring's four edges and
// showed no section at all.
TEST(ArcRunEnds, ARunFarOutEndsInItsPlacedSectionsAsAtTheOrigin) {
    const End from(true, 0.18870230682194233, 0.18870230682194233, 5, {-0.1, -0.1}, kPi / 2);
    const End to(true, 0.1, 0.1, 1, {-0.2, 0}, 2.0650849574089607);
    const double inside = 1e-3 * std::max(from.size(), to.size()) + 1e-5;
    const ZkGePoint3d centres[2] = {ZkGePoint3d(0, 0, 0),
                                    ZkGePoint3d(-94120.562449097633, 0, -100000)};
    EndSeen seen[2][2];
    for (int far = 0; far < 2; ++far) {
        SCOPED_TRACE(far ? "far out" : "at the origin");
        TevbGeCurveSweep s;
        std::unique_ptr<ZkGeCurve3d> arc = std::make_unique<ZkGeCircArc3d>(
            centres[far], ZkGeVector3d::kZAxis,
            ZkGeVector3d(0.31550207111386874, 0.94892488803005859, 0), 1.0, 0.0,
            0.99227690908494171);
        ASSERT_EQ(s.setPathFromCurve(arc, ZkGeVector3d::kZAxis), Zkad::eOk);
        setEnds(s, from, to);
        TevbAcisBody body;
        ASSERT_EQ(tevbBuildSweepBody(&body, 2, nullptr, s, ZkGeMatrix3d(), 0.0), Zkad::eOk);
        ASSERT_TRUE(body.isSolid());
        ASSERT_TRUE(endsOf(s, body, inside, 1.0, seen[far]));
        // The start's placed section is the circle 0.19 across, its middle at (0.1, -0.1).
        ASSERT_TRUE(near(seen[far][0].placed,
                         {{0.1 - from.width / 2, -0.1 - from.width / 2},
                          {0.1 + from.width / 2, -0.1 + from.width / 2}},
                         1e-9))
            << seen[far][0].placed;
        expectEndsInPlacedSections(seen[far]);
    }
    // Far out the body's ends are those of the run at the origin, to the rounding there.
    for (int end = 0; end < 2; ++end) {
        SCOPED_TRACE(end ? "end" : "start");
        ASSERT_TRUE(seen[0][end].found && seen[1][end].found);
        EXPECT_TRUE(near(seen[1][end].body, seen[0][end].body, 1e-6))
            << "far out " << seen[1][end].body << ", at the origin " << seen[0][end].body;
    }
}

// Properties over generated runs round an arc about +Z or -Z (where a section's frame at each
// end follows the up vector: x out from the arc or in, y along the normal), anywhere out to 1e5,
// radii 0.1 to 1e4, angles short of a full turn: round or oval sections at each end, each with
// its own size, justification and offset, turned (a round end by its own rotation), round values
// as often as random ones.
namespace {

rc::Gen<End> ends(bool round, double radius) {
    const double q = kPi / 2;
    return rc::gen::apply(
        [round, radius](double w, double aspect, int justification, double ox, double oy,
                        double rotation) {
            End e;
            e.round = round;
            e.width = w * radius;
            e.height = round ? e.width : e.width * aspect;
            e.justification = justification;
            e.offset = ZkGeVector2d(ox * radius, oy * radius);
            e.rotation = rotation;
            return e;
        },
        roundOr({0.05, 0.1, 0.25}, between(0.01, 0.25)), roundOr({0.5, 1}, between(0.3, 1)),
        rc::gen::oneOf(rc::gen::just(5), rc::gen::just(8), anyIn(1, 10)),
        roundOr({0.0, 0.0, 0.1, -0.1}, between(-0.2, 0.2)),
        roundOr({0.0, 0.0, 0.1, -0.1}, between(-0.2, 0.2)),
        roundOr({0.0, 0.0, q, -q}, between(-kPi, kPi)));
}

} // namespace

RC_GTEST_PROP(ArcRunEnds, TheBodyEndsInItsPlacedSections, ()) {
    const double q = kPi / 2;
    const ZkGePoint3d centre(*coordinate(1e5), *coordinate(1e5), *coordinate(1e5));
    const ZkGeVector3d normal = *rc::gen::element(ZkGeVector3d::kZAxis, -ZkGeVector3d::kZAxis);
    const ZkGeVector3d up = *rc::gen::element(normal, -normal);
    ZkGeVector3d start = ZkGeVector3d::kXAxis;
    start.rotateBy(*roundOr({0.0, q, 2 * q, 3 * q}, between(0, 4 * q)), ZkGeVector3d::kZAxis);
    const double radius = *roundOr({0.1, 1, 10, 100, 1000}, between(0.1, 1e4, true));
    // At least half a radius long: a run set across by more than its length is no run.
    const double angle = *roundOr({q / 2, q, 2 * q, 3 * q}, between(0.5, 4 * q - 0.05));
    const bool round = *rc::gen::arbitrary<bool>();
    const End from = *ends(round, radius);
    // Half the runs keep the start's section at the end, placed otherwise or not.
    End to = *ends(round, radius);
    // An oval keeps the start's turn: a skin that turns an oval on its way round twists it, and
    // the kernel's fit through twisted sections is no longer exact just inside its ends. A
    // circle turned is a circle moved: round ends turn as they like.
    if (!round) to.rotation = from.rotation;
    if (*rc::gen::arbitrary<bool>()) {
        to.width = from.width;
        to.height = from.height;
    }
    RC_TAG(round ? "round" : "oval");
    RC_LOG() << std::setprecision(17) << "centre (" << centre.x << ", " << centre.y << ", "
             << centre.z << "), normal z " << normal.z << ", up z " << up.z << ", start ("
             << start.x << ", " << start.y << "), radius " << radius << ", angle " << angle
             << "; from " << from.describe() << " to " << to.describe() << "\n";
    TevbGeCurveSweep s;
    std::unique_ptr<ZkGeCurve3d> arc =
        std::make_unique<ZkGeCircArc3d>(centre, normal, start, radius, 0.0, angle);
    RC_ASSERT(s.setPathFromCurve(arc, up) == Zkad::eOk);
    setEnds(s, from, to);
    TevbAcisBody body;
    RC_ASSERT(tevbBuildSweepBody(&body, 2, nullptr, s, ZkGeMatrix3d(), 0.0) == Zkad::eOk);
    RC_ASSERT(body.isSolid());
    const double size = std::max(from.size(), to.size());
    EndSeen seen[2];
    // Sliced a little inside each end: close to an end face the kernel's slice of a run a few
    // thousandths across loses pieces of its ring.
    const double inside = 1e-3 * size + 1e-5;
    RC_ASSERT(endsOf(s, body, inside, radius, seen));
    // Inside an end the section has moved and grown by its share of the way to the other end:
    // twice the even share is allowed for.
    const Extents &a = seen[0].placed, &b = seen[1].placed;
    const double change = std::max({std::fabs(a.lo.x - b.lo.x), std::fabs(a.lo.y - b.lo.y),
                                    std::fabs(a.hi.x - b.hi.x), std::fabs(a.hi.y - b.hi.y)});
    const double tol = 5e-3 * size + 2 * change * inside / (radius * angle);
    for (int end = 0; end < 2; ++end) {
        RC_LOG() << (end ? "end" : "start") << ": body " << seen[end].body << ", placed "
                 << seen[end].placed << "\n";
        RC_ASSERT(seen[end].found);
        RC_ASSERT(near(seen[end].body, seen[end].placed, tol));
    }
}

} // namespace geometry_arcrunends_test
