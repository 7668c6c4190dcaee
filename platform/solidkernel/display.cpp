#include "solidkernel/api.h"

#include "internal.h"

#include <BRepAdaptor_Surface.hxx>
#include <Bnd_Box.hxx>
#include <BndLib_Add3dCurve.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepTools.hxx>
#include <BRepTopAdaptor_FClass2d.hxx>
#include <BRep_Tool.hxx>
#include <GCPnts_QuasiUniformDeflection.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Line.hxx>
#include <Geom_Surface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TopoDS.hxx>
#include <gp_Cone.hxx>
#include <gp_Cylinder.hxx>
#include <gp_Sphere.hxx>
#include <ElSLib.hxx>

#include <algorithm>
#include <cmath>
#include <memory>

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
// the axis of a cylinder (x = y = 0) gives none; where the normal only touches the view's plane
// (|c| = |(x, y)|) the one ruling is given, and the caller's sign test passes over it.
std::vector<double> rulingParameters(const gp_Ax3& frame, double halfAngle, const gp_Dir& view,
                                     double u0, double u1) {
    std::vector<double> found;
    const double ca = std::cos(halfAngle), sa = std::sin(halfAngle);
    const double x = ca * frame.XDirection().Dot(view), y = ca * frame.YDirection().Dot(view);
    const double c = sa * frame.Direction().Dot(view);
    const double r = std::hypot(x, y);
    if (!(r > 0.0) || !(std::fabs(c) <= r)) return found;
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
        return du.Crossed(dv).Dot(gp_Vec(view));
    };
    const int samples = 180;
    std::vector<int> steps;
    for (const double u : rulingParameters(frame, halfAngle, view, u0, u1)) {
        const int at = static_cast<int>(std::floor((u - u0) / (u1 - u0) * samples));
        for (int i = std::max(0, at - 1); i <= std::min(samples - 1, at + 1); ++i)
            steps.push_back(i);
    }
    std::sort(steps.begin(), steps.end());
    steps.erase(std::unique(steps.begin(), steps.end()), steps.end());
    std::unique_ptr<BRepTopAdaptor_FClass2d> classifier;
    for (const int i : steps) {
        double a = u0 + (u1 - u0) * i / samples, b = u0 + (u1 - u0) * (i + 1) / samples;
        double fa = f(a), fb = f(b);
        if (fa == 0.0 && i > 0) continue;
        if (fa * fb > 0.0 || (fb == 0.0 && i + 1 < samples)) continue;
        for (int k = 0; k < 50; ++k) {
            double mid = (a + b) / 2;
            double fm = f(mid);
            if ((fa < 0) == (fm < 0)) {
                a = mid;
                fa = fm;
            } else {
                b = mid;
            }
        }
        const double u = (a + b) / 2;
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

} // namespace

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
        switch (surface.GetType()) {
        case GeomAbs_Cylinder:
        case GeomAbs_Cone:
            rulingSilhouettes(f, surface, view, edges);
            break;
        case GeomAbs_Sphere:
            sphereSilhouette(f, surface.Sphere(), view, edges);
            break;
        default:
            // Planes have no silhouette; other surfaces are drawn by their edges only.
            break;
        }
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
