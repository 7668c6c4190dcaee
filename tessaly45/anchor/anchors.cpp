/*
 * Ties an entity to a place along a curve: position_ holds the distance, the place it is measured
 * from and the point of the entity it applies to, with flips and rotations kept beside it. The
 * free functions check a reference curve and read its normal, width and length, and
 * tevbComputeCurveFrame turns the stored position into an origin and axes. nearerEnd and
 * setDistanceFrom go the other way, from a point on the curve to a stored distance, while
 * reverseFrom rewrites the distance for the opposite end. The rest copies, lists and files this
 * state in DWG and DXF form. Whoever opens the reference curve must close it again on every path.
 */
#include "tessaly45/anchor/anchors.h"
#include "tessaly45/base/levelfiling.h"

#include "tessaly45/anchor/anchortools.h"
#include "tessaly45/base/tolerance.h"
#include "tessaly45/base/classid.h"
#include "tessaly45/base/strings.h"
#include "tevbase/formatters.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/framework.h"
#include "tevbase/frameworkmanager.h"
#include "zk/db/arc.h"
#include "zk/db/line.h"
#include "zk/db/polyline.h"
#include "zk/db/polyline3d.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/rx/dictionary.h"

#include <algorithm>
#include <cmath>
#include <string>

// Both member anchor classes name the matching curve anchor class as parent, so a cast to the
// curve anchor also accepts a member anchor. The owner test in reverseMeasuring relies on this.
TEV_RX_DEFINE_FILED(TevbImpAnchorEntToCurve, TevImpAnchorToRef,
                    &zkrxCreate<TevbImpAnchorEntToCurve>)
TEV_RX_DEFINE_FILED(TevbImpAnchorEntToBSMember, TevbImpAnchorEntToCurve,
                    &zkrxCreate<TevbImpAnchorEntToBSMember>)
TEV_RX_DEFINE_PERSISTENT(TevbDbAnchorEntToCurve, TevDbAnchorToRef, &TevbDbAnchorEntToCurve::create)
TEV_RX_DEFINE_PERSISTENT(TevbDbAnchorEntToBSMember, TevbDbAnchorEntToCurve,
                         &TevbDbAnchorEntToBSMember::create)

#define TEV_OPS_FILE "tessaly45/anchor/curveanchor.ops"
#define TEV_OPS_DB TevbDbAnchorEntToCurve
#define TEV_OPS_IMP TevbImpAnchorEntToCurve
#include "tevbase/opsforward.inc"
#define TEV_OPS_FILE "tessaly45/anchor/anchorenttocurve.ops"
#define TEV_OPS_DB TevbDbAnchorEntToCurve
#define TEV_OPS_IMP TevbImpAnchorEntToCurve
#include "tevbase/opsforward.inc"

namespace {

// The automation class ids of the three anchors (the texts of the resource strings).
const char* const kEntToCurveClassId = "{6C1D3F40-2A7B-4E51-9C0D-1A2B3C4D5E02}";
const char* const kEntToMemberClassId = "{6C1D3F40-2A7B-4E51-9C0D-1A2B3C4D5E01}";

// The listing's texts: the labels of the flip and rotation lines, and the texts that make up
// the flip line.
constexpr int kLabelFlip = 511;
constexpr int kLabelRotation = 512;
constexpr int kTextFlipX = 513;
constexpr int kTextFlipY = 514;
constexpr int kTextFlipZ = 515;
constexpr int kTextNotFlipped = 516;

} // namespace

// ---------------------------------------------------------------------------------------------
// Shared: the curve reference, its normal and frame

Zkad::ErrorStatus tevbSetCurveReference(TevImpAnchorToRef* imp, const ZkDbObjectId& id) {
    if (!imp) return Zkad::eWasNotOpen;
    ZkDbEntity* entity = nullptr;
    Zkad::ErrorStatus es = zkdbOpenObject(entity, id, ZkDb::kForRead);
    if (es != Zkad::eOk) {
        // The precise open error goes to the report only; the caller gets eInvalidInput, the same
        // answer as for an object of the wrong kind.
        tevReportOpenError(es, id);
        return Zkad::eInvalidInput;
    }
    ZkDbCurve* curve = ZkDbCurve::cast(entity);
    // A 3D polyline passes the cast to ZkDbCurve, so it needs a test of its own to be turned away.
    if (!curve || ZkDb3dPolyline::cast(entity)) {
        entity->close();
        return Zkad::eInvalidInput;
    }
    // Only success counts here and the values are dropped: a curve that cannot give both end
    // parameters and its length offers no distance to anchor by.
    double start = 0.0, end = 0.0, length = 0.0;
    const bool usable = curve->getStartParam(start) == Zkad::eOk &&
                        curve->getEndParam(end) == Zkad::eOk &&
                        curve->getDistAtParam(end, length) == Zkad::eOk;
    entity->close();
    if (!usable) return Zkad::eInvalidInput;
    return imp->setRefId(id, 5);
}

