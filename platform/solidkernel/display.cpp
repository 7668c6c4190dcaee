#include "solidkernel/api.h"

#include "contentmemo.h"
#include "internal.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRep_Builder.hxx>
#include <BinTools.hxx>
#include <Bnd_Box.hxx>
#include <BndLib_Add3dCurve.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepTools.hxx>
#include <BRepTopAdaptor_FClass2d.hxx>
#include <BRep_Tool.hxx>
#include <GCPnts_QuasiUniformDeflection.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Line.hxx>
#include <Geom_Surface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <gp_Cone.hxx>
#include <gp_Cylinder.hxx>
#include <gp_Sphere.hxx>
#include <gp_Torus.hxx>
#include <ElSLib.hxx>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>

namespace {

// Where a face's domain covers the curve: the parameter runs of `samples` even steps from t0
// to t1 whose surface points (uv(t)) lie inside the face, each end found by bisection. The
// classifier is the face's, built once for all its silhouette curves.
template <class UvAt>
std::vector<std::pair<double, double>> insideRuns(BRepTopAdaptor_FClass2d& classifier, double t0,
                                                  double t1, UvAt uvAt) {
    const int samples = 64;
    std::vector<std::pair<double, double>> runs;
    bool open = false;
    double runStart = t0;
    auto inside = [&](double t) { return classifier.Perform(uvAt(t)) != TopAbs_OUT; };
    for (int i = 0; i <= samples; ++i) {
        double t = t0 + (t1 - t0) * i / samples;
        bool in = inside(t);
        if (in && !open) {
            runStart = t;
            if (i > 0) {
                double lo = t0 + (t1 - t0) * (i - 1) / samples, hi = t;
                for (int k = 0; k < 30; ++k) {
                    double mid = (lo + hi) / 2;
                    (inside(mid) ? hi : lo) = mid;
                }
                runStart = hi;
            }
            open = true;
        } else if (!in && open) {
            double lo = t0 + (t1 - t0) * (i - 1) / samples, hi = t;
            for (int k = 0; k < 30; ++k) {
                double mid = (lo + hi) / 2;
                (inside(mid) ? lo : hi) = mid;
            }
            runs.emplace_back(runStart, lo);
            open = false;
        }
    }
    if (open) runs.emplace_back(runStart, t1);
    return runs;
}

void addEdges(const Handle(Geom_Curve) & curve, const std::vector<std::pair<double, double>>& runs,
              ENTITY_LIST& edges) {
    for (const auto& run : runs) {
        if (run.second - run.first < 1e-9) continue;
        BRepBuilderAPI_MakeEdge make(curve, run.first, run.second);
        if (make.IsDone()) edges.add(sk::newFreeEdge(make.Edge()));
    }
}

// The parameters in [u0, u1] of the rulings of a cylinder or cone along which the surface normal
// is perpendicular to the view, in closed form. Along the ruling at u the normal is
// cos(a) (cos u X + sin u Y) - sin(a) Z in the surface's frame (a the cone's half angle, zero for
// a cylinder), so the rulings solve x cos u + y sin u = c with x = cos(a) X.view,
// y = cos(a) Y.view and c = sin(a) Z.view: u = atan2(y, x) +- acos(c / |(x, y)|). A view along
// the axis of a cylinder (x = y = 0, within rounding) gives none; where the normal only touches the
// view's plane
// (|c| = |(x, y)|) the one ruling is given, and the caller's sign test passes over it.
std::vector<double> rulingParameters(const gp_Ax3& frame, double halfAngle, const gp_Dir& view,
                                     double u0, double u1) {
    std::vector<double> found;
    const double ca = std::cos(halfAngle), sa = std::sin(halfAngle);
    const double x = ca * frame.XDirection().Dot(view), y = ca * frame.YDirection().Dot(view);
    const double c = sa * frame.Direction().Dot(view);
    const double r = std::hypot(x, y);
    // A view along the axis up to rounding (a view taken through a transform) sees no ruling
    // edge-on: the rulings' answer there is any angle, so none is given.
    if (!(r > 1e-12) || !(std::fabs(c) <= r)) return found;
    const double phi = std::atan2(y, x), delta = std::acos(c / r);
    for (double u : {phi - delta, phi + delta}) {
        // Into the face's period: the first turn of u at or after u0.
        u = u0 + std::remainder(u - u0, 2 * M_PI);
        if (u < u0) u += 2 * M_PI;
        if (u <= u1) found.push_back(u);
    }
    std::sort(found.begin(), found.end());
    // A single ruling found twice (delta = 0 rounds to the same line) is drawn once.
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

// Silhouette generators of a ruled surface of revolution (cylinder, cone): the rulings along
// which the surface normal is perpendicular to the view direction, each cut to the face. The
// closed form tells which of the face's 180 even steps of u hold a ruling; only those steps are
// searched, by the sign of the normal's component along the view at mid-height and 50 halvings,
// so that a ruling lies exactly where a search of every step puts it (a ruling along an edge of
// the face is inside it or not by the last bit of u).
void rulingSilhouettes(const TopoDS_Face& face, const BRepAdaptor_Surface& surface,
                       const gp_Dir& view, ENTITY_LIST& edges) {
    double u0, u1, v0, v1;
    BRepTools::UVBounds(face, u0, u1, v0, v1);
    const bool cylinder = surface.GetType() == GeomAbs_Cylinder;
    const gp_Ax3 frame = cylinder ? surface.Cylinder().Position() : surface.Cone().Position();
    const double halfAngle = cylinder ? 0.0 : surface.Cone().SemiAngle();
    const double vMid = (v0 + v1) / 2;
    auto f = [&](double u) {
        gp_Pnt p;
        gp_Vec du, dv;
        surface.D1(u, vMid, p, du, dv);
        // A value a round-off in size is the ruling itself: at the seam the surface evaluated
        // at u0 and at u1 rounds to either side of zero, and neither step would see it change.
        const gp_Vec n = du.Crossed(dv);
        const double value = n.Dot(gp_Vec(view));
        return std::fabs(value) <= 1e-12 * n.Magnitude() ? 0.0 : value;
    };
    const int samples = 180;
    // A face that closes on itself in u (a whole turn) meets its seam at u0 and u1 alike: a
    // ruling on the seam has its sign change in the last step or the first by the last bit of
    // the sign there, so both are searched for a ruling found next to either end.
    const bool wholeTurn = surface.IsUPeriodic() &&
                           std::fabs((u1 - u0) - surface.UPeriod()) <= 1e-9 * surface.UPeriod();
    std::vector<int> steps;
    for (const double u : rulingParameters(frame, halfAngle, view, u0, u1)) {
        const int at = static_cast<int>(std::floor((u - u0) / (u1 - u0) * samples));
        for (int i = at - 1; i <= at + 1; ++i) {
            if (i >= 0 && i < samples)
                steps.push_back(i);
            else if (wholeTurn)
                steps.push_back((i + samples) % samples);
        }
    }
    std::sort(steps.begin(), steps.end());
    steps.erase(std::unique(steps.begin(), steps.end()), steps.end());
    std::unique_ptr<BRepTopAdaptor_FClass2d> classifier;
    std::vector<double> taken;
    for (const int i : steps) {
        double a = u0 + (u1 - u0) * i / samples, b = u0 + (u1 - u0) * (i + 1) / samples;
        double fa = f(a), fb = f(b);
        // A ruling exactly on a step's edge is taken once: by the step that starts there when
        // that step is searched too, else by the step that ends there (a ruling at u1 is the
        // one at u0 on a closed face, and is taken there).
        const bool nextSearched = std::binary_search(steps.begin(), steps.end(), i + 1);
        if (fa * fb > 0.0 || (fb == 0.0 && (nextSearched || i + 1 == samples))) continue;
        // An exact zero at an end is the ruling (the halving would walk away from it).
        const bool atEnd = fa == 0.0 || fb == 0.0;
        for (int k = 0; k < 50 && !atEnd; ++k) {
            double mid = (a + b) / 2;
            double fm = f(mid);
            if ((fa < 0) == (fm < 0)) {
                a = mid;
                fa = fm;
            } else {
                b = mid;
            }
        }
        const double u = fa == 0.0 ? a : fb == 0.0 ? b : (a + b) / 2;
        // On a face that is not a whole turn, a ruling at either end of its u range lies along
        // the face's own boundary edge, drawn with the edges already: it is left out, so that
        // whether it is drawn twice does not turn on the last bit of u (a view taken through a
        // placement puts it either side of the end).
        if (!wholeTurn && (u - u0 <= 1e-9 * (u1 - u0) || u1 - u <= 1e-9 * (u1 - u0))) continue;
        // On a whole turn the seam's ruling may show its sign change in both the last step
        // and the first (the surface at u0 and at u1 rounds apart): it is drawn once.
        const double span = u1 - u0;
        if (std::any_of(taken.begin(), taken.end(), [&](double t) {
                const double apart = std::fabs(u - t);
                return apart <= 1e-9 * span || (wholeTurn && span - apart <= 1e-9 * span);
            }))
            continue;
        taken.push_back(u);
        gp_Pnt p0 = surface.Value(u, v0), p1 = surface.Value(u, v1);
        if (p0.Distance(p1) < resabs) continue;
        Handle(Geom_Curve) line = new Geom_Line(p0, gp_Dir(gp_Vec(p0, p1)));
        double length = p0.Distance(p1);
        if (!classifier) classifier = std::make_unique<BRepTopAdaptor_FClass2d>(face, 1e-7);
        addEdges(line,
                 insideRuns(*classifier, 0.0, length,
                            [&](double t) { return gp_Pnt2d(u, v0 + (v1 - v0) * t / length); }),
                 edges);
    }
}

// The silhouette of a sphere: its great circle perpendicular to the view, where the face has it.
void sphereSilhouette(const TopoDS_Face& face, const gp_Sphere& sphere, const gp_Dir& view,
                      ENTITY_LIST& edges) {
    Handle(Geom_Curve) circle = new Geom_Circle(gp_Ax2(sphere.Location(), view), sphere.Radius());
    BRepTopAdaptor_FClass2d classifier(face, 1e-7);
    addEdges(circle,
             insideRuns(classifier, 0.0, 2 * M_PI,
                        [&](double t) {
                            double u, v;
                            gp_Pnt p = circle->Value(t);
                            ElSLib::Parameters(sphere, p, u, v);
                            return gp_Pnt2d(u, v);
                        }),
             edges);
}

// A polyline through the points as one free edge of degree 1; a point on the one before it (a
// touching end of a trimmed piece) is passed over.
void addPolyline(const std::vector<gp_Pnt>& points, ENTITY_LIST& edges) {
    std::vector<gp_Pnt> kept;
    for (const gp_Pnt& p : points)
        if (kept.empty() || kept.back().Distance(p) >= resabs) kept.push_back(p);
    if (kept.size() < 2) return;
    const int count = static_cast<int>(kept.size());
    TColgp_Array1OfPnt poles(1, count);
    TColStd_Array1OfReal knots(1, count);
    TColStd_Array1OfInteger mults(1, count);
    for (int k = 0; k < count; ++k) {
        poles(k + 1) = kept[static_cast<size_t>(k)];
        knots(k + 1) = static_cast<double>(k);
        mults(k + 1) = (k == 0 || k + 1 == count) ? 2 : 1;
    }
    Handle(Geom_Curve) polyline = new Geom_BSplineCurve(poles, knots, mults, 1);
    BRepBuilderAPI_MakeEdge make(polyline);
    if (make.IsDone()) edges.add(sk::newFreeEdge(make.Edge()));
}

// How finely a torus's silhouette is traced: no step longer than this in u or v, no chord
// further from the curve than this share of the torus's outer radius, this many halvings of a
// step at most, and this many points a branch at most.
constexpr double kTorusMaxStep = M_PI / 32;
constexpr double kTorusSag = 1e-4;
constexpr int kTorusHalvings = 40;
constexpr size_t kTorusPoints = 4096;
// How near in u (radians) to an end of the face a meridian seen edge-on is taken as that end.
constexpr double kTorusEndTolerance = 1e-9;

// The silhouette of a torus, in closed form per meridian. Along the meridian at u the outward
// normal is cos(v) e(u) + sin(v) Z, e(u) = cos(u) X + sin(u) Y in the torus's frame, so the
// meridian's silhouette points solve a(u) cos(v) + b sin(v) = 0 with a(u) = e(u).view and
// b = Z.view: v = atan2(-a, b) and the point opposite it on the meridian, v + pi. Taken with b
// made positive (a and b both negated when it is not), the first lies on the outer half of the
// tube and the second on the inner half, and each runs on with u for as long as b is not zero:
// two branches, each a function of u, traced over the face's u with steps halved until every
// chord lies within the sag. Where b is zero (the view in the torus's plane) a branch goes from
// the tube's top to its bottom along a meridian seen edge-on (a(u) = 0), whose every point is a
// silhouette: the halving stops at its limit and the step is filled along that meridian. Each
// branch is cut to the face's domain (ends found by halving) and each piece drawn as a polyline;
// on a whole ring a branch closes on itself and is drawn as one.
void torusSilhouettes(const TopoDS_Face& face, const BRepAdaptor_Surface& surface,
                      const gp_Dir& view, ENTITY_LIST& edges) {
    double u0, u1, v0, v1;
    BRepTools::UVBounds(face, u0, u1, v0, v1);
    if (!sk::finite(u0, u1, v0, v1) || !(u1 - u0 > 1e-12) || !(v1 - v0 > 1e-12)) return;
    const gp_Torus torus = surface.Torus();
    const gp_Ax3& frame = torus.Position();
    const double outer = torus.MajorRadius() + torus.MinorRadius();
    if (!sk::finite(outer) || !(torus.MinorRadius() > 0) || !(outer > 0)) return;
    const double dx = frame.XDirection().Dot(view), dy = frame.YDirection().Dot(view);
    const double dz = frame.Direction().Dot(view);
    const double sign = dz < 0 ? -1.0 : 1.0, b = std::fabs(dz);
    const double reach = std::hypot(dx, dy), phi = std::atan2(dy, dx);
    const double sag = kTorusSag * outer;
    const double period = 2 * M_PI;
    const bool wholeTurn = std::fabs((u1 - u0) - period) <= 1e-9 * period;

    // The u the branches are traced over. A whole ring is traced from the meridian that faces the
    // view most, where no meridian is seen edge-on, round to it again. A face that ends at a
    // meridian seen edge-on (to a round-off), where the branches turn along the face's end, an
    // edge drawn with the face's edges, is traced from just beyond that turn, so that whether a
    // round-off puts it just inside the face or just outside changes nothing drawn.
    double from = u0, to = u1;
    if (wholeTurn) {
        if (reach > 1e-12) from = phi, to = phi + period;
    } else if (b <= kTorusEndTolerance * reach) {
        auto edgeOn = [&](double u) {
            return std::fabs(std::remainder(u - phi - M_PI / 2, M_PI)) <= kTorusEndTolerance;
        };
        if (edgeOn(u0)) from += 2 * kTorusEndTolerance;
        if (edgeOn(u1)) to -= 2 * kTorusEndTolerance;
        if (!(to > from)) return;
    }

    struct Sample {
        double u, v;
        gp_Pnt p;
    };
    BRepTopAdaptor_FClass2d classifier(face, 1e-7);
    // Whether the face covers a point of a branch: u and v into the face's turn of each.
    auto into = [period](double x, double start) {
        const double w = start + std::fmod(x - start, period);
        return w < start ? w + period : w;
    };
    auto inside = [&](double u, double v) {
        return classifier.Perform(gp_Pnt2d(wholeTurn ? into(u, u0) : u, into(v, v0))) != TopAbs_OUT;
    };
    auto sampleAt = [&](double u, double v) { return Sample{u, v, surface.Value(u, v)}; };
    // How far p lies from the chord a-c.
    auto offChord = [](const gp_Pnt& p, const gp_Pnt& a, const gp_Pnt& c) {
        const gp_Vec ac(a, c), ap(a, p);
        const double length2 = ac.SquareMagnitude();
        if (!(length2 > 0)) return ap.Magnitude();
        const double t = std::min(1.0, std::max(0.0, ap.Dot(ac) / length2));
        return gp_Vec(a.XYZ() + t * ac.XYZ(), p.XYZ()).Magnitude();
    };

    for (int branch = 0; branch < 2; ++branch) {
        auto vAt = [&](double u) {
            return std::atan2(-sign * (dx * std::cos(u) + dy * std::sin(u)), b) + branch * M_PI;
        };
        std::vector<Sample> trace{sampleAt(from, vAt(from))};
        // Appends the trace after a (the last sample) up to c.
        auto refine = [&](auto& self, const Sample& a, const Sample& c, int depth) -> void {
            if (trace.size() >= kTorusPoints) {
                trace.push_back(c);
                return;
            }
            const double um = (a.u + c.u) / 2;
            const Sample m = sampleAt(um, vAt(um));
            const bool fine = c.u - a.u <= kTorusMaxStep && std::fabs(c.v - a.v) <= kTorusMaxStep &&
                              offChord(m.p, a.p, c.p) <= sag;
            if (fine) {
                trace.push_back(c);
                return;
            }
            if (depth >= kTorusHalvings) {
                // Along the meridian between the branch's two sides of a step it cannot halve.
                const int steps =
                    std::max(1, static_cast<int>(std::ceil(std::fabs(c.v - a.v) / kTorusMaxStep)));
                for (int i = 1; i < steps; ++i)
                    trace.push_back(sampleAt(um, a.v + (c.v - a.v) * i / steps));
                trace.push_back(c);
                return;
            }
            self(self, a, m, depth + 1);
            self(self, m, c, depth + 1);
        };
        const int spans = std::max(1, static_cast<int>(std::ceil((to - from) / kTorusMaxStep)));
        for (int i = 1; i <= spans; ++i) {
            const double u = i == spans ? to : from + (to - from) * i / spans;
            const Sample last = trace.back();
            refine(refine, last, sampleAt(u, vAt(u)), 0);
        }

        // The pieces of the trace the face covers, their ends found by halving the step across.
        std::vector<bool> in(trace.size());
        for (size_t i = 0; i < trace.size(); ++i)
            in[i] = inside(trace[i].u, trace[i].v);
        auto across = [&](const Sample& a, const Sample& c, bool fromInside) {
            double lo = 0, hi = 1;
            for (int k = 0; k < 40; ++k) {
                const double mid = (lo + hi) / 2;
                (inside(a.u + (c.u - a.u) * mid, a.v + (c.v - a.v) * mid) == fromInside ? lo : hi) =
                    mid;
            }
            const double t = fromInside ? lo : hi;
            return surface.Value(a.u + (c.u - a.u) * t, a.v + (c.v - a.v) * t);
        };
        std::vector<std::vector<gp_Pnt>> pieces;
        std::vector<gp_Pnt> piece;
        for (size_t i = 0; i < trace.size(); ++i) {
            if (in[i]) {
                if (piece.empty() && i > 0) piece.push_back(across(trace[i - 1], trace[i], false));
                piece.push_back(trace[i].p);
            } else if (!piece.empty()) {
                piece.push_back(across(trace[i - 1], trace[i], true));
                pieces.push_back(std::move(piece));
                piece.clear();
            }
        }
        if (!piece.empty()) pieces.push_back(std::move(piece));
        // On a whole ring the piece that reaches the trace's end goes on in the one that starts
        // the trace, where the branch closes on itself.
        if (wholeTurn && pieces.size() >= 2 && in.front() && in.back()) {
            std::vector<gp_Pnt>& last = pieces.back();
            last.insert(last.end(), pieces.front().begin() + 1, pieces.front().end());
            pieces.erase(pieces.begin());
        }
        for (const std::vector<gp_Pnt>& p : pieces)
            addPolyline(p, edges);
    }
}

// The grid a general surface's silhouette is traced on: this many steps each way over the
// face's parameter box, each crossing refined by this many halvings of its grid step.
constexpr int kContourSteps = 48;
constexpr int kContourHalvings = 20;
// A grid point whose normal is within this of square to the view (the normal's component along
// the view, of a unit normal) lies on the silhouette: its component is taken as zero, counted
// with the side in front. A silhouette that runs along a line of the grid (a swept circle seen
// square to its plane has it at a quarter of its turn, a line of the grid) comes out a rounding
// either side of zero there, point by point, and was traced in fragments turned either way.
constexpr double kContourOnSilhouette = 1e-12;

// Silhouette curves of any other curved surface (a swept circle, a skin, a surface of
// revolution): the curves of the face's parameter box along which the unit normal is
// perpendicular to the view, traced over a grid (marching squares), each crossing of a grid
// line found by halving, chained into polylines and kept where the face's domain covers them.
// Each polyline becomes one free edge of degree 1 through its points.
void contourSilhouettes(const TopoDS_Face& face, const BRepAdaptor_Surface& surface,
                        const gp_Dir& view, ENTITY_LIST& edges) {
    double u0, u1, v0, v1;
    BRepTools::UVBounds(face, u0, u1, v0, v1);
    if (!sk::finite(u0, u1, v0, v1) || !(u1 - u0 > 1e-12) || !(v1 - v0 > 1e-12)) return;
    const int n = kContourSteps;
    auto uAt = [&](double i) { return u0 + (u1 - u0) * i / n; };
    auto vAt = [&](double j) { return v0 + (v1 - v0) * j / n; };
    // The normal's component along the view; NaN where the surface has no normal.
    auto along = [&](double u, double v) {
        gp_Pnt p;
        gp_Vec du, dv;
        surface.D1(u, v, p, du, dv);
        const gp_Vec normal = du.Crossed(dv);
        const double length = normal.Magnitude();
        if (!(length > 1e-12)) return std::nan("");
        return normal.Dot(gp_Vec(view)) / length;
    };
    std::vector<double> f((n + 1) * (n + 1));
    auto at = [&](int i, int j) -> double& { return f[static_cast<size_t>(j * (n + 1) + i)]; };
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            double value = along(uAt(i), vAt(j));
            if (std::fabs(value) < kContourOnSilhouette) value = 0.0;
            at(i, j) = value;
        }
    // The crossing on each grid line whose ends differ in sign, by its index: the lines along u
    // first ((i, j) to (i + 1, j)), then those along v ((i, j) to (i, j + 1)).
    const int alongU = n * (n + 1);
    std::vector<gp_Pnt2d> crossing(static_cast<size_t>(2 * n * (n + 1)));
    std::vector<bool> crosses(crossing.size(), false);
    auto differ = [](double a, double b) {
        return std::isfinite(a) && std::isfinite(b) && (a < 0) != (b < 0);
    };
    auto refine = [&](gp_Pnt2d a, gp_Pnt2d b, double fa) {
        for (int k = 0; k < kContourHalvings; ++k) {
            const gp_Pnt2d mid((a.X() + b.X()) / 2, (a.Y() + b.Y()) / 2);
            const double fm = along(mid.X(), mid.Y());
            if (!std::isfinite(fm)) break;
            if ((fm < 0) == (fa < 0)) {
                a = mid;
                fa = fm;
            } else {
                b = mid;
            }
        }
        return gp_Pnt2d((a.X() + b.X()) / 2, (a.Y() + b.Y()) / 2);
    };
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i < n; ++i)
            if (differ(at(i, j), at(i + 1, j))) {
                const int k = j * n + i;
                crosses[k] = true;
                crossing[k] = refine({uAt(i), vAt(j)}, {uAt(i + 1), vAt(j)}, at(i, j));
            }
    for (int j = 0; j < n; ++j)
        for (int i = 0; i <= n; ++i)
            if (differ(at(i, j), at(i, j + 1))) {
                const int k = alongU + j * (n + 1) + i;
                crosses[k] = true;
                crossing[k] = refine({uAt(i), vAt(j)}, {uAt(i), vAt(j + 1)}, at(i, j));
            }
    // The pieces of each cell: its crossed sides paired (a saddle's four by its first two and
    // last two, in order round the cell).
    std::vector<std::pair<int, int>> pieces;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int sides[4] = {j * n + i, alongU + j * (n + 1) + i + 1, (j + 1) * n + i,
                                  alongU + j * (n + 1) + i};
            int crossed[4], count = 0;
            for (int side : sides)
                if (crosses[side]) crossed[count++] = side;
            if (count >= 2) pieces.emplace_back(crossed[0], crossed[1]);
            if (count == 4) pieces.emplace_back(crossed[2], crossed[3]);
        }
    // Chained through the crossings they share; each crossing joins at most two pieces.
    std::vector<std::vector<int>> piecesAt(crossing.size());
    for (size_t k = 0; k < pieces.size(); ++k) {
        piecesAt[pieces[k].first].push_back(static_cast<int>(k));
        piecesAt[pieces[k].second].push_back(static_cast<int>(k));
    }
    std::vector<bool> used(pieces.size(), false);
    BRepTopAdaptor_FClass2d classifier(face, 1e-7);
    auto inside = [&](const gp_Pnt2d& uv) { return classifier.Perform(uv) != TopAbs_OUT; };
    auto emit = [&](const std::vector<gp_Pnt2d>& uvs) {
        if (uvs.size() < 2) return;
        TColgp_Array1OfPnt poles(1, static_cast<int>(uvs.size()));
        TColStd_Array1OfReal knots(1, static_cast<int>(uvs.size()));
        TColStd_Array1OfInteger mults(1, static_cast<int>(uvs.size()));
        for (size_t k = 0; k < uvs.size(); ++k) {
            const int at1 = static_cast<int>(k) + 1;
            poles(at1) = surface.Value(uvs[k].X(), uvs[k].Y());
            knots(at1) = static_cast<double>(k);
            mults(at1) = (k == 0 || k + 1 == uvs.size()) ? 2 : 1;
        }
        for (size_t k = 1; k < uvs.size(); ++k)
            if (poles(static_cast<int>(k)).Distance(poles(static_cast<int>(k) + 1)) < resabs)
                return;
        Handle(Geom_Curve) polyline = new Geom_BSplineCurve(poles, knots, mults, 1);
        BRepBuilderAPI_MakeEdge make(polyline);
        if (make.IsDone()) edges.add(sk::newFreeEdge(make.Edge()));
    };
    for (size_t start = 0; start < pieces.size(); ++start) {
        if (used[start]) continue;
        // Back to an end of the chain (or round a closed one), then along it.
        int piece = static_cast<int>(start), from = pieces[start].first;
        for (size_t guard = 0; guard < pieces.size(); ++guard) {
            int next = -1;
            for (int other : piecesAt[from])
                if (other != piece) next = other;
            if (next < 0 || next == static_cast<int>(start)) break;
            piece = next;
            from = pieces[next].first == from ? pieces[next].second : pieces[next].first;
        }
        // `from` is now the chain's far end seen from `piece`: walk from it.
        std::vector<gp_Pnt2d> uvs{crossing[from]};
        int end = from;
        for (size_t guard = 0; guard <= pieces.size() && piece >= 0 && !used[piece]; ++guard) {
            used[piece] = true;
            const int to = pieces[piece].first == end ? pieces[piece].second : pieces[piece].first;
            const gp_Pnt2d mid((crossing[end].X() + crossing[to].X()) / 2,
                               (crossing[end].Y() + crossing[to].Y()) / 2);
            if (inside(mid)) {
                uvs.push_back(crossing[to]);
            } else {
                emit(uvs);
                uvs = {crossing[to]};
            }
            end = to;
            int next = -1;
            for (int other : piecesAt[end])
                if (other != piece && !used[other]) next = other;
            piece = next;
        }
        emit(uvs);
    }
}

