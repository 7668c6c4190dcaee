/*
 * Builds random values in layers: a whole-range integer becomes a double between two bounds,
 * doubles become coordinates, sizes, angles and directions, and these combine into placements and
 * arcs. Most layers mix a list of round values with a continuous draw. The functions share no
 * mutable state, so they can be called in any order. The text functions turn drawn values into the
 * wording that names a case.
 */
#include "properties/generators.h"

#include <cmath>
#include <sstream>
#include <tuple>

// RapidCheck scales inRange by the generation size, so small sizes would stay near lo; pinning the
// nominal size opens the full range. hi is excluded and must exceed lo.
rc::Gen<int> propAnyIn(int lo, int hi) {
    return rc::gen::resize(rc::kNominalSize, rc::gen::inRange(lo, hi));
}

rc::Gen<double> propBetween(double lo, double hi, bool logarithmic) {
    constexpr int kSteps = 1 << 30;
    // The + 1 makes the last step reachable, so f runs from 0 to 1 with both ends included.
    return rc::gen::map(propAnyIn(0, kSteps + 1), [=](int i) {
        const double f = static_cast<double>(i) / kSteps;
        // The logarithmic form needs lo and hi nonzero and of the same sign. From 0.1 to 1e4, f =
        // 0.5 gives about 31.6, where the even form gives about 5000.
        return logarithmic ? lo * std::pow(hi / lo, f) : lo + (hi - lo) * f;
    });
}

rc::Gen<double> propRoundOr(std::vector<double> roundValues, rc::Gen<double> random) {
    // A value listed twice is drawn twice as often; the list must not be empty.
    return rc::gen::oneOf(rc::gen::elementOf(roundValues), random);
}

rc::Gen<double> propCoordinate(double reach) {
    // The cap keeps halves + 1 inside an int. A reach of 1e7 gives 2e7 halves, and i = 3 becomes
    // 1.5.
    const int halves = static_cast<int>(std::min(2 * reach, 2e9));
    return rc::gen::oneOf(
        rc::gen::just(0.0),
        rc::gen::map(propAnyIn(-halves, halves + 1), [](int i) { return i / 2.0; }),
        propBetween(-reach, reach));
}

rc::Gen<ZkGePoint3d> propPosition(double reach) {
    return rc::gen::apply([](double x, double y, double z) { return ZkGePoint3d(x, y, z); },
                          propCoordinate(reach), propCoordinate(reach), propCoordinate(reach));
}

rc::Gen<double> propSize(double lo, double hi) {
    std::vector<double> rounds;
    for (double v : {0.1, 0.25, 0.5, 1.0, 2.0, 2.5, 4.0, 10.0, 20.0, 100.0, 1000.0, 1e4})
        if (v >= lo && v <= hi) rounds.push_back(v);
    // elementOf needs at least one value: a range of 30 to 50 holds no round size, so 30 stands
    // in.
    if (rounds.empty()) rounds.push_back(lo);
    return propRoundOr(rounds, propBetween(lo, hi, true));
}

rc::Gen<double> propAngle() {
    return propRoundOr({0.0, kPropQuarter, 2 * kPropQuarter, 3 * kPropQuarter, 0.5, 0.7},
                       propBetween(0, 4 * kPropQuarter));
}

rc::Gen<ZkGeVector3d> propDirection() {
    const std::vector<ZkGeVector3d> rounds{ZkGeVector3d::kXAxis,          -ZkGeVector3d::kXAxis,
                                           ZkGeVector3d::kYAxis,          -ZkGeVector3d::kYAxis,
                                           ZkGeVector3d::kZAxis,          -ZkGeVector3d::kZAxis,
                                           ZkGeVector3d(1, 2, 3).normal()};
    // Vectors near zero length are dropped before normal() divides by their length.
    auto any = rc::gen::suchThat(
        rc::gen::apply([](double x, double y, double z) { return ZkGeVector3d(x, y, z); },
                       propBetween(-1, 1), propBetween(-1, 1), propBetween(-1, 1)),
        [](const ZkGeVector3d& v) { return v.length() > 0.1; });
    return rc::gen::oneOf(rc::gen::elementOf(rounds),
                          rc::gen::map(any, [](const ZkGeVector3d& v) { return v.normal(); }));
}

