#pragma once

// Kinds and error conditions shared by the geometry types.
namespace ZkGe {

// The kind of a geometry entity, answered by `type()` and tested by `isKindOf()`. The values of
// the two curves the modules test by number are fixed: circular arc 11, line segment 23.
enum EntityId {
    kEntity2d = 1,
    kEntity3d = 2,
    kCurve2d = 3,
    kCurve3d = 4,
    kCircArc2d = 10,
    kCircArc3d = 11,
    kEllipArc2d = 12,
    kEllipArc3d = 13,
    kLinearEnt2d = 20,
    kLinearEnt3d = 21,
    kLine3d = 22,
    kLineSeg3d = 23,
    kLineSeg2d = 24,
    kSplineEnt3d = 40,
    kCubicSplineCurve3d = 41,
    kNurbCurve3d = 42,
};

// Why a construction from points was refused.
enum ErrorCondition {
    kOk = 0,
    kDegenerateGeometry = 1, // two of the given points coincide
    kCollinearGeometry = 2,  // the given points are distinct but lie on one line
};

} // namespace ZkGe
