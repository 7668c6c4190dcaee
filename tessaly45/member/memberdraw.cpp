/*
 * Supplies the drawing steps that a member's display needs: how it lies to the view, which draw
 * mode applies, its curves, flow arrow and open-connector markers, and the body it contributes to
 * another object. Each function works from its arguments and keeps nothing between calls. The
 * shorter flow-arrow overloads fill in the scale, then a zero normal, and end in the one that
 * draws.
 */
#include "tessaly45/member/memberdraw.h"

#include "tessaly45/base/frameaccess.h"
#include "tessaly45/base/settingsaccess.h"
#include "tessaly45/geometry/connectionmarker.h"
#include "tessaly45/geometry/displaygeom.h"
#include "tessaly45/member/member.h"
#include "tevbase/objectcheck.h"
#include "tevdisplay/drawcontext.h"
#include "zk/db/database.h"
#include "zk/ge/curve3d.h"

#include <memory>
#include <vector>

int tevbMemberOrientationToView(const TevbImpBuildingServiceMember& member,
                                const ZkGeVector3d& view, bool& noPath) {
    std::unique_ptr<ZkGeCurve3d> path = member.getPathCurve();
    noPath = !path;
    if (!path) return 3;
    const ZkGeVector3d d = path->firstDeriv(path->interval().lowerBound());
    // A zero vector has no direction to compare, so it is sorted out before the parallel test.
    if (d.isZeroLength()) return 3;
    if (d.isParallelTo(view)) return 1;
    const ZkGeVector3d normal = member.normal();
    if (normal.isParallelTo(view)) return 0;
    if (normal.isPerpendicularTo(view)) return 2;
    return 3;
}

int tevbMemberDrawMode(const TevDrawContext& ctx) {
    const TevbServiceState* state = tevbServiceState();
    if (state && state->drawModeOverride) return 3;
    return ctx.drawMode();
}

void tevbDrawMemberCurve(TevDrawContext* ctx, const ZkGeCurve3d& curve, bool flat) {
    if (flat)
        tevbDrawCurveAtElevation(curve, ctx);
    else
        ctx->drawCurve(curve);
}

void tevbDrawFlowArrow(TevDrawContext* ctx, const ZkGeCurve3d& path, int32_t flow) {
    if (!ctx) return;
    tevbDrawFlowArrow(ctx, path, flow, tevDrawingScale(ctx->database()));
}

void tevbDrawFlowArrow(TevDrawContext* ctx, const ZkGeCurve3d& path, int32_t flow, double scale) {
    // The zero normal makes the cross product zero, so a line falls back to its direction's own
    // perpendicular.
    tevbDrawFlowArrow(ctx, path, flow, scale, ZkGeVector3d());
}

void tevbDrawFlowArrow(TevDrawContext* ctx, const ZkGeCurve3d& path, int32_t flow, double scale,
                       const ZkGeVector3d& normal) {
    if (!ctx || flow == 0) return;
    const double k = 0.25 * scale;
    const double h = k / 2.0;
    const ZkGeInterval range = path.interval();
    const double length = path.length(range.lowerBound(), range.upperBound());
    // Written as negated comparisons so that a NaN length or scale also draws nothing; k is tested
    // separately because a zero k would let a path of any length through.
    if (!(length >= 3.0 * k) || !(k > 0.0)) return;
    const double middle = (range.lowerBound() + range.upperBound()) / 2.0;
    const ZkGePoint3d m = path.evalPoint(middle);
    ZkGeVector3d d, p;
    if (path.type() == ZkGe::kLineSeg3d) {
        d = path.firstDeriv(range.lowerBound()).normal();
        p = normal.crossProduct(d);
        p = p.isZeroLength() ? d.perpVector() : p.normal();
    } else {
        d = path.firstDeriv(middle).normal();
        p = path.secondDeriv(middle).normal();
    }
    if (d.isZeroLength() || p.isZeroLength()) return;
    if (flow == 2) d = -d;
    // With scale 48, k is 12 and h is 6, so the path must be at least 36 long. For m (50,0), d
    // (1,0) and p (0,1) the corners are (44,-6), (44,6) and (56,0); flow 2 turns d round and puts
    // the tip at (44,0).
    const ZkGePoint3d a = m - d * h - p * h;
    const ZkGePoint3d b = a + p * k;
    const ZkGePoint3d c = m + d * h;
    ctx->pushFill();
    ctx->drawPolygon({a, b, c});
    ctx->popFill();
}

void tevbDrawOpenConnectorMarkers(TevDrawContext* ctx, const TevbImpBuildingServiceMember& member) {
    ZkDbDatabase* db = ctx->database();
    if (!tevbGetShowBrokenConnectionMarkers(db)) return;
    const double size = tevbGetConnectionMarkerSize(db);
    std::vector<int32_t> indices;
    if (member.getConnectorIndices(indices) != Zkad::eOk) return;
    for (int32_t index : indices) {
        std::vector<ZkDbObjectId> joined;
        // A connector whose connections cannot be read is passed over like a joined one, so a
        // marker appears only where the lookup succeeded and found nothing.
        if (member.getObjectsConnectedAtIndex(index, joined) != Zkad::eOk || !joined.empty())
            continue;
        ZkGePoint3d point;
        if (member.getConnectorPoint(index, point) != Zkad::eOk) continue;
        tevbDrawConnectionMarker(ctx, point, &size);
    }
}

Zkad::ErrorStatus tevbMemberDependentBody(const ZkDbObject* dependent, const ZkDbObject* object,
                                          Facetmodeler::Body& body) {
    if (!dependent || dependent == object) return Zkad::eNotApplicable;
    auto* member = TevbDbBuildingServiceMember::cast(const_cast<ZkDbObject*>(dependent));
    if (!member) return Zkad::eWrongObjectType;
    return member->getFacetBody(body, 0);
}
