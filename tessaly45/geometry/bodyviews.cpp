// The wrapper's line drawings without hidden-line removal: every edge of the body and the
// silhouette edges of every face for one view direction, each cut into a polyline.

#include "tessaly45/geometry/acisbody.h"

#include "solidkernel/api.h"
#include "tessaly45/geometry/convexlines.h"
#include "tessaly45/geometry/edgefacets.h"
#include "tevdisplay/drawcontext.h"
#include "zk/ge/curve3d.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/pointtol.h"

#include <vector>

namespace {

// The plan view: the vector compared as given, not normalised.
bool isPlanView(const ZkGeVector3d& v) {
    const double tol = ZkGeContext::gTol.equalPoint();
    return (v - ZkGeVector3d(0, 0, 1)).lengthSqrd() < tol * tol;
}

// The shared walk: the body's edges (de-duplicated when asked: where toContext carries them
// when it is given), then each face's silhouette edges seen from the origin towards `target`,
// each handed to `deliver` and the silhouette edges deleted again.
template <class Deliver>
void walkViewEdges(BODY* body, const ZkGePoint3d& target, bool dedupe, bool dedupeKeepZ,
                   Deliver&& deliver, const ZkGeMatrix3d* toContext = nullptr) {
    if (!body) return;
    std::vector<EDGE*> edges;
    if (tevbCollectEdges(body, edges, false) == Zkad::eOk) {
        if (dedupe) {
            // Carried into the frame the edges are drawn in, they are compared there, flattened.
            std::vector<EDGE*> kept;
            tevbRemoveCoincidentEdges(edges, kept, toContext ? false : dedupeKeepZ, toContext);
            edges.swap(kept);
        }
        for (EDGE* edge : edges)
            deliver(edge);
    }
    std::vector<FACE*> faces;
    tevbCollectBodyFaces(body, faces, false);
    std::vector<EDGE*> silhouettes;
    for (FACE* face : faces) {
        ENTITY_LIST list;
        const transf identity;
        if (!api_silhouette_edges(face, &identity, ZkGePoint3d::kOrigin, target, 0, list).ok() ||
            list.count() == 0) {
            // Whatever a failed call made is still the caller's to delete.
            for (int i = 0; i < list.count(); ++i)
                if (ENTITY* e = list[i]) api_del_entity(e);
            continue;
        }
        silhouettes.reserve(list.count());
        for (int i = 0; i < list.count(); ++i)
            silhouettes.push_back(static_cast<EDGE*>(list[i]));
        for (EDGE* edge : silhouettes) {
            if (!edge) continue;
            deliver(edge);
            api_guarded([&] { api_del_entity(edge); });
        }
        silhouettes.clear();
    }
}

// How a body's silhouettes are traced into context seen along view: the facet tolerance (coarse
// in a coarse context), whether the points keep their depth (never in plan) and whether repeated
// pieces are dropped (flat and coarse).
struct SilhouetteTrace {
    double tolerance;
    bool keep3d;
    bool dedupe;
};

SilhouetteTrace silhouetteTraceIn(TevDrawContext* context, const ZkGeVector3d& view, bool keep3d) {
    const double tolerance =
        context->isCoarse() ? 0.5 : tevbUnitFacetTolerance(context->database());
    if (isPlanView(view)) keep3d = false;
    return {tolerance, keep3d, !keep3d && context->isCoarse()};
}

} // namespace

void TevbAcisBody::getSilhouetteCurves(TevDrawContext* context, bool keep3d) {
    if (!context) return;
    TevbKernelCallGuard guard;
    // The body lies in the frame of what is drawn now (a block's, seen through its reference):
    // its silhouettes and the plan test take the view in that frame. The kernel looks from the
    // origin towards the target.
    const ZkGeVector3d view = context->viewDirectionInModel();
    const ZkGePoint3d target = ZkGePoint3d::kOrigin - view;
    const SilhouetteTrace trace = silhouetteTraceIn(context, view, keep3d);
    const double tolerance = trace.tolerance;
    keep3d = trace.keep3d;
    std::vector<ZkGePoint3d> points;
    walkViewEdges(body_, target, trace.dedupe, false, [&](EDGE* edge) {
        tevbFacetEdge(edge, points, tolerance, keep3d, ZkGeVector3d());
        context->drawPolyline(points);
        points.clear();
    });
}

void TevbAcisBody::getSilhouetteCurves(TevDrawContext* context, bool keep3d,
                                       const ZkGeMatrix3d& toContext) {
    if (!context) return;
    TevbKernelCallGuard guard;
    // The silhouettes are found where the body stands in its own frame, seen along the view
    // taken into that frame, and their points carried into the context's frame: found on the
    // body carried far from the origin, they would turn on the round-off of its coordinates.
    const ZkGeVector3d view = context->viewDirectionInModel();
    const ZkGeVector3d ownView = tevbViewInFrame(view, toContext);
    if (ownView.isZeroLength()) return;
    const ZkGePoint3d target = ZkGePoint3d::kOrigin - ownView;
    const SilhouetteTrace trace = silhouetteTraceIn(context, view, keep3d);
    const double tolerance = trace.tolerance;
    keep3d = trace.keep3d;
    std::vector<ZkGePoint3d> points;
    walkViewEdges(
        body_, target, trace.dedupe, false,
        [&](EDGE* edge) {
            tevbFacetEdge(edge, points, tolerance, true, ZkGeVector3d());
            for (ZkGePoint3d& p : points) {
                p.transformBy(toContext);
                if (!keep3d) p.z = 0.0;
            }
            context->drawPolyline(points);
            points.clear();
        },
        &toContext);
}

void TevbAcisBody::getProjectedEdgeCurves(std::vector<std::vector<ZkGePoint3d>*>& out,
                                          const ZkGeVector3d& view, ZkDbDatabase* db,
                                          bool project) {
    TevbKernelCallGuard guard;
    const ZkGePoint3d target = ZkGePoint3d::kOrigin - view;
    const double tolerance = tevbUnitFacetTolerance(db);
    if (isPlanView(view)) project = true;
    std::vector<ZkGePoint3d> points;
    walkViewEdges(body_, target, project, true, [&](EDGE* edge) {
        tevbFacetEdge(edge, points, tolerance, project, project ? view : ZkGeVector3d());
        auto* line = new std::vector<ZkGePoint3d>(points);
        out.push_back(line);
        points.clear();
    });
}

void TevbAcisBody::getProjectedOutlineCurves(std::vector<ZkGeCurve3d*>& lines,
                                             std::vector<ZkGeCurve3d*>& arcs,
                                             std::vector<ZkGeCurve3d*>& circles,
                                             const ZkGePoint3d& planePoint,
                                             const ZkGeVector3d& view, ZkDbDatabase* db,
                                             bool project, bool chains) {
    TevbKernelCallGuard guard;
    const ZkGePoint3d target = ZkGePoint3d::kOrigin - view;
    const double tolerance = tevbUnitFacetTolerance(db);
    if (isPlanView(view)) project = true;
    walkViewEdges(body_, target, project, true, [&](EDGE* edge) {
        if (project)
            tevbEdgeToOutlineCurves(edge, lines, arcs, circles, tolerance, true, planePoint, view,
                                    chains);
        else
            tevbEdgeToOutlineCurves(edge, lines, arcs, circles, tolerance, false,
                                    ZkGePoint3d::kOrigin, ZkGeVector3d(), false);
    });
}
