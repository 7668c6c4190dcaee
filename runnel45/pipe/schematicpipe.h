#pragma once

#include "tessaly45/family/chaincurve.h"
#include "tessaly45/geometry/curve.h"
#include "tessaly45/member/member.h"
#include "tevbase/collection.h"

#include <cstdint>
#include <memory>
#include <vector>

class ZkGeCurve3d;

// The data of a schematic pipe: its chain of line and arc segments in the pipe's own
// coordinate system (the layout tool's placement), the joints that tie its ends to other
// members, its elevation and slope, the risers at its ends and five further values.
//
// Not filed: whether the ends must follow their joints again (set by segment and joint edits),
// and the box kept from the last computation.
class TevbImpSchematicPipe : public TevbImpBuildingServiceMember {
    TEV_RX_DECLARE_MEMBERS(TevbImpSchematicPipe);

public:
    TevbImpSchematicPipe();
    ~TevbImpSchematicPipe() override;

    // The member part, the segments and every field; 3 for another class.
    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    int getFirstVersion() const override { return 33; }
    int getCurrentVersion() const override { return 45; }
    // DWG: the member, version, the segments, then the fields in their order (the two rise
    // elevations from version 34 on). A copy or deep-clone filer writes the pipe unjoined.
    TEV_DECLARE_FILING();
    // The member's references, then the two joint members.
    void collectReferences(TevReferenceCollector& ids) const override;
    // The member's conversion; with a scale, the lengths (annotation value, elevation, value 2,
    // value 1, rise elevations) are scaled; with unit codes 30 or 31 first and neither second,
    // the two rates go from the imperial to the metric units. Then the segments.
    Zkad::ErrorStatus convertUnits(const TevScaleData& data) override;
    // The member's audit; a joint member that is no layout tool of the drawing is reported and,
    // when fixing, let go of (an erased one silently; with both gone the pipe is unjoined); a
    // style that is no schematic pipe style and a system that is no plumbing system definition
    // are reported and, when fixing, replaced by the drawing's default style or system. Then the
    // segments' audit.
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;
    // The member's validation; a deep one also refuses (192) a joint member that is no layout
    // tool of the drawing.
    Zkad::ErrorStatus validate(bool deep) const override;
    // The same with repair: the member's validation, then 192 when the pipe is no entity; a joint
    // member that names no entity of the drawing is cleared and counted in fixes (eWasNotOpen
    // when one is found while the pipe is not open for write).
    Zkad::ErrorStatus validate(int& fixes, bool deep);
    // The member's defaults, then a pipe without a style takes the drawing's default style.
    Zkad::ErrorStatus setObjectDefaults(ZkDbObject* owner) override;
    // The member's synchronisation in the pipe domain (2, also for domain 0); without a style,
    // that of the first component of the domain that has one, else the drawing's default pipe
    // connector style.
    Zkad::ErrorStatus syncConnectionComponents(const ZkDbObjectId& styleId,
                                               int32_t domain) override;
    // The annotation value as a distance in the drawing's units.
    Zkad::ErrorStatus getAnnotationText(std::string& text) const override;
    // The layout node nearest to pick (strictly nearer wins) and its position; 3 without nodes,
    // without a system, or when the node's connector profile fails with a profile given.
    Zkad::ErrorStatus getNearestConnector(const ZkGePoint3d& pick, ZkGePoint3d& point,
                                          int32_t& connectorIndex, ZkDbObjectId& systemId,
                                          ZkDbObjectId& profileId, ZkGeVector3d& direction,
                                          ZkGeVector3d& second) const override;
    // The short form asks this one (the member's).
    using TevbImpBuildingServiceMember::getNearestConnector;
    // The member's lines, then the annotation value, value 1, the elevation, the slope, the
    // system when set and the style's name when set.
    void list(TevListWriter& out) const override;
    Zkad::ErrorStatus getBoundBlock(ZkGeBoundBlock3d& block) const override;
    // The extents the drawing's indexes keep: the box in world coordinates (the placement's
    // without segments).
    Zkad::ErrorStatus getGeomExtents(ZkDbExtents& extents) const override;
    std::unique_ptr<ZkGeCurve3d> getPathCurve() const override;
    // The segments as the member's bound curves: their count, and segment i's world curve by the
    // index rule of getSegmentCurve.
    int32_t getBoundCurveCount() const override { return segments_.count(); }
    std::unique_ptr<ZkGeCurve3d> getBoundCurve(int32_t index) const override;
    // The path (the first segment) with its host curve, and the layout nodes with their points.
    std::unique_ptr<TevLayoutGeometry> getLayoutGeometry() const override;
    Zkad::ErrorStatus getEndPoints(std::vector<ZkGePoint3d>& points) const override;

