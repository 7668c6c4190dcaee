// The hidden-line views of a body: visible edges as polylines, as haloed lines with depths and
// as point arrays, all from one walk over the kernel's hidden-line results.

#include "tessaly45/geometry/acisbody.h"

#include "solidkernel/ahl.h"
#include "solidkernel/api.h"
#include "tessaly45/base/tolerance.h"
#include "tessaly45/geometry/convexlines.h"
#include "tessaly45/geometry/haloedlines.h"
#include "tevdisplay/drawcontext.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/plane.h"

#include <cmath>
#include <vector>

namespace {

constexpr int kFacetCap = 2000;

// The chord tolerance of a drawing: a hundredth of its unit's tolerance, in millimetres for the
// small metric units.
double unitFacetTolerance(ZkDbDatabase* db) {
    const double f = tevbUnitToleranceFactor(db);
    return (f < 0.1 ? f * 25.4 : f) * 0.01;
}

// One visible stretch of a body edge, with its points in 3d.
struct VisibleSegment {
    const EDGE* edge = nullptr;
    const curve* geometry = nullptr;
    bool straight = false;
    int outline = 0;
    double s = 0.0, e = 0.0; // the stretch in the edge's direction
    double a = 0.0, b = 0.0; // the stretch in the curve's parameter direction
};

} // namespace

// The shared walk: sets up the hidden-line object, computes, and hands each qualifying
// segment's points to the visitor. Stops early when even sampling of a curve fails.
class TevbHiddenLineWalk {
public:
    TevbHiddenLineWalk(double tolerance) : tolerance_(tolerance) {
        positions_.resize(kFacetCap);
        params_.resize(kFacetCap);
    }

    // visit(segment, points) is called per visible segment (visibility 0) whose span exceeds
    // the kernel's resolution.
    template <class Visit>
    void run(BODY* body, const ZkGeVector3d& view, bool haloed, bool outline, Visit&& visit) {
        if (!body) return;
        TevbKernelCallGuard guard;
        AHL ahl;
        ahl.set_smooth_angle(0.1, 1);
        if (haloed) {
            ahl.set_periodic_segments(1);
            if (outline) ahl.set_outline(1);
        }
        ahl.set_view(ZkGePoint3d(), ZkGePoint3d() - view, false);
        BODY* const bodies[] = {body};
        ahl.set_bodies(1, bodies);
        if (!ahl.compute_hidden_line().ok()) return;
        std::vector<AHL_EDGE*> results;
        if (!ahl.get_hidden_line_results(results).ok()) return;

        std::vector<ZkGePoint3d> points;
        points.reserve(kFacetCap);
        bool stopped = false;
        for (AHL_EDGE* result : results) {
            if (!result) continue;
            const EDGE* edge = result->edge();
            const curve* geometry = edge ? edge->geometry() : nullptr;
            const bool reversed = edge && edge->sense() == REVERSED;
            for (const AHL_SEGMENT& seg : result->segment_list()) {
                if (stopped || !geometry) break;
                if (seg.visibility() != 0) continue;
                if (std::fabs(seg.start_pt() - seg.end_pt()) <= resabs) continue;
                VisibleSegment vs;
                vs.edge = edge;
                vs.geometry = geometry;
                vs.outline = seg.outline();
                vs.s = reversed ? -seg.end_pt() : seg.start_pt();
                vs.e = reversed ? -seg.start_pt() : seg.end_pt();
                vs.straight = geometry->type() == straight_type;
                points.clear();
                if (vs.straight) {
                    ZkGePoint3d p, q;
                    if (api_guarded([&] {
                            p = geometry->eval_position(vs.s);
                            q = geometry->eval_position(vs.e);
                        }).ok()) {
                        points.push_back(p);
                        points.push_back(q);
                    }
                } else {
                    vs.a = reversed ? -vs.e : vs.s;
                    vs.b = reversed ? -vs.s : vs.e;
                    if (!facet(*geometry, vs.a, vs.b, points)) {
                        stopped = true;
                        break;
                    }
                }
                visit(vs, points);
            }
            api_guarded([&] { result->release(); });
            if (stopped) break;
        }
    }

private:
    // The curve's points from a to b within the tolerance, or evenly spaced when the faceter
    // fails or gives too few or too many. False when even sampling fails too.
    bool facet(const curve& geometry, double a, double b, std::vector<ZkGePoint3d>& points) {
        int n = 0;
        if (!api_facet_curve(geometry, a, b, tolerance_, kFacetCap, n, positions_.data(),
                             params_.data())
                 .ok())
            n = kFacetCap;
        if (n >= 2 && n < kFacetCap) {
            points.assign(positions_.begin(), positions_.begin() + n);
            return true;
        }
        n = n < 2 ? 2 : kFacetCap;
        outcome evaluated = api_guarded([&] {
            for (int k = 0; k < n; ++k) {
                const double t = a + k * (b - a) / (n - 1);
                if (!geometry.eval(t, positions_[k])) return outcome(SK_KERNEL_FAILURE);
            }
            return outcome();
        });
        if (!evaluated.ok()) return false;
        points.assign(positions_.begin(), positions_.begin() + n);
        return true;
    }

