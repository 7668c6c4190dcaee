#include "dcm2d/geometry.h"

#include <algorithm>
#include <cmath>

namespace dcm2d {
namespace {

constexpr double kPi = 3.14159265358979323846;

using K = Problem::Kind;

void pointParams(const Problem& pb, int point, std::vector<int>& out) {
    if (point < 0 || static_cast<size_t>(point) >= pb.points.size()) return;
    out.push_back(pb.points[static_cast<size_t>(point)].x);
    out.push_back(pb.points[static_cast<size_t>(point)].y);
}

void lineParams(const Problem& pb, int line, std::vector<int>& out) {
    if (line < 0 || static_cast<size_t>(line) >= pb.lines.size()) return;
    pointParams(pb, pb.lines[static_cast<size_t>(line)].a, out);
    pointParams(pb, pb.lines[static_cast<size_t>(line)].b, out);
}

void circleParams(const Problem& pb, int circle, std::vector<int>& out) {
    if (circle < 0 || static_cast<size_t>(circle) >= pb.circles.size()) return;
    pointParams(pb, pb.circles[static_cast<size_t>(circle)].center, out);
    out.push_back(pb.circles[static_cast<size_t>(circle)].radius);
}

void ellipseParams(const Problem& pb, int ellipse, std::vector<int>& out) {
    if (ellipse < 0 || static_cast<size_t>(ellipse) >= pb.ellipses.size()) return;
    const Problem::Ellipse& e = pb.ellipses[static_cast<size_t>(ellipse)];
    pointParams(pb, e.center, out);
    out.push_back(e.angle);
    out.push_back(e.major);
    out.push_back(e.minor);
}

struct Eval {
    const Problem& pb;
    const std::vector<double>& x;
    Vec point(int i) const {
        const Problem::Point& p = pb.points[static_cast<size_t>(i)];
        return {x[static_cast<size_t>(p.x)], x[static_cast<size_t>(p.y)]};
    }
    Vec lineA(int l) const { return point(pb.lines[static_cast<size_t>(l)].a); }
    Vec lineB(int l) const { return point(pb.lines[static_cast<size_t>(l)].b); }
    Vec unit(int l) const {
        const Vec d = lineB(l) - lineA(l);
        const double n = norm(d);
        return n > 0.0 ? d / n : Vec{1.0, 0.0};
    }
    Vec center(int c) const { return point(pb.circles[static_cast<size_t>(c)].center); }
    double radius(int c) const {
        return x[static_cast<size_t>(pb.circles[static_cast<size_t>(c)].radius)];
    }
    const Problem::Ellipse& ellipse(int e) const { return pb.ellipses[static_cast<size_t>(e)]; }
    double param(int i) const { return x[static_cast<size_t>(i)]; }
    // The point in the ellipse's own frame (along its major axis, along its minor axis).
    Vec local(int e, Vec p) const {
        const Problem::Ellipse& el = ellipse(e);
        const double t = param(el.angle);
        const Vec d = p - point(el.center);
        const Vec u{std::cos(t), std::sin(t)};
        return {dot(d, u), cross(u, d)};
    }
    // About the distance of the point from the ellipse, signed (outside positive): the
    // ellipse's implicit function over the length of its gradient.
    double offEllipse(int e, Vec p) const {
        const Problem::Ellipse& el = ellipse(e);
        const double a = param(el.major), b = param(el.minor);
        const Vec q = local(e, p);
        const double f = q.x * q.x / (a * a) + q.y * q.y / (b * b) - 1.0;
        const double g = 2.0 * std::hypot(q.x / (a * a), q.y / (b * b));
        return g > 0.0 ? f / g : -std::min(std::fabs(a), std::fabs(b));
    }
    // The unit normal of the ellipse at the point (its implicit function's gradient), outwards.
    Vec normalAt(int e, Vec p) const {
        const Problem::Ellipse& el = ellipse(e);
        const double a = param(el.major), b = param(el.minor), t = param(el.angle);
        const Vec q = local(e, p);
        const Vec g{q.x / (a * a), q.y / (b * b)};
        const Vec u{std::cos(t), std::sin(t)}, v{-std::sin(t), std::cos(t)};
        const Vec n = u * g.x + v * g.y;
        const double len = norm(n);
        return len > 0.0 ? n / len : u;
    }
    // The unit direction of the ellipse's major axis.
    Vec axis(int e) const {
        const double t = param(ellipse(e).angle);
        return {std::cos(t), std::sin(t)};
    }
    // The direction a relation turns ellipse e's major axis against: ellipse f's major axis, or
    // without f line l's direction.
    Vec axisPartner(const Problem::Relation& r) const { return r.f >= 0 ? axis(r.f) : unit(r.l); }
    // The sine of the turn from the mirror image of e's major axis in line l to f's major axis:
    // zero when one axis is the other's mirror image, either way round (te + tf = 2 tl modulo a
    // half turn).
    double offMirror(int e, int f, int l) const {
        const Vec w = unit(l);
        const double sum = param(ellipse(e).angle) + param(ellipse(f).angle);
        // cos 2tl and sin 2tl from the line's unit direction.
        const double c2 = w.x * w.x - w.y * w.y, s2 = 2.0 * w.x * w.y;
        return std::sin(sum) * c2 - std::cos(sum) * s2;
    }
    // How far the line's distance from the ellipse's centre is from the ellipse's reach across
    // the line (zero when it touches).
    double offTangent(int l, int e) const {
        const Problem::Ellipse& el = ellipse(e);
        const double a = param(el.major), b = param(el.minor), t = param(el.angle);
        const Vec u = unit(l);
        const Vec n{-u.y, u.x};
        const double h = std::fabs(dot(n, point(el.center) - lineA(l)));
        const double reach = std::hypot(a * (n.x * std::cos(t) + n.y * std::sin(t)),
                                        b * (-n.x * std::sin(t) + n.y * std::cos(t)));
        return h - reach;
    }
};

// Angle wrapped into (-pi, pi].
double wrap(double a) {
    a = std::fmod(a, 2.0 * kPi);
    if (a > kPi) a -= 2.0 * kPi;
    if (a <= -kPi) a += 2.0 * kPi;
    return a;
}

// Angle wrapped into [0, pi).
double wrapHalf(double a) {
    a = std::fmod(a, kPi);
    if (a < 0.0) a += kPi;
    return a;
}

double directionOf(const Problem& pb, int line) {
    const Problem::Line& l = pb.lines[static_cast<size_t>(line)];
    const Problem::Point& a = pb.points[static_cast<size_t>(l.a)];
    const Problem::Point& b = pb.points[static_cast<size_t>(l.b)];
    const auto v = [&](int i) { return pb.params[static_cast<size_t>(i)].value; };
    return std::atan2(v(b.y) - v(a.y), v(b.x) - v(a.x));
}

bool lineFixed(const Problem& pb, int line) {
    std::vector<int> ps;
    lineParams(pb, line, ps);
    for (int p : ps)
        if (!pb.params[static_cast<size_t>(p)].fixed) return false;
    return true;
}

} // namespace

void relationParams(const Problem& pb, const Problem::Relation& r, std::vector<int>& ps) {
    pointParams(pb, r.a, ps);
    pointParams(pb, r.b, ps);
    lineParams(pb, r.l, ps);
    lineParams(pb, r.m, ps);
    circleParams(pb, r.c, ps);
    circleParams(pb, r.d, ps);
    ellipseParams(pb, r.e, ps);
    ellipseParams(pb, r.f, ps);
}

bool relationHasFreeParam(const Problem& pb, const Problem::Relation& r) {
    std::vector<int> ps;
    relationParams(pb, r, ps);
    for (int p : ps)
        if (!pb.params[static_cast<size_t>(p)].fixed) return true;
    return false;
}

bool relationHolds(const Problem& pb, const Problem::Relation& r, const std::vector<double>& x,
                   double resolution, double size) {
    const Eval ev{pb, x};
    // The backends converge to about 1e-10 of the size; the check allows a little more.
    const double lin = std::max(resolution, 1e-9 * size) * 10.0;
    const double ang = lin / std::max(size, 1.0);
    switch (r.kind) {
    case K::Coincident:
        return norm(ev.point(r.a) - ev.point(r.b)) <= lin;
    case K::PointDistance:
        return std::fabs(norm(ev.point(r.a) - ev.point(r.b)) - std::fabs(r.value)) <= lin;
    case K::ProjectedDistance:
        return std::fabs(std::fabs(dot(ev.point(r.b) - ev.point(r.a), ev.unit(r.l))) -
                         std::fabs(r.value)) <= lin;
    case K::PointLineDistance:
        return std::fabs(std::fabs(cross(ev.unit(r.l), ev.point(r.a) - ev.lineA(r.l))) -
                         std::fabs(r.value)) <= lin;
    case K::PointOnLine:
        return std::fabs(cross(ev.unit(r.l), ev.point(r.a) - ev.lineA(r.l))) <= lin;
    case K::PointOnCircle:
        return std::fabs(norm(ev.point(r.a) - ev.center(r.c)) - ev.radius(r.c)) <= lin;
    case K::Parallel:
        return std::fabs(cross(ev.unit(r.l), ev.unit(r.m))) <= ang;
    case K::Perpendicular:
        return std::fabs(dot(ev.unit(r.l), ev.unit(r.m))) <= ang;
    case K::Angle: {
        const Vec u = ev.unit(r.l), w = ev.unit(r.m);
        const double now = std::atan2(cross(u, w), dot(u, w));
        // The turn itself: its mirror image or the turn plus a half turn is another answer.
        // It holds when turning the lines to it would move their points by no more than the
        // linear tolerance (libslvs holds the parallel the turn is built on to about 1e-8).
        const double reach = std::max(
            {norm(ev.lineB(r.l) - ev.lineA(r.l)), norm(ev.lineB(r.m) - ev.lineA(r.m)), 1.0});
        return std::fabs(wrap(now - r.value)) <= std::max(ang, lin / reach);
    }
    case K::Diameter:
        return std::fabs(2.0 * ev.radius(r.c) - r.value) <= lin;
    case K::EqualRadius:
        return std::fabs(ev.radius(r.c) - ev.radius(r.d)) <= lin;
    case K::EqualLength:
        return std::fabs(norm(ev.lineB(r.l) - ev.lineA(r.l)) -
                         norm(ev.lineB(r.m) - ev.lineA(r.m))) <= lin;
    case K::LengthIsDistance:
        return std::fabs(norm(ev.lineB(r.l) - ev.lineA(r.l)) -
                         std::fabs(cross(ev.unit(r.m), ev.point(r.a) - ev.lineA(r.m)))) <= lin;
    case K::Symmetric: {
        const Vec a = ev.point(r.a), b = ev.point(r.b), u = ev.unit(r.l);
        const Vec mid = (a + b) * 0.5;
        return std::fabs(cross(u, mid - ev.lineA(r.l))) <= lin && std::fabs(dot(b - a, u)) <= lin;
    }
    case K::Midpoint:
        return norm(ev.point(r.a) - (ev.lineA(r.l) + ev.lineB(r.l)) * 0.5) <= lin;
    case K::PointOnEllipse:
        return std::fabs(ev.offEllipse(r.e, ev.point(r.a))) <= lin;
    case K::TangentEllipse:
        return std::fabs(ev.offTangent(r.l, r.e) - r.value) <= lin;
    case K::MajorRadius:
        return std::fabs(ev.param(ev.ellipse(r.e).major) - r.value) <= lin;
    case K::MinorRadius:
        return std::fabs(ev.param(ev.ellipse(r.e).minor) - r.value) <= lin;
    case K::EllipseNormalThrough:
        return std::fabs(cross(ev.normalAt(r.e, ev.point(r.a)), ev.point(r.b) - ev.point(r.a))) <=
               lin;
    case K::EllipsesTouch:
        return std::fabs(cross(ev.normalAt(r.e, ev.point(r.a)), ev.normalAt(r.f, ev.point(r.a)))) <=
               ang;
    case K::PointOffCircle:
        return std::fabs(norm(ev.point(r.a) - ev.center(r.c)) - ev.radius(r.c) - r.value) <= lin;
    case K::EqualEllipseRadii:
        return std::fabs(ev.param(ev.ellipse(r.e).major) - ev.param(ev.ellipse(r.f).major)) <=
                   lin &&
               std::fabs(ev.param(ev.ellipse(r.e).minor) - ev.param(ev.ellipse(r.f).minor)) <= lin;
    case K::ParallelAxes:
        return std::fabs(cross(ev.axis(r.e), ev.axisPartner(r))) <= ang;
    case K::PerpendicularAxes:
        return std::fabs(dot(ev.axis(r.e), ev.axisPartner(r))) <= ang;
    case K::MirroredAxes:
        return std::fabs(ev.offMirror(r.e, r.f, r.l)) <= ang;
    }
    return false;
}

// The relation's equations as residuals at x (zero when it holds).
void relationResiduals(const Problem& pb, const Problem::Relation& r, const std::vector<double>& x,
                       std::vector<double>& out) {
    const Eval ev{pb, x};
    out.clear();
    switch (r.kind) {
    case K::Coincident: {
        const Vec d = ev.point(r.a) - ev.point(r.b);
        out = {d.x, d.y};
        break;
    }
    case K::PointDistance:
        out = {norm(ev.point(r.a) - ev.point(r.b)) - r.value};
        break;
    case K::ProjectedDistance:
        out = {dot(ev.point(r.b) - ev.point(r.a), ev.unit(r.l)) - r.value};
        break;
    case K::PointLineDistance:
        out = {cross(ev.unit(r.l), ev.point(r.a) - ev.lineA(r.l)) - r.value};
        break;
    case K::PointOnLine:
        out = {cross(ev.unit(r.l), ev.point(r.a) - ev.lineA(r.l))};
        break;
    case K::PointOnCircle:
        out = {norm(ev.point(r.a) - ev.center(r.c)) - ev.radius(r.c)};
        break;
    case K::Parallel:
        out = {cross(ev.unit(r.l), ev.unit(r.m))};
        break;
    case K::Perpendicular:
        out = {dot(ev.unit(r.l), ev.unit(r.m))};
        break;
    case K::Angle: {
        const Vec u = ev.unit(r.l), w = ev.unit(r.m);
        out = {cross(u, w) * std::cos(r.value) - dot(u, w) * std::sin(r.value)};
        break;
    }
    case K::Diameter:
        out = {2.0 * ev.radius(r.c) - r.value};
        break;
    case K::EqualRadius:
        out = {ev.radius(r.c) - ev.radius(r.d)};
        break;
    case K::EqualLength:
        out = {norm(ev.lineB(r.l) - ev.lineA(r.l)) - norm(ev.lineB(r.m) - ev.lineA(r.m))};
        break;
    case K::LengthIsDistance:
        out = {norm(ev.lineB(r.l) - ev.lineA(r.l)) -
               std::fabs(cross(ev.unit(r.m), ev.point(r.a) - ev.lineA(r.m)))};
        break;
    case K::Symmetric: {
        const Vec a = ev.point(r.a), b = ev.point(r.b), u = ev.unit(r.l);
        out = {cross(u, (a + b) * 0.5 - ev.lineA(r.l)), dot(b - a, u)};
        break;
    }
    case K::Midpoint: {
        const Vec d = ev.point(r.a) - (ev.lineA(r.l) + ev.lineB(r.l)) * 0.5;
        out = {d.x, d.y};
        break;
    }
    case K::PointOnEllipse:
        out = {ev.offEllipse(r.e, ev.point(r.a))};
        break;
    case K::TangentEllipse:
        out = {ev.offTangent(r.l, r.e) - r.value};
        break;
    case K::MajorRadius:
        out = {ev.param(ev.ellipse(r.e).major) - r.value};
        break;
    case K::MinorRadius:
        out = {ev.param(ev.ellipse(r.e).minor) - r.value};
        break;
    case K::EllipseNormalThrough:
        out = {cross(ev.normalAt(r.e, ev.point(r.a)), ev.point(r.b) - ev.point(r.a))};
        break;
    case K::EllipsesTouch:
        out = {cross(ev.normalAt(r.e, ev.point(r.a)), ev.normalAt(r.f, ev.point(r.a)))};
        break;
    case K::PointOffCircle:
        out = {norm(ev.point(r.a) - ev.center(r.c)) - ev.radius(r.c) - r.value};
        break;
    case K::EqualEllipseRadii:
        out = {ev.param(ev.ellipse(r.e).major) - ev.param(ev.ellipse(r.f).major),
               ev.param(ev.ellipse(r.e).minor) - ev.param(ev.ellipse(r.f).minor)};
        break;
    case K::ParallelAxes:
        out = {cross(ev.axis(r.e), ev.axisPartner(r))};
        break;
    case K::PerpendicularAxes:
        out = {dot(ev.axis(r.e), ev.axisPartner(r))};
        break;
    case K::MirroredAxes:
        out = {ev.offMirror(r.e, r.f, r.l)};
        break;
    }
}

Vec closestOnEllipse(Vec centre, double turn, double major, double minor, Vec p) {
    const Vec u{std::cos(turn), std::sin(turn)}, v{-std::sin(turn), std::cos(turn)};
    const double a = std::fabs(major), b = std::fabs(minor);
    const Vec q{dot(p - centre, u), dot(p - centre, v)};
    const auto at = [&](double t) { return Vec{a * std::cos(t), b * std::sin(t)}; };
    // The nearest of a ring of samples, then Newton's iteration on the distance's derivative
    // in the angle parameter (bounded, kept only while it comes nearer).
    double best = 0.0, bestDist = HUGE_VAL;
    for (int i = 0; i < 64; ++i) {
        const double t = 2.0 * kPi * i / 64.0;
        const double d = norm(at(t) - q);
        if (d < bestDist) best = t, bestDist = d;
    }
    for (int it = 0; it < 30; ++it) {
        const double s = std::sin(best), c = std::cos(best);
        const double f = (b * b - a * a) * s * c + a * q.x * s - b * q.y * c;
        const double df = (b * b - a * a) * (c * c - s * s) + a * q.x * c + b * q.y * s;
        if (!(std::fabs(df) > 0.0)) break;
        const double t = best - f / df;
        const double d = norm(at(t) - q);
        if (!(d <= bestDist)) break;
        const bool settled = std::fabs(t - best) <= 1e-15 * std::max(1.0, std::fabs(t));
        best = t, bestDist = d;
        if (settled) break;
    }
    const Vec e = at(best);
    return centre + u * e.x + v * e.y;
}

void seedTurns(Problem& pb) {
    std::vector<char> turned(pb.lines.size(), 0);
    const auto freePoint = [&](int point) {
        const Problem::Point& q = pb.points[static_cast<size_t>(point)];
        return !pb.params[static_cast<size_t>(q.x)].fixed &&
               !pb.params[static_cast<size_t>(q.y)].fixed;
    };
    // Reflects the line's second point through its first, or its first through its second.
    const auto turnRound = [&](int line) {
        if (line < 0 || turned[static_cast<size_t>(line)]) return false;
        const Problem::Line& ln = pb.lines[static_cast<size_t>(line)];
        int moving = ln.b, pivot = ln.a;
        if (!freePoint(moving)) std::swap(moving, pivot);
        if (!freePoint(moving) || moving == pivot) return false;
        const Problem::Point& m = pb.points[static_cast<size_t>(moving)];
        const Problem::Point& c = pb.points[static_cast<size_t>(pivot)];
        double& mx = pb.params[static_cast<size_t>(m.x)].value;
        double& my = pb.params[static_cast<size_t>(m.y)].value;
        mx = 2.0 * pb.params[static_cast<size_t>(c.x)].value - mx;
        my = 2.0 * pb.params[static_cast<size_t>(c.y)].value - my;
        turned[static_cast<size_t>(line)] = 1;
        return true;
    };
    for (const Problem::Relation& r : pb.relations) {
        if (r.kind != K::Angle || r.l < 0 || r.m < 0) continue;
        const double now = directionOf(pb, r.m) - directionOf(pb, r.l);
        if (std::fabs(wrap(now - r.value)) <= kPi / 2) continue;
        if (!turnRound(r.m)) turnRound(r.l);
    }
}

namespace {

using SparseRow = RowSpace::SparseRow;

// An entry a rotation leaves smaller than this (in rows of unit size) is rounding: dropped, so
// that rows stay sparse.
constexpr double kNegligible = 1e-14;
// A row (of unit size) adds a direction when a part of it larger than this is left outside the
// basis.
constexpr double kNewDirection = 1e-6;
// A gradient (of unit size) is held when no part of it larger than this is left outside.
constexpr double kOutsideHeld = 1e-3;

// The sorted sparse row a * x + b * y, without the column `skip` and without negligible
// entries.
SparseRow combine(double a, const SparseRow& x, double b, const SparseRow& y, int skip) {
    SparseRow out;
    out.reserve(x.size() + y.size());
    auto i = x.begin();
    auto j = y.begin();
    while (i != x.end() || j != y.end()) {
        int col;
        double v = 0.0;
        if (j == y.end() || (i != x.end() && i->first < j->first)) {
            col = i->first;
            v = a * i->second;
            ++i;
        } else if (i == x.end() || j->first < i->first) {
            col = j->first;
            v = b * j->second;
            ++j;
        } else {
            col = i->first;
            v = a * i->second + b * j->second;
            ++i;
            ++j;
        }
        if (col != skip && std::fabs(v) > kNegligible) out.emplace_back(col, v);
    }
    return out;
}

// Takes a row (sorted, of unit size) into the block's triangular factor by plane rotations: at
// each of its columns in turn, from the first, a factor's row that starts there takes the row's
// entry by a rotation of the two (both change, the span stays); where none starts, a part of the
// row that is not negligible becomes the factor's row of that column. Answers whether it did:
// false when the row lies in the factor's span.
bool addToFactor(std::vector<SparseRow>& factor, SparseRow row) {
    while (!row.empty()) {
        const int c = row.front().first;
        const double v = row.front().second;
        SparseRow& r = factor[static_cast<size_t>(c)];
        if (r.empty()) {
            if (std::fabs(v) > kNewDirection) {
                r = std::move(row);
                return true;
            }
            row.erase(row.begin());
            continue;
        }
        const double p = r.front().second;
        const double h = std::hypot(p, v);
        const double cs = p / h, sn = v / h;
        SparseRow rotated = combine(cs, r, sn, row, c);
        rotated.insert(rotated.begin(), {c, h});
        row = combine(-sn, r, cs, row, c);
        r = std::move(rotated);
    }
    return false;
}

} // namespace

bool RowSpace::determines(const std::vector<std::pair<int, double>>& gradient) const {
    // The unit gradient, block by block, eliminated by each block's factor: all of it lies in
    // the relations' span when nothing is left over.
    std::vector<std::pair<int, SparseRow>> byBlock; // (block, its part)
    double n = 0.0;
    for (const auto& [param, d] : gradient) {
        if (param < 0 || static_cast<size_t>(param) >= column.size() ||
            column[static_cast<size_t>(param)] < 0)
            continue;
        n += d * d;
    }
    if (n <= 0.0) return true;
    n = std::sqrt(n);
    for (const auto& [param, d] : gradient) {
        if (param < 0 || static_cast<size_t>(param) >= column.size()) continue;
        const int col = column[static_cast<size_t>(param)];
        if (col < 0) continue;
        const int b = blockOf[static_cast<size_t>(col)];
        // A column no relation reads is held only where its share is negligible.
        if (b < 0) {
            if (std::fabs(d / n) > kOutsideHeld) return false;
            continue;
        }
        auto it = std::find_if(byBlock.begin(), byBlock.end(),
                               [b](const auto& part) { return part.first == b; });
        if (it == byBlock.end()) it = byBlock.insert(byBlock.end(), {b, SparseRow()});
        it->second =
            combine(1.0, it->second, 1.0, SparseRow{{local[static_cast<size_t>(col)], d / n}}, -1);
    }
    for (auto& [b, row] : byBlock) {
        const std::vector<SparseRow>& factor = blocks[static_cast<size_t>(b)].rows;
        while (!row.empty()) {
            const int c = row.front().first;
            const double v = row.front().second;
            const SparseRow& r = factor[static_cast<size_t>(c)];
            if (r.empty()) {
                if (std::fabs(v) > kOutsideHeld) return false;
                row.erase(row.begin());
                continue;
            }
            row = combine(1.0, row, -v / r.front().second, r, c);
        }
    }
    return true;
}

RowSpace removeDependentRelations(const Problem& pb, std::vector<char>& dropped, bool oneBlock) {
    RowSpace space;
    // Columns: the free parameters.
    std::vector<int>& column = space.column;
    column.assign(pb.params.size(), -1);
    int columns = 0;
    for (size_t i = 0; i < pb.params.size(); ++i)
        if (!pb.params[i].fixed) column[i] = columns++;
    std::vector<double> x;
    x.reserve(pb.params.size());
    for (const auto& p : pb.params)
        x.push_back(p.value);

    // Each relation's free columns, and the blocks of columns the relations link.
    const size_t ncols = static_cast<size_t>(columns);
    std::vector<std::vector<int>> params(pb.relations.size()); // free parameters, ascending
    std::vector<size_t> parent(ncols);
    for (size_t i = 0; i < ncols; ++i)
        parent[i] = i;
    const auto find = [&](size_t i) {
        while (parent[i] != i) {
            parent[i] = parent[parent[i]];
            i = parent[i];
        }
        return i;
    };
    std::vector<char> read(ncols, 0);
    for (size_t k = 0; k < pb.relations.size(); ++k) {
        if (dropped[k]) continue;
        std::vector<int>& ps = params[k];
        relationParams(pb, pb.relations[k], ps);
        std::sort(ps.begin(), ps.end());
        ps.erase(std::unique(ps.begin(), ps.end()), ps.end());
        ps.erase(std::remove_if(ps.begin(), ps.end(),
                                [&](int p) { return column[static_cast<size_t>(p)] < 0; }),
                 ps.end());
        for (size_t i = 0; i < ps.size(); ++i) {
            const size_t c = static_cast<size_t>(column[static_cast<size_t>(ps[i])]);
            read[c] = 1;
            if (i > 0) {
                const size_t r0 = find(static_cast<size_t>(column[static_cast<size_t>(ps[0])]));
                const size_t r1 = find(c);
                if (r0 != r1) parent[std::max(r0, r1)] = std::min(r0, r1);
            }
        }
    }
    space.blockOf.assign(ncols, -1);
    space.local.assign(ncols, -1);
    std::vector<int> blockOfRoot(ncols, -1);
    for (size_t c = 0; c < ncols; ++c) {
        if (!read[c]) continue;
        const size_t root = oneBlock ? 0 : find(c);
        if (blockOfRoot[root] < 0) {
            blockOfRoot[root] = static_cast<int>(space.blocks.size());
            space.blocks.emplace_back();
        }
        RowSpace::Block& block = space.blocks[static_cast<size_t>(blockOfRoot[root])];
        space.blockOf[c] = blockOfRoot[root];
        space.local[c] = static_cast<int>(block.columns.size());
        block.columns.push_back(static_cast<int>(c));
    }

    for (RowSpace::Block& block : space.blocks)
        block.rows.resize(block.columns.size());

    // Within a block, the triangular factor of the rows accepted so far, in the relations' order.
    std::vector<double> r0, rp, rm;
    for (size_t k = 0; k < pb.relations.size(); ++k) {
        if (dropped[k]) continue;
        const std::vector<int>& ps = params[k];
        if (ps.empty()) { // nothing free: no row of it adds a direction
            dropped[k] = 1;
            continue;
        }
        const Problem::Relation& r = pb.relations[k];
        const int b = space.blockOf[static_cast<size_t>(column[static_cast<size_t>(ps[0])])];
        std::vector<SparseRow>& factor = space.blocks[static_cast<size_t>(b)].rows;
        relationResiduals(pb, r, x, r0);
        // The relation's rows over the block's local columns, in ascending order (the free
        // parameters ascend, and so do their local columns).
        std::vector<SparseRow> rows(r0.size());
        for (int p : ps) {
            const int col = space.local[static_cast<size_t>(column[static_cast<size_t>(p)])];
            const double v = x[static_cast<size_t>(p)];
            const double h = 1e-6 * std::max(1.0, std::fabs(v));
            x[static_cast<size_t>(p)] = v + h;
            relationResiduals(pb, r, x, rp);
            x[static_cast<size_t>(p)] = v - h;
            relationResiduals(pb, r, x, rm);
            x[static_cast<size_t>(p)] = v;
            for (size_t e = 0; e < r0.size(); ++e) {
                const double d = (rp[e] - rm[e]) / (2.0 * h);
                if (d != 0.0) rows[e].emplace_back(col, d);
            }
        }
        // Dependent when no row of it adds a new direction.
        bool added = false;
        for (SparseRow& candidate : rows) {
            double n0 = 0.0;
            for (const auto& entry : candidate)
                n0 += entry.second * entry.second;
            n0 = std::sqrt(n0);
            if (!(n0 > 1e-12)) continue;
            for (auto& entry : candidate)
                entry.second /= n0;
            if (addToFactor(factor, std::move(candidate))) added = true;
        }
        if (!added) dropped[k] = 1;
    }
    return space;
}

void removeRedundantOrientations(const Problem& pb, std::vector<char>& dropped, double resolution) {
    // Weighted union-find over the lines' orientations modulo pi: offset[i] is the orientation
    // of line i minus that of its root. The extra node (index n) is the fixed frame.
    const size_t n = pb.lines.size();
    std::vector<size_t> parent(n + 1);
    std::vector<double> offset(n + 1, 0.0);
    for (size_t i = 0; i <= n; ++i)
        parent[i] = i;
    const auto find = [&](size_t i) {
        // Iterative with path compression; offsets add up along the path.
        std::vector<size_t> path;
        while (parent[i] != i) {
            path.push_back(i);
            i = parent[i];
        }
        const size_t root = i;
        for (size_t k = path.size(); k-- > 0;) {
            const size_t node = path[k];
            if (parent[node] != root) offset[node] = wrapHalf(offset[node] + offset[parent[node]]);
            parent[node] = root;
        }
        return root;
    };
    // Join: orientation(m) - orientation(l) = rel (mod pi). Answers false when l and m were
    // already joined; then `implied` holds the relation the others give.
    const auto join = [&](size_t l, size_t m, double rel, double& implied) {
        const size_t rl = find(l), rm = find(m);
        if (rl == rm) {
            implied = wrapHalf(offset[m] - offset[l]);
            return false;
        }
        parent[rm] = rl;
        offset[rm] = wrapHalf(offset[l] + rel - offset[m]);
        return true;
    };

    double unused = 0.0;
    for (size_t i = 0; i < n; ++i)
        if (lineFixed(pb, static_cast<int>(i)))
            join(n, i, wrapHalf(directionOf(pb, static_cast<int>(i))), unused);

    const double eps = std::max(resolution, 1e-12) * 1e-2;
    for (size_t k = 0; k < pb.relations.size(); ++k) {
        if (dropped[k]) continue;
        const Problem::Relation& r = pb.relations[k];
        double rel = 0.0;
        if (r.kind == K::Parallel)
            rel = 0.0;
        else if (r.kind == K::Perpendicular)
            rel = kPi / 2;
        else if (r.kind == K::Angle)
            rel = wrapHalf(r.value);
        else
            continue;
        if (r.l < 0 || r.m < 0) continue;
        double implied = 0.0;
        if (join(static_cast<size_t>(r.l), static_cast<size_t>(r.m), rel, implied)) continue;
        double diff = std::fabs(implied - rel);
        diff = std::min(diff, kPi - diff);
        if (diff <= eps) dropped[k] = 1;
    }
}

} // namespace dcm2d