ZkGeVector3d tevbReferenceNormal(const ZkDbObject* reference) {
    if (const auto* geo = TevDbEntity::cast(reference)) {
        ZkGeMatrix3d ecs;
        // An entity whose coordinate system cannot be read does not end the search; it falls
        // through to the casts below.
        if (geo->getEcs(ecs) == Zkad::eOk) return geo->getNormal();
    }
    if (const auto* line = ZkDbLine::cast(reference)) {
        const ZkGeVector3d d = line->endPoint() - line->startPoint();
        // A line lies in no single plane, so one direction square to it is picked: the cross
        // product of the line with any perpendicular is perpendicular to both.
        return d.crossProduct(d.perpVector()).normal();
    }
    if (const auto* arc = ZkDbArc::cast(reference)) return arc->normal();
    if (const auto* circle = ZkDbCircle::cast(reference)) return circle->normal();
    if (const auto* pline = ZkDbPolyline::cast(reference)) return pline->normal();
    // The zero vector means that no normal is known. tevbComputeCurveFrame treats a zero z the
    // same way and derives its own.
    return ZkGeVector3d(0.0, 0.0, 0.0);
}

// Gives the width only when it is constant along the polyline, otherwise 0. Vertex widths (2,2),
// (2,2) give 2, while (2,3), (3,3) give 0 because the first segment tapers.
double tevbPolylineWidth(const ZkDbObject* reference) {
    const auto* pline = ZkDbPolyline::cast(reference);
    if (!pline || pline->numVerts() == 0) return 0.0;
    // A negative width marks that no vertex has been read yet, since 0 is itself a valid width.
    double width = -1.0;
    for (unsigned i = 0; i < pline->numVerts(); ++i) {
        double s = 0.0, e = 0.0;
        if (pline->getWidthsAt(i, s, e) != Zkad::eOk) return 0.0;
        if (width < 0.0) width = s;
        // The end width of the last vertex is left out of the comparison, so (2,2), (2,0) still
        // counts as a constant 2.
        if (s != width || (e != width && i + 1 < pline->numVerts())) return 0.0;
    }
    return width < 0.0 ? 0.0 : width;
}

// A curve is returned still open and the caller has to close it. An object that is not a curve is
// closed here, so a null result leaves nothing to close.
ZkDbCurve* tevbOpenReferenceCurve(const TevImpAnchorToRef* imp) {
    ZkDbObject* obj = imp ? imp->openReference() : nullptr;
    if (!obj) return nullptr;
    if (ZkDbCurve* curve = ZkDbCurve::cast(obj)) return curve;
    obj->close();
    return nullptr;
}

// Turns a straight width into the length it takes up along the curve. On an arc or circle the
// width is a chord: with radius 10 and width 10, half is 0.5, its arcsine is 0.5236 and the span
// is 10.472. On other curves the span equals the width.
bool tevbCurveSpan(const ZkDbCurve* curve, double width, double& span) {
    span = width;
    double radius = 0.0;
    if (const auto* arc = ZkDbArc::cast(curve)) radius = arc->radius();
    if (const auto* circle = ZkDbCircle::cast(curve)) radius = circle->radius();
    if (radius == 0.0) return true;
    const double half = width * 0.5 / radius;
    // A chord cannot exceed the diameter, and asin has no value above 1. The span has already been
    // set to the plain width, which reverseFrom uses as it stands after a refusal.
    if (half > 1.0) return false;
    span = 2.0 * radius * std::asin(half);
    return true;
}

