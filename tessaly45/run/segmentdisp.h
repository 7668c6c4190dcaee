#pragma once

#include "tessaly45/family/memberdisplay.h"
#include "tevbase/classrecord.h"
#include "tevdisplay/disprep.h"

#include <string>
#include <vector>

class TevbCustomSegmentBlock;
class TevbDbSegment;
class TevbImpSegment;

// The display representations of straight runs: the base `TevbDbDispRepSegment`, which fills
// the per-draw data and runs the drawing steps in a fixed order, and its six view kinds (1-line,
// 2-line, haloed line, model, plan, schematic). The kinds draw every part of a run; the run
// families' representations (rundisplays.h, pipedisp.h) derive from them and bracket each step
// with one display component of their properties.
//
// The representations keep no data of their own: each level files its version word only
// (DWG: the level below, Int16 45; DXF: the level below, 100 the class name, 170 45).

// The data of one draw of one run, from beginDraw to endDraw: the kit's data of a member drawn
// as a body (memberdisplay.h: the style and system definition open for the draw, the context,
// the run's frames, how it lies to the view, and what the begin takes from the view), and the
// run's own: the run drawn (open for read), whether end outlines are built, and the
// representation's display name.
class TevbDispRepTDataSegment : public TevbBodyDrawData {
    TEV_RX_DECLARE_MEMBERS(TevbDispRepTDataSegment);

public:
    TevbDbSegment* segment = nullptr;
    bool showEndGraphics = true;
    std::string repName;

protected:
    // Forgets the run.
    void forgetMember() override;
};

// The longest a run's length ticks may be counted: a spacing so small against the run that it
// would take more draws none (the spacing comes from a user variable and is not bounded).
constexpr long kTevbMaxRunTicks = 10000;

class TevbDbDispRepSegment : public TevbMemberDispRep<TevbDbSegment, TevbDispRepTDataSegment> {
    TEV_RX_DECLARE_MEMBERS(TevbDbDispRepSegment);

public:
    using TevbMemberDispRep::TevbMemberDispRep;

    // Node snaps (mode 4): the start, end and middle of the run's path, shortened at takeoff
    // ends unless the representation is the model. 3 for an object that is not a run.
    Zkad::ErrorStatus nodeSnapPoints(const TevbDbSegment& run,
                                     std::vector<ZkGePoint3d>& points) const override;

    // The steps in order: custom segment blocks, run, end fittings, outline (not in draw mode
    // 3), rise and drop, hatch, pattern (not in draw mode 3); in draw mode 1 nothing more; then,
    // unless the context draws reduced detail, interference in the drawing's collision colour
    // (when shown), open-connector markers, and the flow arrow (not in draw mode 2, only with
    // the drawing's settings bit 14). False only without a run.
    bool draw(TevDispRepTData* data) override;

    // The drawing steps, each as the view kind draws it (nothing for the base's own kind).
    virtual void drawEndFittingGraphics(TevbDispRepTDataSegment* data);
    virtual void drawRunGraphics(TevbDispRepTDataSegment* data);
    // The run's outline curves, cut at the labels laid along it (tevbCutCurvesAtLabels); for a
    // run without labels: the world path (with the takeoff end gaps, unless the model). Flat at the
    // drawing's elevation in draw modes 1 and 2 seen along +Z.
    virtual void drawOutline(TevbDispRepTDataSegment* data);
    virtual void drawRiseDropSymbols(TevbDispRepTDataSegment* data);
    virtual void drawPatternGraphics(TevbDispRepTDataSegment* data);
    virtual void drawCustomSegmentBlocks(TevbDispRepTDataSegment* data);
    // A marker at each connector of the run that nothing is connected to, in a world draw of a
    // drawing that shows them.
    virtual void drawOpenConnectorMarkers(TevbDispRepTDataSegment* data);
    // An arrowhead of width k = 0.25 times the drawing scale at the middle of the path pointing
    // along the flow of the run's connector 1 (reversed for flow 2); none without flow or for a
    // path shorter than 3k.
    virtual void drawFlowArrow(TevbDispRepTDataSegment* data);
    virtual void drawHatchGraphics(TevbDispRepTDataSegment* data);
    // The 2-line, haloed-line and model kinds' insulation and lining (nothing for a thickness of
    // zero, nor in the other kinds).
    virtual void drawInsulationGraphics(TevbDispRepTDataSegment* data);
    virtual void drawLiningGraphics(TevbDispRepTDataSegment* data);

    // Draws one custom segment block along the run's path shortened by its end fittings, sized
    // by the run's start profile (1 by 1 without one).
    void drawCustomSegmentBlock(const TevbCustomSegmentBlock* block, TevbDispRepTDataSegment* data);

    TEV_DECLARE_FILING();

protected:
    // The run's begin: 3 without the run's body data or a readable style; 151 for a context
    // that members never draw into and while the drawing's open has not completed.
    Zkad::ErrorStatus beginMemberDraw(TevDrawContext* ctx, TevbDispRepTDataSegment& data,
                                      TevbDbSegment& run) override;
};

// The generic view kinds (memberdisplay.h), each drawing the run's steps as its name says:
// - 1-line: the run's single line cut at its end outlines; one-line end symbols.
// - 2-line: kernel solids: the run's own body, its end parts (with a fitting definition at an
//   end), and its insulation grown and lining shrunk (for a non-zero thickness); rise and drop
//   symbols the 2-line way. A view straight down (usePlanGraphics) draws through the run's plan
//   draw operations. In draw mode 3 the silhouettes are drawn and the solid in colour 255.
// - Haloed line: the run's haloed drawing operations with flag 0; rise and drop symbols the
//   2-line way.
// - Model: facet bodies; a body that cannot be drawn falls back to the outline.
// - Plan: the path with the takeoff end gaps as one curve; one-line end symbols.
// - Schematic: the path as in plan; end ticks.
TEVB_VIEW_KINDS_DECLARE(TevbDbDispRepSegment)

// The run's world path, with the takeoff end gaps applied unless model is set; null without a
// path.
std::unique_ptr<ZkGeCurve3d> tevbRunDisplayPath(const TevbDbSegment* run, bool model);

// Whether the run has a fitting definition in use at an end, whose part the body view kinds
// draw: at each end its alternative when that applies, else its main one.
bool tevbRunHasEndFittingDef(const TevbImpSegment& run);
