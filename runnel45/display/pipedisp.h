#pragma once

#include "tessaly45/family/memberdisplay.h"
#include "tevbase/classrecord.h"
#include "tevdisplay/disprep.h"
#include "zk/ge/curve3d.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/vector.h"

#include <memory>
#include <vector>

class TevbDbSchematicPipe;
class TevbDbSchematicPipeStyle;
class TevbDbDispPropsSchematicPipe;
class TevDbDictRecord;
class TevSpatialIndex;

using RunnelCurveList = std::vector<std::unique_ptr<ZkGeCurve3d>>;

// Where a pipe's line is interrupted by another pipe: the point (on this pipe), the width of the
// gap before the layout scale is applied, and the kind (1 a gap with a hop over the other pipe,
// 2 a plain gap).
struct TevbPipeCrossing {
    enum : int32_t { kHop = 1, kBreak = 2 };
    ZkGePoint3d point;
    double width = 0.0;
    int32_t kind = kBreak;
};

// A box the crossing search asks the member index, from its low to its high corner.
struct TevbPlanBox {
    ZkGePoint3d low;
    ZkGePoint3d high;
};

// The multi-view part connected at one end of a pipe: its id, its definition's part type (1 to 4
// choose how the pipe's line is trimmed at it), its 3D scale and its placement.
struct TevbPipeEndPart {
    ZkDbObjectId id;
    int32_t type = 0;
    ZkGeScale3d scale;
    ZkGeMatrix3d transform;
};

// One draw of one schematic pipe, from beginDraw to endDraw: the pipe, its style and system
// definition (open for read), its transforms, the rise and drop style and, at each end, whether
// a connected pipe meets it at another elevation.
class TevbDispRepTDataSchematicPipe
    : public TevbMemberDrawData<TevbDbSchematicPipeStyle, TevDbDictRecord> {
    TEV_RX_DECLARE_MEMBERS(TevbDispRepTDataSchematicPipe);

public:
    const TevbDbSchematicPipe* pipe = nullptr;
    ZkGeMatrix3d localToWorld;
    ZkGeMatrix3d worldToLocal;
    ZkDbObjectId riseDropStyle;
    bool startRiseDrop = false;
    bool endRiseDrop = false;
    ZkDbObjectId startOtherPipe;
    ZkDbObjectId endOtherPipe;
    TevbPipeEndPart startPart;
    TevbPipeEndPart endPart;
    // Filled by computeCrossings; emptied at each begin of draw.
    std::vector<TevbPipeCrossing> crossings;

protected:
    void forgetMember() override { pipe = nullptr; }
};

