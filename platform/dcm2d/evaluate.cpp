// Evaluation: every geometry and dimension is pulled through the callbacks, turned into one
// backend problem and solved; each moved geometry is reported as one rigid transform. The
// variables and equations are solved by the kit's own Newton iteration.

#include "dcm2d/geometry.h"
#include "dcm2d/newton.h"
#include "dcm2d/scalarnewton.h"
#include "dcm2d/system.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

namespace dcm2d {
namespace {

bool gPlain = false;
// A line's second point lies at least this fraction of its first point's distance from the
// origin along it: the direction read back then carries a rounding error of about 2e-13, well
// below the turn that counts as a move.
constexpr double kFarLineStep = 1e-3;
// No point (a help point not given).
const Vec kNoPoint{std::numeric_limits<double>::quiet_NaN(),
                   std::numeric_limits<double>::quiet_NaN()};
bool gWholeEquations = false;
bool gKeepEquationPlans = true;

struct Pulled {
    int type = DCM_POINT;
    Vec p, dir{1.0, 0.0};
    double r = 1.0, r2 = 1.0;
    // The problem's view of it.
    int point = -1; // point, or the line's first point, or the centre
    int line = -1;
    int circle = -1;
    int ellipse = -1;
    bool free = true;
    // Fixed and not moved by the caller: reported unchanged, whatever its parameters round to.
    bool held = false;
};

void readPoint(void (*fn)(double[2], void*), void* app, Vec& out) {
    double v[2] = {0.0, 0.0};
    if (fn) fn(v, app);
    out = {v[0], v[1]};
}

Pulled pullGeometry(const DCM_callbacks& cb, void* ag) {
    Pulled g;
    g.type = cb.DCM_g_identify ? cb.DCM_g_identify(ag) : DCM_POINT;
    switch (g.type) {
    case DCM_LINE:
        readPoint(cb.DCM_line_point, ag, g.p);
        readPoint(cb.DCM_line_direction, ag, g.dir);
        break;
    case DCM_CIRCLE:
        readPoint(cb.DCM_circle_center, ag, g.p);
        g.r = cb.DCM_circle_radius ? cb.DCM_circle_radius(ag) : 1.0;
        break;
    case DCM_ELLIPSE:
        readPoint(cb.DCM_ellipse_center, ag, g.p);
        readPoint(cb.DCM_ellipse_direction, ag, g.dir);
        g.r = cb.DCM_ellipse_major_radius ? cb.DCM_ellipse_major_radius(ag) : 1.0;
        g.r2 = cb.DCM_ellipse_minor_radius ? cb.DCM_ellipse_minor_radius(ag) : 1.0;
        break;
    default:
        g.type = DCM_POINT;
        readPoint(cb.DCM_point_point, ag, g.p);
        break;
    }
    if (!finite(g.p)) g.p = {0.0, 0.0};
    const double len = norm(g.dir);
    g.dir = std::isfinite(len) && len > 0.0 ? g.dir / len : Vec{1.0, 0.0};
    if (!std::isfinite(g.r)) g.r = 1.0;
    if (!std::isfinite(g.r2)) g.r2 = 1.0;
    return g;
}

Transform transformBetween(const Pulled& before, const Pulled& after) {
    if (before.type == DCM_LINE) {
        // A line is infinite: sliding along itself is no move. The old base point goes to its
        // foot on the new line, so that a line that only slid reports nothing.
        const Vec foot = after.p + after.dir * dot(before.p - after.p, after.dir);
        return Transform::mapping(before.p, before.dir, foot, after.dir);
    }
    // An ellipse turns with its major axis.
    if (before.type == DCM_ELLIPSE)
        return Transform::mapping(before.p, before.dir, after.p, after.dir);
    return Transform::translation(after.p - before.p);
}

struct DimInfo {
    int type = DCM_DISTANCE;
    double value = 1.0;
    std::vector<int> relations; // indices into the problem's relations
    bool given = false;         // reached the backend
    bool supported = true;
    // Help points: one per geometry, NaN when the application gave none.
    std::vector<Vec> help;
};

class GeometryBuild {
public:
    GeometryBuild(DCM_dimension_system* ds, const DCM_callbacks& cb) : ds_(ds), cb_(cb) {
        for (const auto& g : ds->g)
            gs.push_back(g.get());
        for (const auto& d : ds->d)
            dn.push_back(d.get());
    }

    // The nodes as they were when the evaluation began: a callback may erase nodes meanwhile.
    std::vector<DCM_g_node*> gs;
    std::vector<DCM_d_node*> dn;
    std::vector<Pulled> before, after;
    std::vector<DimInfo> dims;
    Problem pb;
    int freeLines = 0;
    std::vector<int> dimTypes;
    // Coincidences that hold by construction (a line built through the two points).
    std::unordered_set<int> anchoredDims;
    // Freedoms of helper points that the backend counts and the sketch does not have.
    int helperFreedoms = 0;

    void pull(const std::vector<DCM_g_node*>& moved,
              const std::vector<const double (*)[3]>& transforms) {
        const double lineLength = std::max(1.0, ds_->size * 0.01);
        before.reserve(gs.size());
        for (DCM_g_node* g : gs)
            before.push_back(ds_->owns(g) ? pullGeometry(cb_, g->ag) : Pulled{});
        after = before;
        for (size_t i = 0; i < gs.size(); ++i) {
            DCM_g_node* node = gs[i];
            Pulled& a = after[i];
            auto mv = std::find(moved.begin(), moved.end(), node);
            if (mv != moved.end()) {
                const Transform t =
                    Transform::fromRows(transforms[static_cast<size_t>(mv - moved.begin())]);
                a.p = t.apply(a.p);
                a.dir = t.applyVector(a.dir);
                const double len = norm(a.dir);
                a.dir = len > 0.0 ? a.dir / len : Vec{1.0, 0.0};
            }
            a.free = !node->fixed && mv == moved.end();
            a.held = node->fixed && mv == moved.end();
        }
        for (size_t i = 0; i < gs.size(); ++i)
            index_.emplace(gs[i], static_cast<int>(i));
        dimTypes.resize(dn.size());
        for (size_t k = 0; k < dn.size(); ++k) {
            dimTypes[k] = cb_.DCM_dimension_type ? cb_.DCM_dimension_type(dn[k]->ad) : DCM_DISTANCE;
            if (dn[k]->radius && dimTypes[k] != DCM_MAJOR_RADIUS && dimTypes[k] != DCM_MINOR_RADIUS)
                dimTypes[k] = DCM_RADIUS;
        }
        const std::vector<std::array<int, 2>> anchors = lineAnchors();

        for (size_t i = 0; i < gs.size(); ++i) {
            Pulled& a = after[i];
            if (a.type == DCM_LINE) continue;
            a.point = pb.point(a.p.x, a.p.y, !a.free);
            if (a.type == DCM_CIRCLE) {
                pb.circles.push_back({a.point, pb.param(a.r, !a.free)});
                a.circle = static_cast<int>(pb.circles.size()) - 1;
            } else if (a.type == DCM_ELLIPSE) {
                Problem::Ellipse e;
                e.center = a.point;
                e.angle = pb.param(std::atan2(a.dir.y, a.dir.x), !a.free);
                e.major = pb.param(a.r, !a.free);
                e.minor = pb.param(a.r2, !a.free);
                pb.ellipses.push_back(e);
                a.ellipse = static_cast<int>(pb.ellipses.size()) - 1;
            }
        }
        for (size_t i = 0; i < gs.size(); ++i) {
            Pulled& a = after[i];
            if (a.type != DCM_LINE) continue;
            if (anchors[i][0] >= 0) {
                // Through two points that lie on it: the line needs no parameters of its own.
                a.point = after[static_cast<size_t>(anchors[i][0])].point;
                pb.lines.push_back({a.point, after[static_cast<size_t>(anchors[i][1])].point});
            } else {
                a.point = pb.point(a.p.x, a.p.y, !a.free);
                // The second point lies far enough along that its difference from the first
                // still spells the direction: a step of a fixed length vanishes in the rounding
                // of a point far from the origin, and the direction read back would turn.
                const double far = std::max(std::fabs(a.p.x), std::fabs(a.p.y));
                const Vec q = a.p + a.dir * std::max(lineLength, far * kFarLineStep);
                pb.lines.push_back({a.point, pb.point(q.x, q.y, !a.free)});
                if (a.free) ++freeLines;
            }
            a.line = static_cast<int>(pb.lines.size()) - 1;
        }
    }

