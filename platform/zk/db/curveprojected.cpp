// The host curves' queries that see them along a direction: the intersection seen along a
// plane's normal (ZkDbCurve::intersectWith) and the closest point seen along a direction
// (ZkDbCurve::getClosestPointTo).

#include "zk/db/curveprojected.h"

#include "zk/db/curve.h"

#include "zk/db/spline.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/curve3d.h"
#include "zk/ge/interval.h"
#include "zk/ge/line3d.h"
#include "zk/ge/plane.h"
#include "zk/ge/pointtol.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kTwoPi = 6.28318530717958647692;
// How far from facing the normal (or from containing it) an arc's plane may turn and still
// count as facing it (or as seen edge-on).
constexpr double kFacingSlack = 1e-9;

struct Frame {
    ZkGeVector3d n, u, v;
    double x(const ZkGePoint3d& p) const { return p.asVector().dotProduct(u); }
    double y(const ZkGePoint3d& p) const { return p.asVector().dotProduct(v); }
};

// A piece of geometry seen along the normal, in the plane's (u, v) coordinates: a dot (a line
// along the normal), a segment (a line, or an arc seen edge-on: the span its points cover) or
// an arc (one whose plane faces the normal), bounded or, extended, whole (line, circle).
struct Flat {
    enum Kind { Dot, Segment, Arc } kind = Dot;
    bool whole = false;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;                        // a dot or a segment
    double cx = 0, cy = 0, r = 0, from = 0, sweep = 0, turn = 1; // an arc (radians from `from`)
    // The piece in space, to map a hit back onto it.
    const ZkGeCurve3d* curve = nullptr;
    bool edgeOn = false;
    double arcSweep = 0; // an edge-on arc's own sweep (its whole circle's when extended)
};

double alongArc(const Flat& a, double angle) {
    double t = std::fmod((angle - a.from) * a.turn, kTwoPi);
    if (t < 0) t += kTwoPi;
    return t;
}

// Whether the angle (radians) lies on the arc [start, start + sweep], within slack; its
// offset from the start (0 when it lies just before the start) when it does.
bool angleOnArc(double angle, double start, double sweep, double slack, double& along) {
    double t = std::fmod(angle - start, kTwoPi);
    if (t < 0) t += kTwoPi;
    if (t <= sweep + slack) {
        along = std::min(t, sweep);
        return true;
    }
    if (kTwoPi - t <= slack) {
        along = 0.0;
        return true;
    }
    return false;
}