// z is both input and output: on entry it holds the wanted normal, or zero to have one derived,
// and on return the final axis. When the result is false, none of origin, x, y and z has been
// touched.
bool tevbComputeCurveFrame(const TevAnchorCurvePosition& position, const ZkDbCurve* curve,
                           double width, double startOffset, ZkGePoint3d& origin, ZkGeVector3d& x,
                           ZkGeVector3d& y, ZkGeVector3d& z) {
    if (!curve) return false;
    const double d0 = position.getDistance();
    double span = width;
    // Wider than the arc can carry: nothing changes, and the caller keeps what it had.
    if (!tevbCurveSpan(curve, width, span)) return false;
    double startParam = 0.0, endParam = 0.0, length = 0.0;
    curve->getStartParam(startParam);
    curve->getEndParam(endParam);
    curve->getDistAtParam(endParam, length);
    double d = d0;
    // From here d counts from the start of the curve, whatever the position measures from. With
    // length 100, a stored 5 from the middle becomes 55 and a stored -20 from the end becomes 80,
    // so distances inward from the end are negative.
    if (position.getMeasureFrom() == TevAnchorCurvePosition::kFromMiddle) d = d0 + length * 0.5;
    if (position.getMeasureFrom() == TevAnchorCurvePosition::kFromEnd) d = d0 + length;
    double at = d;
    // at is where the origin goes, while d is where the anchored point lies. With d = 80, a span
    // of 10 and no start offset, anchoring the end edge puts the origin at 70.
    if (position.getReferencePoint() == TevAnchorCurvePosition::kStartEdge) at = d - startOffset;
    if (position.getReferencePoint() == TevAnchorCurvePosition::kEndEdge)
        at = d - (span + startOffset);
    // The entity's X follows the curve at its start edge whichever point is anchored (the
    // origin for reference point 0), so measuring by the other edge leaves it turned as it
    // stands; an edge just beyond an end of the curve takes the direction at that end.
    double edge = position.getReferencePoint() == TevAnchorCurvePosition::kEndEdge ? d - span : d;
    edge = std::min(std::max(edge, 0.0), length);
    double p = 0.0, q = 0.0;
    ZkGeVector3d deriv;
    // p is meaningful only when this succeeds; a failure is handled further down by extending the
    // curve's tangent.
    const bool onCurve = tevParamAtDist(curve, at, p) == Zkad::eOk;
    // Without a usable direction the frame falls back to the world axes, which also replaces a z
    // passed in by the caller.
    if (tevParamAtDist(curve, edge, q) != Zkad::eOk ||
        curve->getFirstDeriv(q, deriv) != Zkad::eOk || deriv.isZeroLength()) {
        x = ZkGeVector3d(1.0, 0.0, 0.0);
        y = ZkGeVector3d(0.0, 1.0, 0.0);
        z = ZkGeVector3d(0.0, 0.0, 1.0);
    } else {
        x = deriv;
        // The tangent is flattened into the polyline's own plane by dropping its z component in
        // plane coordinates, so x cannot lean out of that plane.
        if (const auto* pline = ZkDbPolyline::cast(curve)) {
            const ZkGeMatrix3d toPlane = ZkGeMatrix3d::worldToPlane(pline->normal());
            ZkGeVector3d local = toPlane * x;
            local.z = 0.0;
            x = ZkGeMatrix3d::planeToWorld(pline->normal()) * local;
        }
        if (const auto* line = ZkDbLine::cast(curve)) x = line->endPoint() - line->startPoint();
        // With no normal given, any perpendicular of x serves as y, and z follows from the cross
        // product, which keeps the axes right-handed.
        if (z.isZeroLength()) {
            y = x.perpVector();
            z = x.crossProduct(y);
        } else {
            // The cross product of parallel vectors is zero and would leave no y, so a direction
            // square to z takes the place of x.
            if (z.isParallelTo(x)) x = z.perpVector();
            y = z.crossProduct(x);
        }
    }
    if (!onCurve) {
        // An origin beyond an end of the curve stands on the curve's tangent there, as far out
        // as the distance says.
        const bool beforeStart = at < 0.0;
        // With length 100, at = -5 lands 5 before the start point and at = 103 lands 3 past the
        // end point. If no tangent can be had there, the origin stays on the end point itself.
        double endAt = beforeStart ? startParam : endParam;
        ZkGeVector3d along;
        if (beforeStart)
            curve->getStartPoint(origin);
        else
            curve->getEndPoint(origin);
        if (curve->getFirstDeriv(endAt, along) == Zkad::eOk && !along.isZeroLength())
            origin += along.normal() * (beforeStart ? at : at - length);
    } else if (curve->getPointAtParam(p, origin) != Zkad::eOk) {
        if (p < startParam)
            curve->getStartPoint(origin);
        else
            curve->getEndPoint(origin);
    }
    // The steps above leave vectors of arbitrary length, such as the full length of a line in x,
    // so all three are brought to unit length last.
    x = x.normal();
    y = y.normal();
    z = z.normal();
    return true;
}

