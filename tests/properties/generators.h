#pragma once

// Values a user draws, as RapidCheck generators: coordinates from the origin out to 1e7, sizes
// from 0.1 to 1e4, directions (walls along +-X and +-Y, the floor's +-Z, (1,2,3) and any other),
// turns about any axis and arcs turning either way. Round values (integers, halves, quarter
// turns, axis directions) come as often as random ones: users draw round numbers, and ties live
// there.

#include "zk/ge/matrix3d.h"
#include "zk/ge/vector.h"

#include <rapidcheck.h>

#include <string>
#include <vector>

// A quarter turn, in radians.
constexpr double kPropQuarter = 1.5707963267948966;

// An integer in [lo, hi), spread over the whole range whatever the generation size.
rc::Gen<int> propAnyIn(int lo, int hi);
// A double between lo and hi, evenly or evenly in its logarithm.
rc::Gen<double> propBetween(double lo, double hi, bool logarithmic = false);
// One of the round values or a random one, each half the time.
rc::Gen<double> propRoundOr(std::vector<double> roundValues, rc::Gen<double> random);

// A coordinate: 0, an integer or half out to +-reach, or any value out to +-reach.
rc::Gen<double> propCoordinate(double reach = 1e7);
rc::Gen<ZkGePoint3d> propPosition(double reach = 1e7);
// A size from 0.1 to 1e4 (lo to hi when given).
rc::Gen<double> propSize(double lo = 0.1, double hi = 1e4);
// An angle: a quarter turn's multiple, 0.5, 0.7, or any angle in [0, 2 pi).
rc::Gen<double> propAngle();
// A unit direction: +-X, +-Y, +-Z, (1,2,3) or any.
rc::Gen<ZkGeVector3d> propDirection();
// A unit direction in the XY plane: +-X, +-Y, the diagonals or any.
rc::Gen<ZkGeVector3d> propPlanDirection();
// An up vector: +Z or -Z.
rc::Gen<ZkGeVector3d> propUp();

// A placement a member is built at: a turn about an axis, then a move.
struct PropPlacement {
    double angle = 0.0;
    ZkGeVector3d axis = ZkGeVector3d::kZAxis;
    ZkGeVector3d move;
    ZkGeMatrix3d matrix() const;
    bool keepsWorldZ() const;
    std::string describe() const;
};
// Anywhere: turned about any axis and moved out to 1e7.
rc::Gen<PropPlacement> propPlacement();
// Turned about Z only (for members that fix the world's down or draw in plan on purpose) and
// moved out to 1e7.
rc::Gen<PropPlacement> propPlanPlacement();

// A circular arc in its own plane: the start direction's angle from the plane's X, the radius,
// the included angle, the normal (+Z, -Z, or any when `anyNormal`), and whether it is run from
// its end back to its start.
struct PropArc {
    ZkGeVector3d normal = ZkGeVector3d::kZAxis;
    double startAngle = 0.0;
    double radius = 1.0;
    double angle = 1.5707963267948966;
    bool reversed = false;
    // The direction from the centre to the arc's start (before reversal).
    ZkGeVector3d startDirection() const;
    std::string describe() const;
};
rc::Gen<PropArc> propArc(double minRadius, double maxRadius, bool anyNormal = false);

std::string propText(const ZkGePoint3d& p);
std::string propText(const ZkGeVector3d& v);