bool flatten(const ZkGeCurve3d& c, bool whole, const Frame& f, Flat& out) {
    const double tol = ZkGeContext::gTol.equalPoint();
    out.curve = &c;
    out.whole = whole;
    if (c.isKindOf(ZkGe::kLineSeg3d)) {
        const auto& line = static_cast<const ZkGeLineSeg3d&>(c);
        const ZkGePoint3d s = line.startPoint(), e = line.endPoint();
        for (const ZkGePoint3d& p : {s, e})
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
        out.x0 = f.x(s);
        out.y0 = f.y(s);
        out.x1 = f.x(e);
        out.y1 = f.y(e);
        out.kind = std::hypot(out.x1 - out.x0, out.y1 - out.y0) <= tol ? Flat::Dot : Flat::Segment;
        return true;
    }
    if (!c.isKindOf(ZkGe::kCircArc3d)) return false;
    const auto& arc = static_cast<const ZkGeCircArc3d&>(c);
    const ZkGeVector3d normal = arc.normal().normal();
    const double facing = normal.dotProduct(f.n);
    const double sweep = whole ? kTwoPi : std::min(arc.endAng() - arc.startAng(), kTwoPi);
    out.cx = f.x(arc.center());
    out.cy = f.y(arc.center());
    out.r = arc.radius();
    if (std::fabs(std::fabs(facing) - 1.0) <= kFacingSlack) {
        out.kind = Flat::Arc;
        const ZkGePoint3d s = arc.startPoint();
        out.from = std::atan2(f.y(s) - out.cy, f.x(s) - out.cx);
        out.sweep = sweep;
        out.turn = facing > 0 ? 1.0 : -1.0;
        return true;
    }
    if (std::fabs(facing) > kFacingSlack) return false; // seen at a slant: an ellipse
    // Seen edge-on: the arc's points cover a span of the line across its plane, w. A point at
    // angle t lies r cos(t - phi) along w from the centre.
    out.edgeOn = true;
    out.arcSweep = sweep;
    out.whole = false; // the span below already covers the whole circle when extended
    const ZkGeVector3d w = f.n.crossProduct(normal).normal();
    const ZkGeVector3d side = normal.crossProduct(arc.refVec());
    const double phi = std::atan2(side.dotProduct(w), arc.refVec().dotProduct(w));
    double lo = 0.0, hi = 0.0;
    if (whole || sweep >= kTwoPi) {
        lo = -out.r;
        hi = out.r;
    } else {
        lo = hi = out.r * std::cos(arc.startAng() - phi);
        const double atEnd = out.r * std::cos(arc.endAng() - phi);
        lo = std::min(lo, atEnd);
        hi = std::max(hi, atEnd);
        double along = 0.0;
        if (angleOnArc(phi, arc.startAng(), sweep, 0.0, along)) hi = out.r;
        if (angleOnArc(phi + kTwoPi / 2, arc.startAng(), sweep, 0.0, along)) lo = -out.r;
    }
    const double wx = w.dotProduct(f.u), wy = w.dotProduct(f.v);
    out.x0 = out.cx + lo * wx;
    out.y0 = out.cy + lo * wy;
    out.x1 = out.cx + hi * wx;
    out.y1 = out.cy + hi * wy;
    out.kind = hi - lo <= tol ? Flat::Dot : Flat::Segment;
    return true;
}

// Whether (x, y) lies on the flat piece within tol; its parameter there (a segment's 0 to 1,
// an arc's angle along it from its start).
bool onFlat(const Flat& c, double x, double y, double tol, double& param) {
    param = 0.0;
    if (c.kind == Flat::Dot) return std::hypot(x - c.x0, y - c.y0) <= tol;
    if (c.kind == Flat::Segment) {
        const double dx = c.x1 - c.x0, dy = c.y1 - c.y0, len2 = dx * dx + dy * dy;
        const double len = std::sqrt(len2);
        const double t = ((x - c.x0) * dx + (y - c.y0) * dy) / len2;
        if (!c.whole && (t < -tol / len || t > 1.0 + tol / len)) return false;
        param = c.whole ? t : std::min(std::max(t, 0.0), 1.0);
        return std::fabs(std::hypot(x - (c.x0 + t * dx), y - (c.y0 + t * dy))) <= tol;
    }
    if (std::fabs(std::hypot(x - c.cx, y - c.cy) - c.r) > tol) return false;
    const double slack = c.r > 0 ? tol / c.r : 0.0;
    return angleOnArc(alongArc(c, std::atan2(y - c.cy, x - c.cx)), 0.0, c.sweep, slack, param);
}

// The largest coordinate a flat piece reaches in the plane's (u, v) coordinates.
double magnitudeOf(const Flat& c) {
    if (c.kind == Flat::Arc) return std::max(std::fabs(c.cx), std::fabs(c.cy)) + c.r;
    return std::max({std::fabs(c.x0), std::fabs(c.y0), std::fabs(c.x1), std::fabs(c.y1)});
}