// ---------------------------------------------------------------------------------------------
// TevbImpCurveAnchor

TevbImpCurveAnchor::TevbImpCurveAnchor() {
    position_.setOwner(this);
}

void TevbImpCurveAnchor::copyCurveAnchorFrom(const TevbImpCurveAnchor& src) {
    position_.copyFrom(&src.position_);
    flags_ = src.flags_;
    zRotation_ = src.zRotation_;
    xRotation_ = src.xRotation_;
    yRotation_ = src.yRotation_;
}

// The results of the two audits are not passed on; the caller gets eOk in either case.
Zkad::ErrorStatus TevbImpCurveAnchor::audit(TevAuditInfo* info) {
    TevImpAnchorToRef::audit(info);
    position_.audit(info);
    return Zkad::eOk;
}

void TevbImpCurveAnchor::collectReferences(TevReferenceCollector& ids) const {
    ids.push_back(getRefId());
    TevImpAnchorToRef::collectReferences(ids);
}

void TevbImpCurveAnchor::list(TevListWriter& out) const {
    TevImpAnchorToRef::list(out);
    position_.list(out);
    // The texts are joined in X, Y, Z order with nothing put between them, so any spacing has to
    // be part of the texts.
    std::string flips;
    if (isFlippedX()) flips += tevbText(kTextFlipX);
    if (isFlippedY()) flips += tevbText(kTextFlipY);
    if (isFlippedZ()) flips += tevbText(kTextFlipZ);
    if (flips.empty()) flips = tevbText(kTextNotFlipped);
    out.item(tevbText(kLabelRotation), tevFormatAngleDefault(zRotation_));
    out.item(tevbText(kLabelFlip), flips);
}

Zkad::ErrorStatus TevbImpCurveAnchor::convertUnits(const TevScaleData& data) {
    Zkad::ErrorStatus es = TevImpAnchorToRef::convertUnits(data);
    if (es != Zkad::eOk) return es;
    // Only the position holds lengths at this level. The rotations are angles and the flags are
    // bits, so a change of units leaves them alone.
    return position_.convertUnits(data);
}

bool TevbImpCurveAnchor::isFlippedX() const {
    return hasFlag(kTevbAnchorFlipX);
}
bool TevbImpCurveAnchor::isFlippedY() const {
    return hasFlag(kTevbAnchorFlipY);
}
bool TevbImpCurveAnchor::isFlippedZ() const {
    return hasFlag(kTevbAnchorFlipZ);
}

Zkad::ErrorStatus TevbImpCurveAnchor::setFlipBit(int32_t bit, bool on) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    setFlagBit(bit, on);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpCurveAnchor::setFlippedX(bool on) {
    return setFlipBit(kTevbAnchorFlipX, on);
}
Zkad::ErrorStatus TevbImpCurveAnchor::setFlippedY(bool on) {
    return setFlipBit(kTevbAnchorFlipY, on);
}
Zkad::ErrorStatus TevbImpCurveAnchor::setFlippedZ(bool on) {
    return setFlipBit(kTevbAnchorFlipZ, on);
}

double TevbImpCurveAnchor::getZRotation() const {
    return zRotation_;
}
double TevbImpCurveAnchor::getXRotation() const {
    return xRotation_;
}
double TevbImpCurveAnchor::getYRotation() const {
    return yRotation_;
}

bool TevbImpCurveAnchor::isRotationChanged() const {
    return hasFlag(kTevbAnchorRotationChanged);
}

// Mirroring in both X and Y equals a half turn about Z, which is why the Z flip and the stored
// rotations stay as they are.
Zkad::ErrorStatus TevbImpCurveAnchor::turnHalf() {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    position_.turnHalf();
    setFlippedX(!isFlippedX());
    setFlippedY(!isFlippedY());
    return Zkad::eOk;
}

