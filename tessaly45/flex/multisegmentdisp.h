#pragma once

#include "tessaly45/family/memberdisplay.h"
#include "tevbase/classrecord.h"
#include "tevdisplay/disprep.h"

#include <memory>
#include <string>
#include <vector>

class TevbAcisBody;
struct TevbCustomSegmentBlockData;
class TevbDbMultiSegment;

// The display representations of multi-segment members (flexible runs, custom fittings): the
// base `TevbDbDispRepMultiSegment`, which fills the per-draw data and runs the draw hooks in a
// fixed order, and its six view kinds (1-line, 2-line, haloed line, model, plan, schematic).
// The view kinds draw the member's segments; the families' representations derive from them and
// put each hook inside a display component of their properties. The generic kinds have no
// display properties of their own.
//
// The representations keep no data of their own: each level files its version word only
// (DWG: the level below, Int16 45; DXF: the level below, 100 the class name, 170 45).

// The data of one draw of one member, from beginDraw to endDraw, beside what every member drawn
// as a body keeps (memberdisplay.h).
class TevbDispRepTDataMultiSegment : public TevbBodyDrawData {
    TEV_RX_DECLARE_MEMBERS(TevbDispRepTDataMultiSegment);

public:
    TevbDbMultiSegment* member = nullptr;
    // The 1-line end symbols and the breaks they cut into centre lines are drawn.
    bool endSymbolsOn = true;

protected:
    void forgetMember() override { member = nullptr; }
};

class TevbDbDispRepMultiSegment
    : public TevbBodyDispRep<TevbDbMultiSegment, TevbDispRepTDataMultiSegment> {
    TEV_RX_DECLARE_MEMBERS(TevbDbDispRepMultiSegment);

public:
    using TevbBodyDispRep::TevbBodyDispRep;

    // The member's vertices with arc middles. The stretch points are the grips.
    void bodyGripPoints(const TevbDbMultiSegment& member,
                        std::vector<ZkGePoint3d>& points) const override;
    // Node snaps (mode 4): the member's end points; other modes add nothing; 3 for an object
    // that is no multi-segment member.
    Zkad::ErrorStatus nodeSnapPoints(const TevbDbMultiSegment& member,
                                     std::vector<ZkGePoint3d>& points) const override;
    // Moves the points the indices name (on a smooth path the ends marked as vertices, else
    // each segment's start, arc middle and end) by the offset, re-fitting each segment touched:
    // a line through its moved ends, an arc through its ends and middle (one end moved: the
    // middle taken just inside the other end). 157 for an offset of no length; 0 otherwise. A
    // stretch moves the same way.
    void moveBodyGrips(TevbDbMultiSegment& member, const std::vector<int>& indices,
                       const ZkGeVector3d& offset) override;

    // The hooks in order: custom segment blocks, flagged segments, segments, hatch, outline (not
    // in draw mode 3), pattern; in draw mode 1 nothing more; then, unless the context draws
    // reduced detail or the member asks for a plain display, interference in the drawing's
    // collision colour (when wanted) and open-connector markers; flow arrows unless reduced or
    // exploding, when the drawing's settings ask. False only without a member.
    bool draw(TevDispRepTData* data) override;

    // The draw hooks, each as the view kind draws it (nothing for the base's own kind).
    virtual void drawFlaggedSegments(TevbDispRepTDataMultiSegment* data);
    virtual void drawSegments(TevbDispRepTDataMultiSegment* data);
    // The member's outline curves (cut at the labels laid along it), or, failing those, every
    // segment's path; flat at the drawing's elevation in draw modes 1 and 2 seen along +Z.
    virtual void drawOutline(TevbDispRepTDataMultiSegment* data);
    virtual void drawPattern(TevbDispRepTDataMultiSegment* data);
    virtual void drawCustomSegmentBlocks(TevbDispRepTDataMultiSegment* data);
    // A marker at each connector nothing is joined to, in a viewport draw of a drawing that
    // shows them.
    virtual void drawOpenConnectorMarkers(TevbDispRepTDataMultiSegment* data);
    // A filled triangle in the middle of each segment at least three arrow sizes long (a
    // quarter of the annotation scale), pointing along the start connector's flow (turned for
    // flow 2); nothing without a flow.
    virtual void drawFlowArrows(TevbDispRepTDataMultiSegment* data);
    // The member's path for this view as points (see TevbImpMultiSegment::getSamplePolyline).
    virtual Zkad::ErrorStatus getSamplePolyline(TevbDispRepTDataMultiSegment* data,
                                                std::vector<ZkGePoint3d>& points);
    virtual void drawHatch(TevbDispRepTDataMultiSegment* data);
    // The 2-line, haloed-line and model kinds' insulation and lining (nothing when not thick,
    // nor in the other kinds).
    virtual void drawInsulation(TevbDispRepTDataMultiSegment* data);
    virtual void drawLining(TevbDispRepTDataMultiSegment* data);

    // One block along each segment, sized by the segment's start profile (1 by 1 without one);
    // seen along +Z in draw mode 1 the path rises by half the height, in draw mode 2 it lies at
    // zero elevation. Answers the segment count.
    int32_t drawSegmentBlocksAlongPath(TevbDispRepTDataMultiSegment* data,
                                       const TevbCustomSegmentBlockData& block);

    TEV_DECLARE_FILING();

protected:
    // The member's begin: 3 without the member's body data, a readable style or a path; 151
    // for a context that members never draw into and while the drawing's open has not
    // completed.
    Zkad::ErrorStatus beginMemberDraw(TevDrawContext* ctx, TevbDispRepTDataMultiSegment& data,
                                      TevbDbMultiSegment& member) override;
    // The 1-line drawing of path curves: with end-symbol outlines (endSymbolsOn and not an
    // oblique view) each curve is projected onto the view plane and clipped by them; a curve
    // lying wholly inside one is not drawn.
    void drawClippedCurves(TevbDispRepTDataMultiSegment* data,
                           std::vector<std::unique_ptr<ZkGeCurve3d>>& curves);
    // The outline curves from the labels' cut, else every segment's placed path.
    void outlineCurves(TevbDispRepTDataMultiSegment* data,
                       std::vector<std::unique_ptr<ZkGeCurve3d>>& curves);
};

