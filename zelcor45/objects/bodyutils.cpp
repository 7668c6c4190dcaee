/*
 * Geometry taken from solid modifiers and straight runs: the silhouette seen along a plane, the
 * body of a run with slanted ends, and the faces of a modifier's extents that lie parallel to a
 * work plane. Modifiers and work planes are opened for read and closed again before their data is
 * worked on, so no object stays open on return. The silhouette sorts projected edges into lines,
 * arcs and circles, then takes each list into plane coordinates and drops repeats. Results go to
 * the caller through containers or an owned body.
 */
#include "zelcor45/objects/bodyutils.h"

#include "tevbase/profile.h"
#include "zelcor45/body/acisbody.h"
#include "zelcor45/body/geomutils.h"
#include "zelcor45/objects/modifier.h"
#include "zelcor45/objects/workplane.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/line3d.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/plane.h"
#include "zk/ge/pointtol.h"

#include <cmath>

namespace {

// Curve ends compare within this when repeats are dropped.
const ZkGeTol kRepeatTol(0.001, 0.001);

// Direction does not matter: a line from A to B equals one from B to A. The middle point separates
// curves that share both ends, such as the two halves of one circle.
bool sameEnds(const ZkGeCurve3d& a, const ZkGeCurve3d& b) {
    if (a.type() != b.type()) return false;
    const ZkGeInterval ra = a.interval(), rb = b.interval();
    const ZkGePoint3d as = a.evalPoint(ra.lowerBound()), ae = a.evalPoint(ra.upperBound());
    const ZkGePoint3d bs = b.evalPoint(rb.lowerBound()), be = b.evalPoint(rb.upperBound());
    const ZkGePoint3d am = a.evalPoint(0.5 * (ra.lowerBound() + ra.upperBound()));
    const ZkGePoint3d bm = b.evalPoint(0.5 * (rb.lowerBound() + rb.upperBound()));
    const bool ends = (as.isEqualTo(bs, kRepeatTol) && ae.isEqualTo(be, kRepeatTol)) ||
                      (as.isEqualTo(be, kRepeatTol) && ae.isEqualTo(bs, kRepeatTol));
    return ends && am.isEqualTo(bm, kRepeatTol);
}

} // namespace

// The first of several equal curves stays, in its old order; later ones are appended to `removed`,
// which keeps them alive for the caller. Comparison follows the transform, so the tolerance
// applies in the target frame.
void tevbTransformAndDeduplicate(const ZkGeMatrix3d& matrix,
                                 std::vector<std::unique_ptr<ZkGeCurve3d>>& curves,
                                 std::vector<std::unique_ptr<ZkGeCurve3d>>& removed) {
    for (auto& c : curves)
        c->transformBy(matrix);
    std::vector<std::unique_ptr<ZkGeCurve3d>> kept;
    for (auto& c : curves) {
        bool repeat = false;
        for (const auto& k : kept)
            if (sameEnds(*k, *c)) {
                repeat = true;
                break;
            }
        (repeat ? removed : kept).push_back(std::move(c));
    }
    curves = std::move(kept);
}

// The lists in `out` are transformed whole at the end, so they must come in empty: curves already
// there would be moved too. The early error returns leave `out` untouched.
Zkad::ErrorStatus tevbModifierSilhouette(const ZkDbObjectId& modifierId, const ZkGePlane& plane,
                                         TevbSilhouette& out, const ZkGeMatrix3d* toWorld) {
    if (modifierId.isNull()) return Zkad::eNullObjectId;
    std::unique_ptr<ZelcorAcisBody> body;
    {
        TevbDbColModifier* modifier = nullptr;
        if (TevbDbColModifier::openAndCast(modifier, modifierId, ZkDb::kForRead) != Zkad::eOk)
            return Zkad::eNullObjectPointer;
        body = modifier->body();
        modifier->close();
    }
    if (!body) return Zkad::eNullObjectPointer;
    std::vector<ZkGeCurve3d*> edges;
    const ZkGePoint3d through = plane.pointOnPlane();
    const ZkGeVector3d along = plane.normal();
    body->getProjectedEdgeCurves(edges, &through, &along, true);
    body.reset();
    for (ZkGeCurve3d* edge : edges) {
        // Owned from here on, so an edge skipped below is freed.
        std::unique_ptr<ZkGeCurve3d> curve(edge);
        // An edge seen end on shows as a point: it is no edge of the silhouette.
        const ZkGeInterval range = curve->interval();
        // A full circle also starts and ends at one point, so circular curves are exempt from this
        // test.
        if (curve->type() != ZkGe::kCircArc3d &&
            zkgeSamePoint(curve->evalPoint(range.lowerBound()),
                          curve->evalPoint(range.upperBound())))
            continue;
        // Any curve that is not circular goes to `lines`, whether straight or not.
        if (curve->type() == ZkGe::kCircArc3d)
            (curve->isClosed() ? out.circles : out.arcs).push_back(std::move(curve));
        else
            out.lines.push_back(std::move(curve));
    }
    ZkGeMatrix3d frame;
    if (toWorld) {
        frame = *toWorld;
    } else {
        ZkGePoint3d origin;
        ZkGeVector3d axis1, axis2;
        plane.getCoordSystem(origin, axis1, axis2);
        frame.setCoordSystem(origin, axis1, axis2, plane.normal());
    }
    // With the plane's origin at (10, 0, 0) and world axes, an edge point (12, 3, 0) becomes (2,
    // 3, 0).
    const ZkGeMatrix3d toPlane = frame.inverse();
    std::vector<std::unique_ptr<ZkGeCurve3d>> removed;
    tevbTransformAndDeduplicate(toPlane, out.lines, removed);
    tevbTransformAndDeduplicate(toPlane, out.arcs, removed);
    tevbTransformAndDeduplicate(toPlane, out.circles, removed);
    return Zkad::eOk;
}