// Measuring from the other end keeps the entity where it stands: the anchored point of the
// curve is the same, seen from the other end (the middle is seen from the start), and the start
// and end edges change places as the reference point, the span the placement puts between them
// apart along the curve.
Zkad::ErrorStatus TevbImpCurveAnchor::reverseFrom(const TevDbEntity* entity, bool ownerOk,
                                                  bool countExtents) {
    if (!entity || !ownerOk) return Zkad::eInvalidInput;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    ZkDbCurve* curve = openReferenceCurve();
    if (!curve) return Zkad::eInvalidInput;
    bool deleteIt = false;
    // The distance may be measured on a curve other than the reference. deleteIt tells whether
    // that curve was made for this call and has to be deleted here.
    ZkDbCurve* measure = getMeasureCurve(curve, deleteIt);
    if (!measure) {
        curve->close();
        return Zkad::eInvalidInput;
    }
    double endParam = 0.0, length = 0.0;
    measure->getEndParam(endParam);
    measure->getDistAtParam(endParam, length);
    // The span stays 0 when the origin is the anchored point, when extents are not to be counted
    // or when they cannot be read; the distance is then carried over without a shift between
    // edges.
    double span = 0.0;
    TevOrientedBox box;
    if (countExtents && position_.getReferencePoint() != TevAnchorCurvePosition::kOrigin &&
        getEntityExtents(entity, box) == Zkad::eOk) {
        TevbTurnedExtents t;
        // The width along the curve is the X extent of the box after the entity's own rotations,
        // not that of the box as stored.
        tevbTurnExtents(box, ZkGePoint3d(), xRotation_, yRotation_, zRotation_, t);
        tevbCurveSpan(measure, t.turnedHi.x - t.turnedLo.x, span);
    }
    // Only a curve made for the call is deleted. The reference belongs to the database and is just
    // closed, after the last use of the measuring curve.
    if (deleteIt) delete measure;
    curve->close();
    // The old settings have to be read before position_.turnHalf() below, because the corrections
    // depend on the edge that was anchored until now.
    const int32_t from = position_.getMeasureFrom();
    double at = position_.getDistance();
    // at becomes the distance from the start, then moves to the opposite edge. With length 100,
    // span 10 and the start edge at 20 from the start, at is 30 and is stored as -70 from the end.
    // The placement reads that back as 30, takes off the span for the end edge and arrives at 20
    // again.
    if (from == TevAnchorCurvePosition::kFromEnd) at += length;
    if (from == TevAnchorCurvePosition::kFromMiddle) at += length * 0.5;
    if (position_.getReferencePoint() == TevAnchorCurvePosition::kStartEdge) at += span;
    if (position_.getReferencePoint() == TevAnchorCurvePosition::kEndEdge) at -= span;
    position_.turnHalf();
    const bool fromStart = from == TevAnchorCurvePosition::kFromStart;
    position_.setDistance(fromStart ? at - length : at);
    position_.setMeasureFrom(fromStart ? TevAnchorCurvePosition::kFromEnd
                                       : TevAnchorCurvePosition::kFromStart);
    // The caller's access to the anchor is left as the caller had it: nothing was upgraded
    // here, so nothing is downgraded.
    return Zkad::eOk;
}

// Finds the end of the curve closer to the point and the distance from it, and packs the entity's
// extents for setDistanceFrom. lo and hi are the entity's limits along its X, relative to its
// origin.
TevbImpCurveAnchor::NearerEnd TevbImpCurveAnchor::nearerEnd(const ZkDbCurve* curve,
                                                            const ZkGePoint3d& point, double lo,
                                                            double hi) const {
    NearerEnd n;
    n.width = hi - lo;
    if (!tevbCurveSpan(curve, n.width, n.span)) n.span = n.width;
    // A flip in X mirrors the extents, so the limits trade places and are applied with a negative
    // sign. Limits 0 and 10 at distance 30 then give edges at 20 and 30 instead of 30 and 40. The
    // width was taken before the swap and stays positive.
    if (isFlippedX()) {
        std::swap(lo, hi);
        n.sign = -1.0;
    }
    n.lo = lo;
    n.hi = hi;
    double start = 0.0, end = 0.0, cp = 0.0;
    curve->getStartParam(start);
    curve->getEndParam(end);
    curve->getParamAtPoint(point, cp);
    // The ends are compared by parameter, not by length, and a point exactly in the middle counts
    // as nearer the end.
    n.fromStart = cp < (start + end) * 0.5;
    if (n.fromStart) {
        curve->getDistAtParam(cp, n.d);
        return n;
    }
    double length = 0.0, at = 0.0;
    curve->getDistAtParam(end, length);
    curve->getDistAtParam(cp, at);
    n.d = length - at;
    return n;
}

