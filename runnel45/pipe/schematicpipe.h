#pragma once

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
    static ZkRxObject* create();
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
    // The member's audit, then the segments'.
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;
    // The member's lines, then the annotation value, value 1, the elevation, the slope, the
    // system when set and the style's name when set.
    void list(TevListWriter& out) const override;
    Zkad::ErrorStatus getBoundBlock(ZkGeBoundBlock3d& block) const override;
    std::unique_ptr<ZkGeCurve3d> getPathCurve() const override;
    Zkad::ErrorStatus getEndPoints(std::vector<ZkGePoint3d>& points) const override;

    // The pipe's own coordinates to world.
    ZkGeMatrix3d pipeToWorld() const;

    // Layout nodes: walking the segments, every open chain end (as the chain-end flags mark
    // them) gets the next number from 1; with any such end two further numbers follow. Node k
    // is the k-th end in the plan; node k + 2 the same end at its elevation (with rises).
    Zkad::ErrorStatus getConnectorIndices(std::vector<int32_t>& indices) const override;
    // A number no end answers gives the pipe's origin.
    Zkad::ErrorStatus getConnectorPoint(int32_t index, ZkGePoint3d& point) const override;
    // Clears the flag that the ends must follow their joints again.
    void clearNeedsUpdate() { needsUpdate_ = false; }

#define TEV_OPS_FILE "runnel45/pipe/schematicpipe.ops"
#include "tevbase/opsimp.inc"

private:
    template <class T> Zkad::ErrorStatus setValue(T& field, const T& value);
    void segmentsChanged();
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
};

// The schematic (single-line) pipe: a building-services member whose path is a chain of line
// and arc segments in one plane, with an elevation, a slope, risers and joints. It answers the
// curve protocol over its segments: the pipe's parameters are its segments' own parameter
// ranges one after the other, its distances their lengths one after the other.
class TevbDbSchematicPipe : public TevDbShell<TevbDbSchematicPipe, TevbDbBuildingServiceMember,
                                              TevbImpSchematicPipe, 33> {
    TEV_RX_DECLARE_MEMBERS(TevbDbSchematicPipe);

public:
    using TevDbShell::TevDbShell;

    // The identifier of the class's string 28403.
    Zkad::ErrorStatus getClassID(TevClassId& id) const override;

    // setSegment at index = count.
    Zkad::ErrorStatus appendSegment(std::unique_ptr<ZkGeCurve3d>& curve, const ZkGeVector3d& normal);

    // The curve protocol. Every operation answers 3 without segments or when no segment holds
    // the point, parameter or distance.
    bool isClosed() const { return false; }
    bool isPeriodic() const { return false; }
    Zkad::ErrorStatus getStartParam(double& param) const;
    Zkad::ErrorStatus getEndParam(double& param) const;
    Zkad::ErrorStatus getStartPoint(ZkGePoint3d& point) const;
    Zkad::ErrorStatus getEndPoint(ZkGePoint3d& point) const;
    // At a parameter shared by two segments, the earlier one's end.
    Zkad::ErrorStatus getPointAtParam(double param, ZkGePoint3d& point) const;
    Zkad::ErrorStatus getParamAtPoint(const ZkGePoint3d& point, double& param) const;
    Zkad::ErrorStatus getDistAtParam(double param, double& dist) const;
    Zkad::ErrorStatus getParamAtDist(double dist, double& param) const;
    Zkad::ErrorStatus getDistAtPoint(const ZkGePoint3d& point, double& dist) const;
    Zkad::ErrorStatus getPointAtDist(double dist, ZkGePoint3d& point) const;
    Zkad::ErrorStatus getClosestPointTo(const ZkGePoint3d& point, ZkGePoint3d& closest) const;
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
    Zkad::ErrorStatus splitCurveAtPoints(const std::vector<ZkGePoint3d>& points,
                                         std::vector<std::unique_ptr<ZkGeCurve3d>>& curves) override;
    // One clone of the pipe, its segments offset by distance in the pipe's plane, appended to
    // clones (the caller owns it): a line moves sideways, an arc keeps its centre and changes
    // its radius (the distance counts against an arc about the other normal), and an arc whose
    // radius would reach 0 or less is left out of the clone. Neighbouring lines meet again at
    // their intersection. 3 without segments.
    Zkad::ErrorStatus getOffsetCurves(double distance,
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

    // Close processing: a modified pipe marks its chain ends and, unless an undo runs and when
    // its joints changed, follows them.
    void subClose() override;

#define TEV_OPS_FILE "runnel45/pipe/schematicpipe.ops"
#include "tevbase/opsdb.inc"

private:
    // The segments' world curves in order; empty without segments.
    std::vector<std::unique_ptr<ZkGeCurve3d>> worldCurves() const;
};