// Where the carriers of two flat pieces cross (their own ends are added apart), within tol.
void candidates(const Flat& a, const Flat& b, double tol, std::vector<double>& xy) {
    if (a.kind == Flat::Dot || b.kind == Flat::Dot) return; // a dot is its own end
    auto lineCircle = [&](const Flat& line, const Flat& circle) {
        const double dx = line.x1 - line.x0, dy = line.y1 - line.y0, len = std::hypot(dx, dy);
        const double ux = dx / len, uy = dy / len;
        const double foot = (circle.cx - line.x0) * ux + (circle.cy - line.y0) * uy;
        const double fx = line.x0 + foot * ux, fy = line.y0 + foot * uy;
        const double h = std::hypot(circle.cx - fx, circle.cy - fy);
        if (h > circle.r + tol) return;
        const double half = std::sqrt(std::max(0.0, circle.r * circle.r - h * h));
        xy.insert(xy.end(), {fx + ux * half, fy + uy * half, fx - ux * half, fy - uy * half});
    };
    if (a.kind == Flat::Segment && b.kind == Flat::Segment) {
        const double dax = a.x1 - a.x0, day = a.y1 - a.y0, dbx = b.x1 - b.x0, dby = b.y1 - b.y0;
        const double den = dax * dby - day * dbx;
        if (std::fabs(den) <= 1e-14 * std::hypot(dax, day) * std::hypot(dbx, dby)) return;
        const double t = ((b.x0 - a.x0) * dby - (b.y0 - a.y0) * dbx) / den;
        xy.insert(xy.end(), {a.x0 + t * dax, a.y0 + t * day});
    } else if (a.kind == Flat::Segment) {
        lineCircle(a, b);
    } else if (b.kind == Flat::Segment) {
        lineCircle(b, a);
    } else {
        const double dx = b.cx - a.cx, dy = b.cy - a.cy, d = std::hypot(dx, dy);
        if (d <= tol || d > a.r + b.r + tol || d < std::fabs(a.r - b.r) - tol) return;
        const double x = (d * d + a.r * a.r - b.r * b.r) / (2 * d);
        const double y = std::sqrt(std::max(0.0, a.r * a.r - x * x));
        const double ux = dx / d, uy = dy / d;
        xy.insert(xy.end(), {a.cx + ux * x - uy * y, a.cy + uy * x + ux * y,
                             a.cx + ux * x + uy * y, a.cy + uy * x - ux * y});
    }
}

void flatEnds(const Flat& c, std::vector<double>& xy) {
    if (c.whole && c.kind != Flat::Dot) return;
    if (c.kind != Flat::Arc) {
        xy.insert(xy.end(), {c.x0, c.y0, c.x1, c.y1});
        return;
    }
    const double to = c.from + c.turn * c.sweep;
    xy.insert(xy.end(), {c.cx + c.r * std::cos(c.from), c.cy + c.r * std::sin(c.from),
                         c.cx + c.r * std::cos(to), c.cy + c.r * std::sin(to)});
}

// The points of piece a (in space) seen at (x, y), where a's flat holds it at param.
void liftOnto(const Flat& a, double x, double y, double param, const Frame& f,
              std::vector<ZkGePoint3d>& out) {
    if (a.curve->isKindOf(ZkGe::kLineSeg3d)) {
        const auto& line = static_cast<const ZkGeLineSeg3d&>(*a.curve);
        if (a.kind == Flat::Dot) { // along the normal: the whole line is seen at one point
            out.push_back(line.startPoint());
            out.push_back(line.endPoint());
            return;
        }
        out.push_back(line.startPoint() + (line.endPoint() - line.startPoint()) * param);
        return;
    }
    const auto& arc = static_cast<const ZkGeCircArc3d&>(*a.curve);
    if (!a.edgeOn) {
        out.push_back(arc.evalPoint(arc.startAng() + param));
        return;
    }
    // Edge-on: the arc's points r cos(t - phi) along w from the centre, as the point is.
    const ZkGeVector3d normal = arc.normal().normal();
    const ZkGeVector3d w = f.n.crossProduct(normal).normal();
    const ZkGeVector3d side = normal.crossProduct(arc.refVec());
    const double phi = std::atan2(side.dotProduct(w), arc.refVec().dotProduct(w));
    const double s = (x - a.cx) * w.dotProduct(f.u) + (y - a.cy) * w.dotProduct(f.v);
    if (a.r <= 0.0) {
        out.push_back(arc.center());
        return;
    }
    const double c = std::acos(std::min(1.0, std::max(-1.0, s / a.r)));
    const double slack = ZkGeContext::gTol.equalPoint() / a.r;
    for (double t : {phi + c, phi - c}) {
        double along = 0.0;
        if (angleOnArc(t, arc.startAng(), a.arcSweep, slack, along))
            out.push_back(arc.evalPoint(arc.startAng() + along));
    }
}