// Stores what nearerEnd found as a distance for the reference point in force, which itself is not
// changed. originDistance is used only when the origin is anchored and is taken without limits; it
// counts from the nearer end and is positive inward.
void TevbImpCurveAnchor::setDistanceFrom(const NearerEnd& n, double originDistance) {
    const int32_t code = position_.getReferencePoint();
    double d = code == TevAnchorCurvePosition::kOrigin ? originDistance : n.d;
    // The placement puts the end edge the span past the start edge along the curve (on an arc
    // more than the straight width): measured back from it the same, the distance places the
    // entity where it stands again. A flipped entity's edges are measured from its far side,
    // which the placement sets off in a straight line.
    const double reach = n.sign > 0.0 ? n.span - n.width : 0.0;
    if (n.fromStart) {
        // The limits keep the entity from hanging over the start: the start edge may not go below
        // 0, nor the end edge below the full span. With d = 3 and limits 0 and 10 on a line, the
        // edges are stored at 3 and 13; with d = -4 they are held at 0 and 10.
        if (code == TevAnchorCurvePosition::kStartEdge) d = std::max(n.d + n.sign * n.lo, 0.0);
        if (code == TevAnchorCurvePosition::kEndEdge)
            d = std::max(n.d + n.sign * n.hi + reach, n.width + reach);
        position_.setDistance(d);
        position_.setMeasureFrom(TevAnchorCurvePosition::kFromStart);
        return;
    }
    // Seen from the end the two edges swap roles: the start edge lies farther away and needs room
    // for the whole entity, while the end edge may come down to 0. With n.d = 20 and limits 0 and
    // 10, the edges lie 20 and 10 from the end.
    if (code == TevAnchorCurvePosition::kStartEdge)
        d = std::max(n.d - n.sign * n.lo, n.width + reach);
    if (code == TevAnchorCurvePosition::kEndEdge) d = std::max(n.d - n.sign * n.hi - reach, 0.0);
    // Distances from the end are stored negative, because the placement adds the curve's length to
    // them.
    position_.setDistance(-d);
    position_.setMeasureFrom(TevAnchorCurvePosition::kFromEnd);
}

Zkad::ErrorStatus TevbImpCurveAnchor::getEntityExtents(const TevDbEntity* entity,
                                                       TevOrientedBox& box) const {
    if (!entity) return Zkad::eNullObjectPointer;
    return entity->getBoundingBlock(box);
}

ZkDbCurve* TevbImpCurveAnchor::getMeasureCurve(ZkDbCurve* reference, bool& deleteIt) const {
    // The reference serves as its own measuring curve, so the caller must close it and not delete
    // it.
    deleteIt = false;
    return reference;
}

double TevbImpCurveAnchor::getReferenceThickness(const ZkDbObject* /*reference*/) const {
    // The host's lines, arcs, circles and polylines carry no thickness here.
    return 0.0;
}

double TevbImpCurveAnchor::getReferenceWidth(const ZkDbObject* reference) const {
    return tevbPolylineWidth(reference);
}

ZkGeVector3d TevbImpCurveAnchor::getReferenceNormal(const ZkDbObject* reference) const {
    return tevbReferenceNormal(reference);
}

ZkDbCurve* TevbImpCurveAnchor::openReferenceCurve() const {
    return tevbOpenReferenceCurve(this);
}

bool TevbImpCurveAnchor::computeCurveFrame(const ZkDbCurve* curve, double width, double startOffset,
                                           ZkGePoint3d& origin, ZkGeVector3d& x, ZkGeVector3d& y,
                                           ZkGeVector3d& z) const {
    return tevbComputeCurveFrame(position_, curve, width, startOffset, origin, x, y, z);
}

namespace {

// Runs fn while the reference curve is open and closes it afterwards; none is the answer when no
// curve can be opened. The result must be a value of its own, because a pointer into the curve
// would outlive the close.
template <class Fn>
auto withReferenceCurve(const TevbImpCurveAnchor* imp, Fn fn, decltype(fn(nullptr)) none) {
    ZkDbCurve* curve = imp->openReferenceCurve();
    if (!curve) return none;
    auto value = fn(curve);
    curve->close();
    return value;
}

} // namespace