    // The pipe's own coordinates to world.
    ZkGeMatrix3d pipeToWorld() const;

    // Layout nodes: walking the segments, every open chain end (as the chain-end flags mark
    // them) gets the next number from 1; with any such end two further numbers follow. Node k
    // is the k-th end in the plan; node k + 2 the same end at its elevation (with rises).
    Zkad::ErrorStatus getConnectorIndices(std::vector<int32_t>& indices) const override;
    // A number no end answers gives the pipe's origin.
    Zkad::ErrorStatus getConnectorPoint(int32_t index, ZkGePoint3d& point) const override;
    // Clears and sets the flag that the ends must follow their joints again.
    void clearNeedsUpdate() { needsUpdate_ = false; }
    void markNeedsUpdate() { needsUpdate_ = true; }
    // The box in the pipe's own coordinates is kept from one close to the next: a close (every
    // close) computes it again when it is marked stale or the pipe changed in that open, and
    // marks it stale during an undo. The value setters that move the box mark it stale.
    void refreshExtentsCache() const;

#define TEV_OPS_FILE "runnel45/pipe/schematicpipe.ops"
#include "tevbase/opsimp.inc"

private:
    template <class T> Zkad::ErrorStatus setValue(T& field, const T& value);
    // One end's joint (member and connector index): nothing when the member is the one held
    // already; otherwise both taken and the pipe marked to follow its joints.
    Zkad::ErrorStatus setJoint(ZkDbObjectId& heldMember, uint32_t& heldIndex,
                               const ZkDbObjectId& member, uint32_t index);
    void segmentsChanged();
    // The box in the pipe's own coordinates, computed from the segments.
    Zkad::ErrorStatus computeOwnBox(ZkGePoint3d& minPoint, ZkGeVector3d& size) const;
    // Takes the frame (origin, x, y, z) as the pipe's own coordinate system.
    void setPipeFrame(const ZkGePoint3d& origin, const ZkGeVector3d& x, const ZkGeVector3d& y,
                      const ZkGeVector3d& z);

    TevNamedCollection segments_{"TEVB_SCHEMATICPIPE"};
    bool joined_ = false;
    ZkDbObjectId startJointMember_;
    ZkDbObjectId endJointMember_;
    uint32_t startJointIndex_ = 0;
    uint32_t endJointIndex_ = 0;
    bool coordinateSystemSet_ = false;
    double annotationValue_ = 0.0;
    double value1_ = 0.0;
    double elevation_ = 0.0;
    double slope_ = 0.0;
    uint32_t flags_ = 0;
    double value2_ = 0.0;
    double rate1_ = 0.0;
    double rate2_ = 0.0;
    double startRiseElevation_ = 0.0;
    double endRiseElevation_ = 0.0;
    bool needsUpdate_ = false;
    // The kept box (never filed) and whether it is stale; a close of a pipe open for read keeps
    // it too.
    mutable ZkGePoint3d cachedBoxMin_;
    mutable ZkGeVector3d cachedBoxSize_;
    mutable bool extentsDirty_ = true;
};