    // For each free line on which two separate points are put by coincidences, those two
    // points in the line's direction (else -1); the two coincidences then hold by construction
    // and are noted in anchoredDims.
    std::vector<std::array<int, 2>> lineAnchors() {
        std::vector<std::array<int, 2>> anchors(gs.size(), {-1, -1});
        std::vector<std::array<int, 2>> by(gs.size(), {-1, -1});
        if (gPlain) return anchors;
        const double minSeparation = 1e-6 * std::max(ds_->size, 1.0);
        for (size_t k = 0; k < dn.size(); ++k) {
            if (dimTypes[k] != DCM_COINCIDENT && dimTypes[k] != DCM_IDENTICAL) continue;
            const DCM_d_node* d = dn[k];
            if (d->radius || d->g.size() != 2) continue;
            int li = indexOf(d->g[0]), pi = indexOf(d->g[1]);
            if (li < 0 || pi < 0) continue;
            if (after[static_cast<size_t>(li)].type != DCM_LINE) std::swap(li, pi);
            const Pulled& ln = after[static_cast<size_t>(li)];
            if (ln.type != DCM_LINE || !ln.free || after[static_cast<size_t>(pi)].type != DCM_POINT)
                continue;
            std::array<int, 2>& an = anchors[static_cast<size_t>(li)];
            std::array<int, 2>& dims2 = by[static_cast<size_t>(li)];
            if (an[0] < 0) {
                an[0] = pi;
                dims2[0] = static_cast<int>(k);
            } else if (an[1] < 0 && pi != an[0] &&
                       norm(after[static_cast<size_t>(pi)].p -
                            after[static_cast<size_t>(an[0])].p) > minSeparation) {
                an[1] = pi;
                dims2[1] = static_cast<int>(k);
            }
        }
        for (size_t i = 0; i < gs.size(); ++i) {
            std::array<int, 2>& an = anchors[i];
            if (an[1] < 0) {
                an = {-1, -1};
                continue;
            }
            // The first point towards the second along the line's direction.
            const Vec d = after[static_cast<size_t>(an[1])].p - after[static_cast<size_t>(an[0])].p;
            if (dot(d, after[i].dir) < 0.0) std::swap(an[0], an[1]);
            anchoredDims.insert(by[i][0]);
            anchoredDims.insert(by[i][1]);
        }
        return anchors;
    }

    int indexOf(const DCM_g_node* g) const {
        const auto it = index_.find(g);
        return it == index_.end() ? -1 : it->second;
    }

    void addRelation(DimInfo& info, int owner, Problem::Relation r) {
        r.owner = owner;
        info.relations.push_back(static_cast<int>(pb.relations.size()));
        pb.relations.push_back(r);
    }

    // A helper line between two points of the problem (no freedom of its own).
    int helperLine(int a, int b) {
        pb.lines.push_back({a, b});
        return static_cast<int>(pb.lines.size()) - 1;
    }

    void addDimensions() {
        dims.resize(dn.size());
        for (size_t k = 0; k < dn.size(); ++k) {
            DCM_d_node* d = dn[k];
            DimInfo& info = dims[k];
            info.type = dimTypes[k];
            const bool valued = info.type == DCM_DISTANCE || info.type == DCM_ANGLE ||
                                info.type == DCM_RADIUS || info.type == DCM_MAJOR_RADIUS ||
                                info.type == DCM_MINOR_RADIUS;
            if (valued) info.value = cb_.DCM_dimension_value ? cb_.DCM_dimension_value(d->ad) : 1.0;
            std::vector<int> gi;
            for (DCM_g_node* g : d->g)
                gi.push_back(indexOf(g));
            pullHelpPoints(d, info);
            // A value that is no number, or an infinite one, is refused: it constrains nothing.
            info.supported =
                std::isfinite(info.value) && (anchoredDims.count(static_cast<int>(k)) != 0 ||
                                              translate(static_cast<int>(k), d, info, gi));
        }
    }

private:
    void pullHelpPoints(DCM_d_node* d, DimInfo& info) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        info.help.assign(d->g.size(), Vec{nan, nan});
        if (d->radius || !cb_.DCM_dimension_point) return;
        if (info.type != DCM_DISTANCE && info.type != DCM_COINCIDENT && info.type != DCM_TANGENT &&
            info.type != DCM_IDENTICAL)
            return;
        for (size_t i = 0; i < d->g.size(); ++i) {
            // An answer of 1 that wrote nothing (the point stays NaN) counts as no help point.
            double pt[2] = {nan, nan};
            if (cb_.DCM_dimension_point(pt, d->ad, d->g[i]->ag) != 0 && std::isfinite(pt[0]) &&
                std::isfinite(pt[1]))
                info.help[i] = {pt[0], pt[1]};
        }
    }