// The silhouettes found lately, by what they depend on: the face as it stands (its whole
// content written out exactly: surface, edges, curves on the surface, tolerances, placement and
// orientation) and the view direction. A body drawn again and again (in each view kind, asked
// again, moved and moved back) is swept anew each time into a face equal to the last one, and
// the face classifier, the bulk of the work, would trace it again. Any change to the face
// changes its content and so finds nothing kept.
class SilhouetteMemo {
public:
    // The key of a face seen along view; empty (nothing is found or kept) when the face cannot
    // be written.
    static std::string keyOf(const TopoDS_Face& face, const gp_Dir& view) {
        try {
            std::ostringstream out(std::ios::out | std::ios::binary);
            const double d[3] = {view.X(), view.Y(), view.Z()};
            out.write(reinterpret_cast<const char*>(d), sizeof d);
            if (!skWriteShapeContent(face, out)) return std::string();
            return out ? out.str() : std::string();
        } catch (...) {
            return std::string();
        }
    }

    // The edges kept for key, each read back as an edge of its own, into edges; false when none
    // are kept.
    static bool find(const std::string& key, ENTITY_LIST& edges) {
        std::string kept;
        if (!skSilhouetteMemo().find(key, kept)) return false;
        if (kept.empty()) return true;
        std::istringstream in(kept, std::ios::in | std::ios::binary);
        TopoDS_Shape read;
        if (!skReadShapeContent(in, read)) return false;
        for (TopoDS_Iterator it(read); it.More(); it.Next())
            edges.add(sk::newFreeEdge(TopoDS::Edge(it.Value())));
        return true;
    }

