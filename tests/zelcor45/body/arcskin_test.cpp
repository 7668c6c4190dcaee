// Tapers skinned through sections round an arc, and between two sections along a line: built as
// solids wherever they stand and whichever way they turn, with the volumes their sections sweep.

#include "zelcor45/body/acisbody.h"

#include "tevbase/profile.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/line3d.h"
#include "support/generated.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <memory>

namespace body_arcskin_test {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The shapes users draw for a section, each centred on its insertion point.
enum class Shape { circle, rectangle, slot };

const char* nameOf(Shape s) {
    switch (s) {
    case Shape::circle:
        return "circle";
    case Shape::rectangle:
        return "rectangle";
    case Shape::slot:
        return "slot";
    }
    return "";
}

// A section w wide and h high (a circle takes w), turned by the rotation.
std::unique_ptr<TevProfile> section(Shape shape, double w, double h, double rotation) {
    auto p = std::make_unique<TevProfile>();
    Zkad::ErrorStatus es = Zkad::eInvalidInput;
    switch (shape) {
    case Shape::circle:
        es = p->makeCircle(w / 2);
        break;
    case Shape::rectangle:
        es = p->makeRectangle(w, h, rotation);
        break;
    case Shape::slot:
        es = p->makeRoundedRectangle(w, h, h / 2, rotation);
        break;
    }
    return es == Zkad::eOk ? std::move(p) : nullptr;
}

// The area of the section w wide and h high.
double areaOf(Shape shape, double w, double h) {
    switch (shape) {
    case Shape::circle:
        return kPi / 4 * w * w;
    case Shape::rectangle:
        return w * h;
    case Shape::slot:
        return (w - h) * h + kPi / 4 * h * h;
    }
    return 0.0;
}

// A taper from a section w x h to the same section grown by `grow`.
struct Taper {
    Shape shape;
    double w, h, grow, rotation;
};

// The taper skinned round the arc: its volume, or -1 where it is no solid.
double skinVolume(const Taper& t, const ZkGeCircArc3d& arc) {
    const std::unique_ptr<TevProfile> first = section(t.shape, t.w, t.h, t.rotation);
    const std::unique_ptr<TevProfile> last =
        section(t.shape, t.w * t.grow, t.h * t.grow, t.rotation);
    if (!first || !last) return -1;
    ZelcorAcisBody body;
    if (body.createSkinAlongPath(&arc, first.get(), 0.0, last.get(), 0.0, nullptr) != Zkad::eOk)
        return -1;
    if (!body.isSolid()) return -1;
    return body.getVolume();
}

// The volume the section sweeps round the arc, its middle on the arc and its size growing evenly
// from the first to the last: the area at each angle times the radius, summed over the angle.
double sweptVolume(const Taper& t, double radius, double angle) {
    const double g = t.grow;
    return areaOf(t.shape, t.w, t.h) * radius * angle * (g * g + g + 1) / 3;
}

} // namespace

// A rectangle tapering round a quarter of an arc far out, which once took the process down in
// the kernel's smoothed skin: it builds as a solid with the volume its sections sweep.
TEST(ZelcorArcSkin, TaperRoundAnArcFarOutBuilds) {
    const Taper taper{Shape::rectangle, 92.359684435650706, 46.179842217825353, 1.2842920206487178,
                      kPi / 2};
    const ZkGeCircArc3d arc(ZkGePoint3d(7000473.5, 0, -5770737.7895712852), ZkGeVector3d::kZAxis,
                            ZkGeVector3d::kXAxis, 1000, 0.0, kPi / 2);
    const double swept = sweptVolume(taper, 1000, kPi / 2);
    EXPECT_NEAR(skinVolume(taper, arc), swept, 1e-4 * swept);
}

