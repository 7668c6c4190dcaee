// Booleans, plane cuts, sections and the body's edges for display.
#include "zelcor45/body/acisbody.h"

#include "zelcor45/body/kernelcall.h"

#include "solidkernel/api.h"
#include "tevbase/layoutaccess.h"
#include "tevdisplay/drawcontext.h"
#include "tevdisplay/stream.h"
#include "tevbase/profile.h"
#include "zk/ge/boundblock.h"
#include "zk/ge/line3d.h"
#include "zk/ge/lineseg2d.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/plane.h"
#include "zk/ge/pointtol.h"

#include <algorithm>
#include <cmath>
#include <memory>

// --- booleans ----------------------------------------------------------------------------------

Zkad::ErrorStatus ZelcorAcisBody::runBoolean(ZkRxObject* other, Boolean kind) {
    ZelcorAcisBody* tool = ZelcorAcisBody::cast(other);
    // A wrapper cannot consume its own body: that would delete what it combines with.
    if (!tool || tool == this) return Zkad::eInvalidInput;
    ZelcorKernelCall call;
    if (!body_) {
        BODY* fresh = nullptr;
        if (!api_body(fresh).ok()) return outcomeToStatus(outcome(SK_KERNEL_FAILURE), fresh);
        body_ = fresh;
    }
    outcome result;
    switch (kind) {
    case Boolean::unite:
        result = api_unite(tool->body_, body_);
        break;
    case Boolean::intersect:
        result = api_intersect(tool->body_, body_);
        break;
    case Boolean::subtract:
        result = api_subtract(tool->body_, body_);
        break;
    case Boolean::combine:
        result = api_combine_body(tool->body_, body_);
        break;
    }
    if (result.ok()) {
        // The kernel consumed the tool.
        tool->body_ = nullptr;
        return Zkad::eOk;
    }
    if (kind == Boolean::unite) {
        // The lumps are merged instead, so nothing is lost, but the union did not happen.
        const Zkad::ErrorStatus merged = runBoolean(other, Boolean::combine);
        return merged == Zkad::eOk ? Zkad::eKernelFailure : merged;
    }
    deleteEntity(tool->body_);
    tool->body_ = nullptr;
    return Zkad::eKernelFailure;
}

Zkad::ErrorStatus ZelcorAcisBody::unite(ZkRxObject* other) {
    return runBoolean(other, Boolean::unite);
}

Zkad::ErrorStatus ZelcorAcisBody::intersect(ZkRxObject* other) {
    return runBoolean(other, Boolean::intersect);
}

Zkad::ErrorStatus ZelcorAcisBody::subtract(ZkRxObject* other) {
    return runBoolean(other, Boolean::subtract);
}

Zkad::ErrorStatus ZelcorAcisBody::combine(ZkRxObject* other) {
    return runBoolean(other, Boolean::combine);
}

// --- plane cuts --------------------------------------------------------------------------------

