// The multi-segment chain's joins: the free ends follow the connectors of the objects they are
// joined to, and the connectors' frames and profiles.

#include "tessaly45/family/sweepchain.h"
#include "tessaly45/flex/multisegment.h"

#include "tessaly45/member/nearestconnector.h"
#include "tessaly45/base/frameaccess.h"
#include "tessaly45/flex/multisegmentstyle.h"
#include "tessaly45/geometry/curve.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tevbase/layoutaccess.h"
#include "tevbase/layouttool.h"
#include "tessaly45/member/member.h"
#include "zk/ge/spline3d.h"
#include "zk/db/entity.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/line3d.h"
#include "zk/ge/pointtol.h"

#include <cmath>
#include <functional>

namespace {

// What one joined end of the chain gives when the chain follows its connections.
enum class JoinedEnd {
    kPoint, // the connected object's connector point (and, when asked, its direction)
    kNone,  // the end is not handled: no object, or one that does not open
    kStop,  // the operation ends here with nothing changed
};

// The connected object's connector point; with wantDirection (a smooth path) a member also gives
// the direction of its connector nearest that point (left zero when it has none), turned round
// with reverse when the member's query succeeds (as the query left it otherwise). A failed
// point query ends the operation. While the drawing's undo holds the object: no object in hand
// leaves the end unhandled; the chain itself in hand, or an object that cannot be read, ends the
// operation; another object in hand ends it too, once the chain's own connector point (own) has
// been read; the object itself in hand answers as above.
JoinedEnd joinedEnd(const ZkDbObjectId& id, uint32_t index, const ZkDbObjectId& self,
                    const std::function<Zkad::ErrorStatus(ZkGePoint3d&)>& own, bool wantDirection,
                    bool reverse, ZkGePoint3d& point, ZkGeVector3d& direction) {
    if (id.isNull()) return JoinedEnd::kNone;
    auto ask = [&](const TevDbLayoutTool* tool) {
        if (tevGetLayoutPoint(tool, static_cast<int32_t>(index), point) != Zkad::eOk)
            return JoinedEnd::kStop;
        if (wantDirection) {
            if (const auto* member = TevbDbBuildingServiceMember::cast(tool)) {
                ZkGePoint3d at;
                int32_t connector = 0;
                ZkDbObjectId systemId, profileId;
                if (member->getNearestConnector(point, at, connector, systemId, profileId,
                                                direction) == Zkad::eOk &&
                    reverse)
                    direction = -direction;
            }
        }
        return JoinedEnd::kPoint;
    };
    TevDbLayoutTool* tool = nullptr;
    const Zkad::ErrorStatus es = tevOpenLayoutTool(tool, id, ZkDb::kForRead);
    if (es == Zkad::eOk) {
        const JoinedEnd answer = ask(tool);
        tool->close();
        return answer;
    }
    if (es != Zkad::eWasOpenedForUndo) return JoinedEnd::kNone;
    ZkDbEntity* held = tevObjectManagerEntity(id.database());
    if (!held) return JoinedEnd::kNone;
    const auto* heldTool = TevDbLayoutTool::cast(held);
    if (held->objectId() == self || !heldTool || !held->assertReadEnabled())
        return JoinedEnd::kStop;
    if (held->objectId() != id) {
        ZkGePoint3d mine;
        own(mine);
        return JoinedEnd::kStop;
    }
    return ask(heldTool);
}

} // namespace