// The one representation of schematic pipes, used in every view. It draws, each inside the
// bracket of a component of TevbDbDispPropsSchematicPipe: the line (component 0) with sharp,
// chamfered (system kind bit 4) or filleted (kind bits 1 to 3) corners; end marks (component 1);
// bend marks (component 0, systems whose switch is set); rise and drop symbols (component 3);
// the slope annotation (component 4, in viewport draws, not for a flat pipe; its text only in a
// drawing that has the default text style).
//
// Files its version word only (DWG Int16 45; DXF 100 "TevbDbDispRepSchematicPipe", 170 45).
class TevbDbDispRepSchematicPipe
    : public TevbMemberDispRep<TevbDbSchematicPipe, TevbDispRepTDataSchematicPipe> {
    TEV_RX_DECLARE_MEMBERS(TevbDbDispRepSchematicPipe);

public:
    TevbDbDispRepSchematicPipe();

    int getMinimumVersion() const override { return 33; }
    ZkRxClass* getDisplayPropsClass() const override;
    // For a pipe: the pipe and its style; for a pipe style or a plumbing system definition:
    // itself.
    void collectDisplayPropsOwners(const ZkDbObject* obj, std::vector<ZkDbObjectId>& ids,
                                   std::vector<std::string>& names) const override;
    // Node snaps (mode 4): the segments' end points; 3 for an object that is no pipe.
    Zkad::ErrorStatus nodeSnapPoints(const TevbDbSchematicPipe& pipe,
                                     std::vector<ZkGePoint3d>& points) const override;
    // The first segment's start, then per segment its middle and its end.
    Zkad::ErrorStatus getGripPoints(const ZkDbEntity* obj,
                                    std::vector<ZkGePoint3d>& points) const override;
    // The first segment's start, then per segment its end; 3 for an object that is no pipe.
    Zkad::ErrorStatus getStretchPoints(const ZkDbEntity* obj,
                                       std::vector<ZkGePoint3d>& points) const override;
    // Moves the grips listed (numbered as getGripPoints lists them) by the offset taken into the
    // pipe's plane: an end moves the segment ends lying there, a straight segment's middle the
    // whole segment, an arc's middle the arc's middle only. 157 for an offset of no length or
    // one along the pipe's normal; 3 for an object that is no pipe.
    Zkad::ErrorStatus moveGripPointsAt(ZkDbEntity* obj, const std::vector<int>& indices,
                                       const ZkGeVector3d& offset) override;
    // The same with the stretch points, numbered as getStretchPoints lists them (arc middles
    // are not stretch points and never move here).
    Zkad::ErrorStatus moveStretchPointsAt(ZkDbEntity* obj, const std::vector<int>& indices,
                                          const ZkGeVector3d& offset) override;

    bool draw(TevDispRepTData* data) override;

    TEV_DECLARE_FILING();

    // The drawing steps.
    void drawLines(TevbDispRepTDataSchematicPipe* data);
    void drawEndMarks(TevbDispRepTDataSchematicPipe* data);
    void drawBendMarks(TevbDispRepTDataSchematicPipe* data);
    void drawRiseDropSymbols(TevbDispRepTDataSchematicPipe* data);
    void drawSlopeAnnotation(TevbDispRepTDataSchematicPipe* data);
    // Cuts the curves at the multi-view parts that depend on the pipe (the drawing's
    // dependency service): each curve passing a part's position within the diagonal of its
    // extents is split there and both pieces are trimmed at the part by its part type; a piece
    // lying wholly inside the part's symbol goes. Each part cuts each curve once. 0 with the
    // result in out; 3 (out untouched) when nothing depends on the pipe.
    Zkad::ErrorStatus trimAtAnchoredParts(TevbDispRepTDataSchematicPipe* data,
                                          const RunnelCurveList& in, RunnelCurveList& out);
    // Gaps at the pipe's ends on the first and last curve of its line (first segment's start
    // flag, last segment's end flag): trimmed at a connected part by its part type (1 box,
    // 2 circle on axis, 3 circle, 4 geometry), or, for other parts and no rise there, back by
    // half the height of the part's connector profile when that connector points along the
    // normal; then back by half the rise/drop symbol's size where the pipe rises or drops.
    void trimLineEnds(TevbDispRepTDataSchematicPipe* data, RunnelCurveList& curves);
    // Each custom segment block of the display properties, in its own component's bracket,
    // along every segment of the pipe.
    void drawCustomSegmentBlocks(TevbDispRepTDataSchematicPipe* data);
    // In world draws with the drawing's broken-connection markers on: a marker at both
    // connectors of each end (connectors k and k + 2) where neither has anything connected.
    void drawBrokenConnectionMarkers(TevbDispRepTDataSchematicPipe* data);
    // Fills data->crossings from the schematic pipes in the same owner that cross this one in
    // the plan, by the crossing modes of the two styles and the elevations at the crossing
    // (see the source). Nothing without a member index.
    void computeCrossings(TevbDispRepTDataSchematicPipe* data);
    // The boxes the crossing search asks the member index (world coordinates): the whole column
    // over the pipe's plan box as the index holds the pipe, for a pipe of a block over the box of
    // its plan box carried through each reference that shows it. None without segments.
    static void crossingQueryBoxes(const TevSpatialIndex& index, const TevbDbSchematicPipe& pipe,
                                   std::vector<TevbPlanBox>& boxes);
    // Breaks the curves at the crossings (the host's point and vector tolerances 1e-6 while it
    // runs): a gap of layoutScale x width about each crossing, a half-circle hop over it for a
    // hop; pieces shorter than half of layoutScale x the style's crossing width are dropped.
    // normal and xAxis give the pipe's plane; hops bulge to the same side of it. 0 with the
    // result in out.
    static Zkad::ErrorStatus applyCrossings(const RunnelCurveList& in, RunnelCurveList& out,
                                            const std::vector<TevbPipeCrossing>& crossings,
                                            double layoutScale, double styleWidth,
                                            const ZkGeVector3d& normal, const ZkGeVector3d& xAxis);
    // Corner rules on the pipe's curves (world coordinates): 0 with the result in out, 3 (out
    // untouched) for fewer than two curves. A line shorter than the cut is removed and the
    // chamfer or fillet reaches its far end.
    static Zkad::ErrorStatus chamferCorners(const RunnelCurveList& in, RunnelCurveList& out,
                                            double cut);
    static Zkad::ErrorStatus filletCorners(const RunnelCurveList& in, RunnelCurveList& out,
                                           double radius, double limit, const ZkGeVector3d& normal);
    // The slope text: the ratio as a percentage with two decimals ("2.00%").
    static std::string slopeText(double ratio);

protected:
    // The pipe's begin: 3 for a style that does not open or a pipe without segments.
    Zkad::ErrorStatus beginMemberDraw(TevDrawContext* ctx, TevbDispRepTDataSchematicPipe& data,
                                      TevbDbSchematicPipe& pipe) override;
};
