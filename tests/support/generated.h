#pragma once

// The value generators properties over generated members share (RapidCheck): integers and doubles
// spread over a whole range whatever the generation size, round values as often as random ones
// (users draw round numbers, and ties live there), and coordinates out to a reach.

#include "zk/ge/vector.h"

#include <rapidcheck.h>

#include <cmath>
#include <iomanip>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

// An integer in [lo, hi), spread over the whole range whatever the generation size.
inline rc::Gen<int> anyIn(int lo, int hi) {
    return rc::gen::resize(rc::kNominalSize, rc::gen::inRange(lo, hi));
}

// A double between lo and hi, evenly or evenly in its logarithm.
inline rc::Gen<double> between(double lo, double hi, bool logarithmic = false) {
    constexpr int kSteps = 1 << 30;
    return rc::gen::map(anyIn(0, kSteps + 1), [=](int i) {
        const double f = static_cast<double>(i) / kSteps;
        return logarithmic ? lo * std::pow(hi / lo, f) : lo + (hi - lo) * f;
    });
}

// One of the round values or a random one, as often.
inline rc::Gen<double> roundOr(std::vector<double> roundValues, rc::Gen<double> random) {
    return rc::gen::oneOf(rc::gen::elementOf(roundValues), random);
}

// A coordinate: the origin, a whole or half number, or any value, out to +-reach.
inline rc::Gen<double> coordinate(double reach = 1e6) {
    const int halves = static_cast<int>(2 * reach);
    return rc::gen::oneOf(rc::gen::just(0.0),
                          rc::gen::map(anyIn(-halves, halves + 1), [](int i) { return i / 2.0; }),
                          between(-reach, reach));
}

// A unit vector: one of the round ones given, or any direction, as often.
inline rc::Gen<ZkGeVector3d> roundOrAnyDirection(std::vector<ZkGeVector3d> rounds) {
    auto any = rc::gen::suchThat(
        rc::gen::map(rc::gen::tuple(between(-1, 1), between(-1, 1), between(-1, 1)),
                     [](const std::tuple<double, double, double>& v) {
                         return ZkGeVector3d(std::get<0>(v), std::get<1>(v), std::get<2>(v));
                     }),
        [](const ZkGeVector3d& v) { return v.length() > 0.1; });
    return rc::gen::oneOf(rc::gen::elementOf(rounds),
                          rc::gen::map(any, [](const ZkGeVector3d& v) { return v.normal(); }));
}

// A plane's normal: the axes (upright planes among them), round slants, or any direction.
inline rc::Gen<ZkGeVector3d> planeNormal() {
    const double r = 1 / std::sqrt(2.0), s = 1 / std::sqrt(3.0);
    return roundOrAnyDirection({ZkGeVector3d::kXAxis,
                                -ZkGeVector3d::kYAxis,
                                ZkGeVector3d::kZAxis,
                                -ZkGeVector3d::kZAxis,
                                {r, r, 0},
                                {0, 0.6, 0.8},
                                {s, -s, s}});
}

// An arc in any plane, either way round its normal, about a centre out to 1e7 from the origin,
// with the up direction of a piece drawn on it (its normal or the opposite), as the box
// properties of path pieces draw them; its description for the log, and the tolerance a box of
// it holds its points to (the corners carry the rounding of the coordinates, the arc's points
// that of its radius).
struct GeneratedArc {
    ZkGePoint3d centre;
    ZkGeVector3d normal, up, start;
    double radius = 0.0, angle = 0.0;

    std::string text() const {
        std::ostringstream out;
        out << std::setprecision(17) << "centre (" << centre.x << ", " << centre.y << ", "
            << centre.z << "), normal (" << normal.x << ", " << normal.y << ", " << normal.z
            << "), up " << (up == normal ? "+" : "-") << ", radius " << radius << ", angle "
            << angle;
        return out.str();
    }
    double boxTolerance() const { return 1e-13 * centre.asVector().length() + 1e-9 * radius; }
};

// Draws a GeneratedArc (inside a property).
inline GeneratedArc drawArcOutToTenMillion() {
    const double q = M_PI / 2;
    GeneratedArc a;
    a.centre = ZkGePoint3d(*coordinate(1e7), *coordinate(1e7), *coordinate(1e7));
    a.normal = *planeNormal();
    a.up = *rc::gen::element(a.normal, -a.normal);
    a.radius = *roundOr({0.1, 1, 10, 100, 1000}, between(0.1, 1e4, true));
    a.angle = *roundOr({q, 2 * q, 3 * q}, between(0.05, 4 * q - 0.05));
    a.start = a.normal.perpVector().normal();
    a.start.rotateBy(*roundOr({0.0, q, 2 * q, 3 * q}, between(0, 4 * q)), a.normal);
    return a;
}