    bool translate(int k, DCM_d_node* d, DimInfo& info, const std::vector<int>& gi) {
        using K = Problem::Kind;
        for (int i : gi)
            if (i < 0) return false;
        auto& G = after;
        auto type = [&](size_t i) { return G[static_cast<size_t>(gi[i])].type; };
        auto geo = [&](size_t i) -> Pulled& { return G[static_cast<size_t>(gi[i])]; };
        Problem::Relation r;
        switch (info.type) {
        case DCM_DISTANCE: {
            if (gi.size() != 2) return false;
            size_t a = 0, b = 1;
            if (type(a) == DCM_LINE && type(b) == DCM_POINT) std::swap(a, b);
            if (type(a) == DCM_POINT && type(b) == DCM_POINT) {
                DCM_g_node* lineNode = nullptr;
                double dir[2] = {0.0, 0.0};
                const int kind = cb_.DCM_directed_distance
                                     ? cb_.DCM_directed_distance(d->ad, dir, &lineNode)
                                     : DCM_NOT_DIRECTED;
                if (kind == DCM_FIXED_DIRECTION) {
                    Vec u{dir[0], dir[1]};
                    const double len = norm(u);
                    if (!(len > 0.0) || !std::isfinite(len)) return false;
                    u = u / len;
                    const int p0 = pb.point(0.0, 0.0, true);
                    const int p1 = pb.point(u.x, u.y, true);
                    r.l = helperLine(p0, p1);
                    r.kind = K::ProjectedDistance;
                    // The sign follows the current order of the two points along u.
                    const double now = dot(geo(b).p - geo(a).p, u);
                    r.value = now < 0.0 ? -info.value : info.value;
                } else if (kind == DCM_PARALLEL_TO_LINE) {
                    const int li = indexOf(lineNode);
                    if (li < 0 || G[static_cast<size_t>(li)].type != DCM_LINE) return false;
                    r.kind = K::ProjectedDistance;
                    r.l = G[static_cast<size_t>(li)].line;
                    const double now = dot(geo(b).p - geo(a).p, G[static_cast<size_t>(li)].dir);
                    r.value = now < 0.0 ? -info.value : info.value;
                } else if (kind == DCM_NOT_DIRECTED) {
                    r.kind = K::PointDistance;
                    r.value = info.value;
                } else {
                    return false;
                }
                r.a = geo(a).point;
                r.b = geo(b).point;
                addRelation(info, k, r);
                return true;
            }
            if (type(a) == DCM_POINT && type(b) == DCM_LINE) {
                r.kind = K::PointLineDistance;
                r.a = geo(a).point;
                r.l = geo(b).line;
                const double side = cross(geo(b).dir, geo(a).p - geo(b).p);
                r.value = side < 0.0 ? -info.value : info.value;
                addRelation(info, k, r);
                return true;
            }
            if (type(a) == DCM_ELLIPSE || type(b) == DCM_ELLIPSE)
                return ellipseDistance(k, info, geo(a), geo(b), info.value);
            if (type(a) == DCM_LINE && type(b) == DCM_LINE) {
                // Parallel lines at a distance: the second's point at that distance from the first.
                addRelation(info, k, {K::Parallel, -1, -1, geo(a).line, geo(b).line});
                r.kind = K::PointLineDistance;
                r.a = geo(b).point;
                r.l = geo(a).line;
                const double side = cross(geo(a).dir, geo(b).p - geo(a).p);
                r.value = side < 0.0 ? -info.value : info.value;
                addRelation(info, k, r);
                return true;
            }
            return false;
        }
        case DCM_ANGLE:
            if (gi.size() != 2 || type(0) != DCM_LINE || type(1) != DCM_LINE) return false;
            addRelation(info, k, angleRelation(geo(0), geo(1), info.value));
            return true;
        case DCM_PARALLEL:
        case DCM_PERPENDICULAR: {
            if (gi.size() != 2) return false;
            const bool parallel = info.type == DCM_PARALLEL;
            if (type(0) == DCM_LINE && type(1) == DCM_LINE) {
                addRelation(
                    info, k,
                    {parallel ? K::Parallel : K::Perpendicular, -1, -1, geo(0).line, geo(1).line});
                return true;
            }
            // An ellipse's major axis against a line or another ellipse's major axis.
            size_t a = 0, b = 1;
            if (type(a) != DCM_ELLIPSE) std::swap(a, b);
            if (type(a) != DCM_ELLIPSE || (type(b) != DCM_LINE && type(b) != DCM_ELLIPSE))
                return false;
            Problem::Relation t =
                ellipseRelation(parallel ? K::ParallelAxes : K::PerpendicularAxes, geo(a), -1);
            if (type(b) == DCM_LINE)
                t.l = geo(b).line;
            else
                t.f = geo(b).ellipse;
            addRelation(info, k, t);
            return true;
        }
        case DCM_CONCENTRIC:
            if (gi.size() != 2 || !centred(type(0)) || !centred(type(1))) return false;
            addRelation(info, k, {K::Coincident, geo(0).point, geo(1).point});
            return true;
        case DCM_COINCIDENT:
        case DCM_IDENTICAL: {
            if (gi.size() != 2) return false;
            size_t a = 0, b = 1;
            if (type(a) != DCM_POINT && type(b) == DCM_POINT) std::swap(a, b);
            if (type(a) == DCM_POINT && type(b) == DCM_POINT)
                addRelation(info, k, {K::Coincident, geo(a).point, geo(b).point});
            else if (type(a) == DCM_POINT && type(b) == DCM_LINE)
                addRelation(info, k, {K::PointOnLine, geo(a).point, -1, geo(b).line});
            else if (type(a) == DCM_POINT && type(b) == DCM_CIRCLE)
                addRelation(info, k, {K::PointOnCircle, geo(a).point, -1, -1, -1, geo(b).circle});
            else if (type(a) == DCM_POINT && type(b) == DCM_ELLIPSE)
                addRelation(info, k, ellipseRelation(K::PointOnEllipse, geo(b), geo(a).point));
            else if (type(a) == DCM_LINE && type(b) == DCM_LINE) {
                addRelation(info, k, {K::Parallel, -1, -1, geo(a).line, geo(b).line});
                addRelation(info, k, {K::PointOnLine, geo(b).point, -1, geo(a).line});
            } else if (type(a) == DCM_CIRCLE && type(b) == DCM_CIRCLE) {
                addRelation(info, k, {K::Coincident, geo(a).point, geo(b).point});
                addRelation(info, k,
                            {K::EqualRadius, -1, -1, -1, -1, geo(a).circle, geo(b).circle});
            } else if (type(a) == DCM_ELLIPSE && type(b) == DCM_ELLIPSE) {
                // One ellipse: one centre, one pair of radii, one axis.
                addRelation(info, k, {K::Coincident, geo(a).point, geo(b).point});
                addRelation(info, k, ellipsePair(K::EqualEllipseRadii, geo(a), geo(b)));
                addRelation(info, k, ellipsePair(K::ParallelAxes, geo(a), geo(b)));
            } else
                return false;
            return true;
        }
        case DCM_TANGENT: {
            if (gi.size() != 2) return false;
            size_t a = 0, b = 1;
            if (type(a) == DCM_ELLIPSE && type(b) == DCM_LINE) std::swap(a, b);
            if (type(a) == DCM_LINE && type(b) == DCM_ELLIPSE) {
                Problem::Relation t = ellipseRelation(K::TangentEllipse, geo(b), -1);
                t.l = geo(a).line;
                addRelation(info, k, t);
                return true;
            }
            if (type(a) == DCM_ELLIPSE && type(b) == DCM_CIRCLE) std::swap(a, b);
            if (type(a) == DCM_CIRCLE && type(b) == DCM_ELLIPSE) {
                // A helper point on both, where the ellipse's normal passes the circle's centre.
                const Pulled& ci = geo(a);
                const int hp = ellipsePoint(geo(b), info.help[b], ci.p);
                addRelation(info, k, ellipseRelation(K::PointOnEllipse, geo(b), hp));
                Problem::Relation n = ellipseRelation(K::EllipseNormalThrough, geo(b), hp);
                n.b = ci.point;
                addRelation(info, k, n);
                addRelation(info, k, {K::PointOnCircle, hp, -1, -1, -1, ci.circle});
                return true;
            }
            if (type(a) == DCM_ELLIPSE && type(b) == DCM_ELLIPSE) {
                // A helper point on both, where they have one normal.
                const int hp = ellipsePoint(geo(a), info.help[a], geo(b).p);
                addRelation(info, k, ellipseRelation(K::PointOnEllipse, geo(a), hp));
                addRelation(info, k, ellipseRelation(K::PointOnEllipse, geo(b), hp));
                Problem::Relation t = ellipsePair(K::EllipsesTouch, geo(a), geo(b));
                t.a = hp;
                addRelation(info, k, t);
                return true;
            }
            if (type(a) == DCM_CIRCLE && type(b) == DCM_LINE) std::swap(a, b);
            if (type(a) == DCM_LINE && type(b) == DCM_CIRCLE) {
                // A helper point on the circle; the radius to it is as long as the centre is
                // far from the line.
                const Pulled& ln = geo(a);
                const Pulled& ci = geo(b);
                const Vec foot = ln.p + ln.dir * dot(ci.p - ln.p, ln.dir);
                Vec towards = foot - ci.p;
                const double n = norm(towards);
                towards = n > 0.0 ? towards / n : Vec{-ln.dir.y, ln.dir.x};
                const Vec h = ci.p + towards * ci.r;
                const int hp = pb.point(h.x, h.y, false);
                addRelation(info, k, {K::PointOnCircle, hp, -1, -1, -1, ci.circle});
                r.kind = K::LengthIsDistance;
                r.a = ci.point;
                r.l = helperLine(ci.point, hp);
                r.m = ln.line;
                addRelation(info, k, r);
                ++helperFreedoms;
                return true;
            }
            if (type(a) == DCM_CIRCLE && type(b) == DCM_CIRCLE) {
                // A helper point on both circles and on the line through their centres.
                const Pulled& c1 = geo(a);
                const Pulled& c2 = geo(b);
                Vec u = c2.p - c1.p;
                const double n = norm(u);
                u = n > 0.0 ? u / n : Vec{1.0, 0.0};
                const Vec h = c1.p + u * c1.r;
                const int hp = pb.point(h.x, h.y, false);
                addRelation(info, k, {K::PointOnCircle, hp, -1, -1, -1, c1.circle});
                addRelation(info, k, {K::PointOnCircle, hp, -1, -1, -1, c2.circle});
                addRelation(info, k, {K::PointOnLine, hp, -1, helperLine(c1.point, c2.point)});
                return true;
            }
            return false;
        }
        case DCM_NORMAL: {
            if (gi.size() != 2) return false;
            size_t a = 0, b = 1;
            if (type(a) == DCM_LINE) std::swap(a, b);
            if (!centred(type(a)) || type(b) != DCM_LINE) return false;
            addRelation(info, k, {K::PointOnLine, geo(a).point, -1, geo(b).line});
            return true;
        }
        case DCM_RADIUS:
            if (gi.size() != 1 || type(0) != DCM_CIRCLE || !(info.value > 0.0)) return false;
            r.kind = K::Diameter;
            r.c = geo(0).circle;
            r.value = 2.0 * info.value;
            addRelation(info, k, r);
            return true;
        case DCM_MAJOR_RADIUS:
        case DCM_MINOR_RADIUS:
            if (gi.size() != 1 || type(0) != DCM_ELLIPSE || !(info.value > 0.0)) return false;
            r = ellipseRelation(info.type == DCM_MAJOR_RADIUS ? K::MajorRadius : K::MinorRadius,
                                geo(0), -1);
            r.value = info.value;
            addRelation(info, k, r);
            return true;
        case DCM_EQUAL_RADIUS:
            if (gi.size() == 2 && type(0) == DCM_ELLIPSE && type(1) == DCM_ELLIPSE) {
                addRelation(info, k, ellipsePair(K::EqualEllipseRadii, geo(0), geo(1)));
                return true;
            }
            if (gi.size() != 2 || type(0) != DCM_CIRCLE || type(1) != DCM_CIRCLE) return false;
            addRelation(info, k, {K::EqualRadius, -1, -1, -1, -1, geo(0).circle, geo(1).circle});
            return true;
        case DCM_SYMMETRIC:
            if (gi.size() != 3 || type(2) != DCM_LINE || type(0) != type(1) ||
                !(type(0) == DCM_POINT || centred(type(0))))
                return false;
            addRelation(info, k, {K::Symmetric, geo(0).point, geo(1).point, geo(2).line});
            if (type(0) == DCM_ELLIPSE) {
                // An ellipse's mirror image: the same radii, its major axis mirrored too.
                addRelation(info, k, ellipsePair(K::EqualEllipseRadii, geo(0), geo(1)));
                Problem::Relation m = ellipsePair(K::MirroredAxes, geo(0), geo(1));
                m.l = geo(2).line;
                addRelation(info, k, m);
            }
            return true;
        case DCM_MIDPOINT:
            // The third point at the middle of the first two.
            if (gi.size() != 3 || type(0) != DCM_POINT || type(1) != DCM_POINT ||
                type(2) != DCM_POINT)
                return false;
            addRelation(info, k,
                        {K::Midpoint, geo(2).point, -1, helperLine(geo(0).point, geo(1).point)});
            return true;
        case DCM_EQUAL_DISTANCE:
            // Distance of the first two points equals that of the last two.
            if (gi.size() != 4) return false;
            for (size_t i = 0; i < 4; ++i)
                if (type(i) != DCM_POINT) return false;
            addRelation(info, k,
                        {K::EqualLength, -1, -1, helperLine(geo(0).point, geo(1).point),
                         helperLine(geo(2).point, geo(3).point)});
            return true;
        default:
            return false;
        }
    }