// The schematic (single-line) pipe: a building-services member whose path is a chain of line
// and arc segments in one plane, with an elevation, a slope, risers and joints. It answers the
// curve protocol over its segments: the pipe's parameters are its segments' own parameter
// ranges one after the other, its distances their lengths one after the other.
class TevbDbSchematicPipe
    : public TevDbShell<TevbDbSchematicPipe, TevbEditableChainCurve<TevbDbBuildingServiceMember>,
                        TevbImpSchematicPipe, 33> {
    TEV_RX_DECLARE_MEMBERS(TevbDbSchematicPipe);

public:
    using TevDbShell::TevDbShell;

    // The identifier of the class's string 28403.
    Zkad::ErrorStatus getClassID(TevClassId& id) const override;
    // The changed notice of an object the pipe refers to: when the pipe is joined and the
    // object is its start or end joint member, the ends must follow their joints again and the
    // close that ends the notice follows them (family/jointnotice.h).
    void notifyRelated(ZkDbObject* object, int kind, int flag) override;
    // The type word, also the layer key of a pipe put on its layer without one.
    std::string defaultLayerKey() const override { return "SCHEMATICPIPE"; }

    // setSegment at index = count.
    Zkad::ErrorStatus appendSegment(std::unique_ptr<ZkGeCurve3d>& curve,
                                    const ZkGeVector3d& normal);

    // The curve protocol is the editable chain curve's (family/chaincurve.h) over the pipe's
    // chain, whose parameters are the segments' geometry-curve ones. Every operation answers 3
    // without segments or when no segment holds the point, parameter or distance; at a
    // parameter shared by two segments, the earlier one's end; a line's first derivative is its
    // unit direction. The point seen nearest along a direction: every segment answers its own,
    // the strictly nearest across the direction wins (a tie keeps the earlier segment); 3
    // without segments, the segments' refusal (a direction of zero length) otherwise. The
    // crossings with another entity seen along a plane's normal: every segment asked in turn,
    // the last segment's status. What the pipe answers itself:
    bool isClosed() const override { return false; }
    bool isPeriodic() const { return false; }
    // A parameter no segment holds (one before the start too) has no distance.
    Zkad::ErrorStatus getDistAtParam(double param, double& dist) const override;
    using TevbEditableChainCurve::getClosestPointTo;
    Zkad::ErrorStatus getClosestPointTo(const ZkGePoint3d& point,
                                        ZkGePoint3d& closest) const override;
    // The pipe's end extended to the parameter: below the start parameter the first segment is
    // extended backwards, past the end parameter the last forwards, each in its own range; a
    // parameter inside the pipe changes nothing.
    Zkad::ErrorStatus extendToParam(double param);
    // The end points of all segments in order, each equal to its predecessor dropped.
    Zkad::ErrorStatus getVertices(std::vector<ZkGePoint3d>& points) const;
    // 2 when i is not below the vertex count.
    Zkad::ErrorStatus getVertexAt(int32_t index, ZkGePoint3d& point) const;
    // The length along the slope, with the rises at the ends; 2 without segments.
    Zkad::ErrorStatus getTrueLength(double& length) const;
    // Marks, per segment, the ends that touch no other segment as the chain's open ends.
    Zkad::ErrorStatus markChainEnds();
    // The member protocol's split: the points in the order of their pipe parameters (equal ones
    // in the order given); each segment's curve cut at every point lying on it, the spans
    // appended in order (a span of no length is left out); a segment no point lies on whole.
    // 3 for no points.
    Zkad::ErrorStatus
    splitCurveAtPoints(const std::vector<ZkGePoint3d>& points,
                       std::vector<std::unique_ptr<ZkGeCurve3d>>& curves) override;
    // One unjoined clone of the pipe, its segments offset by distance in the pipe's plane,
    // appended to clones (the caller owns it): a line moves sideways (to the right of its
    // travel for a positive distance), an arc keeps its centre and changes its radius (the
    // distance counts against an arc about the other normal), and an arc whose radius would
    // reach 0 or less is left out of the clone. Neighbouring segments meet again where their
    // lines or circles cross (nearest to the ends they had); the neighbours of a vanished arc
    // meet on the line from its centre to its middle. 3 without segments.
    Zkad::ErrorStatus
    getOffsetCurves(double distance,
                    std::vector<std::unique_ptr<TevbDbSchematicPipe>>& clones) const;
    // Puts the segments in chain order, in passes (at most five per segment): each segment is
    // placed beside the chain entry one of its ends touches, turned round when it runs the
    // other way; a segment touching nothing waits for a later pass (the first one starts the
    // chain). Marks the pipe modified; 0.
    Zkad::ErrorStatus rebuildChain();
    // Moves the pipe's ends to the layout nodes of the members joined there: of the first
    // (last) segment's two end points the one nearer the pipe's first (last) open end moves; a
    // line is drawn anew between its end points, an arc keeps its bulge. An end whose member
    // does not open stays; a member that opens but gives no node position stops the update.
    // Nothing happens during a copy between drawings. Clears the flag of a pending update; 0.
    Zkad::ErrorStatus updateFromJoints();

    // Breaking and trimming: the clones the pipe splits into at the parameters (which become
    // points; the host's form with points comes here through their parameters). Under the
    // "BREAK" and "TRIM" commands the chain is cut at every point lying strictly inside it and
    // each piece between two cuts becomes a clone of its own, in chain order; a joined pipe's
    // clone that carries its first (last) end point takes over its start (end) joint. Under any
    // other command one clone holds the whole chain with the cut segments in place. Clones are
    // unjoined copies otherwise; the caller owns them. 3 without segments.
    using TevbDbBuildingServiceMember::getSplitCurves;
    Zkad::ErrorStatus
    getSplitCurves(const std::vector<double>& params,
                   std::vector<std::unique_ptr<ZkDbCurve>>& pieces) const override;
    // The host's extension to a parameter: extendToParam.
    Zkad::ErrorStatus extend(double param) override { return extendToParam(param); }
    // The pipe's spline is the chain curve's: the first segment's, with the pipe's entity
    // properties.
    // Extends the pipe's start (the first segment) or end (the last segment) to the point. A
    // line's new end must lie on the ray through it from its other end and differ from that
    // other end; an arc becomes the arc from the point through its old middle to its other end
    // (or the mirror image). 3 without segments or for refused geometry; the pipe is unchanged.
    Zkad::ErrorStatus extendToPoint(bool atStart, const ZkGePoint3d& point);
    // The editable vertices: the first segment's start, then per segment its middle point
    // (arcs only) and its end point.
    Zkad::ErrorStatus getEditVertices(std::vector<ZkGePoint3d>& points) const;
    // Sets every editable vertex in order, stopping at the first failure: 2 for an empty list,
    // a list whose length is not the editable vertex count, or two equal neighbours.
    Zkad::ErrorStatus setVertices(const std::vector<ZkGePoint3d>& points);
    // Moves editable vertex i: the first segment's start, an end shared by two segments (both
    // move), or an arc's middle point. 2 when i is outside the list; a refused curve edit's
    // status, with the pipe unchanged.
    Zkad::ErrorStatus setVertexAt(int32_t index, const ZkGePoint3d& point);
    // The length along the slope up to the pipe point closest to point, with the start's rise
    // or lower neighbours; the end's only when that point is the pipe's end.
    Zkad::ErrorStatus getTrueLengthToPoint(const ZkGePoint3d& point, double& length) const;

    // The segment whose closest point to point is nearest (the first wins ties); null without
    // segments.
    const TevbGeCurve* nearestSegment(const ZkGePoint3d& point) const;
    // Derivatives at a pipe parameter (a line's second derivative is its own zero vector) and
    // at a point (of the segment whose closest point is nearest). 3 when no segment holds it.
    Zkad::ErrorStatus getSecondDeriv(double param, ZkGeVector3d& deriv) const;
    Zkad::ErrorStatus getFirstDerivAt(const ZkGePoint3d& point, ZkGeVector3d& deriv) const;
    Zkad::ErrorStatus getSecondDerivAt(const ZkGePoint3d& point, ZkGeVector3d& deriv) const;
    // Every segment's crossings with the curve appended to points, the last segment's status;
    // 3 without segments.
    using TevbEditableChainCurve::intersectWith;
    Zkad::ErrorStatus intersectWith(const ZkDbCurve* other,
                                    std::vector<ZkGePoint3d>& points) const override;
    // The pipe lies in the plane through its origin normal to its own z axis.
    bool isPlanar() const { return true; }
    // A pipe has no area: 1 (not implemented).
    Zkad::ErrorStatus getArea(double& /*area*/) const { return Zkad::eNotImplementedYet; }
    Zkad::ErrorStatus getPlane(ZkGePlane& plane, ZkDb::Planarity& type) const override;

    // Projections of segment 0 (the curve's) or of segment i onto a plane, orthogonally or along
    // a direction: a line becomes the line between its projected ends; an arc keeps its circle
    // when it lies parallel to the plane and is moved onto it. 3 for no such segment, a
    // direction parallel to the plane or a line that projects to a point; 2 for an arc tilted
    // against the plane (it would project to an ellipse). The result takes the pipe's layer,
    // colour and linetype; the caller owns it.
    Zkad::ErrorStatus getOrthoProjectedCurve(const ZkGePlane& plane,
                                             std::unique_ptr<ZkDbCurve>& out) const;
    Zkad::ErrorStatus getProjectedCurve(const ZkGePlane& plane, const ZkGeVector3d& direction,
                                        std::unique_ptr<ZkDbCurve>& out) const;
    Zkad::ErrorStatus getOrthoProjectedSegment(const ZkGePlane& plane, int32_t index,
                                               std::unique_ptr<ZkDbCurve>& out) const;
    Zkad::ErrorStatus getProjectedSegment(const ZkGePlane& plane, const ZkGeVector3d& direction,
                                          int32_t index, std::unique_ptr<ZkDbCurve>& out) const;

    // Per segment: segment i's curve offset by distance in the pipe's plane (an arc about the
    // other normal counts the distance the other way), appended to list; nothing for a
    // vanishing arc. 3 for no such segment.
    Zkad::ErrorStatus getOffsetSegment(double distance, int32_t index,
                                       std::vector<std::unique_ptr<ZkGeCurve3d>>& list) const;
    // Segment i's pieces cut at the points (or own parameters) lying on it, in order.
    Zkad::ErrorStatus getSplitSegments(const std::vector<ZkGePoint3d>& points, int32_t index,
                                       std::vector<std::unique_ptr<ZkGeCurve3d>>& list) const;
    Zkad::ErrorStatus
    getSplitSegmentsAtParams(const std::vector<double>& params, int32_t index,
                             std::vector<std::unique_ptr<ZkGeCurve3d>>& list) const;
    // Cuts segment i so that it starts (atStart) or ends length along it from its current start
    // (or back from its end). 3 for no such segment, a length outside (0, segment length).
    Zkad::ErrorStatus trimSegmentByLength(bool atStart, double length, int32_t index);
    // Extends segment i's start or end to the point, by the rules of extendToPoint.
    Zkad::ErrorStatus extendSegmentToPoint(bool atStart, const ZkGePoint3d& point, int32_t index);
    // Extends segment i to a parameter of its own outside its range (below it: the start,
    // above it: the end); inside changes nothing.
    Zkad::ErrorStatus extendSegmentToParam(double param, int32_t index);

    // While set (as after every close), closing a modified pipe redraws the pipes crossing it
    // whose crossing display depends on it.
    void setCrossingUpdateEnabled(bool on) { crossingUpdate_ = on; }
    bool isCrossingUpdateEnabled() const { return crossingUpdate_; }
    // Redraws the pipes whose boxes meet this one's: each when this pipe's style breaks the
    // pipes it crosses (mode 2), or otherwise when the other's style breaks at the pipes
    // crossing it (mode 1); the redrawn pipes do not redraw their own neighbours. The graph is
    // held busy meanwhile.
    void updateCrossingNeighbours();
    // Has the host draw the pipe again without redrawing its neighbours; nothing for an erased
    // pipe.
    void refreshGraphics();

    // Close processing: a modified pipe marks its chain ends and, unless an undo runs and when
    // its joints changed, follows them; then it redraws its crossing neighbours (unless that
    // was switched off for this close).
    void subClose() override;

#define TEV_OPS_FILE "runnel45/pipe/schematicpipe.ops"
#include "tevbase/opsdb.inc"

protected:
    // The segments as the chain of the curve protocol (pipechain.h).
    std::unique_ptr<TevbCurveChain> curveChain() const override;

private:
    // The segments' world curves in order; empty without segments.
    std::vector<std::unique_ptr<ZkGeCurve3d>> worldCurves() const;
    // The pipe's own z axis in world coordinates.
    ZkGeVector3d entityNormal() const;
    // An unjoined copy (as the host's copy filer writes it); null when it cannot be made.
    std::unique_ptr<TevbDbSchematicPipe> unjoinedClone() const;
    // Segment i replaced by a curve from the world, written with the pipe's normal (a line) or
    // the arc's own.
    Zkad::ErrorStatus writeSegment(std::unique_ptr<ZkGeCurve3d>& curve, int32_t index);

    bool crossingUpdate_ = true;
};

// The pipes' member kind (family/memberkind.h): its joints as the members at its ends, so that
// a changed joint member reaches the pipe through the kit's joined-member notice. The frame
// registers it when the module starts and takes it away when it unloads.
void runnelRegisterPipeKind();
void runnelUnregisterPipeKind();
