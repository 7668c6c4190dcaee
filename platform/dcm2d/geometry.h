#pragma once

// Plane vectors, rigid transforms and the kit's own checks of a backend problem's relations.

#include "dcm2d/backend.h"

#include <cmath>
#include <vector>

namespace dcm2d {

struct Vec {
    double x = 0.0, y = 0.0;
};
inline Vec operator+(Vec a, Vec b) {
    return {a.x + b.x, a.y + b.y};
}
inline Vec operator-(Vec a, Vec b) {
    return {a.x - b.x, a.y - b.y};
}
inline Vec operator*(Vec a, double s) {
    return {a.x * s, a.y * s};
}
inline Vec operator/(Vec a, double s) {
    return {a.x / s, a.y / s};
}
inline double dot(Vec a, Vec b) {
    return a.x * b.x + a.y * b.y;
}
inline double cross(Vec a, Vec b) {
    return a.x * b.y - a.y * b.x;
}
inline double norm(Vec a) {
    return std::hypot(a.x, a.y);
}
inline bool finite(Vec a) {
    return std::isfinite(a.x) && std::isfinite(a.y);
}

// An affine map of the plane: (x, y) -> (a x + b y + tx, c x + d y + ty).
struct Transform {
    double a = 1.0, b = 0.0, tx = 0.0, c = 0.0, d = 1.0, ty = 0.0;

    static Transform translation(Vec t) {
        Transform m;
        m.tx = t.x;
        m.ty = t.y;
        return m;
    }
    // The rigid motion taking the point p with direction u to p2 with direction u2 (units).
    static Transform mapping(Vec p, Vec u, Vec p2, Vec u2) {
        Transform m;
        const double cs = dot(u, u2), sn = cross(u, u2), len = std::hypot(cs, sn);
        m.a = len > 0.0 ? cs / len : 1.0;
        m.c = len > 0.0 ? sn / len : 0.0;
        m.b = -m.c;
        m.d = m.a;
        const Vec r = m.applyVector(p);
        m.tx = p2.x - r.x;
        m.ty = p2.y - r.y;
        return m;
    }
    static Transform fromRows(const double m[3][3]) {
        Transform t;
        t.a = m[0][0];
        t.b = m[0][1];
        t.tx = m[0][2];
        t.c = m[1][0];
        t.d = m[1][1];
        t.ty = m[1][2];
        return t;
    }
    void toRows(double m[3][3]) const {
        m[0][0] = a, m[0][1] = b, m[0][2] = tx;
        m[1][0] = c, m[1][1] = d, m[1][2] = ty;
        m[2][0] = 0.0, m[2][1] = 0.0, m[2][2] = 1.0;
    }
    Vec apply(Vec p) const { return {a * p.x + b * p.y + tx, c * p.x + d * p.y + ty}; }
    Vec applyVector(Vec v) const { return {a * v.x + b * v.y, c * v.x + d * v.y}; }
    Vec translationPart() const { return {tx, ty}; }
    double angle() const { return std::atan2(c, a); }
};

// The point of the ellipse (centre, turn of its major axis, radii) nearest to p.
Vec closestOnEllipse(Vec centre, double turn, double major, double minor, Vec p);

// The parameters the relation reads (possibly repeated).
void relationParams(const Problem& pb, const Problem::Relation& r, std::vector<int>& out);

// The relation's equations as residuals at x (all zero when it holds).
void relationResiduals(const Problem& pb, const Problem::Relation& r, const std::vector<double>& x,
                       std::vector<double>& out);

// True when any parameter the relation reads is free.
bool relationHasFreeParam(const Problem& pb, const Problem::Relation& r);

// True when the relation holds at the parameters x, within the resolution (lengths) and the
// resolution over the size (angles).
bool relationHolds(const Problem& pb, const Problem::Relation& r, const std::vector<double>& x,
                   double resolution, double size);

// Marks (in dropped) the orientation relations (parallel, perpendicular, angle) implied by the
// ones before them and by the fixed lines: a solver that rejects redundant equations would
// call a consistent sketch inconsistent. Relations that contradict the others stay.
void removeRedundantOrientations(const Problem& pb, std::vector<char>& dropped, double resolution);

// Starts every angle relation (a turn from one line's direction to the other's) within a
// quarter turn of its answer: a line whose direction is more than a quarter turn off is turned
// round (one of its points reflected through the other, a free one), so that the solver, which
// holds a line's direction only up to a half turn, settles on the turn asked for. Each line is
// turned round at most once.
void seedTurns(Problem& pb);

// The space spanned by the relations' equations' gradients over the free parameters, at the
// parameters' current values: a quantity of the sketch is determined when its own gradient lies
// in it. The free parameters fall into blocks (parameters linked through relations); each block
// keeps its own basis over its own columns.
//
// A block's basis is the triangular factor of the gradients' rows (an incremental QR by plane
// rotations): at most one row per column, each row's first entry in that column. A row stays as
// sparse as the relations allow, so that a sketch whose relations read a few parameters each (a
// chain, a polygon) costs about what it holds, where an orthonormal basis fills in and costs the
// cube of its size.
struct RowSpace {
    using SparseRow = std::vector<std::pair<int, double>>; // (local column, value), ascending
    std::vector<int> column; // parameter -> column, -1 for a fixed parameter
    struct Block {
        std::vector<int> columns;    // its columns, ascending
        std::vector<SparseRow> rows; // local column -> the factor's row that starts there
    };
    std::vector<Block> blocks;
    std::vector<int> blockOf; // column -> block, -1 for a column no relation reads
    std::vector<int> local;   // column -> its place among its block's columns
    // True when the quantity with this gradient (parameter, derivative) is held by the
    // relations; a gradient over fixed parameters only is held.
    bool determines(const std::vector<std::pair<int, double>>& gradient) const;
};

// Marks (in dropped) every relation whose equations depend, at the parameters' current values, on
// those of the relations before it (and every relation of fixed parameters only): libslvs
// rejects a system with dependent equations as inconsistent even when they agree. The caller
// checks the marked relations after the solve. Answers the space the kept relations span.
// Relations of unlinked parameters cannot depend on one another, so each block of linked
// parameters is checked on its own: the cost follows the blocks' sizes, not the sketch's. With
// `oneBlock` every parameter is checked in one block, as the test compares.
RowSpace removeDependentRelations(const Problem& pb, std::vector<char>& dropped,
                                  bool oneBlock = false);

} // namespace dcm2d