    // Keeps the edges found for key, written out as one compound of them in their order (nothing
    // where none were found).
    static void keep(std::string key, const std::vector<TopoDS_Edge>& found) {
        if (key.empty()) return;
        try {
            std::ostringstream out(std::ios::out | std::ios::binary);
            if (!found.empty()) {
                TopoDS_Compound all;
                BRep_Builder builder;
                builder.MakeCompound(all);
                for (const TopoDS_Edge& edge : found)
                    builder.Add(all, edge);
                if (!skWriteShapeContent(all, out)) return;
            }
            skSilhouetteMemo().keep(std::move(key), out.str());
        } catch (...) {
            // Edges that cannot be written are not kept.
        }
    }
};

} // namespace

SkContentMemo& skSilhouetteMemo() {
    static SkContentMemo memo{512, kSilhouetteMemoBytes};
    return memo;
}

outcome api_silhouette_edges(FACE* face, const transf* face_transf, const ZkGePoint3d& eye,
                             const ZkGePoint3d& target, int, ENTITY_LIST& edges) {
    return api_guarded([&] {
        if (!face || !sk::finite(face_transf, eye, target)) return kFailed;
        gp_Vec direction(sk::pnt(eye), sk::pnt(target));
        if (!sk::finite(direction.Magnitude()) || direction.Magnitude() < resabs) return kFailed;
        TopoDS_Face f = TopoDS::Face(face->rep().shape);
        if (face_transf && !face_transf->identity()) {
            const transf& t = *face_transf;
            gp_Trsf trsf;
            trsf.SetValues(t.element(0, 0), t.element(0, 1), t.element(0, 2), t.element(0, 3),
                           t.element(1, 0), t.element(1, 1), t.element(1, 2), t.element(1, 3),
                           t.element(2, 0), t.element(2, 1), t.element(2, 2), t.element(2, 3));
            f = TopoDS::Face(BRepBuilderAPI_Transform(f, trsf, Standard_True).Shape());
        }
        gp_Dir view(direction);
        BRepAdaptor_Surface surface(f, Standard_True);
        // Planes have no silhouette: nothing to find or keep.
        if (surface.GetType() == GeomAbs_Plane) return outcome();
        std::string key = SilhouetteMemo::keyOf(f, view);
        if (SilhouetteMemo::find(key, edges)) return outcome();
        const int before = edges.count();
        switch (surface.GetType()) {
        case GeomAbs_Cylinder:
        case GeomAbs_Cone:
            rulingSilhouettes(f, surface, view, edges);
            break;
        case GeomAbs_Torus:
            torusSilhouettes(f, surface, view, edges);
            break;
        case GeomAbs_Sphere:
            sphereSilhouette(f, surface.Sphere(), view, edges);
            break;
        case GeomAbs_Plane:
            // Planes have no silhouette.
            break;
        default:
            contourSilhouettes(f, surface, view, edges);
            break;
        }
        std::vector<TopoDS_Edge> found;
        for (int i = before; i < edges.count(); ++i)
            if (edges[i]) found.push_back(TopoDS::Edge(sk::shapeOf(edges[i])));
        SilhouetteMemo::keep(std::move(key), found);
        return outcome();
    });
}

