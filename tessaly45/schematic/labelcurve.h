#pragma once

#include "tessaly45/base/classid.h"
#include "tessaly45/family/followedcurve.h"
#include "tevbase/classrecord.h"
#include "tevbase/collection.h"
#include "tevbase/dbpair.h"
#include "tevbase/layoutcurvenode.h"
#include "tevbase/layouttool.h"
#include "zk/ge/vector.h"
#include "tessaly45/base/filedlevel.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Facetmodeler {
class Body;
}
class ZkDbCurve;
class ZkGeBoundBlock3d;
class ZkGePlane;

// A layout node of a label curve: besides its id and distance, one offset of the label from the
// node and one extra rotation of the label for each of the seven view indexes (those of
// tevbViewIndexOfDirection). An index outside 1 to 6 stands for entry 0.
//
// DWG after the base node: version word, the seven offsets (Vector3d), the seven rotations
// (Double; stored versions above 30 only). DXF: 100 "TevbLayoutCurveNode", 170, offsets as 10
// to 16, rotations as 50 to 56; the first other group ends the node.
class TevbLayoutCurveNode : public TevLayoutCurveNode {
    TEV_RX_DECLARE_MEMBERS(TevbLayoutCurveNode);

public:
    static constexpr int kViewCount = 7;
    // The entry a view index selects.
    static int entryOf(int viewIndex) { return viewIndex < 1 || viewIndex > 6 ? 0 : viewIndex; }

    ZkGeVector3d getDirection(int viewIndex) const { return offsets_[entryOf(viewIndex)]; }
    // Marks the node modified only on a change (exact comparison).
    Zkad::ErrorStatus setDirection(int viewIndex, const ZkGeVector3d& offset);
    double getRotation(int viewIndex) const { return rotations_[entryOf(viewIndex)]; }
    Zkad::ErrorStatus setRotation(int viewIndex, double angle);

    TEVB_DECLARE_FILED_LEVEL(31);
    TEVB_DECLARE_DXF_GROUPS();
    // The base's conversion (the distance, with a scale only); the offsets scale by the scale
    // factors whether or not the conversion carries a scale; the rotations stay.
    Zkad::ErrorStatus convertUnits(const TevScaleData& data) override;

private:
    std::array<ZkGeVector3d, kViewCount> offsets_{};
    std::array<double, kViewCount> rotations_{};
};

// The data of a label curve: the curve it follows, its style, the layout (0 manual, 1 by
// spacing, 2 by count), the spacing, the id the next node gets and the nodes in order
// (collection "TEV_LAYOUT_CURVE_NODES"). The tool has no placement of its own.
//
// DWG after the layout tool: version word, curve (hard pointer; the null id in place of an
// erased curve for a wblock clone), style (hard pointer), Double spacing, UInt32 next node id,
// UInt16 layout mode, the nodes.
// DXF (not for a file filer): 100 "TevbImpLabelCurve", 170, 341 curve, 342 style, 42 spacing,
// 70 layout mode, 90 next node id, the nodes' groups.
class TevbImpLabelCurve : public TevImpLayoutTool {
    TEV_RX_DECLARE_MEMBERS(TevbImpLabelCurve);

public:
    TevbImpLabelCurve();
    ~TevbImpLabelCurve() override;

    // The layout modes.
    static constexpr int kManual = 0;
    static constexpr int kBySpacing = 1;
    static constexpr int kByCount = 2;
    // The most nodes a layout by spacing makes: a spacing that would need more leaves the nodes
    // as they are.
    static constexpr int32_t kMaxLayoutNodes = 10000;

    // Stores the followed curve's id as it is (the database class checks it first).
    Zkad::ErrorStatus storePathCurveId(const ZkDbObjectId& id);
    // Places the nodes on a curve of length length (see TevbDbLabelCurve::layoutNodes).
    // magnitude: the largest coordinate the length was measured between (its rounding).
    void layoutOnLength(double length, double magnitude = 0.0);

    int getFirstVersion() const override { return 30; }
    int getCurrentVersion() const override { return 45; }
    // 3 for a source that is no label curve.
    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    TEV_DECLARE_FILING();
    // The base's audit; in a drawing a curve that is no curve and a style that is no style
    // record are reported and, when fixing, cleared; then the nodes' audit.
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;
    // The curve, the style, then the base's.
    void collectReferences(TevReferenceCollector& ids) const override;
    void list(TevListWriter& out) const override;
    // The base's defaults; a missing style becomes the default label-curve style.
    Zkad::ErrorStatus setObjectDefaults(ZkDbObject* owner) override;
    // The base's conversion; a conversion with a scale scales the spacing by the length factor;
    // then the nodes' conversion (their offsets always, their distances with a scale).
    Zkad::ErrorStatus convertUnits(const TevScaleData& data) override;
    // Node protocol: node ids in order; a node's position and coordinate system on the curve
    // (3 without a curve; 22 for an id no node has in the coordinate system).
    Zkad::ErrorStatus getNodeIds(std::vector<int32_t>& ids) const override;
    Zkad::ErrorStatus getNodePosition(int32_t nodeId, ZkGePoint3d& point) const override;
    Zkad::ErrorStatus getNodeCoordSystem(int32_t nodeId, ZkGeMatrix3d& cs) const override;

#define TEV_OPS_FILE "tessaly45/schematic/labelcurve.ops"
#include "tevbase/opsimp.inc"

private:
    TevbLayoutCurveNode* nodeAt(int32_t index) const;
    int32_t indexOfNode(int32_t nodeId) const;