    static bool centred(int type) { return type == DCM_CIRCLE || type == DCM_ELLIPSE; }

    static Problem::Relation ellipseRelation(Problem::Kind kind, const Pulled& ellipse, int point) {
        Problem::Relation r;
        r.kind = kind;
        r.a = point;
        r.e = ellipse.ellipse;
        return r;
    }
    static Problem::Relation ellipsePair(Problem::Kind kind, const Pulled& e, const Pulled& f) {
        Problem::Relation r = ellipseRelation(kind, e, -1);
        r.f = f.ellipse;
        return r;
    }

    // A free helper point started on the ellipse: nearest to its help point when the dimension
    // gives one, else nearest to `towards`.
    int ellipsePoint(const Pulled& el, Vec help, Vec towards) {
        const Vec h = closestOnEllipse(el.p, std::atan2(el.dir.y, el.dir.x), el.r, el.r2,
                                       finite(help) ? help : towards);
        return pb.point(h.x, h.y, false);
    }

    // A distance between an ellipse and a point, a line, a circle or another ellipse, measured
    // where they are nearest, outside the circle and the ellipses: along the ellipse's normal
    // at a helper point on it (a line: the ellipse's reach across the line).
    bool ellipseDistance(int k, DimInfo& info, const Pulled& g1, const Pulled& g2, double value) {
        using K = Problem::Kind;
        const Pulled& el = g1.type == DCM_ELLIPSE ? g1 : g2;
        const Pulled& other = g1.type == DCM_ELLIPSE ? g2 : g1;
        const size_t elIndex = g1.type == DCM_ELLIPSE ? 0 : 1;
        const Vec help = info.help.size() > elIndex ? info.help[elIndex] : kNoPoint;
        if (other.type == DCM_LINE) {
            Problem::Relation t = ellipseRelation(K::TangentEllipse, el, -1);
            t.l = other.line;
            t.value = value;
            addRelation(info, k, t);
            return true;
        }
        // The helper point on the ellipse, its normal passing the nearest spot of the other.
        const int h = ellipsePoint(el, help, other.p);
        addRelation(info, k, ellipseRelation(K::PointOnEllipse, el, h));
        Problem::Relation n = ellipseRelation(K::EllipseNormalThrough, el, h);
        switch (other.type) {
        case DCM_POINT: {
            n.b = other.point;
            addRelation(info, k, n);
            Problem::Relation d{K::PointDistance, h, other.point};
            d.value = value;
            addRelation(info, k, d);
            return true;
        }
        case DCM_CIRCLE: {
            n.b = other.point;
            addRelation(info, k, n);
            Problem::Relation d{K::PointOffCircle, h, -1, -1, -1, other.circle};
            d.value = value;
            addRelation(info, k, d);
            return true;
        }
        case DCM_ELLIPSE: {
            const Vec at{pb.params[static_cast<size_t>(pb.points[static_cast<size_t>(h)].x)].value,
                         pb.params[static_cast<size_t>(pb.points[static_cast<size_t>(h)].y)].value};
            const int h2 = ellipsePoint(other, kNoPoint, at);
            addRelation(info, k, ellipseRelation(K::PointOnEllipse, other, h2));
            n.b = h2;
            addRelation(info, k, n);
            Problem::Relation n2 = ellipseRelation(K::EllipseNormalThrough, other, h2);
            n2.b = h;
            addRelation(info, k, n2);
            Problem::Relation d{K::PointDistance, h, h2};
            d.value = value;
            addRelation(info, k, d);
            return true;
        }
        default:
            return false;
        }
    }

    // The angle from the first line's direction to the second's, counter-clockwise: the turn
    // itself, so a right or flat angle is no plain perpendicular or parallel (those hold either
    // way round).
    static Problem::Relation angleRelation(const Pulled& l, const Pulled& m, double value) {
        Problem::Relation r{Problem::Kind::Angle, -1, -1, l.line, m.line};
        r.value = value;
        return r;
    }

    DCM_dimension_system* ds_;
    const DCM_callbacks& cb_;
    std::unordered_map<const DCM_g_node*, int> index_;
};

} // namespace

// What solving the variables and equations works in, kept with the system from one evaluation to
// the next: a sketch evaluated on every drag allocates nothing for it.
struct VariableWork {
    struct Equation {
        void* ae = nullptr;
        double constant = 0.0;
        // Its terms in terms and unknowns (a system holds far fewer than 2^32).
        uint32_t first = 0, count = 0;
        bool linear = true;
        bool evaluated = false; // its residual callback ran
        bool readOther = false; // ... and read a variable the equation does not name
    };
    std::vector<DCM_v_node*> vs; // the variables of the evaluation, in their slots
    std::vector<double> start;   // their start values
    std::vector<char> inEquation;
    std::vector<Equation> eqs;
    std::vector<double> terms; // coefficients of linear equations
    std::vector<int> unknowns;
    std::vector<const DCM_v_node*> nodes; // the node of each term's unknown
    // The variables' values side by side, as the nodes carry them (which DCM_value reads).
    std::vector<double> x;
};