// The generic view kinds (memberdisplay.h), each drawing the member's two segment hooks as its
// name says:
// - 1-line: centre lines: the flagged segments' paths with extent lines across their
//   connection ends; the outline curves (or paths) clipped at the end-symbol outlines.
// - 2-line: kernel solids (cached united bodies seen straight down; the flagged segments there
//   each as the view sees it, drawSegmentBodies); insulation and lining when thick.
// - Haloed line: the member's haloed lines (visible ones; the families add the hidden ones).
// - Model: facet bodies; a body that cannot be had falls back to the outline.
// - Plan: the outline curves (or paths) unflattened; each flagged segment as its start profile.
// - Schematic: drawn as the plan kind.
TEVB_VIEW_KIND_DECLARE(TevbDbDispRepMultiSegment1Line, TevbDbDispRepMultiSegment, kOneLine)

class TevbDbDispRepMultiSegment2Line
    : public TevbMemberViewKind<TevbDbDispRepMultiSegment2Line, TevbDbDispRepMultiSegment,
                                TevbViewKind::kTwoLine> {
    TEV_RX_DECLARE_MEMBERS(TevbDbDispRepMultiSegment2Line);

public:
    using TevbMemberViewKind::TevbMemberViewKind;

    // Seen straight down with cached graphics (not in draw mode 1): the flagged segments'
    // bodies (drawSegmentBodies, kind 2, no offset); otherwise their solid, nothing when it
    // cannot be had.
    void drawFlaggedSegments(TevbDispRepTDataMultiSegment* data) override;
    // The segments of a kind (1 without flag bit 3, 2 with it, else every one) grown by the
    // offset, each built as the view along the member's z axis sees it: pieces seen whole go
    // into one working solid, drawn as a solid; sheets are united into one facet body, drawn
    // flat at the member's location. Outside kind 2, and unless dependents are being visited,
    // the members that depend on the chain are cut out of both first (the first dependents
    // query, the second only when the first fails). A segment whose body fails ends the walk and
    // the working solid is not drawn. Nothing built, kind not 2 and no offset: the outline.
    virtual void drawSegmentBodies(TevbDispRepTDataMultiSegment* data, int kind, double offset);
};

TEVB_VIEW_KIND_DECLARE(TevbDbDispRepMultiSegmentHaloedLine, TevbDbDispRepMultiSegment, kHaloedLine)
TEVB_VIEW_KIND_DECLARE(TevbDbDispRepMultiSegmentModel, TevbDbDispRepMultiSegment, kModel)
TEVB_VIEW_KIND_DECLARE(TevbDbDispRepMultiSegmentPlan, TevbDbDispRepMultiSegment, kPlan)
TEVB_VIEW_KIND_DECLARE(TevbDbDispRepMultiSegmentSchematic, TevbDbDispRepMultiSegment, kSchematic)

// Draws a kernel solid the way the multi-segment kinds do (tevbDrawBodySolid; in draw mode 3
// the solid where it lies). Takes the solid.
void tevbDrawMultiSegmentSolid(TevbDispRepTDataMultiSegment* data,
                               std::unique_ptr<TevbAcisBody> solid, bool silhouetteOnly = false);