// Piece a against piece b seen along f.n; false when either cannot be seen so.
bool intersectPieces(const ZkGeCurve3d& a, bool wholeA, const ZkGeCurve3d& b, bool wholeB,
                     const Frame& f, std::vector<ZkGePoint3d>& out) {
    Flat fa, fb;
    if (!flatten(a, wholeA, f, fa) || !flatten(b, wholeB, f, fb)) return false;
    // Far from the origin a crossing computed in the plane carries the rounding of its
    // coordinates (some 1e-9 at a million): the point tolerance grows with them.
    const double tol = zkgeTolAtMagnitude(std::max(magnitudeOf(fa), magnitudeOf(fb))).equalPoint();
    std::vector<double> xy;
    candidates(fa, fb, tol, xy);
    flatEnds(fa, xy);
    flatEnds(fb, xy);
    for (size_t i = 0; i + 1 < xy.size(); i += 2) {
        double ta = 0.0, tb = 0.0;
        if (!onFlat(fa, xy[i], xy[i + 1], tol, ta) || !onFlat(fb, xy[i], xy[i + 1], tol, tb))
            continue;
        liftOnto(fa, xy[i], xy[i + 1], ta, f, out);
    }
    return true;
}

// The frame that sees along the normal: n itself and two unit axes across it.
Frame frameAlong(const ZkGeVector3d& normal) {
    Frame f;
    f.n = normal.normal();
    f.u = f.n.perpVector().normal();
    f.v = f.n.crossProduct(f.u).normal();
    return f;
}

bool isFinite(double x, double y, double z) {
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
}

// The point of piece c whose view along f.n lies nearest to the view of given, and how far
// apart the two views are; false when the piece cannot be seen so (an arc at a slant).
bool closestSeen(const ZkGeCurve3d& c, bool whole, const Frame& f, const ZkGePoint3d& given,
                 ZkGePoint3d& on, double& seen) {
    Flat flat;
    if (!flatten(c, whole, f, flat)) return false;
    const double gx = f.x(given), gy = f.y(given);
    if (c.isKindOf(ZkGe::kLineSeg3d)) {
        const auto& line = static_cast<const ZkGeLineSeg3d&>(c);
        const ZkGePoint3d s = line.startPoint();
        const ZkGeVector3d d = line.endPoint() - s;
        double t = 0.0;
        if (flat.kind == Flat::Dot) {
            // Along the direction every point is seen at one spot: the one nearest in space.
            const double len2 = d.dotProduct(d);
            if (len2 > 0.0) t = (given - s).dotProduct(d) / len2;
        } else {
            const double dx = flat.x1 - flat.x0, dy = flat.y1 - flat.y0;
            t = ((gx - flat.x0) * dx + (gy - flat.y0) * dy) / (dx * dx + dy * dy);
        }
        if (!flat.whole) t = std::min(std::max(t, 0.0), 1.0);
        on = s + d * t;
    } else if (flat.kind == Flat::Arc) {
        const auto& arc = static_cast<const ZkGeCircArc3d&>(c);
        double along = 0.0;
        if (std::hypot(gx - flat.cx, gy - flat.cy) > ZkGeContext::gTol.equalPoint()) {
            along = alongArc(flat, std::atan2(gy - flat.cy, gx - flat.cx));
            // Off the arc's span: the nearer end (the start on a tie).
            if (along > flat.sweep) along = along - flat.sweep < kTwoPi - along ? flat.sweep : 0.0;
        } // at the centre every point is as near: the start
        on = arc.evalPoint(arc.startAng() + along);
    } else {
        // An arc seen edge-on: the span its points cover; the spot of the span nearest to the
        // given point's view stands for up to two points of the arc, the one nearer in space wins.
        double x = flat.x0, y = flat.y0, t = 0.0;
        if (flat.kind == Flat::Segment) {
            const double dx = flat.x1 - flat.x0, dy = flat.y1 - flat.y0;
            t = ((gx - flat.x0) * dx + (gy - flat.y0) * dy) / (dx * dx + dy * dy);
            t = std::min(std::max(t, 0.0), 1.0);
            x = flat.x0 + t * dx;
            y = flat.y0 + t * dy;
        }
        std::vector<ZkGePoint3d> lifted;
        liftOnto(flat, x, y, t, f, lifted);
        if (lifted.empty()) return false;
        on = lifted.front();
        for (const ZkGePoint3d& p : lifted)
            if (p.distanceTo(given) < on.distanceTo(given)) on = p;
    }
    seen = std::hypot(f.x(on) - gx, f.y(on) - gy);
    return true;
}

} // namespace