// Moves the end of segment i nearer to own (the member's own connector point there) onto
// target, all in segment coordinates. A line is re-laid between its ends and, on a smooth path,
// takes faceNormal (when not zero) as the normal of the face at that end of the chain (the end
// face at the chain's end when atChainEnd); faceChanged tells whether it did. An arc is
// re-fitted through its ends and a middle point at its old sagitta from the new chord, on the
// side it bulged to, so that moving an end never flips or flattens it (an arc over half a
// circle included).
bool TevbImpMultiSegment::moveSegmentEnd(int32_t i, const ZkGePoint3d& target,
                                         const ZkGePoint3d& own, bool atChainEnd,
                                         const ZkGeVector3d& faceNormal, bool& faceChanged) {
    TevbGeCurveSweep* s = getSegment(i);
    if (!s) return false;
    const double tol = ZkGeContext::gTol.equalPoint();
    ZkGePoint3d start = s->getCurveStartPoint(), end = s->getCurveEndPoint();
    const bool movesEnd = own.distanceTo(end) <= own.distanceTo(start);
    ZkGePoint3d& moved = movesEnd ? end : start;
    if (moved.distanceTo(target) < zkgePointTolAt(moved, target, ZkGeTol(tol, tol))) return false;
    const ZkGePoint3d old = moved;
    moved = target;
    const ZkGeVector3d normal = s->getNormal();
    if (s->getPathType() != kArcPath) {
        if (start.distanceTo(end) < tol) return false;
        std::unique_ptr<ZkGeCurve3d> line = std::make_unique<ZkGeLineSeg3d>(start, end);
        if (s->setPathFromCurve(line, normal) != Zkad::eOk) return false;
        extentsFromSegments_ = true;
        if (isSmoothPath()) {
            if (atChainEnd)
                s->setEndFaceNormal(faceNormal);
            else
                s->setStartFaceNormal(faceNormal);
            faceChanged = true;
        }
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
    getConnectorIndices(connectors);
    const int32_t first = connectors.empty() ? 1 : connectors.front();
    const int32_t last = connectors.empty() ? 1 : connectors.back();
    const bool smooth = isSmoothPath();
    const ZkDbObjectId self = ownerId();
    ZkGePoint3d start, end;
    ZkGeVector3d startDirection, endDirection;
    // The start end first: an end that ends the operation leaves the other one unasked.
    const JoinedEnd atStart = joinedEnd(
        joints_.firstId(), joints_.firstIndex(), self,
        [&](ZkGePoint3d& p) { return getConnectorPoint(first, p); }, smooth, false, start,
        startDirection);
    if (atStart == JoinedEnd::kStop) return Zkad::eOk;
    // The end of the chain faces against the connector it meets.
    const JoinedEnd atEnd = joinedEnd(
        joints_.secondId(), joints_.secondIndex(), self,
        [&](ZkGePoint3d& p) { return getConnectorPoint(last, p); }, smooth, true, end,
        endDirection);
    if (atEnd == JoinedEnd::kStop) return Zkad::eOk;
    const bool hasStart = atStart == JoinedEnd::kPoint, hasEnd = atEnd == JoinedEnd::kPoint;
    if (!hasStart && !hasEnd) return Zkad::eOk;
    if (connectors.empty()) return Zkad::eOk;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    const ZkGeMatrix3d toLocal = placement().inverse();
    bool changed = false, faceChanged = false;
    if (hasStart) {
        ZkGePoint3d own;
        getConnectorPoint(first, own);
        own.transformBy(toLocal);
        start.transformBy(toLocal);
        changed |= moveSegmentEnd(0, start, own, false, startDirection, faceChanged);
    }
    if (hasEnd) {
        ZkGePoint3d own;
        getConnectorPoint(last, own);
        own.transformBy(toLocal);
        end.transformBy(toLocal);
        changed |= moveSegmentEnd(getSegmentCount() - 1, end, own, true, endDirection, faceChanged);
    }
    if (changed) invalidateCache();
    if (faceChanged) extentsStale_ = true;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpMultiSegment::getConnectorMatrix(int32_t index,
                                                          ZkGeMatrix3d& matrix) const {
    ZkGePoint3d p;
    Zkad::ErrorStatus es = getConnectorPoint(index, p);
    if (es != Zkad::eOk) return es;
    ZkDbObjectId profileId;
    ZkGeVector3d x, y;
    es = getConnectorProfile(index, profileId, x, y);
    if (es != Zkad::eOk) return es;
    if (x.isZeroLength() || y.isZeroLength()) return Zkad::eInvalidInput;
    x.normalize();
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
    // The direction out of the member at that end: on a smooth path the spline's end tangent
    // (reversed at the start, already in world coordinates) when it has one; else the
    // segment's own (arcs and lines alike). Then the profile's X axis turned by the end's
    // rotation about it.
    const TevbGeCurveSweep* s = getSegment(segment);
    bool world = false;
    ZkGeVector3d local;
    if (std::unique_ptr<ZkGeNurbCurve3d> spline = getSplineThroughVertices(0, true)) {
        ZkGeVector3d startTangent, endTangent;
        spline->getFitTangents(startTangent, endTangent);
        local = atEnd ? endTangent : -startTangent;
        world = !local.isZeroLength();
    }
    if (!world) local = tevbSweepOutward(*s, atEnd);
    if (local.isZeroLength()) return Zkad::eInvalidInput;
    ZkGeVector3d x(1.0, 0.0, 0.0);
    const double rotation = atEnd ? s->getEndRotation() : s->getStartRotation();
    if (std::fabs(rotation) > 1e-8) x.rotateBy(rotation, ZkGeVector3d::kZAxis);
    x.transformBy(ZkGeMatrix3d::planeToWorld(local));
    direction = local;
    up = x;
    if (world) return Zkad::eOk;
    const ZkGeMatrix3d m = placement();
    direction.transformBy(m);
    up.transformBy(m);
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
    // A smooth chain's bodies reach past that block: its sweep follows chords of its spline,
    // mitred where they meet, and the insulation round a bend reaches along the block's first
    // direction too. The box holds them as the member's own box does.
    ZkDbExtents built;
    if (isSmoothPath() && getGeomExtents(built) == Zkad::eOk) {
        block.extend(built.minPoint);
        block.extend(built.maxPoint);
    }
    extents = ZkDbExtents(block.getMinPoint(), block.getMaxPoint());
    return Zkad::eOk;
}

// Applies a multi-segment style's profiles and rotations to the segments: record k to segment
// k when the counts agree, record 0 to every segment otherwise; then the member's own setter.
Zkad::ErrorStatus TevbImpMultiSegment::setStyleId(const ZkDbObjectId& id) {
    // A style of another drawing is refused before its profiles are taken.
    if (Zkad::ErrorStatus es = checkIdOfThisDrawing(id); es != Zkad::eOk) return es;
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