outcome api_facet_curve(const curve& crv, double t0, double t1, double tolerance, int max_points,
                        int& count, ZkGePoint3d positions[], double params[]) {
    count = 0;
    constexpr double kFacetRelativeFloor = 1e-9;
    return api_guarded([&] {
        if (!sk::finite(t0, t1, tolerance, t1 - t0)) return kFailed;
        if (max_points < 2 || tolerance <= 0.0 || !positions || !params) return kFailed;
        const bool reversed = t1 < t0;
        const double lo = reversed ? t1 : t0, hi = reversed ? t0 : t1;
        if (hi - lo < 1e-12) return kFailed;
        GeomAdaptor_Curve adaptor(crv.rep().curve, lo, hi);
        std::vector<double> ts;
        if (adaptor.GetType() == GeomAbs_Line) {
            ts = {lo, hi};
        } else {
            // The tolerance floor: a deviation below a billionth of the curve's size (or below
            // kFacetToleranceFloor) is raised to it, so that no tolerance, however small, makes
            // the sampler produce points without end before the count is checked.
            Bnd_Box box;
            BndLib_Add3dCurve::Add(adaptor, 0.0, box);
            if (box.IsVoid()) return kFailed;
            const double size = std::sqrt(box.SquareExtent());
            if (!sk::finite(size)) return kFailed;
            const double deflection =
                std::max({tolerance, kFacetToleranceFloor, size * kFacetRelativeFloor});
            GCPnts_QuasiUniformDeflection sampler(adaptor, deflection, lo, hi);
            if (!sampler.IsDone()) return kFailed;
            for (int i = 1; i <= sampler.NbPoints(); ++i)
                ts.push_back(sampler.Parameter(i));
        }
        if (static_cast<int>(ts.size()) > max_points || ts.size() < 2) return kFailed;
        // The ends are the asked-for parameters exactly, not the sampler's rounding of them.
        ts.front() = lo;
        ts.back() = hi;
        const int n = static_cast<int>(ts.size());
        for (int i = 0; i < n; ++i) {
            double t = reversed ? ts[n - 1 - i] : ts[i];
            params[i] = t;
            positions[i] = sk::point(adaptor.Value(t));
        }
        count = n;
        return outcome();
    });
}