    ZkDbObjectId curveId_;
    ZkDbObjectId styleId_;
    double spacing_ = 0.0;
    uint32_t nextNodeId_ = 1;
    uint16_t layoutMode_ = 0;
    TevNamedCollection nodes_{kTevLayoutCurveNodesName};
};

// A label curve: lays labels along another curve of the drawing (a member, usually), which it
// follows by id; the host's curve protocol is answered by asking that curve. The labels lie at
// layout nodes placed by hand, by spacing or by count, placed again when the label curve closes
// modified and when the followed curve changes. A label curve may follow another label curve,
// but never round in a circle: a curve whose chain of label curves leads back is refused, and a
// stored circle counts as no curve.
//
// The followed curve knows its label curves: each label curve is one of its dependents in the
// drawing's dependency service (so that members draw gaps under the labels).
// The host's curve protocol is the followed curve's (family/followedcurve.h): without one, the
// layout tool's answers; its own rules are below.
class TevbDbLabelCurve
    : public TevbWithClassId<
          TevDbShell<TevbDbLabelCurve, TevbFollowedCurve<TevDbLayoutTool>, TevbImpLabelCurve>, 34> {
    TEV_RX_DECLARE_MEMBERS(TevbDbLabelCurve);

public:
    using TevbWithClassId::TevbWithClassId;

    // Accepts a host curve that is no 3D polyline and whose start and end parameters and
    // length can be read, and that does not lead back to this label curve; 3 otherwise (the
    // previous curve stays). The nodes are laid out by the close hook.
    Zkad::ErrorStatus setPathCurve(const ZkDbObjectId& id);
    // Places the nodes again on the followed curve (nothing while the drawing's layout is
    // suspended or without a curve).
    void layoutNodes();
    // The node's distance becomes that of the curve point nearest to point; 3 without a curve.
    Zkad::ErrorStatus setNodeFromPoint(TevbLayoutCurveNode* node, const ZkGePoint3d& point);
    // The style's label box for the followed member; the style's open status.
    Zkad::ErrorStatus getLabelExtents(ZkGeBoundBlock3d& box) const;
    // The label box placed at node i (unplaced when there is no such node).
    Zkad::ErrorStatus getNodeLabelBox(int32_t index, ZkGeBoundBlock3d& box) const;
    // A box body centred at the origin with the sizes of the label box; 0 (an empty body when
    // the label box cannot be measured).
    Zkad::ErrorStatus getLabelBody(Facetmodeler::Body& body) const;
    // Bit 5 of the style: the labels keep the member's outline whole. false when the style
    // cannot be opened.
    bool isOutlineKept() const;
    // The followed curve opened for read (the caller closes it); null without a usable curve.
    ZkDbCurve* openPathCurve() const override;
    // The type word, also the layer key of a new label curve: "LABEL".
    std::string defaultLayerKey() const override { return "LABEL"; }

    // The close hook: a modified label curve closing from write outside undo lays out its nodes.
    void subClose() override;
    // The followed curve changed (kTevNoticeChanged): the nodes are laid out again.
    void notifyRelated(ZkDbObject* object, int kind, int flag) override;

    // The followed curve's own rules (without one, the base's answers): a point the curve does
    // not take that is its start or end point gives that parameter; the parameter at a distance
    // is found along the curve (tevParamAtDist); the derivative of a line is its unit direction,
    // a lightweight polyline's is flattened into its plane.
    Zkad::ErrorStatus getParamAtPoint(const ZkGePoint3d& point, double& param) const override;
    Zkad::ErrorStatus getParamAtDist(double dist, double& param) const override;
    Zkad::ErrorStatus getFirstDeriv(double param, ZkGeVector3d& deriv) const override;

    Zkad::ErrorStatus dwgInFields(ZkDbDwgFiler* filer) override;
    Zkad::ErrorStatus dxfInFields(ZkDbDxfFiler* filer) override;

#define TEV_OPS_FILE "tessaly45/schematic/labelcurve.ops"
#include "tevbase/opsdb.inc"
};

// Whether following curveId would lead back to the label curve labelCurve through a chain of
// label curves (labelCurve itself included).
bool tevbLabelCurveChainLeadsTo(const ZkDbObjectId& curveId, const ZkDbObjectId& labelCurve);