void VariableWorkDeleter::operator()(VariableWork* work) const {
    delete work;
}

namespace {

// The variables and equations as a Newton problem over the variables' values, which the kit's
// variable nodes carry while it solves (the residual callbacks read them through DCM_value).
// Everything is taken as it is when the evaluation begins: a callback may erase nodes meanwhile.
class VariableProblem final : public NewtonProblem {
public:
    // Works in the arrays of `work` (handed back when the problem ends).
    VariableProblem(DCM_dimension_system* ds, const DCM_callbacks& cb, VariableWork& work)
        : ds_(ds), cb_(cb), work_(work), residual_(cb.DCM_equation_residual) {
        vs_.swap(work.vs);
        eqs_.swap(work.eqs);
        terms_.swap(work.terms);
        unknowns_.swap(work.unknowns);
        nodes_.swap(work.nodes);
        x_.swap(work.x);
        const std::vector<DCM_v_node*>& vs = vs_;
        // The start values just read, as the nodes carry them.
        x_.assign(work.start.begin(), work.start.end());
        // Each equation's terms side by side in one array: a chain of thousands of equations
        // is set up without an allocation per equation.
        size_t terms = 0;
        for (const auto& e : ds->e)
            terms += e->vars.size();
        eqs_.resize(ds->e.size());
        terms_.resize(terms);
        unknowns_.resize(terms);
        nodes_.resize(terms);
        size_t k = 0;
        // No callback runs before every equation is taken (one may erase nodes).
        for (size_t i = 0; i < eqs_.size(); ++i) {
            const DCM_e_node& e = *ds->e[i];
            Equation& q = eqs_[i];
            q.ae = e.ae;
            q.linear = e.linear;
            q.constant = e.constant;
            q.first = static_cast<uint32_t>(k);
            for (const auto& p : e.vars) {
                const int slot = p.first->slot;
                if (slot < 0 || static_cast<size_t>(slot) >= vs.size() ||
                    vs[static_cast<size_t>(slot)] != p.first)
                    continue;
                terms_[k] = p.second;
                unknowns_[k] = slot;
                nodes_[k] = p.first;
                ++k;
            }
            q.count = static_cast<uint32_t>(k - q.first);
            q.evaluated = q.readOther = false;
        }
        terms_.resize(k);
        unknowns_.resize(k);
        nodes_.resize(k);
        // The application tells each equation's kind; without an answer it is the kind the
        // equation was added as.
        size_t linear = 0;
        for (Equation& q : eqs_) {
            if (cb.DCM_equation_type) q.linear = cb.DCM_equation_type(q.ae) == DCM_LINEAR_EQUATION;
            linear += q.linear;
        }
        // Constants and coefficients are read once per evaluation. One that is no number or
        // infinite is no value anybody can solve for: the problem is refused (numbers() false).
        for (size_t i = 0; i < eqs_.size() && linear > 0; ++i) {
            Equation& q = eqs_[i];
            if (!q.linear) continue;
            --linear;
            if (cb_.DCM_equation_constant_value) q.constant = cb_.DCM_equation_constant_value(q.ae);
            if (!std::isfinite(q.constant)) numbers_ = false;
            for (size_t k = q.first; k < q.first + q.count; ++k) {
                if (cb_.DCM_equation_coefficient_value)
                    terms_[k] = cb_.DCM_equation_coefficient_value(
                        q.ae, vs_[static_cast<size_t>(unknowns_[k])]->av);
                if (!std::isfinite(terms_[k])) numbers_ = false;
            }
        }
    }

    ~VariableProblem() {
        vs_.swap(work_.vs);
        eqs_.swap(work_.eqs);
        terms_.swap(work_.terms);
        unknowns_.swap(work_.unknowns);
        nodes_.swap(work_.nodes);
        x_.swap(work_.x);
    }
    VariableProblem(const VariableProblem&) = delete;
    VariableProblem& operator=(const VariableProblem&) = delete;

    // False when a constant or a coefficient read is no number or infinite.
    bool numbers() const { return numbers_; }

    size_t equations() const override { return eqs_.size(); }
    size_t unknowns() const override { return vs_.size(); }

    const int* unknownsOf(size_t equation, size_t& count) const override {
        count = eqs_[equation].count;
        return unknowns_.data() + eqs_[equation].first;
    }
    size_t terms() const override { return unknowns_.size(); }
    // A linear equation reads its terms; a residual callback reads what it asks DCM_value for,
    // which the kit watches: one that never asked for an unnamed variable reads only its own.
    bool readsOnlyItsUnknowns(size_t equation) const override {
        return readsOnlyItsOwn(eqs_[equation]);
    }
    bool everyReadsOnlyItsUnknowns() const override {
        for (const Equation& q : eqs_)
            if (!readsOnlyItsOwn(q)) return false;
        return true;
    }

    double value(int unknown) const override { return x_[static_cast<size_t>(unknown)]; }
    void values(double* out) const override { std::copy(x_.begin(), x_.end(), out); }
    void setValue(int unknown, double value) override { set(unknown, value); }

    bool residual(size_t equation, double& r) override { return evaluate(equation, r); }
    bool residualAt(size_t equation, int unknown, double value, double& r) override {
        set(unknown, value);
        return evaluate(equation, r);
    }

    bool derivative(size_t equation, int unknown, double& d) override {
        const Equation& q = eqs_[equation];
        if (q.linear) {
            d = 0.0;
            for (size_t k = q.first; k < q.first + q.count; ++k)
                if (unknowns_[k] == unknown) d += terms_[k];
            return true;
        }
        if (!cb_.DCM_equation_derivative) return false;
        d = 0.0;
        return cb_.DCM_equation_derivative(&d, q.ae, vs_[static_cast<size_t>(unknown)]->av) == 0 &&
               std::isfinite(d);
    }

    NewtonResult solveOne(size_t equation, int unknown, double tolerance, int maxIterations,
                          bool keep) override {
        return iterateScalar(*this, equation, unknown, tolerance, maxIterations, keep);
    }

private:
    static bool readsOnlyItsOwn(const VariableWork::Equation& q) {
        return q.linear || (q.evaluated && !q.readOther);
    }

    void set(int unknown, double value) {
        x_[static_cast<size_t>(unknown)] = value;
        vs_[static_cast<size_t>(unknown)]->value = value;
    }

    bool evaluate(size_t equation, double& r) {
        Equation& q = eqs_[equation];
        if (q.linear) {
            double s = q.constant;
            for (size_t k = q.first; k < q.first + q.count; ++k)
                s += terms_[k] * x_[static_cast<size_t>(unknowns_[k])];
            r = s;
            return true;
        }
        r = 0.0;
        if (!residual_) return true;
        DCM_dimension_system& ds = *ds_;
        ds.named = nodes_.data() + q.first;
        ds.namedCount = q.count;
        ds.readOther = false;
        ds.tracking = true;
        const int status = residual_(&r, q.ae);
        ds.tracking = false;
        q.evaluated = true;
        q.readOther = q.readOther || ds.readOther;
        return status == 0 && std::isfinite(r);
    }