void zkdbAppendDistinctPoints(const std::vector<ZkGePoint3d>& hits,
                              std::vector<ZkGePoint3d>& points) {
    std::vector<ZkGePoint3d> found;
    for (const ZkGePoint3d& p : hits) {
        bool seen = false;
        for (const ZkGePoint3d& q : found)
            seen = seen || zkgeSamePoint(q, p);
        if (!seen) found.push_back(p);
    }
    points.insert(points.end(), found.begin(), found.end());
}

bool zkdbIntersectPiecesProjected(const ZkGeCurve3d& a, bool wholeA, const ZkGeCurve3d& b,
                                  bool wholeB, const ZkGeVector3d& normal,
                                  std::vector<ZkGePoint3d>& points) {
    if (!(normal.length() > 0.0)) return false;
    return intersectPieces(a, wholeA, b, wholeB, frameAlong(normal), points);
}

bool zkdbClosestPointSeenAlong(const ZkGeCurve3d& curve, const ZkGePoint3d& given,
                               const ZkGeVector3d& direction, ZkGePoint3d& on) {
    if (!isFinite(given.x, given.y, given.z) || !isFinite(direction.x, direction.y, direction.z) ||
        direction.isZeroLength())
        return false;
    const ZkGeInterval range = curve.interval();
    if (!range.isBounded()) return false;
    const double lo = range.lowerBound(), hi = range.upperBound();
    if (!std::isfinite(lo) || !std::isfinite(hi) || hi < lo) return false;
    const ZkGeVector3d n = direction.normal();
    auto across = [&](const ZkGeVector3d& v) { return v - n * v.dotProduct(n); };
    auto seen2 = [&](double t) { return across(curve.evalPoint(t) - given).lengthSqrd(); };
    // Coarse samples find the basin of the nearest view; a golden-section search between the
    // neighbouring samples narrows it, Newton's method on the seen distance finishes it.
    const int kSamples = 128;
    const double step = (hi - lo) / kSamples;
    int best = 0;
    double bestSeen = seen2(lo);
    for (int i = 1; i <= kSamples; ++i) {
        const double d = seen2(lo + step * i);
        if (d < bestSeen) bestSeen = d, best = i;
    }
    double a = lo + step * std::max(0, best - 1), b = lo + step * std::min(kSamples, best + 1);
    const double kInvPhi = 0.6180339887498949;
    double c = b - (b - a) * kInvPhi, d = a + (b - a) * kInvPhi;
    double fc = seen2(c), fd = seen2(d);
    for (int i = 0; i < 100 && b - a > 1e-15 * (1.0 + std::fabs(a)); ++i) {
        if (fc < fd) {
            b = d, d = c, fd = fc;
            c = b - (b - a) * kInvPhi, fc = seen2(c);
        } else {
            a = c, c = d, fc = fd;
            d = a + (b - a) * kInvPhi, fd = seen2(d);
        }
    }
    double t = std::max(lo, std::min(hi, (a + b) * 0.5));
    for (int i = 0; i < 8; ++i) {
        const ZkGeVector3d off = across(curve.evalPoint(t) - given);
        const ZkGeVector3d d1 = across(curve.firstDeriv(t));
        const double g = d1.dotProduct(off);
        const double dg = across(curve.secondDeriv(t)).dotProduct(off) + d1.lengthSqrd();
        if (!(dg > 0.0)) break;
        const double next = std::max(lo, std::min(hi, t - g / dg));
        if (seen2(next) > seen2(t) || next == t) break;
        t = next;
    }
    on = curve.evalPoint(t);
    return true;
}

