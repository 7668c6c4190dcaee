// Properties over generated sketches: a cut plane's run has the section of the run it replaces
// (extrusions with any mirror flag and rotation, path sweeps with their profile drawn across the
// path), and the end faces of a path sweep and of a transition lie against their profiles, on
// work planes placed anywhere out to 1e6 and turned about any axis and about their normal.
// Round values (integers, halves, quarter turns) come as often as random ones.
#include "structure_support.h"
#include "tevbase/profile.h"
#include "zelcor45/body/acisbody.h"
#include "zelcor45/objects/modcutplane.h"
#include "zelcor45/objects/modpath.h"
#include "zk/db/database.h"
#include "zk/ge/plane.h"
#include "support/generated.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <memory>
#include <sstream>
#include <vector>

namespace objects_runsections_property_test {

using namespace structure;

namespace {

constexpr double kPi = 3.14159265358979323846;

rc::Gen<ZkGeVector3d> unitAxis() {
    const double r = 1 / std::sqrt(2.0), s = 1 / std::sqrt(3.0);
    const std::vector<ZkGeVector3d> rounds{ZkGeVector3d::kXAxis,
                                           ZkGeVector3d::kYAxis,
                                           ZkGeVector3d::kZAxis,
                                           -ZkGeVector3d::kZAxis,
                                           {r, r, 0},
                                           {0, 0.6, 0.8},
                                           {s, -s, s}};
    return roundOrAnyDirection(rounds);
}

rc::Gen<double> turn() {
    const double q = kPi / 2;
    return roundOr({0.0, q, 2 * q, -q, 0.5, 0.7}, between(-4 * q, 4 * q));
}

rc::Gen<double> size() {
    return roundOr({0.1, 0.5, 1, 2, 6, 10, 100, 1e4}, between(0.1, 1e4, true));
}

// A work plane placed anywhere: moved, turned about an axis, and turned about its own normal.
struct Where {
    ZkGePoint3d at;
    ZkGeVector3d axis;
    double tilt = 0.0, aboutNormal = 0.0;
    ZkGeMatrix3d matrix() const {
        return ZkGeMatrix3d::translation(at.asVector()) * ZkGeMatrix3d::rotation(tilt, axis) *
               ZkGeMatrix3d::rotation(aboutNormal, ZkGeVector3d::kZAxis);
    }
    double reach() const { return at.asVector().length(); }
};
std::ostream& operator<<(std::ostream& os, const Where& w) {
    return os << "plane at (" << w.at.x << ", " << w.at.y << ", " << w.at.z << ") tilted " << w.tilt
              << " about (" << w.axis.x << ", " << w.axis.y << ", " << w.axis.z << "), turned "
              << w.aboutNormal << " about its normal";
}

rc::Gen<Where> places() {
    return rc::gen::apply(
        [](double x, double y, double z, const ZkGeVector3d& axis, double tilt, double about) {
            return Where{{x, y, z}, axis, tilt, about};
        },
        coordinate(), coordinate(), coordinate(), unitAxis(), turn(), turn());
}

// A profile: a rectangle w x h, or the L of 4 x 3 (legs 1 thick) scaled to w, from a corner
// off the plane's origin.
struct Shape {
    bool l = false;
    double w = 1.0, h = 1.0;
    ZkGePoint2d corner;
    double size() const { return std::max(w, h); }
    ZkDbObjectId draw(TestDrawing& d, const ZkDbObjectId& plane) const {
        if (!l) return addRectangle(d, plane, corner, w, h);
        const double k = w / 4;
        std::vector<ZkGePoint2d> points;
        for (const ZkGePoint2d& p :
             std::vector<ZkGePoint2d>{{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 3}, {0, 3}})
            points.push_back(corner + ZkGeVector2d(p.x * k, p.y * k));
        return addPolygon(d, plane, points);
    }
    // The drawn box and, for the run's section laid about the profile's centre, that centre.
    ZkGePoint2d lo() const { return corner; }
    ZkGePoint2d hi() const { return corner + ZkGeVector2d(w, l ? 0.75 * w : h); }
    ZkGePoint2d centre() const {
        // The L's centroid lies at (1.5, 1) of its 4 x 3.
        return l ? corner + ZkGeVector2d(1.5 * w / 4, w / 4) : corner + ZkGeVector2d(w / 2, h / 2);
    }
};
std::ostream& operator<<(std::ostream& os, const Shape& s) {
    return os << (s.l ? "L " : "rectangle ") << s.w << " x " << (s.l ? 0.75 * s.w : s.h)
              << " from (" << s.corner.x << ", " << s.corner.y << ")";
}

rc::Gen<Shape> shapes() {
    return rc::gen::mapcat(
        rc::gen::tuple(rc::gen::arbitrary<bool>(), size(),
                       roundOr({1.0, 0.5, 3.0}, between(0.2, 5.0, true))),
        [](const std::tuple<bool, double, double>& t) {
            const double w = std::get<1>(t), h = w / std::get<2>(t);
            return rc::gen::map(
                rc::gen::tuple(roundOr({0.0, -0.5, -1.0}, between(-2, 1)),
                               roundOr({0.0, -0.5, -1.0}, between(-2, 1))),
                [=](const std::tuple<double, double>& c) {
                    return Shape{std::get<0>(t), w, h, {std::get<0>(c) * w, std::get<1>(c) * h}};
                });
        });
}

// A fresh drawing for each generated case.
// The frame of a path's plane through the profile's centre, holding the profile plane's normal
// as its x axis, turned by `about` about it.
ZkGeMatrix3d across(const Shape& shape, double about) {
    ZkGeVector3d y = ZkGeVector3d::kXAxis;
    y.rotateBy(about, ZkGeVector3d::kZAxis);
    ZkGeMatrix3d m;
    const ZkGePoint2d c = shape.centre();
    m.setCoordSystem(ZkGePoint3d(c.x, c.y, 0), ZkGeVector3d::kZAxis, y,
                     ZkGeVector3d::kZAxis.crossProduct(y));
    return m;
}

struct Sketch : ParametricDrawing {
    TevbDatabaseDataZelcor* ready = data();
};

std::unique_ptr<ZelcorAcisBody> bodyOf(const ZkDbObjectId& modifier) {
    ZkDbObjectPointer<TevbDbColModifier> m(modifier, ZkDb::kForRead);
    return m ? m->body() : nullptr;
}

// The body's box in the frame of the matrix.
bool boxIn(const ZelcorAcisBody* body, const ZkGeMatrix3d& frame, ZkGePoint3d& lo,
           ZkGePoint3d& hi) {
    if (!body) return false;
    std::unique_ptr<ZkRxObject> copy(body->clone());
    auto* carried = ZelcorAcisBody::cast(copy.get());
    if (!carried || carried->transformBy(frame.inverse()) != Zkad::eOk) return false;
    const Measure m = measure(carried);
    lo = m.lo;
    hi = m.hi;
    return m.built;
}

// The section of the body by the plane z = h of the frame, its box in the frame's x and y:
// taken in the frame's own coordinates, near the origin, where a section far from the origin
// carries no rounding of the placement.
bool sectionIn(const ZelcorAcisBody* body, const ZkGeMatrix3d& frame, double h, ZkGePoint2d& lo,
               ZkGePoint2d& hi) {
    if (!body) return false;
    std::unique_ptr<ZkRxObject> copy(body->clone());
    auto* carried = ZelcorAcisBody::cast(copy.get());
    if (!carried || carried->transformBy(frame.inverse()) != Zkad::eOk) return false;
    const ZkGePlane plane(ZkGePoint3d(0, 0, h), ZkGeVector3d::kZAxis);
    std::unique_ptr<TevProfile> section(carried->sliceByPlane(plane, ZkGeMatrix3d::kIdentity));
    return section && section->getExtents(lo, hi);
}

ZkGeVector3d tilted(const ZkGeVector3d& along, double angle, double towards) {
    ZkGeVector3d hinge = along.perpVector();
    hinge.rotateBy(towards, along);
    ZkGeVector3d n = along;
    return n.rotateBy(angle, hinge);
}

} // namespace

// An extrusion or a path sweep (its profile drawn across its line) cut at one end or both by
// planes tilted up to 0.6 against the run: across its axis the cut run is the run. The run is
// at least four times as long as its profile is wide, so the whole section lies between the
// cuts.
RC_GTEST_PROP(RunSectionsProperty, ACutRunHasTheSectionOfTheRunItReplaces, ()) {
    const Where where = *places();
    const Shape shape = *shapes();
    const bool path = *rc::gen::arbitrary<bool>();
    const double length = shape.size() * *roundOr({4, 10}, between(4, 20));
    const int mode = *rc::gen::element(0, 1, 2);
    const double angles[2] = {*roundOr({0.25, 0.5}, between(0.1, 0.6)),
                              *roundOr({0.25, 0.5}, between(0.1, 0.6))};
    const double towards[2] = {*turn(), *turn()};
    RC_TAG(path ? "path" : "extrusion");
    RC_LOG() << where << "; " << shape << "; length " << length << "; mode " << mode << "\n";

    Sketch s;
    const ZkGeMatrix3d placement = where.matrix();
    const ZkDbObjectId plane = addPlane(s.drawing, placement);
    const ZkDbObjectId profile = shape.draw(s.drawing, plane);
    ZkDbObjectId run;
    if (path) {
        // The path's plane holds the profile plane's normal as its x axis, turned about it.
        const double about = *turn();
        const ZkDbObjectId pathPlane = addPlane(s.drawing, placement * across(shape, about));
        auto* p = new TevbDbColModPath;
        p->setPathId(addLine(s.drawing, pathPlane, {0, 0}, {length, 0}));
        p->setStartProfileId(profile);
        run = s.drawing.appendToModelSpace(p);
    } else {
        const bool mirrored = *rc::gen::arbitrary<bool>();
        const double rotation = *turn();
        const int extent = *rc::gen::element(0, 1);
        const bool positive = *rc::gen::arbitrary<bool>();
        RC_LOG() << "extent " << extent << (positive ? " +" : " -") << (mirrored ? " mirrored" : "")
                 << " rotation " << rotation << "\n";
        run = addExtrusion(s.drawing, profile, length);
        ZkDbObjectPointer<TevbDbColModExtrusion> e(run, ZkDb::kForWrite);
        e->setMirrored(mirrored);
        e->setRotation(rotation);
        e->setExtentMode(extent);
        e->setPositiveDirection(positive);
    }
    const ZkGeVector3d along = ZkGeVector3d(ZkGeVector3d::kZAxis).transformBy(placement);
    auto* cut = new TevbDbColModCutPlane;
    const ZkDbObjectId cutId = s.drawing.appendToModelSpace(cut);
    {
        ZkDbObjectPointer<TevbDbColModCutPlane> open(cutId, ZkDb::kForWrite);
        open->setCutModifierId(run);
        open->setCutMode(mode);
        open->setStartNormal(tilted(along, angles[0], towards[0]));
        open->setEndNormal(tilted(along, angles[1], towards[1]));
    }
    const std::unique_ptr<ZelcorAcisBody> whole = bodyOf(run), cutRun = bodyOf(cutId);
    ZkGePoint3d runLo, runHi, cutLo, cutHi;
    RC_ASSERT(boxIn(whole.get(), placement, runLo, runHi));
    RC_ASSERT(boxIn(cutRun.get(), placement, cutLo, cutHi));
    const double tol = 1e-3 * shape.size() + 1e-8 * where.reach();
    // The run stands on its profile: a sweep lays it as drawn about the path's start.
    RC_ASSERT(std::fabs((runHi.z - runLo.z) - length) <= tol);
    if (path) {
        RC_ASSERT(std::fabs(runLo.x - shape.lo().x) <= tol);
        RC_ASSERT(std::fabs(runHi.x - shape.hi().x) <= tol);
        RC_ASSERT(std::fabs(runLo.y - shape.lo().y) <= tol);
        RC_ASSERT(std::fabs(runHi.y - shape.hi().y) <= tol);
    }
    RC_LOG() << "run " << runLo.x << ".." << runHi.x << " x " << runLo.y << ".." << runHi.y
             << "; cut run " << cutLo.x << ".." << cutHi.x << " x " << cutLo.y << ".." << cutHi.y
             << "\n";
    RC_ASSERT(std::fabs(cutLo.x - runLo.x) <= tol);
    RC_ASSERT(std::fabs(cutHi.x - runHi.x) <= tol);
    RC_ASSERT(std::fabs(cutLo.y - runLo.y) <= tol);
    RC_ASSERT(std::fabs(cutHi.y - runHi.y) <= tol);
}

// A path sweep whose profile is drawn on a work plane turned any way, across a line that runs
// from the profile's centre along the plane's normal, or against it: the solid stands on the
// profile as drawn.
RC_GTEST_PROP(RunSectionsProperty, ASweepStandsOnItsProfileAsDrawn, ()) {
    const Where where = *places();
    const Shape shape = *shapes();
    const double length = shape.size() * *roundOr({1, 4}, between(0.5, 10));
    const bool against = *rc::gen::arbitrary<bool>();
    const double about = *turn();
    RC_LOG() << where << "; " << shape << "; length " << length << (against ? " against" : "")
             << "\n";
    Sketch s;
    const ZkGeMatrix3d placement = where.matrix();
    const ZkDbObjectId plane = addPlane(s.drawing, placement);
    const ZkDbObjectId pathPlane = addPlane(s.drawing, placement * across(shape, about));
    auto* p = new TevbDbColModPath;
    p->setPathId(addLine(s.drawing, pathPlane, {0, 0}, {against ? -length : length, 0}));
    p->setStartProfileId(shape.draw(s.drawing, plane));
    const std::unique_ptr<ZelcorAcisBody> body = bodyOf(s.drawing.appendToModelSpace(p));
    ZkGePoint3d lo, hi;
    RC_ASSERT(boxIn(body.get(), placement, lo, hi));
    RC_LOG() << "box (" << lo.x << ", " << lo.y << ", " << lo.z << ") - (" << hi.x << ", " << hi.y
             << ", " << hi.z << ")\n";
    const double tol = 1e-3 * shape.size() + 1e-8 * where.reach();
    RC_ASSERT(std::fabs(lo.x - shape.lo().x) <= tol);
    RC_ASSERT(std::fabs(hi.x - shape.hi().x) <= tol);
    RC_ASSERT(std::fabs(lo.y - shape.lo().y) <= tol);
    RC_ASSERT(std::fabs(hi.y - shape.hi().y) <= tol);
    RC_ASSERT(std::fabs(lo.z - (against ? -length : 0.0)) <= tol);
    RC_ASSERT(std::fabs(hi.z - (against ? 0.0 : length)) <= tol);
}

// An extrusion from a work plane placed anywhere to an end plane above it tilted up to 1.2
// about any line of the work plane (extent mode 2), or from a start plane below it (mode 3):
// half way along its axis, the section is the profile as drawn, its plane stood across the axis
// by the smallest turn.
RC_GTEST_PROP(RunSectionsProperty, AnExtrusionToATiltedPlaneKeepsItsProfileAsDrawn, ()) {
    const Where where = *places();
    const Shape shape = *shapes();
    const double length = shape.size() * *roundOr({4, 10}, between(2, 10));
    const double tilt = *roundOr({0.3, -0.3, 0.8, -0.8}, between(-1.2, 1.2));
    const double towards = *turn();
    const int mode = *rc::gen::element(2, 3);
    RC_TAG(mode);
    RC_LOG() << where << "; " << shape << "; mode " << mode << ", end plane " << length
             << " above tilted " << tilt << " about the line at " << towards << "\n";
    Sketch s;
    const ZkGeMatrix3d placement = where.matrix();
    const ZkDbObjectId plane = addPlane(s.drawing, placement);
    const ZkDbObjectId profile = shape.draw(s.drawing, plane);
    const ZkGeVector3d hinge(std::cos(towards), std::sin(towards), 0);
    const ZkDbObjectId end =
        addPlane(s.drawing, placement * ZkGeMatrix3d::translation(ZkGeVector3d(0, 0, length)) *
                                ZkGeMatrix3d::rotation(tilt, hinge));
    const ZkDbObjectId start = addPlane(
        s.drawing, placement * ZkGeMatrix3d::translation(ZkGeVector3d(0, 0, -0.5 * length)));
    const ZkDbObjectId run = addExtrusion(s.drawing, profile, length);
    std::unique_ptr<ZkGeLineSeg3d> axis;
    {
        ZkDbObjectPointer<TevbDbColModExtrusion> e(run, ZkDb::kForWrite);
        e->setExtentMode(mode);
        e->setEndPlaneId(end);
        e->setStartPlaneId(start);
        axis = e->extrusionAxis();
    }
    RC_ASSERT(axis);
    // The axis in the work plane's own coordinates, and the frame stood across it at its start.
    axis->transformBy(placement.inverse());
    const ZkGeVector3d t = (axis->endPoint() - axis->startPoint()).normal();
    const ZkGeVector3d target = t.z >= 0.0 ? t : -t;
    const ZkGeVector3d pivot = ZkGeVector3d::kZAxis.crossProduct(target);
    const ZkGeMatrix3d stand =
        pivot.length() < 1e-12
            ? ZkGeMatrix3d::kIdentity
            : ZkGeMatrix3d::rotation(std::atan2(pivot.length(), target.z), pivot.normal());
    const ZkGeMatrix3d frame =
        placement * ZkGeMatrix3d::translation(axis->startPoint().asVector()) * stand;
    const double along = axis->startPoint().distanceTo(axis->endPoint());
    const std::unique_ptr<ZelcorAcisBody> body = bodyOf(run);
    ZkGePoint2d lo, hi;
    RC_ASSERT(sectionIn(body.get(), frame, (t.z >= 0.0 ? 0.5 : -0.5) * along, lo, hi));
    RC_LOG() << "section " << lo.x << ".." << hi.x << " x " << lo.y << ".." << hi.y << "\n";
    const ZkGePoint2d c = shape.centre();
    const double tol = 1e-3 * shape.size() + 1e-8 * where.reach();
    RC_ASSERT(std::fabs(lo.x - (shape.lo().x - c.x)) <= tol);
    RC_ASSERT(std::fabs(hi.x - (shape.hi().x - c.x)) <= tol);
    RC_ASSERT(std::fabs(lo.y - (shape.lo().y - c.y)) <= tol);
    RC_ASSERT(std::fabs(hi.y - (shape.hi().y - c.y)) <= tol);
}

// A transition from a rectangle on a plane placed anywhere to one drawn off its centre on a
// plane above it, turned against it about its normal: just inside each end, the section is the
// rectangle drawn there.
RC_GTEST_PROP(RunSectionsProperty, ATransitionsEndsLieAgainstTheirProfiles, ()) {
    const Where where = *places();
    // Rectangles: a skin joins outlines of as many sides.
    const auto rectangles = rc::gen::suchThat(shapes(), [](const Shape& s) { return !s.l; });
    const Shape from = *rectangles, to = *rectangles;
    const double size = std::max(from.size(), to.size());
    const double length = size * *roundOr({1, 4}, between(0.5, 10));
    const double turnAgainst = *turn();
    const ZkGeVector2d offset(*roundOr({0.0, 1.0}, between(-1, 1)) * size,
                              *roundOr({0.0, -1.0}, between(-1, 1)) * size);
    RC_LOG() << std::setprecision(17) << where << "; from " << from << " to " << to << " turned "
             << turnAgainst << " and moved (" << offset.x << ", " << offset.y << "), " << length
             << " above\n";
    Sketch s;
    const ZkGeMatrix3d a = where.matrix();
    const ZkGeMatrix3d b = a * ZkGeMatrix3d::translation(ZkGeVector3d(offset.x, offset.y, length)) *
                           ZkGeMatrix3d::rotation(turnAgainst, ZkGeVector3d::kZAxis);
    auto* t = new TevbDbColModTransition;
    t->setStartProfileId(from.draw(s.drawing, addPlane(s.drawing, a)));
    t->setEndProfileId(to.draw(s.drawing, addPlane(s.drawing, b)));
    const std::unique_ptr<ZelcorAcisBody> body = bodyOf(s.drawing.appendToModelSpace(t));
    RC_ASSERT(body);
    // Just inside an end the section has moved by a small part of the way to the other end.
    const double inside = 1e-4 * length;
    const double tol = 2e-3 * size + 1e-8 * where.reach();
    // One end a case: a section costs as much as the skin.
    const bool start = *rc::gen::arbitrary<bool>();
    RC_TAG(start ? "start" : "end");
    {
        const Shape& drawn = start ? from : to;
        ZkGePoint2d lo, hi;
        RC_ASSERT(sectionIn(body.get(), start ? a : b, start ? inside : -inside, lo, hi));
        RC_LOG() << (start ? "start" : "end") << " section " << lo.x << ".." << hi.x << " x "
                 << lo.y << ".." << hi.y << "\n";
        RC_ASSERT(std::fabs(lo.x - drawn.lo().x) <= tol);
        RC_ASSERT(std::fabs(hi.x - drawn.hi().x) <= tol);
        RC_ASSERT(std::fabs(lo.y - drawn.lo().y) <= tol);
        RC_ASSERT(std::fabs(hi.y - drawn.hi().y) <= tol);
    }
}

// A transition from a rectangle 10000 x 3551 to one 0.18 x 0.88 turned 0.5 against it and moved
// off its centre, 40000 above it, on a plane 1.4e6 from the origin tilted a quarter turn: just
// inside its small end, the section is the small rectangle (found by a large run). Disabled: the
// kernel's section by a plane 4 inside that end finds no curve on one of the four side faces,
// whose surface reaches 40000 along the run and 11800 across it, so the section's edges close no
// ring and no profile comes of it; 8 inside it is found.
TEST(RunSectionsProperty, DISABLED_AVastTransitionIsSectionedJustInsideItsSmallEnd) {
    const Where where{{-1e6, 0, -1e6},
                      {-0.57735026990655824, -0.57735026990655824, -0.57735026775576093},
                      -kPi / 2,
                      0.0};
    const Shape from{false, 10000, 3550.8897109856039, {-5000, -1775.4448554928019}};
    const Shape to{false,
                   0.17661873617755694,
                   0.88309368088778462,
                   {-0.17661873617755694, -0.44154684044389231}};
    const double length = 40000;
    Sketch sketch;
    const ZkGeMatrix3d a = where.matrix();
    const ZkGeMatrix3d b =
        a *
        ZkGeMatrix3d::translation(ZkGeVector3d(2393.0408991873264, -7628.6196336150169, length)) *
        ZkGeMatrix3d::rotation(0.5, ZkGeVector3d::kZAxis);
    auto* t = new TevbDbColModTransition;
    t->setStartProfileId(from.draw(sketch.drawing, addPlane(sketch.drawing, a)));
    t->setEndProfileId(to.draw(sketch.drawing, addPlane(sketch.drawing, b)));
    const std::unique_ptr<ZelcorAcisBody> body = bodyOf(sketch.drawing.appendToModelSpace(t));
    ASSERT_TRUE(body);
    const double tol = 2e-3 * from.size() + 1e-8 * where.reach();
    for (const double inside : {8.0, 4.0}) {
        SCOPED_TRACE(inside);
        ZkGePoint2d lo, hi;
        ASSERT_TRUE(sectionIn(body.get(), b, -inside, lo, hi));
        EXPECT_NEAR(lo.x, to.lo().x, tol);
        EXPECT_NEAR(hi.x, to.hi().x, tol);
        EXPECT_NEAR(lo.y, to.lo().y, tol);
        EXPECT_NEAR(hi.y, to.hi().y, tol);
    }
}

} // namespace objects_runsections_property_test
