// The multi-segment chain's joins: the free ends follow the connectors of the objects they are
// joined to, and the connectors' frames and profiles.

#include "tessaly45/family/sweepchain.h"
#include "tessaly45/flex/multisegment.h"

#include "tessaly45/member/joinedrefs.h"
#include "tessaly45/member/nearestconnector.h"
#include "tessaly45/base/frameaccess.h"
#include "tessaly45/flex/multisegmentstyle.h"
#include "tessaly45/geometry/curve.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tevbase/layoutaccess.h"
#include "tevbase/layouttool.h"
#include "zk/db/entity.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/line3d.h"

#include <cmath>

namespace {

// Where the connector of a joined object is: true with the point. While an undo holds the
// object, the object in the undo's hands answers; another object held means the member's own
// connector answers.
bool joinedPoint(const TevbImpMultiSegment& chain, const ZkDbObjectId& id, uint32_t index,
                 int32_t ownConnector, ZkGePoint3d& point) {
    return tevbJoinedConnectorPoint(
               id, index, [&](ZkGePoint3d& p) { return chain.getConnectorPoint(ownConnector, p); },
               point) == kTevbJoinedPoint;
}

} // namespace

// Moves the end of segment i nearer to own (the member's own connector point there) onto
// target, all in segment coordinates. A line is re-laid between its ends; an arc is re-fitted
// through its ends and a middle point at its old sagitta from the new chord, on the side it
// bulged to, so that moving an end never flips or flattens it (an arc over half a circle
// included).
bool TevbImpMultiSegment::moveSegmentEnd(int32_t i, const ZkGePoint3d& target,
                                         const ZkGePoint3d& own) {
    TevbGeCurveSweep* s = getSegment(i);
    if (!s) return false;
    const double tol = ZkGeContext::gTol.equalPoint();
    ZkGePoint3d start = s->getCurveStartPoint(), end = s->getCurveEndPoint();
    const bool movesEnd = own.distanceTo(end) <= own.distanceTo(start);
    ZkGePoint3d& moved = movesEnd ? end : start;
    if (moved.distanceTo(target) < tol) return false;
    const ZkGePoint3d old = moved;
    moved = target;
    const ZkGeVector3d normal = s->getNormal();
    if (s->getPathType() != kArcPath) {
        if (start.distanceTo(end) < tol) return false;
        std::unique_ptr<ZkGeCurve3d> line = std::make_unique<ZkGeLineSeg3d>(start, end);
        if (s->setPathFromCurve(line, normal) != Zkad::eOk) return false;
        extentsFromSegments_ = true;
        return true;
    }
    const ZkGePoint3d arcMid = s->getCurveMidPoint();
    if (start.distanceTo(end) < tol) moved = old;
    std::unique_ptr<ZkGeCurve3d> curve = tevbArcKeepingSagitta(
        movesEnd ? start : old, movesEnd ? old : end, arcMid, normal, start, end);
    if (!curve) return false;
    const ZkGeVector3d arcNormal = static_cast<const ZkGeCircArc3d&>(*curve).normal();
    if (s->setPathFromCurve(curve, arcNormal) != Zkad::eOk) return false;
    extentsFromSegments_ = true;
    return true;
}