// Circles, rectangles and slots tapering round arcs of radius 1 to 1000 turning either way,
// anywhere out to 1e7: each builds as a solid with the volume of the same taper round the arc
// about the origin.
RC_GTEST_PROP(ZelcorArcSkin, TaperBuildsFarOutAsAtTheOrigin, ()) {
    const double q = kPi / 2;
    const ZkGePoint3d centre(*coordinate(1e7), *coordinate(1e7), *coordinate(1e7));
    const ZkGeVector3d normal = *rc::gen::element(ZkGeVector3d::kZAxis, -ZkGeVector3d::kZAxis);
    ZkGeVector3d start = ZkGeVector3d::kXAxis;
    start.rotateBy(*roundOr({0.0, q, 2 * q, 3 * q}, between(0, 4 * q)), ZkGeVector3d::kZAxis);
    const double radius = *roundOr({1, 10, 100, 1000}, between(1, 1000, true));
    const double angle = *roundOr({q, 2 * q, 3 * q}, between(0.3, 3 * q));
    const Shape shape = *rc::gen::element(Shape::circle, Shape::rectangle, Shape::slot);
    const double w = radius * *roundOr({0.2, 0.1, 0.05}, between(0.01, 0.2));
    const double aspect = shape == Shape::circle ? 1.0 : *roundOr({0.5, 1.0}, between(0.3, 1.0));
    const double grow = *roundOr({0.8, 1.0, 1.2}, between(0.7, 1.5));
    const double rotation = *roundOr({0.0, q}, between(0, 2 * q));
    const Taper taper{shape, w, w * aspect, grow, rotation};
    RC_TAG(nameOf(shape));
    RC_LOG() << std::setprecision(17) << "centre (" << centre.x << ", " << centre.y << ", "
             << centre.z << "), normal z " << normal.z << ", start (" << start.x << ", " << start.y
             << "), radius " << radius << ", angle " << angle << "; " << nameOf(shape) << " "
             << taper.w << " x " << taper.h << " turned " << rotation << ", grown " << grow << "\n";
    const ZkGeCircArc3d about(ZkGePoint3d::kOrigin, normal, start, radius, 0.0, angle);
    const double atOrigin = skinVolume(taper, about);
    RC_PRE(atOrigin > 0.0);
    const ZkGeCircArc3d arc(centre, normal, start, radius, 0.0, angle);
    const double far = skinVolume(taper, arc);
    RC_LOG() << "volume at the origin " << atOrigin << ", far out " << far << "\n";
    RC_ASSERT(far > 0.0);
    // The volume is read off the faces far out: its round-off follows the placement's size
    // times the body's surface (about the path's length times the section's girth).
    const double reach =
        std::max({std::fabs(centre.x), std::fabs(centre.y), std::fabs(centre.z), radius});
    const double tol = 1e-6 * atOrigin + 1e-9 * reach * radius * angle * 4 * w * grow;
    RC_ASSERT(std::fabs(far - atOrigin) <= tol);
}

// Circles, rectangles and slots growing or shrinking along a straight path anywhere out to 1e7
// in any direction: each skin is a solid with the volume of the frustum between its sections.
RC_GTEST_PROP(ZelcorArcSkin, SkinAlongALineIsAFrustum, ()) {
    const ZkGePoint3d from(*coordinate(1e7), *coordinate(1e7), *coordinate(1e7));
    const ZkGeVector3d direction = *planeNormal();
    const Shape shape = *rc::gen::element(Shape::circle, Shape::rectangle, Shape::slot);
    const double w = *roundOr({1, 10, 100, 1000}, between(1, 1000, true));
    const double length = w * *roundOr({1, 2, 0.5}, between(0.1, 10, true));
    const double aspect = shape == Shape::circle ? 1.0 : *roundOr({0.5, 1.0}, between(0.3, 1.0));
    const double grow = *roundOr({0.8, 1.0, 1.2, 2.0}, between(0.5, 2.0));
    const double rotation = *roundOr({0.0, kPi / 2}, between(0, kPi));
    const Taper taper{shape, w, w * aspect, grow, rotation};
    RC_TAG(nameOf(shape));
    RC_LOG() << std::setprecision(17) << "from (" << from.x << ", " << from.y << ", " << from.z
             << "), along (" << direction.x << ", " << direction.y << ", " << direction.z << ") "
             << length << "; " << nameOf(shape) << " " << taper.w << " x " << taper.h << " turned "
             << rotation << ", grown " << grow << "\n";
    const std::unique_ptr<TevProfile> first = section(shape, taper.w, taper.h, rotation);
    const std::unique_ptr<TevProfile> last =
        section(shape, taper.w * grow, taper.h * grow, rotation);
    RC_PRE(first && last);
    const ZkGeLineSeg3d path(from, from + direction * length);
    ZelcorAcisBody body;
    RC_ASSERT(body.createSkin(&path, from, first.get(), 0.0, last.get(), 0.0) == Zkad::eOk);
    RC_ASSERT(body.isSolid());
    const double volume = body.getVolume();
    const double frustum = areaOf(shape, taper.w, taper.h) * length * (grow * grow + grow + 1) / 3;
    RC_LOG() << "volume " << volume << ", frustum " << frustum << "\n";
    RC_ASSERT(std::fabs(volume - frustum) <= 1e-3 * frustum);
}

