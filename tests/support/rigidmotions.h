#pragma once

// Generated rigid motions for properties over placements (RapidCheck): turned about any axis
// (the world's axes, round slants or any direction) by any angle, then moved anywhere out to a
// million in each coordinate. Round values (integers, halves, quarter turns, axes) come as often
// as random ones: users draw round numbers, and ties live there.

#include "zk/ge/matrix3d.h"
#include "zk/ge/vector.h"

#include <rapidcheck.h>

#include <cmath>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

// One of the round values, or a value evenly between lo and hi (whatever the generation size).
inline rc::Gen<double> roundOrBetween(std::vector<double> rounds, double lo, double hi) {
    constexpr int kSteps = 1 << 30;
    return rc::gen::oneOf(
        rc::gen::elementOf(rounds),
        rc::gen::map(rc::gen::resize(rc::kNominalSize, rc::gen::inRange(0, kSteps + 1)),
                     [=](int i) { return lo + (hi - lo) * static_cast<double>(i) / kSteps; }));
}

// A unit axis: one of the world's axes or a round slant, or any direction.
inline rc::Gen<ZkGeVector3d> anyAxis() {
    const double r = 1 / std::sqrt(2.0), t = 1 / std::sqrt(3.0);
    const std::vector<ZkGeVector3d> rounds{ZkGeVector3d::kXAxis,
                                           ZkGeVector3d::kYAxis,
                                           ZkGeVector3d::kZAxis,
                                           -ZkGeVector3d::kZAxis,
                                           {r, r, 0},
                                           {t, -t, t}};
    auto any =
        rc::gen::map(rc::gen::tuple(roundOrBetween({0.0}, -1, 1), roundOrBetween({0.0}, -1, 1),
                                    roundOrBetween({1.0}, -1, 1)),
                     [](const std::tuple<double, double, double>& v) {
                         const ZkGeVector3d a(std::get<0>(v), std::get<1>(v), std::get<2>(v));
                         return a.length() > 0.1 ? a.normal() : ZkGeVector3d::kZAxis;
                     });
    return rc::gen::oneOf(rc::gen::elementOf(rounds), any);
}

// A rigid motion: a turn about anyAxis, then a move out to 1e6 in each coordinate.
inline rc::Gen<ZkGeMatrix3d> rigidMotionsOutToAMillion() {
    const double q = M_PI / 2;
    return rc::gen::apply(
        [](const ZkGeVector3d& axis, double turn, double x, double y, double z) {
            return ZkGeMatrix3d::translation(ZkGeVector3d(x, y, z)) *
                   ZkGeMatrix3d::rotation(turn, axis);
        },
        anyAxis(), roundOrBetween({0.0, q, 2 * q, -q, 0.5, 0.7}, -M_PI, M_PI),
        roundOrBetween({0.0, 1e5, -1e6, 0.5}, -1e6, 1e6),
        roundOrBetween({0.0, -7e4, 1e6, 0.5}, -1e6, 1e6),
        roundOrBetween({0.0, 30.0, -1e6}, -1e6, 1e6));
}

// The rows of a placement's matrix, for a failing case's log.
inline std::string describeMatrix(const ZkGeMatrix3d& m) {
    std::ostringstream out;
    out.precision(17);
    for (int r = 0; r < 3; ++r) {
        out << (r ? "; " : "[");
        for (int c = 0; c < 4; ++c)
            out << (c ? " " : "") << m(r, c);
    }
    out << "]";
    return out.str();
}

// A turn about Z, then a move out to 1e7 in each coordinate.
inline rc::Gen<ZkGeMatrix3d> planMotionsOutToTenMillion() {
    const double q = M_PI / 2;
    return rc::gen::apply(
        [](double turn, double x, double y, double z) {
            return ZkGeMatrix3d::translation(ZkGeVector3d(x, y, z)) *
                   ZkGeMatrix3d::rotation(turn, ZkGeVector3d::kZAxis);
        },
        roundOrBetween({0.0, q, 2 * q, -q, 0.5, 0.7}, -M_PI, M_PI),
        roundOrBetween({0.0, 1e6, -1e7, 0.5}, -1e7, 1e7),
        roundOrBetween({0.0, -2097171.5, 1e7, 0.5}, -1e7, 1e7),
        roundOrBetween({0.0, 30.0, -1e7}, -1e7, 1e7));
}

// Where a drawing's tee is placed and where it is moved before it is moved back: turned a quarter
// and carried 1e7 away turned 0.7, and moved 100 along X then 1e7 away with a rise of a half.
struct PlacedAndAway {
    ZkGeMatrix3d at, away;
};
inline std::vector<PlacedAndAway> teeMovesFarAndBack() {
    return {{ZkGeMatrix3d::rotation(M_PI / 2, ZkGeVector3d::kZAxis),
             ZkGeMatrix3d::translation({-1e7, 0, -1e7}) *
                 ZkGeMatrix3d::rotation(0.7, ZkGeVector3d::kZAxis)},
            {ZkGeMatrix3d::translation({100, 0, 0}), ZkGeMatrix3d::translation({3e6, -1e7, 0.5})}};
}

// A fixed placement with how it was made, for a table of cases.
struct NamedPlacement {
    const char* what;
    ZkGeMatrix3d m;
};

// The origin, then two placements turned about the slant (1,2,3), a million and ten million out:
// where a tie at the origin comes back from the rounding of the carried points a few units in the
// last place apart.
inline std::vector<NamedPlacement> originAndTwoSlantedFarOut() {
    const ZkGeVector3d slant = ZkGeVector3d(1, 2, 3).normal();
    return {
        {"at the origin", ZkGeMatrix3d::kIdentity},
        {"turned 0.7 about (1,2,3) and placed at (1e6,-7e5,3e5)",
         ZkGeMatrix3d::translation({1e6, -7e5, 3e5}) * ZkGeMatrix3d::rotation(0.7, slant)},
        {"turned -2.1 about (1,2,3) and placed at (-3e6,1e7,0.5)",
         ZkGeMatrix3d::translation({-3e6, 1e7, 0.5}) * ZkGeMatrix3d::rotation(-2.1, slant)},
    };
}