bool ZkDbCurve::projectablePieces(std::vector<std::unique_ptr<ZkGeCurve3d>>& pieces) const {
    if (isComposite()) {
        for (const std::unique_ptr<ZkDbCurve>& segment : segments()) {
            std::unique_ptr<ZkGeCurve3d> ge = segment ? segment->getGeCurve() : nullptr;
            if (!ge) return false;
            pieces.push_back(std::move(ge));
        }
        return true;
    }
    if (const auto* spline = ZkDbSpline::cast(this)) {
        // A spline of degree 1 runs straight from control point to control point.
        int degree = 0;
        std::vector<ZkGePoint3d> control;
        std::vector<double> knots, weights;
        if (spline->getNurbsData(degree, control, knots, weights) != Zkad::eOk || degree != 1)
            return false;
        for (size_t k = 0; k + 1 < control.size(); ++k)
            if (!zkgeSamePoint(control[k], control[k + 1]))
                pieces.push_back(std::make_unique<ZkGeLineSeg3d>(control[k], control[k + 1]));
        return !pieces.empty();
    }
    std::unique_ptr<ZkGeCurve3d> ge = getGeCurve();
    if (!ge) return false;
    pieces.push_back(std::move(ge));
    return true;
}

Zkad::ErrorStatus ZkDbCurve::intersectWith(const ZkDbEntity* other, ZkDb::Intersect type,
                                           const ZkGePlane& projPlane,
                                           std::vector<ZkGePoint3d>& points) const {
    if (!other) return Zkad::eInvalidInput;
    const ZkDbCurve* curve = ZkDbCurve::cast(other);
    if (!curve) return Zkad::eNotApplicable;
    std::vector<std::unique_ptr<ZkGeCurve3d>> mine, theirs;
    if (!projectablePieces(mine) || !curve->projectablePieces(theirs))
        return Zkad::eNotApplicable;
    const bool extendThis = type == ZkDb::kExtendThis || type == ZkDb::kExtendBoth;
    const bool extendOther = type == ZkDb::kExtendArg || type == ZkDb::kExtendBoth;
    if ((extendThis && !extendsWhole(mine.size())) ||
        (extendOther && !curve->extendsWhole(theirs.size())))
        return Zkad::eNotApplicable;
    std::vector<ZkGePoint3d> hits;
    for (const auto& a : mine)
        for (const auto& b : theirs)
            if (!zkdbIntersectPiecesProjected(*a, extendThis, *b, extendOther, projPlane.normal(),
                                              hits))
                return Zkad::eNotApplicable;
    zkdbAppendDistinctPoints(hits, points);
    return Zkad::eOk;
}

bool ZkDbCurve::extendsWhole(size_t pieceCount) const {
    return pieceCount == 1 && !isComposite() && !ZkDbSpline::cast(this);
}

Zkad::ErrorStatus ZkDbCurve::getClosestPointTo(const ZkGePoint3d& givenPoint,
                                               const ZkGeVector3d& direction,
                                               ZkGePoint3d& pointOnCurve, bool extend) const {
    if (!isFinite(givenPoint.x, givenPoint.y, givenPoint.z) ||
        !isFinite(direction.x, direction.y, direction.z) || direction.isZeroLength())
        return Zkad::eInvalidInput;
    // A ray's piece runs to infinity: it is refused below like the kinds without geometry.
    std::vector<std::unique_ptr<ZkGeCurve3d>> pieces;
    if (!projectablePieces(pieces) || pieces.empty()) return Zkad::eNotApplicable;
    if (extend && !extendsWhole(pieces.size())) return Zkad::eNotApplicable;
    const Frame f = frameAlong(direction);
    bool found = false;
    double best = 0.0;
    ZkGePoint3d answer;
    for (const auto& piece : pieces) {
        ZkGePoint3d on;
        double seen = 0.0;
        if (!closestSeen(*piece, extend, f, givenPoint, on, seen)) return Zkad::eNotApplicable;
        if (!found || seen < best) {
            best = seen;
            answer = on;
            found = true;
        }
    }
    pointOnCurve = answer;
    return Zkad::eOk;
}