    double tolerance_;
    std::vector<ZkGePoint3d> positions_;
    std::vector<double> params_;
};

namespace {

// The visible lines of body seen along the context's view, drawn into it as polylines. The
// context's frame is that of what is drawn now (a block's, seen through its reference); with
// toContext given, the body lies in the frame it carries into the context's: the view is taken
// into that frame and the lines carried out of it, before they are flattened (unless keep3d).
void drawVisibleLines(BODY* body, TevDrawContext* context, bool keep3d,
                      const ZkGeMatrix3d* toContext) {
    if (!context || !body) return;
    const double tolerance = context->isCoarse() ? 0.5 : unitFacetTolerance(context->database());
    ZkGeVector3d view = context->viewDirectionInModel();
    if (toContext) view = view.transformBy(toContext->inverse()).normal();
    TevbHiddenLineWalk walk(tolerance);
    std::vector<ZkGePoint3d> flat;
    walk.run(body, view, false, false,
             [&](const VisibleSegment&, const std::vector<ZkGePoint3d>& points) {
                 flat = points;
                 if (toContext)
                     for (ZkGePoint3d& p : flat)
                         p.transformBy(*toContext);
                 if (!keep3d)
                     for (ZkGePoint3d& p : flat)
                         p.z = 0.0;
                 context->drawPolyline(flat);
             });
}

} // namespace

void TevbAcisBody::getVisibleLines(TevDrawContext* context, bool keep3d) {
    drawVisibleLines(body_, context, keep3d, nullptr);
}

void TevbAcisBody::getVisibleLines(TevDrawContext* context, bool keep3d,
                                   const ZkGeMatrix3d& toContext) {
    drawVisibleLines(body_, context, keep3d, &toContext);
}

void TevbAcisBody::getVisibleLinesForView(std::vector<std::vector<ZkGePoint3d>*>& out,
                                          const ZkGeVector3d& view, ZkDbDatabase* db,
                                          bool project) {
    if (!body_) return;
    const ZkGePlane viewPlane(ZkGePoint3d::kOrigin, view);
    TevbHiddenLineWalk walk(unitFacetTolerance(db));
    walk.run(body_, view, false, false,
             [&](const VisibleSegment&, const std::vector<ZkGePoint3d>& points) {
                 if (points.size() < 2) return;
                 auto* line = new std::vector<ZkGePoint3d>;
                 line->reserve(points.size());
                 for (const ZkGePoint3d& p : points) {
                     ZkGePoint3d q(p.x, p.y, 0.0);
                     if (project) viewPlane.projectPoint(p, view, q);
                     line->push_back(q);
                 }
                 out.push_back(line);
             });
}

namespace {

// The point on the view plane and the signed distance to it, positive towards the viewer.
constexpr auto projectWithDepth = tevbProjectWithDepth;

// True when l lies on the ray from g through o.
bool onRay(const ZkGePoint3d& g, const ZkGePoint3d& o, const ZkGePoint3d& l) {
    const ZkGeVector3d d = o - g, w = l - g;
    const double t = w.dotProduct(d) / d.lengthSqrd();
    const double tol = ZkGeContext::gTol.equalPoint();
    if (t * d.length() < -tol) return false;
    return (w - d * t).length() <= tol;
}

// Bit 3 without the outline option: clear only for a straight segment whose two faces both
// turn to the viewer.
bool boundsFaceTurnedAway(const VisibleSegment& seg, const ZkGeVector3d& view) {
    if (!seg.straight) return true;
    ZkGePoint3d mid;
    if (!api_guarded([&] { mid = seg.geometry->eval_position((seg.s + seg.e) / 2); }).ok())
        return true;
    FACE *face1 = nullptr, *face2 = nullptr;
    tevbEdgeFaces(seg.edge, face1, face2);
    if (!face1 || !face2) return true;
    ZkGeVector3d n1, n2;
    if (!tevbFaceNormalAt(face1, mid, n1) || !tevbFaceNormalAt(face2, mid, n2)) return true;
    return !(view.dotProduct(n1) > 1e-7 && view.dotProduct(n2) > 1e-7);
}

} // namespace