rc::Gen<ZkGeVector3d> propPlanDirection() {
    const double r = 1 / std::sqrt(2.0);
    const std::vector<ZkGeVector3d> rounds{ZkGeVector3d::kXAxis,  -ZkGeVector3d::kXAxis,
                                           ZkGeVector3d::kYAxis,  -ZkGeVector3d::kYAxis,
                                           ZkGeVector3d(r, r, 0), ZkGeVector3d(r, -r, 0)};
    return rc::gen::oneOf(rc::gen::elementOf(rounds),
                          rc::gen::map(propBetween(0, 4 * kPropQuarter), [](double a) {
                              return ZkGeVector3d(std::cos(a), std::sin(a), 0);
                          }));
}

rc::Gen<ZkGeVector3d> propUp() {
    return rc::gen::elementOf(
        std::vector<ZkGeVector3d>{ZkGeVector3d::kZAxis, -ZkGeVector3d::kZAxis});
}

ZkGeMatrix3d PropPlacement::matrix() const {
    // The rightmost factor acts first: with a half turn about Z and a move of (10, 0, 0), the
    // point (1, 0, 0) goes to (-1, 0, 0), then (9, 0, 0).
    return ZkGeMatrix3d::translation(move) * ZkGeMatrix3d::rotation(angle, axis);
}

bool PropPlacement::keepsWorldZ() const {
    // Tests the effect, not the axis: a zero turn about X passes, a half turn about X fails.
    return (matrix() * ZkGeVector3d::kZAxis).isEqualTo(ZkGeVector3d::kZAxis);
}

std::string PropPlacement::describe() const {
    std::ostringstream out;
    out.precision(17);
    out << "turned " << angle << " about " << propText(axis) << ", moved "
        << propText(ZkGePoint3d::kOrigin + move);
    return out.str();
}

rc::Gen<PropPlacement> propPlacement() {
    return rc::gen::apply(
        [](double angle, const ZkGeVector3d& axis, const ZkGePoint3d& to) {
            return PropPlacement{angle, axis, to - ZkGePoint3d::kOrigin};
        },
        propAngle(), propDirection(), propPosition());
}

rc::Gen<PropPlacement> propPlanPlacement() {
    return rc::gen::apply(
        [](double angle, const ZkGePoint3d& to) {
            return PropPlacement{angle, ZkGeVector3d::kZAxis, to - ZkGePoint3d::kOrigin};
        },
        propAngle(), propPosition());
}

ZkGeVector3d PropArc::startDirection() const {
    // Any perpendicular serves as the zero angle, provided the same normal yields the same one.
    ZkGeVector3d start = normal.perpVector().normal();
    start.rotateBy(startAngle, normal);
    return start.normal();
}

std::string PropArc::describe() const {
    std::ostringstream out;
    out.precision(17);
    out << "arc about " << propText(normal) << " from " << startAngle << ", radius " << radius
        << ", angle " << angle << (reversed ? ", reversed" : "");
    return out.str();
}

rc::Gen<PropArc> propArc(double minRadius, double maxRadius, bool anyNormal) {
    return rc::gen::apply(
        [](const ZkGeVector3d& normal, double start, double radius, double angle, bool reversed) {
            // Start, radius and angle are all doubles, so swapping them would still compile; keep
            // the order of PropArc's fields.
            return PropArc{normal, start, radius, angle, reversed};
        },
        anyNormal ? propDirection() : propUp(), propAngle(), propSize(minRadius, maxRadius),
        propRoundOr({kPropQuarter / 2, kPropQuarter, 2 * kPropQuarter, 0.5, 1.0, 2.0},
                    propBetween(0.1, 3 * kPropQuarter)),
        rc::gen::arbitrary<bool>());
}

std::string propText(const ZkGePoint3d& p) {
    std::ostringstream out;
    // Seventeen significant digits let a double be read back exactly.
    out.precision(17);
    out << "(" << p.x << ", " << p.y << ", " << p.z << ")";
    return out.str();
}

std::string propText(const ZkGeVector3d& v) {
    return propText(ZkGePoint3d::kOrigin + v);
}
