#pragma once

#include "zk/db/objectid.h"
#include "zk/errorstatus.h"
#include "zk/ge/vector.h"

#include <cstdint>
#include <memory>
#include <vector>

class TevbDbBuildingServiceMember;
class TevDrawContext;
class ZkDbObject;
class ZkGeBoundBlock3d;
class ZkGeCurve3d;
class ZkGeMatrix3d;

// Label gaps: where a label curve lays a label (a text or a block) on a member, the member's own
// line graphics stop, so that the label stands in a gap of the line. The label curves that
// follow a member are among its dependents (the drawing's dependency service, first relation).

// What a label gap reads of a label curve's style.
struct TevbLabelStyleData {
    ZkDbObjectId blockId;                     // the label block; null for text labels
    ZkGeScale3d scale;                        // the style's scale of its labels
    bool annotationScaled = false;            // bit 1: the scale times the annotation scale
    bool xAxisWorld = false;                  // bit 7: the label's x axis is world X
    bool fitsMemberWidth = false;             // bit 9: a label taller than the member is wide
    bool noGaps = false;                      // bit 10: the label curve cuts no gaps
    bool fitsMemberWidthUnlessOffset = false; // bit 11: as bit 9, and a label lower than the
                                              // member is wide cuts nothing at its node unless
                                              // the node is offset
    bool asksOrientation = false;             // bit 12: the orientation flag is asked for
};

// The label curves, as the label gaps ask about them. Label curves belong to a family above the
// kit: it installs its answers through tevbSetLabelCurveAccess. Until then none is installed,
// the label curves among a member's dependents are passed over and members draw whole. Every
// call opens what it reads for read and closes it again.
class TevbLabelCurveAccess {
public:
    virtual ~TevbLabelCurveAccess();
    // 0 with the style id of the label curve id; 46 when id is no label curve, or the open's
    // status.
    virtual Zkad::ErrorStatus getStyleId(const ZkDbObjectId& labelCurve,
                                         ZkDbObjectId& styleId) const = 0;
    // Bit 5 of the label curve's style: the label curve is passed over. A status when the style
    // cannot be opened (the label curve is passed over then too).
    virtual Zkad::ErrorStatus isOutlineKept(const ZkDbObjectId& labelCurve, bool& set) const = 0;
    virtual int32_t getNodeCount(const ZkDbObjectId& labelCurve) const = 0;
    // The bound block of one label in label coordinates: a base point and three edges (width,
    // height, depth).
    virtual Zkad::ErrorStatus getLabelExtents(const ZkDbObjectId& labelCurve,
                                              ZkGeBoundBlock3d& box) const = 0;
    // The node's placement: origin and axes of the label laid there. Non-zero when it fails.
    virtual Zkad::ErrorStatus getNodeCoordSystem(const ZkDbObjectId& labelCurve, int32_t node,
                                                 ZkGeMatrix3d& placement) const = 0;
    // The node's offset vector and rotation angle for a view index (0 to 6).
    virtual ZkGeVector3d getNodeDirection(const ZkDbObjectId& labelCurve, int32_t node,
                                          int viewIndex) const = 0;
    virtual double getNodeRotation(const ZkDbObjectId& labelCurve, int32_t node,
                                   int viewIndex) const = 0;
    // 0 with the style's data; 46 when id is no label curve style, or the open's status.
    virtual Zkad::ErrorStatus getStyleData(const ZkDbObjectId& styleId,
                                           TevbLabelStyleData& data) const = 0;
    // The label orientation flag for the followed object (in: 1; out: 1, or 0 when the labels
    // are turned over). 3 unless the style asks for it; 0 or the open's status.
    virtual Zkad::ErrorStatus getFlowDirection(const ZkDbObjectId& styleId,
                                               const ZkDbObjectId& followedId, int& flag) const = 0;
};

// The installed answers; null while none are installed.
const TevbLabelCurveAccess* tevbLabelCurveAccess();
// Installs the answers (not owned); null takes them away.
void tevbSetLabelCurveAccess(const TevbLabelCurveAccess* access);

// Cuts the member's display curves at the outlines of the labels on it and appends the pieces
// outside every label to pieces (the caller owns them). The curves are the member's bound
// curves, or, in the end-gap variant, a run's path with the takeoff end gaps applied and a
// fitting's takeoff curves; a chain laid along a smooth path stands as the polyline of its
// samples (what stands for a member is asked of its member kind, family/memberkind.h). With
// draw set every piece appended is also drawn through the context: at the drawing's top
// elevation with atElevation, else as it is.
//
// 0 when pieces received what is left of the member: its whole curves when no label touches it
// (also when its split at the labels fails); 3 when the member is null, has no drawing or no
// dependents, or is no building-service member. The services' visiting-dependents mode is set
// while it works.
Zkad::ErrorStatus tevbCutCurvesAtLabels(TevDrawContext* context, ZkDbObject* member,
                                        std::vector<std::unique_ptr<ZkGeCurve3d>>& pieces,
                                        bool draw, bool endGap, bool atElevation);

// The same for a polyline given by its points: the point lists of the pieces outside every label
// are appended to pieces (a copy of the whole list when no label touches it). 0 or 3 as above.
Zkad::ErrorStatus tevbCutPolylineAtLabels(TevDrawContext* context, ZkDbObject* member,
                                          const std::vector<ZkGePoint3d>& points,
                                          std::vector<std::vector<ZkGePoint3d>>& pieces);

// The width of the member's profile as a viewer looking along viewDirection sees it: the
// diameter of a circular profile; otherwise its height when the member's z axis is
// perpendicular to the view, else its width. size is set to 0 first. 0; 3 when the member is
// null or its style or profile definition cannot be read.
Zkad::ErrorStatus tevbProfileSizeAcrossView(const ZkDbObject* member,
                                            const ZkGeVector3d& viewDirection, double& size);