void TevbAcisBody::getHaloedLines(TevbHaloedLines* lines, const ZkGeVector3d& view,
                                  ZkDbDatabase* db, bool chainFirst, bool outline,
                                  bool chainSecond) {
    if (!lines || !body_) return;
    const ZkGePlane viewPlane(ZkGePoint3d::kOrigin, view);
    TevbHiddenLineWalk walk(unitFacetTolerance(db));
    std::vector<ZkGePoint3d> projected;
    std::vector<double> depths;
    walk.run(body_, view, true, outline,
             [&](const VisibleSegment& seg, const std::vector<ZkGePoint3d>& points) {
                 projected.clear();
                 depths.clear();
                 bool arc = false;
                 ZkGePoint3d centre;
                 auto add = [&](const ZkGePoint3d& p) {
                     ZkGePoint3d q;
                     double depth = 0.0;
                     projectWithDepth(viewPlane, view, p, q, depth);
                     projected.push_back(q);
                     depths.push_back(depth);
                 };
                 if (seg.straight) {
                     for (const ZkGePoint3d& p : points)
                         add(p);
                 } else {
                     const double c = seg.a + (seg.b - seg.a) * 0.25;
                     ZkGePoint3d pa, pb, pc;
                     ZkGeVector3d da1, da2, dc1, dc2;
                     const bool evaluated = api_guarded([&] {
                                                return seg.geometry->eval(seg.a, pa, &da1, &da2) &&
                                                               seg.geometry->eval(seg.b, pb) &&
                                                               seg.geometry->eval(c, pc, &dc1, &dc2)
                                                           ? outcome()
                                                           : outcome(SK_KERNEL_FAILURE);
                                            }).ok();
                     double depthA = 0.0, depthB = 0.0, depthC = 0.0;
                     ZkGePoint3d g, o, l;
                     if (evaluated) {
                         projectWithDepth(viewPlane, view, pa, g, depthA);
                         projectWithDepth(viewPlane, view, pb, o, depthB);
                         projectWithDepth(viewPlane, view, pc, l, depthC);
                     }
                     if (evaluated && !g.isEqualTo(o) && onRay(g, o, l)) {
                         // Seen edge-on: the curve is a straight stroke in this view.
                         projected = {g, o};
                         depths = {depthA, depthB};
                     } else {
                         for (const ZkGePoint3d& p : points)
                             add(p);
                         // For a circle parametrised by angle, point plus second derivative
                         // is the centre wherever it is taken.
                         const ZkGePoint3d c1 = pa + da2, c2 = pc + dc2;
                         if (evaluated && c1.distanceTo(c2) < 0.0001) {
                             arc = true;
                             double unused = 0.0;
                             projectWithDepth(viewPlane, view, c1, centre, unused);
                         }
                     }
                 }
                 if (projected.size() < 2) return;
                 auto makeLine = [&](bool edgeMark) {
                     auto* line = new TevbHaloedLine;
                     if (arc) line->setReferencePoint(centre);
                     line->setPoints(projected);
                     line->setDepths(depths);
                     line->setEdgeLine(edgeMark);
                     line->setHasCentre(arc);
                     return line;
                 };
                 // With the outline option the second list is the body's outline as seen:
                 // the segments the kernel marks as outline (a face turned to the viewer
                 // beside one turned away or seen edge-on, a face's free edge, a curved
                 // face's silhouette). Neighbours halo against it and caps are cut from it.
                 if (outline && seg.outline != 0) {
                     TevbHaloedLine* line = makeLine(true);
                     if (chainSecond)
                         lines->insertOtherLineChained(line);
                     else
                         lines->appendOtherLine(line);
                 }
                 const bool mark = outline ? false : boundsFaceTurnedAway(seg, view);
                 TevbHaloedLine* line = makeLine(mark);
                 if (chainFirst)
                     lines->insertLineChained(line);
                 else
                     lines->appendLine(line);
             });
}