double TevbImpCurveAnchor::getThickness() const {
    return withReferenceCurve(
        this, [&](const ZkDbCurve* c) { return getReferenceThickness(c); }, 0.0);
}

double TevbImpCurveAnchor::getWidth() const {
    return withReferenceCurve(
        this, [&](const ZkDbCurve* c) { return getReferenceWidth(c); }, 0.0);
}

// The Z axis is the answer only when the curve cannot be opened. A curve of a kind that
// tevbReferenceNormal does not know gives the zero vector instead.
ZkGeVector3d TevbImpCurveAnchor::getNormal() const {
    return withReferenceCurve(
        this, [&](const ZkDbCurve* c) { return getReferenceNormal(c); },
        ZkGeVector3d(0.0, 0.0, 1.0));
}

// ---------------------------------------------------------------------------------------------
// TevbImpAnchorEntToCurve

Zkad::ErrorStatus TevbImpAnchorEntToCurve::copyFrom(const ZkRxObject* other) {
    const TevbImpAnchorEntToCurve* src = nullptr;
    // src starts out null and is filled in by this call, so the status has to be tested before src
    // is used.
    Zkad::ErrorStatus es = tevbCopyBaseLevel<TevImpAnchorToRef>(*this, other, src);
    if (es != Zkad::eOk) return es;
    copyCurveAnchorFrom(*src);
    return Zkad::eOk;
}

// One walk serves reading and writing, so the two cannot drift apart. The order is the layout in
// the drawing: position, flags, then the Z, X and Y rotations. Moving a field would make drawings
// already saved read back wrongly.
template <class Self, class Io>
Zkad::ErrorStatus TevbImpAnchorEntToCurve::walkDwg(Self& self, Io& io) {
    Zkad::ErrorStatus es;
    if constexpr (Io::isReading())
        es = self.position_.dwgInFields(io.filer());
    else
        es = self.position_.dwgOutFields(io.filer());
    if (es != Zkad::eOk) return es;
    io.int32(self.flags_);
    io.real(self.zRotation_);
    io.real(self.xRotation_);
    io.real(self.yRotation_);
    return io.status();
}

TEVB_DEFINE_DWG_LEVEL(TevbImpAnchorEntToCurve, TevImpAnchorToRef)

Zkad::ErrorStatus TevbImpAnchorEntToCurve::dxfInFields(ZkDbDxfFiler* filer) {
    return tevDxfInLevel<TevImpAnchorToRef>(
        this, TevbImpAnchorEntToCurve::desc(), filer, [&](int16_t) -> Zkad::ErrorStatus {
            // The position takes its groups first, as dxfOutFields writes them first; the loop
            // below handles only the groups that follow.
            Zkad::ErrorStatus es = position_.dxfInFields(filer);
            if (es != Zkad::eOk) return es;
            // The rotations go through their setters, so a value within the tolerance of the
            // stored one changes nothing.
            return zkdbReadDxfGroups(filer, [&](const ZkDbDxfItem& item) {
                switch (item.groupCode) {
                case 90:
                    flags_ = static_cast<int32_t>(item.integer);
                    return Zkad::eOk;
                case 50:
                    return setZRotation(item.real);
                case 51:
                    return setXRotation(item.real);
                case 52:
                    return setYRotation(item.real);
                default:
                    return Zkad::eEndOfObject;
                }
            });
        });
}

Zkad::ErrorStatus TevbImpAnchorEntToCurve::dxfOutFields(ZkDbDxfFiler* filer) const {
    return tevDxfOutLevel<TevImpAnchorToRef>(
        this, TevbImpAnchorEntToCurve::desc(), filer, [&]() -> Zkad::ErrorStatus {
            Zkad::ErrorStatus es = position_.dxfOutFields(filer);
            if (es != Zkad::eOk) return es;
            filer->writeInt32(90, flags_);
            filer->writeDouble(50, zRotation_);
            filer->writeDouble(51, xRotation_);
            filer->writeDouble(52, yRotation_);
            return filer->filerStatus();
        });
}

Zkad::ErrorStatus TevbImpAnchorEntToCurve::setZRotation(double angle) {
    return setDouble(zRotation_, angle, kTevbTolerance);
}
Zkad::ErrorStatus TevbImpAnchorEntToCurve::setXRotation(double angle) {
    return setDouble(xRotation_, angle, kTevbTolerance);
}
Zkad::ErrorStatus TevbImpAnchorEntToCurve::setYRotation(double angle) {
    return setDouble(yRotation_, angle, kTevbTolerance);
}