    using Equation = VariableWork::Equation;
    DCM_dimension_system* ds_;
    const DCM_callbacks& cb_;
    VariableWork& work_;
    int (*const residual_)(double*, void*); // the application's residual callback, or null
    std::vector<DCM_v_node*> vs_;
    std::vector<Equation> eqs_;
    std::vector<double> terms_; // coefficients of linear equations
    std::vector<int> unknowns_;
    std::vector<const DCM_v_node*> nodes_; // the node of each term's unknown
    // The variables' values side by side, as the nodes carry them (which DCM_value reads).
    std::vector<double> x_;
    bool numbers_ = true;
};

bool identity(const Transform& t, double resolution, double size) {
    return norm(t.translationPart()) <= resolution && std::fabs(t.angle()) <= resolution / size;
}

// Whether a relation's value is the quantity it measures less the value (its residual grows with
// the quantity one for one), so that the value the geometry measures is the value plus the
// residual.
bool measuresItsValue(Problem::Kind kind) {
    switch (kind) {
    case Problem::Kind::PointDistance:
    case Problem::Kind::ProjectedDistance:
    case Problem::Kind::PointLineDistance:
    case Problem::Kind::Diameter:
        return true;
    default:
        return false;
    }
}

// A sketch started far from its answer (a chain of points on a wide circle asked to close up
// small) can leave a Newton iteration short of its answer, though the sketch is consistent. It
// is solved again in stages: each distance goes from what the geometry measures at the start to
// the value asked, every stage starting where the one before ended, so that each starts near
// its own answer. Answers the last stage's result, or the first that fails; not converged when
// the problem has no distance to take in stages.
Result solveInStages(Backend& backend, const Problem& given, int stages) {
    // Between two values of one sign each stage changes the value by one factor (a chain that
    // shrinks a hundredfold shrinks by the same part in every stage); otherwise in equal steps.
    const auto between = [](double from, double to, double t) {
        if (from * to > 0.0) return from * std::pow(to / from, t);
        return from + t * (to - from);
    };
    Problem stage = given;
    std::vector<double> measured(given.relations.size(), 0.0);
    std::vector<double> x(given.params.size());
    for (size_t i = 0; i < given.params.size(); ++i)
        x[i] = given.params[i].value;
    std::vector<double> residuals;
    std::vector<char> staged(given.relations.size(), 0);
    for (size_t i = 0; i < given.relations.size(); ++i) {
        const Problem::Relation& r = given.relations[i];
        if (!measuresItsValue(r.kind)) continue;
        relationResiduals(given, r, x, residuals);
        if (residuals.size() != 1 || !std::isfinite(residuals[0])) continue;
        measured[i] = r.value + residuals[0];
        staged[i] = 1;
    }
    Result res;
    res.status = Result::Status::NotConverged;
    res.params = x;
    if (std::find(staged.begin(), staged.end(), 1) == staged.end()) return res;
    for (int s = 1; s <= stages; ++s) {
        const double t = static_cast<double>(s) / stages;
        for (size_t i = 0; i < given.relations.size(); ++i)
            if (staged[i])
                stage.relations[i].value = s == stages
                                               ? given.relations[i].value
                                               : between(measured[i], given.relations[i].value, t);
        res = backend.solve(stage);
        if (res.status != Result::Status::Solved) return res;
        for (size_t i = 0; i < stage.params.size() && i < res.params.size(); ++i)
            stage.params[i].value = res.params[i];
    }
    return res;
}

} // namespace

void setPlainTranslation(bool plain) {
    gPlain = plain;
}

bool plainTranslation() {
    return gPlain;
}

void setSolveStages(DCM_dimension_system* ds, int stages) {
    ds->solveStages = std::max(stages, 1);
}

void setWholeEquations(bool whole) {
    gWholeEquations = whole;
}

void setEquationPlansKept(bool kept) {
    gKeepEquationPlans = kept;
}

bool solveVariables(DCM_dimension_system* ds) {
    const DCM_callbacks* table = callbacks();
    if (!table || ds->v.empty()) return true;
    const DCM_callbacks cb = *table;
    if (!ds->variableWork) ds->variableWork.reset(new VariableWork);
    VariableWork& work = *ds->variableWork;
    std::vector<DCM_v_node*>& vs = work.vs;
    vs.clear();
    for (const auto& v : ds->v) {
        v->slot = static_cast<int>(vs.size());
        vs.push_back(v.get());
    }
    // A variable erased by a callback meanwhile is neither read nor written any more (the kit
    // keeps its node until the evaluation ends).
    // A start value that is no number or infinite, of a variable in an equation, refuses the
    // solve as a constant or a coefficient of that kind does: the variables keep their values
    // and the evaluation is not reported solved. (The kit keeps 0.0 in its place meanwhile, so
    // that DCM_value answers a number.)
    // Which variables are in an equation is asked only once a start value is no number.
    std::vector<char>& inEquation = work.inEquation;
    inEquation.clear();
    const auto isInEquation = [&](size_t slot) {
        if (inEquation.empty()) {
            inEquation.assign(vs.size(), 0);
            for (const auto& e : ds->e)
                for (const auto& p : e->vars)
                    if (p.first->slot >= 0 && static_cast<size_t>(p.first->slot) < vs.size() &&
                        vs[static_cast<size_t>(p.first->slot)] == p.first)
                        inEquation[static_cast<size_t>(p.first->slot)] = 1;
        }
        return inEquation[slot] != 0;
    };
    std::vector<double>& start = work.start;
    start.clear();
    bool numbers = true;
    for (DCM_v_node* v : vs) {
        double value = cb.DCM_variable_start_value && !v->erased
                           ? cb.DCM_variable_start_value(v->av)
                           : v->value;
        if (!std::isfinite(value)) {
            value = 0.0;
            if (isInEquation(start.size())) numbers = false;
        }
        v->value = value;
        v->started = true;
        start.push_back(value);
    }
    bool ok = numbers;
    if (!ds->e.empty() && numbers) {
        if (!gKeepEquationPlans) forgetPlan(ds->equationPlan);
        VariableProblem problem(ds, cb, work);
        ok = problem.numbers() &&
             solveNewton(problem, ds->resolution, 50, gWholeEquations, false, &ds->equationPlan)
                 .converged;
    }
    if (cb.DCM_variable_new_value)
        for (size_t i = 0; i < vs.size(); ++i) {
            const double x = vs[i]->value;
            if (x != start[i] && !vs[i]->erased) cb.DCM_variable_new_value(x, vs[i]->av);
        }
    return ok;
}