bool ZelcorAcisBody::planeCrossesBlock(const ZkGePlane& plane, const ZkGeBoundBlock3d& block) {
    const ZkGePoint3d lo = block.getMinPoint(), hi = block.getMaxPoint();
    const ZkGePoint3d c[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z},
                              {lo.x, hi.y, lo.z}, {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z},
                              {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    const int edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                              {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (const auto& e : edges) {
        ZkGePoint3d hit;
        if (plane.intersectWith(ZkGeLineSeg3d(c[e[0]], c[e[1]]), hit)) return true;
    }
    return false;
}

Zkad::ErrorStatus ZelcorAcisBody::clipByPlane(const ZkGePlane& plane) {
    if (!body_) return Zkad::eNullObjectPointer;
    ZelcorKernelCall call;
    box bodyBox;
    api_guarded([&] { bodyBox = get_body_box(body_); });
    if (bodyBox.empty()) return Zkad::eInvalidInput;
    const ZkGeVector3d normal = plane.normal();
    if (normal.isZeroLength()) return Zkad::eInvalidInput;
    const box big = bodyBox.scaled(10.0);
    const ZkGePoint3d low = big.low(), high = big.high();
    const ZkGeVector3d size(std::fabs(high.x - low.x), std::fabs(high.y - low.y),
                            std::fabs(high.z - low.z));

    // A plane that misses the body's box leaves the whole body on one side: kept whole on the
    // side the normal points to, nothing kept on the other. No boolean is run for it: a cutting
    // block far larger than a thin body does not always keep all of it.
    const ZkGePoint3d bodyLow = bodyBox.low(), bodyHigh = bodyBox.high();
    const ZkGeVector3d unit = normal.normal();
    double nearest = 0.0, farthest = 0.0;
    for (int corner = 0; corner < 8; ++corner) {
        const ZkGePoint3d c((corner & 1) ? bodyHigh.x : bodyLow.x,
                            (corner & 2) ? bodyHigh.y : bodyLow.y,
                            (corner & 4) ? bodyHigh.z : bodyLow.z);
        const double d = (c - plane.pointOnPlane()).dotProduct(unit);
        nearest = corner == 0 ? d : std::min(nearest, d);
        farthest = corner == 0 ? d : std::max(farthest, d);
    }
    if (nearest >= 0.0) return Zkad::eOk;
    if (farthest <= 0.0) {
        BODY* none = nullptr;
        if (Zkad::ErrorStatus es = outcomeToStatus(api_body(none), none); es != Zkad::eOk)
            return es;
        hold(none);
        return Zkad::eOk;
    }

    // The cutting block stands on the plane with the middle of its bottom face, reaching along
    // the normal: moved there from the middle of the enlarged box's bottom. It stands where the
    // plane comes closest to that middle, so an upright plane (parallel to z) cuts as any other.
    const ZkGePoint3d bottom((high.x + low.x) * 0.5, (high.y + low.y) * 0.5, low.z);
    const ZkGePoint3d onPlane = plane.closestPointTo(bottom);
    const ZkGeVector3d z1(0, 0, 1);
    const ZkGeVector3d x1 = tevMatrixFromNormal(z1).getCsXAxis();
    const ZkGeVector3d z2 = normal.normal();
    const ZkGeVector3d x2 = tevMatrixFromNormal(z2).getCsXAxis();
    const ZkGeMatrix3d move = ZkGeMatrix3d::alignCoordSys(bottom, x1, z1.crossProduct(x1), z1,
                                                          onPlane, x2, z2.crossProduct(x2), z2);

    // The block must reach past the body on the kept side however the plane is tilted: it is a
    // cube about the same bottom middle whose side is at least twice the distance from the
    // plane's point to the enlarged box's farthest corner.
    double reach = 0.0;
    for (int corner = 0; corner < 8; ++corner) {
        const ZkGePoint3d c((corner & 1) ? high.x : low.x, (corner & 2) ? high.y : low.y,
                            (corner & 4) ? high.z : low.z);
        reach = std::max(reach, c.distanceTo(onPlane));
    }
    const double side = std::max({size.x, size.y, size.z, 2.0 * reach});
    ZelcorAcisBody cutter;
    cutter.createBlock(ZkGePoint3d(bottom.x - side * 0.5, bottom.y - side * 0.5, bottom.z),
                       ZkGeVector3d(side, side, side));
    if (cutter.isNull()) return Zkad::eInvalidInput;
    if (cutter.transformBy(move) != Zkad::eOk) return Zkad::eInvalidInput;
    return intersect(&cutter);
}

Zkad::ErrorStatus ZelcorAcisBody::planarSlice(const ZelcorAcisBody* wrapper, const ZkGePlane& plane,
                                              BODY*& slice) {
    slice = nullptr;
    if (!wrapper || !wrapper->body_) return Zkad::eNullObjectPointer;
    ZelcorKernelCall call;
    return outcomeToStatus(
        api_planar_slice(wrapper->body_, plane.pointOnPlane(), plane.normal().normal(), slice),
        slice);
}

void ZelcorAcisBody::sliceToLineSegments2d(const BODY* slice, std::vector<ZkGeCurve2d*>& segments,
                                           const ZkGeMatrix3d& m) {
    std::vector<EDGE*> edges;
    collectBodyWireEdges(slice, edges, false);
    auto flat = [&](const ZkGePoint3d& p) {
        const ZkGePoint3d q = m * p;
        return ZkGePoint2d(q.x, q.y);
    };
    const ZkGeTol tol = ZkGeContext::gTol;
    for (const EDGE* edge : edges) {
        bool straight = false, circular = false, closed = false;
        ZkGePoint3d start, end;
        api_guarded([&] {
            straight = is_linear_edge(edge);
            circular = is_circular_edge(edge);
            closed = is_closed_curve(edge);
            start = edge->start_pos();
            end = edge->end_pos();
        });
        if (straight) {
            segments.push_back(new ZkGeLineSeg2d(flat(start), flat(end)));
            continue;
        }
        std::vector<ZkGePoint3d> points;
        edgeToPoints(edge, points, 0.001, true, ZkGeVector3d::kIdentity);
        if (!circular) {
            points.erase(std::unique(points.begin(), points.end(),
                                     [&](const ZkGePoint3d& a, const ZkGePoint3d& b) {
                                         return zkgeSamePoint(a, b, tol);
                                     }),
                         points.end());
        }
        // Every point goes through the matrix, so curved edges land in the same plane
        // coordinates as the straight ones.
        for (size_t i = 1; i < points.size(); ++i)
            segments.push_back(new ZkGeLineSeg2d(flat(points[i - 1]), flat(points[i])));
        if (circular && closed && points.size() > 2 &&
            !zkgeSamePoint(points.front(), points.back(), tol))
            segments.push_back(new ZkGeLineSeg2d(flat(points.back()), flat(points.front())));
    }
}

TevProfile* ZelcorAcisBody::sliceByPlane(const ZkGePlane& plane, const ZkGeMatrix3d& m) const {
    BODY* slice = nullptr;
    if (planarSlice(this, plane, slice) != Zkad::eOk) return nullptr;
    std::vector<ZkGeCurve2d*> segments;
    sliceToLineSegments2d(slice, segments, m);
    deleteEntity(slice);
    if (segments.empty()) return nullptr;
    auto profile = std::make_unique<TevProfile>();
    const std::vector<const ZkGeCurve2d*> curves(segments.begin(), segments.end());
    const Zkad::ErrorStatus es = profile->makeFromCurves(curves, false);
    for (ZkGeCurve2d* c : segments)
        delete c;
    // A section whose edges close no ring gives no profile.
    return es == Zkad::eOk ? profile.release() : nullptr;
}

// --- edges -------------------------------------------------------------------------------------

Zkad::ErrorStatus ZelcorAcisBody::collectEdges(ENTITY* entity, std::vector<EDGE*>& edges,
                                               bool append) {
    if (!append) edges.clear();
    if (!entity) return Zkad::eOk;
    ENTITY_LIST list;
    if (!api_get_edges(entity, list).ok()) return Zkad::eInvalidInput;
    for (int i = 0; i < list.count(); ++i)
        if (auto* e = static_cast<EDGE*>(list[i])) edges.push_back(e);
    return Zkad::eOk;
}

void ZelcorAcisBody::collectFaces(const BODY* body, std::vector<FACE*>& faces, bool append) {
    if (!append) faces.clear();
    if (!body) return;
    api_guarded([&] {
        for (LUMP* lump = body->lump(); lump; lump = lump->next())
            for (SHELL* shell = lump->shell(); shell; shell = shell->next())
                for (FACE* face = shell->face(); face; face = face->next())
                    faces.push_back(face);
    });
}

void ZelcorAcisBody::collectWireEdges(WIRE* wire, std::vector<EDGE*>& edges) {
    for (WIRE* w = wire; w; w = w->next()) {
        ENTITY_LIST list;
        if (!api_get_edges(w, list).ok()) continue;
        for (int i = 0; i < list.count(); ++i) {
            auto* e = static_cast<EDGE*>(list[i]);
            if (e && std::find(edges.begin(), edges.end(), e) == edges.end()) edges.push_back(e);
        }
    }
}

void ZelcorAcisBody::collectBodyWireEdges(const BODY* body, std::vector<EDGE*>& edges,
                                          bool append) {
    if (!append) edges.clear();
    collectWireEdges(wireOfBody(body), edges);
}

void ZelcorAcisBody::removeDuplicateEdges(const std::vector<EDGE*>& in, std::vector<EDGE*>& out,
                                          bool flag3d) {
    out.clear();
    std::vector<std::pair<ZkGePoint3d, ZkGePoint3d>> kept;
    auto ends = [&](const EDGE* e) {
        std::pair<ZkGePoint3d, ZkGePoint3d> p;
        api_guarded([&] { p = {e->start_pos(), e->end_pos()}; });
        if (!flag3d) p.first.z = p.second.z = 0.0;
        return p;
    };
    for (EDGE* e : in) {
        const auto p = ends(e);
        bool seen = false;
        for (const auto& k : kept)
            if ((zkgeSamePoint(p.first, k.first) && zkgeSamePoint(p.second, k.second)) ||
                (zkgeSamePoint(p.first, k.second) && zkgeSamePoint(p.second, k.first))) {
                seen = true;
                break;
            }
        if (seen) continue;
        kept.push_back(p);
        out.push_back(e);
    }
}

void ZelcorAcisBody::edgeToPoints(const EDGE* edge, std::vector<ZkGePoint3d>& points,
                                  double tolerance, bool flag3d, ZkGeVector3d projection) {
    const bool project = !projection.isZeroLength();
    const ZkGePlane across(ZkGePoint3d::kOrigin, project ? projection : ZkGeVector3d::kZAxis);
    auto place = [&](ZkGePoint3d p) {
        if (project) {
            ZkGePoint3d q;
            if (across.projectPoint(p, projection, q)) p = q;
        } else if (!flag3d) {
            p.z = 0.0;
        }
        points.push_back(p);
    };
    bool straight = false;
    ZkGePoint3d start, end;
    const curve* geometry = nullptr;
    double t0 = 0.0, t1 = 0.0;
    if (!api_guarded([&] {
             straight = is_linear_edge(edge);
             start = edge->start_pos();
             end = edge->end_pos();
             geometry = edge->geometry();
             const bool reversed = edge->sense() == REVERSED;
             t0 = reversed ? -edge->end_param() : edge->start_param();
             t1 = reversed ? -edge->start_param() : edge->end_param();
         }).ok())
        return;
    if (straight || !geometry) {
        place(start);
        place(end);
        return;
    }
    constexpr int kMaxPoints = 2000;
    std::vector<ZkGePoint3d> positions(kMaxPoints);
    std::vector<double> params(kMaxPoints);
    int count = 0;
    const bool faceted = api_facet_curve(*geometry, t0, t1, tolerance, kMaxPoints, count,
                                         positions.data(), params.data())
                             .ok();
    if (!faceted || count < 2 || count >= kMaxPoints) {
        const int n = (faceted && count >= 2) ? kMaxPoints : 2;
        count = 0;
        if (!api_guarded([&] {
                 for (int i = 0; i < n; ++i)
                     positions[count++] = geometry->eval_position(t0 + (t1 - t0) * i / (n - 1));
             }).ok())
            return;
    }
    for (int i = 0; i < count; ++i)
        place(positions[i]);
}

void ZelcorAcisBody::viewEdges(const ZkGeVector3d& view, bool& flag3d,
                               const std::function<void(const std::vector<EDGE*>&)>& visit) const {
    if (!body_) return;
    ZelcorKernelCall call;
    if (view.isEqualTo(ZkGeVector3d::kZAxis)) flag3d = true;
    std::vector<EDGE*> all, edges;
    if (collectEdges(body_, all, false) != Zkad::eOk) all.clear();
    if (flag3d)
        removeDuplicateEdges(all, edges, true);
    else
        edges = all;
    visit(edges);
    // Silhouettes of the curved faces, seen from the origin looking along the view.
    std::vector<FACE*> faces;
    collectFaces(body_, faces, false);
    for (FACE* face : faces) {
        ENTITY_LIST silhouettes;
        if (!api_silhouette_edges(face, nullptr, ZkGePoint3d::kOrigin, ZkGePoint3d::kOrigin - view,
                                  0, silhouettes)
                 .ok())
            continue;
        std::vector<EDGE*> faceEdges;
        for (int i = 0; i < silhouettes.count(); ++i)
            if (auto* e = static_cast<EDGE*>(silhouettes[i])) faceEdges.push_back(e);
        visit(faceEdges);
        for (EDGE* e : faceEdges)
            deleteEntity(e);
    }
}

void ZelcorAcisBody::edgesToProjectedCurves(const std::vector<EDGE*>& edges,
                                            std::vector<ZkGeCurve3d*>& curves, double tolerance,
                                            bool flag3d, const ZkGeVector3d& projection,
                                            const ZkGePoint3d& planePoint) {
    const ZkGeVector3d along = flag3d ? projection : ZkGeVector3d::kIdentity;
    // edgeToPoints projects onto the plane through the origin across the projection; the plane
    // through planePoint is parallel to it.
    const bool throughPoint = flag3d && !zkgeSamePoint(planePoint, ZkGePoint3d::kOrigin);
    const ZkGePlane through(planePoint, projection);
    for (const EDGE* e : edges) {
        bool line = false;
        api_guarded([&] { line = is_linear_edge(e); });
        if (!line) continue;
        std::vector<ZkGePoint3d> pts;
        edgeToPoints(e, pts, tolerance, flag3d, along);
        if (pts.size() != 2) continue;
        if (throughPoint)
            for (ZkGePoint3d& p : pts)
                p = through.closestPointTo(p);
        curves.push_back(new ZkGeLineSeg3d(pts[0], pts[1]));
    }
}

void ZelcorAcisBody::drawSilhouetteCurves(TevStreamZkad* stream, bool flag3d) const {
    if (!body_ || !stream) return;
    ZelcorKernelCall call;
    // The body lies in the frame of what is drawn now (a block's, seen through its reference,
    // with whatever the stream pushed): its silhouettes take the view in that frame.
    const ZkGeVector3d view =
        stream->context() ? stream->context()->viewDirectionInModel() : stream->viewDirection();
    const bool coarse = stream->context() && stream->context()->isCoarse();
    const double tolerance = coarse ? 0.5 : 0.001;
    // Seen from straight above, a coarse draw leaves out the edges that lie over one another in
    // plan; every edge is still drawn where it stands, at its own height: laid flat at z 0 the
    // body would be drawn away from where it stands, and otherwise than from a view a hair off
    // plan or through a turned reference.
    const bool plan = view.isEqualTo(ZkGeVector3d::kZAxis);
    std::vector<EDGE*> all, edges;
    if (collectEdges(body_, all, false) != Zkad::eOk) all.clear();
    if ((plan || !flag3d) && coarse)
        removeDuplicateEdges(all, edges, false);
    else
        edges = all;
    auto draw = [&](const EDGE* e) {
        std::vector<ZkGePoint3d> pts;
        edgeToPoints(e, pts, tolerance, flag3d, ZkGeVector3d::kIdentity);
        if (pts.size() >= 2) stream->drawPolyline(pts);
    };
    for (const EDGE* e : edges)
        draw(e);
    std::vector<FACE*> faces;
    collectFaces(body_, faces, false);
    for (FACE* face : faces) {
        ENTITY_LIST silhouettes;
        if (!api_silhouette_edges(face, nullptr, ZkGePoint3d::kOrigin, ZkGePoint3d::kOrigin - view,
                                  0, silhouettes)
                 .ok())
            continue;
        for (int i = 0; i < silhouettes.count(); ++i) {
            auto* e = static_cast<EDGE*>(silhouettes[i]);
            if (!e) continue;
            draw(e);
            deleteEntity(e);
        }
    }
}

void ZelcorAcisBody::getVisibleLinesForView(std::vector<std::vector<ZkGePoint3d>*>& lines,
                                            const ZkGeVector3d* viewDirection, bool flag3d) const {
    if (!viewDirection) return;
    const ZkGeVector3d view = *viewDirection;
    viewEdges(view, flag3d, [&](const std::vector<EDGE*>& edges) {
        for (const EDGE* e : edges) {
            auto* points = new std::vector<ZkGePoint3d>;
            edgeToPoints(e, *points, 0.001, flag3d, flag3d ? view : ZkGeVector3d::kIdentity);
            lines.push_back(points);
        }
    });
}

void ZelcorAcisBody::getProjectedEdgeCurves(std::vector<ZkGeCurve3d*>& curves,
                                            const ZkGePoint3d* planePoint,
                                            const ZkGeVector3d* viewDirection, bool flag3d) const {
    if (!viewDirection) return;
    const ZkGeVector3d view = *viewDirection;
    // The plane through planePoint serves whenever the points are projected, also when a view
    // along z turns projection on.
    const ZkGePoint3d through = planePoint ? *planePoint : ZkGePoint3d::kOrigin;
    viewEdges(view, flag3d, [&](const std::vector<EDGE*>& edges) {
        edgesToProjectedCurves(edges, curves, 0.001, flag3d, view, through);
    });
}