Zkad::ErrorStatus TevbImpAnchorEntToCurve::setRotationChanged(bool on) {
    setFlagBit(kTevbAnchorRotationChanged, on);
    return Zkad::eOk;
}

// The reversal goes ahead only if the owning object is a curve anchor. An anchor that ignores
// extents is reversed without the shift between edges.
Zkad::ErrorStatus TevbImpAnchorEntToCurve::reverseMeasuring(const TevDbEntity* entity) {
    return reverseFrom(entity, TevbDbAnchorEntToCurve::cast(ownerObject()) != nullptr,
                       !ignoresExtents());
}

// ---------------------------------------------------------------------------------------------
// TevbDbAnchorEntToCurve

Zkad::ErrorStatus TevbDbAnchorEntToCurve::getClassID(TevClassId& id) const {
    // The id is the same for every anchor of the class, so a single cache serves them all.
    static TevClassId cache{};
    return tevbCachedClassIdFromText(cache, kEntToCurveClassId, id);
}

// ---------------------------------------------------------------------------------------------
// TevbImpAnchorEntToBSMember, TevbDbAnchorEntToBSMember (their placement is in
// anchorplacement.cpp)

template <class Self, class Io>
Zkad::ErrorStatus TevbImpAnchorEntToBSMember::walkDwg(Self&, Io& io) {
    // This level has no fields of its own. Returning the filer's status keeps an earlier failure
    // from being lost.
    return io.status();
}

TEVB_DEFINE_DWG_LEVEL(TevbImpAnchorEntToBSMember, TevbImpAnchorEntToCurve)

Zkad::ErrorStatus TevbImpAnchorEntToBSMember::dxfInFields(ZkDbDxfFiler* filer) {
    return tevDxfInLevel<TevbImpAnchorEntToCurve>(this, TevbImpAnchorEntToBSMember::desc(), filer,
                                                  [&](int16_t) { return Zkad::eOk; });
}

Zkad::ErrorStatus TevbImpAnchorEntToBSMember::dxfOutFields(ZkDbDxfFiler* filer) const {
    return tevDxfOutLevel<TevbImpAnchorEntToCurve>(this, TevbImpAnchorEntToBSMember::desc(), filer,
                                                   [] { return Zkad::eOk; });
}

void TevbDbAnchorEntToBSMember::subClose() {
    TevbDbAnchorEntToCurve::subClose();
    ZkDbDatabase* db = database();
    // Undo puts the anchor's state back without going through the setters, so the owner is told
    // here. An erased anchor tells nobody.
    if (db && db->isUndoing() && !isErased()) {
        TevDbEntity* owner = nullptr;
        // If the owner cannot be opened for writing, the notice is skipped and the close carries
        // on.
        if (zkdbOpenObject(owner, ownerId(), ZkDb::kForWrite) == Zkad::eOk) {
            // A multi-view part hears only of a changed reference; any other owner of every
            // restored state.
            const auto* partClass =
                static_cast<const ZkRxClass*>(zkrxClassDictionary()->at("TevbDbMvPartBase"));
            // The class is looked up by name at run time. If it is not registered, partClass is
            // null and the owner is treated like any other.
            const bool isPart = partClass && owner->isKindOf(partClass);
            // The owner must still name this object as its anchor. For a part, the reference must
            // also differ from the one seen at the last close: A then and B after the undo sends
            // the notice, A both times does not.
            if ((!isPart || getRefId() != lastReference_) && owner->getAnchorId() == objectId())
                owner->onAnchorChanged(this);
            owner->close();
        }
    }
    // Updated on every close, not just during undo, and only after the comparison above, which
    // needs the earlier value.
    lastReference_ = getRefId();
}

Zkad::ErrorStatus TevbDbAnchorEntToBSMember::getClassID(TevClassId& id) const {
    static TevClassId cache{};
    return tevbCachedClassIdFromText(cache, kEntToMemberClassId, id);
}

Zkad::ErrorStatus TevbDbAnchorEntToBSMember::setReferenceId(const ZkDbObjectId& id) {
    // The id goes straight to setRefId, without the curve test that tevbSetCurveReference makes.
    // Without write access nothing changes and eWasNotOpen is returned.
    auto* imp = getImpForWrite();
    return imp ? imp->setRefId(id, 5) : Zkad::eWasNotOpen;
}