namespace {

// Whether two problems are the same to the bit: the solver, given either, answers alike.
bool sameProblem(const Problem& a, const Problem& b) {
    const auto param = [](const Problem::Param& p) { return std::make_tuple(p.value, p.fixed); };
    const auto point = [](const Problem::Point& p) { return std::make_tuple(p.x, p.y); };
    const auto line = [](const Problem::Line& l) { return std::make_tuple(l.a, l.b); };
    const auto circle = [](const Problem::Circle& c) {
        return std::make_tuple(c.center, c.radius);
    };
    const auto ellipse = [](const Problem::Ellipse& e) {
        return std::make_tuple(e.center, e.angle, e.major, e.minor);
    };
    const auto relation = [](const Problem::Relation& r) {
        return std::make_tuple(r.kind, r.a, r.b, r.l, r.m, r.c, r.d, r.value, r.owner, r.e, r.f);
    };
    const auto same = [](const auto& x, const auto& y, const auto& key) {
        return x.size() == y.size() &&
               std::equal(x.begin(), x.end(), y.begin(),
                          [&](const auto& p, const auto& q) { return key(p) == key(q); });
    };
    return a.orientationsIn3d == b.orientationsIn3d && a.dragged == b.dragged &&
           same(a.params, b.params, param) && same(a.points, b.points, point) &&
           same(a.lines, b.lines, line) && same(a.circles, b.circles, circle) &&
           same(a.ellipses, b.ellipses, ellipse) && same(a.relations, b.relations, relation);
}

// What solving the sketch's geometry came to, worked out once; the statuses and the write-back
// read it.
struct SolveOutcome {
    enum class Kind {
        // Solved: every relation given holds, or, after a contradiction, what could be solved
        // without the relations blamed (`failed`).
        Solved,
        // The solver did not finish and blamed nothing: the sketch keeps its place and its
        // dimensions are reported not solved, never inconsistent.
        NotConverged,
        // Inconsistent, and nothing could be solved without the relations blamed.
        NotSolved,
    };
    Kind kind = Kind::Solved;
    std::vector<double> params; // the parameters' values, solved or as given
    std::vector<char> failed;   // by relation of the problem: blamed
    int freedoms = 0;           // as the solver counts them
};

// The relations of pb not dropped, with their indices in pb.
Problem withoutDropped(const Problem& pb, const std::vector<char>& dropped,
                       std::vector<int>& index) {
    Problem kept = pb;
    kept.relations.clear();
    index.clear();
    for (size_t i = 0; i < pb.relations.size(); ++i)
        if (!dropped[i]) {
            kept.relations.push_back(pb.relations[i]);
            index.push_back(static_cast<int>(i));
        }
    return kept;
}

std::vector<double> givenValues(const Problem& pb) {
    std::vector<double> values;
    values.reserve(pb.params.size());
    for (const auto& p : pb.params)
        values.push_back(p.value);
    return values;
}

// Solves the relations not dropped. `rankDropped` are those held back as following from the
// others where the geometry starts; `stages` the stages an unfinished sketch is solved again in
// (none: not again).
SolveOutcome solveGeometry(DCM_dimension_system* ds, const Problem& pb,
                           const std::vector<char>& dropped, const std::vector<char>& rankDropped,
                           int stages) {
    std::vector<int> givenIndex;
    const Problem given = withoutDropped(pb, dropped, givenIndex);

    // libslvs has no ellipse: a sketch that holds one is solved by the kit's own iteration,
    // every relation of it in one system.
    std::unique_ptr<Backend> ownSolver;
    Backend* backend = ds->backend.get();
    if (!pb.ellipses.empty()) {
        ownSolver = makeNewtonBackend(std::max(ds->resolution, 1e-9 * ds->size));
        backend = ownSolver.get();
    }
    Result res = backend->solve(given);
    const auto unfinished = [](const Result& r) {
        return r.status == Result::Status::NotConverged && r.failed.empty();
    };
    // Not converged is not inconsistent: a sketch the solver did not finish gets a second try,
    // in stages from where it starts, unless the same sketch was staged without an answer
    // before. libslvs reports a contradiction as such; a solver that cannot tell the two apart
    // names the relations it blames, and those go the way of a contradiction below.
    if (unfinished(res) && stages > 0 &&
        !(ds->unstageable && sameProblem(*ds->unstageable, given))) {
        Result staged = solveInStages(*backend, given, stages);
        if (staged.status == Result::Status::Solved) {
            res = std::move(staged);
            ds->unstageable.reset();
        } else {
            ds->unstageable = std::make_unique<Problem>(given);
        }
    }

    SolveOutcome out;
    out.failed.assign(pb.relations.size(), 0);
    if (unfinished(res)) {
        out.kind = SolveOutcome::Kind::NotConverged;
        out.params = givenValues(pb);
        out.freedoms = res.freedoms;
        return out;
    }
    if (res.status == Result::Status::Solved) {
        // The dependence was judged where the geometry started, which can be a degenerate spot
        // (a point still on the line it is to leave along a distance). A relation held back
        // there that does not hold at the answer is given after all, from the start again;
        // that answer is taken when the solver accepts it.
        Problem again = given;
        std::vector<int> touched;
        for (size_t i = 0; i < pb.relations.size(); ++i)
            if (rankDropped[i] &&
                !relationHolds(pb, pb.relations[i], res.params, ds->resolution, ds->size)) {
                again.relations.push_back(pb.relations[i]);
                relationParams(pb, pb.relations[i], touched);
            }
        if (again.relations.size() > given.relations.size()) {
            Result second = backend->solve(again);
            if (second.status != Result::Status::Solved) {
                // Still singular where it starts: nudge the free parameters of those relations
                // off the spot.
                std::sort(touched.begin(), touched.end());
                touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
                double sign = 1.0;
                const double step = 1e-3 * std::max(1.0, ds->size * 1e-3);
                for (int i : touched) {
                    Problem::Param& p = again.params[static_cast<size_t>(i)];
                    if (p.fixed) continue;
                    p.value += sign * step;
                    sign = -sign;
                }
                second = backend->solve(again);
            }
            if (second.status == Result::Status::Solved) res = std::move(second);
        }
        out.params = std::move(res.params);
        out.freedoms = res.freedoms;
        return out;
    }

    // Solve what can be solved: once more without the relations the solver blamed (or, when it
    // blamed none, without any).
    for (int f : res.failed)
        out.failed[static_cast<size_t>(givenIndex[static_cast<size_t>(f)])] = 1;
    if (res.failed.empty())
        for (int gi : givenIndex)
            out.failed[static_cast<size_t>(gi)] = 1;
    std::vector<char> left = dropped;
    for (size_t i = 0; i < left.size(); ++i)
        left[i] = left[i] || out.failed[i];
    std::vector<int> retryIndex;
    Result second = backend->solve(withoutDropped(pb, left, retryIndex));
    if (second.status == Result::Status::Solved) {
        out.params = std::move(second.params);
        out.freedoms = second.freedoms;
        return out;
    }
    out.kind = SolveOutcome::Kind::NotSolved;
    out.params = givenValues(pb);
    out.freedoms = res.freedoms;
    for (int gi : retryIndex)
        out.failed[static_cast<size_t>(gi)] = 1;
    return out;
}

// Sets the status of each dimension the evaluation began with from the outcome: solved when
// every relation it makes holds. Answers whether all of them hold.
bool setDimensionStatuses(DCM_dimension_system* ds, GeometryBuild& build,
                          const SolveOutcome& outcome) {
    const Problem& pb = build.pb;
    bool allHeld = true;
    for (size_t k = 0; k < build.dn.size(); ++k) {
        DimInfo& info = build.dims[k];
        DCM_d_node* d = build.dn[k];
        if (!ds->owns(d)) continue;
        if (!info.supported) {
            d->status = D_NOT_CONSISTENT_OTHER;
            allHeld = false;
            continue;
        }
        bool held = true, blamed = false;
        for (int ri : info.relations) {
            blamed = blamed || outcome.failed[static_cast<size_t>(ri)];
            held = held && relationHolds(pb, pb.relations[static_cast<size_t>(ri)], outcome.params,
                                         ds->resolution, ds->size);
        }
        if (held)
            d->status = D_SOLVED;
        else if (outcome.kind == SolveOutcome::Kind::NotConverged)
            d->status = D_NOT_CHANGED;
        else if (blamed || !info.relations.empty())
            d->status = D_NOT_CONSISTENT_DIMENSIONS;
        allHeld = allHeld && held;
    }
    return allHeld;
}

// Reads each geometry's new place from the outcome (in build.after) and answers its move, in
// the order the geometries were added.
std::vector<Transform> placeGeometry(GeometryBuild& build, const SolveOutcome& outcome) {
    const Problem& pb = build.pb;
    const std::vector<double>& x = outcome.params;
    std::vector<Transform> moves(build.gs.size());
    for (size_t i = 0; i < build.gs.size(); ++i) {
        Pulled& a = build.after[i];
        // A fixed geometry keeps its place exactly: its parameters were given as constants, and
        // reading its place back from them could only add rounding. An unfinished sketch keeps
        // every place (not even a line turned round for the solver's start moves).
        if (a.held || outcome.kind == SolveOutcome::Kind::NotConverged) continue;
        const Problem::Point& pt = pb.points[static_cast<size_t>(a.point)];
        a.p = {x[static_cast<size_t>(pt.x)], x[static_cast<size_t>(pt.y)]};
        if (a.type == DCM_LINE) {
            const Problem::Point& q =
                pb.points[static_cast<size_t>(pb.lines[static_cast<size_t>(a.line)].b)];
            const Vec dir = Vec{x[static_cast<size_t>(q.x)], x[static_cast<size_t>(q.y)]} - a.p;
            const double len = norm(dir);
            if (len > 0.0) a.dir = dir / len;
        } else if (a.type == DCM_CIRCLE) {
            a.r = x[static_cast<size_t>(pb.circles[static_cast<size_t>(a.circle)].radius)];
        } else if (a.type == DCM_ELLIPSE) {
            const Problem::Ellipse& e = pb.ellipses[static_cast<size_t>(a.ellipse)];
            const double t = x[static_cast<size_t>(e.angle)];
            a.dir = {std::cos(t), std::sin(t)};
            a.r = x[static_cast<size_t>(e.major)];
            a.r2 = x[static_cast<size_t>(e.minor)];
        }
        moves[i] = transformBetween(build.before[i], a);
    }
    return moves;
}

// Whether a geometry's own quantities are held, judged on the row space taken at the start: a
// point's two coordinates; a line's distance from its two points' sides (sliding along itself
// is no freedom); a circle's centre and radius; an ellipse's centre, turn and radii. Without a
// row space (plain translation), whether the solver counts no freedom left.
bool determined(const Problem& pb, const RowSpace& space, int freedoms, const Pulled& g) {
    if (space.column.empty()) return freedoms <= 0;
    const auto coords = [&](int point) {
        const Problem::Point& p = pb.points[static_cast<size_t>(point)];
        return space.determines({{p.x, 1.0}}) && space.determines({{p.y, 1.0}});
    };
    switch (g.type) {
    case DCM_LINE: {
        const Problem::Line& ln = pb.lines[static_cast<size_t>(g.line)];
        const auto at = [&](int point) {
            const Problem::Point& p = pb.points[static_cast<size_t>(point)];
            return Vec{pb.params[static_cast<size_t>(p.x)].value,
                       pb.params[static_cast<size_t>(p.y)].value};
        };
        Vec n = at(ln.b) - at(ln.a);
        n = Vec{-n.y, n.x};
        for (int end : {ln.a, ln.b}) {
            const Problem::Point& p = pb.points[static_cast<size_t>(end)];
            if (!space.determines({{p.x, n.x}, {p.y, n.y}})) return false;
        }
        return true;
    }
    case DCM_CIRCLE:
        return coords(g.point) &&
               space.determines({{pb.circles[static_cast<size_t>(g.circle)].radius, 1.0}});
    case DCM_ELLIPSE: {
        const Problem::Ellipse& e = pb.ellipses[static_cast<size_t>(g.ellipse)];
        return coords(g.point) && space.determines({{e.angle, 1.0}}) &&
               space.determines({{e.major, 1.0}}) && space.determines({{e.minor, 1.0}});
    }
    default:
        return coords(g.point);
    }
}

// Tells the application what moved (each geometry's transform, accumulated after the ones
// reported before; new radii), sets each geometry's status, and moves the help points with
// their geometry.
void writeBack(DCM_dimension_system* ds, const DCM_callbacks& cb, const GeometryBuild& build,
               const SolveOutcome& outcome, const std::vector<Transform>& moves,
               const RowSpace& space) {
    const int freedoms = outcome.freedoms - 2 * build.freeLines - build.helperFreedoms;
    for (size_t i = 0; i < build.gs.size(); ++i) {
        DCM_g_node* g = build.gs[i];
        if (!ds->owns(g)) continue;
        const Pulled& b = build.before[i];
        const Pulled& a = build.after[i];
        if (!identity(moves[i], ds->resolution, ds->size)) {
            double m[3][3];
            moves[i].toRows(m);
            double acc[3][3];
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) {
                    acc[r][c] = 0.0;
                    for (int k = 0; k < 3; ++k)
                        acc[r][c] += m[r][k] * g->accumulated[k][c];
                }
            std::copy(&acc[0][0], &acc[0][0] + 9, &g->accumulated[0][0]);
            g->hasAccumulated = true;
            if (cb.DCM_transform) cb.DCM_transform(m, g->ag);
        }
        if (a.type == DCM_CIRCLE && a.r != b.r && cb.DCM_set_radius && ds->owns(g))
            cb.DCM_set_radius(a.r, g->ag);
        if (a.type == DCM_ELLIPSE) {
            if (a.r != b.r && cb.DCM_set_major_radius && ds->owns(g))
                cb.DCM_set_major_radius(a.r, g->ag);
            if (a.r2 != b.r2 && cb.DCM_set_minor_radius && ds->owns(g))
                cb.DCM_set_minor_radius(a.r2, g->ag);
        }
        if (!ds->owns(g)) continue;
        if (g->fixed)
            g->status = G_FIXED;
        else if (outcome.kind != SolveOutcome::Kind::Solved)
            g->status = G_NOT_CHANGED;
        else
            g->status = determined(build.pb, space, freedoms, build.after[i]) ? G_WELL_DEFINED
                                                                              : G_UNDER_DEFINED;
    }