// `ends` picks the cuts: 0 the start, 1 the end, 2 both. Null means there is nothing to cut as
// well as a failed step.
std::unique_ptr<ZelcorAcisBody> tevbBuildEndCutBody(const ZkGeLineSeg3d* segment, int32_t ends,
                                                    const TevProfile* profile,
                                                    const ZkGeVector3d& startNormal,
                                                    const ZkGeVector3d& endNormal) {
    if (!segment || !profile || ends == -1) return nullptr;
    const ZkGeVector3d direction = (segment->endPoint() - segment->startPoint()).normal();
    // A normal along the run means a square end, which needs no cut; one at right angles to it
    // gives a plane the run never crosses.
    auto slanted = [&](bool selected, const ZkGeVector3d& n) {
        return selected && std::fabs(direction.dotProduct(n)) > 1e-8 && !n.isZeroLength() &&
               !n.isParallelTo(direction);
    };
    // A slanted end needs material past the end point: at 45 degrees, a profile reaching 100 to
    // the side needs 100 more length. A run from x = 0 to 100 cut at both ends is extruded from
    // -10000 to 10100.
    constexpr double kReach = 10000.0;
    const bool cutStart = slanted(ends == 0 || ends == 2, startNormal);
    const bool cutEnd = slanted(ends == 1 || ends == 2, endNormal);
    if (!cutStart && !cutEnd) return nullptr;
    const double before = cutStart ? kReach : 0.0, after = cutEnd ? kReach : 0.0;
    const ZkGePoint3d from = segment->startPoint() - direction * before;
    const ZkGePoint3d to = segment->endPoint() + direction * after;
    const ZkGeLineSeg3d reaching(from, to);
    auto body = std::make_unique<ZelcorAcisBody>();
    if (body->extrudeProfile(&reaching, from, to - from, profile, 0.0) != Zkad::eOk) return nullptr;
    // A cut plane is the same plane whichever way its normal points, but the body's end cut
    // removes only what lies beyond a normal pointing out of the run: each normal is turned
    // outwards first, so an end given with its normal along the run is cut as well.
    if (cutStart) {
        // This path runs to the extended end, since the surplus there is still in place until the
        // end cut.
        const ZkGeLineSeg3d path(segment->startPoint(), to);
        const ZkGeVector3d out =
            direction.dotProduct(startNormal) > 0.0 ? -startNormal : startNormal;
        if (body->cutEndAtCurveEnd(&path, profile, out, false) != Zkad::eOk) return nullptr;
    }
    if (cutEnd) {
        const ZkGeLineSeg3d path(segment->startPoint(), segment->endPoint());
        const ZkGeVector3d out = direction.dotProduct(endNormal) < 0.0 ? -endNormal : endNormal;
        if (body->cutEndAtCurveEnd(&path, profile, out, true) != Zkad::eOk) return nullptr;
    }
    return body;
}

// Planes are appended, and the caller owns those that remain. For a work plane normal of (0, 0,
// 1), a face with normal (0, 0, -1) stays only when `codirectional` is false; one with (1, 0, 0)
// goes either way.
void tevbModifierPlanes(Zkad::ErrorStatus& status, const ZkDbObjectId& modifierId,
                        const ZkDbObjectId& workPlaneId, std::vector<ZkGePlane*>& planes,
                        bool codirectional) {
    if (modifierId.isNull() || workPlaneId.isNull()) {
        status = Zkad::eNullObjectId;
        return;
    }
    std::vector<ZkGePoint3d> corners;
    {
        TevbDbColModifier* modifier = nullptr;
        status = TevbDbColModifier::openAndCast(modifier, modifierId, ZkDb::kForRead);
        if (status != Zkad::eOk) return;
        status = modifier->getExtentsPoints(corners);
        modifier->close();
        if (status != Zkad::eOk) return;
    }
    // Planes the caller already had lie below this index and are never filtered or deleted.
    const size_t first = planes.size();
    tevbPlanesFromPoints(status, corners, planes);
    if (status != Zkad::eOk) return;
    ZkGePlane reference;
    {
        TevbDbColWorkPlane* workPlane = nullptr;
        status = TevbDbColWorkPlane::openAndCast(workPlane, workPlaneId, ZkDb::kForRead);
        if (status != Zkad::eOk) return;
        reference = workPlane->plane();
        workPlane->close();
    }
    const ZkGeTol tol(0.001, 0.001);
    const ZkGeVector3d normal = reference.normal();
    // Walking backwards keeps the indices still to be visited valid after an erase.
    for (size_t i = planes.size(); i-- > first;) {
        const ZkGeVector3d n = planes[i]->normal();
        const bool keep =
            codirectional ? n.isCodirectionalTo(normal, tol) : n.isParallelTo(normal, tol);
        if (keep) continue;
        delete planes[i];
        planes.erase(planes.begin() + static_cast<std::ptrdiff_t>(i));
    }
    status = Zkad::eOk;
}
