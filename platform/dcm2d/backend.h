#pragma once

// The geometric solver behind the kit: one batch problem in, solved parameters out. The kit
// builds the problem from the nodes it pulled through the callbacks; a backend knows nothing of
// nodes or callbacks, so a second solver can replace the first by implementing this class.

#include <cstddef>
#include <memory>
#include <vector>

namespace dcm2d {

// A problem: parameters (fixed ones are constants), points of two parameters, lines through two
// points, circles of a centre point and a radius parameter, and relations between them.
struct Problem {
    struct Param {
        double value = 0.0;
        bool fixed = false;
    };
    struct Point {
        int x = -1, y = -1; // parameter indices
    };
    struct Line {
        int a = -1, b = -1; // point indices
    };
    struct Circle {
        int center = -1; // point index
        int radius = -1; // parameter index
    };
    // An ellipse: its centre, the turn of its major axis from the x axis (radians) and its two
    // radii, each a parameter.
    struct Ellipse {
        int center = -1;                        // point index
        int angle = -1, major = -1, minor = -1; // parameter indices
    };
    enum class Kind {
        Coincident,        // points a, b
        PointDistance,     // points a, b; value
        ProjectedDistance, // points a, b measured along line l; value
        PointLineDistance, // point a, line l; signed value (side of the line's left normal)
        PointOnLine,       // point a, line l
        PointOnCircle,     // point a, circle c
        Parallel,          // lines l, m
        Perpendicular,     // lines l, m
        Angle,             // lines l, m; value in radians, direction of m from l, counter-clockwise
        Diameter,          // circle c; value
        EqualRadius,       // circles c, d
        EqualLength,       // lines l, m
        LengthIsDistance,  // the length of line l equals the distance of point a from line m
        Symmetric,         // points a, b about line l
        Midpoint,          // point a at the middle of line l
        PointOnEllipse,    // point a, ellipse e
        TangentEllipse,    // line l touching ellipse e, or at the distance value from it
        MajorRadius,       // ellipse e; value
        MinorRadius,       // ellipse e; value
        EllipseNormalThrough, // the normal of ellipse e at point a (on it) passes point b
        EllipsesTouch,        // ellipses e and f have one normal at point a (on both)
        PointOffCircle,       // point a at the distance value outside circle c
        EqualEllipseRadii,    // ellipses e and f: major radius to major, minor to minor
        // The major axis of ellipse e parallel to that of ellipse f or, without f, to line l;
        // either way round.
        ParallelAxes,
        // The major axis of ellipse e at a right angle to that of ellipse f or, without f, to
        // line l.
        PerpendicularAxes,
        // The major axis of ellipse f the mirror image of that of ellipse e in line l (either way
        // round).
        MirroredAxes,
    };
    struct Relation {
        Kind kind = Kind::Coincident;
        int a = -1, b = -1, l = -1, m = -1, c = -1, d = -1;
        double value = 0.0;
        int owner = -1; // the kit's index of the dimension it comes from
        int e = -1;     // ellipse index
        int f = -1;     // a second ellipse
    };

    std::vector<Param> params;
    std::vector<Point> points;
    std::vector<Line> lines;
    std::vector<Circle> circles;
    // Ellipses are solved by the kit's own Newton iteration (libslvs has none): a problem that
    // holds one goes to that backend whole.
    std::vector<Ellipse> ellipses;
    std::vector<Relation> relations;
    // Parameters the solver should change as little as possible (at most four are honoured).
    std::vector<int> dragged;
    // Right angles and angles measured as between directions in space, which for lines of the
    // plane is the same: libslvs builds far smaller equations for them.
    bool orientationsIn3d = true;

    int param(double v, bool fixed) {
        params.push_back({v, fixed});
        return static_cast<int>(params.size()) - 1;
    }
    int point(double x, double y, bool fixed) {
        points.push_back({param(x, fixed), param(y, fixed)});
        return static_cast<int>(points.size()) - 1;
    }
};

struct Result {
    enum class Status { Solved, Inconsistent, NotConverged, TooManyUnknowns };
    Status status = Status::Solved;
    std::vector<double> params; // solved values (the given ones when not solved)
    std::vector<int> failed;    // relation indices the solver blames
    int freedoms = 0;           // remaining degrees of freedom as the solver counts them
};

class Backend {
public:
    virtual ~Backend() = default;
    virtual const char* name() const = 0;
    virtual Result solve(const Problem& problem) = 0;
};

// The backend over SolveSpace's libslvs.
std::unique_ptr<Backend> makeSlvsBackend();
// The backend over the kit's own Newton iteration (newton.h), on the relations' equations as
// the kit checks them: every kind, ellipses among them.
std::unique_ptr<Backend> makeNewtonBackend(double tolerance);

} // namespace dcm2d