    // Help points follow their geometry.
    if (cb.DCM_dimension_point_update)
        for (size_t k = 0; k < build.dn.size(); ++k) {
            DCM_d_node* d = build.dn[k];
            const DimInfo& info = build.dims[k];
            for (size_t j = 0; j < info.help.size(); ++j) {
                if (!ds->owns(d) || j >= d->g.size() || !finite(info.help[j])) continue;
                const int gi = build.indexOf(d->g[j]);
                if (gi < 0 || identity(moves[static_cast<size_t>(gi)], ds->resolution, ds->size))
                    continue;
                const Vec moved = moves[static_cast<size_t>(gi)].apply(info.help[j]);
                double pt[2] = {moved.x, moved.y};
                cb.DCM_dimension_point_update(pt, d->ad, d->g[j]->ag);
            }
        }
}

} // namespace

int evaluateSystem(DCM_dimension_system* ds, const std::vector<DCM_g_node*>& moved,
                   const std::vector<const double (*)[3]>& transforms, bool resetAccumulated,
                   int stages) {
    const DCM_callbacks* table = callbacks();
    if (!table) return DCM_NO_CALLBACKS;
    if (ds->evaluating) return DCM_NOT_SOLVED;
    ds->evaluating = true;
    const DCM_callbacks cb = *table; // a callback may install another table meanwhile

    if (resetAccumulated)
        for (auto& g : ds->g) {
            g->hasAccumulated = false;
            g->accumulated[0][0] = g->accumulated[1][1] = g->accumulated[2][2] = 1.0;
            g->accumulated[0][1] = g->accumulated[0][2] = g->accumulated[1][0] = 0.0;
            g->accumulated[1][2] = g->accumulated[2][0] = g->accumulated[2][1] = 0.0;
        }

    const bool variablesSolved = solveVariables(ds);

    // Build: the geometry and its relations as the solver's problem.
    GeometryBuild build(ds, cb);
    build.pull(moved, transforms);
    build.addDimensions();
    Problem& pb = build.pb;
    pb.orientationsIn3d = !gPlain;

    // Relations without any free parameter are only checked; the backend never sees them.
    std::vector<char> checkedOnly(pb.relations.size(), 0);
    for (size_t i = 0; i < pb.relations.size(); ++i)
        checkedOnly[i] = relationHasFreeParam(pb, pb.relations[i]) ? 0 : 1;

    // Each turn starts within a quarter turn of its answer, where the solver cannot mistake
    // the turn for the turn plus a half turn.
    seedTurns(pb);

    std::vector<char> dropped(pb.relations.size(), 0);
    RowSpace space;
    if (!gPlain) {
        for (size_t i = 0; i < pb.relations.size(); ++i)
            dropped[i] = checkedOnly[i];
        removeRedundantOrientations(pb, dropped, ds->resolution);
    }
    std::vector<char> rankDropped = dropped;
    if (!gPlain) {
        space = removeDependentRelations(pb, dropped);
        for (size_t i = 0; i < pb.relations.size(); ++i)
            rankDropped[i] = dropped[i] && !rankDropped[i];
    }

    // Solve, then statuses, then write-back.
    const SolveOutcome outcome = solveGeometry(ds, pb, dropped, rankDropped, stages);
    const bool allHeld = setDimensionStatuses(ds, build, outcome) && variablesSolved;
    const std::vector<Transform> moves = placeGeometry(build, outcome);
    writeBack(ds, cb, build, outcome, moves, space);

    ds->evaluating = false;
    ds->deadG.clear();
    ds->deadD.clear();
    ds->deadV.clear();
    ds->deadE.clear();
    if (outcome.kind != SolveOutcome::Kind::Solved) return DCM_NOT_SOLVED;
    return allHeld ? DCM_SOLVED : DCM_PARTLY_SOLVED;
}

} // namespace dcm2d