Zkad::ErrorStatus TevbImpMultiSegment::updateFromConnections() {
    connectionsChanged_ = false;
    if (!joints_.isToFollow(database())) return Zkad::eOk;
    std::vector<int32_t> connectors;
    if (getConnectorIndices(connectors) != Zkad::eOk || connectors.empty()) return Zkad::eOk;
    const int32_t first = connectors.front(), last = connectors.back();
    ZkGePoint3d start, end;
    const bool hasStart = joinedPoint(*this, joints_.firstId(), joints_.firstIndex(), first, start);
    const bool hasEnd = joinedPoint(*this, joints_.secondId(), joints_.secondIndex(), last, end);
    if (!hasStart && !hasEnd) return Zkad::eOk;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    const ZkGeMatrix3d toLocal = placement().inverse();
    bool changed = false;
    if (hasStart) {
        ZkGePoint3d own;
        getConnectorPoint(first, own);
        own.transformBy(toLocal);
        start.transformBy(toLocal);
        changed |= moveSegmentEnd(0, start, own);
    }
    if (hasEnd) {
        ZkGePoint3d own;
        getConnectorPoint(last, own);
        own.transformBy(toLocal);
        end.transformBy(toLocal);
        changed |= moveSegmentEnd(getSegmentCount() - 1, end, own);
    }
    if (changed) invalidateCache();
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpMultiSegment::getConnectorMatrix(int32_t index,
                                                          ZkGeMatrix3d& matrix) const {
    int32_t segment = 0;
    bool atEnd = false;
    if (!findConnector(index, segment, atEnd)) return Zkad::eInvalidInput;
    const TevbGeCurveSweep* s = getSegment(segment);
    std::unique_ptr<ZkGeCurve3d> c = s->makeGeCurve();
    if (!c) return Zkad::eInvalidInput;
    ZkGeInterval iv;
    c->getInterval(iv);
    // The direction out of the member at that end.
    ZkGeVector3d x = c->firstDeriv(atEnd ? iv.upperBound() : iv.lowerBound());
    if (!atEnd) x = -x;
    ZkGePoint3d p = atEnd ? s->getCurveEndPoint() : s->getCurveStartPoint();
    const ZkGeMatrix3d m = placement();
    p.transformBy(m);
    x.transformBy(m);
    ZkGeVector3d y = s->getNormal();
    y.transformBy(m);
    if (x.isZeroLength() || y.isZeroLength()) return Zkad::eInvalidInput;
    x.normalize();
    y = (y - x * y.dotProduct(x));
    if (y.isZeroLength()) y = x.perpVector();
    y.normalize();
    matrix.setCoordSystem(p, x, y, x.crossProduct(y).normal());
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpMultiSegment::getConnectorProfile(int32_t index, ZkDbObjectId& profileId,
                                                           ZkGeVector3d& direction,
                                                           ZkGeVector3d& up) const {
    int32_t segment = 0;
    bool atEnd = false;
    if (!findConnector(index, segment, atEnd)) return Zkad::eInvalidInput;
    // The style's profile of that segment; none leaves the profile null.
    profileId = ZkDbObjectId();
    TevbDbDictRecord* style = nullptr;
    if (TevbDbDictRecord::openAndCast(style, getStyleId(), ZkDb::kForRead) == Zkad::eOk) {
        ZkDbObjectId id;
        const Zkad::ErrorStatus es =
            atEnd ? style->getEndProfileId(segment, id) : style->getStartProfileId(segment, id);
        if (es == Zkad::eOk) profileId = id;
        style->close();
    }
    // The direction out of the member at that end (arcs and lines alike), then the profile's
    // X axis turned by the end's rotation about it.
    const TevbGeCurveSweep* s = getSegment(segment);
    const ZkGeVector3d local = tevbSweepOutward(*s, atEnd);
    if (local.isZeroLength()) return Zkad::eInvalidInput;
    ZkGeVector3d x(1.0, 0.0, 0.0);
    const double rotation = atEnd ? s->getEndRotation() : s->getStartRotation();
    if (std::fabs(rotation) > 1e-8) x.rotateBy(rotation, ZkGeVector3d::kZAxis);
    x.transformBy(ZkGeMatrix3d::planeToWorld(local));
    const ZkGeMatrix3d m = placement();
    direction = local;
    direction.transformBy(m);
    up = x.transformBy(m);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpMultiSegment::getNearestConnector(
    const ZkGePoint3d& pick, ZkGePoint3d& point, int32_t& connectorIndex, ZkDbObjectId& systemId,
    ZkDbObjectId& profileId, ZkGeVector3d& direction, ZkGeVector3d& up) const {
    // A chain without connection ends has no connector indices: 3 as for no nearer one.
    return tevbNearestLayoutConnector(*this, pick, point, connectorIndex, systemId, profileId,
                                      direction, up);
}

Zkad::ErrorStatus TevbImpMultiSegment::getOuterExtents(ZkDbExtents& extents) const {
    ZkGeBoundBlock3d block;
    Zkad::ErrorStatus es = getWorldExtents(block);
    if (es != Zkad::eOk) return es;
    if (std::fabs(insulation_) > 1e-8) {
        // Grown by the insulation across the path: the second and third edges.
        ZkGeVector3d e2 = block.getDirection2(), e3 = block.getDirection3();
        ZkGePoint3d base = block.getBasePoint();
        auto grow = [&](ZkGeVector3d& edge) {
            const double length = edge.length();
            const ZkGeVector3d unit = length > 0.0 ? edge / length : ZkGeVector3d();
            base -= unit * insulation_;
            const double grown = length + 2.0 * insulation_;
            edge = unit * (std::fabs(grown) <= 1e-8 ? 1.0 : grown);
        };
        grow(e2);
        grow(e3);
        block.set(base, block.getDirection1(), e2, e3);
    }
    block.setToBox(true);
    extents = ZkDbExtents(block.getMinPoint(), block.getMaxPoint());
    return Zkad::eOk;
}

// Applies a multi-segment style's profiles and rotations to the segments: record k to segment
// k when the counts agree, record 0 to every segment otherwise; then the member's own setter.
Zkad::ErrorStatus TevbImpMultiSegment::setStyleId(const ZkDbObjectId& id) {
    TevbDbMultiSegmentStyle* style = nullptr;
    if (!id.isNull() &&
        TevbDbMultiSegmentStyle::openAndCast(style, id, ZkDb::kForRead) == Zkad::eOk) {
        if (assertWriteEnabled()) {
            invalidateCache();
            const int32_t n = getSegmentCount();
            const bool each = style->getPartStyleDataCount() == n;
            for (int32_t k = 0; k < n; ++k) {
                TevbGeCurveSweep* s = getSegment(k);
                const int32_t r = each ? k : 0;
                if (!s || r >= style->getPartStyleDataCount()) continue;
                ZkDbObjectId profile;
                s->setStartProfileFromDef(style->getStartProfileIdAt(profile, r));
                s->setStartRotation(style->getStartRotationAt(r));
                s->setEndProfileFromDef(style->getEndProfileIdAt(profile, r));
                s->setEndRotation(style->getEndRotationAt(r));
            }
        }
        style->close();
    }
    return TevbImpBuildingServiceMember::setStyleId(id);
}