// A constant section round an arc, its middle on the arc.
struct Bend {
    Shape shape;
    double w, h, rotation;
    ZkGeVector3d normal;
    double radius, angle;
};

// The section swept round the arc about the origin; its volume, or -1 where it is no solid.
double bendVolume(const Bend& b) {
    const ZkGeVector3d start = b.normal.perpVector();
    const ZkGeCircArc3d arc(ZkGePoint3d::kOrigin, b.normal, start, b.radius, 0.0, b.angle);
    return skinVolume(Taper{b.shape, b.w, b.h, 1.0, b.rotation}, arc);
}

// Sections round arcs whose skins once twisted through their sections (down to -86% of the
// swept volume, and inside out), stood far apart round small radii, or turned against arcs
// that are not square to Z: each is a solid with the area times the length of the arc.
TEST(ZelcorArcSkin, ConstantSectionRoundAnArcHasTheSweptVolume) {
    const ZkGeVector3d z = ZkGeVector3d::kZAxis, y = ZkGeVector3d::kYAxis;
    const Bend cases[] = {
        {Shape::rectangle, 77.7, 26.1, 0.0, z, 453.8, 3 * kPi / 2},
        {Shape::slot, 7.27, 2.96, 0.0, z, 100, 4.41},
        {Shape::rectangle, 0.5, 0.26, 0.0, z, 10, 3.73},
        {Shape::slot, 0.5, 0.26, 0.0, -z, 1, kPi},
        {Shape::rectangle, 10, 5, 0.0, z, 1000, 0.5},
        {Shape::rectangle, 1, 0.5, 0.0, y, 5, kPi / 2},
        {Shape::rectangle, 2, 0.2, 0.0, y, 5, 0.3},
        {Shape::rectangle, 1, 0.5, 0.3, ZkGeVector3d(1, 2, 3).normal(), 5, 2.0},
    };
    for (const Bend& b : cases) {
        SCOPED_TRACE(::testing::Message() << nameOf(b.shape) << " " << b.w << " x " << b.h
                                          << " round radius " << b.radius << " through "
                                          << b.angle);
        const double swept = areaOf(b.shape, b.w, b.h) * b.radius * b.angle;
        const double volume = bendVolume(b);
        ASSERT_GT(volume, 0.0);
        EXPECT_NEAR(volume, swept, 1e-3 * swept);
    }
}

// Circles, rectangles and slots of any bearing round arcs of radius 1 to 1000 in any plane,
// through any angle short of a turn: each skin has the volume the section sweeps (Pappus).
RC_GTEST_PROP(ZelcorArcSkin, ConstantSectionSweepsItsVolume, ()) {
    const double q = kPi / 2;
    const Shape shape = *rc::gen::element(Shape::circle, Shape::rectangle, Shape::slot);
    const double radius = *roundOr({1, 10, 100, 1000}, between(1, 1000, true));
    const double w = radius * *roundOr({0.2, 0.1, 0.05}, between(0.01, 0.5));
    const double aspect = shape == Shape::circle ? 1.0 : *roundOr({0.5, 1.0}, between(0.3, 1.0));
    const Bend b{shape,        w,      w * aspect, *roundOr({0.0, q}, between(0, 2 * q)),
                 *planeNormal(), radius, *roundOr({q, 2 * q, 3 * q}, between(0.3, 3.9 * q))};
    RC_TAG(nameOf(shape));
    RC_LOG() << std::setprecision(17) << nameOf(shape) << " " << b.w << " x " << b.h
             << " turned " << b.rotation << ", normal (" << b.normal.x << ", " << b.normal.y
             << ", " << b.normal.z << "), radius " << radius << ", angle " << b.angle << "\n";
    const double swept = areaOf(shape, b.w, b.h) * radius * b.angle;
    const double volume = bendVolume(b);
    RC_LOG() << "volume " << volume << ", swept " << swept << "\n";
    // The fit between sections an eighth of a half turn apart keeps within about 5e-4 of the
    // swept volume for sections up to half the radius wide; the bound leaves room above that.
    RC_ASSERT(std::fabs(volume - swept) <= 2e-3 * swept);
}

} // namespace body_arcskin_test
